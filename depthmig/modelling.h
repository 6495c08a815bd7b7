// Exploding-reflector forward modelling: split-step upward continuation at half velocity.
#pragma once

#include <cstdint>

#include "depthmig/wave_geometry.h"
#include "exchange/grid.h"

namespace tessik {

// Zero-offset impulse-response section (nt rows, reflectivity.cols traces) of the reflectivity in
// the velocity (same size); geometry.pad_x zero traces on each side absorb the lateral edges.
// model_n_ref 1: split-step continuation (one reference slowness per depth row, evanescent
// components decaying as e^(-|kz| DZ)); above 1: PSPI continuation with that many reference
// velocities per row, each with its cone taper and split-step phase, as in the migration.
Grid<double> model_exploding_reflector(const Grid<double>& reflectivity, const Grid<double>& velocity_smoothed,
                                       const WaveGeometry& geometry, uint32_t nt, uint32_t model_n_ref = 1);

} // namespace tessik
