// Text matrices, binary float grids and dimension files, written with "." whatever the locale.
#include "exchange/grid_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/stat.h>

#include "exchange/atomic_file.h"
#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "exchange/parameter_ranges.h"

namespace tessik {

static_assert(sizeof(float) == 4, "binary grids hold 32-bit floats");

namespace {

// Values of a text matrix formatted before they are written.
constexpr std::size_t kTextBlockValues = std::size_t(1) << 18;

// Longest text of one "%.10e" value with its separator: "-1.2345678901e+308 ".
constexpr std::size_t kMaxValueText = 19;

// Floats converted and written at a time.
constexpr std::size_t kBinaryChunkFloats = std::size_t(1) << 16;

// Parses one non-negative decimal integer after optional white space; false when there is none.
bool parse_dimension(const char*& cursor, int& value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(cursor, &end, 10);
    if (end == cursor || errno == ERANGE || parsed < 0 || parsed > INT32_MAX) {
        return false;
    }
    value = static_cast<int>(parsed);
    cursor = end;
    return true;
}

// Writes the bytes of out and clears it; keeps the first error number in write_errno.
void flush_text(std::FILE* file, std::string& out, int& write_errno) {
    if (write_errno == 0 && !out.empty() && std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
        write_errno = errno != 0 ? errno : EIO;
    }
    out.clear();
}

// Stores a float as four little-endian bytes.
void put_little_endian(unsigned char* out, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    out[0] = static_cast<unsigned char>(bits);
    out[1] = static_cast<unsigned char>(bits >> 8);
    out[2] = static_cast<unsigned char>(bits >> 16);
    out[3] = static_cast<unsigned char>(bits >> 24);
}

} // namespace

std::string read_grid_dims(const std::string& path, GridDims& dims) {
    FileHandle file;
    const std::string refusal = open_regular_file(path, kMaxDimensionFileBytes, file);
    if (!refusal.empty()) {
        return refusal;
    }
    char text[256] = {0};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file.get());
    text[got] = '\0';
    const char* cursor = text;
    GridDims parsed;
    if (!parse_dimension(cursor, parsed.rows) || !parse_dimension(cursor, parsed.cols)) {
        return path + ": not a dimension file (two whole numbers, rows and columns)";
    }
    dims = parsed;
    return "";
}

std::string read_float_grid(const std::string& path, std::size_t count, std::vector<float>& values,
                            std::size_t& floats_read) {
    // A damaged dimension file must not decide an allocation beyond any grid the programs write.
    if (count > kMaxGridCells) {
        return path + ": " + std::to_string(count) + " cells is above the limit of " + std::to_string(kMaxGridCells);
    }
    FileHandle handle;
    const std::string refusal = open_regular_file(path, kMaxGridFileBytes, handle);
    if (!refusal.empty()) {
        return refusal;
    }
    std::FILE* file = handle.get();
    // No more than the file holds is read, whatever count a dimension file claims.
    std::size_t available = count;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0) {
            available = std::min(count, static_cast<std::size_t>(size) / 4);
        }
        std::rewind(file);
    }
    values.assign(count, 0.0f);
    std::vector<unsigned char> bytes(available * 4);
    const std::size_t got = available == 0 ? 0 : std::fread(bytes.data(), 4, available, file);
    for (std::size_t i = 0; i < got; ++i) {
        const unsigned char* b = &bytes[i * 4];
        const std::uint32_t bits = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                                   (std::uint32_t(b[3]) << 24);
        std::memcpy(&values[i], &bits, sizeof bits);
    }
    floats_read = got;
    return "";
}

std::string check_grid_pair(const std::string& grid_path, const std::string& dims_path, const GridDims& dims) {
    struct stat info {};
    if (::stat(grid_path.c_str(), &info) != 0) {
        return describe_file_error(grid_path, errno);
    }
    const std::uint64_t cells = std::uint64_t(dims.rows) * std::uint64_t(dims.cols);
    const std::uint64_t bytes = static_cast<std::uint64_t>(info.st_size);
    if (bytes == cells * sizeof(float)) {
        return "";
    }
    return grid_path + ": holds " + std::to_string(bytes) + " bytes (" + std::to_string(bytes / sizeof(float)) +
           " floats), but " + dims_path + " gives " + std::to_string(dims.rows) + " x " + std::to_string(dims.cols) +
           " = " + std::to_string(cells) + " floats; the two files are not of one grid";
}

std::string read_grid_pair(const std::string& grid_path, const std::string& dims_path, Grid<float>& grid) {
    GridDims dims;
    std::string failure = read_grid_dims(dims_path, dims);
    if (failure.empty()) {
        failure = check_grid_pair(grid_path, dims_path, dims);
    }
    const std::size_t count = std::size_t(dims.rows) * std::size_t(dims.cols);
    std::vector<float> values;
    std::size_t got = 0;
    if (failure.empty()) {
        failure = read_float_grid(grid_path, count, values, got);
    }
    if (failure.empty() && got != count) {
        failure = grid_path + ": " + std::to_string(got) + " of the " + std::to_string(count) + " floats of " +
                  dims_path + " could be read";
    }
    if (!failure.empty()) {
        return failure;
    }
    grid = grid_from_values(std::size_t(dims.rows), std::size_t(dims.cols), std::move(values));
    return "";
}

std::string write_grid_dims(const std::string& path, long rows, long cols) {
    std::string text;
    append_int(text, rows);
    text += ' ';
    append_int(text, cols);
    text += '\n';
    return write_whole_file(path, text);
}

std::string text_grid_row(const double* row, long cols) {
    std::string out;
    append_text_grid_row(out, row, cols);
    return out;
}

void append_text_grid_row(std::string& out, const double* row, long cols) {
    for (long c = 0; c < cols; ++c) {
        append_scientific(out, row[c], 10);
        out += c + 1 < cols ? ' ' : '\n';
    }
}

void round_as_text_matrix(double* values, std::size_t count) {
#pragma omp parallel
    {
        std::string text;
#pragma omp for schedule(static)
        for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(count); ++i) {
            text.clear();
            append_scientific(text, values[i], 10);
            values[i] = parse_c_double(text.c_str(), nullptr);
        }
    }
}

std::string write_text_grid(const std::string& path, GridView<double> view) {
    const double* grid = view.values;
    const long rows = static_cast<long>(view.rows);
    const long cols = static_cast<long>(view.cols);
    AtomicFile output;
    const std::string open_failure = open_atomic_file(path, Durability::renamed, output);
    if (!open_failure.empty()) {
        return open_failure;
    }
    std::FILE* file = output.file;
    // Rows are formatted a block at a time, in parallel, and written in order. Every row's text is
    // given its full room here, so nothing is allocated inside the parallel loop (where a failed
    // allocation could not reach the caller).
    const long block_rows = std::max(1L, static_cast<long>(kTextBlockValues) / std::max(1L, cols));
    std::vector<std::string> texts;
    try {
        texts.resize(static_cast<std::size_t>(std::min(rows, block_rows)));
        for (std::string& text : texts) {
            text.reserve(static_cast<std::size_t>(cols) * kMaxValueText);
        }
    } catch (const std::bad_alloc&) {
        abandon_atomic_file(output);
        return describe_file_error(path, ENOMEM);
    }
    int write_errno = 0;
    for (long first = 0; first < rows && write_errno == 0; first += block_rows) {
        const long count = std::min(block_rows, rows - first);
#pragma omp parallel for schedule(dynamic) if (count * cols >= 4096)
        for (long k = 0; k < count; ++k) {
            std::string& text = texts[static_cast<std::size_t>(k)];
            text.clear();
            append_text_grid_row(text, grid + (first + k) * cols, cols);
        }
        for (long k = 0; k < count && write_errno == 0; ++k) {
            flush_text(file, texts[static_cast<std::size_t>(k)], write_errno);
        }
    }
    return commit_atomic_file(output, write_errno);
}

std::string write_binary_floats(const std::string& path, GridView<double> view) {
    const double* grid = view.values;
    const std::size_t count = view.size();
    // Converted and written a piece at a time: the file is the same as one block, without a second
    // copy of a large grid in memory.
    std::vector<unsigned char> bytes(std::min(count, kBinaryChunkFloats) * 4);
    AtomicFile output;
    const std::string open_failure = open_atomic_file(path, Durability::renamed, output);
    if (!open_failure.empty()) {
        return open_failure;
    }
    std::FILE* file = output.file;
    int write_errno = 0;
    for (std::size_t start = 0; start < count && write_errno == 0; start += kBinaryChunkFloats) {
        const std::size_t n = std::min(kBinaryChunkFloats, count - start);
        for (std::size_t i = 0; i < n; ++i) {
            put_little_endian(&bytes[i * 4], round_to_float(grid[start + i]));
        }
        if (std::fwrite(bytes.data(), 4, n, file) != n) {
            write_errno = errno != 0 ? errno : EIO;
        }
    }
    return commit_atomic_file(output, write_errno);
}

std::string write_float_grid(const std::string& bin_path, const std::string& dim_path, GridView<double> grid) {
    // The grid takes its place before the file that describes it; a grid that could not be
    // written leaves the old dimension file beside the old grid, so the pair stays one.
    const std::string bin_failure = write_binary_floats(bin_path, grid);
    if (!bin_failure.empty()) {
        return bin_failure;
    }
    return write_grid_dims(dim_path, static_cast<long>(grid.rows), static_cast<long>(grid.cols));
}

} // namespace tessik
