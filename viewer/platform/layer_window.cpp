// The layer property table window on a GtkTreeView with in-place cell editors.
#include "viewer/platform/layer_window.h"

#include <algorithm>

#include "viewer/shell/commands.h"

namespace tessik {

namespace {

// Shows the host's layer rows as text in a three-column list and lets a double click open an
// editor on one cell. The list store holds display strings only: typed text goes to the host, and
// the cell text in the outcome it returns is what the list then shows. An edit runs from
// layer_begin_edit through start_editor to the editing-started signal, where the entry is kept in
// editor_, and ends in finish_editor. The free functions here are C callbacks that get the window
// object as user data and forward to it.
constexpr const char* kColumnTitles[3] = {"Layer (from base)", "Vp (m/s)", "Density (kg/m\xC2\xB3)"};

LayerTableWindow* window_of(gpointer data) { return static_cast<LayerTableWindow*>(data); }

gboolean on_view_button(GtkWidget*, GdkEventButton* event, gpointer data) {
    return window_of(data)->on_double_click(event) ? TRUE : FALSE;
}

void on_editing_started(GtkCellRenderer* renderer, GtkCellEditable* editable, gchar*, gpointer data) {
    int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), "tessik-column"));
    window_of(data)->on_editing_started(editable, column);
}

gboolean on_editor_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    return window_of(data)->on_editor_key(event) ? TRUE : FALSE;
}

gboolean on_editor_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
    window_of(data)->on_editor_focus_out();
    // FALSE lets the entry's own focus-out handling run as well.
    return FALSE;
}

// A close request (the title bar's button, the window's own Close button) only hides the window.
gboolean on_window_delete(GtkWidget*, GdkEvent*, gpointer data) {
    window_of(data)->close();
    // TRUE stops GTK's default handling, which would destroy the window and its widgets; hidden,
    // it can be shown again.
    return TRUE;
}

void on_close_clicked(GtkButton*, gpointer data) { window_of(data)->close(); }

// The width a column needs for its whole header: the title's text and the header button's padding.
int header_width(GtkWidget* view, const char* title) {
    // The layout takes the view's font, so the result follows the theme: a title 120 pixels wide
    // gives 148.
    PangoLayout* layout = gtk_widget_create_pango_layout(view, title);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return width + 28;
}

// The window is destroyed with its owner, so the pointers must be cleared for later calls to
// return early.
void on_window_destroy(GtkWidget*, gpointer data) { window_of(data)->forget_widgets(); }

gboolean open_pending_editor(gpointer data) {
    window_of(data)->open_pending_editor();
    return G_SOURCE_REMOVE;
}

} // namespace

// Builds the window without showing it. The closing reload() asks the host for its rows, so the
// host must be able to answer layer_rows() by then.
LayerTableWindow::LayerTableWindow(Platform& platform, WindowHost& host, GtkWindow* owner)
    : platform_(platform), host_(&host) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), kLayerWindowTitle);
    gtk_window_set_transient_for(GTK_WINDOW(window_), owner);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window_), TRUE);
    gtk_window_move(GTK_WINDOW(window_), 100, 600);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_window_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroy), this);

    // This reference belongs to the object; the view takes its own. The store therefore outlives
    // the view and is released in the destructor.
    store_ = gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    view_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_));
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view_), GTK_TREE_VIEW_GRID_LINES_BOTH);
    int table_width = 0;
    for (int column = 0; column < 3; ++column) {
        GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
        // Cells stay non-editable at rest, or GTK would open editors by itself without
        // layer_begin_edit being asked. start_editor switches this on for a single call.
        g_object_set(renderer, "xalign", 0.0, "editable", FALSE, nullptr);
        g_object_set_data(G_OBJECT(renderer), "tessik-column", GINT_TO_POINTER(column));
        // The tessik:: qualifier picks the free callback; the bare name would find the member
        // function.
        g_signal_connect(renderer, "editing-started", G_CALLBACK(tessik::on_editing_started), this);
        GtkTreeViewColumn* view_column =
            gtk_tree_view_column_new_with_attributes(kColumnTitles[column], renderer, "text", column, nullptr);
        gtk_tree_view_column_set_sizing(view_column, GTK_TREE_VIEW_COLUMN_FIXED);
        const int width = std::max(kLayerColumnWidth, header_width(view_, kColumnTitles[column]));
        gtk_tree_view_column_set_fixed_width(view_column, width);
        table_width += width;
        gtk_tree_view_column_set_alignment(view_column, 0.0f);
        gtk_tree_view_append_column(GTK_TREE_VIEW(view_), view_column);
        renderers_[column] = renderer;
        columns_[column] = view_column;
    }
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_view_button), this);

    // The table never scrolls sideways: the window is as wide as its three whole columns.
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroller), view_);
    GtkWidget* close_button = gtk_button_new_with_mnemonic("_Close");
    g_signal_connect(close_button, "clicked", G_CALLBACK(on_close_clicked), this);
    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_container_set_border_width(GTK_CONTAINER(buttons), 4);
    gtk_container_add(GTK_CONTAINER(buttons), close_button);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), scroller, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), column);
    gtk_window_set_default_size(GTK_WINDOW(window_), table_width + 24, kLayerWindowHeight);
    reload();
}

LayerTableWindow::~LayerTableWindow() {
    if (editor_ != nullptr) {
        g_object_unref(editor_);
    }
    if (store_ != nullptr) {
        g_object_unref(store_);
    }
}

bool LayerTableWindow::visible() const { return window_ != nullptr && gtk_widget_get_visible(window_); }

// Hiding through here leaves the menu's check mark as it is, unlike close().
void LayerTableWindow::show(bool shown, bool take_focus) {
    if (window_ == nullptr) {
        return;
    }
    if (shown) {
        gtk_widget_show_all(window_);
        if (take_focus) {
            gtk_window_present(GTK_WINDOW(window_));
        }
    } else {
        gtk_widget_hide(window_);
    }
}

void LayerTableWindow::raise() {
    if (window_ == nullptr) {
        return;
    }
    // There is no GdkWindow until the widget is realised, so raising does nothing before that.
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    if (gdk_window != nullptr) {
        gdk_window_raise(gdk_window);
    }
}

// Tries the right of the main window, then the left, then overlaps its right edge. With an area
// 1920 wide and a table 500 wide, a main window at 0 with width 1200 gives x = 1200; one at 700
// with width 1000 gives 200; one at 300 with width 1400 fits neither side and gives 1700 - 500 =
// 1200.
void LayerTableWindow::place_beside(const GdkRectangle& area, const GdkRectangle& main) {
    if (window_ == nullptr) {
        return;
    }
    int width = 0, height = 0;
    gtk_window_get_default_size(GTK_WINDOW(window_), &width, &height);
    int min_width = 0;
    gtk_widget_get_preferred_width(window_, &min_width, nullptr);
    // The default width can be less than the contents need, and GTK would then show the window
    // wider than planned here.
    width = std::max(width, min_width);
    const int area_right = area.x + area.width;
    const int area_bottom = area.y + area.height;
    int x = main.x + main.width;
    if (x + width > area_right) {
        x = main.x - width;
    }
    if (x < area.x) {
        x = std::min(main.x + main.width, area_right) - width;
    }
    // Lines up the bottom edges: a main window from 0 to 900 and a table 300 high give y = 600.
    int y = std::min(main.y + main.height, area_bottom) - height;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A table taller than the area starts at its top.
    y = std::clamp(y, area.y, std::max(area.y, area_bottom - height));
    gtk_window_move(GTK_WINDOW(window_), std::max(x, area.x), y);
}

void LayerTableWindow::close() {
    if (window_ == nullptr) {
        return;
    }
    gtk_widget_hide(window_);
    on_hidden();
}

// store_ is kept, since this object still holds its own reference to it.
void LayerTableWindow::forget_widgets() {
    window_ = nullptr;
    view_ = nullptr;
}

void LayerTableWindow::on_hidden() { platform_.check_menu_item(cmd::layer_table, false); }

void LayerTableWindow::reload() {
    WindowHost* host = host_;
    if (host == nullptr || store_ == nullptr) {
        return;
    }
    gtk_list_store_clear(store_);
    for (const LayerRowText& row : host->layer_rows()) {
        GtkTreeIter iter;
        gtk_list_store_append(store_, &iter);
        // The store copies the strings, so the pointers need to last only for this call; -1 ends
        // the argument list.
        gtk_list_store_set(store_, &iter, 0, row.cells[0].c_str(), 1, row.cells[1].c_str(), 2, row.cells[2].c_str(),
                           -1);
    }
}

void LayerTableWindow::set_cell_text(int row, int column, const std::string& text) {
    if (row < 0 || column < 0 || column > 2) {
        return;
    }
    GtkTreeIter iter;
    // Fails for a row past the end, so an outcome for a row no longer listed is ignored.
    if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &iter, nullptr, row)) {
        return;
    }
    gtk_list_store_set(store_, &iter, column, text.c_str(), -1);
}

// A double click on a Vp or density cell opens the editor there; the logic says which cells are
// editable and with what text.
bool LayerTableWindow::on_double_click(GdkEventButton* event) {
    // GTK sends the ordinary presses of a double click separately; returning false for them leaves
    // selection to the tree view.
    if (event->type != GDK_2BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) {
        return false;
    }
    WindowHost* host = host_;
    if (host == nullptr) {
        return false;
    }
    // Commits an edit still open in another cell before the host is asked to begin a new one.
    if (editor_ != nullptr) {
        on_editor_focus_out();
    }
    GtkTreePath* path = nullptr;
    GtkTreeViewColumn* hit_column = nullptr;
    if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view_), static_cast<int>(event->x), static_cast<int>(event->y),
                                       &path, &hit_column, nullptr, nullptr)) {
        return true;
    }
    // The list is flat, so the first index is the row. It is read before the path, which owns the
    // array, is freed.
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    int column = -1;
    for (int c = 0; c < 3; ++c) {
        if (columns_[c] == hit_column) {
            column = c;
        }
    }
    std::optional<std::string> text = host->layer_begin_edit(row, column);
    if (!text) {
        return true;
    }
    start_editor(row, column, *text);
    return true;
}

// GTK emits editing-started from within gtk_tree_view_set_cursor_on_cell, so the start text and
// the editable flag must be set before that call. The flag can be cleared straight after it.
void LayerTableWindow::start_editor(int row, int column, const std::string& text) {
    editor_start_text_ = text;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view_), path, nullptr, FALSE, 0.0f, 0.0f);
    g_object_set(renderers_[column], "editable", TRUE, nullptr);
    // Comes before the entry exists: taking the focus later would pull it from the entry, and its
    // focus-out handler would end the edit.
    gtk_widget_grab_focus(view_);
    gtk_tree_view_set_cursor_on_cell(GTK_TREE_VIEW(view_), path, columns_[column], renderers_[column], TRUE);
    g_object_set(renderers_[column], "editable", FALSE, nullptr);
    gtk_tree_path_free(path);
}

void LayerTableWindow::on_editing_started(GtkCellEditable* editable, int) {
    if (!GTK_IS_ENTRY(editable)) {
        return;
    }
    if (editor_ != nullptr) {
        g_object_unref(editor_);
    }
    // The extra reference keeps the entry valid until finish_editor, even if GTK drops the widget
    // earlier.
    editor_ = GTK_WIDGET(g_object_ref(editable));
    // Replaces the text the renderer put in with the one the host gave for editing.
    gtk_entry_set_text(GTK_ENTRY(editor_), editor_start_text_.c_str());
    gtk_editable_select_region(GTK_EDITABLE(editor_), 0, -1);
    g_signal_connect(editor_, "key-press-event", G_CALLBACK(tessik::on_editor_key), this);
    g_signal_connect(editor_, "focus-out-event", G_CALLBACK(tessik::on_editor_focus_out), this);
}

// Takes the editor away without the toolkit storing anything: the cell texts come from the logic.
void LayerTableWindow::finish_editor() {
    if (editor_ == nullptr) {
        return;
    }
    GtkWidget* editor = editor_;
    // Cleared before the widget goes: removal can take the focus away, and a focus-out arriving
    // then finds no editor and commits nothing twice.
    editor_ = nullptr;
    g_signal_handlers_disconnect_by_data(editor, this);
    // Marks the edit as cancelled even after a commit, so the renderer does not report a text of
    // its own.
    g_object_set(editor, "editing-canceled", TRUE, nullptr);
    gtk_cell_editable_editing_done(GTK_CELL_EDITABLE(editor));
    gtk_cell_editable_remove_widget(GTK_CELL_EDITABLE(editor));
    g_object_unref(editor);
}

void LayerTableWindow::show_outcome(const LayerEditOutcome& outcome) {
    if (!outcome.acted) {
        return;
    }
    set_cell_text(outcome.row, outcome.col, outcome.cell_text);
}

bool LayerTableWindow::on_editor_key(GdkEventKey* event) {
    WindowHost* host = host_;
    if (host == nullptr || editor_ == nullptr) {
        return false;
    }
    // Copied because the entry owns the buffer, and finish_editor takes the entry away.
    std::string typed = gtk_entry_get_text(GTK_ENTRY(editor_));
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: {
        LayerEditOutcome outcome = host->layer_commit(typed);
        finish_editor();
        show_outcome(outcome);
        return true;
    }
    case GDK_KEY_Escape: {
        LayerEditOutcome outcome = host->layer_cancel();
        finish_editor();
        show_outcome(outcome);
        return true;
    }
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: {
        // Shift+Tab can arrive as its own key symbol or as Tab with the Shift bit set.
        bool backwards = event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK) != 0;
        LayerEditOutcome outcome = host->layer_tab(typed, backwards);
        finish_editor();
        show_outcome(outcome);
        // A negative next row or column means that no further cell is to be opened.
        if (outcome.next_row >= 0 && outcome.next_col >= 0) {
            pending_row_ = outcome.next_row;
            pending_column_ = outcome.next_col;
            // The next editor waits for the idle loop, so that the old entry's key event is over
            // before another entry takes the focus.
            g_idle_add(tessik::open_pending_editor, this);
        }
        return true;
    }
    default:
        // Other keys go on to the entry as normal typing.
        return false;
    }
}

// Losing the focus commits like Enter; only Escape cancels. Without an open editor it does
// nothing.
void LayerTableWindow::on_editor_focus_out() {
    WindowHost* host = host_;
    if (host == nullptr || editor_ == nullptr) {
        return;
    }
    std::string typed = gtk_entry_get_text(GTK_ENTRY(editor_));
    LayerEditOutcome outcome = host->layer_commit(typed);
    finish_editor();
    show_outcome(outcome);
}

void LayerTableWindow::open_pending_editor() {
    WindowHost* host = host_;
    int row = pending_row_;
    int column = pending_column_;
    // Reset before the checks, so a second idle call finds row -1 and returns.
    pending_row_ = pending_column_ = -1;
    if (host == nullptr || view_ == nullptr || row < 0) {
        return;
    }
    // The host is asked again here, and may refuse the cell; then no editor opens.
    std::optional<std::string> text = host->layer_begin_edit(row, column);
    if (text) {
        start_editor(row, column, *text);
    }
}

} // namespace tessik
