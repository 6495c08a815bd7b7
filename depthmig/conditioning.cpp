// Reflectivity, wavelet shaping, edge taper, percentile normalisation and depth crops.
#include "depthmig/conditioning.h"

#include <algorithm>
#include <cmath>

namespace tessik {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

// Every output cell reads the untouched input, never an already filtered neighbour, so the order
// in which threads take rows does not change the result. The values must not be NaN, because the
// sort needs a consistent order; check_input_grids refuses such grids before the stages run.
Grid<double> median_filter_3x3(const Grid<double>& impedance) {
    Grid<double> out(impedance.rows, impedance.cols);
    const long rows = impedance.rows;
    const long cols = impedance.cols;
#pragma omp parallel
    {
        double neighbours[9];
#pragma omp for schedule(dynamic, 8)
        for (long i = 0; i < rows; ++i) {
            for (long j = 0; j < cols; ++j) {
                int n = 0;
                for (long di = -1; di <= 1; ++di) {
                    const long r = i + di;
                    if (r < 0 || r >= rows) {
                        continue;
                    }
                    for (long dj = -1; dj <= 1; ++dj) {
                        const long c = j + dj;
                        if (c >= 0 && c < cols) {
                            neighbours[n++] = impedance.values[std::size_t(r * cols + c)];
                        }
                    }
                }
                // Only the first n entries are filled: 9 inside the grid, 6 along an edge and 4 in
                // a corner when the grid is at least 2 x 2. Corner values 1, 2, 3, 10 give index
                // 2, hence 3.
                std::sort(neighbours, neighbours + n);
                out.values[std::size_t(i * cols + j)] = neighbours[n / 2];
            }
        }
    }
    return out;
}

Grid<double> migration_reflectivity(const Grid<double>& impedance) {
    Grid<double> out(impedance.rows, impedance.cols);
    // Converted to signed before subtracting, so an empty grid gives -1 and the loop does not run;
    // an unsigned row count would wrap.
    const long last = long(impedance.rows) - 1;
    const std::size_t cols = impedance.cols;
#pragma omp parallel for schedule(static)
    for (long i = 0; i < last; ++i) {
        const double* upper = impedance.row(std::size_t(i));
        const double* lower = impedance.row(std::size_t(i) + 1);
        double* r = out.row(std::size_t(i));
        for (std::size_t j = 0; j < cols; ++j) {
            // Positive where impedance grows downwards: 2000 above 3000 gives 1000 / 5000 = 0.2,
            // stored in the upper cell's row.
            r[j] = (lower[j] - upper[j]) / (lower[j] + upper[j] + 1e-10);
        }
    }
    return out;
}

// A zero or negative f0 falls back to 0.05 s instead of dividing by it. check_filter_sizes uses
// the same function for its estimate, so both follow a change here.
double wavelet_half_window(double f0) { return f0 > 0.0 ? std::max(0.05, 1.0 / f0) : 0.05; }

std::vector<double> stack_wavelet(double f0, double DT) {
    std::vector<double> wavelet;
    // At least +-1 / f0: a narrower window cuts a low-frequency wavelet well above zero (at 10 Hz
    // +-0.05 s ends at 0.39 of the peak); from 20 Hz on the window is the 0.05 s of old.
    const double half = wavelet_half_window(f0);
    // The sample count follows from the accumulated time, as the loop runs.
    for (double t = -half; t < half; t += DT) {
        // At 10 Hz the window starts at t = -0.1 s, where a = -pi and the sample is about -0.001,
        // practically zero. DT must be positive and large enough to advance t, or the loop never
        // ends.
        const double a = kPi * f0 * t;
        wavelet.push_back((1.0 - 2.0 * a * a) * std::exp(-a * a));
    }
    return wavelet;
}

void convolve_traces(Grid<double>& stack, const std::vector<double>& wavelet) {
    const long nt = stack.rows;
    const long nx = stack.cols;
    const long L = long(wavelet.size());
    const long h = L / 2;
#pragma omp parallel
    {
        // Each thread copies a trace out of the row-ordered grid. The copy also keeps the input
        // samples intact while the sums for later outputs still need them.
        std::vector<double> in(static_cast<std::size_t>(nt));
        std::vector<double> out(static_cast<std::size_t>(nt));
#pragma omp for schedule(static)
        for (long c = 0; c < nx; ++c) {
            for (long t = 0; t < nt; ++t) {
                in[std::size_t(t)] = stack.values[std::size_t(t * nx + c)];
            }
            for (long j = 0; j < nt; ++j) {
                // Terms with 0 <= j + h - k < nt.
                const long k_first = std::max(0L, j + h - nt + 1);
                // With nt = 1000 and L = 100, h is 50: output 0 uses k = 0 to 50 and output 999
                // uses k = 50 to 99. Samples outside the trace thus count as zero.
                const long k_last = std::min(L - 1, j + h);
                double sum = 0.0;
                for (long k = k_first; k <= k_last; ++k) {
                    sum += in[std::size_t(j + h - k)] * wavelet[std::size_t(k)];
                }
                out[std::size_t(j)] = sum;
            }
            for (long t = 0; t < nt; ++t) {
                stack.values[std::size_t(t * nx + c)] = out[std::size_t(t)];
            }
        }
    }
}

void edge_taper_traces(Grid<double>& stack) {
    const std::size_t nx = stack.cols;
    // Truncated, so fewer than 20 traces give S = 0 and the stack stays as it is; 200 traces give
    // 10 on each side.
    const std::size_t S = std::size_t(0.05 * double(nx));
    if (S < 1) {
        return;
    }
    std::vector<double> taper(nx, 1.0);
    for (std::size_t i = 0; i < S; ++i) {
        // For S = 4 the weights are 0, 0.146, 0.5 and 0.854; the next trace inwards keeps the full
        // weight 1.
        const double v = 0.5 * (1.0 - std::cos(kPi * double(i) / double(S)));
        taper[i] = v;
        taper[nx - 1 - i] = v;
    }
    const long rows = stack.rows;
#pragma omp parallel for schedule(static)
    for (long t = 0; t < rows; ++t) {
        double* r = stack.row(std::size_t(t));
        for (std::size_t j = 0; j < nx; ++j) {
            r[j] *= taper[j];
        }
    }
}

void normalise_image(Grid<double>& migrated) {
    const long n = long(migrated.values.size());
    if (n == 0) {
        return;
    }
    std::vector<double> magnitudes(static_cast<std::size_t>(n), 0.0);
#pragma omp parallel for schedule(static)
    for (long i = 0; i < n; ++i) {
        magnitudes[std::size_t(i)] = std::fabs(migrated.values[std::size_t(i)]);
    }
    // For 1000 cells k is 990. Cells above that percentile end up beyond 1 in magnitude, since
    // nothing is clipped.
    const long k = std::min(long(double(n) * 0.99), n - 1);
    // The element that a full ascending sort would put at index k.
    std::nth_element(magnitudes.begin(), magnitudes.begin() + k, magnitudes.end());
    const double p = magnitudes[std::size_t(k)];
    // An image whose percentile is zero, such as an all-zero one, is left unscaled rather than
    // divided by zero. The negated test also stops on NaN.
    if (!(p > 0.0)) {
        return;
    }
    const double scale = 1.0 / p;
#pragma omp parallel for schedule(static)
    for (long i = 0; i < n; ++i) {
        migrated.values[std::size_t(i)] *= scale;
    }
}

CroppedOutputs crop_outputs(double DZ, const Grid<double>& migrated, const Grid<double>& impedance,
                            const Grid<double>& velocity_smoothed) {
    CroppedOutputs out;
    // DZ = 10 gives 350 rows, or 200 if the image has only 200; DZ = 5000 gives 0.7, raised to 1.
    // Clamping in double precision comes before the integer conversion, which a huge quotient
    // would overflow. The inner max keeps the bounds in order for an empty image.
    const double depth_rows = std::clamp(3500.0 / DZ, 1.0, std::max(1.0, double(migrated.rows)));
    out.ncrop = uint32_t(depth_rows);
    const uint32_t nx_i = impedance.cols;
    const uint32_t nx_s = std::min(impedance.cols, velocity_smoothed.cols);
    out.impedance = Grid<double>(out.ncrop, nx_i);
    out.velocity = Grid<double>(out.ncrop, nx_s);
    const long ncrop = out.ncrop;
#pragma omp parallel for schedule(static)
    for (long r = 0; r < ncrop; ++r) {
        const std::size_t row = std::size_t(r);
        // The row count comes from the migrated image, so either input may be shorter.
        if (row < impedance.rows) {
            std::copy(impedance.row(row), impedance.row(row) + nx_i, out.impedance.row(row));
        }
        if (row < velocity_smoothed.rows) {
            std::copy(velocity_smoothed.row(row), velocity_smoothed.row(row) + nx_s, out.velocity.row(row));
        }
    }
    return out;
}

} // namespace tessik
