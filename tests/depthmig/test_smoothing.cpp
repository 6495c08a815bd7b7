// Gaussian filters: the reflection rule, kernel sizes, invariants and a brute-force comparison.
#include <gtest/gtest.h>

#include <cmath>

#include "depthmig/smoothing.h"
#include "test_support.h"

using namespace tessik;

// Whole-sample reflection mirrors about the end samples without repeating them, so indices have
// period 2(n - 1). For n = 5 the period is 8: 5 maps to 8 - 5 = 3, and -13 is 3 modulo 8. With n =
// 1 the period would be 0, so that case must give 0 directly.
TEST(DepthmigSmoothing, WholeSampleReflection) {
    const struct {
        long i, n, expected;
    } cases[] = {{-1, 5, 1}, {5, 5, 3}, {-4, 5, 4}, {11, 5, 3}, {-13, 5, 3},
                 {2, 5, 2},  {7, 1, 0}, {-1, 2, 1}, {3, 2, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(reflect_index(c.i, c.n), c.expected) << c.i << " in " << c.n;
    }
}

TEST(DepthmigSmoothing, KernelWidthAndNormalisation) {
    // The sizes are 2L + 1. Sigma 2 gives L = 4 * 2 = 8, hence 17; at sigma 0.2 four sigma is 0.8,
    // yet one neighbour on each side remains.
    EXPECT_EQ(gaussian_kernel(2.0).size(), 17u);
    EXPECT_EQ(gaussian_kernel(0.2).size(), 3u);
    const std::vector<double> w = gaussian_kernel(3.0);
    double sum = 0.0;
    for (double v : w) {
        sum += v;
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
    // Dividing by the centre weight, index L = 12, cancels the normalisation and leaves exp(-k^2 /
    // (2 sigma^2)) at k = 3.
    EXPECT_DOUBLE_EQ(w[12 + 3] / w[12], std::exp(-9.0 / 18.0));
}

TEST(DepthmigSmoothing, InvariantGrids) {
    // One column (or row): every reflected index is 0 and the weights add up to 1.
    const Grid<double> column = make_grid({{1}, {5}, {2}, {8}});
    const Grid<double> row = make_grid({{1, 5, 2, 8}});
    const Grid<double> across = smooth_horizontal(column, 3.0);
    const Grid<double> down = smooth_vertical(row, 3.0);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(across.values[i], column.values[i], 1e-14);
        EXPECT_NEAR(down.values[i], row.values[i], 1e-14);
    }
    // Sigma 40 makes the kernel far wider than the 7 columns, so indices reflect many times and
    // the constant must still survive.
    const Grid<double> constant(6, 7, 2500.0);
    for (const Grid<double>& g : {smooth_vertical(constant, 2.0), smooth_horizontal(constant, 40.0)}) {
        for (double v : g.values) {
            EXPECT_NEAR(v, 2500.0, 1e-9);
        }
    }
    const Grid<double> ragged = make_grid({{1, 2, 3}, {4, 5, 6}});
    // Sigma zero or below means no smoothing: the values come back bit for bit, hence the exact
    // comparison.
    for (double sigma : {0.0, -1.0}) {
        EXPECT_EQ(smooth_vertical(ragged, sigma).values, ragged.values);
        EXPECT_EQ(smooth_horizontal(ragged, sigma).values, ragged.values);
    }
}

TEST(DepthmigSmoothing, WideKernelsFoldBackLikeTheDirectSum) {
    // 5 rows with sigma 3 (L = 12): every output is the sum over k of w(k) in[reflect(r + k)].
    Grid<double> g(5, 3);
    for (std::size_t i = 0; i < g.values.size(); ++i) {
        // The uneven sequence 0, 7, 3, 10, 6, ... has no mirror symmetry, so a wrongly reflected
        // row changes the sum.
        g.values[i] = double((i * 7) % 11);
    }
    const std::vector<double> w = gaussian_kernel(3.0);
    const Grid<double> v = smooth_vertical(g, 3.0);
    Grid<double> gt(3, 5); // the transpose, smoothed along its rows
    for (std::size_t r = 0; r < 5; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            gt.values[c * 5 + r] = g.values[r * 3 + c];
        }
    }
    const Grid<double> h = smooth_horizontal(gt, 3.0);
    for (long r = 0; r < 5; ++r) {
        for (long c = 0; c < 3; ++c) {
            double expected = 0.0;
            for (long k = -12; k <= 12; ++k) {
                // At r = 0, k = -12 the index -12 reflects to row 4, which shows why one
                // reflection at the edge is not enough here.
                expected += w[std::size_t(k + 12)] * g.values[std::size_t(reflect_index(r + k, 5) * 3 + c)];
            }
            EXPECT_DOUBLE_EQ(v.values[std::size_t(r * 3 + c)], expected);
            EXPECT_DOUBLE_EQ(h.values[std::size_t(c * 5 + r)], expected);
        }
    }
}
