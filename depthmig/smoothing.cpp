// Direct Gaussian convolutions; every output sum runs over k = -L .. L in double precision.
#include "depthmig/smoothing.h"

#include <cmath>
#include <cstdlib>

namespace tessik {

namespace {

// reflect_index of every index from -L to n - 1 + L, so the loops need no folding.
std::vector<long> reflected_indices(long n, long L) {
    // Entry i + L holds the source of index i. With n = 4 and L = 2 the indices -2 .. 5 give 2, 1,
    // 0, 1, 2, 3, 2, 1.
    std::vector<long> table(static_cast<std::size_t>(n + 2 * L));
    for (long i = -L; i < n + L; ++i) {
        table[std::size_t(i + L)] = reflect_index(i, n);
    }
    return table;
}

} // namespace

long reflect_index(long i, long n) {
    // A single sample has no neighbour to mirror to: folding would bounce between 1 and -1 without
    // end.
    if (n == 1) {
        return 0;
    }
    // One fold can land outside again when the kernel is wider than the axis: for n = 3, index 7
    // goes to -3, then 3, then 1. n must be at least 1.
    while (i < 0 || i >= n) {
        i = std::labs(i);
        if (i >= n) {
            i = 2 * n - i - 2;
        }
    }
    return i;
}

std::vector<double> gaussian_kernel(double sigma) {
    // sigma must be above 0, which both smoothers check first; sigma = 1.5 gives L = 6 and 13
    // weights.
    const long L = long(std::ceil(4.0 * sigma));
    std::vector<double> w(static_cast<std::size_t>(2 * L + 1));
    double sum = 0.0;
    for (long k = -L; k <= L; ++k) {
        const double v = std::exp(-double(k * k) / (2.0 * sigma * sigma));
        w[std::size_t(k + L)] = v;
        sum += v;
    }
    // Dividing by the sum of the truncated weights keeps a constant grid constant up to rounding.
    for (double& v : w) {
        v /= sum;
    }
    return w;
}

Grid<double> smooth_vertical(const Grid<double>& grid, double sigma) {
    // Written as a negation so that a NaN sigma also returns the copy.
    if (!(sigma > 0.0) || grid.rows == 0) {
        return grid;
    }
    const std::vector<double> w = gaussian_kernel(sigma);
    const long L = long(w.size() / 2);
    const long rows = grid.rows;
    const std::size_t cols = grid.cols;
    const std::vector<long> source = reflected_indices(rows, L);
    Grid<double> out(grid.rows, grid.cols);
#pragma omp parallel for schedule(static)
    for (long r = 0; r < rows; ++r) {
        double* o = out.row(std::size_t(r));
        // The kernel loop is outside the column loop, so whole rows are read in memory order. The
        // sums build up in o, which has to start at zero.
        for (long k = -L; k <= L; ++k) {
            const double weight = w[std::size_t(k + L)];
            const double* in = grid.row(std::size_t(source[std::size_t(r + k + L)]));
            for (std::size_t c = 0; c < cols; ++c) {
                o[c] += weight * in[c];
            }
        }
    }
    return out;
}

Grid<double> smooth_horizontal(const Grid<double>& grid, double sigma) {
    if (!(sigma > 0.0) || grid.cols == 0) {
        return grid;
    }
    const std::vector<double> w = gaussian_kernel(sigma);
    const long L = long(w.size() / 2);
    const long rows = grid.rows;
    const long cols = grid.cols;
    const std::vector<long> source = reflected_indices(cols, L);
    Grid<double> out(grid.rows, grid.cols);
#pragma omp parallel for schedule(static)
    for (long r = 0; r < rows; ++r) {
        const double* in = grid.row(std::size_t(r));
        double* o = out.row(std::size_t(r));
        for (long c = 0; c < cols; ++c) {
            const long* src = source.data() + c; // src[k + L] = reflect(c + k)
            double sum = 0.0;
            // k is shifted by L here, so w[k] and src[k] belong to the same offset k - L.
            for (long k = 0; k <= 2 * L; ++k) {
                sum += w[std::size_t(k)] * in[src[k]];
            }
            o[c] = sum;
        }
    }
    return out;
}

} // namespace tessik
