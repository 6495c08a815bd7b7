// Lateral padding, the absorbing edge taper and the wavenumber axis.
#include "depthmig/padding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tessik {

// Prepares the single-precision lateral inputs of the wave propagation: widened grids, the
// absorbing edge taper and the wavenumber axis. Velocity is widened by repeating its edge traces,
// so no cell is left without a speed, while reflectivity gets zeros, so the padding adds no
// sources. Both must be given the same pad_x and extra, and the resulting width must also be the
// nxp of the wavenumbers, because the propagation walks these arrays by one common column index.
// The extra columns, which round the width up to a quick transform size, lie on the right only, so
// data start at column pad_x.
Grid<float> pad_repeat_edges(const Grid<double>& grid, std::size_t nx, std::size_t pad_x, std::size_t extra) {
    const std::size_t nxp = nx + 2 * pad_x + extra;
    // A perturbed velocity beyond the float range is taken as the largest float, not infinity.
    const double largest = std::numeric_limits<float>::max();
    Grid<float> out(grid.rows, uint32_t(nxp));
    const long rows = grid.rows;
#pragma omp parallel for schedule(static)
    for (long z = 0; z < rows; ++z) {
        const double* in = grid.row(std::size_t(z));
        float* o = out.row(std::size_t(z));
        for (std::size_t j = 0; j < nxp; ++j) {
            // The subtraction is signed because left padding gives negative indices. With nx = 4,
            // pad_x = 2 and extra = 1, the nine columns read traces 0 0 0 1 2 3 3 3 3.
            const long c = std::clamp(long(j) - long(pad_x), 0L, long(nx) - 1);
            o[j] = float(std::clamp(in[c], -largest, largest));
        }
    }
    return out;
}

Grid<float> pad_with_zeros(const Grid<double>& grid, std::size_t pad_x, std::size_t extra) {
    const std::size_t nx = grid.cols;
    Grid<float> out(grid.rows, uint32_t(nx + 2 * pad_x + extra));
    const long rows = grid.rows;
#pragma omp parallel for schedule(static)
    for (long z = 0; z < rows; ++z) {
        const double* in = grid.row(std::size_t(z));
        float* o = out.row(std::size_t(z)) + pad_x;
        for (std::size_t j = 0; j < nx; ++j) {
            o[j] = float(in[j]);
        }
    }
    return out;
}

std::size_t smooth_fft_width(std::size_t n) {
    // Tries widths upward, dividing out the four primes; a remainder of 1 accepts the width. From
    // 331 it passes 332 = 4 x 83 and stops at 336 = 16 x 3 x 7. Zero starts at 1 so that the
    // division loop ends.
    for (std::size_t m = std::max<std::size_t>(n, 1);; ++m) {
        std::size_t rest = m;
        for (std::size_t f : {2, 3, 5, 7}) {
            while (rest % f == 0) {
                rest /= f;
            }
        }
        if (rest == 1) {
            return n == 0 ? 0 : m;
        }
    }
}

std::vector<float> lateral_taper(std::size_t pad_x) {
    std::vector<float> g(pad_x);
    // Without padding there is nothing to damp, and the division below would be by zero.
    if (pad_x == 0) {
        return g;
    }
    const float c = 4.6f / float(uint64_t(pad_x) * uint64_t(pad_x));
    for (std::size_t i = 0; i < pad_x; ++i) {
        const float d = float(pad_x - 1 - i);
        g[i] = std::exp(-c * (d * d));
    }
    return g;
}

Wavenumbers lateral_wavenumbers(std::size_t nxp, double DX) {
    Wavenumbers k;
    k.kx.resize(nxp);
    k.kx2.resize(nxp);
    const float dk = float(2.0 * 3.14159265358979323846 / (double(nxp) * DX));
    for (std::size_t j = 0; j < nxp; ++j) {
        // Bins above the middle stand for negative wavenumbers: for nxp = 8 the multiples of dk
        // are 0 1 2 3 4 -3 -2 -1.
        k.kx[j] = j <= nxp / 2 ? dk * float(j) : dk * (float(j) - float(nxp));
        k.kx2[j] = k.kx[j] * k.kx[j];
    }
    return k;
}

} // namespace tessik
