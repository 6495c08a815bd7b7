// The files one migration run writes into seismicprocessing/, in the order they take their
// names: each grid, then the dimension files that describe it.
#pragma once

inline constexpr const char* kDepthmigOutputs[] = {
    "velocity_crop.bin",     "velocity_crop_dim.txt",     "impedance2_dim.txt",
    "velocity_smoothed.bin", "velocity_smoothed_dim.txt", "stack.bin",
    "stack_dim.txt",         "migrated_image.bin",        "migrated_dim.txt"};
