// Flip, reflection coefficients, the delayed Ricker wavelet and the shifted convolution.
#include "rastermodel/reflectivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tessik;

namespace {

TEST(Flip, TopRowFirst) {
    const Grid<double> g = grid_from_values<double>(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(flip_rows(g).values, (std::vector<double>{5, 6, 3, 4, 1, 2}));
}

TEST(Reflectivity, CoefficientsAtTheUpperRowOfEachInterface) {
    // Impedance 4e6 over 6e6 over 6e6 over 2e6, two columns.
    const Grid<double> z = grid_from_values<double>(4, 2, {4e6, 1, 6e6, 1, 6e6, 3, 2e6, 1});
    const Grid<double> r = compute_reflectivity(z);
    EXPECT_DOUBLE_EQ(r.values[0], 0.2); // (6 - 4) / (6 + 4): increase downwards is positive
    EXPECT_DOUBLE_EQ(r.values[2], 0.0);
    EXPECT_DOUBLE_EQ(r.values[4], -0.5); // (2 - 6) / (2 + 6)
    EXPECT_DOUBLE_EQ(r.values[6], 0.0);  // the last row stays 0
    EXPECT_DOUBLE_EQ(r.values[1], 0.0);
    EXPECT_DOUBLE_EQ(r.values[3], 0.5);
    EXPECT_DOUBLE_EQ(r.values[5], -0.5);
    EXPECT_EQ(compute_reflectivity(grid_from_values<double>(1, 3, {1, 2, 3})).values, (std::vector<double>{0, 0, 0}));
}

TEST(Wavelet, DefaultsOfTheGriddingProgram) {
    // DZ 15 m, 3000 m/s, 20 Hz: dt = 30 / 3000 = 0.01 s, t0 = 0.1 s, shift = 10 samples.
    const WaveletTiming t = compute_wavelet_timing(15, 3000, 20);
    EXPECT_DOUBLE_EQ(t.dt, 0.01);
    EXPECT_DOUBLE_EQ(t.t0, 0.1);
    EXPECT_EQ(t.shift, 10.0);
    const std::vector<double> w = ricker_wavelet(40, t.dt, t.t0, 20);
    EXPECT_DOUBLE_EQ(w[10], 1.0);
    for (std::size_t k = 0; k < w.size(); ++k) {
        EXPECT_LE(w[k], w[10]);
        const double tau = static_cast<double>(k) * 0.01 - 0.1;
        const double a = 9.869604401089358 * 400.0 * tau * tau;
        EXPECT_NEAR(w[k], (1 - 2 * a) * std::exp(-a), 1e-14);
    }
    EXPECT_NEAR(w[9], w[11], 1e-14); // symmetric about the peak
    EXPECT_LT(w[12], 0.0);           // side lobes
}

TEST(Wavelet, ShiftIsTruncated) {
    // dt = 20 / 3000 s, t0 = 0.08 s: t0 / dt = 12.000000000000002 or so, truncated to 12;
    // and 0.1 s over 0.03 s is 3.33 samples, truncated to 3.
    EXPECT_EQ(compute_wavelet_timing(10, 3000, 25).shift, 12.0);
    EXPECT_EQ(compute_wavelet_timing(45, 3000, 20).shift, 3.0);
}

TEST(Convolution, SingleInterfaceGivesTheCentredWavelet) {
    // Coefficient rho at row r: rho w[m + shift] at row r + m wherever both indices are in range.
    const std::size_t nz = 40;
    const WaveletTiming t = compute_wavelet_timing(15, 3000, 20);
    const std::vector<double> w = ricker_wavelet(nz, t.dt, t.t0, 20);
    for (std::size_t r : {0u, 5u, 20u, 39u}) {
        Grid<double> refl = grid_from_values<double>(nz, 2, std::vector<double>(2 * nz, 0.0));
        refl.values[r * 2 + 1] = 0.25;
        const Grid<double> out = convolve_columns(refl, w, t.shift);
        for (std::size_t k = 0; k < nz; ++k) {
            const long m = static_cast<long>(k) - static_cast<long>(r);
            const long wi = m + 10;
            const double expected =
                (wi >= 0 && wi < static_cast<long>(nz)) ? 0.25 * w[static_cast<std::size_t>(wi)] : 0.0;
            EXPECT_DOUBLE_EQ(out.values[k * 2 + 1], expected) << "r " << r << " k " << k;
            EXPECT_EQ(out.values[k * 2], 0.0);
        }
        EXPECT_DOUBLE_EQ(out.values[r * 2 + 1], 0.25);
    }
}

TEST(Convolution, MatchesTheFullConvolutionThenShift) {
    // Against the full linear convolution of length 2 nz - 1 (wavelet sample i in the outer loop,
    // coefficient j in the inner one) followed by the shift, to the last bit: every output sums
    // its terms in the same order. Dense coefficients of mixed magnitude make the order show.
    const std::size_t nz = 23;
    std::vector<double> x(nz);
    for (std::size_t j = 0; j < nz; ++j) {
        x[j] = std::sin(0.7 * static_cast<double>(j)) * (j % 3 == 0 ? 0.0 : std::pow(10.0, double(j % 5) - 2.0));
    }
    const std::vector<double> w = ricker_wavelet(nz, 0.004, 0.05, 30);
    for (double shift : {0.0, 7.0, 30.0, 44.0, 45.0, 1e12}) {
        std::vector<double> y(2 * nz - 1, 0.0);
        for (std::size_t i = 0; i < nz; ++i) {
            for (std::size_t j = 0; j < nz; ++j) {
                y[i + j] += x[j] * w[i];
            }
        }
        const Grid<double> out = convolve_columns(grid_from_values<double>(nz, 1, x), w, shift);
        for (std::size_t k = 0; k < nz; ++k) {
            const double index = static_cast<double>(k) + shift;
            const double expected = index < static_cast<double>(2 * nz - 1) ? y[static_cast<std::size_t>(index)] : 0.0;
            EXPECT_EQ(out.values[k], expected) << "shift " << shift << " k " << k;
        }
    }
}

TEST(Convolution, SingleRowAndRisingFlankOnly) {
    // nz = 1: the reflectivity is 0 and so is the section.
    const std::vector<double> w1 = ricker_wavelet(1, 0.01, 0.1, 20);
    EXPECT_EQ(convolve_columns(grid_from_values<double>(1, 3, {0, 0, 0}), w1, 10).values,
              (std::vector<double>{0, 0, 0}));
    // nz dt shorter than t0: the wavelet is its rising flank (all below its peak of 1), the shift of
    // 10 samples still applies, and a coefficient at row 2 of 6 reaches row 2 + m only for
    // m + 10 < 6, which no row satisfies: the section is 0.
    const std::vector<double> w = ricker_wavelet(6, 0.01, 0.1, 20);
    for (double v : w) {
        EXPECT_LT(v, 1.0);
    }
    Grid<double> refl = grid_from_values<double>(6, 1, {0, 0, 0.3, 0, 0, 0});
    EXPECT_EQ(convolve_columns(refl, w, 10).values, std::vector<double>(6, 0.0));
    // With a shift of 3: the coefficient at row 2 lands at row k with k + 3 - 2 < 6.
    const Grid<double> shifted = convolve_columns(refl, w, 3);
    EXPECT_DOUBLE_EQ(shifted.values[0], 0.3 * w[1]);
    EXPECT_DOUBLE_EQ(shifted.values[4], 0.3 * w[5]);
    EXPECT_EQ(shifted.values[5], 0.0);
}

} // namespace
