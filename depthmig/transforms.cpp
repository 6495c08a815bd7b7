// pocketfft plans in single precision, one one-dimensional transform at a time; the threads come
// from OpenMP, never from pocketfft.
#include "depthmig/transforms.h"

#include <algorithm>

namespace tessik {

namespace {

using PocketComplex = pocketfft::detail::cmplx<float>;
static_assert(sizeof(PocketComplex) == sizeof(ComplexF), "complex layouts must match");

// Makes no copy: the plan transforms the caller's values in place, so both types must store the
// real part before the imaginary one.
PocketComplex* as_pocket(ComplexF* values) { return reinterpret_cast<PocketComplex*>(values); }

} // namespace

FrequencyAxes frequency_axes(std::size_t nt, double DT, std::size_t nspec) {
    FrequencyAxes axes;
    axes.f.resize(nspec);
    axes.w.resize(nspec);
    // The bin spacing is the inverse of the record length: nt = 1000 and DT = 0.004 give 0.25, so
    // bin 4 lies at 1.0.
    const double df = 1.0 / (double(nt) * DT);
    for (std::size_t i = 0; i < nspec; ++i) {
        axes.f[i] = float(double(i) * df);
        axes.w[i] = axes.f[i] * 6.2831855f;
    }
    return axes;
}

Grid<ComplexF> time_spectrum(const Grid<float>& section, double DT, FrequencyAxes& axes) {
    const std::size_t nt = section.rows;
    // A real trace needs only its non-negative frequencies: 5 rows for nt = 8, 4 rows for nt = 7.
    const std::size_t nspec = nt / 2 + 1;
    axes = frequency_axes(nt, DT, nspec);
    Grid<ComplexF> spectrum{uint32_t(nspec), section.cols};
    if (nt == 0) {
        return spectrum;
    }
    // One plan serves all threads, while each thread has its own trace buffer because the
    // transform overwrites its input.
    const RealPlan plan(nt);
    const long cols = section.cols;
#pragma omp parallel
    {
        std::vector<float> trace(nt);
#pragma omp for schedule(static)
        for (long c = 0; c < cols; ++c) {
            for (std::size_t t = 0; t < nt; ++t) {
                trace[t] = section.values[t * std::size_t(cols) + std::size_t(c)];
            }
            // Packed result: r0, r1, i1, r2, i2, ... (and the Nyquist real part last for even nt).
            plan.exec(trace.data(), 1.0f, true);
            ComplexF* column = spectrum.values.data() + c;
            column[0] = ComplexF(trace[0], 0.0f);
            for (std::size_t k = 1; k < nspec; ++k) {
                // For even nt the last bin has 2k == nt, one past the buffer, and its imaginary
                // part is zero. With nt = 8, k = 4 reads only trace[7]; with nt = 7, k = 3 reads
                // trace[5] and trace[6].
                const float im = (2 * k < nt) ? trace[2 * k] : 0.0f;
                column[k * std::size_t(cols)] = ComplexF(trace[2 * k - 1], im);
            }
        }
    }
    return spectrum;
}

void transform_row(const ComplexPlan& plan, ComplexF* row, Direction direction) {
    const bool forward = direction == Direction::forward;
    // Only the backward direction is scaled, so a forward and a backward pass together return the
    // row up to rounding.
    const float factor = forward ? 1.0f : 1.0f / float(plan.length());
    plan.exec(as_pocket(row), factor, forward);
}

// The loop's OpenMP directive opens no parallel region itself: called inside one, the threads
// share the rows and wait for each other at the end, so the whole team must make the call. Outside
// a region one thread does all rows.
void transform_rows_x(const ComplexPlan& plan, Grid<ComplexF>& grid, Direction direction, std::size_t n) {
    const std::size_t b = grid.cols;
    const long m = long(std::min<std::size_t>(n, grid.rows));
    if (b == 0 || m == 0) {
        return;
    }
#pragma omp for schedule(static)
    for (long r = 0; r < m; ++r) {
        transform_row(plan, grid.row(std::size_t(r)), direction);
    }
}

Grid<float> inverse_time_spectrum(const Grid<ComplexF>& spectrum, std::size_t nt) {
    Grid<float> traces{uint32_t(nt), spectrum.cols};
    if (nt == 0) {
        return traces;
    }
    // The spectrum must have at least this many rows, the count time_spectrum produces for the
    // same nt.
    const std::size_t nspec = nt / 2 + 1;
    const RealPlan plan(nt);
    const long cols = spectrum.cols;
    // Undoes the unscaled forward transform of time_spectrum.
    const float scale = 1.0f / float(nt);
#pragma omp parallel
    {
        std::vector<float> trace(nt);
#pragma omp for schedule(static)
        for (long c = 0; c < cols; ++c) {
            const ComplexF* column = spectrum.values.data() + c;
            trace[0] = column[0].real();
            for (std::size_t k = 1; k < nspec; ++k) {
                const ComplexF v = column[k * std::size_t(cols)];
                trace[2 * k - 1] = v.real();
                // Rebuilds the packed order that time_spectrum unpacks; for even nt the last bin
                // has no slot for an imaginary part, so that part is dropped, as is that of bin 0.
                if (2 * k < nt) {
                    trace[2 * k] = v.imag();
                }
            }
            plan.exec(trace.data(), scale, false);
            for (std::size_t t = 0; t < nt; ++t) {
                traces.values[t * std::size_t(cols) + std::size_t(c)] = trace[t];
            }
        }
    }
    return traces;
}

void crop_pads(Grid<double>& destination, const Grid<float>& source, std::size_t rows, std::size_t nx,
               std::size_t pad_x) {
    const long count = long(rows);
#pragma omp parallel for schedule(static)
    for (long i = 0; i < count; ++i) {
        const float* from = source.row(std::size_t(i)) + pad_x;
        // Rows are placed nx values apart, so destination must be exactly nx columns wide. With
        // pad_x = 50 and nx = 200, source columns 50 .. 249 are kept.
        double* to = destination.values.data() + std::size_t(i) * nx;
        for (std::size_t j = 0; j < nx; ++j) {
            to[j] = double(from[j]);
        }
    }
}

} // namespace tessik
