// In-place editing of the layer table's Vp and density cells.
#include "viewer/shell/layer_editor.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "exchange/number_text.h"

namespace tessik {

namespace {

// Only columns 1 (Vp) and 2 (density) can be edited; column 0 holds the layer label. A true result
// also means that row is a safe index into table, and an empty table gives false for every row.
bool valid_cell(const LayerTable& table, int row, int col) {
    return row >= 0 && row < static_cast<int>(table.size()) && (col == 1 || col == 2);
}

std::string fixed2(double v) {
    std::string s;
    append_fixed(s, v, 2);
    return s;
}

// The cell that Tab (or Shift+Tab) moves to from (row, col), or -1, -1.
void next_cell(const LayerTable& table, int row, int col, bool backwards, int* next_row, int* next_col) {
    *next_row = -1;
    *next_col = -1;
    const int rows = static_cast<int>(table.size());
    // With three rows, Tab goes from (0, 1) to (0, 2) and then to (1, 1); from (2, 2) the result
    // stays -1, -1, so there is no next cell.
    if (!backwards) {
        if (col == 1) {
            *next_row = row;
            *next_col = 2;
        } else if (row + 1 < rows) {
            *next_row = row + 1;
            *next_col = 1;
        }
    } else {
        if (col == 2) {
            *next_row = row;
            *next_col = 1;
        } else if (row > 0) {
            *next_row = row - 1;
            *next_col = 2;
        } else {
            *next_row = row; // the first Vp cell opens again on itself
            *next_col = 1;
        }
    }
}

const char* column_name(int col) { return col == 1 ? "Vp" : "Density"; }

} // namespace

// A row outside the table gives an empty text. Any column other than 0 and 1 reads the density, so
// callers check the column themselves.
std::string layer_cell_text(const LayerTable& table, int row, int col) {
    if (row < 0 || row >= static_cast<int>(table.size())) {
        return {};
    }
    const LayerProperty& p = table[static_cast<std::size_t>(row)];
    if (col == 0) {
        return "Layer " + std::to_string(p.layer);
    }
    return fixed2(col == 1 ? p.vp : p.density);
}

bool start_layer_edit(LayerEditor& editor, const LayerTable& table, int row, int col, std::string* text) {
    if (editor.in_progress || !valid_cell(table, row, col)) {
        return false;
    }
    editor.row = row;
    editor.col = col;
    editor.open = true;
    // text may be null; it is filled only when the edit opens.
    if (text) {
        *text = layer_cell_text(table, row, col);
    }
    return true;
}

LayerEditOutcome commit_layer_edit(LayerEditor& editor, LayerTable& table, const std::string& text) {
    LayerEditOutcome out;
    if (editor.in_progress || !editor.open) {
        return out;
    }
    editor.in_progress = true;
    // Closed before the text is judged, so a refused value also ends the edit. Row and col keep
    // their values here, whereas cancel resets them to -1.
    editor.open = false;
    out.acted = true;
    out.row = editor.row;
    out.col = editor.col;
    // The value is parsed from this cut text, so characters after the 127th have no effect. When
    // it is accepted, the cell text stays as typed.
    out.cell_text = text.substr(0, 127);
    // If the table no longer has the row, the edit still closes, with nothing stored and no
    // message.
    if (valid_cell(table, editor.row, editor.col)) {
        double value = 0.0;
        if (parse_positive_value(out.cell_text, value)) {
            LayerProperty& p = table[static_cast<std::size_t>(editor.row)];
            (editor.col == 1 ? p.vp : p.density) = value;
            out.stored = true;
        } else {
            out.refused = true;
            // The table was not changed, so this is the old value, which the message below quotes
            // as well.
            out.cell_text = layer_cell_text(table, editor.row, editor.col);
            const LayerProperty& p = table[static_cast<std::size_t>(editor.row)];
            out.message = std::string(column_name(editor.col)) + " of layer " + std::to_string(p.layer) +
                          " must be a positive number; \"" + text.substr(0, 127) +
                          "\" was not accepted and the value stays " + out.cell_text + ".";
        }
    }
    editor.in_progress = false;
    return out;
}

LayerEditOutcome cancel_layer_edit(LayerEditor& editor, const LayerTable& table) {
    LayerEditOutcome out;
    if (editor.in_progress || !editor.open) {
        return out;
    }
    editor.in_progress = true;
    out.acted = true;
    out.row = editor.row;
    out.col = editor.col;
    // Must be read before row and col are reset, or the text would come back empty.
    out.cell_text = layer_cell_text(table, editor.row, editor.col);
    editor.row = -1;
    editor.col = -1;
    editor.open = false;
    editor.in_progress = false;
    return out;
}

LayerEditOutcome tab_layer_edit(LayerEditor& editor, LayerTable& table, const std::string& text, bool backwards) {
    LayerEditOutcome out = commit_layer_edit(editor, table, text);
    // A refused text still moves on, because acted is set either way. Only the target is reported;
    // opening it takes another start_layer_edit.
    if (out.acted && out.row >= 0 && out.row < static_cast<int>(table.size())) {
        next_cell(table, out.row, out.col, backwards, &out.next_row, &out.next_col);
    }
    return out;
}

} // namespace tessik
