// SEG-Y writer: IBM encodings, header bytes, trace headers and the four exports of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "exchange/grid_files.h"
#include "tests/support/temp_dir.h"
#include "viewer/export/segy_writer.h"

namespace {

// Reads a big-endian word. The step through unsigned char matters: where char is signed, a byte
// such as 0xC2 would become negative and fill the upper bits when widened. The caller has to make
// sure that at + 3 lies inside the string.
std::uint32_t be32(const std::string& b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The result is unsigned, from 0 to 65535, so an interval of 40000 reads back as 40000 and not as
// a negative 16-bit number.
int be16(const std::string& b, std::size_t at) {
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

// Copies the bit pattern without converting the value, so that a chosen NaN can be built.
float from_bits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The value an IBM float stands for: sign, 16^(E - 64), 24-bit fraction.
double ibm_value(std::uint32_t ibm) {
    // Dividing by 2^24 puts the fraction below 1. For 0x41100000 the fraction is 0x100000 / 2^24 =
    // 1/16 and the exponent 0x41 - 64 = 1, which gives 16 / 16 = 1.
    const double fraction = static_cast<double>(ibm & 0xFFFFFFu) / 16777216.0;
    const int exponent = static_cast<int>((ibm >> 24) & 0x7Fu) - 64;
    const double v = fraction * std::pow(16.0, exponent);
    return (ibm & 0x80000000u) ? -v : v;
}

} // namespace

// Worked through for -118.625: in hexadecimal it is 76.A, or 0.76A * 16^2, so the exponent byte is
// 64 + 2 = 0x42. The sign bit turns that into 0xC2, and the fraction 76A000 follows. Negative zero
// loses its sign and becomes the all-zero word.
TEST(SegyIbm, EncodesTheWorkedExamples) {
    const struct {
        float value;
        std::uint32_t ibm;
    } cases[] = {
        {1.0f, 0x41100000u},      {-118.625f, 0xC276A000u}, {0.15625f, 0x40280000u},
        {0.0f, 0u},               {-0.0f, 0u},
        // Infinity and NaN pass through the same steps: the implicit bit set, exponent 129.
        {std::numeric_limits<float>::infinity(), 0x61100000u},
        {from_bits(0x7FC00000u), 0x61180000u},
    };
    for (const auto& c : cases) EXPECT_EQ(ieee_to_ibm(c.value), c.ibm) << c.value;
}

TEST(SegyIbm, TruncatesWithinOneHexDigitOfPrecision) {
    // IBM floats keep 21 to 24 significant bits; truncation loses less than 2^-20 relative.
    for (float v : {3.14159265f, -2.5e-7f, 6.02e23f, 1.17549435e-38f, 7.0f, -1.0e-3f}) {
        const double back = ibm_value(ieee_to_ibm(v));
        // The worst case is a leading hex digit of 1, whose three leading zero bits leave 21 of
        // the 24 fraction bits for the value. The next check fixes the direction: the dropped bits
        // may only bring the magnitude closer to zero.
        EXPECT_LE(std::fabs(back - v), std::fabs(v) * std::ldexp(1.0, -20)) << v;
        EXPECT_LE(std::fabs(back), std::fabs(static_cast<double>(v))) << "truncation never rounds up";
    }
}

TEST(SegyWriter, ThreeByTwoDepthGridHasTheExactLayout) {
    TempWorkDir dir;
    // Sample j of trace i at j * traces + i.
    const float grid[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    const std::vector<float> x = {0.0f, 15.0f};
    const std::vector<float> y = {0.0f, 0.0f};
    // The bare file name has to land in the folder that dir reads from, so dir must exist before
    // the writer is called.
    ASSERT_EQ(write_segy("out.segy", grid, 3, 2, 15.0f, SegyDomain::depth, x, y, 5), "");
    const std::string b = dir.read("out.segy");
    // 3200 bytes of text header, 400 of binary header, then two traces of 240 header bytes and 3 *
    // 4 sample bytes: 3600 + 2 * 252 = 4104.
    ASSERT_EQ(b.size(), 4104u);

    // Text lines are 80 characters wide and padded with spaces, here 39 + 41. Four lines are
    // filled, and the other 36 (2880 bytes from offset 320) stay blank.
    EXPECT_EQ(b.substr(0, 80), std::string("C 1 CLIENT: INTERNAL MIGRATION PIPELINE") + std::string(41, ' '));
    EXPECT_EQ(b.substr(80, 80), std::string("C 2 FORMAT: IEEE FLOAT (CODE 5)") + std::string(49, ' '));
    EXPECT_EQ(b.substr(160, 21), "C 3 DOMAIN: DEPTH (m)");
    EXPECT_EQ(b.substr(240, 34), "C 4 GRID: 2 TRACES x 3 SAMPLES    ");
    EXPECT_EQ(b.substr(320, 2880), std::string(2880, ' '));

    // Offsets count from 0, so 3216 is the 17th byte of the binary header. It holds the interval
    // in millimetres for a depth grid: 15 * 1000.
    EXPECT_EQ(be16(b, 3216), 15000);
    EXPECT_EQ(be16(b, 3220), 3);
    EXPECT_EQ(be16(b, 3224), 5);
    for (std::size_t k = 3200; k < 3600; ++k) {
        // Leaves out just the three two-byte fields checked above, at 3216, 3220 and 3224. A new
        // binary header field has to be excluded here as well, or this loop fails.
        if (k < 3216 || (k > 3217 && k < 3220) || (k > 3221 && k < 3224) || k > 3225) {
            ASSERT_EQ(b[k], '\0') << "binary header byte " << k + 1;
        }
    }

    for (int t = 0; t < 2; ++t) {
        const std::size_t h = 3600 + static_cast<std::size_t>(t) * 252;
        const std::uint32_t n = static_cast<std::uint32_t>(t + 1);
        EXPECT_EQ(be32(b, h + 0), n);
        EXPECT_EQ(be32(b, h + 4), 1u) << "bytes 5-8 hold 1 in every trace";
        EXPECT_EQ(be32(b, h + 8), n);
        EXPECT_EQ(be32(b, h + 20), n);
        EXPECT_EQ(be16(b, h + 70), 1);
        // Positions are stored as whole metres, and the factor of 1 at offset 70 leaves them
        // unscaled. The same x is expected in three places, each followed by its y four bytes
        // later.
        const std::uint32_t X = t == 0 ? 0u : 15u;
        for (std::size_t at : {72u, 80u, 180u}) EXPECT_EQ(be32(b, h + at), X);
        for (std::size_t at : {76u, 84u, 184u}) EXPECT_EQ(be32(b, h + at), 0u);
        EXPECT_EQ(be16(b, h + 114), 3);
        EXPECT_EQ(be16(b, h + 116), 15000);
        for (int j = 0; j < 3; ++j) {
            float v;
            const std::uint32_t bits = be32(b, h + 240 + 4 * static_cast<std::size_t>(j));
            std::memcpy(&v, &bits, sizeof v);
            // The grid is stored row by row but the file trace by trace, so the second trace must
            // hold 2, 4, 6. Exact equality is right because format 5 keeps the float's bits.
            EXPECT_EQ(v, grid[j * 2 + t]);
        }
    }
}

TEST(SegyWriter, TimeGridAndIbmFormat) {
    TempWorkDir dir;
    const float grid[2] = {1.0f, -118.625f}; // 2 samples, 1 trace
    ASSERT_EQ(write_segy("t.segy", grid, 2, 1, 0.004f, SegyDomain::time, {}, {}, 1), "");
    const std::string b = dir.read("t.segy");
    EXPECT_EQ(b.substr(80, 30), "C 2 FORMAT: IBM FLOAT (CODE 1)");
    EXPECT_EQ(b.substr(160, 20), "C 3 DOMAIN: TIME (s)");
    // Time steps are scaled by 1000000 instead of 1000: 0.004 s becomes 4000 microseconds. The
    // trace header repeats the same number.
    EXPECT_EQ(be16(b, 3216), 4000);
    EXPECT_EQ(be16(b, 3224), 1);
    EXPECT_EQ(be16(b, 3600 + 116), 4000);
    EXPECT_EQ(be32(b, 3600 + 240), 0x41100000u);
    EXPECT_EQ(be32(b, 3600 + 244), 0xC276A000u);
}

TEST(SegyWriter, DefaultPositionsAndLargeIntervals) {
    TempWorkDir dir;
    const float grid[3] = {0, 0, 0}; // 1 sample, 3 traces
    // A 40 m step gives 40000 mm, which keeps its low 16 bits in the 16-bit field.
    ASSERT_EQ(write_segy("p.segy", grid, 1, 3, 40.0f, SegyDomain::depth, {}, {}, 5), "");
    const std::string b = dir.read("p.segy");
    EXPECT_EQ(be16(b, 3216), 40000 & 0xFFFF);
    // With one sample a trace takes 240 + 4 = 244 bytes, so the third one starts 488 bytes after
    // the file headers.
    EXPECT_EQ(be32(b, 3600 + 2 * 244 + 72), 30u) << "trace 3 at 2 * 15 m without positions";
}

TEST(SegyWriter, IntervalFieldKeepsTheLowSixteenBitsOfAnyStep) {
    TempWorkDir dir;
    const float grid[1] = {0};
    const struct {
        float step;
        SegyDomain domain;
        int field;
    } cases[] = {
        {15.0f, SegyDomain::depth, 15000},
        {0.004f, SegyDomain::time, 4000},
        {40.0f, SegyDomain::depth, 40000},
        {70.0f, SegyDomain::depth, 70000 & 0xFFFF},
        {-0.001f, SegyDomain::depth, 0xFFFF},    // -1 in two's complement
        // Products far beyond any integer type: a float that large is a multiple of 2^16.
        {1.0e30f, SegyDomain::depth, 0},
        {3.0e38f, SegyDomain::time, 0},          // the product overflows to infinity
        {std::numeric_limits<float>::quiet_NaN(), SegyDomain::depth, 0},
    };
    // The field is the rounded product modulo 65536: 70 m gives 70000 - 65536 = 4464. Infinity and
    // NaN have no integer value and must be caught before the conversion, where they give 0. Both
    // headers are compared because each carries its own copy.
    for (const auto& c : cases) {
        ASSERT_EQ(write_segy("i.segy", grid, 1, 1, c.step, c.domain, {}, {}, 5), "");
        const std::string b = dir.read("i.segy");
        EXPECT_EQ(be16(b, 3216), c.field) << c.step;
        EXPECT_EQ(be16(b, 3600 + 116), c.field) << c.step;
    }
}

TEST(SegyWriter, ShortPositionListsFallBackToTheDefaults) {
    TempWorkDir dir;
    const float grid[3] = {0, 0, 0}; // 1 sample, 3 traces; positions given for the first trace only
    ASSERT_EQ(write_segy("s.segy", grid, 1, 3, 15.0f, SegyDomain::depth, {7.9f}, {-2.5f}, 5), "");
    const std::string b = dir.read("s.segy");
    // Positions are cut toward zero: 7.9 becomes 7 and -2.5 becomes -2, where rounding down would
    // give -3. The cast to a signed type is needed because be32 would return -2 as 4294967294.
    EXPECT_EQ(be32(b, 3600 + 72), 7u);
    EXPECT_EQ(static_cast<std::int32_t>(be32(b, 3600 + 76)), -2);
    // The third trace lies past the end of both lists, so x falls back to 2 * 15 and y to 0,
    // without reading beyond the vectors.
    EXPECT_EQ(be32(b, 3600 + 2 * 244 + 72), 30u);
    EXPECT_EQ(be32(b, 3600 + 2 * 244 + 76), 0u);
}

TEST(SegyWriter, FullDiskIsReportedNotPassedOff) {
    // This device opens normally but fails writes for lack of space, so the error can only come
    // from checking the writes or the close, not from opening the file.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::vector<float> grid(64 * 64, 1.0f);
    testing::internal::CaptureStderr();
    const std::string error = write_segy("/dev/full", grid.data(), 64, 64, 15.0f, SegyDomain::depth, {}, {}, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("/dev/full"), std::string::npos);
    EXPECT_NE(err.find("/dev/full"), std::string::npos) << "the line on standard error too";
}

TEST(SegyWriter, UncreatableFileIsReported) {
    TempWorkDir dir;
    // A directory of that name makes the open fail even for root, which a read-only file would
    // not.
    std::filesystem::create_directory(dir.file("busy.segy")); // a directory where the file should go
    const float grid[1] = {1.0f};
    testing::internal::CaptureStderr();
    const std::string error = write_segy("busy.segy", grid, 1, 1, 15.0f, SegyDomain::depth, {}, {}, 5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("busy.segy"), std::string::npos);
    EXPECT_NE(err.find("Error: Could not open file busy.segy for writing."), std::string::npos);
}

namespace {

// Values count up from base, so grids written with different bases can be told apart. The
// seismicprocessing folder must exist before the call.
void write_result(const TempWorkDir& dir, const char* bin, const char* dim, int rows, int cols, float base) {
    std::vector<double> g(static_cast<std::size_t>(rows * cols));
    for (std::size_t k = 0; k < g.size(); ++k) g[k] = base + static_cast<double>(k);
    ASSERT_EQ(write_float_grid(dir.file(std::string("seismicprocessing/") + bin),
                               dir.file(std::string("seismicprocessing/") + dim), g.data(), rows, cols),
              "");
}

} // namespace

TEST(SegyExport, WritesEveryExportWithItsOwnSizeAndSkipsMissingOnes) {
    TempWorkDir dir;
    std::filesystem::create_directories(dir.file("seismicprocessing"));
    write_result(dir, "migrated_image.bin", "migrated_dim.txt", 4, 3, 0.0f);
    write_result(dir, "stack.bin", "stack_dim.txt", 5, 2, 100.0f);
    // velocity_crop: dimension file without grid; velocity_smoothed: grid shorter than its size.
    dir.write("seismicprocessing/velocity_crop_dim.txt", "4 3\n");
    dir.write("seismicprocessing/velocity_smoothed_dim.txt", "4 3\n");
    // The dimension file asks for 4 * 3 = 12 values, which 8 bytes cannot hold.
    dir.write("seismicprocessing/velocity_smoothed.bin", std::string(8, '\0'));
    SeismicParameters p;
    p.DX = 12.5;
    testing::internal::CaptureStderr();
    const std::vector<std::string> failures = export_segy_results(p, 5, dir.path);
    const std::string err = testing::internal::GetCapturedStderr();
    // A skipped export is no failure: it is named on standard error only, and the returned list
    // stays empty.
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Segyoutput"))) << "the output folder is created";

    const std::string mig = dir.read("Segyoutput/tessik_migrated.segy");
    // Each export follows its own dimension file: the image has 3 traces of 4 samples (16 bytes),
    // the stack 2 traces of 5 samples (20 bytes).
    ASSERT_EQ(mig.size(), 3600u + 3 * (240 + 16));
    EXPECT_EQ(be32(mig, 3600 + 256 + 72), 12u) << "trace 2 at 1 * 12.5 m, truncated";
    const std::string stack = dir.read("Segyoutput/tessik_stack.segy");
    ASSERT_EQ(stack.size(), 3600u + 2 * (240 + 20));
    EXPECT_EQ(be16(stack, 3216), 4000);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Segyoutput/tessik_impedance.segy")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Segyoutput/tessik_smoothedvel.segy")));
    EXPECT_NE(err.find("tessik_impedance.segy"), std::string::npos);
    EXPECT_NE(err.find("tessik_smoothedvel.segy"), std::string::npos);
}

TEST(SegyExport, NoDimensionFilesMeansNoSizesCarriedOver) {
    TempWorkDir dir;
    std::filesystem::create_directories(dir.file("seismicprocessing"));
    write_result(dir, "migrated_image.bin", "migrated_dim.txt", 2, 2, 0.0f);
    // 16 bytes are exactly four floats, so the image's 2 by 2 size would fit this grid. If sizes
    // were carried over from the previous export, the stack would be written.
    dir.write("seismicprocessing/stack.bin", std::string(16, '\0')); // a grid without its dimension file
    testing::internal::CaptureStderr();
    export_segy_results(SeismicParameters{}, 5, dir.path);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(dir.file("Segyoutput/tessik_migrated.segy")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Segyoutput/tessik_stack.segy")));
}

TEST(SegyExport, FileThatCannotBeCreatedIsReturned) {
    TempWorkDir dir;
    std::filesystem::create_directories(dir.file("seismicprocessing"));
    write_result(dir, "migrated_image.bin", "migrated_dim.txt", 2, 2, 0.0f);
    // A directory in the place of the output file blocks its creation. The other three grids are
    // absent and merely skipped, so exactly one failure is expected.
    std::filesystem::create_directories(dir.file("Segyoutput/tessik_migrated.segy"));
    testing::internal::CaptureStderr();
    const std::vector<std::string> failures = export_segy_results(SeismicParameters{}, 5, dir.path);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("tessik_migrated.segy"), std::string::npos);
}

TEST(SegyExport, DamagedDimensionFileDoesNotAskForAHugeBuffer) {
    TempWorkDir dir;
    // The two numbers multiply to 4e18 values, or 1.6e19 bytes as floats, which is beyond a signed
    // 64-bit integer. The size has to be refused before a buffer of that length is requested.
    dir.write("seismicprocessing/migrated_dim.txt", "2000000000 2000000000\n");
    dir.write("seismicprocessing/migrated_image.bin", std::string(64, '\0'));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(export_segy_results(SeismicParameters{}, 5, dir.path).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tessik_migrated.segy skipped"), std::string::npos);
}
