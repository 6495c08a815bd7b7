// The processing run: element export, the three stages with live waiting, then results and exports.
#include "viewer/shell/pipeline.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "exchange/file_io.h"
#include "exchange/grid_files.h"
#include "exchange/number_text.h"
#include "exchange/parameter_ranges.h"
#include "exchange/parameter_log.h"

#include "exchange/result_files.h"
#include "render/display_scene.h"
#include "exports/parameter_summary.h"
#include "exports/segy_writer.h"
#include "model/layer_table.h"
#include "model/particle_formats.h"
#include "viewer/shell/parameter_checks.h"
#include "viewer/shell/viewer_app.h"

namespace tessik {

namespace {

// Each phase text is painted and the window's events are handled for this long before the run
// goes on: the text then stays on screen while the next stage works, so the run needs no fixed
// pauses (seven phases: at most 0.2 s in all).
constexpr int kPhaseShowMs = 20;

// The stages' logs and scripts lie in the processing folder of the working directory.
const std::string kGriddingLog = processing_path(".", "rastermodel.log");
const std::string kMigrationLog = processing_path(".", "depthmig.log");
const std::string kPsfLog = processing_path(".", "psfimage.log");
const std::string kGriddingScript = processing_path(".", "run2.py");
const std::string kMigrationScript = processing_path(".", "run.py");
constexpr const char* kRunCaption = "Seismic Processing Pipeline";

// The resolution figures in the PSF imaging's log at log_path; none when it holds none.
std::vector<std::string> logged_psf_figures(const std::string& log_path) {
    std::string log;
    if (!read_regular_file(log_path, kMaxLogFileBytes, log).empty()) {
        return {};
    }
    return psf_logged_figures(log);
}

// ./<name> when the working directory has the program, else the one beside the viewer.
std::string program_path(Platform& platform, const char* name, const std::string& program_dir) {
    const std::string local = std::string("./") + name;
    if (platform.check_executable(local).empty() || program_dir.empty()) {
        return local;
    }
    const std::string beside = program_dir + "/" + name;
    return platform.check_executable(beside).empty() ? beside : local;
}

struct StageRun {
    bool started = false;
    bool exited = false; // exited normally (exit_code valid)
    int exit_code = 0;
    std::string error; // why it could not be started, or how it ended
};

// Starts a stage and waits for it, dispatching window events every 50 ms.
StageRun run_stage(ViewerApp& app, Platform& platform, const StageCommand& stage) {
    StageRun run;
    const std::string& program = stage.argv.front();
    if (program.find('/') != std::string::npos) {
        const std::string refusal = platform.check_executable(program);
        if (!refusal.empty()) {
            run.error = program + ": " + refusal;
            return run;
        }
    }
    ChildProcess child = platform.start_process(stage.argv, ".", stage.log_path);
    if (!child.started) {
        run.error = child.error.empty() ? program + ": could not be started" : child.error;
        return run;
    }
    run.started = true;
    app.current_child = child;
    ChildStatus status = platform.poll_process(child);
    while (status.state == ChildState::running) {
        platform.sleep_ms(50);
        platform.pump_events();
        status = platform.poll_process(child);
    }
    app.current_child = ChildProcess{};
    if (status.state == ChildState::exited) {
        run.exited = true;
        run.exit_code = status.exit_code;
    } else {
        run.error = program + " ended without an exit code (killed or lost)";
    }
    return run;
}

// name is "gridding", "migration" or "PSF imaging"; the migration's code is shown unsigned.
std::string stage_failure_text(const StageCommand& stage, const StageRun& run, const char* name, bool migration) {
    const std::string what = std::string("The ") + name + " stage";
    if (!run.started) {
        return what + " could not be started: " + run.error;
    }
    std::string text;
    if (run.exited) {
        text = what + " (" + stage.argv.back() + ") failed with exit code: " +
               (migration ? std::to_string(static_cast<unsigned long>(static_cast<unsigned>(run.exit_code)))
                          : std::to_string(run.exit_code));
    } else {
        text = what + " failed: " + run.error;
    }
    const std::string last = last_log_line(stage.log_path);
    if (!last.empty()) {
        text += "\n\nLast line of " + stage.log_path + ":\n" + last;
    }
    return text;
}

// Ends a run that could not finish: no success text, nothing marked current or exported.
void abandon_run(ViewerApp& app, Platform& platform, const std::string& message) {
    platform.set_wait_cursor(false);
    platform.hide_progress();
    platform.enable_workflow_menu(true);
    app.running = false;
    // The stages may have rewritten some result files: what is on disk is not current any more.
    mark_results_stale(app);
    invalidate_display_cache(app.display, DisplayChange::grid_and_mask);
    update_title(app, platform);
    platform.message_box(message, kRunCaption, MessageIcon::error);
    platform.invalidate(true);
}

PipelineResult close_after_run(ViewerApp& app, Platform& platform) {
    app.running = false;
    platform.set_wait_cursor(false);
    platform.close_main_window();
    return PipelineResult::closed;
}

// Reloads the current model (the user's file or the selected example) and exports it.
[[nodiscard]] std::string reload_and_export(ViewerApp& app) {
    const int increment = example_model_entry(app.view.example_model).increment;
    std::string error;
    if (app.view.user_model_loaded) {
        error = load_dem_file(app.model, app.user_model_path, app.view.particle_import);
    } else {
        error = load_example_model(app.model, increment);
        app.model.has_footwall = false;
    }
    if (!error.empty()) {
        return error;
    }
    return export_element_model(app.model, increment + 1, app.limits);
}

// One stage of the run with the progress shown around it.
struct StageStep {
    StageCommand (*command)(Platform& platform, bool high_precision, const std::string& program_dir);
    const char* start_text;
    int start_percent;
    const char* done_text;
    int done_percent;
    const char* name; // the stage in failure messages
    bool migration;   // the migration stage words its failure as its scripts did
};

} // namespace

StageCommand gridding_stage_command(Platform& platform, bool high_precision, const std::string& program_dir) {
    if (high_precision) {
        return {"run2.py", {"python3", kGriddingScript}, kGriddingLog};
    }
    return {"rastermodel", {program_path(platform, "rastermodel", program_dir)}, kGriddingLog};
}

StageCommand migration_stage_command(Platform& platform, bool high_precision, const std::string& program_dir) {
    if (high_precision) {
        return {"run.py", {"python3", kMigrationScript}, kMigrationLog};
    }
    return {"depthmig", {program_path(platform, "depthmig", program_dir)}, kMigrationLog};
}

StageCommand psf_stage_command(Platform& platform, bool, const std::string& program_dir) {
    return {"psfimage", {program_path(platform, "psfimage", program_dir)}, kPsfLog};
}

namespace {

// The three stages, in order.
const StageStep kStageSteps[] = {
    {gridding_stage_command, phase::pre_start, 30, phase::pre_done, 40, "gridding", false},
    {migration_stage_command, phase::mig_start, 60, phase::mig_done, 80, "migration", true},
    {psf_stage_command, phase::psf_start, 82, phase::psf_done, 88, "PSF imaging", false},
};

// Runs the stages in order with their progress texts; completed when every stage exited with 0,
// else how the run ended (the run is then abandoned or closing).
PipelineResult run_stages(ViewerApp& app, Platform& platform) {
    for (const StageStep& step : kStageSteps) {
        platform.set_wait_cursor(true);
        progress_step(platform, step.start_text, step.start_percent);
        pump_for(app, platform, kPhaseShowMs);
        if (app.close_requested) {
            return close_after_run(app, platform);
        }

        const StageCommand stage = step.command(platform, app.view.high_precision, app.program_dir);
        const StageRun run = run_stage(app, platform, stage);
        if (app.close_requested) {
            return close_after_run(app, platform);
        }
        platform.set_wait_cursor(false);
        if (!run.started || !run.exited || run.exit_code != 0) {
            abandon_run(app, platform, stage_failure_text(stage, run, step.name, step.migration));
            return PipelineResult::stage_failed;
        }
        progress_step(platform, step.done_text, step.done_percent);
        pump_for(app, platform, kPhaseShowMs);
    }
    return PipelineResult::completed;
}

// The results of a finished run on the depth-migrated display.
void show_run_results(ViewerApp& app, Platform& platform, unsigned stale_at_start) {
    // A layer-table edit made during the run keeps the results stale: the run used the table as
    // it was when it started.
    app.view.results_valid = app.stale_count == stale_at_start;
    app.view.seismic_view_requested = true;
    app.view.display_type = DisplayType::migrated;
    platform.radio_check_menu_item(cmd::display_first, cmd::display_last, cmd::display_migrated);
    invalidate_display_cache(app.display, DisplayChange::grid_and_mask);
    refresh_well_log(app, platform);
}

} // namespace

// The SEG-Y files and the parameter summary of a finished run, with the values the stages logged
// that they used (each stage's own default for a key the file lacks); failures in one box.
void export_run_results(ViewerApp& app, Platform& platform) {
    std::string failures;
    const SeismicParameters used = run_parameters(app.params, kGriddingLog, kMigrationLog);
    const SegyExportReport segy =
        export_segy_results(used, app.view.segy_format, ".", app.view.segy_layout, run_segy_description(app));
    for (const std::string& note : segy.notes) {
        std::fprintf(stderr, "%s\n", note.c_str());
    }
    for (const std::string& f : segy.failures) {
        failures += f + "\n";
    }
    SummarySettings settings;
    settings.segy_format = app.view.segy_format;
    settings.high_precision = app.view.high_precision;
    settings.stack_cutoff_ms = app.view.stack_cutoff_ms;
    settings.mean_radius = app.model.mean_radius;
    settings.element_count = main_count(app.model);
    settings.psf_imaged = true; // every run of the viewer images with the PSF too
    settings.psf_figures = logged_psf_figures(kPsfLog);
    const std::string summary_error = write_parameter_summary(used, settings, app.layers);
    if (!summary_error.empty()) {
        failures += summary_error + "\n";
    }
    if (!failures.empty()) {
        platform.message_box("These result files could not be written:\n" + failures, kRunCaption, MessageIcon::error);
    }
}

SeismicParameters run_parameters(const SeismicParameters& file_values, const std::string& gridding_log,
                                 const std::string& migration_log) {
    SeismicParameters used = file_values;
    // The migration's values go last: of the keys both stages read, its own are the ones the
    // results carry, as in the batch.
    for (const std::string& log : {gridding_log, migration_log}) {
        std::string text;
        if (read_regular_file(log, kMaxLogFileBytes, text).empty()) {
            static_cast<void>(apply_parameter_log(used, text));
        }
    }
    return used;
}

SegyDescription run_segy_description(const ViewerApp& app) {
    SegyDescription about;
    about.first_x = app.limits.min_structure_x;
    if (app.view.user_model_loaded) {
        about.model = app.user_model_path;
        // The increment is known when the file keeps the name the simulation gives it.
        const std::size_t slash = app.user_model_path.find_last_of('/');
        const std::string name = app.user_model_path.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::string prefix = "modelresults", suffix = ".txt";
        if (name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
            if (digits.size() <= 9 && digits.find_first_not_of("0123456789") == std::string::npos) {
                about.increment = std::stoi(digits);
            }
        }
    } else {
        const int increment = example_model_entry(app.view.example_model).increment;
        about.model = example_model_path(increment);
        about.increment = increment;
    }
    return about;
}

void progress_step(Platform& platform, const std::string& text, int percent) { platform.show_progress(text, percent); }

void pump_for(ViewerApp& app, Platform& platform, int ms) {
    platform.invalidate(false);
    platform.update_window();
    const std::uint64_t start = platform.tick_ms();
    while (!app.close_requested && platform.tick_ms() - start < static_cast<std::uint64_t>(ms)) {
        platform.pump_events();
        platform.sleep_ms(10);
    }
}

std::string last_log_line(const std::string& path) {
    std::string text;
    read_regular_file(path, kMaxLogFileBytes, text);
    std::istringstream in(text);
    std::string line, last;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

std::string velocity_floor_notice(const std::string& log_path) {
    std::string log_text;
    read_regular_file(log_path, kMaxLogFileBytes, log_text);
    std::istringstream in(log_text);
    std::string line, notice;
    while (std::getline(in, line)) {
        if (line.rfind("Warning: ", 0) != 0) {
            continue;
        }
        double share = 0.0, floor = 0.0;
        int converted = 0;
        {
            ScopedCNumericLocale c_numbers;
            converted = std::sscanf(
                line.c_str(), "Warning: %lf %% of the perturbed velocity cells were not positive; raised to %lf m/s",
                &share, &floor);
        }
        if (converted != 2) {
            continue;
        }
        char text[256];
        {
            ScopedCNumericLocale c_numbers;
            std::snprintf(text, sizeof text,
                          "Velocity error: %.3g %% of the perturbed migration velocities were not positive and were "
                          "raised to %.1f m/s (half the smallest unperturbed velocity).",
                          share, floor);
        }
        notice = text;
    }
    return notice;
}

std::string psf_resolution_text(const std::string& log_path) {
    std::string text;
    for (const std::string& line : logged_psf_figures(log_path)) {
        text += line + "\n";
    }
    return text;
}

std::string psf_log_path() { return kPsfLog; }

namespace {

// FNV-1a of a file's bytes as 16 hexadecimal digits; "none" when it cannot be read.
std::string file_digest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "none";
    }
    std::uint64_t h = 14695981039346656037ull;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            h = (h ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
        }
    }
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// The model file a run of the app reads.
std::string run_model_path(const ViewerApp& app) {
    return app.view.user_model_loaded ? app.user_model_path
                                      : example_model_path(example_model_entry(app.view.example_model).increment);
}

} // namespace

std::string results_record_text(const ViewerApp& app) {
    const std::string model = run_model_path(app);
    std::error_code ec;
    const auto size = std::filesystem::file_size(model, ec);
    const long long bytes = ec ? -1 : static_cast<long long>(size);
    const auto time = std::filesystem::last_write_time(model, ec);
    const long long stamp = ec ? -1 : static_cast<long long>(time.time_since_epoch().count());
    std::string text = "model " + model + "\n";
    text += "model_bytes " + std::to_string(bytes) + "\n";
    text += "model_time " + std::to_string(stamp) + "\n";
    text += "parameters " + file_digest(kSeismicParametersPath) + "\n";
    text += "layers " + file_digest(kLayerTablePath) + "\n";
    text += std::string("high_precision ") + (app.view.high_precision ? "1" : "0") + "\n";
    return text;
}

void adopt_recorded_results(ViewerApp& app, Platform& platform) {
    std::ifstream in(kResultsRecordPath, std::ios::binary);
    if (!in || app.view.results_valid) {
        return;
    }
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (recorded != results_record_text(app)) {
        return;
    }
    // The results must still be there, whole.
    for (ResultGrid grid : {ResultGrid::migrated_image, ResultGrid::stack, ResultGrid::cropped_impedance}) {
        GridDims dims;
        std::error_code ec;
        const std::string bin = result_grid_path(".", grid);
        if (!read_grid_dims(result_dims_path(".", grid), dims).empty() || dims.rows < 1 || dims.cols < 1 ||
            std::filesystem::file_size(bin, ec) < static_cast<std::uintmax_t>(dims.rows) * dims.cols * 4 || ec) {
            return;
        }
    }
    app.view.results_valid = true;
    invalidate_display_cache(app.display, DisplayChange::grid_and_mask);
    update_title(app, platform);
}

bool may_start_run(const ViewerApp& app) { return !app.running; }

PipelineResult run_processing_pipeline(ViewerApp& app, Platform& platform) {
    if (!may_start_run(app)) {
        return PipelineResult::already_running;
    }
    // A parameter file that cannot be read, or a hand-edited value that the stages would refuse,
    // is named before anything is started (the stages would otherwise run on their own defaults).
    std::string refused;
    {
        std::string unused;
        refused = read_regular_file(kSeismicParametersPath, kMaxParameterFileBytes, unused);
    }
    if (refused.empty()) {
        refused = check_parameter_file(kSeismicParametersPath);
    }
    if (!refused.empty()) {
        platform.message_box(
            "The run was not started.\n" + refused +
                "\nCorrect it in Seismic Processing Parameters (the dialog shows what the file holds).",
            kRunCaption, MessageIcon::error);
        return PipelineResult::params_refused;
    }
    app.running = true;
    app.close_requested = false;
    update_title(app, platform);
    app.startup_problem.clear(); // the file passed the check above
    // The results on disk are about to be replaced: their record goes until the run completes.
    std::remove(kResultsRecordPath);
    const unsigned stale_at_start = app.stale_count;

    progress_step(platform, phase::gridding, 10);
    pump_for(app, platform, kPhaseShowMs);
    if (app.close_requested) {
        return close_after_run(app, platform);
    }

    const std::string model_error = reload_and_export(app);
    if (!model_error.empty()) {
        abandon_run(app, platform, "The model could not be prepared for processing: " + model_error);
        return PipelineResult::model_failed;
    }
    platform.enable_workflow_menu(false);

    const PipelineResult stages = run_stages(app, platform);
    if (stages != PipelineResult::completed) {
        return stages;
    }
    progress_step(platform, phase::finishing, 95);
    pump_for(app, platform, kPhaseShowMs);
    progress_step(platform, phase::success, 100);
    pump_for(app, platform, kPhaseShowMs);
    if (app.close_requested) {
        return close_after_run(app, platform);
    }
    platform.hide_progress();

    if (!read_seismic_parameters(app.params)) {
        platform.enable_workflow_menu(true);
        app.running = false;
        mark_results_stale(app);
        update_title(app, platform);
        platform.message_box(std::string("The parameter file ") + kSeismicParametersPath +
                                 " could not be read after the run; the results are not shown as current.",
                             kRunCaption, MessageIcon::error);
        platform.invalidate(true);
        return PipelineResult::params_missing;
    }

    show_run_results(app, platform, stale_at_start);
    app.run_notice = velocity_floor_notice(kMigrationLog);
    // A velocity error large enough to wreck the image is said beside the results it produced.
    const std::string error_warning =
        static_cast<int>(app.params.add_noise) != 0 ? velocity_error_warning(app.params.noise_db) : "";
    if (!error_warning.empty()) {
        app.run_notice = app.run_notice.empty() ? error_warning : error_warning + "\n" + app.run_notice;
    }
    platform.enable_workflow_menu(true);
    export_run_results(app, platform);
    if (app.view.results_valid) {
        // What produced the results, so that the next start can call them current.
        const std::string record_error = write_whole_file(kResultsRecordPath, results_record_text(app));
        if (!record_error.empty()) {
            std::fprintf(stderr, "tessikseis: %s\n", record_error.c_str());
        }
    }

    app.running = false;
    update_title(app, platform);
    platform.invalidate(true);
    platform.update_window();
    return PipelineResult::completed;
}

bool request_close(ViewerApp& app, Platform& platform) {
    if (!app.running) {
        return true;
    }
    if (app.close_requested) {
        return false; // already on its way out
    }
    if (!platform.ask_yes_no("A seismic processing run is under way. Stop it and close the window?", "tessikseis")) {
        return false;
    }
    app.close_requested = true;
    if (app.current_child.started) {
        platform.terminate_process(app.current_child);
    }
    return false;
}

} // namespace tessik
