// The sampling and padding that the modelling and the migration share.
#pragma once

#include <cstdint>

namespace tessik {

// Sampling and padding shared by the modelling and the migration.
struct WaveGeometry {
    double DX = 15.0;   // trace spacing, m
    double DZ = 15.0;   // depth step, m
    double DT = 0.004;  // time sampling interval, s
    uint32_t pad_x = 0; // padding traces on each side
};

} // namespace tessik
