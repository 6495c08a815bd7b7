// The window host over the viewer's logic.
#include "viewer/platform/app_host.h"

#include <cstdio>
#include <new>

namespace tessik {

// Forwards window events to the viewer's logic, handing over the one application state and, where
// the logic may have to act on the window, the platform. Painting and commands do more: a paint
// also brings the title and the published summary up to date, and a command is followed by saving
// changed settings. The well-log handlers share one geometry: the resize handler updates it, and
// painting and pointer moves work on the same object.
void AppHost::paint_main(cairo_t* cr, int width, int height) {
    const std::string title_before = window_title(app_);
    try {
        paint(app_, cr, width, height);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tessikseis: out of memory while drawing; the picture is incomplete\n");
    }
    // A result file found missing by this paint takes "Ready" out of the title.
    const std::string title_after = window_title(app_);
    if (title_after != title_before) {
        platform_.set_title(title_after);
    }
    const std::string summary = paint_summary_text(app_);
    // The stored copy starts empty, so a first summary that is empty is not published; after that,
    // repeated paints with the same result publish nothing.
    if (summary != published_summary_) {
        platform_.publish_paint_summary(summary);
        published_summary_ = summary;
    }
}

void AppHost::command(int id) {
    // No exception may cross the toolkit's C frames: an allocation that fails in a command is told
    // and the viewer goes on with what it had.
    try {
        handle_command(app_, platform_, id);
    } catch (const std::bad_alloc&) {
        platform_.message_box("There is not enough memory for this step; it was not done.", "Seismic Viewer",
                              MessageIcon::error);
    }
    // Reached after a failed command too, because the handler above swallows the exception. The
    // pointer stays null until a store is given, and then nothing is saved.
    if (settings_ != nullptr) {
        settings_->save_if_changed(app_.view, platform_.window_place());
    }
}

bool AppHost::request_close() { return tessik::request_close(app_, platform_); }

void AppHost::pointer_down(int x, int y, bool shift) { on_left_down(app_, platform_, x, y, shift); }

void AppHost::pointer_up(int, int) { on_left_up(app_, platform_); }

void AppHost::pointer_double_click(int x, int y) { on_double_click(app_, platform_, x, y); }

void AppHost::pointer_move(int x, int y) { on_pointer_move(app_, platform_, x, y); }

void AppHost::pointer_wheel(int x, int y, int delta, bool ctrl, bool shift) {
    on_wheel(app_, platform_, delta, x, y, ctrl, shift);
}

void AppHost::key_down(HostKey key, bool shift) {
    if (key == HostKey::left) {
        on_trace_key(app_, platform_, TraceKey::left, shift);
    } else if (key == HostKey::right) {
        on_trace_key(app_, platform_, TraceKey::right, shift);
    }
}

std::vector<MenuItem> AppHost::context_menu_at(int x, int y) {
    std::optional<std::vector<MenuItem>> items = context_menu_request(app_, x, y);
    // No menu and a menu without entries look the same to the caller: both are an empty list.
    return items ? *items : std::vector<MenuItem>{};
}

void AppHost::paint_well_log(cairo_t* cr, int width, int height) {
    SectionScene scene = make_scene(app_);
    tessik::paint_well_log(cr, width, height, scene, well_log_geometry_);
}

void AppHost::well_log_resized(int, int height) {
    // Only the height matters to the geometry; it is updated before the repaint is asked for, so
    // that paint works with the new size.
    resize_well_log(well_log_geometry_, height);
    platform_.well_log_invalidate();
}

void AppHost::well_log_pointer_move(int, int y) {
    WellLogRepaint repaint = move_well_log_pointer(app_.view, well_log_geometry_, y);
    // The two flags are independent: one move may repaint the strip, the main window, both or
    // neither.
    if (repaint.strip) {
        platform_.well_log_invalidate();
    }
    if (repaint.main_window) {
        platform_.invalidate(false);
    }
}

std::vector<MenuItem> AppHost::well_log_context_menu() { return well_log_context_items(app_.view); }

void AppHost::well_log_command(int id) {
    if (id != cmd::show_depth_on_trace) {
        return; // the strip's menu has this one command
    }
    handle_command(app_, platform_, id);
}

// Hidden, not destroyed: the section markers go with the next paint.
void AppHost::well_log_closed() { on_well_log_hidden(app_, platform_); }

std::vector<LayerRowText> AppHost::layer_rows() {
    std::vector<LayerRowText> rows(app_.layers.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (int col = 0; col < 3; ++col) {
            // Column indices run from 0 to 2, so each row must have at least three cells.
            rows[row].cells[col] = layer_cell_text(app_.layers, static_cast<int>(row), col);
        }
    }
    return rows;
}

bool AppHost::layer_table_editing() { return app_.layer_editor.open; }

std::optional<std::string> AppHost::layer_begin_edit(int row, int column) {
    std::string text;
    // An empty optional means that no edit began. An empty string is different: the edit is open
    // on a cell without text.
    if (!layer_table_start_edit(app_, row, column, &text)) {
        return std::nullopt;
    }
    return text;
}

LayerEditOutcome AppHost::layer_commit(const std::string& typed) { return layer_table_commit(app_, platform_, typed); }

LayerEditOutcome AppHost::layer_cancel() { return layer_table_cancel(app_); }

LayerEditOutcome AppHost::layer_tab(const std::string& typed, bool backwards) {
    return layer_table_tab(app_, platform_, typed, backwards);
}

} // namespace tessik
