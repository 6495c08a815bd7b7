// Modal settings dialogs laid out from the logic's control tables.
#include "viewer/platform/settings_dialog.h"

#include <algorithm>
#include <map>

#include "viewer/platform/screen_fit.h"

namespace tessik {

namespace {

constexpr int kLabelWidthChars = 58;  // long labels wrap at about this many characters
constexpr int kButtonRowReserve = 90; // the button row, the borders and spacing below the groups, pixels

// The controls of the dialog that runs, by control id.
struct OpenDialog {
    // The widgets belong to the dialog and are only borrowed here, so the pointers end with
    // gtk_widget_destroy. Entries and toggles are kept apart because the first carry text and the
    // second a mark.
    GtkWidget* window = nullptr;       // the dialog itself
    std::map<int, GtkWidget*> edits;   // edit and read-only edit controls
    std::map<int, GtkWidget*> toggles; // check boxes and radio buttons
};

// Points at a local of the innermost running run_settings_dialog, or is null when no dialog runs.
OpenDialog* g_open_dialog = nullptr;

GtkWidget* wrapped_label(const std::string& text, bool bold) {
    GtkWidget* label = gtk_label_new(nullptr);
    if (bold) {
        // The text is escaped on its way into the markup, so that "&" or "<" in a label shows as
        // itself. The string is allocated and must be freed here.
        char* markup = g_markup_printf_escaped("<b>%s</b>", text.c_str());
        gtk_label_set_markup(GTK_LABEL(label), markup);
        g_free(markup);
    } else {
        gtk_label_set_text(GTK_LABEL(label), text.c_str());
    }
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), kLabelWidthChars);
    return label;
}

// The frame of one group with a grid of label-control rows inside.
GtkWidget* new_group(GtkWidget* parent_box, const std::string& caption) {
    // Returns the grid rather than the frame, since the caller goes on adding rows to it; the
    // frame is already packed into parent_box.
    GtkWidget* frame = gtk_frame_new(caption.c_str());
    GtkWidget* label = gtk_frame_get_label_widget(GTK_FRAME(frame));
    if (label != nullptr) {
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(label), kLabelWidthChars + 20);
    }
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 2);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 6);
    gtk_container_add(GTK_CONTAINER(frame), grid);
    gtk_box_pack_start(GTK_BOX(parent_box), frame, FALSE, FALSE, 0);
    return grid;
}

// Adds one control at row and moves row past the lines it used, so the next call continues below.
// Only controls with a value are entered in open under their id; headings and texts are not, and
// so take no part in filling or reading. Groups and buttons are handled by the caller and fall
// through to the default.
void add_control(GtkWidget* grid, int& row, const DialogControl& control, bool wide_edit, GSList*& radio_group,
                 OpenDialog& open) {
    using Kind = DialogControl::Kind;
    switch (control.kind) {
    case Kind::heading:
        gtk_grid_attach(GTK_GRID(grid), wrapped_label(control.label, true), 0, row++, 2, 1);
        break;
    case Kind::text:
        gtk_grid_attach(GTK_GRID(grid), wrapped_label(control.label, false), 0, row++, 2, 1);
        break;
    case Kind::edit:
    case Kind::readonly_edit: {
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 14);
        gtk_widget_set_valign(entry, GTK_ALIGN_CENTER);
        if (control.kind == Kind::readonly_edit) {
            gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
        }
        // Enter in the entry acts as the dialog's default button, which run_settings_dialog sets
        // to OK.
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        gtk_widget_set_name(entry, ("control-" + std::to_string(control.id)).c_str());
        GtkWidget* label = wrapped_label(control.label, false);
        gtk_widget_set_hexpand(label, TRUE);
        // A wide edit takes two rows, a normal one a single row: from row 3, the wide label lies
        // in row 3 with its entry in row 4 and row ends at 5, while a normal pair shares row 3 and
        // row ends at 4.
        if (wide_edit) {
            // A list rather than a number: the edit runs the whole width under its label.
            gtk_grid_attach(GTK_GRID(grid), label, 0, row++, 2, 1);
            gtk_grid_attach(GTK_GRID(grid), entry, 0, row++, 2, 1);
        } else {
            gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
            gtk_grid_attach(GTK_GRID(grid), entry, 1, row++, 1, 1);
        }
        open.edits[control.id] = entry;
        break;
    }
    case Kind::check:
    case Kind::disabled_check: {
        GtkWidget* check = gtk_check_button_new_with_label(control.label.c_str());
        if (control.kind == Kind::disabled_check) {
            gtk_widget_set_sensitive(check, FALSE);
        }
        gtk_widget_set_name(check, ("control-" + std::to_string(control.id)).c_str());
        gtk_grid_attach(GTK_GRID(grid), check, 0, row++, 2, 1);
        open.toggles[control.id] = check;
        break;
    }
    case Kind::radio: {
        GtkWidget* radio = gtk_radio_button_new_with_label(radio_group, control.label.c_str());
        // The group list changes with each button that joins, so it is read again for the next
        // one. A null list starts a new group.
        radio_group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
        gtk_widget_set_name(radio, ("control-" + std::to_string(control.id)).c_str());
        gtk_grid_attach(GTK_GRID(grid), radio, 0, row++, 2, 1);
        open.toggles[control.id] = radio;
        break;
    }
    default:
        break;
    }
}

// Values whose id has no control in this layout are skipped. For radio buttons the one set to true
// decides: switching it on switches the others of its group off, and clearing the active one has
// no effect while no other is on.
void fill_controls(const OpenDialog& open, const DialogFieldValues& values) {
    for (const auto& [id, text] : values.texts) {
        auto edit = open.edits.find(id);
        if (edit != open.edits.end()) {
            gtk_entry_set_text(GTK_ENTRY(edit->second), text.c_str());
        }
    }
    for (const auto& [id, checked] : values.checks) {
        auto toggle = open.toggles.find(id);
        if (toggle != open.toggles.end()) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle->second), checked ? TRUE : FALSE);
        }
    }
}

// Collects every entered control, read-only edits and disabled checks included. Each radio button
// reports its own mark, so the logic receives one bool per button and not an index.
DialogFieldValues read_controls(const OpenDialog& open) {
    DialogFieldValues values;
    for (const auto& [id, edit] : open.edits) {
        values.texts[id] = gtk_entry_get_text(GTK_ENTRY(edit));
    }
    for (const auto& [id, toggle] : open.toggles) {
        values.checks[id] = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)) != FALSE;
    }
    return values;
}

// The read-only RMS field follows the velocity error's dB text as it is typed.
void on_noise_db_changed(GtkEditable* editable, gpointer rms_edit) {
    // Runs on every edit, so half-typed text is passed on too. Setting the RMS entry does not come
    // back here, because only the dB entry has this handler.
    const std::string text = velocity_error_rms_text(gtk_entry_get_text(GTK_ENTRY(editable)));
    gtk_entry_set_text(GTK_ENTRY(rms_edit), text.c_str());
}

void follow_velocity_error(const OpenDialog& open) {
    const auto db = open.edits.find(parameters_field::noise_db);
    const auto rms = open.edits.find(parameters_field::velocity_error_rms);
    if (db != open.edits.end() && rms != open.edits.end()) {
        g_signal_connect(db->second, "changed", G_CALLBACK(on_noise_db_changed), rms->second);
    }
}

} // namespace

// Builds the widgets from layout.controls in their order, fills them from the logic and runs the
// dialog until it is accepted or cancelled. Returns true only when logic.ok took the values. An
// earlier apply does not change the result: apply followed by cancel still returns false.
bool run_settings_dialog(GtkWindow* parent, const DialogLayout& layout, DialogLogic& logic) {
    GtkWidget* dialog = gtk_dialog_new();
    gtk_widget_set_name(dialog, "tessik-dialog");
    gtk_window_set_title(GTK_WINDOW(dialog), layout.title.c_str());
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 10);
    gtk_box_set_spacing(GTK_BOX(content), 6);
    // The groups scroll inside the dialog when the screen is lower than they are tall; the
    // buttons stay below them, on screen.
    const GdkRectangle area = screen_work_area(GTK_WIDGET(parent));
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    // With the natural size passed on, the dialog is as tall as its groups and scrolls only past
    // the limit below. On a work area 768 high that limit is 768 - 40 - 90 = 638 pixels; it never
    // drops under 200.
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller),
                                               std::max(200, area.height - kTitleBarReserve - kButtonRowReserve));
    gtk_box_pack_start(GTK_BOX(content), scroller, TRUE, TRUE, 0);
    GtkWidget* body = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_add(GTK_CONTAINER(scroller), body);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

    OpenDialog open;
    open.window = dialog;
    GtkWidget* grid = nullptr;
    int row = 0;
    GSList* radio_group = nullptr;
    bool has_ok = false;
    bool radio_frame = false; // the open frame holds only radio buttons so far
    for (const DialogControl& control : layout.controls) {
        if (control.kind == DialogControl::Kind::group) {
            // A new frame starts its rows at 0 and its own radio group, so choices in different
            // frames do not switch each other off.
            grid = new_group(body, control.label);
            row = 0;
            radio_group = nullptr;
            radio_frame = true;
            continue;
        }
        if (control.kind == DialogControl::Kind::button) {
            // The control's id becomes the response that gtk_dialog_run returns, which is how the
            // loop below tells the buttons apart.
            GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), control.label.c_str(), control.id);
            gtk_widget_set_name(button, ("control-" + std::to_string(control.id)).c_str());
            if (control.id == kDialogOk) {
                has_ok = true;
            }
            continue;
        }
        // A frame of choices holds just its radio buttons; the controls after them lie below it.
        const bool is_radio = control.kind == DialogControl::Kind::radio;
        // Worked out before radio_frame is updated. In a group of two radio buttons and an edit,
        // the edit arrives with row = 2 and moves to a new grid. In a group that starts with an
        // edit, row is still 0, so the edit stays in the frame and clears radio_frame, and later
        // controls stay there too.
        const bool leaves_radio_frame = radio_frame && !is_radio && row > 0;
        radio_frame = radio_frame && is_radio;
        // The new grid remains the current one until the next group, so controls that follow a
        // disabled check go below it and not back into the frame.
        if (grid == nullptr || control.kind == DialogControl::Kind::disabled_check || leaves_radio_frame) {
            // Controls below the groups lie in a frameless grid of their own.
            grid = gtk_grid_new();
            gtk_grid_set_row_spacing(GTK_GRID(grid), 2);
            gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
            gtk_container_set_border_width(GTK_CONTAINER(grid), 6);
            gtk_box_pack_start(GTK_BOX(body), grid, FALSE, FALSE, 0);
            row = 0;
        }
        const bool wide_edit =
            (layout.id == DialogId::display && control.id == display_field::layers) ||
            (layout.id == DialogId::parameters && control.id == parameters_field::velocity_error_rms);
        add_control(grid, row, control, wide_edit, radio_group, open);
    }
    // A layout without an OK button gets both standard buttons, so the dialog can always be
    // accepted.
    if (!has_ok) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", kDialogOk);
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", kDialogCancel);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kDialogOk);

    // Filled before the velocity error handler is connected, so filling does not trigger it and
    // the RMS text from the logic stands until the user edits the dB field.
    fill_controls(open, logic.fill());
    if (layout.id == DialogId::parameters) {
        follow_velocity_error(open);
    }
    gtk_widget_show_all(dialog);
    // Set for the whole run, so that code called from the logic can find this dialog through
    // running_settings_dialog. The previous value is kept because one settings dialog may be
    // opened from within another.
    OpenDialog* outer = g_open_dialog;
    g_open_dialog = &open;
    bool accepted = false;
    for (;;) {
        // Blocks in a nested main loop until a button or the window's close button answers. The
        // dialog's widgets survive each answer, so the loop can run it again with the user's
        // entries intact.
        int response = gtk_dialog_run(GTK_DIALOG(dialog));
        if (response == kDialogOk) {
            if (logic.ok(read_controls(open))) {
                accepted = true;
                break;
            }
            continue; // refused: the logic told the user why; the dialog stays open
        }
        // Apply hands over the current values and leaves the dialog open. In any other layout the
        // same id counts as a cancel.
        if (response == display_field::apply && layout.id == DialogId::display) {
            logic.apply(read_controls(open));
            continue;
        }
        // Every other response ends here, the window's close button and Escape included, so the
        // logic hears of a cancel however the dialog was dismissed.
        logic.cancel();
        break;
    }
    // Put back before the dialog is destroyed, so running_settings_dialog does not hand out a
    // window that is gone.
    g_open_dialog = outer;
    gtk_widget_destroy(dialog);
    return accepted;
}

// With nested dialogs this is the innermost one; null when none is running.
GtkWindow* running_settings_dialog() { return g_open_dialog != nullptr ? GTK_WINDOW(g_open_dialog->window) : nullptr; }

} // namespace tessik
