// The model side of the viewer: loading the user's file or an example, the parameters dialog, the
// layer table's edits and what makes the results stale.
#include "exchange/text_util.h"
#include "exchange/parameter_ranges.h"
#include "viewer/shell/app_actions.h"
#include "viewer/shell/dialogs.h"
#include "model/particle_formats.h"

namespace tessik {

namespace {

// The parameters dialog over the app: OK stores the parameters, makes the results stale and
// re-exports.
struct ParametersDialog : DialogLogic {
    // Held by reference, so ok() changes the running viewer directly. Both objects must outlive
    // the dialog; run_parameters_dialog keeps this logic as a local for just that one call.
    ViewerApp& app;
    Platform& platform;
    ParametersDialog(ViewerApp& a, Platform& p) : app(a), platform(p) {}

    // Fills in layers, each overriding the one before: first the parameters in memory, then the
    // unusable texts from the file, then the starting velocity error, and last the field computed
    // from it.
    DialogFieldValues fill() override {
        ParametersDialogState state{app.params, app.view.high_precision, app.model.mean_radius};
        DialogFieldValues values = fill_parameters_dialog(state);
        // A value of the file that cannot be used is shown as the file holds it, to be mended.
        show_unusable_file_texts(values, kSeismicParametersPath);
        // Without a velocity error of the file's own the dialog starts at a realistic one.
        if (find_parameter_text(kSeismicParametersPath, "noise_db").empty()) {
            values.texts[parameters_field::noise_db] = general_text(kVelocityErrorStartDb);
        }
        // Derived from the text now in the noise_db field, not from app.params, so it has to
        // follow both overrides or the two fields would disagree.
        values.texts[parameters_field::velocity_error_rms] =
            velocity_error_rms_text(values.texts[parameters_field::noise_db]);
        return values;
    }
    bool ok(const DialogFieldValues& values) override {
        // Works on a copy, so a refused entry leaves the app's parameters and precision as they
        // were. Returning false then keeps the dialog open for correction.
        ParametersDialogState state{app.params, app.view.high_precision, app.model.mean_radius};
        const std::string refusal = read_parameters_dialog(values, state);
        if (!refusal.empty()) {
            platform.message_box(refusal, "Seismic Processing Parameters", MessageIcon::warning);
            return false;
        }
        app.params = state.params;
        app.view.high_precision = state.high_precision;
        app.startup_problem.clear(); // the file is written with these accepted values
        mark_results_stale(app);
        invalidate_display_cache(app.display, DisplayChange::grid);
        // Needs the new DX, so it must come after the parameters are stored: a changed trace
        // spacing changes the number of traces and with it the middle one.
        app.view.well_log_trace = half_structure_traces(app);
        export_current_model(app, platform);
        update_title(app, platform);
        refresh_well_log(app, platform);
        return true;
    }
    void cancel() override {}
};

// After a commit: save the table, refresh the well log, make the results stale.
void after_layer_commit(ViewerApp& app, Platform& platform, LayerEditOutcome& out) {
    // Three outcomes are told apart: a refused text only gives a warning, an accepted text that
    // stored nothing ends quietly, and a stored value runs all the steps below.
    if (out.refused) {
        platform.message_box(out.message, "Layer Properties", MessageIcon::warning);
        return;
    }
    if (!out.stored) {
        return;
    }
    // A failed save does not stop the steps after it: the table in memory has changed either way,
    // so the results are stale. The message also goes back to the caller through out.
    const std::string error = save_layer_table(app.layers);
    if (!error.empty()) {
        out.message = "The layer table could not be saved: " + error;
        report_error(platform, out.message, "Layer Properties");
    }
    refresh_well_log(app, platform);
    // Read before mark_results_stale clears the flag. The repaint is asked for only when valid
    // results have just become stale; further edits skip it.
    const bool was_valid = app.view.results_valid;
    mark_results_stale(app);
    if (was_valid) {
        platform.invalidate(true);
    }
    update_title(app, platform);
}

} // namespace

void report_error(Platform& platform, const std::string& text, const std::string& caption) {
    platform.message_box(text, caption, MessageIcon::error);
}

int structure_traces_rounded(const ViewerApp& app) {
    // For a structure 1045 wide with DX 25 the quotient is 41.8, which gives 42 traces. DX must
    // not be zero.
    return nearest_whole((app.limits.max_structure_x - app.limits.min_structure_x) / app.params.DX);
}

int half_structure_traces(const ViewerApp& app) {
    // Halves the unrounded quotient and then cuts off the fraction. With width 1045 and DX 25 that
    // is 41.8 / 2 = 20.9, so 20; halving the rounded count of 42 would give 21 instead. Don't
    // replace this with structure_traces_rounded(app) / 2.
    return whole_part((app.limits.max_structure_x - app.limits.min_structure_x) / app.params.DX / 2.0);
}

// Only changes state: the title and the repaint are left to the caller, which must update the
// title afterwards because it shows results_valid. The counter grows with each call, even when the
// results were stale already.
void mark_results_stale(ViewerApp& app) {
    app.view.results_valid = false;
    app.run_notice.clear(); // it spoke of the results now stale
    ++app.stale_count;
}

void export_current_model(ViewerApp& app, Platform& platform) {
    // The label is one above the entry's increment, so increment 0 is exported as 1.
    // load_user_model does not touch view.example_model, so a user's model goes out under the
    // label of the example chosen last.
    const int label = example_model_entry(app.view.example_model).increment + 1;
    const std::string error = export_element_model(app.model, label, app.limits);
    if (!error.empty()) {
        report_error(platform, "The element model could not be written: " + error, "Element Export");
    }
}

void load_user_model(ViewerApp& app, Platform& platform) {
    const std::vector<FileFilter> filters = {{"Model Results (*.txt)", "modelresults*.txt"},
                                             {"LAMMPS/LIGGGHTS Dumps (dump*)", "dump*"},
                                             {"YADE textExt Exports (*.txt)", "*.txt"},
                                             {"MercuryDPM Data Files (*.data)", "*.data"},
                                             {"Column Files (*.csv)", "*.csv"},
                                             {"All Files (*.*)", "*.*"}};
    ModelFileChoice proposed = model_file_choice(app.view.particle_import);
    // A working copy: cancelling the dialog or failing to load leaves the app's own import
    // settings alone. They are replaced only once the file has been read.
    ParticleImport import = app.view.particle_import;
    std::optional<ModelFileChoice> choice;
    // Bad choices are refused with the dialog opened again on what was typed.
    for (;;) {
        choice = platform.open_model_dialog("Select a tessikdesktop Model Results Text File", filters, proposed);
        if (!choice) {
            return;
        }
        const std::string refused = read_model_file_choice(*choice, import);
        if (refused.empty()) {
            break;
        }
        platform.message_box(refused, "Load Model", MessageIcon::warning);
        proposed = *choice;
    }
    const std::optional<std::string> path = choice->path;
    const std::string error = load_dem_file(app.model, *path, import);
    if (!error.empty()) {
        report_error(platform, "The model could not be loaded: " + error, "Load Model");
        return;
    }
    app.view.particle_import = import; // the reload of a run reads the file the same way
    app.user_model_path = *path;
    // Has to run before half_structure_traces below, since the export is what brings app.limits up
    // to the new model.
    export_current_model(app, platform);
    app.view.user_model_loaded = true;
    platform.radio_check_menu_item(cmd::example_first, cmd::example_last, kNoRadioItem); // no example is shown
    mark_results_stale(app);
    app.view.seismic_view_requested = false;
    set_display_type(app, platform, DisplayType::structural);
    app.view.well_log_trace = half_structure_traces(app);
    refresh_well_log(app, platform);
    app.view.zoom = 1.0f;
    app.view.pan_y = 0;
    invalidate_display_cache(app.display, DisplayChange::grid_and_mask);
    // Follows mark_results_stale, so the title already tells that processing is required.
    update_title(app, platform);
    platform.invalidate(true);
    platform.update_window();
    platform.bring_to_front();
}

void select_example_model(ViewerApp& app, Platform& platform, int index) {
    // Kept for two uses: putting the menu mark back when loading fails, and telling below whether
    // the choice really changed the model.
    const int previous = app.view.example_model;
    const std::string error = load_example_model(app.model, example_model_entry(index).increment);
    if (!error.empty()) {
        // The menu's radio item moved when it was chosen: put the mark back on the model kept.
        platform.radio_check_menu_item(cmd::example_first, cmd::example_last, cmd::example_first + previous - 1);
        report_error(platform, "The example model could not be loaded: " + error, "Example Model");
        return;
    }
    app.view.example_model = index;
    // Example numbers start at 1 while the menu commands start at example_first, hence the minus
    // one: index 1 is example_first itself and index 3 is example_first + 2.
    platform.radio_check_menu_item(cmd::example_first, cmd::example_last, cmd::example_first + index - 1);
    app.model.has_footwall = false;
    invalidate_display_cache(app.display, DisplayChange::mask); // the mask follows the elements just read
    export_current_model(app, platform);
    // Choosing the example already shown reloads it but keeps results, display type and well-log
    // trace. After a user's model the same index still counts as a change: with previous 2, index
    // 2 and user_model_loaded true, everything is reset. The flag must therefore be cleared only
    // after this test.
    if (index != previous || app.view.user_model_loaded) {
        mark_results_stale(app);
        invalidate_display_cache(app.display, DisplayChange::grid_and_mask);
        app.view.seismic_view_requested = false;
        app.view.display_type = DisplayType::structural;
        app.view.well_log_trace = half_structure_traces(app);
        refresh_well_log(app, platform);
        platform.radio_check_menu_item(cmd::display_first, cmd::display_last, cmd::display_structural);
    }
    app.view.user_model_loaded = false;
    update_title(app, platform);
    platform.invalidate(true);
}

void run_parameters_dialog(ViewerApp& app, Platform& platform) {
    ParametersDialog logic(app, platform);
    // True means that ok() has accepted the values and already stored them in app.params, so the
    // file is written from there. If writing fails, the error is shown and the new values stay in
    // force for this run.
    if (!platform.run_dialog(DialogId::parameters, logic)) {
        return;
    }
    const std::string error = write_seismic_parameters(app.params);
    if (!error.empty()) {
        report_error(platform, "The parameter file could not be written: " + error, "Seismic Processing Parameters");
    }
    platform.invalidate(true);
}

void toggle_layer_table(Platform& platform) {
    // Asks the platform for the current state instead of keeping a flag here, and sets the menu's
    // check mark from the same value, so the window and the mark move together.
    const bool show = !platform.layer_table_visible();
    platform.layer_table_show(show);
    platform.check_menu_item(cmd::layer_table, show);
}

bool layer_table_start_edit(ViewerApp& app, int row, int col, std::string* text) {
    return start_layer_edit(app.layer_editor, app.layers, row, col, text);
}

LayerEditOutcome layer_table_commit(ViewerApp& app, Platform& platform, const std::string& text) {
    LayerEditOutcome out = commit_layer_edit(app.layer_editor, app.layers, text);
    // An edit call that did not act has no follow-up: no save, no message and no stale results.
    // The outcome is passed by reference, so a save error is in the message returned to the
    // window.
    if (out.acted) {
        after_layer_commit(app, platform, out);
    }
    return out;
}

LayerEditOutcome layer_table_cancel(ViewerApp& app) { return cancel_layer_edit(app.layer_editor, app.layers); }

LayerEditOutcome layer_table_tab(ViewerApp& app, Platform& platform, const std::string& text, bool backwards) {
    LayerEditOutcome out = tab_layer_edit(app.layer_editor, app.layers, text, backwards);
    // Moving on with Tab gets the same follow-up as a plain commit, so a value stored this way is
    // also saved and makes the results stale.
    if (out.acted) {
        after_layer_commit(app, platform, out);
    }
    return out;
}

} // namespace tessik
