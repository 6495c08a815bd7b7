// Text matrix reader: C-locale numbers, tolerant of comments, blank lines and ragged rows.
#include "depthmig/text_grid.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

#include "depthmig/parameters.h"
#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "exchange/parameter_ranges.h"
#include "exchange/text_util.h"

namespace tessik {

namespace {

// Appends the numbers at the start of line (white-space separated) to values.
void read_row_numbers(const std::string& line, std::vector<double>& values) {
    const char* cursor = line.c_str();
    for (;;) {
        const char* end = nullptr;
        const double v = parse_c_double(cursor, &end);
        if (end == cursor) {
            return;
        }
        values.push_back(v);
        cursor = end;
    }
}

// Cells a padded text matrix may hold beyond four times its numbers.
constexpr std::size_t kPaddedCellsAllowance = std::size_t(1) << 20;

} // namespace

Grid<double> load_text_grid(const std::string& path, std::string* failure) {
    FileHandle in;
    bool missing = false;
    const std::string unread = open_regular_file(path, kMaxTextGridBytes, in, &missing);
    if (failure != nullptr) {
        *failure = missing ? std::string() : unread;
    }
    if (!unread.empty()) {
        return Grid<double>();
    }
    std::vector<std::vector<double>> rows;
    std::vector<double> numbers;
    std::size_t numbers_read = 0;
    std::string line;
    while (read_whole_line(in.get(), line)) {
        const std::string trimmed = trim_blanks(line);
        if (trimmed.empty() || trimmed[0] == '#') {
            continue;
        }
        numbers.clear();
        read_row_numbers(trimmed, numbers);
        if (!numbers.empty()) {
            numbers_read += numbers.size();
            rows.push_back(numbers);
        }
    }
    if (rows.empty()) {
        return Grid<double>();
    }
    if (rows.size() > std::numeric_limits<uint32_t>::max() || rows[0].size() > std::numeric_limits<uint32_t>::max()) {
        throw std::length_error(path + " has too many rows or columns");
    }
    // Short rows are padded with zeros up to the first row's length: that length times the row
    // count decides the allocation, so it may exceed the numbers the file holds only by a bounded
    // amount (a matrix without short rows is never refused for it).
    const double cells = double(rows.size()) * double(rows[0].size());
    const double limit = std::min(double(kMaxGridCells), 4.0 * double(numbers_read) + double(kPaddedCellsAllowance));
    if (cells > limit) {
        throw std::length_error(path + " has " + std::to_string(rows.size()) + " rows of " +
                                std::to_string(rows[0].size()) + " values but holds " + std::to_string(numbers_read) +
                                " numbers: padding its short rows needs " + general_text(cells) +
                                " cells, more than the limit of " + general_text(limit));
    }
    Grid<double> grid(static_cast<uint32_t>(rows.size()), static_cast<uint32_t>(rows[0].size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t n = std::min<std::size_t>(rows[r].size(), grid.cols);
        std::copy(rows[r].begin(), rows[r].begin() + static_cast<std::ptrdiff_t>(n), grid.row(r));
    }
    return grid;
}

} // namespace tessik
