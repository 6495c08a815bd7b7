// The viewer's commands, start-up steps, input handlers and the layer table's edits over the
// process-wide records.
#include "viewer/shell/viewer_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "exchange/file_io.h"
#include "viewer/display/inspection.h"
#include "viewer/display/section_display.h"
#include "viewer/display/well_log.h"
#include "viewer/export/bmp_writer.h"
#include "viewer/shell/dialogs.h"

namespace {

constexpr const char* kAboutText =
    "tessikseis, Version 1.4.5\n\n"
    "Synthetic seismic sections from discrete-element geological models.\n\n"
    "The sections are computed from simplified physics (acoustic impedance, exploding-reflector "
    "modelling and PSPI depth migration) for teaching and research; they are not a substitute "
    "for field data or professional interpretation.";
constexpr const char* kTechnicalText =
    "Technical Data etc.\n\n"
    "Gridding: elements rasterised onto a dx x dz grid, empty cells filled, median and Gaussian smoothing.\n"
    "Modelling: exploding-reflector model at half velocity, split-step upward continuation, Ricker wavelet.\n"
    "Migration: phase-shift-plus-interpolation depth migration with per-depth reference velocities.\n"
    "Exports: SEG-Y (IEEE or IBM samples), a parameter summary and bitmap snapshots.";
constexpr const char* kRequirementsText1 =
    "To run this seismic generation and migration workflow, you will need a 64-bit Python 3.13 (or above) "
    "environment with NumPy, SciPy && Matplotlib installed.";
constexpr const char* kRequirementsText2 =
    "Impedance, zero-offset stack and migration are saved as SEGY data files for external use";

int structure_traces_rounded(const ViewerApp& app) {
    // With a structure from 0 to 2000 and DX 10 this gives 200 traces. It reads app.limits, so it
    // describes the model of the last successful export.
    return nearest_whole((app.limits.max_structure_x - app.limits.min_structure_x) / app.params.DX);
}

// The integer part of half the number of traces across the structure.
int half_structure_traces(const ViewerApp& app) {
    // Used as the starting trace of the well log: 2000 wide at DX 10 gives trace 100, and 2010
    // wide gives 100.5, cut to 100.
    return whole_part((app.limits.max_structure_x - app.limits.min_structure_x) / app.params.DX / 2.0);
}

void report(Platform& platform, const std::string& text, const std::string& caption) {
    platform.message_box(text, caption, MessageIcon::error);
}

// Exports the current model; a failure is reported and the previous limits stay.
void export_current_model(ViewerApp& app, Platform& platform) {
    // The label is one above the increment of the selected example. It comes from the menu choice
    // even when a user model is loaded, since app.view.example_model keeps its value then.
    const int label = example_model_entry(app.view.example_model).increment + 1;
    const std::string error = export_element_model(app.model, label, app.limits);
    if (!error.empty()) report(platform, "The element model could not be written: " + error, "Element Export");
}

// Display types count from 1 while the menu commands count from display_first, hence the minus 1:
// type 1 marks display_first, type 3 marks display_first + 2. handle_command does the reverse sum.
void set_display_type(ViewerApp& app, Platform& platform, int type) {
    app.view.display_type = type;
    platform.radio_check_menu_item(cmd::display_first, cmd::display_last, cmd::display_first + type - 1);
}

void load_user_model(ViewerApp& app, Platform& platform) {
    const std::optional<std::string> path = platform.open_file_dialog(
        "Select a tessikdesktop Model Results Text File",
        {{"Model Results (*.txt)", "modelresults*.txt"}, {"All Files (*.*)", "*.*"}});
    // A cancelled dialog ends here, before the model, the flags or the display have been touched.
    if (!path) return;
    const std::string error = load_model_file(app.model, *path);
    if (!error.empty()) {
        report(platform, "The model could not be loaded: " + error, "Load Model");
        return;
    }
    app.user_model_path = *path;
    // The export has to come before half_structure_traces below, because it renews app.limits. In
    // the other order the well log would be centred on the extents of the previous model.
    export_current_model(app, platform);
    app.view.user_model_loaded = true;
    mark_results_stale(app);
    // Together with display type 1 this lets paint_plan draw the new structure at once. Were the
    // request left set, the stale results would put the changes text in place of the section.
    app.view.seismic_view_requested = false;
    set_display_type(app, platform, 1);
    app.view.well_log_trace = half_structure_traces(app);
    refresh_well_log(app, platform);
    app.view.zoom = 1.0f;
    app.view.pan_y = 0;
    invalidate_display_grids(app.view);
    update_title(app, platform);
    platform.invalidate(true);
    platform.update_window();
    platform.bring_to_front();
}

// index counts from 1 in menu order and example_model_entry turns it into the increment to load.
// The present choice is remembered first, both to put the menu mark back after a failure and to
// tell a real change from picking the same entry again.
void select_example_model(ViewerApp& app, Platform& platform, int index) {
    const int previous = app.view.example_model;
    const std::string error = load_example_model(app.model, example_model_entry(index).increment);
    if (!error.empty()) {
        // The menu's radio item moved when it was chosen: put the mark back on the model kept.
        platform.radio_check_menu_item(cmd::example_first, cmd::example_last, cmd::example_first + previous - 1);
        report(platform, "The example model could not be loaded: " + error, "Example Model");
        return;
    }
    app.view.example_model = index;
    platform.radio_check_menu_item(cmd::example_first, cmd::example_last, cmd::example_first + index - 1);
    app.model.has_footwall = false;
    app.view.mask_dirty = true; // the mask follows the elements just read, whatever the index
    // Runs for a repeated choice too, since the elements have been read again by then; app.limits
    // is up to date before the well-log trace is centred below.
    export_current_model(app, platform);
    // Picking the example already shown keeps the results and the display type, as nothing has
    // changed for them. The same pick after a user model was loaded does count as a change,
    // because the elements on show were the user's.
    if (index != previous || app.view.user_model_loaded) {
        mark_results_stale(app);
        invalidate_display_grids(app.view);
        app.view.seismic_view_requested = false;
        app.view.display_type = 1;
        app.view.well_log_trace = half_structure_traces(app);
        refresh_well_log(app, platform);
        platform.radio_check_menu_item(cmd::display_first, cmd::display_last, cmd::display_structural);
    }
    // Cleared only now, because the test above still needs to know whether a user model was being
    // replaced.
    app.view.user_model_loaded = false;
    update_title(app, platform);
    platform.invalidate(true);
}

// Turns the x position of the last context-menu request into a trace number and opens the well log
// there. It undoes the drawing transform: take off the plot's left edge and the pan, divide by
// pixels per model unit, add the left limit. With plot_left 60, plot_width 1000, no pan, zoom 1,
// limits 0 to 2000 and DX 10, a request at x 560 gives model x 1000 and so trace 100.
void open_well_log(ViewerApp& app, Platform& platform) {
    int n = structure_traces_rounded(app);
    if (n < 1) n = 100;
    const ViewState& v = app.view;
    const double x0 = app.limits.min_structure_x;
    double x1 = app.limits.max_structure_x;
    // A structure of almost no width would make the scale below divide by zero or nearly so; it is
    // treated as one unit wide.
    if (x1 - x0 < 0.001) x1 = x0 + 1.0;
    const double model_x = ((app.context_x - v.plot_left) - v.pan_x) /
                               (v.plot_width / (x1 - x0) * static_cast<double>(v.zoom)) + x0;
    double t = std::trunc((model_x - x0) / app.params.DX);
    // A plot without width or a DX of zero leads to infinity or NaN here. This is settled before
    // the conversion to int, which is undefined for such values.
    if (!std::isfinite(t)) t = 2;
    // Keeps the trace off the outermost ones: with 200 traces a request at trace 0 becomes 2 and
    // one at trace 250 becomes 197.
    t = std::max(t, 2.0);
    t = std::min(t, static_cast<double>(n - 3));
    app.view.well_log_trace = static_cast<int>(t);
    const std::string title = well_log_title(app.view.well_log_trace);
    if (platform.well_log_exists()) {
        platform.well_log_set_title(title);
        platform.well_log_show(title, 200, 200, 600, 600);
        platform.well_log_invalidate();
    } else {
        platform.well_log_show(title, 200, 200, 600, 600);
    }
    // The section shows markers while the well log is open, so the main window is repainted as
    // well; on_well_log_hidden clears the flag again.
    app.view.well_log_visible = true;
    platform.invalidate(true);
    platform.update_window();
}

// Choosing the direction already in use switches the curtain off; choosing it while the curtain is
// off or vertical switches to horizontal. With a vertical curtain showing, the first call turns it
// horizontal and the second removes it. Both menu ticks are kept in step, so at most one is set.
void toggle_curtain_horizontal(ViewerApp& app, Platform& platform) {
    ViewState& v = app.view;
    if (!v.curtain_enabled || v.curtain_vertical) {
        v.curtain_enabled = true;
        v.curtain_vertical = false;
        platform.check_menu_item(cmd::curtain_horizontal, true);
        platform.check_menu_item(cmd::curtain_vertical, false);
    } else {
        v.curtain_enabled = false;
        platform.check_menu_item(cmd::curtain_horizontal, false);
    }
}

// The mirror of toggle_curtain_horizontal. Switching off leaves curtain_vertical true, which does
// no harm to the next choice because both toggles look at curtain_enabled as well.
void toggle_curtain_vertical(ViewerApp& app, Platform& platform) {
    ViewState& v = app.view;
    if (v.curtain_enabled && v.curtain_vertical) {
        v.curtain_enabled = false;
        platform.check_menu_item(cmd::curtain_vertical, false);
    } else {
        v.curtain_enabled = true;
        v.curtain_vertical = true;
        platform.check_menu_item(cmd::curtain_vertical, true);
        platform.check_menu_item(cmd::curtain_horizontal, false);
    }
}

// Sets a state outright instead of toggling, so repeating the same command changes nothing. With
// on false the direction is ignored and the stored one stays; both ticks are then cleared.
void set_curtain(ViewerApp& app, Platform& platform, bool on, bool vertical) {
    app.view.curtain_enabled = on;
    if (on) app.view.curtain_vertical = vertical;
    platform.check_menu_item(cmd::curtain_horizontal, on && !vertical);
    platform.check_menu_item(cmd::curtain_vertical, on && vertical);
}

// Dialog 171 over the app: OK stores the parameters, makes the results stale and re-exports.
struct ParametersDialog : DialogLogic {
    // Held by reference: the dialog object must not outlive the app and platform it was made with.
    // run_parameters_dialog keeps it on the stack for the length of one dialog.
    ViewerApp& app;
    Platform& platform;
    ParametersDialog(ViewerApp& a, Platform& p) : app(a), platform(p) {}

    DialogFieldValues fill() override {
        ParametersDialogState state{app.params, app.view.high_precision, app.model.mean_radius};
        return fill_parameters_dialog(state);
    }
    // The fields are read into a local copy, and the app is changed only once the whole set is
    // accepted. A refusal shows its text and returns false with parameters, precision and results
    // as they were.
    bool ok(const DialogFieldValues& values) override {
        ParametersDialogState state{app.params, app.view.high_precision, app.model.mean_radius};
        const std::string refusal = read_parameters_dialog(values, state);
        if (!refusal.empty()) {
            platform.message_box(refusal, "Seismic Processing Parameters", MessageIcon::warning);
            return false;
        }
        // Stored before the steps below because they read it: half_structure_traces divides by the
        // new DX. Going from DX 10 to 20 over a width of 2000 moves the centre trace from 100 to
        // 50.
        app.params = state.params;
        app.view.high_precision = state.high_precision;
        mark_results_stale(app);
        app.view.section_data_valid = false;
        app.view.well_log_trace = half_structure_traces(app);
        export_current_model(app, platform);
        update_title(app, platform);
        // Comes after the results were marked stale, so the trace is clamped against the count for
        // the new DX and not against the old migrated file.
        refresh_well_log(app, platform);
        return true;
    }
    void cancel() override {}
};

// Dialog 172 over the app: Apply and OK apply at once, Cancel restores what opening remembered.
struct DisplayDialog : DialogLogic {
    ViewerApp& app;
    Platform& platform;
    // Filled by fill() when the dialog opens and read by cancel(). Since apply() does not renew
    // it, Cancel also undoes changes that Apply has already shown.
    DisplayDialogMemory memory;
    DisplayDialog(ViewerApp& a, Platform& p) : app(a), platform(p) {}

    DialogFieldValues fill() override { return fill_display_dialog(app.view, &memory); }
    void apply(const DialogFieldValues& values) override {
        read_display_dialog(values, app.view);
        refresh_well_log(app, platform);
        platform.invalidate(true);
        platform.update_window();
    }
    bool ok(const DialogFieldValues& values) override {
        apply(values);
        return true;
    }
    void cancel() override {
        restore_display_dialog(memory, app.view);
        refresh_well_log(app, platform);
        platform.invalidate(true);
    }
};

// The parameter file is written only after an accepted OK. If writing fails the user is told, but
// the new values stay in force in memory and the file may no longer match them.
void run_parameters_dialog(ViewerApp& app, Platform& platform) {
    ParametersDialog logic(app, platform);
    if (!platform.run_dialog(kParametersDialog, logic)) return;
    const std::string error = write_seismic_parameters(app.params);
    if (!error.empty()) report(platform, "The parameter file could not be written: " + error, "Seismic Processing Parameters");
    platform.invalidate(true);
}

void toggle_layer_table(Platform& platform) {
    const bool show = !platform.layer_table_visible();
    platform.layer_table_show(show);
    platform.check_menu_item(cmd::layer_table, show);
}

// A command that changed the view: repaint with erasing, at once for the main menu's.
void view_changed(Platform& platform, bool main_menu) {
    platform.invalidate(true);
    if (main_menu) platform.update_window();
}

} // namespace

// Depends on results_valid alone, so the title goes out of date whenever that flag changes and
// update_title has to follow.
std::string window_title(const ViewState& view) {
    return std::string(kWindowTitleBase) + (view.results_valid ? " \u2014 [Status: Seismic Processed & Ready]"
                                                               : " \u2014 [Status: Model Modified / Processing Required]");
}

void update_title(ViewerApp& app, Platform& platform) { platform.set_title(window_title(app.view)); }

// Changes the records only; callers renew the title and repaint themselves. The count rises even
// when the results were stale already, so two readings of it reveal a change that the flag alone
// would hide.
void mark_results_stale(ViewerApp& app) {
    app.view.results_valid = false;
    ++app.stale_count;
}

// The result of the write is not looked at: the second instance ends with code 1 whether or not
// the line reached the log.
int deny_second_instance(const std::string& log_path) {
    write_whole_file(log_path, "Application launch denied, already running\n");
    return 1;
}

bool load_startup_parameters(ViewerApp& app) {
    if (read_seismic_parameters(app.params)) return true;
    std::fprintf(stderr,
                 "tessikseis: %s is missing; run the viewer in a prepared working directory "
                 "(`make run` prepares work/).\n",
                 kSeismicParametersPath);
    return false;
}

void init_main_window(ViewerApp& app, Platform& platform) {
    platform.radio_check_menu_item(cmd::display_first, cmd::display_last, cmd::display_first + app.view.display_type - 1);
    platform.radio_check_menu_item(cmd::example_first, cmd::example_last, cmd::example_first + app.view.example_model - 1);
    // Without a readable table the defaults are used and written out. A failed write is only
    // reported, and the viewer goes on with the defaults in memory.
    if (!load_layer_table(app.layers)) {
        app.layers = default_layer_table();
        const std::string error = save_layer_table(app.layers);
        if (!error.empty()) report(platform, "The layer table could not be written: " + error, "Layer Table");
    }
    platform.layer_table_show(true);
    // The tick is taken from the window's real state and not assumed from the call before it.
    platform.check_menu_item(cmd::layer_table, platform.layer_table_visible());
    update_title(app, platform);
}

// A failed load is reported and start-up goes on. The export gives app.limits its first values,
// which the trace counts and the well-log position depend on.
void load_startup_model(ViewerApp& app, Platform& platform) {
    const std::string error = load_example_model(app.model, example_model_entry(app.view.example_model).increment);
    if (!error.empty()) report(platform, "The example model could not be loaded: " + error, "Example Model");
    app.model.has_footwall = false;
    export_current_model(app, platform);
    app.view.curtain_enabled = false;
    app.view.curtain_vertical = false;
    app.view.dem_overlay = false;
    platform.check_menu_item(cmd::curtain_horizontal, false);
    platform.check_menu_item(cmd::curtain_vertical, false);
    platform.invalidate(true);
}

// Commands that form a run of consecutive numbers are handled first, each turned into an index by
// subtracting the first of its range; single commands follow in the switch. Display types and
// examples count from 1, colour maps and element colour schemes from 0.
void handle_command(ViewerApp& app, Platform& platform, int command) {
    ViewState& v = app.view;
    if (command >= cmd::example_first && command <= cmd::example_last) {
        select_example_model(app, platform, command - cmd::example_first + 1);
        return;
    }
    if (command >= cmd::display_first && command <= cmd::display_last) {
        set_display_type(app, platform, command - (cmd::display_first - 1));
        // Type 1 can be drawn without results. The other types set the request, and paint_plan
        // then shows the section only while the results are valid.
        v.seismic_view_requested = v.display_type != 1;
        v.section_data_valid = false;
        refresh_well_log(app, platform);
        view_changed(platform, true);
        return;
    }
    if (command >= cmd::colour_map_first && command <= cmd::colour_map_last) {
        v.seismic_colour_map = command - cmd::colour_map_first;
        view_changed(platform, false);
        return;
    }
    if (command >= cmd::gain_first && command <= cmd::gain_last) {
        // Steps of one half starting at 1.0: the first entry gives 1.0, the third 2.0. The well
        // log is refreshed too.
        v.gain = 1.0 + 0.5 * (command - cmd::gain_first);
        refresh_well_log(app, platform);
        view_changed(platform, false);
        return;
    }
    if (command >= cmd::dem_scheme_first && command <= cmd::dem_scheme_last) {
        v.dem_colour_scheme = command - cmd::dem_scheme_first;
        if (platform.well_log_visible()) platform.well_log_invalidate();
        view_changed(platform, false);
        return;
    }
    if (command >= cmd::alpha_first && command <= cmd::alpha_last) {
        // One entry for each command of the alpha range. Adding a command to the range needs
        // another value here, or the index runs past the array.
        const int alphas[4] = {64, 128, 192, 255};
        v.overlay_alpha = alphas[command - cmd::alpha_first];
        view_changed(platform, false);
        return;
    }
    switch (command) {
    case cmd::about:
        platform.message_box(kAboutText, "About tessikseis", MessageIcon::information);
        break;
    case cmd::exit:
        // request_close returns true only when no run is under way. During a run it returns false
        // even after the user agrees, and the window is closed later, once the run has stopped.
        if (request_close(app, platform)) platform.close_main_window();
        break;
    case cmd::technical_details:
        platform.message_box(kTechnicalText, "Technical Data etc.", MessageIcon::information);
        break;
    case cmd::save_bitmap:
    case cmd::quick_bitmap:
        save_display_bitmap(app, platform);
        break;
    case cmd::load_user_model:
        load_user_model(app, platform);
        break;
    case cmd::parameters_dialog:
        run_parameters_dialog(app, platform);
        break;
    case cmd::layer_table:
        toggle_layer_table(platform);
        break;
    case cmd::run_pipeline:
        // The command is ignored while a run is under way, so a second one cannot start over the
        // first.
        if (!app.running) run_processing_pipeline(app, platform);
        break;
    case cmd::display_dialog: {
        DisplayDialog logic(app, platform);
        // The returned value is not needed: DisplayDialog has already applied or restored the view
        // by the time the dialog ends.
        platform.run_dialog(kDisplayDialog, logic);
        break;
    }
    case cmd::show_loupe:
    case cmd::toggle_loupe:
        // Both commands flip the same flag and the tick sits on show_loupe for either. They differ
        // only in the repaint: toggle_loupe asks for one without erasing, show_loupe erases and
        // updates at once.
        v.loupe_enabled = !v.loupe_enabled;
        platform.check_menu_item(cmd::show_loupe, v.loupe_enabled);
        if (command == cmd::toggle_loupe)
            platform.invalidate(false);
        else
            view_changed(platform, true);
        break;
    case cmd::curtain_horizontal:
        toggle_curtain_horizontal(app, platform);
        view_changed(platform, true);
        break;
    case cmd::curtain_vertical:
        toggle_curtain_vertical(app, platform);
        view_changed(platform, true);
        break;
    case cmd::requirements:
        // The box's texts use the dialog convention of "&&" for an ampersand; the user reads "&".
        platform.message_box(plain_label(kRequirementsText1) + "\n\n" + plain_label(kRequirementsText2),
                             "Simulation Requirements Dialog", MessageIcon::information);
        break;
    case cmd::quick_guide:
        platform.open_document("SeismicProcessing.pdf");
        break;
    case cmd::dem_overlay:
        v.dem_overlay = !v.dem_overlay;
        view_changed(platform, false);
        break;
    case cmd::layer_mask:
        v.layer_mask = !v.layer_mask;
        // The mask and the section data are both marked out of date, so the next paint does not
        // reuse what was prepared under the former setting.
        v.mask_dirty = true;
        v.section_data_valid = false;
        view_changed(platform, false);
        break;
    case cmd::curtain_off:
        set_curtain(app, platform, false, v.curtain_vertical);
        view_changed(platform, false);
        break;
    case cmd::curtain_on_horizontal:
        set_curtain(app, platform, true, false);
        view_changed(platform, false);
        break;
    case cmd::curtain_on_vertical:
        set_curtain(app, platform, true, true);
        view_changed(platform, false);
        break;
    case cmd::reset_zoom:
        v.zoom = 1.0f;
        v.pan_x = 0;
        v.pan_y = 0;
        view_changed(platform, false);
        break;
    case cmd::inspect_element: {
        if (v.display_type == 3) break;
        SectionScene scene = make_scene(app);
        // Uses the position stored by context_menu_request, not the present pointer position,
        // which has moved on to the menu entry by now.
        inspect_element(platform, scene, app.context_x, app.context_y);
        break;
    }
    case cmd::well_log:
        open_well_log(app, platform);
        break;
    default:
        break; // "Basic Functionality" and unknown commands do nothing
    }
}

// The position is stored before the menu is shown because inspect_element and well_log act on it
// later. A request outside the plot returns nothing and leaves the earlier position in place.
std::optional<std::vector<MenuItem>> context_menu_request(ViewerApp& app, int x, int y) {
    if (!inside_plot(app.view, x, y)) return std::nullopt;
    app.context_x = x;
    app.context_y = y;
    return context_menu_items(app.view);
}

// The loupe centre is copied from the input state at this moment, so a scene is built afresh for
// each paint or inspection and not kept between them.
SectionScene make_scene(ViewerApp& app) {
    SectionScene scene{app.view, app.model, app.params, app.limits, app.layers, app.display};
    scene.loupe_x = app.input.loupe_centre_x;
    scene.loupe_y = app.input.loupe_centre_y;
    return scene;
}

// Three outcomes. No seismic view requested: the section alone, whatever the state of the results.
// Requested with valid results: window colour, then the section. Requested with stale results:
// window colour, then the changes text. Section and text are never both set.
PaintPlan paint_plan(const ViewState& view) {
    PaintPlan plan;
    if (!view.seismic_view_requested) {
        plan.draw_section = true;
        return plan;
    }
    plan.fill_window_colour = true;
    plan.draw_section = view.results_valid;
    plan.draw_changes_text = !view.results_valid;
    return plan;
}

void paint(ViewerApp& app, cairo_t* cr, int width, int height) {
    SectionScene scene = make_scene(app);
    paint_main_window(cr, width, height, scene);
}

// The one place where the answer of a pointer handler reaches the window. capture above 0 takes
// the pointer, below 0 releases it and 0 leaves it alone; an area that is neither plot nor client
// repaints nothing.
void apply_repaint(const ViewerApp& app, Platform& platform, const Repaint& r) {
    if (r.focus) platform.set_focus();
    if (r.capture != 0) platform.capture_pointer(r.capture > 0);
    const ViewState& v = app.view;
    if (r.area == Repaint::Area::plot)
        platform.invalidate_plot(v.plot_left, v.plot_top, v.plot_width, v.plot_height, r.erase);
    else if (r.area == Repaint::Area::client)
        platform.invalidate(r.erase);
}

// As in the other pointer handlers, the view and input records are changed first by the pointer_
// function, and the Repaint it returns says what the window must do.
void on_left_down(ViewerApp& app, Platform& platform, int x, int y, bool shift) {
    apply_repaint(app, platform, pointer_left_down(app.view, app.input, x, y, shift));
}

void on_left_up(ViewerApp& app, Platform& platform) {
    apply_repaint(app, platform, pointer_left_up(app.view, app.input));
}

void on_double_click(ViewerApp& app, Platform& platform, int x, int y) {
    apply_repaint(app, platform, pointer_double_click(app.view, x, y));
}

void on_pointer_move(ViewerApp& app, Platform& platform, int x, int y) {
    // Outside the plot the status texts are not touched, so the last readout stays. The readouts
    // are worked out before pointer_move, hence for the view as it was before this movement pans
    // it.
    if (inside_plot(app.view, x, y)) {
        const ReadoutInputs in{app.view, app.params, app.limits, app.model};
        const std::array<std::string, 4> texts = compute_status_texts(app.files, in, x, y);
        for (int part = 0; part < 4; ++part) platform.set_status_text(part, texts[static_cast<std::size_t>(part)]);
    }
    apply_repaint(app, platform, pointer_move(app.view, app.input, x, y));
}

void on_wheel(ViewerApp& app, Platform& platform, int delta, int x, int y, bool ctrl, bool shift) {
    apply_repaint(app, platform, pointer_wheel(app.view, delta, x, y, ctrl, shift));
}

void on_trace_key(ViewerApp& app, Platform& platform, TraceKey key, bool shift) {
    const int n = trace_key_count(app.files, app.view, app.params, app.limits);
    // When the step function returns false, neither title nor windows are renewed.
    if (!step_well_log_trace(app.view, n, key == TraceKey::right, shift)) return;
    if (platform.well_log_exists()) platform.well_log_set_title(well_log_title(app.view.well_log_trace));
    platform.invalidate(false);
    platform.well_log_invalidate();
}

// The trace count comes from the migrated result while the results are valid. When they are stale
// or the file gives no columns, it is worked out from the structure width and DX, provided DX is
// positive and the limits are in order. With 200 traces a stored trace of 240 becomes 199.
void refresh_well_log(ViewerApp& app, Platform& platform) {
    if (!platform.well_log_exists()) return;
    int n = cached_dims(app.files, "./seismicprocessing/migrated_dim.txt").cols;
    if (n <= 0 || !app.view.results_valid) {
        if (app.params.DX > 0 && app.limits.max_structure_x >= app.limits.min_structure_x)
            n = structure_traces_rounded(app);
    }
    // Skipped when no count is known, since std::clamp needs an upper bound that is not below the
    // lower one.
    if (n > 0) app.view.well_log_trace = std::clamp(app.view.well_log_trace, 0, n - 1);
    platform.well_log_set_title(well_log_title(app.view.well_log_trace));
    platform.well_log_resize(app.view.results_valid ? 750 : 600, 650);
    platform.well_log_invalidate();
}

void on_well_log_hidden(ViewerApp& app, Platform& platform) {
    app.view.well_log_visible = false;
    platform.invalidate(true);
}

bool layer_table_start_edit(ViewerApp& app, int row, int col, std::string* text) {
    return start_layer_edit(app.layer_editor, app.layers, row, col, text);
}

namespace {

// After a commit: save the table, refresh the well log, make the results stale.
void after_layer_commit(ViewerApp& app, Platform& platform, LayerEditOutcome& out) {
    if (out.refused) {
        platform.message_box(out.message, "Layer Properties", MessageIcon::warning);
        return;
    }
    if (!out.stored) return;
    // A failed save does not stop the steps below: the table in memory has changed, so the results
    // no longer match it either way.
    const std::string error = save_layer_table(app.layers);
    if (!error.empty()) {
        out.message = "The layer table could not be saved: " + error;
        report(platform, out.message, "Layer Properties");
    }
    refresh_well_log(app, platform);
    // Read before mark_results_stale clears the flag. The main window is repainted only when this
    // edit is what made the results stale; a second edit in a row leaves it alone.
    const bool was_valid = app.view.results_valid;
    mark_results_stale(app);
    if (was_valid) platform.invalidate(true);
    update_title(app, platform);
}

} // namespace

LayerEditOutcome layer_table_commit(ViewerApp& app, Platform& platform, const std::string& text) {
    LayerEditOutcome out = commit_layer_edit(app.layer_editor, app.layers, text);
    if (out.acted) after_layer_commit(app, platform, out);
    return out;
}

LayerEditOutcome layer_table_cancel(ViewerApp& app) { return cancel_layer_edit(app.layer_editor, app.layers); }

// Moving on with Tab can commit the cell being left, so the outcome goes through the same
// follow-up as layer_table_commit.
LayerEditOutcome layer_table_tab(ViewerApp& app, Platform& platform, const std::string& text, bool backwards) {
    LayerEditOutcome out = tab_layer_edit(app.layer_editor, app.layers, text, backwards);
    if (out.acted) after_layer_commit(app, platform, out);
    return out;
}

bool request_close(ViewerApp& app, Platform& platform) {
    if (!app.running) return true;
    // Keeps a second close request from asking the user again while the run is still stopping.
    if (app.close_requested) return false; // already on its way out
    if (!platform.ask_yes_no("A seismic processing run is under way. Stop it and close the window?",
                             "tessikseis"))
        return false;
    // Set before the stage is ended, so the run finds the request in place when it notices that
    // its stage has gone. Between stages no child is started, and then the flag alone carries the
    // request.
    app.close_requested = true;
    if (app.current_child.started) platform.terminate_process(app.current_child);
    return false;
}

// Assigning empty records releases what the old ones held. Parameters, layers and view settings
// are left as they are.
void shutdown_viewer(ViewerApp& app) {
    app.model = DemModel{};
    app.display = DisplayCache{};
    app.files = FileCache{};
}

void save_display_bitmap(ViewerApp& app, Platform& platform) {
    (void)app;
    const std::optional<std::string> path = platform.save_file_dialog(
        "Select Output Bmp File", {{"Bitmaps", "*.bmp"}, {"All Files", "*.*"}}, "savedincrements", "increment.bmp",
        "bmp");
    if (!path) return;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    // The sizes are tested for being positive before they are converted to size_t, where a
    // negative value would turn huge. The product is formed in size_t so that a large window
    // cannot overflow int, and a buffer shorter than width times height never reaches write_bmp.
    if (!platform.snapshot_client(pixels, width, height) || width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        platform.message_box("BitBlt has failed", "Failed", MessageIcon::error);
        return;
    }
    const std::string error = write_bmp(*path, pixels.data(), width, height, width);
    if (!error.empty()) platform.message_box("The bitmap could not be written: " + error, "Failed", MessageIcon::error);
}
