// The in-place editor of the layer property table: which cell is edited, commit, cancel and the
// Tab moves, over rows and columns (column 1 Vp, column 2 density; column 0 is the layer name).
#pragma once

#include <string>

#include "model/layer_table.h"

namespace tessik {

struct LayerEditor {
    int row = -1;             // row being edited, -1 when none
    int col = -1;             // 1 Vp, 2 density, -1 when none
    bool open = false;        // an editor exists
    bool in_progress = false; // a commit or cancel is under way: the editor's focus loss is ignored
};

// The three cell texts of a row: "Layer %d", "%.2f" of Vp, "%.2f" of the density.
std::string layer_cell_text(const LayerTable& table, int row, int col);

// A double click on (row, col): opens the editor on a Vp or density cell of an existing row.
// Returns false (nothing opened) on the layer column or below the last row; else *text is the
// cell's current text to put in the editor, all of it selected.
bool start_layer_edit(LayerEditor& editor, const LayerTable& table, int row, int col, std::string* text);

// What the table window must do after a commit, a cancel or a Tab.
struct LayerEditOutcome {
    bool acted = false; // false: nothing happened (no editor, or one in progress)
    int row = -1;       // the cell that was edited
    int col = -1;
    std::string cell_text; // text to show in that cell
    bool stored = false;   // a value was stored in the table
    bool refused = false;  // the text was not a positive number; message says why
    std::string message;   // for the user (a refusal or a failed save)
    int next_row = -1;     // a Tab move: the cell to open the editor on next, -1 for none
    int next_col = -1;
};

// Enter or focus loss with the editor's text: stores a positive number in the table. Text that is
// not a positive number is refused: the cell shows its previous value again.
LayerEditOutcome commit_layer_edit(LayerEditor& editor, LayerTable& table, const std::string& text);

// Escape: the cell shows its stored value again, the table is unchanged.
LayerEditOutcome cancel_layer_edit(LayerEditor& editor, const LayerTable& table);

// Tab (Shift+Tab with backwards): commits, then names the next cell: forward Vp -> density ->
// next row's Vp; backwards density -> Vp -> previous row's density, and the first Vp stays put.
LayerEditOutcome tab_layer_edit(LayerEditor& editor, LayerTable& table, const std::string& text, bool backwards);

} // namespace tessik
