// The element model and limits files: exact writer texts, the limits rule and the reader's acceptance rules.
#include "exchange/element_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/file_test_support.h"

using namespace tessik;

namespace {

const std::string kData = TESSIK_TEST_DATA_DIR;

// Builds the limits the way the writer tests expect them: elements of layer 0 or below are left
// out. The margins depend on the height of the whole model, so they are applied once, after the
// last element. With no records the starting values go through the margin step unchanged by any
// element.
StructureLimits limits_of(const std::vector<ElementRecord>& records) {
    StructureLimits limits;
    for (const ElementRecord& e : records) {
        if (e.layer_id >= 1) {
            include_in_limits(limits, e.x, e.y);
        }
    }
    apply_limit_margins(limits);
    return limits;
}

// The margins are a tenth of the height above and four tenths below: 1000 + 143.225 and -432.25 -
// 572.9 = -1005.15. x gets no margin. The layer 0 element would have moved min_structure_x to
// -0.5, so the expected 100 also shows that it was skipped.
TEST(ElementModelWriter, ExactTextOfBothFiles) {
    TempDir dir;
    const std::vector<ElementRecord> records = {
        {1, 1234.5, -432.25, 12.0, 3, 0.0, 2300.0, 3100.0},
        {7, -0.5, 250.0, 8.125, 0, 0.0, 2000.0, 2500.0},
        {1, 100.0, 1000.0, 10.0, 1, 0.0, 2400.5, 2750.25},
    };
    const std::string model = dir.file("modeltoseismic.txt");
    const std::string limits = dir.file("limits.txt");
    ASSERT_EQ(write_element_model_files(66, records, limits_of(records), model, limits), "");
    EXPECT_EQ(read_whole_file(model),
              "model_increment_number_66\n"
              "ID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n"
              "1 1234.500000 -432.250000 12.000000 3 0.000000 2300.000000 3100.000000\n"
              "7 -0.500000 250.000000 8.125000 0 0.000000 2000.000000 2500.000000\n"
              "1 100.000000 1000.000000 10.000000 1 0.000000 2400.500000 2750.250000\n");
    // Layer 0 does not count: y from -432.25 to 1000, h = 1432.25.
    EXPECT_EQ(read_whole_file(limits),
              "max_structure_y 1143.22\n" // 1143.2249999...: rounds down
              "min_structure_y -1005.15\n"
              "min_structure_x 100\n"
              "max_structure_x 1234.5\n");
}

// With no elements the limits keep their inverted starting values, and the margins still act on
// them. The y range starts at a maximum of -10000 and a minimum of 10000, so the height is -20000
// and the results are -10000 - 2000 = -12000 and 10000 + 8000 = 18000.
TEST(ElementModelWriter, EmptyModelLimits) {
    TempDir dir;
    ASSERT_EQ(write_element_model_files(1, {}, limits_of({}), dir.file("m.txt"), dir.file("l.txt")), "");
    EXPECT_EQ(read_whole_file(dir.file("m.txt")),
              "model_increment_number_1\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n");
    EXPECT_EQ(read_whole_file(dir.file("l.txt")),
              "max_structure_y -12000\nmin_structure_y 18000\nmin_structure_x 100000\nmax_structure_x -100000\n");
}

TEST(ElementModelWriter, CommaLocaleStillWritesPoints) {
    CommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no locale with a decimal comma is installed or can be compiled here";
    }
    TempDir dir;
    // A single element has height 0, so the margins add nothing and both y limits come out as
    // -2.5.
    const std::vector<ElementRecord> records = {{1, 1.5, -2.5, 3.25, 1, 0.0, 2000.5, 2500.0}};
    ASSERT_EQ(write_element_model_files(2, records, limits_of(records), dir.file("m.txt"), dir.file("l.txt")), "");
    EXPECT_NE(
        read_whole_file(dir.file("m.txt")).find("1 1.500000 -2.500000 3.250000 1 0.000000 2000.500000 2500.000000\n"),
        std::string::npos);
    EXPECT_EQ(read_whole_file(dir.file("l.txt")),
              "max_structure_y -2.5\nmin_structure_y -2.5\nmin_structure_x 1.5\nmax_structure_x 1.5\n");
    // The reader takes "." as the decimal point under the comma locale too.
    ElementTable table;
    ASSERT_TRUE(read_element_table(dir.file("m.txt"), table));
    // Number parsing in the C library follows the locale. A reader that did so would stop at the
    // point and see 3 instead of 3.25.
    EXPECT_EQ(table.radius, std::vector<double>{3.25});
    EXPECT_EQ(table.density, std::vector<double>{2000.5});
}

// The height passes through a float before the margins are taken, while the limits themselves stay
// double. 0.1f widened to double is about 0.1000000015, so the upper limit differs from the
// all-double result by about 1.5e-10. The last check makes sure that difference is really there,
// so changing the height to double would fail the test.
TEST(ElementModelWriter, HeightIsTakenInSinglePrecision) {
    StructureLimits limits;
    include_in_limits(limits, 0.0, 0.1);
    include_in_limits(limits, 0.0, 0.0);
    apply_limit_margins(limits);
    const double h = static_cast<double>(0.1f);
    EXPECT_EQ(limits.max_structure_y, 0.1 + 0.1 * h);
    EXPECT_EQ(limits.min_structure_y, 0.0 - 0.4 * h);
    EXPECT_NE(limits.max_structure_y, 0.1 + 0.1 * 0.1);
}

// The two files belong together, so a limits file that cannot be created must be noticed before
// the model file is replaced. Otherwise a new model would sit beside old or absent limits.
TEST(ElementModelWriter, UncreatableLimitsFileLeavesTheModelFileUntouched) {
    TempDir dir;
    const std::string model = dir.file("m.txt");
    write_text_file(model, "previous contents\n");
    const std::string limits = dir.file("missing/l.txt");
    const std::vector<ElementRecord> records = {{1, 1.0, 1.0, 1.0, 1, 0.0, 1.0, 1.0}};
    EXPECT_EQ(write_element_model_files(1, records, limits_of(records), model, limits),
              limits + ": No such file or directory");
    EXPECT_EQ(read_whole_file(model), "previous contents\n");

    // A model file that did not exist before is not left behind either.
    const std::string fresh = dir.file("fresh.txt");
    EXPECT_NE(write_element_model_files(1, records, limits_of(records), fresh, limits), "");
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST(ElementModelWriter, ShorterRewriteTruncates) {
    TempDir dir;
    // Fifty element lines followed by an empty model: if the second write did not cut the file,
    // old element lines would remain after the two headers.
    const std::vector<ElementRecord> many(50, ElementRecord{1, 1.0, 1.0, 1.0, 1, 0.0, 1.0, 1.0});
    ASSERT_EQ(write_element_model_files(1, many, limits_of(many), dir.file("m.txt"), dir.file("l.txt")), "");
    ASSERT_EQ(write_element_model_files(1, {}, limits_of({}), dir.file("m.txt"), dir.file("l.txt")), "");
    EXPECT_EQ(read_whole_file(dir.file("m.txt")),
              "model_increment_number_1\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n");
}

TEST(ElementTableReader, AcceptanceRulesOnAMixedFile) {
    ElementTable table;
    ASSERT_TRUE(read_element_table(kData + "/exchange/elements_mixed.txt", table));
    // Kept: 1, 2 (layer 0), 5 (extra numbers ignored), 9 (tabs around); dropped: the negative layer.
    ASSERT_EQ(table.count, 4u);
    // The table holds one vector per column, all of doubles, even for the id and the layer. Entry
    // i of each column belongs to the same element, so a dropped line must be missing from all of
    // them.
    EXPECT_EQ(table.id, (std::vector<double>{1, 2, 5, 9}));
    EXPECT_EQ(table.x, (std::vector<double>{100, 110.5, 140, 170}));
    EXPECT_EQ(table.y, (std::vector<double>{-50, -40.25, -10, 0}));
    EXPECT_EQ(table.radius, (std::vector<double>{10, 12, 9, 8}));
    EXPECT_EQ(table.layer_id, (std::vector<double>{2, 0, 1, 4}));
    EXPECT_EQ(table.density, (std::vector<double>{2300, 2100, 2400, 2500}));
    EXPECT_EQ(table.velocity, (std::vector<double>{3000, 2800, 3100, 3200}));
    EXPECT_EQ(table.incr_maxshear.size(), 4u);
}

TEST(ElementTableReader, MalformedLineRefusesTheFileNamingIt) {
    // No element may vanish without a word: each bad line refuses the whole file, named by number.
    const char* const bad_lines[] = {
        "4 130 -20 10 3 0 2200",       // seven numbers
        "6 nan -10 9 1 0 2400 3100",   // not finite
        "7 150 inf 9 1 0 2400 3100",   //
        "8 160 1e999 9 1 0 2400 3100", // overflows
        "9 1 2 3 4 0 2400 nan",        // a velocity the layer table let through
        "10 abc 0 8 4 0 2500 3200",    // text
        "11 1 2 3 4 0 2400 -1e400",    //
    };
    for (const char* bad : bad_lines) {
        TempDir dir;
        const std::string path = dir.file("modeltoseismic.txt");
        // The bad line is the fifth: two headers, a good element and a note come before it. The
        // expected number therefore shows that headers and notes are counted. The good elements on
        // both sides show that neither is kept when the file is refused.
        write_text_file(path, std::string("h1\nh2\n1 2 3 4 5 6 7 8\n# note\n") + bad + "\n2 2 3 4 5 6 7 8\n");
        ElementTable table;
        // The marker count must survive the refusal. open_error starts as junk and must come back
        // empty, since the file did open and the fault is reported through refusal instead.
        table.count = 1;
        std::string open_error = "junk";
        std::string refusal;
        EXPECT_FALSE(read_element_table(path, table, &open_error, &refusal)) << bad;
        EXPECT_EQ(open_error, "");
        EXPECT_NE(refusal.find(path + ": line 5: \"" + bad + "\" is not an element line"), std::string::npos)
            << refusal;
        EXPECT_EQ(table.count, 1u);
    }
}

TEST(ElementTableReader, CarriageReturnLineEnds) {
    ElementTable table;
    // With these line ends a carriage return follows the velocity, the last number of a line, and
    // must not make the line malformed.
    ASSERT_TRUE(read_element_table(kData + "/exchange/elements_crlf.txt", table));
    ASSERT_EQ(table.count, 2u);
    EXPECT_EQ(table.x, (std::vector<double>{5.5, 8}));
    EXPECT_EQ(table.velocity, (std::vector<double>{2500, 2500}));
}

// One way for a read to yield no table. A null text means that the file is never created, while an
// empty text creates a file of zero bytes.
struct FailCase {
    const char* name;
    const char* text; // nullptr: no file
    bool message;     // "Error opening modeltoseismic.txt: ..." expected
};

class ElementTableReaderFails : public ::testing::TestWithParam<FailCase> {};

// Callers tell the failures apart by open_error: it holds the system's reason when the file could
// not be opened, and is emptied when the file opened but held no usable element. Nothing is
// printed in either case.
TEST_P(ElementTableReaderFails, FailsAndLeavesTheTable) {
    const FailCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("modeltoseismic.txt");
    if (c.text != nullptr) {
        write_text_file(path, c.text);
    }
    ElementTable table;
    // The count and the x column are filled with recognisable values, so a reader that cleared or
    // partly filled the table before failing would be caught.
    table.count = 1;
    table.x = {42.0};
    std::string open_error = "junk";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(read_element_table(path, table, &open_error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the caller prints";
    EXPECT_EQ(open_error, c.message ? "No such file or directory" : "");
    EXPECT_EQ(table.count, 1u);
    EXPECT_EQ(table.x, std::vector<double>{42.0});
}

// A file without a single kept element is a failure, not an empty table. This covers lines dropped
// for a negative layer, note lines, and elements standing in the first two lines, which are taken
// as headers whatever they hold.
const FailCase kFailCases[] = {
    {"Missing", nullptr, true},
    {"Empty", "", false},
    {"OneLine", "model_increment_number_1\n", false},
    {"HeadersOnly", "model_increment_number_1\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n", false},
    {"OnlyDroppedLines", "h1\nh2\n1 2 3 4 -1 0 1 1\n# 1 2 3 4 5 6 7 8\n", false},
    // The first line is a header even when it holds an element.
    {"ElementInHeaderLines", "1 2 3 4 5 6 7 8\n1 2 3 4 5 6 7 8\n", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ElementTableReaderFails, ::testing::ValuesIn(kFailCases), CaseName());

TEST(ElementTableReader, ReadsWhatTheWriterWrites) {
    TempDir dir;
    std::vector<ElementRecord> records;
    for (int i = 0; i < 3000; ++i) {
        // The coordinates are multiples of 0.25 and the other values are whole, so six decimals
        // write them without loss and the comparisons below can ask for equality. The layer runs
        // from -1 to 3, so 600 of the 3000 records are dropped on reading.
        records.push_back({i + 1, i * 1.25, -i * 0.5, 10.0 + i % 7, i % 5 - 1, 0.0, 2000.0 + i, 3000.0 - i});
    }
    const std::string model = dir.file("m.txt");
    ASSERT_EQ(write_element_model_files(1, records, limits_of(records), model, dir.file("l.txt")), "");
    ElementTable table;
    ASSERT_TRUE(read_element_table(model, table));
    ASSERT_EQ(table.count, 2400u); // every fifth record has layer -1
    // k counts kept elements only. It stands still on a dropped record, so the record and the
    // table row stay in step and the order of the file is checked too.
    std::size_t k = 0;
    for (const ElementRecord& e : records) {
        if (e.layer_id < 0) {
            continue;
        }
        ASSERT_EQ(table.id[k], e.id);
        ASSERT_EQ(table.x[k], e.x);
        ASSERT_EQ(table.y[k], e.y);
        ASSERT_EQ(table.velocity[k], e.velocity);
        ++k;
    }
}

TEST(ElementTableReader, OverlongLineIsOneLine) {
    // A line of more than 1023 characters is one line, refused as a whole; a long good line
    // (blanks after its numbers) is read.
    TempDir dir;
    const std::string path = dir.file("m.txt");
    // The element text starts exactly after 1023 characters. A reader filling a 1024-byte buffer,
    // terminator included, would break the line there and take the rest for a valid element.
    write_text_file(path, "h1\nh2\n" + std::string(1023, 'x') + "1 2 3 4 5 6 7 8\n");
    ElementTable table;
    std::string refusal;
    EXPECT_FALSE(read_element_table(path, table, nullptr, &refusal));
    EXPECT_NE(refusal.find("line 3"), std::string::npos) << refusal;
    write_text_file(path, "h1\nh2\n1 2 3 4 5 6 7 8" + std::string(2000, ' ') + "\n");
    ASSERT_TRUE(read_element_table(path, table));
    EXPECT_EQ(table.count, 1u);
}

} // namespace
