// Direct median and Gaussian filters over the depth grids, parallel over rows and columns.
#include "rastermodel/smoothing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace tessik {

namespace {

// Index i + offset clamped to 0 ... n - 1.
std::size_t clamp_offset(std::size_t i, long offset, std::size_t n) {
    // Computed in signed arithmetic because i = 1 with offset -2 must give -1 and clamp to 0;
    // unsigned it would wrap to a huge index. n must be at least 1, or n - 1 would wrap.
    const long k = static_cast<long>(i) + offset;
    if (k < 0) {
        return 0;
    }
    if (k >= static_cast<long>(n)) {
        return n - 1;
    }
    return static_cast<std::size_t>(k);
}

} // namespace

// Writes to a separate grid, since each window must see unfiltered neighbours; this also lets
// threads take rows independently.
Grid<double> median_filter_5x5(const Grid<double>& grid) {
    Grid<double> out(grid.rows, grid.cols);
    const long nz = static_cast<long>(grid.rows);
#pragma omp parallel for schedule(static)
    for (long j = 0; j < nz; ++j) {
        std::array<double, 25> window;
        std::array<std::size_t, 5> rows;
        for (long dj = -2; dj <= 2; ++dj) {
            // Holds the start offsets of the five window rows, found once per output row. For j =
            // 0 they are rows 0, 0, 0, 1 and 2.
            rows[static_cast<std::size_t>(dj + 2)] =
                clamp_offset(static_cast<std::size_t>(j), dj, grid.rows) * grid.cols;
        }
        for (std::size_t i = 0; i < grid.cols; ++i) {
            std::size_t n = 0;
            for (std::size_t row : rows) {
                for (long di = -2; di <= 2; ++di) {
                    window[n++] = grid.values[row + clamp_offset(i, di, grid.cols)];
                }
            }
            // Edge cells are repeated by the clamping, so the window holds 25 values everywhere
            // and the median is the 13th smallest, index 12. In a corner the corner cell itself
            // counts nine times.
            std::nth_element(window.begin(), window.begin() + 12, window.end());
            out.values[static_cast<std::size_t>(j) * grid.cols + i] = window[12];
        }
    }
    return out;
}

std::vector<double> gaussian_weights(double sigma) {
    // The kernel is cut off at three sigma, rounded up: sigma 1.5 gives a = 5 and 11 weights.
    const long a = static_cast<long>(std::ceil(3.0 * sigma));
    std::vector<double> w(static_cast<std::size_t>(2 * a + 1));
    double sum = 0.0;
    for (long k = -a; k <= a; ++k) {
        const double kk = static_cast<double>(k);
        w[static_cast<std::size_t>(k + a)] = std::exp(-kk * kk / (2.0 * sigma * sigma));
        sum += w[static_cast<std::size_t>(k + a)];
    }
    // Scaling the weights to a sum of 1 keeps a constant area at its value, up to rounding.
    for (double& weight : w) {
        weight /= sum;
    }
    return w;
}

// A two-dimensional Gaussian is the product of two one-dimensional ones, so a pass along the rows
// and one along the columns replace the full square of weights: 22 products per cell instead of
// 121 for sigma 1.5.
void gaussian_smooth_clamped(Grid<double>& grid, double sigma) {
    const std::vector<double> w = gaussian_weights(sigma);
    const long a = static_cast<long>(w.size() / 2);
    const std::size_t nx = grid.cols;
    const std::size_t nz = grid.rows;
    // Holds the whole first pass, because the second overwrites grid while still needing
    // neighbouring rows.
    std::vector<double> along_rows(grid.values.size());
#pragma omp parallel for schedule(static)
    for (long j = 0; j < static_cast<long>(nz); ++j) {
        const double* in = &grid.values[static_cast<std::size_t>(j) * nx];
        double* out = &along_rows[static_cast<std::size_t>(j) * nx];
        for (std::size_t i = 0; i < nx; ++i) {
            double sum = 0.0;
            for (long k = -a; k <= a; ++k) {
                sum += w[static_cast<std::size_t>(k + a)] * in[clamp_offset(i, k, nx)];
            }
            out[i] = sum;
        }
    }
    // Along the columns, a row at a time so that the inner loop runs over contiguous cells.
#pragma omp parallel for schedule(static)
    for (long j = 0; j < static_cast<long>(nz); ++j) {
        double* out = &grid.values[static_cast<std::size_t>(j) * nx];
        // The row still holds the unsmoothed input and the loop below accumulates, so it must be
        // cleared first.
        std::fill(out, out + nx, 0.0);
        for (long k = -a; k <= a; ++k) {
            const double weight = w[static_cast<std::size_t>(k + a)];
            // May read rows handled by other threads in the first pass; that loop's closing
            // barrier guarantees they are complete.
            const double* in = &along_rows[clamp_offset(static_cast<std::size_t>(j), k, nz) * nx];
            for (std::size_t i = 0; i < nx; ++i) {
                out[i] += weight * in[i];
            }
        }
    }
}

} // namespace tessik
