// The 5 x 5 median filter and the separable Gaussian with clamped edges.
#pragma once

#include <vector>

#include "exchange/grid.h"

namespace tessik {

// Each cell becomes the median (13th smallest) of the 25 values around it, indices outside the grid
// replaced by the nearest edge index.
Grid<double> median_filter_5x5(const Grid<double>& grid);

// Normalised weights exp(-k^2 / (2 sigma^2)) for k = -a ... a with a = ceil(3 sigma).
std::vector<double> gaussian_weights(double sigma);

// Smooths along each row and then along each column with the Gaussian of width sigma (cells),
// indices clamped to the grid; the result replaces grid.
void gaussian_smooth_clamped(Grid<double>& grid, double sigma);

} // namespace tessik
