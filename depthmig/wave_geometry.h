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
    // Traces beyond the right padding, outside its absorbing taper (zero in the stack and source, the
    // edge velocity), that round the padded width up to a fast transform length; 0 keeps the width
    // nx + 2 pad_x.
    uint32_t extra_x = 0;
};

} // namespace tessik
