// The result-file table's look-ups and the path joiners.
#include "exchange/result_files.h"

#include <cstddef>

namespace tessik {

namespace {

// Resolves result files from a working directory: a grid or matrix enumerator selects a file name,
// and processing_path puts the folder in front. Grid look-ups index kResultGrids directly with the
// enumerator, which relies on the order checked at compile time below. The functions only build
// text and never touch the disk.
constexpr std::size_t kResultGridCount = sizeof kResultGrids / sizeof kResultGrids[0];

// The table must list the grids in the order of the enum, so a grid is its own index.
constexpr bool table_in_enum_order() {
    for (std::size_t i = 0; i < kResultGridCount; ++i) {
        if (static_cast<std::size_t>(kResultGrids[i].grid) != i) {
            return false;
        }
    }
    return true;
}
// Only the listed rows are compared, so a new enumerator also needs its own row at the same
// position; result_grid_files does no bounds check.
static_assert(table_in_enum_order(), "kResultGrids lists the grids in the order of ResultGrid");

} // namespace

std::string processing_path(const std::string& root, const std::string& name) {
    return root + "/" + kProcessingFolder + "/" + name;
}

std::string segy_output_path(const std::string& root, const std::string& name) {
    std::string path = root + "/" + kSegyOutputFolder;
    // An empty name adds no trailing slash.
    if (!name.empty()) {
        path += "/" + name;
    }
    return path;
}

std::string model_results_name(int increment) { return "modelresults" + std::to_string(increment) + ".txt"; }

std::string footwall_name(int increment) { return "footwall" + std::to_string(increment) + ".txt"; }

const ResultGridFiles& result_grid_files(ResultGrid grid) { return kResultGrids[static_cast<std::size_t>(grid)]; }

std::string result_grid_path(const std::string& root, ResultGrid grid) {
    const char* name = result_grid_files(grid).binary;
    // An empty name must not reach processing_path, which would return the folder itself as if it
    // were a grid file.
    return *name == '\0' ? std::string() : processing_path(root, name);
}

std::string result_dims_path(const std::string& root, ResultGrid grid) {
    return processing_path(root, result_grid_files(grid).dims);
}

ResultGrid display_result_grid(DisplayType display) {
    switch (display) {
    case DisplayType::stack:
        return ResultGrid::stack;
    case DisplayType::migrated:
        return ResultGrid::migrated_image;
    case DisplayType::psf:
        return ResultGrid::psf_image;
    // Every display without a case of its own lands here, including one added to DisplayType
    // later.
    default:
        return ResultGrid::cropped_impedance;
    }
}

const char* text_matrix_name(TextMatrix matrix) {
    switch (matrix) {
    case TextMatrix::raw_impedance:
        return "zp_matrixb.txt";
    case TextMatrix::smoothed_impedance:
        return "zp_matrix.txt";
    case TextMatrix::impedance:
        return "impedance.txt";
    case TextMatrix::velocity:
        return "velocity.txt";
    case TextMatrix::reflectivity:
        return "reflectivity.txt";
    case TextMatrix::convolved:
        return "reflect.txt";
    }
    // Reached only by a value outside the enumerators; text_matrix_path would then give the bare
    // folder with a trailing slash.
    return "";
}

std::string text_matrix_path(const std::string& root, TextMatrix matrix) {
    return processing_path(root, text_matrix_name(matrix));
}

} // namespace tessik
