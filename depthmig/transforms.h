// The FFTs shared by modelling and migration: time spectra of traces, lateral transforms of
// wavefield rows, the inverse time transform, and the crop of the padding traces.
#pragma once

#include <cstddef>
#include <vector>

#include "pocketfft_hdronly.h"

#include "exchange/grid.h"

namespace tessik {

using ComplexPlan = pocketfft::detail::pocketfft_c<float>;
using RealPlan = pocketfft::detail::pocketfft_r<float>;

enum class Direction { forward, backward };

// Frequency axes of a time spectrum.
struct FrequencyAxes {
    std::vector<float> f; // Hz
    std::vector<float> w; // rad/s, f * 6.2831855 in single precision
};

// f[i] = (float)(i / (nt DT)) and w[i] = f[i] * 6.2831855f for i < nspec.
FrequencyAxes frequency_axes(std::size_t nt, double DT, std::size_t nspec);

// One-sided spectrum (nt / 2 + 1 rows) of every column of the section, X[k] = sum x[t] e^(-2 pi i k t / nt).
Grid<ComplexF> time_spectrum(const Grid<float>& section, double DT, FrequencyAxes& axes);

// Transforms the first min(n, rows) rows in place along the traces with the shared plan (its length
// is the column count); backward scales by 1 / cols. Called by every thread of a parallel region
// (an orphaned work-sharing loop ending in a barrier), or outside one on the calling thread.
void transform_rows_x(const ComplexPlan& plan, Grid<ComplexF>& grid, Direction direction, std::size_t n);

// In-place transform of one contiguous row of plan.length() values; backward scales by 1 / length.
void transform_row(const ComplexPlan& plan, ComplexF* row, Direction direction);

// Real traces of length nt from the one-sided spectra in the columns of spectrum (nt / 2 + 1 rows),
// kernel e^(+2 pi i k n / nt), scaled by 1 / nt; the imaginary parts of the zero and Nyquist bins
// are ignored. Returns nt rows by the spectrum's columns.
Grid<float> inverse_time_spectrum(const Grid<ComplexF>& spectrum, std::size_t nt);

// destination(i, j) = source(i, pad_x + j) for i < rows and j < nx.
void crop_pads(Grid<double>& destination, const Grid<float>& source, std::size_t rows, std::size_t nx,
               std::size_t pad_x);

} // namespace tessik
