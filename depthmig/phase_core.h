// The single-precision sine and cosine of the phase kernels: reduction by pi/2 in three parts,
// minimax polynomials on [-pi/4, pi/4] and a quadrant swap done with selects. Internal to each
// file that includes it, so that every instruction set's copy is its own.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tessik {

// Angles up to this magnitude take the vector path; larger ones fall back to the C library.
inline constexpr float kPhaseFastLimit = 8192.0f;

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
static inline void sincos_reduced(float x, float& s, float& c) {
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
static inline void fix_large_angles(const float* angle, float* cosv, float* sinv, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(angle[i]) > kPhaseFastLimit) {
            sinv[i] = std::sin(angle[i]);
            cosv[i] = std::cos(angle[i]);
        }
    }
}

} // namespace tessik
