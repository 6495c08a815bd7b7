// Random numbers and the two noise generators: reproducibility, statistics and signal-to-noise ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <omp.h>

#include "depthmig/noise.h"
#include "test_support.h"

using namespace tessik;

namespace {

// 10 log10 of the mean square of x over the mean square of (y - x).
double measured_snr_db(const Grid<double>& x, const Grid<double>& y) {
    double ps = 0.0;
    double pn = 0.0;
    for (std::size_t i = 0; i < x.values.size(); ++i) {
        ps += x.values[i] * x.values[i];
        const double d = y.values[i] - x.values[i];
        pn += d * d;
    }
    return 10.0 * std::log10(ps / pn);
}

Grid<double> layered_velocity(uint32_t rows, uint32_t cols) {
    Grid<double> v(rows, cols);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            v.values[r * cols + c] = 2000.0 + 50.0 * double(r) + double(c);
        }
    }
    return v;
}

} // namespace

TEST(DepthmigNoise, UniformsTakeTwoGeneratorWordsWith53Bits) {
    // The first two outputs of MT19937 with its default seed 5489 are 3499211612 and 581869302.
    std::mt19937 engine(5489u);
    const double u = draw_uniform(engine);
    EXPECT_EQ(u, (581869302.0 * 2097152.0 + std::floor(3499211612.0 / 2048.0)) / 9007199254740992.0);
    // The engine is the published generator: its 10000th output from the default seed.
    std::mt19937 check(5489u);
    check.discard(9999);
    EXPECT_EQ(check(), 4123659995u);
}

TEST(DepthmigNoise, PolarPairsAgreeAcrossTheTinyRadiusBranch) {
    const struct { double p, q; } cases[] = {{0.3, -0.4}, {0.005, 0.007}, {-1e-5, 3e-6}, {1e-150, -2e-151}};
    for (const auto& c : cases) {
        double first = 0.0;
        double second = 0.0;
        polar_pair(c.p, c.q, first, second);
        const long double s = (long double)c.p * c.p + (long double)c.q * c.q;
        const long double f = std::sqrt(-2.0L * std::log(s) / s);
        EXPECT_NEAR(first / double(f * c.p), 1.0, 1e-14) << c.p;
        EXPECT_NEAR(second / double(f * c.q), 1.0, 1e-14) << c.q;
    }
}

TEST(DepthmigNoise, WhiteNoiseIsReproducibleAndStandardNormal) {
    const Grid<double> a = white_noise_grid(200, 250, 42);
    EXPECT_EQ(a.values, white_noise_grid(200, 250, 42).values);
    EXPECT_NE(a.values, white_noise_grid(200, 250, 101).values);
    double mean = 0.0;
    double square = 0.0;
    for (double v : a.values) {
        mean += v;
        square += v * v;
    }
    const double n = double(a.values.size());
    // 50000 samples: the standard errors of the mean and of the variance are 0.0045 and 0.0063.
    EXPECT_NEAR(mean / n, 0.0, 0.03);
    EXPECT_NEAR(square / n, 1.0, 0.04);
    // An odd count drops the second number of the last pair; the cells before it are the same.
    const Grid<double> odd = white_noise_grid(1, 7, 42);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(odd.values[i], a.values[i]);
    }
}

TEST(DepthmigNoise, VelocityErrorMeetsItsRatioAndRepeats) {
    const Grid<double> v = layered_velocity(30, 40);
    for (double db : {20.0, 6.0, 0.0}) {
        const Grid<double> out = add_velocity_error(v, db, 3.0, 5.0);
        EXPECT_NEAR(measured_snr_db(v, out), db, 1e-6);
        EXPECT_EQ(out.values, add_velocity_error(v, db, 3.0, 5.0).values);
    }
    // Without correlation the perturbation is the white noise itself, scaled.
    const Grid<double> white = white_noise_grid(30, 40, 42);
    const Grid<double> out = add_velocity_error(v, 10.0, 0.0, 0.0);
    const double scale = (out.values[0] - v.values[0]) / white.values[0];
    for (std::size_t i = 0; i < v.values.size(); i += 97) {
        EXPECT_NEAR(out.values[i], v.values[i] + scale * white.values[i], 1e-9);
    }
}

TEST(DepthmigNoise, AmbientNoiseIsBandLimitedAndScaled) {
    Grid<double> stack(200, 30);
    for (std::size_t t = 0; t < 200; ++t) {
        for (std::size_t c = 0; c < 30; ++c) {
            stack.values[t * 30 + c] = std::sin(0.3 * double(t)) * (t % 50 == 0 ? 5.0 : 1.0);
        }
    }
    const Grid<double> noisy = add_ambient_noise(stack, 0.004, 20.0, 18.0, 3.0, 101);
    EXPECT_NEAR(measured_snr_db(stack, noisy), 18.0, 1e-6);
    // Smoothed over 3.125 samples in time: neighbouring noise samples are strongly correlated.
    double same = 0.0;
    double next = 0.0;
    for (std::size_t t = 0; t + 1 < 200; ++t) {
        const double a = noisy.values[t * 30 + 10] - stack.values[t * 30 + 10];
        const double b = noisy.values[(t + 1) * 30 + 10] - stack.values[(t + 1) * 30 + 10];
        same += a * a;
        next += a * b;
    }
    EXPECT_GT(next / same, 0.9);
}

TEST(DepthmigNoise, SilentAndTinyGrids) {
    const Grid<double> silent(50, 8);
    EXPECT_EQ(add_ambient_noise(silent, 0.004, 20.0, 10.0, 3.0, 101).values, silent.values);
    EXPECT_EQ(add_ambient_noise(Grid<double>(), 0.004, 20.0, 10.0, 3.0, 101).rows, 0u);
    // One cell: its noise value is scaled so that its square is Ps 10^(-R/10).
    const Grid<double> one = make_grid({{3000.0}});
    const Grid<double> out = add_velocity_error(one, 10.0, 0.0, 0.0);
    const double d = out.values[0] - 3000.0;
    EXPECT_NEAR(d * d / (9e6 * 0.1), 1.0, 1e-9);
}

// The noise is scaled by the power of the whole grid; that sum must not depend on how many threads
// share it, or the stored bytes change with --threads. Both generators, at 1 and 3 threads.
TEST(DepthmigNoise, SameBytesAtAnyThreadCount) {
    Grid<double> stack(60, 40);
    for (std::size_t i = 0; i < stack.values.size(); ++i) {
        stack.values[i] = std::sin(0.37 * double(i)) * (1.0 + 1e-3 * double(i % 97));
    }
    const Grid<double> velocity = layered_velocity(60, 40);
    const int before = omp_get_max_threads();
    std::vector<Grid<double>> ambient, error;
    for (int threads : {1, 3}) {
        omp_set_num_threads(threads);
        ambient.push_back(add_ambient_noise(stack, 0.004, 25.0, 6.0, 2.0, 7u));
        error.push_back(add_velocity_error(velocity, 6.0, 1.0, 3.0));
    }
    omp_set_num_threads(before);
    for (const std::vector<Grid<double>>* pair : {&ambient, &error}) {
        const Grid<double>& a = (*pair)[0];
        const Grid<double>& b = (*pair)[1];
        ASSERT_EQ(a.values.size(), b.values.size());
        EXPECT_EQ(std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof a.values[0]), 0)
            << (pair == &ambient ? "ambient noise" : "velocity error");
    }
}
