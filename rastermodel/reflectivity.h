// Top-first flip, normal-incidence reflection coefficients, the Ricker wavelet and the convolution.
#pragma once

#include <vector>

#include "exchange/grid.h"

namespace tessik {

// Output row r is input row nz - 1 - r.
Grid<double> flip_rows(const Grid<double>& grid);

// R[r][c] = (Z[r+1][c] - Z[r][c]) / (Z[r+1][c] + Z[r][c]) for r < nz - 1; the last row is 0.
Grid<double> compute_reflectivity(const Grid<double>& impedance);

// The time axis of the wavelet: one depth row read as a two-way time sample.
struct WaveletTiming {
    double dt = 0.0;    // two-way time across one row, s: 2 DZ / wavelet velocity
    double t0 = 0.0;    // wavelet delay, s: 2 / f0
    double shift = 0.0; // t0 / dt truncated toward zero, samples (kept as a double: it may be huge)
};

WaveletTiming compute_wavelet_timing(double dz, double wavelet_velocity, double f0);

// n samples of the Ricker wavelet of peak frequency f0 delayed by t0: (1 - 2a) exp(-a) with
// a = pi^2 f0^2 (k dt - t0)^2.
std::vector<double> ricker_wavelet(std::size_t n, double dt, double t0, double f0);

// Convolves every column with the wavelet (full linear convolution) and keeps the samples from
// shift on, so each reflector's response is centred on its own row; samples past the end are 0.
Grid<double> convolve_columns(const Grid<double>& reflectivity, const std::vector<double>& wavelet, double shift);

} // namespace tessik
