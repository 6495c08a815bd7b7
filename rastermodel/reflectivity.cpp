// Reflectivity from the top-first impedance and its direct convolution with a delayed Ricker wavelet.
#include "rastermodel/reflectivity.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <omp.h>

namespace tessik {

namespace {

constexpr double kPiSquared = 9.869604401089358;

} // namespace

Grid<double> flip_rows(const Grid<double>& grid) {
    Grid<double> out(grid.rows, grid.cols);
    for (std::size_t r = 0; r < grid.rows; ++r) {
        const double* in = &grid.values[(grid.rows - 1 - r) * grid.cols];
        std::copy(in, in + grid.cols, &out.values[r * grid.cols]);
    }
    return out;
}

Grid<double> compute_reflectivity(const Grid<double>& z) {
    Grid<double> r(z.rows, z.cols);
    for (std::size_t row = 0; row + 1 < z.rows; ++row) {
        const double* upper = &z.values[row * z.cols];
        const double* lower = upper + z.cols;
        double* out = &r.values[row * z.cols];
        for (std::size_t c = 0; c < z.cols; ++c) {
            out[c] = (lower[c] - upper[c]) / (lower[c] + upper[c]);
        }
    }
    return r;
}

WaveletTiming compute_wavelet_timing(double dz, double wavelet_velocity, double f0) {
    WaveletTiming t;
    t.dt = (dz + dz) / wavelet_velocity;
    t.t0 = 2.0 / f0;
    t.shift = std::trunc(t.t0 / t.dt);
    return t;
}

std::vector<double> ricker_wavelet(std::size_t n, double dt, double t0, double f0) {
    std::vector<double> w(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double tau = static_cast<double>(k) * dt - t0;
        const double a = kPiSquared * f0 * f0 * tau * tau;
        w[k] = (1.0 - 2.0 * a) * std::exp(-a);
    }
    return w;
}

Grid<double> convolve_columns(const Grid<double>& reflectivity, const std::vector<double>& wavelet, double shift) {
    const std::size_t nz = reflectivity.rows;
    const std::size_t nx = reflectivity.cols;
    Grid<double> out(nz, nx);
    // Only the samples shift ... shift + nz - 1 of the full convolution (length 2 nz - 1) are kept.
    if (nz == 0 || !(shift < static_cast<double>(2 * nz - 1)) || !(shift > -static_cast<double>(nz))) {
        return out;
    }
    const long s = static_cast<long>(shift);
    const long n = static_cast<long>(nz);
    // Per-thread buffers, allocated here so that no allocation happens inside the parallel region:
    // a column, the rows of its non-zero coefficients (ascending) and the kept outputs.
    const std::size_t threads = static_cast<std::size_t>(std::max(1, omp_get_max_threads()));
    std::vector<double> columns(threads * nz);
    std::vector<long> reflector_rows(threads * nz);
    std::vector<double> kept_rows(threads * nz);
#pragma omp parallel
    {
        const std::size_t thread = static_cast<std::size_t>(omp_get_thread_num());
        double* column = &columns[thread * nz];
        long* const reflectors_begin = &reflector_rows[thread * nz];
        double* kept = &kept_rows[thread * nz];
#pragma omp for schedule(static)
        for (long c = 0; c < static_cast<long>(nx); ++c) {
            long* reflectors_end = reflectors_begin;
            for (std::size_t r = 0; r < nz; ++r) {
                column[r] = reflectivity.values[r * nx + static_cast<std::size_t>(c)];
                if (column[r] != 0.0) {
                    *reflectors_end++ = static_cast<long>(r);
                }
            }
            std::fill(kept, kept + nz, 0.0);
            // y[i + j] += x[j] w[i], wavelet sample i in the outer loop, so every output sums its
            // terms in the order of the full convolution; y[m] is kept at row m - s. Zero
            // coefficients add nothing and are passed over.
            for (long i = 0; i < n; ++i) {
                const double wi = wavelet[static_cast<std::size_t>(i)];
                // Rows j with 0 <= i + j - s < n.
                const long* j = std::lower_bound(reflectors_begin, reflectors_end, s - i);
                for (; j != reflectors_end && *j < n + s - i; ++j) {
                    kept[static_cast<std::size_t>(i + *j - s)] += column[static_cast<std::size_t>(*j)] * wi;
                }
            }
            for (std::size_t r = 0; r < nz; ++r) {
                out.values[r * nx + static_cast<std::size_t>(c)] = kept[r];
            }
        }
    }
    return out;
}

} // namespace tessik
