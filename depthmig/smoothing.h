// One-dimensional Gaussian smoothing along either grid axis with whole-sample reflection.
#pragma once

#include <vector>

#include "exchange/grid.h"

namespace tessik {

// Whole-sample symmetric reflection of index i into 0 .. n - 1 (index -1 reads 1, n reads n - 2),
// folded as often as needed; 0 when n is 1.
long reflect_index(long i, long n);

// Normalised weights exp(-k^2 / (2 sigma^2)) for k = -L .. L with L = ceil(4 sigma).
std::vector<double> gaussian_kernel(double sigma);

// Smooths down the columns (sigma in rows); a copy when sigma <= 0 or the grid has no rows.
Grid<double> smooth_vertical(const Grid<double>& grid, double sigma);

// Smooths along the rows (sigma in columns); a copy when sigma <= 0 or the grid has no columns.
Grid<double> smooth_horizontal(const Grid<double>& grid, double sigma);

} // namespace tessik
