// The one grid record of the programs: rows x cols values, row-major, with the spacing and origin
// of both axes, and a read-only view of it.
//
// Rows run downwards (depth or time samples), columns across (traces): element (r, c) sits at
// values[r * cols + c]. Grid<double> carries the gridded models and the migration's stages,
// Grid<float> the padded single-precision working grids and the result files, Grid<ComplexF>
// the spectra (frequency rows by traces or wavenumbers).
#pragma once

#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace tessik {

// A single-precision complex sample: real part first, two 32-bit floats.
using ComplexF = std::complex<float>;

// rows x cols values of T, row-major. The steps and origins describe where the samples lie
// (row r at row_origin + r * row_step, column c at col_origin + c * col_step); they are 0 when
// the producer does not set them, and no computation on the values reads them.
template <typename T>
struct Grid {
    std::size_t rows = 0;    // samples downwards: depth rows or time rows
    std::size_t cols = 0;    // samples across: traces
    double row_step = 0.0;   // spacing of the rows: m for depth rows, s for time rows
    double col_step = 0.0;   // spacing of the columns (traces), m
    double row_origin = 0.0; // depth (m) or time (s) of row 0
    double col_origin = 0.0; // horizontal position of column 0, m
    std::vector<T> values;   // rows * cols values, element (r, c) at r * cols + c

    Grid() = default;
    // rows x cols values, every one fill.
    Grid(std::size_t rows_, std::size_t cols_, T fill = T()) : rows(rows_), cols(cols_), values(rows_ * cols_, fill) {}

    bool empty() const { return rows == 0; }
    std::size_t size() const { return rows * cols; }
    T* row(std::size_t r) { return values.data() + r * cols; }
    const T* row(std::size_t r) const { return values.data() + r * cols; }
};

// A grid of rows x cols holding values (which must hold rows * cols of them).
template <typename T>
Grid<T> grid_from_values(std::size_t rows, std::size_t cols, std::vector<T> values) {
    Grid<T> grid;
    grid.rows = rows;
    grid.cols = cols;
    grid.values = std::move(values);
    return grid;
}

// A read-only view of rows x cols row-major values that someone else owns (a Grid, a cached
// file): what a function that only reads a grid takes. Steps and origins as in Grid.
template <typename T>
struct GridView {
    const T* values = nullptr; // rows * cols values, element (r, c) at r * cols + c
    std::size_t rows = 0;
    std::size_t cols = 0;
    double row_step = 0.0;   // m for depth rows, s for time rows
    double col_step = 0.0;   // m
    double row_origin = 0.0; // m or s
    double col_origin = 0.0; // m

    GridView() = default;
    GridView(const T* values_, std::size_t rows_, std::size_t cols_) : values(values_), rows(rows_), cols(cols_) {}
    // The whole grid, with its steps and origins.
    GridView(const Grid<T>& grid) // NOLINT(google-explicit-constructor): a grid is readable as its view
        : values(grid.values.data()),
          rows(grid.rows),
          cols(grid.cols),
          row_step(grid.row_step),
          col_step(grid.col_step),
          row_origin(grid.row_origin),
          col_origin(grid.col_origin) {}

    bool empty() const { return rows == 0; }
    std::size_t size() const { return rows * cols; }
    const T* row(std::size_t r) const { return values + r * cols; }
};

} // namespace tessik
