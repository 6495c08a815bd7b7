// PSPI depth migration of a zero-offset stack under the exploding-reflector model.
#pragma once

#include <cstdint>
#include <vector>

#include "depthmig/wave_geometry.h"
#include "exchange/grid.h"

namespace tessik {

// The sine of 89 degrees as a float (bits 3F7FF605): steeper propagation is removed.
inline constexpr float kMaxPropagationSine = 0.99984771f;

// Lowest reference velocity, m/s: the slownesses are already floored at 1 / 0.001 for half the
// velocity, and reference velocities are raised to the same floor so that 2 / vref stays finite.
inline constexpr float kReferenceVelocityFloor = 0.002f;

// Reference velocities of one padded velocity row: nref values evenly from the row minimum to its
// maximum, or the minimum alone when the row is constant or nref < 2; raised to the floor and
// limited to the largest float.
// vref keeps its capacity from one call to the next.
void reference_velocities(const float* row, std::size_t nxp, int32_t nref, std::vector<float>& vref);

// First frequency rows with f <= max(f0, 1) * 3.5 (row 0 always; at most f.size()).
std::size_t migrated_frequency_count(const std::vector<float>& f, double f0);

// Depth image (velocity.rows rows, stack.cols columns) of the stack through the velocity, which
// needs at least stack.cols columns; n_ref (at least 1) reference velocities per depth step, the
// band up to max(f0, 1) * 3.5 Hz.
Grid<double> migrate_pspi(const Grid<double>& stack, const Grid<double>& velocity, const WaveGeometry& geometry,
                          uint32_t n_ref, double f0);

} // namespace tessik
