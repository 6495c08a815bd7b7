// The FFTs shared by modelling and migration: time spectra of traces, lateral transforms of
// wavefield rows, the inverse time transform, and the crop of the padding traces.
#pragma once

#include <cstddef>
#include <vector>

#include "pocketfft_hdronly.h"

#include "depthmig/grids.h"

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
SpectrumGrid time_spectrum(const FloatGrid& section, double DT, FrequencyAxes& axes);

// Transforms the first min(n, rows) rows in place along the traces with the shared plan (its length
// is the column count); backward scales by 1 / cols. Called by every thread of a parallel region
// (an orphaned work-sharing loop ending in a barrier), or outside one on the calling thread.
void transform_rows_x(const ComplexPlan& plan, SpectrumGrid& grid, Direction direction, std::size_t n);

// In-place transform of one contiguous row of plan.length() values; backward scales by 1 / length.
void transform_row(const ComplexPlan& plan, ComplexF* row, Direction direction);

// Real traces of length nt from the one-sided spectra in the columns of spectrum (nt / 2 + 1 rows),
// kernel e^(+2 pi i k n / nt), scaled by 1 / nt; the imaginary parts of the zero and Nyquist bins
// are ignored. Returns nt rows by the spectrum's columns.
FloatGrid inverse_time_spectrum(const SpectrumGrid& spectrum, std::size_t nt);

// Four wavefield rows side by side, so that one transform serves four rows in the vector unit:
// element j holds the real parts of the four rows at column j, then their imaginary parts.
inline constexpr std::size_t kLanes = 4;
using LaneFloats = float __attribute__((vector_size(16)));
using LaneComplex = pocketfft::detail::cmplx<LaneFloats>;

// The float view of lanes: the real part of lane l at column j is [8 j + l], its imaginary part
// [8 j + 4 + l].
inline float* lane_floats(LaneComplex* lanes) { return reinterpret_cast<float*>(lanes); }

// In-place transform of plan.length() lane elements; each lane gets exactly the numbers of the
// row transform of transform_row.
void transform_lanes(const ComplexPlan& plan, LaneComplex* lanes, Direction direction);

// Rows first .. first + count - 1 (count <= kLanes) of grid into lanes; lanes without a row are 0.
void gather_lanes(const SpectrumGrid& grid, std::size_t first, std::size_t count, LaneComplex* lanes);

// The first count lanes back into rows first .. first + count - 1 of grid.
void scatter_lanes(const LaneComplex* lanes, std::size_t first, std::size_t count, SpectrumGrid& grid);

// destination(i, j) = source(i, pad_x + j) for i < rows and j < nx.
void crop_pads(Grid& destination, const FloatGrid& source, std::size_t rows, std::size_t nx, std::size_t pad_x);
