// Time spectra, lateral transforms, their inverses, the pad crop and the single-precision phasors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

#include "depthmig/padding.h"
#include "depthmig/phase.h"
#include "depthmig/transforms.h"
#include "test_support.h"

using namespace tessik;

namespace {

// The values lie between -1 and 1 in steps of 0.001. The same seed gives the same section on every
// platform, because the standard fixes the output of mt19937 and no library distribution is
// involved.
Grid<float> random_section(uint32_t rows, uint32_t cols, unsigned seed) {
    Grid<float> g(rows, cols);
    std::mt19937 engine(seed);
    for (float& v : g.values) {
        v = float(engine() % 2001) / 1000.0f - 1.0f;
    }
    return g;
}

// Relative L2 distance of two complex arrays.
double relative_error(const std::vector<ComplexF>& a, const std::vector<std::complex<double>>& b) {
    // The array b is the reference: it must be at least as long as a and must not be all zero, or
    // the division by its norm has no meaning.
    double diff = 0.0;
    double norm = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff += std::norm(std::complex<double>(a[i]) - b[i]);
        norm += std::norm(b[i]);
    }
    return std::sqrt(diff / norm);
}

} // namespace

TEST(DepthmigTransforms, TimeSpectrumMatchesTheDirectSum) {
    const double two_pi = 6.283185307179586;
    // The lengths cover a single sample, a power of two, odd primes and an odd composite, since
    // FFT code commonly treats these differently.
    for (uint32_t nt : {1u, 7u, 8u, 45u, 97u}) {
        const Grid<float> section = random_section(nt, 5, nt);
        FrequencyAxes axes;
        const Grid<ComplexF> s = time_spectrum(section, 0.004, axes);
        // A real trace needs just the non-negative frequencies, as the others are their
        // conjugates: 7 samples give 4 rows and 8 give 5.
        ASSERT_EQ(s.rows, nt / 2 + 1);
        ASSERT_EQ(axes.f.size(), s.rows);
        std::vector<std::complex<double>> expected(s.values.size());
        for (std::size_t k = 0; k < s.rows; ++k) {
            for (std::size_t c = 0; c < 5; ++c) {
                for (std::size_t t = 0; t < nt; ++t) {
                    expected[k * 5 + c] += double(section.values[t * 5 + c]) *
                                           std::exp(std::complex<double>(0, -two_pi * double(k * t) / nt));
                }
            }
        }
        EXPECT_LT(relative_error(s.values, expected), 1e-6) << nt;
        // The last bin is (nt / 2) / (nt * dt). For nt = 8 that is 4 / 0.032 = 125 Hz; for nt = 7
        // it is 3 / 0.028, about 107 Hz, below the Nyquist frequency.
        EXPECT_FLOAT_EQ(axes.f.back(), float(double(s.rows - 1) / (nt * 0.004)));
        // Exact equality requires w to be the single-precision product of the rounded f and 2 pi;
        // deriving it in double and rounding once could differ in the last bit.
        EXPECT_EQ(axes.w.back(), axes.f.back() * 6.2831855f);
    }
}

TEST(DepthmigTransforms, ConstantTraceHasOnlyAZeroFrequency) {
    Grid<float> section(16, 2);
    for (std::size_t t = 0; t < 16; ++t) {
        section.values[t * 2] = 0.75f;
    }
    FrequencyAxes axes;
    const Grid<ComplexF> s = time_spectrum(section, 0.002, axes);
    // The forward transform is not scaled, so bin 0 is the plain sum 16 * 0.75 = 12, which a float
    // holds exactly.
    EXPECT_EQ(s.values[0], ComplexF(12.0f, 0.0f));
    for (std::size_t k = 1; k < s.rows; ++k) {
        EXPECT_LT(std::abs(s.values[k * 2]), 1e-6f) << k;
    }
}

TEST(DepthmigTransforms, InverseTimeSpectrumRestoresTheTraces) {
    for (uint32_t nt : {1u, 10u, 33u}) {
        const Grid<float> section = random_section(nt, 4, 3 + nt);
        FrequencyAxes axes;
        // The length has to be passed in because the row count does not determine it: 10 and 11
        // samples both give 6 rows. The inverse also carries the 1 / nt factor, as nothing is
        // rescaled here.
        const Grid<float> back = inverse_time_spectrum(time_spectrum(section, 0.004, axes), nt);
        ASSERT_EQ(back.rows, nt);
        for (std::size_t i = 0; i < section.values.size(); ++i) {
            EXPECT_NEAR(back.values[i], section.values[i], 2e-6f) << nt;
        }
    }
}

TEST(DepthmigTransforms, LateralRoundTripInsideAThreadTeam) {
    Grid<ComplexF> g(9, 30);
    std::mt19937 engine(7);
    for (ComplexF& v : g.values) {
        // The two engine calls may be evaluated in either order, so real and imaginary parts can
        // swap between compilers. This is harmless, as the result is compared with a copy of the
        // same grid.
        v = ComplexF(float(engine() % 100) - 50.0f, float(engine() % 100) - 50.0f);
    }
    const Grid<ComplexF> original = g;
    const ComplexPlan plan(30);
#pragma omp parallel num_threads(3)
    {
        // All three threads make both calls on one shared plan and grid. Each row must finish its
        // forward transform before its backward one starts, whichever thread handles it, and the
        // row limit of 100 must be cut to 9.
        transform_rows_x(plan, g, Direction::forward, 100); // more rows than the grid has
        transform_rows_x(plan, g, Direction::backward, 100);
    }
    for (std::size_t i = 0; i < g.values.size(); ++i) {
        EXPECT_NEAR(std::abs(g.values[i] - original.values[i]), 0.0f, 1e-4f);
    }
    // Only the first n rows are transformed; n = 0 changes nothing.
    transform_rows_x(plan, g, Direction::forward, 2);
    // Row 0 is now a spectrum while row 2, the first beyond the limit, still holds the round-trip
    // result.
    EXPECT_NE(g.values[0], original.values[0]);
    EXPECT_NEAR(std::abs(g.values[2 * 30] - original.values[2 * 30]), 0.0f, 1e-4f);
    const Grid<ComplexF> before = g;
    transform_rows_x(plan, g, Direction::forward, 0);
    EXPECT_EQ(g.values, before.values);
}

TEST(DepthmigTransforms, CropAndPadding) {
    const Grid<double> grid = make_grid({{1, 2, 3}, {4, 5, 6}});
    const Grid<float> zeros = pad_with_zeros(grid, 2);
    const Grid<float> edges = pad_repeat_edges(grid, 3, 2);
    // Both paddings turn a row of 3 into 2 + 3 + 2 = 7 values, laid out row after row, so the
    // second row starts at index 7.
    EXPECT_EQ(zeros.values, (std::vector<float>{0, 0, 1, 2, 3, 0, 0, 0, 0, 4, 5, 6, 0, 0}));
    EXPECT_EQ(edges.values, (std::vector<float>{1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 5, 6, 6, 6}));
    Grid<double> back(2, 3);
    // The crop takes columns 2 to 4 of each padded row; the small whole numbers survive the float
    // conversion, so equality is exact.
    crop_pads(back, zeros, 2, 3, 2);
    EXPECT_EQ(back.values, grid.values);
}

TEST(DepthmigTransforms, LateralTaperAndWavenumbers) {
    const std::vector<float> g = lateral_taper(10);
    EXPECT_EQ(g.back(), 1.0f);
    // The first sample lies 9 steps from the inner end, which gives exp(-4.6 * (9 / 10)^2), about
    // 0.024, while the last has distance 0 and is exactly 1.
    EXPECT_NEAR(g.front(), std::exp(-4.6f * 81.0f / 100.0f), 1e-6f);
    EXPECT_TRUE(lateral_taper(0).empty());
    const Wavenumbers k = lateral_wavenumbers(8, 10.0);
    // The spacing is 2 pi over the padded length, 8 * 10 = 80. Bins above 4 wrap to negative
    // values: bin 5 is 5 - 8 = -3 and bin 7 is -1, whose square is dk * dk.
    const float dk = float(2.0 * 3.14159265358979323846 / 80.0);
    EXPECT_EQ(k.kx[4], 4.0f * dk); // bin nxp / 2 counts as positive
    EXPECT_EQ(k.kx[5], -3.0f * dk);
    EXPECT_EQ(k.kx2[7], dk * dk);
}

TEST(DepthmigTransforms, PhasorsAreAccurateSinglePrecisionSineAndCosine) {
    // Angles over the range the kernels use and beyond, including the fallback above the fast limit.
    std::vector<float> angle;
    for (int i = -200000; i <= 200000; ++i) {
        // The sweep runs from -246 to 246 radians, many full turns in both directions.
        angle.push_back(float(i) * 0.00123f);
    }
    // 4e9 and -1e30 lie beyond the quadrant count an int can hold.
    for (float big : {8191.9f, 8192.5f, -30000.0f, 1e6f, 4e9f, -1e30f, 3.1415927f, -1.5707964f, 0.0f}) {
        // Zero must stay last in the list, because the exact checks on s.back() and c.back() below
        // refer to it.
        angle.push_back(big);
    }
    std::vector<float> c(angle.size());
    std::vector<float> s(angle.size());
    unit_phasors(angle.data(), c.data(), s.data(), angle.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < angle.size(); ++i) {
        // Widening the stored float is exact, so the reference is the sine and cosine of the
        // rounded angle itself and the angle's own rounding does not count as error.
        const double x = angle[i];
        worst = std::max({worst, std::fabs(c[i] - std::cos(x)), std::fabs(s[i] - std::sin(x))});
    }
    // One unit in the last place of 1.0f is 1.19e-7; the vector path stays within it.
    EXPECT_LT(worst, 1.2e-7);
    EXPECT_EQ(s.back(), 0.0f);
    EXPECT_EQ(c.back(), 1.0f);
    // A NaN angle stays NaN (no silent unit phasor) among angles on the fast path.
    float odd[3] = {0.5f, std::nanf(""), -2.0f};
    float oc[3], os[3];
    unit_phasors(odd, oc, os, 3);
    EXPECT_TRUE(std::isnan(oc[1]) && std::isnan(os[1]));
    // The angle after the NaN must keep full accuracy, so handling the NaN may not spoil its
    // neighbours in the same call.
    EXPECT_NEAR(oc[2], std::cos(-2.0), 1.2e-7);
}
