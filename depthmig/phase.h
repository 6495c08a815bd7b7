// Unit phasors cos + i sin of single-precision angles, computed in loops the compiler vectorises.
#pragma once

#include <cstddef>

// Angles up to this magnitude take the vector path; larger ones fall back to the C library.
inline constexpr float kPhaseFastLimit = 8192.0f;

// cosv[i] = cos(angle[i]) and sinv[i] = sin(angle[i]) in single precision, within a few units
// in the last place of the correctly rounded values. The arrays may not overlap.
void unit_phasors(const float* angle, float* cosv, float* sinv, std::size_t n);

#include "depthmig/grids.h"

// values[i] *= cosv[i] + i sinv[i].
void apply_phasors(ComplexF* values, const float* cosv, const float* sinv, std::size_t n);
