// One increment of a batch run, in process and in a working directory of its own: element export,
// gridding, modelling and migration, the SEG-Y files, the parameter summary and the figures.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "batch/figures.h"
#include "batch/increment_record.h"
#include "batch/increments.h"
#include "batch/options.h"
#include "batch/sequence_frame.h"
#include "exchange/seismic_parameters.h"
#include "model/layer_table.h"

namespace tessik {

// The settings record of an increment (see settings_record.h), in OUT/increment_<N>/.
inline constexpr const char* kSettingsRecordName = "run_settings.txt";

// What every increment of a run shares.
struct RunSettings {
    std::string out_dir;
    std::string params_text;  // bytes of seisparams.txt for every increment
    SeismicParameters params; // the values the stages use: the file's, else each stage's defaults
    std::string layers_text;  // bytes of implayers.txt
    LayerTable layers;        // the same file as the viewer reads it
    SegyLayout segy_layout = SegyLayout::specified;
    SegyFormat segy_format = SegyFormat::ieee; // IEEE (code 5) or IBM (code 1) samples
    FigureFormats figures;
    ImagingRoutes imaging;
    ExportFormats exports;
    bool keep_grids = false;
    bool force = false;
    std::string parameter_notes; // one line per key: the value the stages use and where it came from
    ParticleImport import;       // how particle files are read
    SequenceFrame frame;         // the grids' frame when the increments share one
    std::string frame_text;      // the grids' frame, as the settings record states it
    std::string record_text;     // the settings record written into every increment
};

// Builds the shared settings from the options; "" or a message naming the file and the reason.
[[nodiscard]] std::string load_run_settings(const BatchOptions& options, RunSettings& settings);

// Puts OUT/ in order after runs that were stopped: a replacement of an increment that was cut
// between its renames is completed (its new files were whole) or undone (the old increment comes
// back), unfinished work directories and temporary files of cut file replacements are removed.
// Returns one note per change for the user. Call before any increment of the run starts.
std::vector<std::string> recover_output_folder(const std::string& out_dir);

// True when OUT/increment_<N>/ is complete (it only ever appears by renaming a finished one).
bool increment_complete(const std::string& out_dir, int number);

// The record of a complete increment that is left alone.
IncrementRecord skipped_record(const RunSettings& settings, const IncrementInput& input);

// Runs one increment; stage (when given) is told the name of each part as it starts. Never throws.
[[nodiscard]] IncrementRecord run_increment(const RunSettings& settings, const IncrementInput& input,
                                            const std::function<void(const char*)>& stage = nullptr);

// The figures of a sequence (a shared frame) share one colour scale, that of all its increments, so
// they are drawn when every increment is done: an increment keeps its own scale in
// figures/colour_scale.txt and its grids until then. True when increment N's figures wait for it.
bool sequence_figures_pending(const RunSettings& settings, int number);

// The own scale a complete increment of a sequence kept; false when it has none.
[[nodiscard]] bool read_increment_figure_scale(const RunSettings& settings, int number, FigureScale& scale);

// Draws the waiting figures of a complete increment with the sequence's common scale and the datum
// on their depth axes, then removes its grids (unless they are kept). Returns record with its
// outputs listed again, failed when the figures could not be drawn. Never throws.
[[nodiscard]] IncrementRecord finish_sequence_figures(const RunSettings& settings, const IncrementInput& input,
                                                      IncrementRecord record, const FigureScale& common);

// "<out_dir>/stages.log": the stages' own lines for the user (the SEG-Y export's notes).
std::string stage_log_path(const std::string& out_dir);

// Appends text to the stage log in one write, so that the lines of increments running side by side
// (threads or ranks) do not interleave; a log that cannot be written loses the text.
void append_stage_log(const std::string& out_dir, const std::string& text);

// The files of a directory tree, relative to it, in name order.
std::vector<std::string> list_files(const std::string& dir);

} // namespace tessik
