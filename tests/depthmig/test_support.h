// Helpers of the migration tests: whole-file reads and writes, grids and their text matrices
// (the temporary directory of each test is TempDir of tests/support/temp_dir.h).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/grid.h"
#include "tests/support/temp_dir.h"

using namespace tessik;

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef TESSIK_DEPTHMIG_DATA
// A file of the migration tests' data folder.
inline std::string depthmig_data(const char* name) { return std::string(TESSIK_DEPTHMIG_DATA) + "/" + name; }

// A working directory holding the small layered model (12 rows by 24 traces, DX = DZ = 10 m) that
// the migration and the PSF imaging tests run their programs on.
struct SmallModelDir : ProcessingDir {
    SmallModelDir() {
        std::filesystem::copy_file(depthmig_data("velocity_small.txt"), file("velocity.txt"));
        std::filesystem::copy_file(depthmig_data("impedance_small.txt"), file("impedance.txt"));
    }
    void parameters(const std::string& text) const { write_text(file("seisparams.txt"), text); }
    // The small model's parameters with extra lines after them.
    void small_parameters(const std::string& extra = "") const {
        parameters(read_text(depthmig_data("seisparams_small.txt")) + "\n" + extra);
    }
};
#endif

// A grid from rows of values.
inline Grid<double> make_grid(const std::vector<std::vector<double>>& rows) {
    Grid<double> g(uint32_t(rows.size()), rows.empty() ? 0u : uint32_t(rows[0].size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            g.values[r * g.cols + c] = rows[r][c];
        }
    }
    return g;
}

// A text matrix in the gridding program's format.
inline std::string text_matrix(const Grid<double>& g) {
    std::string out;
    char buffer[40];
    for (std::size_t r = 0; r < g.rows; ++r) {
        for (std::size_t c = 0; c < g.cols; ++c) {
            std::snprintf(buffer, sizeof buffer, "%.10e%c", g.values[r * g.cols + c], c + 1 < g.cols ? ' ' : '\n');
            out += buffer;
        }
    }
    return out;
}
