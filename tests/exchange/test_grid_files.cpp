// Grid files: exact text matrices and dimension files, binary grids, readers and failure reports.
#include "exchange/grid_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/file_test_support.h"

using namespace tessik;

namespace {

TEST(TextGrid, RowsAreExactText) {
    TempDir dir;
    const std::string path = dir.file("grid.txt");
    // The values are taken row by row, the first three being the first row. Ten decimals are kept,
    // so the final 2 of -1.23456789012e-3 is rounded away.
    const double grid[] = {2500, 2500, 3000, -1.23456789012e-3, 0.0, 6.25e6};
    ASSERT_EQ(write_text_grid(path, {grid, 2, 3}), "");
    EXPECT_EQ(read_whole_file(path),
              "2.5000000000e+03 2.5000000000e+03 3.0000000000e+03\n"
              "-1.2345678901e-03 0.0000000000e+00 6.2500000000e+06\n");
}

TEST(TextGrid, OneByOneAndEmpty) {
    TempDir dir;
    // An exponent above 99 takes three digits, so the width of a value is not fixed.
    const double one = 1e300;
    ASSERT_EQ(write_text_grid(dir.file("one.txt"), {&one, 1, 1}), "");
    EXPECT_EQ(read_whole_file(dir.file("one.txt")), "1.0000000000e+300\n");
    // A grid of no rows may carry a null data pointer. The write still succeeds and leaves a file
    // of zero bytes.
    ASSERT_EQ(write_text_grid(dir.file("empty.txt"), {nullptr, 0, 0}), "");
    EXPECT_EQ(read_whole_file(dir.file("empty.txt")), "");
}

TEST(TextGrid, MatchesPrintfOverManyValues) {
    // A spread of magnitudes, signs and rounding ties, compared with the C library's "%.10e".
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  0.5,
                                  9.99999999995,
                                  9.999999999949999,
                                  1e-308,
                                  5e-324,
                                  1.7976931348623157e308,
                                  123456789012345678.0,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    // The fixed start makes the 20,000 values the same on each run, so a mismatch can be repeated.
    // The unsigned 64-bit arithmetic wraps by definition.
    std::uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits divided by 2^53 give a mantissa from 0 up to but not including 1. The
        // exponent below runs from -40 to 39, and the lowest bit chooses the sign.
        const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;
        const int exponent = static_cast<int>((state >> 3) % 80) - 40;
        values.push_back((state & 1 ? -1.0 : 1.0) * mantissa * std::pow(10.0, exponent));
    }
    std::string expected;
    for (std::size_t i = 0; i < values.size(); ++i) {
        char text[64];
        // The last value is followed by a newline instead of a space, because the row text under
        // test ends that way.
        std::snprintf(text, sizeof text, "%.10e%c", values[i], i + 1 < values.size() ? ' ' : '\n');
        expected += text;
    }
    EXPECT_EQ(text_grid_row(values.data(), static_cast<long>(values.size())), expected);
}

TEST(TextGrid, CommaLocaleStillWritesPoints) {
    CommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no locale with a decimal comma is installed or can be compiled here";
    }
    TempDir dir;
    const double grid[] = {2500, 0.125};
    ASSERT_EQ(write_text_grid(dir.file("g.txt"), {grid, 1, 2}), "");
    EXPECT_EQ(read_whole_file(dir.file("g.txt")), "2.5000000000e+03 1.2500000000e-01\n");
    ASSERT_EQ(write_grid_dims(dir.file("d.txt"), 212, 345), "");
    EXPECT_EQ(read_whole_file(dir.file("d.txt")), "212 345\n");
}

TEST(TextGrid, UncreatableFileIsReportedWithPathAndReason) {
    TempDir dir;
    const std::string path = dir.file("no/such/dir/grid.txt");
    const double v = 1.0;
    // stderr is captured to show that the failure comes back only as the return value. A writer
    // that also printed it would make the message appear twice.
    testing::internal::CaptureStderr();
    const std::string failure = write_text_grid(path, {&v, 1, 1});
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure, path + ": No such file or directory");
    EXPECT_EQ(printed, "") << "the caller prints";
}

TEST(FloatGrid, DimensionFileAndLittleEndianFloats) {
    TempDir dir;
    // 1e40 lies above the largest finite float, about 3.4e38, and 0.1 has no exact binary form, so
    // the checks cover both overflow and rounding on the way from double to float.
    const double grid[] = {1.0, -2.5, 1e-3, 1e40, 0.1, 3.0};
    ASSERT_EQ(write_float_grid(dir.file("g.bin"), dir.file("g_dim.txt"), {grid, 2, 3}), "");
    EXPECT_EQ(read_whole_file(dir.file("g_dim.txt")), "2 3\n");
    const std::string bytes = read_whole_file(dir.file("g.bin"));
    // Six values of four bytes each, with no header: the shape is found only in the dimension
    // file.
    ASSERT_EQ(bytes.size(), 24u);
    // 1.0f is 0x3f800000, stored lowest byte first.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x80\x3f", 4));
    const std::vector<float> values = little_endian_floats(bytes);
    EXPECT_EQ(values[1], -2.5f);
    EXPECT_EQ(values[2], 1e-3f);
    EXPECT_TRUE(std::isinf(values[3])) << "too large for a float becomes infinity";
    EXPECT_EQ(values[4], 0.1f);
}

TEST(FloatGrid, OneByOne) {
    TempDir dir;
    const double v = 7.0;
    ASSERT_EQ(write_float_grid(dir.file("g.bin"), dir.file("g_dim.txt"), {&v, 1, 1}), "");
    EXPECT_EQ(read_whole_file(dir.file("g_dim.txt")), "1 1\n");
    EXPECT_EQ(read_whole_file(dir.file("g.bin")).size(), 4u);
}

// The binary grid has to succeed before the dimension file is touched. Written the other way
// round, a failure here would leave "1 1" describing a grid that does not exist.
TEST(FloatGrid, UncreatableBinaryKeepsTheOldDimensionFile) {
    TempDir dir;
    const double v = 7.0;
    const std::string bin = dir.file("missing/g.bin");
    write_text_file(dir.file("g_dim.txt"), "3 4\n");
    testing::internal::CaptureStderr();
    const std::string failure = write_float_grid(bin, dir.file("g_dim.txt"), {&v, 1, 1});
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure, bin + ": No such file or directory");
    EXPECT_EQ(printed, "") << "the caller prints";
    EXPECT_EQ(read_whole_file(dir.file("g_dim.txt")), "3 4\n") << "no size beside a grid that was not written";
}

TEST(FloatGrid, UncreatableDimensionFileIsReturned) {
    TempDir dir;
    const double v = 7.0;
    const std::string dim = dir.file("missing/g_dim.txt");
    testing::internal::CaptureStderr();
    const std::string failure = write_float_grid(dir.file("g.bin"), dim, {&v, 1, 1});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(failure, dim + ": No such file or directory");
    // The grid was written before the dimension file failed, and it is left in place: one float of
    // 4 bytes. A caller that gets an error may therefore find a new grid without its size.
    EXPECT_EQ(read_whole_file(dir.file("g.bin")).size(), 4u);
}

// rows and cols are the values expected in the output after the call, also for a failed read,
// where they must still be the 9 and 9 set beforehand.
struct DimsCase {
    const char* name;
    const char* text;  // nullptr: no file
    const char* error; // after "<path>: "; "" for a read that succeeds
    int rows, cols;
};

class GridDimsReader : public ::testing::TestWithParam<DimsCase> {};

TEST_P(GridDimsReader, ReadsTwoIntegers) {
    const DimsCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("d.txt");
    if (c.text != nullptr) {
        write_text_file(path, c.text);
    }
    GridDims dims{9, 9};
    // An empty error text stands for success and expects an empty result. Otherwise the whole
    // message is compared, path included.
    EXPECT_EQ(read_grid_dims(path, dims), *c.error == '\0' ? std::string() : path + ": " + c.error);
    EXPECT_EQ(dims.rows, c.rows);
    EXPECT_EQ(dims.cols, c.cols);
}

constexpr const char* kNotDims = "not a dimension file (two whole numbers, rows and columns)";

// Any white space separates the two numbers and a final newline is not needed. A negative count is
// refused with the same message as text, although it is a whole number.
const DimsCase kDimsCases[] = {
    {"Written", "212 345\n", "", 212, 345},
    {"CarriageReturn", "212 345\r\n", "", 212, 345},
    {"LinesAndTabs", "  12\n\t34", "", 12, 34},
    // A failed read leaves the junk the dimensions were filled with.
    {"Missing", nullptr, "No such file or directory", 9, 9},
    {"Empty", "", kNotDims, 9, 9},
    {"OneNumber", "12\n", kNotDims, 9, 9},
    {"Negative", "-3 4\n", kNotDims, 9, 9},
    {"Text", "rows cols\n", kNotDims, 9, 9},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridDimsReader, ::testing::ValuesIn(kDimsCases), CaseName());

TEST(FloatGridReader, ReadsBackAndZeroFillsAShortFile) {
    TempDir dir;
    const double grid[] = {1.5, -2.0, 3.25};
    ASSERT_EQ(write_float_grid(dir.file("g.bin"), dir.file("g_dim.txt"), {grid, 1, 3}), "");
    std::vector<float> values;
    std::size_t floats_read = 0;
    // Asking for 5 floats from a file of 3 is not an error: the result still has 5 entries, the
    // last two zero. Only floats_read tells the caller that the file was short.
    EXPECT_EQ(read_float_grid(dir.file("g.bin"), 5, values, floats_read), "");
    EXPECT_EQ(floats_read, 3u);
    EXPECT_EQ(values, (std::vector<float>{1.5f, -2.0f, 3.25f, 0.0f, 0.0f}));
    // Asking for fewer floats than the file holds reads just those, and the vector shrinks from 5
    // entries to 2, so nothing of the earlier read remains.
    EXPECT_EQ(read_float_grid(dir.file("g.bin"), 2, values, floats_read), "");
    EXPECT_EQ(floats_read, 2u);
    EXPECT_EQ(values, (std::vector<float>{1.5f, -2.0f}));
    // A file that cannot be opened leaves both outputs as they were.
    EXPECT_EQ(read_float_grid(dir.file("none.bin"), 2, values, floats_read),
              dir.file("none.bin") + ": No such file or directory");
    EXPECT_EQ(floats_read, 2u);
    EXPECT_EQ(values, (std::vector<float>{1.5f, -2.0f}));
}

} // namespace
