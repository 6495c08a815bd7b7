// Unit phasors cos + i sin of single-precision angles; the phase-shift kernels built on them work
// on groups of rows (lane_kernels.h).
#pragma once

#include <cstddef>

namespace tessik {

// cosv[i] = cos(angle[i]) and sinv[i] = sin(angle[i]) in single precision, within one unit in the
// last place of 1. The arrays may not overlap.
void unit_phasors(const float* angle, float* cosv, float* sinv, std::size_t n);

} // namespace tessik
