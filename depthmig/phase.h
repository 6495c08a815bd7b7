// Unit phasors cos + i sin of single-precision angles and the phase-shift kernels built on them,
// in loops the compiler vectorises (with an AVX2 version chosen at run time where the CPU has it).
#pragma once

#include <cstddef>

#include "depthmig/grids.h"

// Angles up to this magnitude take the vector path; larger ones fall back to the C library.
inline constexpr float kPhaseFastLimit = 8192.0f;

// cosv[i] = cos(angle[i]) and sinv[i] = sin(angle[i]) in single precision, within one unit in the
// last place of 1. The arrays may not overlap.
void unit_phasors(const float* angle, float* cosv, float* sinv, std::size_t n);

// values[i] *= cosv[i] + i sinv[i].
void apply_phasors(ComplexF* values, const float* cosv, const float* sinv, std::size_t n);

// Buffers of one row for the kernels below (n floats each).
struct PhaseScratch {
    float* angle;
    float* cosv;
    float* sinv;
    float* keep;
};

// values[i] *= e^(i angle[i]); angle is the caller's (kept), cosv and sinv of scratch are overwritten.
void rotate_by_angles(ComplexF* values, const float* angle, const PhaseScratch& scratch, std::size_t n);

// Phase shift of one reference velocity: out[j] = in[j] e^(i sqrt(k2 - kx2[j]) dz) where
// k2 - kx2[j] > 0 and |ik kx[j]| <= sine_limit, else 0.
void shift_propagating(const ComplexF* in, ComplexF* out, const float* kx, const float* kx2, float k2, float ik,
                       float sine_limit, float dz, const PhaseScratch& scratch, std::size_t n);

// Phase shift of the upward continuation: row[j] *= e^(-i sqrt(max(0, kw2 - kx2[j])) dz);
// evanescent components pass unchanged.
void shift_upwards(ComplexF* row, const float* kx2, float kw2, float dz, const PhaseScratch& scratch,
                   std::size_t n);
