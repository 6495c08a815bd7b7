// Grid files shared by the three programs: text matrices, binary float grids and their dimension files.
//
// Errors, as everywhere in exchange/: a function that can fail returns std::string, "" on success,
// else "<path>: <reason>", prints nothing and leaves its outputs untouched on failure.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "exchange/grid.h"

namespace tessik {

// Rows and columns of a dimension file ("<rows> <cols>\n").
struct GridDims {
    int rows = 0;
    int cols = 0;
};

// Reads the two non-negative integers of a dimension file into dims. Returns "" on success, else
// "<path>: <reason>" for a file that cannot be opened, is no regular file of at most
// kMaxDimensionFileBytes, or does not start with two such numbers (dims untouched).
[[nodiscard]] std::string read_grid_dims(const std::string& path, GridDims& dims);

// Reads up to count floats of a binary grid in one block into values (resized to count, samples
// past the end of a short file are zero) and sets floats_read to the number the file held.
// Returns "" on success, a short file included, else "<path>: <reason>" when the file cannot be
// opened, is no regular file of at most kMaxGridFileBytes, or count is above kMaxGridCells
// (values and floats_read untouched).
[[nodiscard]] std::string read_float_grid(const std::string& path, std::size_t count, std::vector<float>& values,
                                          std::size_t& floats_read);

// "" when the grid file holds exactly the rows x cols floats that dims (read from dims_path) gives,
// else "<grid_path>: <reason>" naming both files and both sizes: a grid longer or shorter than its
// dimension file is of another run (or cut), and no reader may take the pair.
[[nodiscard]] std::string check_grid_pair(const std::string& grid_path, const std::string& dims_path,
                                          const GridDims& dims);

// Reads a dimension file and the grid it describes into grid, refusing a pair that disagrees
// (see check_grid_pair). "" on success, else "<path>: <reason>" (grid untouched).
[[nodiscard]] std::string read_grid_pair(const std::string& grid_path, const std::string& dims_path, Grid<float>& grid);

// Writes "<rows> <cols>\n". Returns an empty string on success, else "<path>: <reason>".
[[nodiscard]] std::string write_grid_dims(const std::string& path, long rows, long cols);

// Writes a grid of doubles as a text matrix, one line per row ("%.10e%c", "." as decimal point).
// Returns "" on success, else "<path>: <reason>" (nothing is printed: the caller reports it).
[[nodiscard]] std::string write_text_grid(const std::string& path, GridView<double> grid);

// Replaces each value by what a text matrix holds for it: written as "%.10e" and read back as a
// C-locale number (the gridding program hands its grids to the migration that way).
void round_as_text_matrix(double* values, std::size_t count);

// Writes the grid as little-endian floats, then its dimension file, each through a temporary file
// and a rename. A grid that cannot be written leaves both old files as they were. Returns "" on
// success, else "<path>: <reason>" of the file that could not be written (nothing printed).
[[nodiscard]] std::string write_float_grid(const std::string& bin_path, const std::string& dim_path,
                                           GridView<double> grid);

// Appends one text matrix row: cols values with "%.10e", blank-separated, ended by a line feed.
void append_text_grid_row(std::string& out, const double* row, long cols);

// The text of one text matrix row (see append_text_grid_row).
std::string text_grid_row(const double* row, long cols);

// Writes the grid's values as little-endian single-precision floats in one block, without a
// dimension file and without printing. Returns "" on success, else "<path>: <reason>".
[[nodiscard]] std::string write_binary_floats(const std::string& path, GridView<double> grid);

} // namespace tessik
