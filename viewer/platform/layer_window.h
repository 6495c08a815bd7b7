// The layer property table window: a three-column list of the layers with in-place editing of Vp
// and density, every step of the editing decided by the viewer's logic.
#pragma once

#include <string>

#include <gtk/gtk.h>

#include "viewer/core/platform.h"
#include "viewer/platform/window_host.h"
#include "viewer/shell/layer_editor.h"

namespace tessik {

inline constexpr const char* kLayerWindowTitle = "Seismic Simulation: DEM Layer Properties (Vp & Density)";
inline constexpr int kLayerColumnWidth = 140;  // pixels, each of the three columns at least
inline constexpr int kLayerWindowHeight = 300; // pixels, at start

class LayerTableWindow {
public:
    // Menu checks go to platform, every editing step to host; owner is the main window.
    LayerTableWindow(Platform& platform, WindowHost& host, GtkWindow* owner);
    ~LayerTableWindow();
    LayerTableWindow(const LayerTableWindow&) = delete;
    LayerTableWindow& operator=(const LayerTableWindow&) = delete;

    GtkWidget* window() const { return window_; }
    GtkWidget* tree_view() const { return view_; }
    bool visible() const;
    void show(bool visible, bool take_focus = true);
    void raise(); // above the main window, without taking the focus
    // Moves the window beside the main window's rectangle inside the work area: right of it, else
    // left of it, else into the main window's bottom right corner.
    void place_beside(const GdkRectangle& work_area, const GdkRectangle& main);
    void close();                           // hidden, as by its close button; the menu item shows it again
    void reload();                          // every row from the logic's table
    void forget_widgets();                  // the owner was destroyed and took this window with it
    void forget_host() { host_ = nullptr; } // the host is gone: events are no longer handed on

    // Event plumbing (public for the C callbacks).
    bool on_double_click(GdkEventButton* event);
    void on_editing_started(GtkCellEditable* editable, int column);
    bool on_editor_key(GdkEventKey* event);
    void on_editor_focus_out();
    void on_hidden();
    void open_pending_editor();

private:
    void start_editor(int row, int column, const std::string& text);
    void finish_editor();
    void show_outcome(const LayerEditOutcome& outcome);
    void set_cell_text(int row, int column, const std::string& text);

    Platform& platform_;
    WindowHost* host_ = nullptr;
    GtkWidget* window_ = nullptr;
    GtkWidget* view_ = nullptr;
    GtkListStore* store_ = nullptr;
    GtkCellRenderer* renderers_[3] = {};
    GtkTreeViewColumn* columns_[3] = {};
    GtkWidget* editor_ = nullptr;   // the open in-place editor (a GtkEntry), referenced
    std::string editor_start_text_; // text the editor opened with
    int pending_row_ = -1;          // a Tab move waits for the old editor to go
    int pending_column_ = -1;
};

} // namespace tessik
