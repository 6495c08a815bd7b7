// Lateral padding shared by modelling and migration: padded grids, the edge taper, wavenumbers.
#pragma once

#include <cstddef>
#include <vector>

#include "exchange/grid.h"

namespace tessik {

// Row z, column j = (float) grid[z][clamp(j - pad_x, 0, nx - 1)] for j < nx + 2 pad_x: the
// outermost traces repeated into the padding, values beyond the float range limited to the largest
// float. The grid needs at least nx columns.
// extra more columns (beyond the right padding) take the last trace too.
Grid<float> pad_repeat_edges(const Grid<double>& grid, std::size_t nx, std::size_t pad_x, std::size_t extra = 0);

// Row z, column pad_x + j = (float) grid[z][j] for j < grid.cols; zeros in the padding and in the
// extra columns beyond it: grid.cols + 2 pad_x + extra columns.
Grid<float> pad_with_zeros(const Grid<double>& grid, std::size_t pad_x, std::size_t extra = 0);

// The smallest width >= n whose prime factors are 2, 3, 5 and 7 (n itself for n <= 1).
std::size_t smooth_fft_width(std::size_t n);

// g[i] = exp(-(4.6 / pad_x^2) (pad_x - 1 - i)^2) in single precision: about 0.01 at the outer
// edge, 1 next to the data.
std::vector<float> lateral_taper(std::size_t pad_x);

// Lateral wavenumbers of the FFT bins of nxp traces DX apart (bin nxp / 2 counted positive).
struct Wavenumbers {
    std::vector<float> kx;  // rad/m
    std::vector<float> kx2; // kx^2
};
Wavenumbers lateral_wavenumbers(std::size_t nxp, double DX);

} // namespace tessik
