// What the GTK windows hand on to the viewer's logic: paints, pointer and key input, commands and
// the layer table editing. The windows decide nothing themselves; the host decides everything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <cairo.h>

#include "viewer/shell/commands.h"
#include "viewer/shell/layer_editor.h"

namespace tessik {

// Keys the main window passes on; everything else stays with the toolkit.
enum class HostKey { left, right, other };

// One row of the layer property table as shown: "Layer %d", "%.2f", "%.2f".
struct LayerRowText {
    std::string cells[3];
};

struct WindowHost {
    virtual ~WindowHost() = default;

    // Main window.
    virtual void paint_main(cairo_t* cr, int width, int height) = 0;
    virtual void command(int id) = 0;
    virtual bool request_close() = 0;                        // true: the window may close now
    virtual void pointer_down(int x, int y, bool shift) = 0; // left button
    virtual void pointer_up(int x, int y) = 0;
    virtual void pointer_double_click(int x, int y) = 0;
    virtual void pointer_move(int x, int y) = 0;
    virtual void pointer_wheel(int x, int y, int delta, bool ctrl, bool shift) = 0; // client x, y
    virtual void key_down(HostKey key, bool shift) = 0;
    // Items of the context menu at a client point; empty when the point lies outside the plot.
    virtual std::vector<MenuItem> context_menu_at(int x, int y) = 0;

    // Well-log window.
    virtual void paint_well_log(cairo_t* cr, int width, int height) = 0;
    virtual void well_log_resized(int width, int height) = 0;
    virtual void well_log_pointer_move(int x, int y) = 0;
    virtual std::vector<MenuItem> well_log_context_menu() = 0;
    virtual void well_log_command(int id) = 0;
    virtual void well_log_closed() = 0;

    // Layer property table window.
    virtual std::vector<LayerRowText> layer_rows() = 0;
    virtual bool layer_table_editing() = 0; // an in-place editor is open
    // Double click on a cell: the text the editor starts with, or nothing when the cell is not
    // editable (layer column, below the last row).
    virtual std::optional<std::string> layer_begin_edit(int row, int column) = 0;
    virtual LayerEditOutcome layer_commit(const std::string& typed) = 0;              // Enter, focus loss
    virtual LayerEditOutcome layer_cancel() = 0;                                      // Escape
    virtual LayerEditOutcome layer_tab(const std::string& typed, bool backwards) = 0; // Tab, Shift+Tab
};

} // namespace tessik
