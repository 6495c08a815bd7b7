// Exploding-reflector forward modelling: split-step upward continuation at half velocity.
#pragma once

#include <cstdint>

#include "depthmig/wave_geometry.h"
#include "exchange/grid.h"

namespace tessik {

// Zero-offset impulse-response section (nt rows, reflectivity.cols traces) of the reflectivity in
// the velocity (same size); geometry.pad_x zero traces on each side absorb the lateral edges.
Grid<double> model_exploding_reflector(const Grid<double>& reflectivity, const Grid<double>& velocity_smoothed,
                                       const WaveGeometry& geometry, uint32_t nt);

} // namespace tessik
