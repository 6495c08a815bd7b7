// The processing run: refresh the element model, run the gridding and migration stages one after
// the other while the window stays live, then mark the results current and export them.
#pragma once

#include <string>
#include <vector>

#include "viewer/core/platform.h"
#include "exchange/seismic_parameters.h"
#include "exports/segy_encoding.h"

namespace tessik {

struct ViewerApp;

// One stage of the run: its argument vector (no shell) and the log of its output streams.
struct StageCommand {
    std::string name; // "rastermodel" or "depthmig" (or the script's name)
    std::vector<std::string> argv;
    std::string log_path; // "./seismicprocessing/rastermodel.log"
};

// The gridding and migration stages: ./rastermodel and ./depthmig of the working directory, else
// the programs beside the viewer (program_dir); with high_precision "python3" and the scripts.
StageCommand gridding_stage_command(Platform& platform, bool high_precision, const std::string& program_dir);
StageCommand migration_stage_command(Platform& platform, bool high_precision, const std::string& program_dir);

// The PSF imaging after the migration: psfimage (the same in both precisions), log psfimage.log.
StageCommand psf_stage_command(Platform& platform, bool high_precision, const std::string& program_dir);

// The phase texts and percentages of a run, in order.
namespace phase {
inline constexpr const char* gridding = "Phase 1: Creating velocity, density and impedance grids...";
inline constexpr const char* pre_start = "Phase 2: Starting pre-processing...";
inline constexpr const char* pre_done = "Phase 3: Finished pre-processing...";
inline constexpr const char* mig_start = "Phase 4: Starting PSPI Depth Migration processing...";
inline constexpr const char* mig_done = "Phase 5: Finished PSPI Depth Migration processing...";
inline constexpr const char* psf_start = "Phase 5: Starting PSF imaging...";
inline constexpr const char* psf_done = "Phase 5: Finished PSF imaging...";
inline constexpr const char* finishing = "Phase 6: Finishing up...";
inline constexpr const char* success = "Processing workflow finished successfully!";
} // namespace phase

// Creates or moves the progress controls and shows text and percent.
void progress_step(Platform& platform, const std::string& text, int percent);

// Repaints the main window at once, then dispatches pending events for ms milliseconds, sleeping
// 10 ms between rounds. Returns early when the window is being closed.
void pump_for(ViewerApp& app, Platform& platform, int ms);

// The migration's warning about raised velocities in its log, as a sentence for the window:
// "3.2 % of the perturbed migration velocities were not positive and were raised to 1100.0 m/s
// (half the smallest unperturbed velocity)."; "" when the log has no such line.
std::string velocity_floor_notice(const std::string& log_path);

// The resolution figures that the PSF imaging logged (the lines between its first and its last
// line), one a line; "" when the log holds none.
std::string psf_resolution_text(const std::string& log_path);

// The PSF imaging's log in the working directory.
std::string psf_log_path();

enum class PipelineResult {
    completed,      // both stages ran and exited 0; results current and exported
    stage_failed,   // a stage could not start or exited non-zero; nothing marked or exported
    model_failed,   // the model could not be reloaded or exported; no stage started
    params_missing, // the parameter file vanished during the run
    params_refused, // the parameter file holds a value the programs refuse; no stage started
    closed,         // the window was closed during the run; the running stage was ended
    already_running,
};

// Whether a run may start now: not while one is under way (the workflow menu is disabled then, and
// its accelerator reaches this rule too).
bool may_start_run(const ViewerApp& app);

// Runs the whole workflow on the window thread; returns when it is complete.
PipelineResult run_processing_pipeline(ViewerApp& app, Platform& platform);

// The values a finished run used: file_values (the viewer's reading of the parameter file) with
// every key the stages logged in gridding_log, then migration_log, taken over (a log that cannot
// be read changes nothing).
SeismicParameters run_parameters(const SeismicParameters& file_values, const std::string& gridding_log,
                                 const std::string& migration_log);

// What the standard SEG-Y layout's textual header says about the run's model: the model file
// (the user's, or the example's) and its increment when known (the example's, or the number in a
// user file named "modelresults<increment>.txt").
SegyDescription run_segy_description(const ViewerApp& app);

// The record of what produced the results on disk, written by a completed run.
inline constexpr const char* kResultsRecordPath = "./seismicprocessing/results_record.txt";

// The record of the current inputs: the model file (path, size, time), digests of the parameter
// file and the layer table, and the precision flag.
std::string results_record_text(const ViewerApp& app);

// At start-up: the results are called current when the recorded inputs match the current ones and
// the result files are whole.
void adopt_recorded_results(ViewerApp& app, Platform& platform);

// Writes the SEG-Y files and the parameter summary of the current results (after a run, and again
// when the SEG-Y layout or sample format changes); the files that fail are named in one box.
void export_run_results(ViewerApp& app, Platform& platform);

// The last non-empty line of a log file ("" when none).
std::string last_log_line(const std::string& path);

} // namespace tessik
