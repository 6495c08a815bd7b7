// Small grid operations around the two wave-equation stages: reflectivity, wavelet, tapers,
// image normalisation and the output crops.
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/grid.h"

namespace tessik {

// Median of each cell's 3 x 3 neighbourhood inside the grid (the upper middle value for 6 or 4).
Grid<double> median_filter_3x3(const Grid<double>& impedance);

// The migration program's reflectivity, guarded against a zero sum:
// R[i][j] = (I[i+1][j] - I[i][j]) / (I[i+1][j] + I[i][j] + 1e-10); the last row stays 0.
Grid<double> migration_reflectivity(const Grid<double>& impedance);

// Half length of the wavelet's window, s: max(0.05, 1 / f0).
double wavelet_half_window(double f0);

// Ricker wavelet of dominant frequency f0 (Hz) sampled every DT seconds from -h while t < h, h being
// wavelet_half_window(f0).
std::vector<double> stack_wavelet(double f0, double DT);

// Same-length convolution of every column with the wavelet (its middle sample at each input sample).
void convolve_traces(Grid<double>& stack, const std::vector<double>& wavelet);

// Cosine taper over the outer 5 % of the traces on each side; the outermost traces become 0.
void edge_taper_traces(Grid<double>& stack);

// Scales the image by the inverse of its 99th percentile of absolute amplitude (when positive).
void normalise_image(Grid<double>& migrated);

// The outputs cut to 3500 m depth.
struct CroppedOutputs {
    uint32_t ncrop = 0;     // depth rows kept
    Grid<double> impedance; // ncrop x impedance columns, unfiltered impedance
    Grid<double> velocity;  // ncrop x min(impedance, velocity columns), smoothed velocity
};

// Rows reaching 3500 m (at least 1, at most the image's rows); impedance and velocity rows that
// do not exist stay 0.
CroppedOutputs crop_outputs(double DZ, const Grid<double>& migrated, const Grid<double>& impedance,
                            const Grid<double>& velocity_smoothed);

} // namespace tessik
