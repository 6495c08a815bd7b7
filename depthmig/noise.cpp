// Noise generators: 53-bit uniforms, the polar method, correlation by Gaussian smoothing, SNR scaling.
#include "depthmig/noise.h"

#include <algorithm>

#include <cmath>
#include <vector>

#include "depthmig/smoothing.h"

namespace tessik {

namespace {

// 2 ln 2: ln(s) = ln(s') + e * 2 ln 2 when s' = s * 2^(-2e).
constexpr double kTwoLn2 = 1.3862943611198906;

struct PowerSums {
    double signal = 0.0;
    double noise = 0.0;
};

// Sums of squares of both grids in one fixed order, whatever the thread count: the scale of the
// noise, and with it every stored byte, must not depend on how many threads share the run. Per-
// thread partial sums (a share per thread) rounded differently at every thread count. Two passes
// over the grid cost little beside the smoothing that made the noise; the order is the one a
// single thread always had, so its bytes stay as they were.
PowerSums sum_powers(const Grid<double>& x, const Grid<double>& noise) {
    PowerSums total;
    for (std::size_t i = 0; i < x.values.size(); ++i) {
        const double a = x.values[i];
        const double b = noise.values[i];
        total.signal += a * a;
        total.noise += b * b;
    }
    return total;
}

} // namespace

double draw_uniform(std::mt19937& engine) {
    const uint64_t a = engine();
    const uint64_t b = engine();
    return double((b << 21) | (a >> 11)) * 0x1p-53;
}

void polar_pair(double p, double q, double& first, double& second) {
    const double s = p * p + q * q;
    double factor = 0.0;
    if (s > 0.0001) {
        factor = std::sqrt(-2.0 * std::log(s) / s);
    } else {
        // Scaled by a power of two first so that the logarithm of a tiny s keeps its precision.
        const int e = std::ilogb(std::max(std::fabs(p), std::fabs(q)));
        p = std::ldexp(p, -e);
        q = std::ldexp(q, -e);
        const double s_scaled = p * p + q * q;
        const double log_s = std::log(s_scaled) + double(e) * kTwoLn2;
        factor = std::sqrt(-2.0 * log_s / s_scaled);
    }
    first = factor * p;
    second = factor * q;
}

double draw_normal(NormalSource& source) {
    if (source.has_spare) {
        source.has_spare = false;
        return source.spare;
    }
    double p = 0.0;
    double q = 0.0;
    double s = 0.0;
    do {
        p = 2.0 * draw_uniform(source.engine) - 1.0;
        q = 2.0 * draw_uniform(source.engine) - 1.0;
        s = p * p + q * q;
    } while (!(s < 1.0) || p == 0.0 || q == 0.0);
    double first = 0.0;
    polar_pair(p, q, first, source.spare);
    source.has_spare = true;
    return first;
}

Grid<double> white_noise_grid(uint32_t rows, uint32_t cols, uint32_t seed) {
    NormalSource source(seed);
    Grid<double> grid(rows, cols);
    for (double& v : grid.values) {
        v = draw_normal(source);
    }
    return grid;
}

Grid<double> add_scaled_noise(const Grid<double>& x, const Grid<double>& noise, double ratio_db, double guard) {
    const PowerSums sums = sum_powers(x, noise);
    const std::size_t cells = x.values.size();
    const double n = cells < 2 ? 1.0 : double(cells);
    const double ps = sums.signal / n;
    const double pn = sums.noise / n;
    const double scale = std::sqrt(ps * std::pow(10.0, -ratio_db / 10.0) / (pn + guard));
    Grid<double> out(x.rows, x.cols);
    const long count = long(cells);
#pragma omp parallel for schedule(static)
    for (long i = 0; i < count; ++i) {
        out.values[std::size_t(i)] = x.values[std::size_t(i)] + scale * noise.values[std::size_t(i)];
    }
    return out;
}

Grid<double> add_velocity_error(const Grid<double>& velocity_smoothed, double noise_db, double AP, double V) {
    const Grid<double> white = white_noise_grid(velocity_smoothed.rows, velocity_smoothed.cols, 42);
    const Grid<double> correlated = smooth_horizontal(smooth_vertical(white, AP), V);
    return add_scaled_noise(velocity_smoothed, correlated, noise_db, 1e-12);
}

double perturbed_velocity_floor(const Grid<double>& velocity_smoothed) {
    if (velocity_smoothed.values.empty()) {
        return 0.0;
    }
    return 0.5 * *std::min_element(velocity_smoothed.values.begin(), velocity_smoothed.values.end());
}

uint64_t raise_nonpositive_velocities(Grid<double>& velocity, double floor) {
    uint64_t count = 0;
    const long n = long(velocity.values.size());
#pragma omp parallel for schedule(static) reduction(+ : count)
    for (long i = 0; i < n; ++i) {
        double& v = velocity.values[std::size_t(i)];
        if (!(v > 0.0)) {
            v = floor;
            ++count;
        }
    }
    return count;
}

Grid<double> add_ambient_noise(const Grid<double>& stack, double DT, double f0, double noise_db2, double sigma_x,
                               uint32_t seed) {
    if (stack.rows == 0 || stack.cols == 0) {
        return stack;
    }
    const Grid<double> white = white_noise_grid(stack.rows, stack.cols, seed);
    double sigma_t = (f0 > 0.0 && DT > 0.0) ? 0.25 / (f0 * DT) : 2.5;
    sigma_t = std::max(1.0, sigma_t);
    Grid<double> noise = smooth_vertical(white, sigma_t);
    if (sigma_x > 0.0) {
        noise = smooth_horizontal(noise, sigma_x);
    }
    return add_scaled_noise(stack, noise, noise_db2, 1e-20);
}

} // namespace tessik
