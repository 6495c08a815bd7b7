// Branch-free single-precision sine and cosine: reduction by pi/2 in three parts, minimax
// polynomials on [-pi/4, pi/4] and a quadrant swap done with selects.
#include "depthmig/phase.h"

#include <cmath>
#include <cstdint>

namespace {

// pi/2 split so that n * kPio2High is exact for |n| < 2^15.
constexpr float kPio2High = 1.5703125f;
constexpr float kPio2Mid = 4.837512969970703125e-4f;
constexpr float kPio2Low = 7.54978995489188216e-8f;
constexpr float kTwoOverPi = 0.636619772367581343f;
// Adding and subtracting 1.5 * 2^23 rounds a float of magnitude below 2^22 to an integer.
constexpr float kRoundMagic = 12582912.0f;

} // namespace

void unit_phasors(const float* __restrict angle, float* __restrict cosv, float* __restrict sinv, std::size_t n) {
    int out_of_range = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float x = angle[i];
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
        sinv[i] = (quadrant & 2) != 0 ? -s_mag : s_mag;
        cosv[i] = ((quadrant + 1) & 2) != 0 ? -c_mag : c_mag;
        out_of_range |= int(std::fabs(x) > kPhaseFastLimit);
    }
    if (out_of_range != 0) {
        for (std::size_t i = 0; i < n; ++i) {
            if (std::fabs(angle[i]) > kPhaseFastLimit) {
                sinv[i] = std::sin(angle[i]);
                cosv[i] = std::cos(angle[i]);
            }
        }
    }
}

void apply_phasors(ComplexF* values, const float* __restrict cosv, const float* __restrict sinv, std::size_t n) {
    float* __restrict v = reinterpret_cast<float*>(values);
    for (std::size_t i = 0; i < n; ++i) {
        const float re = v[2 * i];
        const float im = v[2 * i + 1];
        v[2 * i] = re * cosv[i] - im * sinv[i];
        v[2 * i + 1] = re * sinv[i] + im * cosv[i];
    }
}
