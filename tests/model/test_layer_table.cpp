// The layer table file: default rows and their text, the table's reader and writer, the export's
// 200-slot view, and the check of typed cell values.
#include <string>

#include <gtest/gtest.h>

#include "tests/model/import_test_support.h"
#include "model/layer_table.h"

using namespace tessik;

namespace {

// The text is checked twice. The fixture covers all 50 rows, and the literal pins the first two
// independently of it. A row such as "1\t2200.00\t2100.00\n" is 18 characters long, so two rows
// make the 36 taken by substr.
TEST(DefaultLayerTable, TextIsByteExact) {
    const LayerTable table = default_layer_table();
    ASSERT_EQ(table.size(), 50u);
    EXPECT_EQ(layer_table_text(table), read_whole_file(import_fixture("default_implayers.txt")));
    EXPECT_EQ(layer_table_text(table).substr(0, 36), "1\t2200.00\t2100.00\n2\t2800.00\t2350.00\n");
    // Layers 33 and 43 restart the cycle at the third pair.
    EXPECT_EQ(table[32].layer, 33);
    // Rows count from 0 and layers from 1, so index 32 is layer 33 and index 42 is layer 43.
    EXPECT_DOUBLE_EQ(table[32].vp, 3500.0);
    EXPECT_DOUBLE_EQ(table[32].density, 2500.0);
    EXPECT_DOUBLE_EQ(table[42].vp, 3500.0);
    // Layer 42 is the last row before the restart. Its 4200 against the 3500 of layer 43 shows
    // that the cycle turns over exactly between the two.
    EXPECT_DOUBLE_EQ(table[41].vp, 4200.0);
}

// The round trip keeps two decimals, not the full doubles: 2000.126 is written as 2000.13 and
// 1999.994 as 1999.99, so the loaded rows are compared with the rounded values. Layer 5 stays
// ahead of layer 3, as neither writer nor reader sorts.
TEST(LayerTableFile, SaveThenLoadGivesTheRowsBack) {
    TempDir dir;
    LayerTable table = {{5, 3000.0, 2400.5}, {3, 2000.126, 1999.994}};
    ASSERT_EQ(save_layer_table(table, dir.file("implayers.txt")), "");
    EXPECT_EQ(read_whole_file(dir.file("implayers.txt")), "5\t3000.00\t2400.50\n3\t2000.13\t1999.99\n");
    // Starting from the 50 default rows shows that loading replaces the table; a reader that
    // appended would end with 52 rows.
    LayerTable loaded = default_layer_table();
    ASSERT_TRUE(load_layer_table(loaded, dir.file("implayers.txt")));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].layer, 5);
    EXPECT_DOUBLE_EQ(loaded[0].density, 2400.5);
    EXPECT_EQ(loaded[1].layer, 3);
    EXPECT_DOUBLE_EQ(loaded[1].vp, 2000.13);
}

// Of the eight lines written, four are rows, and they must come back in file order (7, 6, 11, 2),
// whatever their layer numbers. Tabs and spaces both separate the values.
TEST(LayerTableFile, ReaderKeepsRowsAndSkipsCommentsAndBlankLines) {
    TempDir dir;
    write_text_file(dir.file("implayers.txt"),
                    "# layer table\n"
                    "\n"
                    "7\t3000\t2500 trailing words\n" // kept, the rest of the line ignored
                    "+6\t100\t200\n"                 // kept: an explicit plus sign
                    "  11 1.5e3\t2.0e3\r\n"          // leading blanks and a CRLF line end
                    " # indented comment\n"          // skipped
                    "   \t\n"                        // blanks only: skipped
                    "2 100000 0.001\n");             // kept: the ends of the accepted ranges
    LayerTable table;
    ASSERT_TRUE(load_layer_table(table, dir.file("implayers.txt")));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].layer, 7);
    EXPECT_DOUBLE_EQ(table[0].vp, 3000.0);
    EXPECT_DOUBLE_EQ(table[0].density, 2500.0);
    EXPECT_EQ(table[1].layer, 6);
    EXPECT_DOUBLE_EQ(table[1].density, 200.0);
    EXPECT_EQ(table[2].layer, 11);
    EXPECT_DOUBLE_EQ(table[2].vp, 1500.0);
    EXPECT_DOUBLE_EQ(table[2].density, 2000.0);
    EXPECT_EQ(table[3].layer, 2);
    EXPECT_DOUBLE_EQ(table[3].vp, 100000.0);
}

// A single bad row refuses the whole file, even with good rows on both sides of it, and the
// caller's table must not take over the good row already read.
TEST(LayerTableFile, BadRowRefusesTheFileNamingLineAndLayer) {
    struct Case {
        const char* row;
        const char* named; // what the refusal says after "<path>: line 3"
    };
    // There are two kinds of refusal. A row whose three values parse but lie out of range is named
    // by layer and value, and nan and inf belong here because they parse as numbers. A row that
    // does not parse is quoted whole. The value is printed from the number, not from its text, so
    // 2e5 shows as 200000.
    const Case cases[] = {
        {"4 nan 2500", ": layer 4: velocity = nan is refused"},
        {"4 1e300 2500", ": layer 4: velocity = 1e+300 is refused"},
        {"4 3.5e38 2500", ": layer 4: velocity = 3.5e+38 is refused"}, // beyond single precision
        {"4 -5 2500", ": layer 4: velocity = -5 is refused"},
        {"4 0 2500", ": layer 4: velocity = 0 is refused"},
        {"5 3000 inf", ": layer 5: density = inf is refused"},
        {"5 3000 -inf", ": layer 5: density = -inf is refused"},
        {"5 3000 2e5", ": layer 5: density = 200000 is refused"},
        {"abc", ": \"abc\" is not a layer row"},
        {"x 1 2", ": \"x 1 2\" is not a layer row"},
        {"9 100", ": \"9 100\" is not a layer row"},
        {"10.5 1 2", ": \"10.5 1 2\" is not a layer row"},
        {"12 1,5 2", ": \"12 1,5 2\" is not a layer row"},
        {"+-4 1 2", ": \"+-4 1 2\" is not a layer row"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("implayers.txt");
        write_text_file(path, std::string("1\t2200.00\t2100.00\n# note\n") + c.row + "\n2\t2800.00\t2350.00\n");
        LayerTable table = {{1, 2.0, 3.0}};
        std::string error;
        EXPECT_FALSE(load_layer_table(table, path, &error)) << c.row;
        // rfind with position 0 can match only at the start, so this is a "begins with" check that
        // leaves the rest of the message free.
        EXPECT_EQ(error.rfind(path + ": line 3" + c.named, 0), 0u) << error;
        ASSERT_EQ(table.size(), 1u) << "the table stays as it was";
        EXPECT_DOUBLE_EQ(table[0].vp, 2.0);
    }
}

// The error argument is left out here: a caller that needs only the result may omit it.
TEST(LayerTableFile, MissingFileLeavesTableAsItWas) {
    TempDir dir;
    LayerTable table = {{1, 2.0, 3.0}};
    EXPECT_FALSE(load_layer_table(table, dir.file("missing.txt")));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_DOUBLE_EQ(table[0].vp, 2.0);
}

// The temporary folder exists but the folder below it does not, so the writer must not create
// folders on the way. Success is the empty string; a failure is the path followed by the system's
// own error text.
TEST(LayerTableFile, SaveThatCannotCreateNamesTheFile) {
    TempDir dir;
    const std::string path = dir.file("missing_dir/implayers.txt");
    const std::string error = save_layer_table(default_layer_table(), path);
    EXPECT_EQ(error, path + ": No such file or directory");
}

// With no file to read, each slot keeps its default. Slots are indexed directly by number, from 1
// up to and including 200.
TEST(LayerSlots, DefaultsFollowTheSlotNumber) {
    TempDir dir;
    const LayerSlots slots = read_layer_slots(dir.file("missing.txt"));
    struct Expected {
        int slot;
        double vp;
        double density;
    };
    // Neighbouring slots among 1 to 7 differ in velocity or density, so a table shifted by one
    // slot would fail.
    const Expected expected[] = {{1, 3000, 2700}, {2, 3000, 2000}, {3, 3000, 2500}, {4, 2000, 2700},
                                 {5, 3000, 2500}, {6, 3000, 2200}, {7, 3000, 2700}, {200, 3000, 2000}};
    for (const Expected& e : expected) {
        EXPECT_DOUBLE_EQ(slots.vp[e.slot], e.vp) << "slot " << e.slot;
        EXPECT_DOUBLE_EQ(slots.density[e.slot], e.density) << "slot " << e.slot;
    }
}

// A slot is the running number of the rows that scan, not the layer in the first column: layer 5
// goes to slot 1 and layer 3 to slot 2. Skipped or unreadable lines use up no slot, so slot 3
// keeps its default after "bad line".
TEST(LayerSlots, RowsFillSlotsInFileOrderWhateverTheirLayerNumber) {
    TempDir dir;
    write_text_file(dir.file("implayers.txt"),
                    "5\t2500.00\t2300.00\n"
                    "#3\t1.00\t1.00\n"
                    "\r\n"
                    "\n"
                    " \n" // a blank is no skip mark, but scans nothing either
                    "3\t3100.50\t2450.1\r\n"
                    "bad line\n");
    const LayerSlots slots = read_layer_slots(dir.file("implayers.txt"));
    EXPECT_DOUBLE_EQ(slots.vp[1], 2500.0);
    EXPECT_DOUBLE_EQ(slots.density[1], 2300.0);
    EXPECT_DOUBLE_EQ(slots.vp[2], 3100.5);
    // Values pass through single precision.
    EXPECT_DOUBLE_EQ(slots.density[2], static_cast<double>(2450.1f));
    // The nearest single-precision value is 2450.10009765625, so this fails if the reader ever
    // keeps the full double.
    EXPECT_NE(slots.density[2], 2450.1);
    EXPECT_DOUBLE_EQ(slots.vp[3], 3000.0); // default of slot 3
    EXPECT_DOUBLE_EQ(slots.density[3], 2500.0);
}

// Row i has velocity 1000 + i, so each value tells which row filled a slot. Rows 201 to 205 have
// no slot and must be left unread, not written past the end.
TEST(LayerSlots, ReadingStopsAfterSlot200) {
    TempDir dir;
    std::string text;
    for (int i = 1; i <= 205; ++i) {
        text += std::to_string(i) + "\t" + std::to_string(1000 + i) + ".00\t2000.00\n";
    }
    write_text_file(dir.file("implayers.txt"), text);
    const LayerSlots slots = read_layer_slots(dir.file("implayers.txt"));
    EXPECT_DOUBLE_EQ(slots.vp[1], 1001.0);
    EXPECT_DOUBLE_EQ(slots.vp[200], 1200.0);
}

// A piece is judged by its own first character, so only the first piece of a long comment is
// recognised as one. Here "#" and 125 x make 126 characters, and the "1" is the 127th and stays
// with the comment.
TEST(LayerSlots, LongLineIsReadInPiecesOf127Characters) {
    TempDir dir;
    // A 131-character comment: its last characters " 2 3" arrive as a piece of their own, which
    // scans only two numbers; the next line fills slot 1.
    write_text_file(dir.file("implayers.txt"), "#" + std::string(125, 'x') + "1 2 3\n4 4100 2600\n");
    const LayerSlots slots = read_layer_slots(dir.file("implayers.txt"));
    EXPECT_DOUBLE_EQ(slots.vp[1], 4100.0);
    // A comment line whose 128th character starts a row: that piece fills a slot.
    write_text_file(dir.file("implayers2.txt"), "#" + std::string(126, 'x') + "1 2 3\n4 4100 2600\n");
    // With one x more, the comment piece ends just before "1 2 3". That piece scans as layer 1,
    // velocity 2, density 3 and takes slot 1, which moves the real row to slot 2.
    const LayerSlots split = read_layer_slots(dir.file("implayers2.txt"));
    EXPECT_DOUBLE_EQ(split.vp[1], 2.0);
    EXPECT_DOUBLE_EQ(split.vp[2], 4100.0);
}

// The whole text must be one number. Blanks around it are allowed, but words, a decimal comma or a
// second number after it are not. 1e999 is refused because it overflows a double.
TEST(PositiveValue, AcceptsOnlyWholeFinitePositiveNumbers) {
    struct Case {
        const char* text;
        bool accepted;
        double value;
    };
    const Case cases[] = {
        {"3000", true, 3000.0}, {" 2500.5 ", true, 2500.5}, {"1e3", true, 1000.0}, {"0.01", true, 0.01},
        {"0", false, 0},        {"-5", false, 0},           {"", false, 0},        {"   ", false, 0},
        {"abc", false, 0},      {"12abc", false, 0},        {"3,5", false, 0},     {"nan", false, 0},
        {"inf", false, 0},      {"1e999", false, 0},        {"12 13", false, 0},
    };
    for (const Case& c : cases) {
        // The -1 can come from no accepted text, so finding it again proves that a refusal leaves
        // the caller's value untouched.
        double value = -1.0;
        EXPECT_EQ(parse_positive_value(c.text, value), c.accepted) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(value, c.accepted ? c.value : -1.0) << '"' << c.text << '"';
    }
}

} // namespace

// The result points into the table passed in, as the address comparison shows, so it must not be
// used after that table is resized or destroyed. Of two rows for layer 4 the earlier wins, and the
// 9999 row is never reached.
TEST(LayerTableRows, FirstRowOfALayerOrNone) {
    const LayerTable table = {{3, 2800.0, 2300.0}, {4, 3000.0, 2400.0}, {4, 9999.0, 9999.0}};
    ASSERT_NE(find_layer_row(table, 4), nullptr);
    EXPECT_EQ(find_layer_row(table, 4), &table[1]) << "the first of two rows";
    EXPECT_EQ(find_layer_row(table, 7), nullptr);
    EXPECT_EQ(find_layer_row(LayerTable{}, 3), nullptr);
}
