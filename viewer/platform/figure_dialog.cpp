// File choosers with fields below them: the save dialog of a figure (filtered to PNG, SVG and PDF,
// with the figure's size) and the open dialog of a model (with how particle files are read).
#include <string>
#include <vector>

#include "render/figure.h"
#include "viewer/platform/gtk_platform.h"
#include "viewer/platform/screen_fit.h"

namespace tessik {

namespace {

// One filter per entry; a pattern may list several globs separated by ';'.
void add_figure_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const FileFilter& entry : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, entry.name.c_str());
        std::size_t start = 0;
        // The bound includes the end of the pattern. "*.png;*.svg" has 11 characters: the first
        // glob ends at 5, the second runs from 6 to 11, and start then becomes 12 and ends the
        // loop. A trailing semicolon leaves an empty glob, which is skipped below.
        while (start <= entry.pattern.size()) {
            std::size_t end = entry.pattern.find(';', start);
            if (end == std::string::npos) {
                end = entry.pattern.size();
            }
            const std::string glob = entry.pattern.substr(start, end - start);
            if (!glob.empty()) {
                // As a glob, "*.*" matches only names that contain a dot; "*" also lets through
                // files without an extension.
                gtk_file_filter_add_pattern(filter, glob == "*.*" ? "*" : glob.c_str());
            }
            start = end + 1;
        }
        // The chooser takes over the new filter's reference, so it is not released here.
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

GtkWidget* size_spin(const char* name, double value, double low, double high, int digits) {
    GtkWidget* spin = gtk_spin_button_new_with_range(low, high, digits > 0 ? 0.1 : 1.0);
    // Set after construction, because the range constructor picks the number of decimals from the
    // step.
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), static_cast<guint>(digits));
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
    gtk_widget_set_name(spin, name);
    return spin;
}

// Takes two neighbouring cells in row 0, the label at the given column and the control to its
// right, so the next free column is two further on.
void attach_row(GtkWidget* grid, int column, const char* text, GtkWidget* control) {
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 1.0f);
    gtk_grid_attach(GTK_GRID(grid), label, column, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), control, column + 1, 0, 1, 1);
}

// The size fields of the dialog, converted when the unit changes.
struct SizeFields {
    // The widgets are borrowed from the dialog and must not be used after it is destroyed.
    GtkWidget* width;
    GtkWidget* height;
    GtkWidget* resolution;
    // The unit in which the width and height fields currently hold their numbers, which is not
    // always the one the combo box has just been set to.
    bool millimetres;
};

void on_unit_changed(GtkComboBox* unit, gpointer data) {
    auto* f = static_cast<SizeFields*>(data);
    const gchar* id = gtk_combo_box_get_active_id(unit);
    const bool to_mm = id != nullptr && std::string(id) == "mm";
    // Without a real change of unit there is nothing to convert; converting again would scale the
    // numbers a second time.
    if (to_mm == f->millimetres) {
        return;
    }
    // The resolution links pixels to millimetres, so the value in the field at the moment of the
    // change decides the result. Changing the resolution later does not convert the sizes again.
    const double ppi = gtk_spin_button_get_value(GTK_SPIN_BUTTON(f->resolution));
    for (GtkWidget* spin : {f->width, f->height}) {
        const double v = gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin));
        // The spin button limits the converted number to its own range, 1 to 100000.
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), figure_length_in_unit(v, f->millimetres, to_mm, ppi));
    }
    // Updated only after both fields are converted, since the loop needs the old unit as its
    // source.
    f->millimetres = to_mm;
}

} // namespace

// Runs the dialog modally and returns the choice, or nothing when it is cancelled or yields no
// file name. The proposal only fills in the starting values.
std::optional<FigureFileChoice> GtkPlatform::save_figure_dialog(const std::string& title,
                                                                const std::vector<FileFilter>& filters,
                                                                const FigureFileChoice& proposed) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), dialog_parent(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_figure_filters(chooser, filters);

    char* cwd = g_get_current_dir();
    // The returned string belongs to this function, so it is copied and then freed.
    std::string folder = cwd;
    g_free(cwd);
    std::string name = proposed.path;
    // With "/work" as working directory, "figures/a.png" gives the folder "/work/figures" and the
    // name "a.png". If that folder does not exist, the dialog opens in "/work" but still proposes
    // "a.png". A path without a slash is used whole as the name.
    const std::size_t slash = proposed.path.find_last_of('/');
    if (slash != std::string::npos) {
        std::string dir = proposed.path.substr(0, slash);
        if (!dir.empty() && dir[0] != '/') {
            dir = folder + "/" + dir;
        }
        if (!dir.empty() && g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) {
            folder = dir;
        }
        name = proposed.path.substr(slash + 1);
    }
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, name.c_str());

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    GtkWidget* width = size_spin("figure-width", proposed.width, 1.0, 100000.0, 1);
    GtkWidget* height = size_spin("figure-height", proposed.height, 1.0, 100000.0, 1);
    GtkWidget* unit = gtk_combo_box_text_new();
    gtk_widget_set_name(unit, "figure-unit");
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(unit), "px", "pixels");
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(unit), "mm", "millimetres");
    // Selected before the handler is connected, so the initial choice does not set off a
    // conversion of the proposed numbers.
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(unit), proposed.millimetres ? "mm" : "px");
    GtkWidget* resolution = size_spin("figure-resolution", proposed.resolution, 10.0, 2400.0, 0);
    attach_row(grid, 0, "Width", width);
    attach_row(grid, 2, "Height", height);
    gtk_grid_attach(GTK_GRID(grid), unit, 4, 0, 1, 1);
    attach_row(grid, 5, "PNG resolution (pixels per inch)", resolution);
    // The handler keeps a pointer to this local, which is valid because the dialog runs and is
    // destroyed before the function returns. Its unit starts out equal to the one selected in the
    // combo box.
    SizeFields fields{width, height, resolution, proposed.millimetres};
    g_signal_connect(unit, "changed", G_CALLBACK(on_unit_changed), &fields);
    gtk_widget_show_all(grid);
    gtk_file_chooser_set_extra_widget(chooser, grid);
    fit_dialog_on_screen(GTK_WINDOW(dialog), GTK_WIDGET(dialog_parent()), kFileDialogWidth, kFileDialogHeight);

    std::optional<FigureFileChoice> chosen;
    // Blocks in a nested main loop until the user answers; the unit handler runs inside it.
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        char* file = gtk_file_chooser_get_filename(chooser);
        // The name can be null even after Save, when the choice has no local path; the result then
        // stays empty as for Cancel.
        if (file != nullptr) {
            FigureFileChoice c;
            c.path = file;
            g_free(file);
            // Both sizes are in the unit read just below, so the three values belong together.
            c.width = gtk_spin_button_get_value(GTK_SPIN_BUTTON(width));
            c.height = gtk_spin_button_get_value(GTK_SPIN_BUTTON(height));
            const gchar* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(unit));
            c.millimetres = id != nullptr && std::string(id) == "mm";
            c.resolution = gtk_spin_button_get_value(GTK_SPIN_BUTTON(resolution));
            chosen = c;
        }
    }
    // Destroys the row of fields with the dialog, so every value has to be read before this point.
    gtk_widget_destroy(dialog);
    return chosen;
}

namespace {

// Shows the layer column's name field only while a column of the user's own is asked for.
void on_own_column_toggled(GtkToggleButton* own, gpointer entry) {
    // The field stays visible and is only greyed out, so text typed earlier is still there when
    // the box is ticked again.
    gtk_widget_set_sensitive(GTK_WIDGET(entry), gtk_toggle_button_get_active(own));
}

GtkWidget* choice_entry(const char* name, const std::string& text, int width_chars) {
    GtkWidget* entry = gtk_entry_new();
    gtk_widget_set_name(entry, name);
    gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    // Sets the width the entry asks for, not a limit on the length of its text.
    gtk_entry_set_width_chars(GTK_ENTRY(entry), width_chars);
    return entry;
}

} // namespace

// Works like the save dialog: modal, with an empty result when no file is chosen. The particle
// choices are returned for whatever file is opened, and the texts come back as typed, without a
// check here.
std::optional<ModelFileChoice> GtkPlatform::open_model_dialog(const std::string& title,
                                                              const std::vector<FileFilter>& filters,
                                                              const ModelFileChoice& proposed) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), dialog_parent(), GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    add_figure_filters(chooser, filters);
    if (!proposed.path.empty()) {
        // Leads the chooser to the proposed file's folder and selects the file there; without a
        // proposal it starts in the working directory.
        gtk_file_chooser_set_filename(chooser, proposed.path.c_str());
    } else {
        char* cwd = g_get_current_dir();
        gtk_file_chooser_set_current_folder(chooser, cwd);
        g_free(cwd);
    }

    // Particle files: one row of choices below the file list.
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    GtkWidget* own_column = gtk_check_button_new_with_label("Layer column");
    gtk_widget_set_name(own_column, "particle-own-layer-column");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(own_column), proposed.own_layer_column);
    GtkWidget* column = choice_entry("particle-layer-column", proposed.layer_column, 10);
    gtk_entry_set_placeholder_text(GTK_ENTRY(column), "type, matId, ...");
    // Set by hand, because the toggle handler is connected only afterwards and does not run for
    // the initial state.
    gtk_widget_set_sensitive(column, proposed.own_layer_column);
    g_signal_connect(own_column, "toggled", G_CALLBACK(on_own_column_toggled), column);
    GtkWidget* plane = gtk_combo_box_text_new();
    gtk_widget_set_name(plane, "particle-plane");
    for (const char* name : {"auto", "xy", "xz", "yz"}) {
        // Identifier and shown text are the same, so the identifier read back later is the plane's
        // name itself.
        gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(plane), name, name);
    }
    // The call fails when no row has the proposed identifier, for example with an unknown plane
    // name; "auto" is then selected.
    if (!gtk_combo_box_set_active_id(GTK_COMBO_BOX(plane), proposed.plane.c_str())) {
        gtk_combo_box_set_active_id(GTK_COMBO_BOX(plane), "auto");
    }
    GtkWidget* scale = choice_entry("particle-length-scale", proposed.length_scale, 8);
    GtkWidget* flip = gtk_check_button_new_with_label("Vertical axis points down");
    gtk_widget_set_name(flip, "particle-flip-vertical");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(flip), proposed.flip_vertical);
    gtk_grid_attach(GTK_GRID(grid), own_column, 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), column, 1, 0, 1, 1);
    // Each labelled control takes two columns: plane 2 and 3, length scale 4 and 5, which leaves 6
    // for the last check box.
    attach_row(grid, 2, "Plane", plane);
    attach_row(grid, 4, "Length scale", scale);
    gtk_grid_attach(GTK_GRID(grid), flip, 6, 0, 1, 1);
    gtk_widget_show_all(grid);
    gtk_file_chooser_set_extra_widget(chooser, grid);
    fit_dialog_on_screen(GTK_WINDOW(dialog), GTK_WIDGET(dialog_parent()), kFileDialogWidth, kFileDialogHeight);

    std::optional<ModelFileChoice> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        char* file = gtk_file_chooser_get_filename(chooser);
        if (file != nullptr) {
            ModelFileChoice c;
            c.path = file;
            g_free(file);
            c.own_layer_column = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(own_column));
            // The text belongs to the entry, so it is copied into the result before the dialog
            // goes. It is filled in even when the box is not ticked; the flag above tells whether
            // it applies.
            c.layer_column = gtk_entry_get_text(GTK_ENTRY(column));
            const gchar* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(plane));
            c.plane = id != nullptr ? id : "auto";
            c.length_scale = gtk_entry_get_text(GTK_ENTRY(scale));
            c.flip_vertical = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(flip));
            chosen = c;
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

} // namespace tessik
