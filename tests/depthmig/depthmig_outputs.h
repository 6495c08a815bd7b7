// The files one migration run writes into seismicprocessing/: the dimension files, then the grids.
#pragma once

inline constexpr const char* kDepthmigOutputs[] = {"stack_dim.txt",
                                                   "migrated_dim.txt",
                                                   "impedance2_dim.txt",
                                                   "velocity_crop_dim.txt",
                                                   "velocity_smoothed_dim.txt",
                                                   "velocity_crop.bin",
                                                   "velocity_smoothed.bin",
                                                   "stack.bin",
                                                   "migrated_image.bin"};
