// The layer table's in-place editor: start, commit, cancel, Tab moves, refusals and saving.
#include <filesystem>

#include "shell_fixture.h"

namespace {

// Rows count from 0 and layers from 1, so row 1 holds layer 2 with Vp 2800 and density 2350.
LayerTable three_rows() { return {{1, 2200.0, 2100.0}, {2, 2800.0, 2350.0}, {3, 3500.0, 2500.0}}; }

} // namespace

TEST(LayerEditor, StartsOnlyOnValueCellsOfExistingRows) {
    const LayerTable t = three_rows();
    // Column 0 is the layer's name and can't be edited; columns 1 and 2 hold Vp and density. Row
    // 3, row -1 and column 3 lie just outside the table.
    const struct {
        int row, col;
        bool opens;
    } cases[] = {{0, 1, true}, {2, 2, true}, {0, 0, false}, {3, 1, false}, {-1, 1, false}, {1, 3, false}};
    for (const auto& c : cases) {
        LayerEditor e;
        std::string text;
        EXPECT_EQ(start_layer_edit(e, t, c.row, c.col, &text), c.opens) << c.row << "," << c.col;
        EXPECT_EQ(e.open, c.opens);
    }
    LayerEditor e;
    std::string text;
    start_layer_edit(e, t, 1, 2, &text);
    // Stored values are shown with two decimals when the editor opens.
    EXPECT_EQ(text, "2350.00");
    EXPECT_EQ(layer_cell_text(t, 2, 0), "Layer 3");
}

TEST(LayerEditor, CommitStoresAsTypedAndRefusesWhatIsNotAPositiveNumber) {
    // An accepted text stays in the cell as typed, blanks included, while a refused one gives way
    // to the stored value. The whole text must be a number: "12abc" is refused and not read as 12,
    // and "nan" is refused because it is not greater than zero.
    const struct {
        const char* typed;
        bool stored;
        const char* cell;
        double vp;
    } cases[] = {
        {"3000", true, "3000", 3000.0},  {" 3000.5 ", true, " 3000.5 ", 3000.5}, {"abc", false, "2800.00", 2800.0},
        {"0", false, "2800.00", 2800.0}, {"-5", false, "2800.00", 2800.0},       {"12abc", false, "2800.00", 2800.0},
        {"", false, "2800.00", 2800.0},  {"nan", false, "2800.00", 2800.0},
    };
    for (const auto& c : cases) {
        LayerTable t = three_rows();
        LayerEditor e;
        start_layer_edit(e, t, 1, 1, nullptr);
        const LayerEditOutcome out = commit_layer_edit(e, t, c.typed);
        // A refusal counts as acted too: the commit was handled and the editor closes either way,
        // so the user must open the cell again.
        EXPECT_TRUE(out.acted);
        EXPECT_EQ(out.stored, c.stored) << c.typed;
        EXPECT_EQ(out.refused, !c.stored) << c.typed;
        EXPECT_EQ(out.cell_text, c.cell) << c.typed;
        EXPECT_DOUBLE_EQ(t[1].vp, c.vp) << c.typed;
        if (!c.stored) {
            // Row 1 is named as layer 2, the number the user sees in the table.
            EXPECT_NE(out.message.find("Vp of layer 2"), std::string::npos);
        }
        EXPECT_FALSE(e.open);
    }
}

TEST(LayerEditor, SecondCommitAndFocusLossDuringCommitDoNothing) {
    LayerTable t = three_rows();
    LayerEditor e;
    start_layer_edit(e, t, 0, 2, nullptr);
    EXPECT_TRUE(commit_layer_edit(e, t, "2000").acted);
    // Committing can be asked for twice for one edit, so a closed editor must ignore the call.
    // Otherwise the 1 would overwrite the 2000 just stored.
    EXPECT_FALSE(commit_layer_edit(e, t, "1").acted) << "the editor is gone";
    start_layer_edit(e, t, 0, 2, nullptr);
    e.in_progress = true; // focus lost while the editor is being destroyed
    EXPECT_FALSE(commit_layer_edit(e, t, "1").acted);
    EXPECT_DOUBLE_EQ(t[0].density, 2000.0);
}

TEST(LayerEditor, CancelRestoresTheStoredText) {
    LayerTable t = three_rows();
    LayerEditor e;
    start_layer_edit(e, t, 2, 1, nullptr);
    const LayerEditOutcome out = cancel_layer_edit(e, t);
    EXPECT_EQ(out.cell_text, "3500.00");
    // Row -1 marks that no cell is being edited.
    EXPECT_EQ(e.row, -1);
    EXPECT_FALSE(e.open);
    EXPECT_DOUBLE_EQ(t[2].vp, 3500.0);
}

TEST(LayerEditor, TabMoves) {
    // Tab goes from Vp to density and on to the next row's Vp, and backwards the same way in
    // reverse: from row 1, column 1, back to row 0, column 2. The two ends differ: forwards gives
    // -1, -1, backwards stays on the cell.
    const struct {
        int row, col;
        bool backwards;
        int next_row, next_col;
    } cases[] = {
        {0, 1, false, 0, 2}, {0, 2, false, 1, 1}, {2, 2, false, -1, -1}, // last density: no new editor
        {1, 2, true, 1, 1},  {1, 1, true, 0, 2},  {0, 1, true, 0, 1},    // first Vp: the same cell again
    };
    for (const auto& c : cases) {
        LayerTable t = three_rows();
        LayerEditor e;
        start_layer_edit(e, t, c.row, c.col, nullptr);
        const LayerEditOutcome out = tab_layer_edit(e, t, "1234", c.backwards);
        // The move also commits the typed text, even where no further cell opens.
        EXPECT_TRUE(out.stored);
        EXPECT_EQ(out.next_row, c.next_row) << c.row << "," << c.col << (c.backwards ? " back" : "");
        EXPECT_EQ(out.next_col, c.next_col) << c.row << "," << c.col << (c.backwards ? " back" : "");
    }
}

TEST_F(ShellTest, CommitSavesTheFileAndMakesCurrentResultsStale) {
    start();
    app.view.results_valid = true;
    std::string text;
    ASSERT_TRUE(layer_table_start_edit(app, 0, 1, &text));
    EXPECT_EQ(text, "2200.00");
    const LayerEditOutcome out = layer_table_commit(app, platform, "3000");
    EXPECT_EQ(out.cell_text, "3000");
    // The first line is 1 + 1 + 7 + 1 + 7 + 1 = 18 characters long. The file gets the value with
    // two decimals, although the cell keeps "3000" as typed.
    EXPECT_EQ(dir.read("seismicprocessing/implayers.txt").substr(0, 18), "1\t3000.00\t2100.00\n");
    // Results computed with the old Vp no longer fit the model, so the commit also repaints the
    // window and updates the title.
    EXPECT_FALSE(app.view.results_valid);
    EXPECT_TRUE(platform.called("invalidate 1"));
    EXPECT_NE(platform.title.find("Model Modified / Processing Required"), std::string::npos);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ShellTest, RefusedTextLeavesTheFileAndTellsTheUser) {
    start();
    // Set to true so that a refused edit which still marked the results stale would be noticed.
    app.view.results_valid = true;
    const std::string before = dir.read("seismicprocessing/implayers.txt");
    // Row 4 is layer 5 in the message, and column 2 is its density.
    layer_table_start_edit(app, 4, 2, nullptr);
    const LayerEditOutcome out = layer_table_commit(app, platform, "heavy");
    EXPECT_TRUE(out.refused);
    EXPECT_EQ(out.cell_text, "2100.00");
    EXPECT_EQ(dir.read("seismicprocessing/implayers.txt"), before);
    EXPECT_TRUE(app.view.results_valid);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("Density of layer 5"), std::string::npos);
}

TEST_F(ShellTest, EscapeLeavesTheFileUntouched) {
    start();
    const std::string before = dir.read("seismicprocessing/implayers.txt");
    layer_table_start_edit(app, 0, 1, nullptr);
    EXPECT_EQ(layer_table_cancel(app).cell_text, "2200.00");
    EXPECT_EQ(dir.read("seismicprocessing/implayers.txt"), before);
}

TEST_F(ShellTest, FailedSaveIsReportedAndTheEditStaysInMemory) {
    start();
    std::filesystem::remove(dir.file("seismicprocessing/implayers.txt"));
    // A directory under the file's name makes the write fail whatever the user's permissions are.
    // It is put there after start(), when the table is already in memory.
    std::filesystem::create_directory(dir.file("seismicprocessing/implayers.txt"));
    layer_table_start_edit(app, 0, 1, nullptr);
    const LayerEditOutcome out = layer_table_tab(app, platform, "3100", false);
    EXPECT_TRUE(out.stored);
    // The failed save does not stop the Tab move: the new value is kept in the table, the density
    // cell comes next, and the message names the file.
    EXPECT_EQ(out.next_col, 2);
    EXPECT_DOUBLE_EQ(app.layers[0].vp, 3100.0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("implayers.txt"), std::string::npos);
}
