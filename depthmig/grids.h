// The grids of the migration program: a double grid for the stages and single-precision working grids.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessik {

// Row-major grid of doubles; rows run downwards (depth or time), columns across (traces).
struct Grid {
    uint32_t rows = 0;          // depth samples (DZ apart) or time samples (DT apart)
    uint32_t cols = 0;          // traces, DX apart
    std::vector<double> values; // rows x cols, element (r, c) at r * cols + c

    Grid() = default;
    Grid(uint32_t rows_, uint32_t cols_, double fill = 0.0)
        : rows(rows_), cols(cols_), values(std::size_t(rows_) * cols_, fill) {}
    bool empty() const { return rows == 0; }
    double* row(std::size_t r) { return values.data() + r * cols; }
    const double* row(std::size_t r) const { return values.data() + r * cols; }
};

// Row-major grid of 32-bit floats: padded sections and velocities.
struct FloatGrid {
    uint32_t rows = 0;
    uint32_t cols = 0;
    std::vector<float> values; // rows x cols

    FloatGrid() = default;
    FloatGrid(uint32_t rows_, uint32_t cols_) : rows(rows_), cols(cols_), values(std::size_t(rows_) * cols_, 0.0f) {}
    float* row(std::size_t r) { return values.data() + r * cols; }
    const float* row(std::size_t r) const { return values.data() + r * cols; }
};

// Sampling and padding shared by the modelling and the migration.
struct WaveGeometry {
    double DX = 15.0;   // trace spacing, m
    double DZ = 15.0;   // depth step, m
    double DT = 0.004;  // time sampling interval, s
    uint32_t pad_x = 0; // padding traces on each side
};

using ComplexF = std::complex<float>; // real part first, two 32-bit floats

// Row-major grid of single-precision complex values: frequency rows by traces or wavenumbers.
struct SpectrumGrid {
    uint32_t rows = 0;
    uint32_t cols = 0;
    std::vector<ComplexF> values; // rows x cols

    SpectrumGrid() = default;
    SpectrumGrid(uint32_t rows_, uint32_t cols_) : rows(rows_), cols(cols_), values(std::size_t(rows_) * cols_) {}
    ComplexF* row(std::size_t r) { return values.data() + r * cols; }
    const ComplexF* row(std::size_t r) const { return values.data() + r * cols; }
};

} // namespace tessik
