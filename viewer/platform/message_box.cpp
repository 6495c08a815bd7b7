// Message dialogs with their key lists laid out in columns.
#include "viewer/platform/message_box.h"

#include <vector>

namespace tessik {

namespace {

// Gap between the key column and the label column, pixels.
constexpr int kColumnGap = 18;

// Consecutive lines of one kind: prose, or lines that hold a tab.
struct TextRun {
    bool columns = false;
    std::vector<std::string> lines;
};

// Cuts text at each newline and joins neighbouring lines of the same kind into one run, so the
// kinds alternate. "Keys:\nF1\tHelp\nF2\tSave" gives a prose run of one line, then a column run of
// two.
std::vector<TextRun> split_runs(const std::string& text) {
    std::vector<TextRun> runs;
    std::size_t start = 0;
    // The bound is <= so that the empty rest after a closing newline still counts as a line. Empty
    // text therefore gives one prose run with one empty line, and callers may use runs.front()
    // without a check.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        const bool columns = line.find('\t') != std::string::npos;
        if (runs.empty() || runs.back().columns != columns) {
            runs.push_back(TextRun{columns, {}});
        }
        runs.back().lines.push_back(std::move(line));
        start = end + 1;
    }
    return runs;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i ? "\n" : "") + lines[i];
    }
    return text;
}

GtkWidget* left_label(const std::string& text, bool wrap) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    if (wrap) {
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    }
    return label;
}

// Each line must hold a tab; split_runs sees to that for column runs. Only the first tab divides:
// "F1\tHelp\tmore" puts "F1" in column 0 and "Help\tmore" in column 1.
GtkWidget* column_grid(const std::vector<std::string>& lines) {
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), kColumnGap);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const std::string& line = lines[row];
        const std::size_t tab = line.find('\t');
        gtk_grid_attach(GTK_GRID(grid), left_label(line.substr(0, tab), false), 0, static_cast<int>(row), 1, 1);
        gtk_grid_attach(GTK_GRID(grid), left_label(line.substr(tab + 1), false), 1, static_cast<int>(row), 1, 1);
    }
    return grid;
}

} // namespace

GtkWidget* new_message_box(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons, const std::string& text) {
    std::vector<TextRun> runs = split_runs(text);
    // Plain prose needs no layout of its own. The text goes in through "%s", here and below, so a
    // percent sign in it is not read as a format.
    if (runs.size() == 1 && !runs.front().columns) {
        return gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, buttons, "%s", text.c_str());
    }
    // The dialog's own label holds the prose before the first key line; the rest follows it.
    const bool prose_first = !runs.front().columns;
    GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, buttons, "%s",
                                            prose_first ? joined(runs.front().lines).c_str() : "");
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
    if (!prose_first) {
        // With a key line first, the dialog's own label is empty and would only take up space. It
        // is the first child of the message area; no_show_all keeps it hidden when the caller
        // shows the whole dialog.
        GList* children = gtk_container_get_children(GTK_CONTAINER(area));
        if (children != nullptr) {
            gtk_widget_set_no_show_all(GTK_WIDGET(children->data), TRUE);
            gtk_widget_hide(GTK_WIDGET(children->data));
        }
        // Frees the list only; the widgets still belong to the message area.
        g_list_free(children);
    }
    // Starts after the run that the dialog's own label already shows.
    for (std::size_t i = prose_first ? 1 : 0; i < runs.size(); ++i) {
        if (!runs[i].columns && joined(runs[i].lines).empty()) {
            continue; // a closing newline
        }
        GtkWidget* part = runs[i].columns ? column_grid(runs[i].lines) : left_label(joined(runs[i].lines), true);
        gtk_box_pack_start(GTK_BOX(area), part, FALSE, FALSE, 0);
        gtk_widget_show_all(part);
    }
    return box;
}

} // namespace tessik
