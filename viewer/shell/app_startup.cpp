// Start-up, title and shutdown of the viewer over its process-wide records.
#include <cstdio>

#include "exchange/file_io.h"
#include "viewer/shell/app_actions.h"
#include "viewer/shell/pipeline.h"
#include "viewer/shell/parameter_checks.h"

namespace tessik {

std::string window_title(const ViewState& view) {
    return std::string(kWindowTitleBase) + (view.results_valid
                                                ? " \u2014 [Status: Seismic Processed & Ready]"
                                                : " \u2014 [Status: Model Modified / Processing Required]");
}

std::string window_title(const ViewerApp& app) {
    if (app.running) {
        return std::string(kWindowTitleBase) + " \u2014 [Status: Seismic Processing Under Way]";
    }
    if (app.view.results_valid && !app.missing_result.empty()) {
        return std::string(kWindowTitleBase) + " \u2014 [Status: Result Files Missing / Processing Required]";
    }
    return window_title(app.view);
}

void update_title(ViewerApp& app, Platform& platform) { platform.set_title(window_title(app)); }

int deny_second_instance(const std::string& log_path) {
    // The second instance is refused whether or not its log line could be written.
    static_cast<void>(write_whole_file(log_path, "Application launch denied, already running\n"));
    return 1;
}

bool load_startup_parameters(ViewerApp& app) {
    bool missing = false;
    FileHandle probe;
    const std::string refusal = open_regular_file(kSeismicParametersPath, kMaxParameterFileBytes, probe, &missing);
    probe.reset();
    if (!missing && !refusal.empty()) {
        std::fprintf(stderr, "tessikseis: the parameter file is refused: %s\n", refusal.c_str());
        return false;
    }
    if (read_seismic_parameters(app.params)) {
        // A key the reader ignores leaves its default in force: say so once per key.
        for (const std::string& warning : unknown_parameter_keys(kSeismicParametersPath)) {
            std::fprintf(stderr, "tessikseis: warning: %s\n", warning.c_str());
        }
        // A value the programs cannot use is named in the window; the viewer stays usable so the
        // parameters dialog can mend it.
        app.startup_problem = check_parameter_file(kSeismicParametersPath);
        return true;
    }
    std::fprintf(stderr,
                 "tessikseis: %s is missing; run the viewer in a prepared working directory "
                 "(`make run` prepares work/).\n",
                 kSeismicParametersPath);
    return false;
}

void init_main_window(ViewerApp& app, Platform& platform) {
    platform.radio_check_menu_item(cmd::display_first, cmd::display_last, display_command(app.view.display_type));
    platform.radio_check_menu_item(cmd::example_first, cmd::example_last,
                                   cmd::example_first + app.view.example_model - 1);
    bool missing = false;
    const std::string refusal = read_layer_table(kLayerTablePath, app.layers, &missing);
    if (!refusal.empty() && missing) {
        app.layers = default_layer_table();
        const std::string error = save_layer_table(app.layers);
        if (!error.empty()) {
            report_error(platform, "The layer table could not be written: " + error, "Layer Table");
        }
    } else if (!refusal.empty()) {
        // The file stays as it is, so that the user can mend it; the window shows the defaults.
        app.layers = default_layer_table();
        report_error(platform, "The layer table is refused and left as it is: " + refusal, "Layer Table");
    }
    platform.layer_table_show(true);
    platform.check_menu_item(cmd::layer_table, platform.layer_table_visible());
    update_title(app, platform);
}

void load_startup_model(ViewerApp& app, Platform& platform) {
    const std::string error = load_example_model(app.model, example_model_entry(app.view.example_model).increment);
    if (!error.empty()) {
        report_error(platform, "The example model could not be loaded: " + error, "Example Model");
    }
    app.model.has_footwall = false;
    export_current_model(app, platform);
    app.view.curtain_enabled = false;
    app.view.curtain_vertical = false;
    app.view.dem_overlay = false;
    platform.check_menu_item(cmd::curtain_horizontal, false);
    platform.check_menu_item(cmd::curtain_vertical, false);
    // Results a completed run made from these same inputs are current, not stale.
    adopt_recorded_results(app, platform);
    platform.invalidate(true);
}

void shutdown_viewer(ViewerApp& app) {
    app.model = DemModel{};
    app.display = DisplayCache{};
    app.files = FileCache{};
}

} // namespace tessik
