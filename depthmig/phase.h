// Unit phasors cos + i sin of single-precision angles and the phase-shift kernels built on them,
// in loops the compiler vectorises (with an AVX2 version chosen at run time where the CPU has it).
#pragma once

#include <cstddef>

// Angles up to this magnitude take the vector path; larger ones fall back to the C library.
inline constexpr float kPhaseFastLimit = 8192.0f;

// cosv[i] = cos(angle[i]) and sinv[i] = sin(angle[i]) in single precision, within one unit in the
// last place of 1. The arrays may not overlap.
void unit_phasors(const float* angle, float* cosv, float* sinv, std::size_t n);

// Buffers of the kernels below (4 n floats each).
struct PhaseScratch {
    float* angle;
    float* cosv;
    float* sinv;
    float* keep;
};

// Kernels on four wavefield rows side by side (the lane layout of transforms.h: 8 floats per
// column, scratch arrays of 4 n floats indexed [4 j + lane]); per-lane constants are arrays of 4.

// lanes *= e^(i angle) lane by lane; angle holds 4 n values.
void lane_rotate_by_angles(float* lanes, const float* angle, const PhaseScratch& scratch, std::size_t n);

// out = in e^(i sqrt(k2[l] - kx2[j]) dz) where that radicand is positive and |ik[l] kx[j]| <= sine_limit,
// else 0.
void lane_shift_propagating(const float* in, float* out, const float* kx, const float* kx2, const float* k2,
                            const float* ik, float sine_limit, float dz, const PhaseScratch& scratch, std::size_t n);

// lanes *= e^(-i sqrt(max(0, kw2[l] - kx2[j])) dz).
void lane_shift_upwards(float* lanes, const float* kx2, const float* kw2, float dz, const PhaseScratch& scratch,
                        std::size_t n);
