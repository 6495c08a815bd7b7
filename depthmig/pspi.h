// PSPI depth migration of a zero-offset stack under the exploding-reflector model.
#pragma once

#include <cstdint>
#include <vector>

#include "depthmig/lane_kernels.h"
#include "depthmig/wave_geometry.h"
#include "exchange/grid.h"

namespace tessik {

// The sine of 89 degrees as a float (bits 3F7FF605): steeper propagation is removed.
inline constexpr float kMaxPropagationSine = 0.99984771f;

// Lowest reference velocity, m/s: the slownesses are already floored at 1 / 0.001 for half the
// velocity, and reference velocities are raised to the same floor so that 2 / vref stays finite.
inline constexpr float kReferenceVelocityFloor = 0.002f;

// Where the weight of each reference velocity's propagating cone starts to fall: the sine of 80
// degrees; it falls smoothly (1 - 3 t^2 + 2 t^3) to 0 at kMaxPropagationSine instead of being cut
// there. The weight applies at every depth step, so events steeper than about 80 degrees fade.
// (The windowed PSPI step never raises the energy by itself; a taper from 60 degrees, which the
// interpolation of the whole wavefield's continuations needed in a lateral gradient, would also
// remove the dips from 60 to 80 degrees.)
inline constexpr float kConeTaperSine = 0.98480775f;

// Half width, in traces, of the triangle that smooths each velocity row before the windows of the
// reference velocities are taken from it. Windows that follow every small lateral change of the
// velocity (a layer boundary's undulation, the grains of the model) vary from trace to trace, and
// each share they cut spreads to steep angles and is lost: the layered start of the deformation
// sequence lost its continuity (0.79 correlation with the interpolated image in its upper half).
// With 25 traces it keeps 0.997 of it, and the Thrust Wedge example 35 dB between its reflectors
// and the energy below its base. The split-step phase still takes each trace to its own velocity.
inline constexpr std::size_t kWindowSmoothingTraces = 25;

// out[j] = the triangle-weighted mean of row[j - radius .. j + radius] (weights radius + 1 - |d|,
// indices clamped to the row).
void window_velocities(const float* row, std::size_t nxp, std::size_t radius, std::vector<float>& out);

// Fewest traces of its row between the neighbours of an interior reference velocity. The wavefield
// is split among the reference velocities by smooth windows across the traces; a window a few
// traces wide spreads its share to steep angles at every step and loses it (in a 200-trace lateral
// gradient 20 references lost half the image energy over 150 steps), so references whose
// neighbourhood holds fewer traces are dropped and the split-step phase of the others covers them.
inline constexpr std::size_t kMinReferenceTraces = 32;

// Drops the interior reference velocities (ascending; the first and last stay) with fewer than
// min_traces window velocities of the row (sorted ascending) strictly between the kept reference below
// and the next one above.
void keep_supported_references(const std::vector<float>& sorted, std::size_t min_traces, std::vector<float>& vref);

// Per-trace interpolation data of every depth step of a padded velocity grid.
struct PspiTables {
    std::size_t nxp = 0;
    std::size_t nref = 0;
    std::vector<float> vref;     // nz x nref reference velocities, ascending
    std::vector<uint32_t> count; // reference velocities used at each depth
    std::vector<float> s;        // nz x nxp local slowness of the half velocity
    std::vector<int32_t> idx;    // nz x nxp lower bracketing reference velocity
    std::vector<float> r0;       // nz x nxp window cos((pi / 2) u) of vref[idx], u in 0 .. 1 linear in v
    std::vector<float> r1;       // nz x nxp window sin((pi / 2) u) of vref[idx + 1]
};

// Reference velocities (reference_velocities with n_ref), slownesses, bracketing indices and the
// windows of every depth row.
PspiTables build_pspi_tables(const Grid<float>& velocity, uint32_t n_ref);

// The tables of depth z for the kernels.
PspiDepthRow pspi_depth_row(const PspiTables& t, std::size_t z);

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
