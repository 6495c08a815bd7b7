// The 5 x 5 median with repeated edges and the clamped separable Gaussian.
#include "rastermodel/smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

using namespace tessik;

namespace {

Grid<double> grid_of(std::size_t nz, std::size_t nx, std::vector<double> values) {
    return grid_from_values<double>(nz, nx, std::move(values));
}

// The median as stated: gather the 25 values with clamped indices, sort, take index 12.
double reference_median(const Grid<double>& g, long j, long i) {
    std::vector<double> window;
    for (long dj = -2; dj <= 2; ++dj) {
        for (long di = -2; di <= 2; ++di) {
            const long r = std::clamp(j + dj, 0L, static_cast<long>(g.rows) - 1);
            const long c = std::clamp(i + di, 0L, static_cast<long>(g.cols) - 1);
            window.push_back(g.values[static_cast<std::size_t>(r) * g.cols + static_cast<std::size_t>(c)]);
        }
    }
    std::sort(window.begin(), window.end());
    return window[12];
}

TEST(Median, RemovesASpikeAndKeepsAStep) {
    // A lone spike vanishes; a straight step between two values stays where it is.
    Grid<double> g = grid_of(5, 6, std::vector<double>(30, 1.0));
    g.values[2 * 6 + 3] = 100.0;
    for (std::size_t j = 0; j < 5; ++j) {
        g.values[j * 6 + 0] = g.values[j * 6 + 1] = 7.0;
    }
    const Grid<double> m = median_filter_5x5(g);
    for (std::size_t j = 0; j < 5; ++j) {
        EXPECT_EQ(m.values[j * 6 + 0], 7.0);
        EXPECT_EQ(m.values[j * 6 + 1], 7.0);
        for (std::size_t i = 2; i < 6; ++i) {
            EXPECT_EQ(m.values[j * 6 + i], 1.0) << j << "," << i;
        }
    }
}

TEST(Median, EdgeValuesRepeat) {
    // One row 0 1 2 3 4: at column 0 the window holds 0 0 0 1 2 five times over; the median is 0.
    // At column 1: 0 0 1 2 3 -> 1. With the edge repeated the ends keep their values.
    const Grid<double> m = median_filter_5x5(grid_of(1, 5, {0, 1, 2, 3, 4}));
    EXPECT_EQ(m.values, (std::vector<double>{0, 1, 2, 3, 4}));
    // 1 x 1: the value itself.
    EXPECT_EQ(median_filter_5x5(grid_of(1, 1, {-3})).values, std::vector<double>{-3});
}

TEST(Median, EqualsTheSortedWindowOnRandomGrids) {
    std::uint64_t state = 99;
    for (const auto& size : {std::pair<std::size_t, std::size_t>{7, 9}, {1, 12}, {13, 2}, {3, 3}}) {
        Grid<double> g = grid_of(size.first, size.second, std::vector<double>(size.first * size.second));
        for (double& v : g.values) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            v = static_cast<double>(state >> 40) / 1000.0; // repeats happen
        }
        const Grid<double> m = median_filter_5x5(g);
        for (long j = 0; j < static_cast<long>(g.rows); ++j) {
            for (long i = 0; i < static_cast<long>(g.cols); ++i) {
                EXPECT_EQ(m.values[static_cast<std::size_t>(j) * g.cols + static_cast<std::size_t>(i)],
                          reference_median(g, j, i));
            }
        }
    }
}

TEST(Gaussian, ElevenNormalisedTapsForSigmaOneAndAHalf) {
    const std::vector<double> w = gaussian_weights(1.5);
    ASSERT_EQ(w.size(), 11u);
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-15);
    // w(k) / w(0) = exp(-k^2 / 4.5).
    EXPECT_NEAR(w[6] / w[5], std::exp(-1.0 / 4.5), 1e-15);
    EXPECT_NEAR(w[10] / w[5], std::exp(-25.0 / 4.5), 1e-15);
    EXPECT_EQ(w[0], w[10]);
}

TEST(Gaussian, ConstantGridIsKept) {
    Grid<double> g = grid_of(4, 3, std::vector<double>(12, 2500.0));
    gaussian_smooth_clamped(g, 1.5);
    for (double v : g.values) {
        EXPECT_NEAR(v, 2500.0, 1e-9);
    }
}

TEST(Gaussian, InteriorImpulseGivesTheOuterProductOfWeights) {
    const std::size_t n = 15;
    Grid<double> g = grid_of(n, n, std::vector<double>(n * n, 0.0));
    g.values[7 * n + 7] = 1.0;
    gaussian_smooth_clamped(g, 1.5);
    const std::vector<double> w = gaussian_weights(1.5);
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            const long dj = static_cast<long>(j) - 7;
            const long di = static_cast<long>(i) - 7;
            const double expected = (std::labs(dj) <= 5 && std::labs(di) <= 5)
                                        ? w[static_cast<std::size_t>(dj + 5)] * w[static_cast<std::size_t>(di + 5)]
                                        : 0.0;
            EXPECT_NEAR(g.values[j * n + i], expected, 1e-16);
        }
    }
}

TEST(Gaussian, ClampedEdgeKeepsTheSumOfTapsBeyondIt) {
    // One row with an impulse at column 0: clamping sends every tap beyond the left edge to column
    // 0, so out[i] is the sum of w(k) for k <= -i. The total is not conserved, the edge is.
    Grid<double> g = grid_of(1, 12, std::vector<double>(12, 0.0));
    g.values[0] = 1.0;
    gaussian_smooth_clamped(g, 1.5);
    const std::vector<double> w = gaussian_weights(1.5);
    for (std::size_t i = 0; i < 12; ++i) {
        double expected = 0.0;
        for (long k = -5; k <= -static_cast<long>(i); ++k) {
            expected += w[static_cast<std::size_t>(k + 5)];
        }
        EXPECT_NEAR(g.values[i], expected, 1e-15) << i;
    }
}

} // namespace
