// Branch-free single-precision sine and cosine: reduction by pi/2 in three parts, minimax
// polynomials on [-pi/4, pi/4] and a quadrant swap done with selects. Every loop here is compiled
// twice, for the baseline and for AVX2, and the CPU's best is chosen when the program starts; both
// perform the same single-precision operations, so the results do not depend on the machine.
#include "depthmig/phase.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__AVX2__)
#define TESSIK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TESSIK_VECTOR_CLONES
#endif

namespace {

// pi/2 split so that k * kPio2High is exact for |k| < 2^15.
constexpr float kPio2High = 1.5703125f;
constexpr float kPio2Mid = 4.837512969970703125e-4f;
constexpr float kPio2Low = 7.54978995489188216e-8f;
constexpr float kTwoOverPi = 0.636619772367581343f;
// Adding and subtracting 1.5 * 2^23 rounds a float of magnitude below 2^22 to an integer.
constexpr float kRoundMagic = 12582912.0f;

// Sine and cosine of x for |x| <= kPhaseFastLimit.
inline void sincos_reduced(float x, float& s, float& c) {
    const float k = (x * kTwoOverPi + kRoundMagic) - kRoundMagic;
    const int quadrant = int(k);
    const float r = ((x - k * kPio2High) - k * kPio2Mid) - k * kPio2Low;
    const float r2 = r * r;
    const float sp = r + r * r2 * (-1.6666654611e-1f + r2 * (8.3321608736e-3f + r2 * -1.9515295891e-4f));
    const float cp = 1.0f - 0.5f * r2 +
                     r2 * r2 * (4.166664568298827e-2f + r2 * (-1.388731625493765e-3f + r2 * 2.443315711809948e-5f));
    const bool swap = (quadrant & 1) != 0;
    const float s_mag = swap ? cp : sp;
    const float c_mag = swap ? sp : cp;
    s = (quadrant & 2) != 0 ? -s_mag : s_mag;
    c = ((quadrant + 1) & 2) != 0 ? -c_mag : c_mag;
}

// The C library's values for the angles beyond the fast range.
void fix_large_angles(const float* angle, float* cosv, float* sinv, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(angle[i]) > kPhaseFastLimit) {
            sinv[i] = std::sin(angle[i]);
            cosv[i] = std::cos(angle[i]);
        }
    }
}

} // namespace

TESSIK_VECTOR_CLONES
void unit_phasors(const float* __restrict angle, float* __restrict cosv, float* __restrict sinv, std::size_t n) {
    int out_of_range = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sincos_reduced(angle[i], sinv[i], cosv[i]);
        out_of_range |= int(std::fabs(angle[i]) > kPhaseFastLimit);
    }
    if (out_of_range != 0) {
        fix_large_angles(angle, cosv, sinv, n);
    }
}

TESSIK_VECTOR_CLONES
void apply_phasors(ComplexF* values, const float* __restrict cosv, const float* __restrict sinv, std::size_t n) {
    float* __restrict v = reinterpret_cast<float*>(values);
    for (std::size_t i = 0; i < n; ++i) {
        const float re = v[2 * i];
        const float im = v[2 * i + 1];
        v[2 * i] = re * cosv[i] - im * sinv[i];
        v[2 * i + 1] = re * sinv[i] + im * cosv[i];
    }
}

void rotate_by_angles(ComplexF* values, const float* angle, const PhaseScratch& scratch, std::size_t n) {
    unit_phasors(angle, scratch.cosv, scratch.sinv, n);
    apply_phasors(values, scratch.cosv, scratch.sinv, n);
}

TESSIK_VECTOR_CLONES
void shift_propagating(const ComplexF* in, ComplexF* out, const float* __restrict kx, const float* __restrict kx2,
                       float k2, float ik, float sine_limit, float dz, const PhaseScratch& scratch, std::size_t n) {
    float* __restrict angle = scratch.angle;
    float* __restrict keep = scratch.keep;
    float* __restrict c = scratch.cosv;
    float* __restrict s = scratch.sinv;
    int out_of_range = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const float kz2 = k2 - kx2[j];
        const bool pass = kz2 > 0.0f && std::fabs(ik * kx[j]) <= sine_limit;
        angle[j] = std::sqrt(pass ? kz2 : 0.0f) * dz;
        keep[j] = pass ? 1.0f : 0.0f;
        sincos_reduced(angle[j], s[j], c[j]);
        out_of_range |= int(angle[j] > kPhaseFastLimit);
    }
    if (out_of_range != 0) {
        fix_large_angles(angle, c, s, n);
    }
    const float* __restrict f = reinterpret_cast<const float*>(in);
    float* __restrict o = reinterpret_cast<float*>(out);
    for (std::size_t j = 0; j < n; ++j) {
        const float re = f[2 * j] * c[j] - f[2 * j + 1] * s[j];
        const float im = f[2 * j] * s[j] + f[2 * j + 1] * c[j];
        o[2 * j] = keep[j] != 0.0f ? re : 0.0f;
        o[2 * j + 1] = keep[j] != 0.0f ? im : 0.0f;
    }
}

TESSIK_VECTOR_CLONES
void shift_upwards(ComplexF* row, const float* __restrict kx2, float kw2, float dz, const PhaseScratch& scratch,
                   std::size_t n) {
    float* __restrict angle = scratch.angle;
    float* __restrict c = scratch.cosv;
    float* __restrict s = scratch.sinv;
    int out_of_range = 0;
    for (std::size_t j = 0; j < n; ++j) {
        angle[j] = -std::sqrt(std::max(0.0f, kw2 - kx2[j])) * dz;
        sincos_reduced(angle[j], s[j], c[j]);
        out_of_range |= int(std::fabs(angle[j]) > kPhaseFastLimit);
    }
    if (out_of_range != 0) {
        fix_large_angles(angle, c, s, n);
    }
    apply_phasors(row, c, s, n);
}
