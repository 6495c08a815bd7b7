// Branch-free single-precision sine and cosine: reduction by pi/2 in three parts, minimax
// polynomials on [-pi/4, pi/4] and a quadrant swap done with selects. Every loop here is compiled
// twice, for the baseline and for AVX2, and the CPU's best is chosen when the program starts; both
// perform the same single-precision operations, so the results do not depend on the machine.
#include "depthmig/phase.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

// Sine and cosine of x for |x| <= kPhaseFastLimit. The quadrant's two low bits are read from the
// rounded float's own bits rather than converted to an int, a conversion that has no defined result
// for the angles beyond the fast range (those are redone by fix_large_angles).
inline void sincos_reduced(float x, float& s, float& c) {
    const float rounded = x * kTwoOverPi + kRoundMagic; // 1.5 * 2^23 + the nearest integer
    const float k = rounded - kRoundMagic;
    uint32_t quadrant = 0;
    std::memcpy(&quadrant, &rounded, sizeof quadrant);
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

namespace {

constexpr std::size_t kLaneCount = 4;
using Lane4 = float __attribute__((vector_size(16)));
using LaneMask = int __attribute__((vector_size(16)));

Lane4 load_lanes(const float* v) { return Lane4{v[0], v[1], v[2], v[3]}; }

// lanes *= cosv + i sinv in the lane layout; where keep is given, lanes with keep 0 become 0.
TESSIK_VECTOR_CLONES
void lane_apply(const float* in, float* out, const float* cosv, const float* sinv, const float* keep, std::size_t n) {
    const Lane4* f = reinterpret_cast<const Lane4*>(in);
    Lane4* o = reinterpret_cast<Lane4*>(out);
    const Lane4* c = reinterpret_cast<const Lane4*>(cosv);
    const Lane4* s = reinterpret_cast<const Lane4*>(sinv);
    const Lane4* k = reinterpret_cast<const Lane4*>(keep);
    const Lane4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    for (std::size_t j = 0; j < n; ++j) {
        const Lane4 re = f[2 * j];
        const Lane4 im = f[2 * j + 1];
        Lane4 new_re = re * c[j] - im * s[j];
        Lane4 new_im = re * s[j] + im * c[j];
        if (keep != nullptr) {
            const LaneMask pass = k[j] != zero;
            new_re = pass ? new_re : zero;
            new_im = pass ? new_im : zero;
        }
        o[2 * j] = new_re;
        o[2 * j + 1] = new_im;
    }
}

// angle[i] = sign sqrt(angle[i]) dz over all 4 n values.
TESSIK_VECTOR_CLONES
void lane_square_roots(float* __restrict angle, float sign_dz, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        angle[i] = std::sqrt(angle[i]) * sign_dz;
    }
}

} // namespace

void lane_rotate_by_angles(float* lanes, const float* angle, const PhaseScratch& scratch, std::size_t n) {
    unit_phasors(angle, scratch.cosv, scratch.sinv, kLaneCount * n);
    lane_apply(lanes, lanes, scratch.cosv, scratch.sinv, nullptr, n);
}

void lane_shift_propagating(const float* in, float* out, const float* kx, const float* kx2, const float* k2,
                            const float* ik, float sine_limit, float dz, const PhaseScratch& scratch, std::size_t n) {
    Lane4* radicand = reinterpret_cast<Lane4*>(scratch.angle);
    Lane4* keep = reinterpret_cast<Lane4*>(scratch.keep);
    const Lane4 k2v = load_lanes(k2);
    const Lane4 ikv = load_lanes(ik);
    const Lane4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Lane4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t j = 0; j < n; ++j) {
        const Lane4 kz2 = k2v - kx2[j];
        const Lane4 sine = ikv * kx[j];
        // |sine| <= limit, written so that it stays false for a NaN as the absolute value would.
        const LaneMask pass = (kz2 > zero) & (sine <= sine_limit) & (sine >= -sine_limit);
        radicand[j] = pass ? kz2 : zero;
        keep[j] = pass ? one : zero;
    }
    // Then angle = sqrt(kz2) dz, its phasors, and the masked product.
    lane_square_roots(scratch.angle, dz, kLaneCount * n);
    unit_phasors(scratch.angle, scratch.cosv, scratch.sinv, kLaneCount * n);
    lane_apply(in, out, scratch.cosv, scratch.sinv, scratch.keep, n);
}

void lane_shift_upwards(float* lanes, const float* kx2, const float* kw2, float dz, const PhaseScratch& scratch,
                        std::size_t n) {
    Lane4* radicand = reinterpret_cast<Lane4*>(scratch.angle);
    const Lane4 kw2v = load_lanes(kw2);
    const Lane4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    for (std::size_t j = 0; j < n; ++j) {
        const Lane4 r = kw2v - kx2[j];
        radicand[j] = r > zero ? r : zero; // std::max(0, r)
    }
    lane_square_roots(scratch.angle, -dz, kLaneCount * n);
    unit_phasors(scratch.angle, scratch.cosv, scratch.sinv, kLaneCount * n);
    lane_apply(lanes, lanes, scratch.cosv, scratch.sinv, nullptr, n);
}
