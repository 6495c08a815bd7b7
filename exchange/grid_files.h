// Grid files shared by the three programs: text matrices, binary float grids and their dimension files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessik {

// Rows and columns of a dimension file ("<rows> <cols>\n").
struct GridDims {
    int rows = 0;
    int cols = 0;
};

// Reads the two integers of a dimension file; a missing or unreadable file leaves both at 0
// and returns false.
bool read_grid_dims(const std::string& path, GridDims& dims);

// Reads up to count floats of a binary grid in one block into values (resized to count, samples
// not read are zero). Returns the number of floats read, or -1 when the file cannot be opened or
// count is above kMaxGridCells (values then untouched).
long read_float_grid(const std::string& path, std::size_t count, std::vector<float>& values);

// Writes "<rows> <cols>\n". Returns an empty string on success, else "<path>: <reason>".
std::string write_grid_dims(const std::string& path, long rows, long cols);

// Writes a row-major grid of doubles as a text matrix ("%.10e%c", "." as decimal point).
// Returns "" on success, else "<path>: <reason>" (nothing is printed: the caller reports it).
std::string write_text_grid(const std::string& path, const double* grid, long rows, long cols);

// Replaces each value by what a text matrix holds for it: written as "%.10e" and read back as a
// C-locale number (the gridding program hands its grids to the migration that way).
void round_as_text_matrix(double* values, std::size_t count);

// Writes the dimension file, then the grid as little-endian floats in one block. Returns "" on
// success, else one "<path>: <reason>" line per file that could not be written (nothing printed).
std::string write_float_grid(const std::string& bin_path, const std::string& dim_path, const double* grid, long rows,
                             long cols);

// Appends one text matrix row: cols values with "%.10e", blank-separated, ended by a line feed.
void append_text_grid_row(std::string& out, const double* row, long cols);

// The text of one text matrix row (see append_text_grid_row).
std::string text_grid_row(const double* row, long cols);

// Writes rows x cols values as little-endian single-precision floats in one block, without a
// dimension file and without printing. Returns "" on success, else "<path>: <reason>".
std::string write_binary_floats(const std::string& path, const double* grid, long rows, long cols);

} // namespace tessik
