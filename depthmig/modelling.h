// Exploding-reflector forward modelling: split-step upward continuation at half velocity.
#pragma once

#include <cstdint>

#include "depthmig/grids.h"

namespace tessik {

// Zero-offset impulse-response section (nt rows, reflectivity.cols traces) of the reflectivity in
// the velocity (same size); geometry.pad_x zero traces on each side absorb the lateral edges.
Grid model_exploding_reflector(const Grid& reflectivity, const Grid& velocity_smoothed, const WaveGeometry& geometry,
                               uint32_t nt);

} // namespace tessik
