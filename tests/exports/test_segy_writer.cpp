// SEG-Y writer: IBM encodings, header bytes, trace headers and the four exports of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "exchange/grid_files.h"
#include "tests/support/temp_dir.h"
#include "exports/segy_writer.h"

using namespace tessik;

namespace {

// Reads four big-endian bytes at a zero-based offset. Each goes through unsigned char first: where
// char is signed, a byte of 0x80 or more would otherwise widen to a negative number and spill ones
// into the higher bits.
std::uint32_t be32(const std::string& b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// Gives 0 to 65535, so a signed field needs a cast by the caller: the scalar -100 is stored as
// 0xFF9C and comes back as 65436.
int be16(const std::string& b, std::size_t at) {
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

// memcpy takes over the bit pattern without converting the number, which allows NaN payloads and
// subnormals to be built exactly.
float from_bits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The value an IBM float stands for: sign, 16^(E - 64), 24-bit fraction.
double ibm_value(std::uint32_t ibm) {
    // For 0x41100000 the fraction is 0x100000 / 2^24 = 1/16 and the exponent 0x41 - 64 = 1, so the
    // value is 16 / 16 = 1.
    const double fraction = static_cast<double>(ibm & 0xFFFFFFu) / 16777216.0;
    const int exponent = static_cast<int>((ibm >> 24) & 0x7Fu) - 64;
    const double v = fraction * std::pow(16.0, exponent);
    return (ibm & 0x80000000u) ? -v : v;
}

} // namespace

// The expected words can be checked by hand. For -118.625 the top byte 0xC2 is the sign plus
// exponent 66, so the fraction 0x76A000 / 2^24 is scaled by 16^2 and gives 118.625. Both zeros
// give the all-zero word, without a sign.
TEST(SegyIbm, EncodesTheWorkedExamples) {
    const struct {
        float value;
        std::uint32_t ibm;
    } cases[] = {
        {1.0f, 0x41100000u},
        {-118.625f, 0xC276A000u},
        {0.15625f, 0x40280000u},
        {0.0f, 0u},
        {-0.0f, 0u},
        // Infinity and NaN pass through the same steps: the implicit bit set, exponent 129.
        {std::numeric_limits<float>::infinity(), 0x61100000u},
        {from_bits(0x7FC00000u), 0x61180000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ieee_to_ibm(c.value), c.ibm) << c.value;
    }
}

// The values cover both signs, very large and very small magnitudes and the smallest normal float,
// 1.17549435e-38.
TEST(SegyIbm, TruncatesWithinOneHexDigitOfPrecision) {
    // IBM floats keep 21 to 24 significant bits; truncation loses less than 2^-20 relative.
    for (float v : {3.14159265f, -2.5e-7f, 6.02e23f, 1.17549435e-38f, 7.0f, -1.0e-3f}) {
        const double back = ibm_value(ieee_to_ibm(v));
        // The bound is relative to the value, about 9.5e-7 of it, so it means the same for 6.02e23
        // as for 2.5e-7.
        EXPECT_LE(std::fabs(back - v), std::fabs(v) * std::ldexp(1.0, -20)) << v;
        // Dropping low bits can only move a value towards zero, so the magnitude never grows, for
        // negative values either.
        EXPECT_LE(std::fabs(back), std::fabs(static_cast<double>(v))) << "truncation never rounds up";
    }
}

// Checks the specified layout byte by byte on a file small enough to work out by hand.
TEST(SegyWriter, ThreeByTwoDepthGridHasTheExactLayout) {
    TempWorkDir dir;
    // Sample j of trace i at j * traces + i.
    const float grid[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    const std::vector<float> x = {0.0f, 15.0f};
    const std::vector<float> y = {0.0f, 0.0f};
    // The braces fill SegySection in order: grid, step, domain, x, y, format, layout, description.
    // The file name is relative and dir.read finds the file, so the test relies on the temporary
    // folder being the working folder.
    ASSERT_EQ(write_segy("out.segy",
                         {{grid, 3, 2}, 15.0f, SegyDomain::depth, x, y, SegyFormat::ieee, SegyLayout::specified, {}}),
              "");
    const std::string b = dir.read("out.segy");
    // 3200 bytes of text, 400 of binary header and two traces of 240 + 3 * 4 bytes each: 3600 + 2
    // * 252 = 4104.
    ASSERT_EQ(b.size(), 4104u);

    // In this layout the text header is plain ASCII, so it compares directly with the expected
    // string. Each card is filled with spaces to 80 characters, here 39 + 41.
    EXPECT_EQ(b.substr(0, 80), std::string("C 1 CLIENT: INTERNAL MIGRATION PIPELINE") + std::string(41, ' '));
    EXPECT_EQ(b.substr(80, 80), std::string("C 2 FORMAT: IEEE FLOAT (CODE 5)") + std::string(49, ' '));
    EXPECT_EQ(b.substr(160, 21), "C 3 DOMAIN: DEPTH (m)");
    EXPECT_EQ(b.substr(240, 34), "C 4 GRID: 2 TRACES x 3 SAMPLES    ");
    // Cards 5 to 40 are blank: 36 * 80 = 2880 characters.
    EXPECT_EQ(b.substr(320, 2880), std::string(2880, ' '));

    // Offsets count from 0 while SEG-Y numbers bytes from 1, so 3216 is byte 3217. The 15 m step
    // is stored in millimetres.
    EXPECT_EQ(be16(b, 3216), 15000);
    EXPECT_EQ(be16(b, 3220), 3);
    EXPECT_EQ(be16(b, 3224), 5);
    // Walks the whole binary header and skips only the three two-byte fields checked above, so a
    // value written to a wrong place is caught.
    for (std::size_t k = 3200; k < 3600; ++k) {
        if (k < 3216 || (k > 3217 && k < 3220) || (k > 3221 && k < 3224) || k > 3225) {
            ASSERT_EQ(b[k], '\0') << "binary header byte " << k + 1;
        }
    }

    for (int t = 0; t < 2; ++t) {
        // Each trace takes 252 bytes: the 240-byte header and three 4-byte samples.
        const std::size_t h = 3600 + static_cast<std::size_t>(t) * 252;
        const std::uint32_t n = static_cast<std::uint32_t>(t + 1);
        EXPECT_EQ(be32(b, h + 0), n);
        EXPECT_EQ(be32(b, h + 4), 1u) << "bytes 5-8 hold 1 in every trace";
        EXPECT_EQ(be32(b, h + 8), n);
        EXPECT_EQ(be32(b, h + 20), n);
        EXPECT_EQ(be16(b, h + 70), 1);
        const std::uint32_t X = t == 0 ? 0u : 15u;
        // The same x is stored three times: as source, group and CDP coordinate. This layout keeps
        // whole metres.
        for (std::size_t at : {72u, 80u, 180u}) {
            EXPECT_EQ(be32(b, h + at), X);
        }
        for (std::size_t at : {76u, 84u, 184u}) {
            EXPECT_EQ(be32(b, h + at), 0u);
        }
        EXPECT_EQ(be16(b, h + 114), 3);
        EXPECT_EQ(be16(b, h + 116), 15000);
        for (int j = 0; j < 3; ++j) {
            float v;
            const std::uint32_t bits = be32(b, h + 240 + 4 * static_cast<std::size_t>(j));
            std::memcpy(&v, &bits, sizeof v);
            // The grid holds one row per sample while the file holds one trace after the other, so
            // trace 1 is 1, 3, 5 and trace 2 is 2, 4, 6.
            EXPECT_EQ(v, grid[j * 2 + t]);
        }
    }
}

// The time domain changes the unit of the interval: 0.004 s is stored as 4000 microseconds, in the
// binary header and again in the trace header.
TEST(SegyWriter, TimeGridAndIbmFormat) {
    TempWorkDir dir;
    const float grid[2] = {1.0f, -118.625f}; // 2 samples, 1 trace
    ASSERT_EQ(write_segy("t.segy",
                         {{grid, 2, 1}, 0.004f, SegyDomain::time, {}, {}, SegyFormat::ibm, SegyLayout::specified, {}}),
              "");
    const std::string b = dir.read("t.segy");
    EXPECT_EQ(b.substr(80, 30), "C 2 FORMAT: IBM FLOAT (CODE 1)");
    EXPECT_EQ(b.substr(160, 20), "C 3 DOMAIN: TIME (s)");
    EXPECT_EQ(be16(b, 3216), 4000);
    EXPECT_EQ(be16(b, 3224), 1);
    EXPECT_EQ(be16(b, 3600 + 116), 4000);
    // Samples start 240 bytes after the trace header begins. The two words are the ones worked out
    // in the encoder's own test.
    EXPECT_EQ(be32(b, 3600 + 240), 0x41100000u);
    EXPECT_EQ(be32(b, 3600 + 244), 0xC276A000u);
}

// The depth step is 30 m and the default spacing 15 m, so trace 3 at 30 m can only come from 2 *
// 15 and not from the step, which would give 60.
TEST(SegyWriter, DefaultPositions) {
    TempWorkDir dir;
    const float grid[3] = {0, 0, 0}; // 1 sample, 3 traces
    ASSERT_EQ(write_segy("p.segy",
                         {{grid, 1, 3}, 30.0f, SegyDomain::depth, {}, {}, SegyFormat::ieee, SegyLayout::specified, {}}),
              "");
    const std::string b = dir.read("p.segy");
    EXPECT_EQ(be16(b, 3216), 30000);
    // One sample makes a trace 244 bytes long, so trace 3 starts at 3600 + 2 * 244.
    EXPECT_EQ(be32(b, 3600 + 2 * 244 + 72), 30u) << "trace 3 at 2 * 15 m without positions";
}

// The interval fields are two's complement 16-bit numbers (readers such as segyio read 40000 as
// -25536), so an interval that is not 1 to 32767 mm or us is refused in both layouts, before the
// file is opened: an earlier file of the same name stays as it was.
TEST(SegyWriter, IntervalOutsideTheSixteenBitFieldIsRefusedInEveryLayout) {
    TempWorkDir dir;
    const float grid[1] = {0};
    const struct {
        // The limits are tried from both sides: 32.7671 m still gives 32767 mm while 32.768 m
        // gives 32768 and is refused, and 0.001 m gives 1 mm while 0.0004 m gives 0. NaN and a
        // product that overflows are refused too.
        float step;
        SegyDomain domain;
        int field;           // the interval written, or -1 when refused
        const char* message; // part of the refusal
    } cases[] = {
        {15.0f, SegyDomain::depth, 15000, ""},
        {0.004f, SegyDomain::time, 4000, ""},
        {32.7671f, SegyDomain::depth, 32767, ""}, // the largest depth step
        {0.032767f, SegyDomain::time, 32767, ""},
        {0.001f, SegyDomain::depth, 1, ""},
        {32.768f, SegyDomain::depth, -1,
         "DZ 32.768 m is 32768 mm, above the 16-bit limit of 32767 mm (DZ at most 32.767 m)"},
        {40.0f, SegyDomain::depth, -1, "DZ 40 m is 40000 mm, above the 16-bit limit of 32767 mm"},
        {70.0f, SegyDomain::depth, -1, "DZ 70 m is 70000 mm"},
        {0.04f, SegyDomain::time, -1,
         "DT 0.04 s is 40000 us, above the 16-bit limit of 32767 us (DT at most 0.032767 s)"},
        {1.0e30f, SegyDomain::depth, -1, "above the 16-bit limit"},
        {3.0e38f, SegyDomain::time, -1, "above the 16-bit limit"}, // the product overflows to infinity
        {0.0004f, SegyDomain::depth, -1, "DZ 0.0004 m gives 0 mm; the field holds 1 to 32767 mm"},
        {-0.001f, SegyDomain::depth, -1, "gives -1 mm"},
        {0.0f, SegyDomain::time, -1, "DT 0 s gives 0 us"},
        {std::numeric_limits<float>::quiet_NaN(), SegyDomain::depth, -1, "DZ nan m gives 0 mm"},
    };
    // The refusal must not depend on the layout, so each case runs in both.
    for (SegyLayout layout : {SegyLayout::specified, SegyLayout::standard}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(segy_layout_name(layout)) + " " + std::to_string(c.step));
            // Written anew in every round, because an accepted case replaces it with a real SEG-Y
            // file.
            dir.write("i.segy", "earlier file");
            std::string shown;
            // The last argument receives the line meant for standard error, while the return value
            // is empty on success.
            const std::string error =
                write_segy("i.segy", {{grid, 1, 1}, c.step, c.domain, {}, {}, SegyFormat::ieee, layout, {}}, &shown);
            const std::string b = dir.read("i.segy");
            // An accepted interval has to appear in both places that hold it, the binary header
            // and the trace header.
            if (c.field > 0) {
                ASSERT_EQ(error, "");
                EXPECT_EQ(be16(b, 3216), c.field);
                EXPECT_EQ(be16(b, 3600 + 116), c.field);
            } else {
                EXPECT_EQ(b, "earlier file") << "a refused file leaves the earlier one";
                EXPECT_NE(error.find("i.segy: not written: sample interval (bytes 3217-3218 and 117-118): "),
                          std::string::npos)
                    << error;
                EXPECT_NE(error.find(c.message), std::string::npos) << error;
                EXPECT_EQ(shown, "Error: " + error) << "the line for standard error";
            }
        }
    }
}

TEST(SegyWriter, FieldsTheHeadersCannotHoldAreRefusedByName) {
    TempWorkDir dir;
    // One sample more than a signed 16-bit field can hold.
    std::vector<float> tall(32768, 1.0f); // one trace of 32768 samples
    const float one[2] = {1.0f, 1.0f};
    // Above 2147483647, the largest signed 32-bit number, even in whole metres.
    const float huge = 3.0e9f;
    // The limit for coordinates depends on the layout. In centimetres 3e7 m becomes 3e9 and no
    // longer fits, and -2.2e7 m becomes -2.2e9, below the least value of -2147483648. In whole
    // metres both would fit.
    const struct {
        SegyLayout layout;
        const float* grid;
        int samples;
        int traces;
        std::vector<float> x, y;
        const char* field;
    } cases[] = {
        {SegyLayout::specified,
         tall.data(),
         32768,
         1,
         {},
         {},
         "samples per trace (bytes 3221-3222 and 115-116): 32768 is above 32767"},
        {SegyLayout::standard,
         tall.data(),
         32768,
         1,
         {},
         {},
         "samples per trace (bytes 3221-3222 and 115-116): 32768 is above 32767"},
        // Whole metres in the specified layout: 3e9 m does not fit; centimetres in the standard one.
        {SegyLayout::specified, one, 1, 2, {0.0f, huge}, {}, "source X (bytes 73-76) of trace 2"},
        {SegyLayout::specified,
         one,
         1,
         2,
         {},
         {std::numeric_limits<float>::quiet_NaN()},
         "source Y (bytes 77-80) of trace 1"},
        {SegyLayout::standard,
         one,
         1,
         2,
         {0.0f, 3.0e7f},
         {},
         "CDP X (bytes 181-184) of trace 2: x position 3e+07 m does not fit the 32-bit field in cm"},
        {SegyLayout::standard, one, 1, 2, {}, {0.0f, -2.2e7f}, "CDP Y (bytes 185-188) of trace 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string error = write_segy("f.segy", {GridView<float>(c.grid, c.samples, c.traces),
                                                        15.0f,
                                                        SegyDomain::depth,
                                                        c.x,
                                                        c.y,
                                                        SegyFormat::ieee,
                                                        c.layout,
                                                        {}});
        // The message must name the field, its bytes and, for a coordinate, the trace, so that a
        // user can find the value at fault.
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        // A refused section must not leave even an empty file. No earlier round may create one
        // either, since all cases share the folder and the name.
        EXPECT_FALSE(std::filesystem::exists(dir.file("f.segy")));
    }
    // 2.1e7 m is 2.1e9 cm, still inside the field.
    EXPECT_EQ(
        write_segy("f.segy",
                   {{one, 1, 1}, 15.0f, SegyDomain::depth, {2.1e7f}, {}, SegyFormat::ieee, SegyLayout::standard, {}}),
        "");
    // The offset 180 is byte 181 of the trace header, the CDP x coordinate.
    EXPECT_EQ(static_cast<std::int32_t>(be32(dir.read("f.segy"), 3600 + 180)), 2100000000);
}

TEST(SegyWriter, MoreTracesThanTheTraceNumbersHoldAreRefused) {
    // The check reads the sizes only, so the view needs no samples behind it.
    SegySection s;
    // The addition is done in std::size_t, because INT32_MAX + 1 would overflow as an int. The
    // result is 2147483648.
    s.grid = GridView<float>(nullptr, 1, std::size_t(INT32_MAX) + 1);
    s.step = 15.0f;
    EXPECT_EQ(check_segy_section(s),
              "traces: 2147483648 is above 2147483647, the largest trace number the 32-bit fields hold");
    // With the width back to 3 the same section passes, which shows that only the trace count
    // caused the refusal. An empty string means accepted.
    s.grid.cols = 3;
    EXPECT_EQ(check_segy_section(s), "");
}

// A list shorter than the trace count is allowed: listed traces keep their position, and the
// others fall back one by one.
TEST(SegyWriter, ShortPositionListsFallBackToTheDefaults) {
    TempWorkDir dir;
    const float grid[3] = {0, 0, 0}; // 1 sample, 3 traces; positions given for the first trace only
    ASSERT_EQ(
        write_segy(
            "s.segy",
            {{grid, 1, 3}, 15.0f, SegyDomain::depth, {7.9f}, {-2.5f}, SegyFormat::ieee, SegyLayout::specified, {}}),
        "");
    const std::string b = dir.read("s.segy");
    // Whole metres are reached by cutting towards zero: 7.9 becomes 7 and -2.5 becomes -2, not -3.
    EXPECT_EQ(be32(b, 3600 + 72), 7u);
    EXPECT_EQ(static_cast<std::int32_t>(be32(b, 3600 + 76)), -2);
    // Trace 3 has no entry, so its x is the default 2 * 15 m and its y is 0.
    EXPECT_EQ(be32(b, 3600 + 2 * 244 + 72), 30u);
    EXPECT_EQ(be32(b, 3600 + 2 * 244 + 76), 0u);
}

// On Linux /dev/full can be opened, but writing to it fails with "no space left on device". This
// tests the error path after a successful open.
TEST(SegyWriter, FullDiskIsReportedNotPassedOff) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    std::vector<float> grid(64 * 64, 1.0f);
    std::string shown;
    // Captures what the writer itself prints. The capture has to end before the checks, so that it
    // holds only the output of this one call.
    testing::internal::CaptureStderr();
    const std::string error = write_segy(
        "/dev/full",
        {{grid.data(), 64, 64}, 15.0f, SegyDomain::depth, {}, {}, SegyFormat::ibm, SegyLayout::specified, {}}, &shown);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the caller prints";
    EXPECT_NE(error.find("/dev/full"), std::string::npos);
    EXPECT_EQ(shown, "Error: " + error) << "the line for standard error too";
}

TEST(SegyWriter, UncreatableFileIsReported) {
    TempWorkDir dir;
    // Opening a directory for writing fails for every user, root included, which file permissions
    // would not guarantee.
    std::filesystem::create_directory(dir.file("busy.segy")); // a directory where the file should go
    const float grid[1] = {1.0f};
    std::string shown;
    const std::string error = write_segy(
        "busy.segy", {{grid, 1, 1}, 15.0f, SegyDomain::depth, {}, {}, SegyFormat::ieee, SegyLayout::specified, {}},
        &shown);
    EXPECT_NE(error.find("busy.segy"), std::string::npos);
    // This line is compared in full because it is what the user gets to see; the returned error
    // only has to name the file.
    EXPECT_EQ(shown, "Error: Could not open file busy.segy for writing.");
}

namespace {

// Writes a result grid of rising numbers beginning at base, together with its dimension file. With
// base 100 a 5 x 2 grid holds 100 to 109, so different grids can be told apart.
void write_result(const TempWorkDir& dir, const char* bin, const char* dim, int rows, int cols, float base) {
    std::vector<double> g(static_cast<std::size_t>(rows * cols));
    for (std::size_t k = 0; k < g.size(); ++k) {
        g[k] = base + static_cast<double>(k);
    }
    ASSERT_EQ(
        write_float_grid(dir.file(std::string("seismicprocessing/") + bin),
                         dir.file(std::string("seismicprocessing/") + dim), GridView<double>(g.data(), rows, cols)),
        "");
}

} // namespace

// Gives every grid its own size, so an export that used the size of another grid would have the
// wrong length. Two grids are damaged on purpose and must be skipped without stopping the rest.
TEST(SegyExport, WritesEveryExportWithItsOwnSizeAndSkipsMissingOnes) {
    TempWorkDir dir;
    std::filesystem::create_directories(dir.file("seismicprocessing"));
    write_result(dir, "migrated_image.bin", "migrated_dim.txt", 4, 3, 0.0f);
    write_result(dir, "stack.bin", "stack_dim.txt", 5, 2, 100.0f);
    write_result(dir, "psf_image.bin", "psf_image_dim.txt", 6, 2, 0.0f);
    // velocity_crop: dimension file without grid; velocity_smoothed: grid shorter than its size.
    dir.write("seismicprocessing/velocity_crop_dim.txt", "4 3\n");
    dir.write("seismicprocessing/velocity_smoothed_dim.txt", "4 3\n");
    // Eight bytes are two floats, while the dimension file asks for 4 x 3 = 12.
    dir.write("seismicprocessing/velocity_smoothed.bin", std::string(8, '\0'));
    SeismicParameters p;
    p.DX = 12.5;
    testing::internal::CaptureStderr();
    const SegyExportReport report = export_segy_results(p, SegyFormat::ieee, dir.path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the caller prints";
    // A skipped export counts as a note and not as a failure: failures stay empty although two
    // files are not written.
    EXPECT_TRUE(report.failures.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Segyoutput"))) << "the output folder is created";

    const std::string mig = dir.read("Segyoutput/tessik_migrated.segy");
    // Three traces of four samples: each takes 240 + 4 * 4 = 256 bytes.
    ASSERT_EQ(mig.size(), 3600u + 3 * (240 + 16));
    // No layout is passed, and the x of trace 2 comes out as 12 whole metres, so the default is
    // the specified layout.
    EXPECT_EQ(be32(mig, 3600 + 256 + 72), 12u) << "trace 2 at 1 * 12.5 m, truncated";
    const std::string stack = dir.read("Segyoutput/tessik_stack.segy");
    ASSERT_EQ(stack.size(), 3600u + 2 * (240 + 20));
    // DT is left at its default here, which gives the 4000 microseconds.
    EXPECT_EQ(be16(stack, 3216), 4000);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Segyoutput/tessik_impedance.segy")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Segyoutput/tessik_smoothedvel.segy")));
    const std::string psf = dir.read("Segyoutput/tessik_psf.segy");
    ASSERT_EQ(psf.size(), 3600u + 2 * (240 + 24)) << "the PSF image: 2 traces of 6 depth samples";
    // One note for each skipped export, in the order of the exports. The texts are compared in
    // full, since they tell the user which of the two files is at fault.
    const std::vector<std::string> notes = {
        "SEG-Y export of " + dir.path + "/Segyoutput/tessik_impedance.segy skipped: " + dir.path +
            "/seismicprocessing/velocity_crop.bin: No such file or directory.",
        "SEG-Y export of " + dir.path + "/Segyoutput/tessik_smoothedvel.segy skipped: " + dir.path +
            "/seismicprocessing/velocity_smoothed.bin: holds 8 bytes (2 floats), but " + dir.path +
            "/seismicprocessing/velocity_smoothed_dim.txt gives 4 x 3 = 12 floats; the two files are not of one grid."};
    EXPECT_EQ(report.notes, notes);
}

TEST(SegyExport, NoDimensionFilesMeansNoSizesCarriedOver) {
    TempWorkDir dir;
    std::filesystem::create_directories(dir.file("seismicprocessing"));
    write_result(dir, "migrated_image.bin", "migrated_dim.txt", 2, 2, 0.0f);
    // Sixteen bytes are four floats, which would just fit the 2 x 2 of the migrated image. If that
    // size were carried over, the stack would be exported without complaint, so this length makes
    // the mistake visible.
    dir.write("seismicprocessing/stack.bin", std::string(16, '\0')); // a grid without its dimension file
    const SegyExportReport report = export_segy_results(SeismicParameters{}, SegyFormat::ieee, dir.path);
    // An ASSERT, because the next check reads the first note and would be out of bounds on an
    // empty list.
    ASSERT_EQ(report.notes.size(), 4u) << "stack, the two velocity grids and the PSF image skipped";
    EXPECT_EQ(report.notes[0], "SEG-Y export of " + dir.path +
                                   "/Segyoutput/tessik_stack.segy skipped: dimension file " + dir.path +
                                   "/seismicprocessing/stack_dim.txt is missing or invalid.");
    EXPECT_TRUE(std::filesystem::exists(dir.file("Segyoutput/tessik_migrated.segy")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Segyoutput/tessik_stack.segy")));
}

TEST(SegyExport, FileThatCannotBeCreatedIsReturned) {
    TempWorkDir dir;
    std::filesystem::create_directories(dir.file("seismicprocessing"));
    write_result(dir, "migrated_image.bin", "migrated_dim.txt", 2, 2, 0.0f);
    // A directory with the name of the output file makes the open fail, while the grid itself is
    // good.
    std::filesystem::create_directories(dir.file("Segyoutput/tessik_migrated.segy"));
    const SegyExportReport report = export_segy_results(SeismicParameters{}, SegyFormat::ieee, dir.path);
    // A file that can't be created is listed twice: in failures, which callers test, and in notes
    // as the line to show.
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_NE(report.failures[0].find("tessik_migrated.segy"), std::string::npos);
    ASSERT_FALSE(report.notes.empty());
    EXPECT_EQ(report.notes[0],
              "Error: Could not open file " + dir.path + "/Segyoutput/tessik_migrated.segy for writing.");
}

TEST(SegyExport, DamagedDimensionFileDoesNotAskForAHugeBuffer) {
    TempWorkDir dir;
    // The sizes multiply to 4e18 cells, far beyond any memory, while the grid file has only 64
    // bytes. The export must end in a note and not in an allocation error.
    dir.write("seismicprocessing/migrated_dim.txt", "2000000000 2000000000\n");
    dir.write("seismicprocessing/migrated_image.bin", std::string(64, '\0'));
    const SegyExportReport report = export_segy_results(SeismicParameters{}, SegyFormat::ieee, dir.path);
    EXPECT_TRUE(report.failures.empty());
    ASSERT_FALSE(report.notes.empty());
    EXPECT_NE(report.notes[0].find("tessik_migrated.segy skipped"), std::string::npos);
}

TEST(SegyLayoutNames, PrintAndParse) {
    for (SegyLayout layout : {SegyLayout::specified, SegyLayout::standard}) {
        // Starts from the other layout, so a parser that returned true without setting the value
        // would be caught.
        SegyLayout parsed = layout == SegyLayout::standard ? SegyLayout::specified : SegyLayout::standard;
        EXPECT_TRUE(parse_segy_layout(segy_layout_name(layout), parsed));
        EXPECT_EQ(parsed, layout);
    }
    EXPECT_STREQ(segy_layout_name(SegyLayout::specified), "specified");
    EXPECT_STREQ(segy_layout_name(SegyLayout::standard), "standard");
    // Names match exactly: a capital letter, a trailing space, an abbreviation or an empty string
    // is refused.
    for (const char* bad : {"", "Standard", "standard ", "rev1", "std"}) {
        SegyLayout layout = SegyLayout::standard;
        EXPECT_FALSE(parse_segy_layout(bad, layout)) << bad;
        EXPECT_EQ(layout, SegyLayout::standard) << "untouched on failure";
    }
}

namespace {

// The specified layout's IBM steps, written out independently of the library that encodes them.
std::uint32_t ibm_by_the_steps(std::uint32_t b) {
    // Masks off the sign, so +0 and -0 both become the all-zero word.
    if ((b & 0x7FFFFFFFu) == 0) {
        return 0;
    }
    // The leading bit is set for every nonzero input, so subnormals, infinities and NaNs take the
    // same path as normal numbers.
    std::uint32_t m = (b & 0x7FFFFFu) | 0x800000u;
    // Subtracting 126 and not 127 treats the 24 bits as a fraction below 1: 1.0 is 0.5 * 2^1, so
    // its biased exponent 127 gives e = 1.
    int e = static_cast<int>((b >> 23) & 0xFFu) - 126;
    // IBM exponents count powers of 16, so e must become a multiple of 4. In C++ the remainder
    // takes the sign of e, hence the two branches below.
    const int r = e % 4;
    if (r < 0) {
        // For a negative remainder, e = -1 gives r = -1: the fraction moves right by 1 and e rises
        // to 0.
        m >>= -r;
        e -= r;
    } else if (r > 0) {
        // For 1.0, e = 1 and r = 1: the fraction 0x800000 moves right by 3 to 0x100000 and e
        // becomes 4. With 4 / 4 + 64 = 0x41 the word is 0x41100000. The shifted-out bits are lost,
        // which is the truncation.
        m >>= 4 - r;
        e = e - r + 4;
    }
    // The biased exponents 0 to 255 give e from -126 to 129, so the exponent field stays between
    // 0x21 and 0x61. It never reaches the sign bit and needs no clamping.
    return (b & 0x80000000u) | (static_cast<std::uint32_t>(e / 4 + 64) << 24) | m;
}

} // namespace

// Every exponent (zeros, subnormals, infinities and NaNs included) with both signs and a spread of
// fractions: the encoder must follow the steps bit for bit, whatever segyio version is installed.
TEST(SegyIbm, FollowsTheTruncatingStepsForEveryExponent) {
    // Fractions with no bits, all bits and low bits set. The low ones matter most, because they
    // are what the right shift drops.
    const std::uint32_t fractions[] = {0x000000u, 0x000001u, 0x000003u, 0x0F0F0Fu, 0x400000u,
                                       0x555555u, 0x7FFFFEu, 0x7FFFFFu, 0x123457u};
    for (std::uint32_t sign : {0u, 0x80000000u}) {
        for (std::uint32_t exponent = 0; exponent < 256; ++exponent) {
            for (std::uint32_t fraction : fractions) {
                // Two signs, 256 exponents and 9 fractions make 4608 bit patterns.
                const std::uint32_t bits = sign | (exponent << 23) | fraction;
                // An ASSERT stops at the first mismatch, so a broken encoder doesn't print
                // thousands of lines. The failing input is shown in hex.
                ASSERT_EQ(ieee_to_ibm(from_bits(bits)), ibm_by_the_steps(bits)) << std::hex << bits;
            }
        }
    }
}

// IEEE samples are the value's own bits, big-endian: NaN payloads, -0, subnormals and infinities.
TEST(SegyWriter, IeeeSamplesKeepTheirBitsInBothLayouts) {
    TempWorkDir dir;
    // The first word is a signalling NaN with a payload. Arithmetic or a detour through double
    // could change such a value, so it shows whether the writer only copies bits.
    const std::uint32_t bits[] = {0x7FA12345u, 0x80000000u, 0x00000001u, 0xFF800000u, 0x3F800000u};
    float grid[5];
    for (int j = 0; j < 5; ++j) {
        grid[j] = from_bits(bits[j]);
    }
    for (SegyLayout layout : {SegyLayout::specified, SegyLayout::standard}) {
        ASSERT_EQ(write_segy("e.segy", {{grid, 5, 1}, 15.0f, SegyDomain::depth, {}, {}, SegyFormat::ieee, layout, {}}),
                  "");
        const std::string b = dir.read("e.segy");
        ASSERT_EQ(b.size(), 3600u + 240 + 20);
        for (std::size_t j = 0; j < 5; ++j) {
            // Compares the bits and not the floats: a NaN is unequal to itself, and -0 equals +0,
            // so a float comparison would fail or miss a lost sign.
            EXPECT_EQ(be32(b, 3840 + 4 * j), bits[j]) << j;
        }
    }
}

namespace {

// One header field: its first byte counted from 1 (SEG-Y numbering), its size and value.
struct Field {
    // The byte number is kept as the SEG-Y tables count it, so the expected lists can be checked
    // against the standard without converting.
    std::size_t byte;
    int size;
    std::int32_t value;
};

// Checks the fields and that every other byte of the header [begin, begin + length) is zero.
void expect_header(const std::string& b, std::size_t begin, std::size_t length, std::size_t numbering,
                   const std::vector<Field>& fields) {
    // One flag per header byte, set for every byte that belongs to a listed field.
    std::vector<bool> covered(length, false);
    for (const Field& f : fields) {
        // The numbering argument is the number of the header's first byte: 3201 for the binary
        // header, 1 for a trace header. Byte 3217 then lies at 3200 + 3217 - 3201 = 3216.
        const std::size_t at = begin + f.byte - numbering;
        // Both sizes are read as signed, so scalars such as -100 and negative coordinates compare
        // directly.
        const std::int32_t got =
            f.size == 2 ? static_cast<std::int16_t>(be16(b, at)) : static_cast<std::int32_t>(be32(b, at));
        EXPECT_EQ(got, f.value) << "field at byte " << f.byte;
        for (int k = 0; k < f.size; ++k) {
            covered[at - begin + static_cast<std::size_t>(k)] = true;
        }
    }
    // Whatever the list doesn't mention has to be zero. A field added to the writer therefore
    // fails here until it is added to the expected list.
    for (std::size_t k = 0; k < length; ++k) {
        if (!covered[k]) {
            EXPECT_EQ(b[begin + k], '\0') << "byte " << k + numbering << " should be 0";
        }
    }
}

// Code page 037, the EBCDIC of SEG-Y textual headers, for the characters the cards use.
std::string ebcdic(const std::string& text) {
    // The two tables run in parallel: the code of a character stands at the same place in the
    // second one, so an entry must be added to both.
    const std::string punctuation = " .(+|&!$*);-/,%_>?:#@'=\"";
    const unsigned char punctuation_codes[] = {0x40, 0x4B, 0x4D, 0x4E, 0x4F, 0x50, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x60,
                                               0x61, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F};
    std::string out;
    for (char c : text) {
        // A character that no rule below covers keeps this code, so it shows up as a mismatch
        // instead of passing unnoticed.
        unsigned char e = 0x3F; // none of the characters above
        const std::size_t p = punctuation.find(c);
        if (p != std::string::npos) {
            e = punctuation_codes[p];
        }
        // EBCDIC letters are not contiguous. They come in three runs with gaps between them, so
        // each run needs its own base: K, for example, is 0xD1 + 1 = 0xD2.
        if (c >= 'A' && c <= 'I') {
            e = static_cast<unsigned char>(0xC1 + (c - 'A'));
        }
        if (c >= 'J' && c <= 'R') {
            e = static_cast<unsigned char>(0xD1 + (c - 'J'));
        }
        if (c >= 'S' && c <= 'Z') {
            e = static_cast<unsigned char>(0xE2 + (c - 'S'));
        }
        if (c >= 'a' && c <= 'i') {
            e = static_cast<unsigned char>(0x81 + (c - 'a'));
        }
        if (c >= 'j' && c <= 'r') {
            e = static_cast<unsigned char>(0x91 + (c - 'j'));
        }
        if (c >= 's' && c <= 'z') {
            e = static_cast<unsigned char>(0xA2 + (c - 's'));
        }
        if (c >= '0' && c <= '9') {
            e = static_cast<unsigned char>(0xF0 + (c - '0'));
        }
        out += static_cast<char>(e);
    }
    return out;
}

} // namespace

// The counterpart of the specified test with the same grid. It lists every nonzero field, and
// expect_header checks that the rest is zero.
TEST(SegyStandard, ThreeByTwoDepthGridHasEveryRevisionOneField) {
    TempWorkDir dir;
    const float grid[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}; // 3 samples, 2 traces
    SegyDescription about;
    about.product = "DEPTH-MIGRATED IMAGE (PSPI)";
    about.dx = 12.5;
    ASSERT_EQ(write_segy("s.segy", {{grid, 3, 2},
                                    15.0f,
                                    SegyDomain::depth,
                                    {0.0f, 12.5f},
                                    {0.0f, -3.256f},
                                    SegyFormat::ieee,
                                    SegyLayout::standard,
                                    about}),
              "");
    const std::string b = dir.read("s.segy");
    ASSERT_EQ(b.size(), 4104u);
    EXPECT_EQ(b.substr(0, 4), ebcdic("C01 "));
    // Card 40 starts at 39 * 80 = 3120. Its text has 22 characters, and the other 58 are EBCDIC
    // spaces, 0x40, not ASCII ones.
    EXPECT_EQ(b.substr(3120, 80), ebcdic("C40 END TEXTUAL HEADER") + std::string(58, '\x40'));

    // The last entry expects 0, which the check for unlisted bytes would cover as well; it is
    // listed to say that no extended text headers follow.
    expect_header(b, 3200, 400, 3201,
                  {{3205, 4, 1},      // line number
                   {3213, 2, 1},      // traces per ensemble
                   {3217, 2, 15000},  // interval, mm
                   {3221, 2, 3},      // samples
                   {3225, 2, 5},      // format
                   {3227, 2, 1},      // ensemble fold
                   {3229, 2, 4},      // sorting: horizontally stacked
                   {3255, 2, 1},      // measurement system: metres
                   {3501, 2, 0x0100}, // revision 1.0
                   {3503, 2, 1},      // fixed-length traces
                   {3505, 2, 0}});    // extended textual headers
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const std::size_t h = 3600 + static_cast<std::size_t>(t) * 252;
        const std::int32_t n = t + 1;
        const std::int32_t X = t == 0 ? 0 : 1250; // centimetres
        const std::int32_t Y = t == 0 ? 0 : -326; // -3.256 m rounded (not truncated) to the centimetre
        // The scalar -100 in bytes 71-72 means that readers divide the coordinates by 100, so 1250
        // stands for 12.5 m. The trace number n also serves as CDP, crossline and shot point
        // number.
        expect_header(b, h, 240, 1,
                      {{1, 4, n},   {5, 4, n},   {9, 4, n},   {13, 4, 1},  {21, 4, n},      {25, 4, 1},  {29, 2, 1},
                       {31, 2, 1},  {33, 2, 1},  {35, 2, 1},  {69, 2, 1},  {71, 2, -100},   {73, 4, X},  {77, 4, Y},
                       {81, 4, X},  {85, 4, Y},  {89, 2, 1},  {115, 2, 3}, {117, 2, 15000}, {181, 4, X}, {185, 4, Y},
                       {189, 4, 1}, {193, 4, n}, {197, 4, n}, {201, 2, 1}});
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(from_bits(be32(b, h + 240 + 4 * j)), grid[j * 2 + static_cast<std::size_t>(t)]);
        }
    }
}

// Sample encoding and interval must be the same as in the specified layout; only the headers
// differ between the two.
TEST(SegyStandard, TimeGridInIbmFloats) {
    TempWorkDir dir;
    const float grid[2] = {1.0f, -118.625f}; // 2 samples, 1 trace
    ASSERT_EQ(write_segy("t.segy",
                         {{grid, 2, 1}, 0.004f, SegyDomain::time, {}, {}, SegyFormat::ibm, SegyLayout::standard, {}}),
              "");
    const std::string b = dir.read("t.segy");
    EXPECT_EQ(be16(b, 3216), 4000);
    EXPECT_EQ(be16(b, 3224), 1);
    EXPECT_EQ(be16(b, 3600 + 116), 4000);
    EXPECT_EQ(be32(b, 3600 + 240), 0x41100000u);
    EXPECT_EQ(be32(b, 3600 + 244), 0xC276A000u);
}

namespace {

// A section of 37 samples and 11 traces, with the description left at its defaults. It is good for
// the text header only, since there are no samples behind it.
SegySection small_section(SegyDomain domain, float step, SegyFormat format) {
    SegySection s;
    s.grid = GridView<float>(nullptr, 37, 11); // the textual header reads the sizes only
    s.step = step;
    s.domain = domain;
    s.format = format;
    s.layout = SegyLayout::standard;
    return s;
}

// Cards are numbered from 1, so card 2 starts at character 80.
std::string card(const std::string& header, int n) { return header.substr(static_cast<std::size_t>(n - 1) * 80, 80); }

// The text must have at most 80 characters: the subtraction is unsigned, and a longer text would
// ask for a huge string.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

} // namespace

TEST(SegyStandard, TextualHeaderSaysWhatTheFileIs) {
    SegySection depth = small_section(SegyDomain::depth, 10.0f, SegyFormat::ieee);
    depth.about.product = "ACOUSTIC IMPEDANCE MODEL";
    depth.about.model = "./seismicprocessing/modelresults65.txt";
    depth.about.increment = 65;
    depth.about.dx = 12.5;
    depth.about.first_x = 8.6;
    const std::string d = segy_standard_text_header(depth);
    ASSERT_EQ(d.size(), 3200u);
    for (int n = 1; n <= 40; ++n) {
        char prefix[8];
        // The number has two digits with a leading zero, so all prefixes are 4 characters long.
        std::snprintf(prefix, sizeof prefix, "C%02d ", n);
        EXPECT_EQ(card(d, n).substr(0, 4), prefix);
        // Only characters with a known EBCDIC code may occur, since the cards are converted when
        // the file is written.
        EXPECT_EQ(
            card(d, n).find_first_not_of(" .,:;()=/-+0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_"),
            std::string::npos)
            << "card " << n << " holds only characters EBCDIC maps";
    }
    EXPECT_EQ(card(d, 2), padded("C02 PRODUCT: ACOUSTIC IMPEDANCE MODEL"));
    EXPECT_EQ(card(d, 3), padded("C03 MODEL: ./seismicprocessing/modelresults65.txt"));
    EXPECT_EQ(card(d, 4), padded("C04 INCREMENT: 65"));
    EXPECT_EQ(card(d, 5), padded("C05 DOMAIN: DEPTH IN METRES, POSITIVE DOWN, FIRST SAMPLE AT 0 M"));
    EXPECT_EQ(card(d, 6), padded("C06 DX: 12.5 M TRACE SPACING"));
    EXPECT_EQ(card(d, 7), padded("C07 DZ: 10 M DEPTH STEP"));
    EXPECT_EQ(card(d, 8), padded("C08 SAMPLE INTERVAL: 10000 MILLIMETRES (DZ X 1000) IN BYTES 3217-3218, 117-118"));
    EXPECT_EQ(card(d, 9), padded("C09 TRACES: 11, ONE PER CDP, TRACES PER ENSEMBLE 1 (BYTES 3213-3214)"));
    EXPECT_EQ(card(d, 10), padded("C10 SAMPLES PER TRACE: 37 IN BYTES 3221-3222, 115-116"));
    EXPECT_EQ(card(d, 11), padded("C11 SAMPLE FORMAT: 4-BYTE IEEE FLOAT (CODE 5), BIG-ENDIAN, BYTES 3225-3226"));
    EXPECT_EQ(card(d, 12), padded("C12 COORDINATE SCALAR: -100 IN BYTES 71-72, X AND Y IN CENTIMETRES"));
    EXPECT_EQ(card(d, 15), padded("C15 INLINE 1 IN BYTES 189-192, CROSSLINE = TRACE NUMBER IN BYTES 193-196"));
    EXPECT_EQ(card(d, 20), padded("C20 X OF TRACE 1: 8.60 M, THE LEAST X OF THE MODEL; TRACES DX APART"));
    // The last sample lies at (37 - 1) * 10 m = 360 m, because the first one is at 0.
    EXPECT_EQ(card(d, 21), padded("C21 LAST SAMPLE AT 360 M; IMPEDANCE, VELOCITY CUT AT 3500 M, THE IMAGE IS NOT"));
    EXPECT_EQ(card(d, 22), padded("C22"));
    EXPECT_EQ(card(d, 39), padded("C39 SEG Y REV1"));
    EXPECT_EQ(card(d, 40), padded("C40 END TEXTUAL HEADER"));
    for (int n = 1; n <= 21; ++n) {
        // A space in column 80 shows that the text ended before the edge, so no card lost its
        // tail.
        EXPECT_EQ(card(d, n).back(), ' ') << "card " << n << " is not cut";
    }

    SegySection time = small_section(SegyDomain::time, 0.004f, SegyFormat::ibm);
    time.about.model = std::string(100, 'm') + "/modelresults474.txt"; // too long: keeps the end
    const std::string t = segy_standard_text_header(time);
    // Product, increment and dx were not set in this section, and the cards say so instead of
    // printing a default number.
    EXPECT_EQ(card(t, 2), padded("C02 PRODUCT: NOT KNOWN"));
    // The card has 80 columns: 11 for the label, 3 for the dots, 46 for the rest of the folder
    // name and 20 for the file name. The end of the path is kept because it tells the models
    // apart.
    EXPECT_EQ(card(t, 3), "C03 MODEL: ..." + std::string(46, 'm') + "/modelresults474.txt");
    EXPECT_EQ(card(t, 4), padded("C04 INCREMENT: NOT KNOWN"));
    EXPECT_EQ(card(t, 5), padded("C05 DOMAIN: TWO-WAY TIME IN SECONDS, FIRST SAMPLE AT 0 S"));
    EXPECT_EQ(card(t, 6), padded("C06 DX: NOT KNOWN"));
    EXPECT_EQ(card(t, 7), padded("C07 DT: 0.004 S TIME STEP"));
    EXPECT_EQ(card(t, 8), padded("C08 SAMPLE INTERVAL: 4000 MICROSECONDS IN BYTES 3217-3218, 117-118"));
    EXPECT_EQ(card(t, 11), padded("C11 SAMPLE FORMAT: 4-BYTE IBM FLOAT (CODE 1), BIG-ENDIAN, BYTES 3225-3226"));

    time.about.model = "r\xE9sultats\tmod\xE8le"; // not printable ASCII
    // Each byte outside printable ASCII becomes one question mark, here the two accented letters
    // and the tab, so the length stays the same.
    EXPECT_EQ(card(segy_standard_text_header(time), 3), padded("C03 MODEL: r?sultats?mod?le"));
}

TEST(SegyStandard, FailedWritesAreReportedLikeTheSpecifiedLayout) {
    TempWorkDir dir;
    std::vector<float> grid(64 * 64, 1.0f);
    if (std::filesystem::exists("/dev/full")) {
        std::string shown;
        const std::string error = write_segy(
            "/dev/full",
            {{grid.data(), 64, 64}, 15.0f, SegyDomain::depth, {}, {}, SegyFormat::ibm, SegyLayout::standard, {}},
            &shown);
        // The exact message includes the system's own text for a full disk, so the reason of the
        // failure must reach the caller.
        EXPECT_EQ(error, "/dev/full: " + std::string(std::strerror(ENOSPC)));
        EXPECT_EQ(shown, "Error: " + error);
    }
    std::filesystem::create_directory(dir.file("busy.segy"));
    std::string shown;
    const std::string error = write_segy(
        "busy.segy",
        {{grid.data(), 1, 1}, 15.0f, SegyDomain::depth, {}, {}, SegyFormat::ieee, SegyLayout::standard, {}}, &shown);
    EXPECT_NE(error.find("busy.segy"), std::string::npos);
    EXPECT_EQ(shown, "Error: Could not open file busy.segy for writing.");
}

TEST(SegyExport, StandardLayoutDescribesEachExport) {
    TempWorkDir dir;
    std::filesystem::create_directories(dir.file("seismicprocessing"));
    write_result(dir, "migrated_image.bin", "migrated_dim.txt", 4, 3, 0.0f);
    write_result(dir, "stack.bin", "stack_dim.txt", 5, 3, 0.0f);
    write_result(dir, "velocity_crop.bin", "velocity_crop_dim.txt", 4, 3, 0.0f);
    write_result(dir, "velocity_smoothed.bin", "velocity_smoothed_dim.txt", 4, 3, 0.0f);
    SeismicParameters p;
    p.DX = 12.5;
    SegyDescription about;
    about.model = "modelresults263.txt";
    about.increment = 263;
    // The exporter must replace this product with the name of each file's own content; the table
    // below checks that.
    about.product = "ignored: each export names its own";
    ASSERT_TRUE(export_segy_results(p, SegyFormat::ibm, dir.path, SegyLayout::standard, about).failures.empty());
    const struct {
        const char* file;
        const char* product;
        const char* step;
        // The row count gives the trace length, which is needed to find trace 2 below. The stack
        // has 5 rows and the others 4.
        std::size_t rows;
    } files[] = {
        {"Segyoutput/tessik_migrated.segy", "C02 PRODUCT: DEPTH-MIGRATED IMAGE (PSPI)", "C07 DZ: 15 M DEPTH STEP", 4},
        {"Segyoutput/tessik_stack.segy", "C02 PRODUCT: ZERO-OFFSET STACK (EXPLODING REFLECTOR)",
         "C07 DT: 0.004 S TIME STEP", 5},
        {"Segyoutput/tessik_impedance.segy", "C02 PRODUCT: ACOUSTIC IMPEDANCE MODEL", "C07 DZ: 15 M DEPTH STEP", 4},
        {"Segyoutput/tessik_smoothedvel.segy", "C02 PRODUCT: SMOOTHED MIGRATION VELOCITY (M/S)",
         "C07 DZ: 15 M DEPTH STEP", 4},
    };
    for (const auto& f : files) {
        const std::string b = dir.read(f.file);
        // Card n starts at (n - 1) * 80, so the offsets 80, 160, 240, 400 and 480 are cards 2, 3,
        // 4, 6 and 7.
        EXPECT_EQ(b.substr(80, 80), ebcdic(padded(f.product))) << f.file;
        EXPECT_EQ(b.substr(160, 80), ebcdic(padded("C03 MODEL: modelresults263.txt"))) << f.file;
        EXPECT_EQ(b.substr(240, 80), ebcdic(padded("C04 INCREMENT: 263"))) << f.file;
        EXPECT_EQ(b.substr(400, 80), ebcdic(padded("C06 DX: 12.5 M TRACE SPACING"))) << f.file;
        EXPECT_EQ(b.substr(480, 80), ebcdic(padded(f.step))) << f.file;
        EXPECT_EQ(be16(b, 3224), 1);
        EXPECT_EQ(be16(b, 3500), 0x0100);
        // Skips the first trace, 240 + 4 * rows bytes, and then goes to byte 181 of the next
        // header. With 4 rows that is 3600 + 256 + 180.
        EXPECT_EQ(be32(b, 3600 + 240 + 4 * f.rows + 180), 1250u) << "trace 2 at 12.5 m in centimetres";
    }
}

// The first trace lies at the model's least x, where the viewer's axis and readout put it; each
// layout stores that x at its own resolution.
TEST(SegyExport, TracesAtTheModelXTheScreenShows) {
    const struct {
        SegyLayout layout;
        std::size_t x_byte; // offset of the x field in the trace header
        // The traces lie at 8.6 m and 21.1 m. Whole metres cut these to 8 and 21; centimetres keep
        // them as 860 and 2110.
        std::uint32_t first, second;
    } cases[] = {{SegyLayout::specified, 72, 8, 21}, {SegyLayout::standard, 180, 860, 2110}};
    for (const auto& c : cases) {
        // Each layout exports into its own folder, so a file of the first can't be taken for one
        // of the second.
        TempWorkDir dir;
        std::filesystem::create_directories(dir.file("seismicprocessing"));
        write_result(dir, "migrated_image.bin", "migrated_dim.txt", 4, 3, 0.0f);
        SeismicParameters p;
        p.DX = 12.5;
        SegyDescription about;
        about.first_x = 8.6;
        ASSERT_TRUE(export_segy_results(p, SegyFormat::ieee, dir.path, c.layout, about).failures.empty());
        const std::string mig = dir.read("Segyoutput/tessik_migrated.segy");
        ASSERT_EQ(mig.size(), 3600u + 3 * (240 + 16));
        EXPECT_EQ(be32(mig, 3600 + c.x_byte), c.first) << "trace 1 at 8.6 m";
        EXPECT_EQ(be32(mig, 3600 + 256 + c.x_byte), c.second) << "trace 2 at 8.6 + 12.5 m";
    }
}

// The datum a sequence shares is stated in the text header of either layout and, in the standard
// one, in the elevation and datum fields (centimetres, scalar -100 in bytes 69-70); a section
// without one keeps the headers it always had.
TEST(SegyWriter, SharedDatumIsStatedInTheHeaders) {
    TempWorkDir dir;
    const float grid[2] = {1.0f, 2.0f}; // 2 samples, 1 trace
    for (bool shared : {true, false}) {
        SegyDescription about;
        about.has_datum = shared;
        // Set in both rounds, so the flag alone decides whether the datum is written. The third
        // decimal checks the rounding: 868.50 in the text and 86850 cm in the fields.
        about.datum_elevation = 868.504;
        for (SegyLayout layout : {SegyLayout::specified, SegyLayout::standard}) {
            const SegySection section{{grid, 2, 1}, 15.0f, SegyDomain::depth, {}, {}, SegyFormat::ieee, layout, about};
            ASSERT_EQ(write_segy("d.segy", section), "");
            const std::string b = dir.read("d.segy");
            const std::size_t h = 3600;
            const bool standard = layout == SegyLayout::standard;
            // The standard layout stores its text in EBCDIC, so the search uses the ASCII text the
            // header is made from. The specified layout is ASCII in the file and is read from
            // there.
            std::string text = standard ? segy_standard_text_header(section) : b.substr(0, 3200);
            EXPECT_EQ(text.find("868.50") != std::string::npos, shared) << text;
            if (!standard) {
                // Without a shared datum card 5 must not carry this line.
                EXPECT_EQ(b.substr(320, 51).find("C 5 DATUM: FIRST SAMPLE AT MODEL ELEVATION 868.50 m") == 0, shared);
            }
            const std::uint32_t elevation = standard && shared ? 86850u : 0u;
            // These are bytes 41, 45, 53 and 57: the elevations of group and source and the datum
            // at each of them. The specified layout leaves them at 0 and states the datum in its
            // text only.
            for (std::size_t at : {40u, 44u, 52u, 56u}) {
                EXPECT_EQ(be32(b, h + at), elevation) << "byte " << at + 1 << (standard ? " standard" : " specified");
            }
            // The scalar changes with the datum in the standard layout only: -100 when the
            // elevations are in centimetres, otherwise 1. The specified layout leaves the field at
            // 0.
            EXPECT_EQ(static_cast<std::int16_t>(be16(b, h + 68)), standard ? (shared ? -100 : 1) : 0);
        }
    }
}
