// The command line of tessikbatch: its options, their defaults and the parser.
#pragma once

#include <string>
#include <vector>

#include "exports/segy_encoding.h"
#include "model/particle_formats.h"

namespace tessik {

struct FigureFormats {
    bool png = true;
    bool svg = false;
    bool pdf = false;
};

// How progress is shown: one redrawn line, a line per finished increment, or nothing but failures.
enum class ProgressStyle { automatic, line, plain, none };

// The depth and x frame of the grids: one for the whole run, or each model's own.
enum class FrameChoice { automatic, union_of_all, each };

// The imaging routes of a run: the PSPI migration of the zero-offset stack, the PSF imaging.
struct ImagingRoutes {
    bool pspi = true;
    bool psf = true;
};

// The file formats of every increment's results: SEG-Y in Segyoutput/, a CF NetCDF file and VTK
// image and poly data (with the run's .pvd collection) in the increment's folder.
struct ExportFormats {
    bool segy = true;
    bool netcdf = false;
    bool vtk = false;
};

struct BatchOptions {
    std::vector<std::string> inputs; // model results and particle files and directories, as given
    ParticleImport import;           // how particle files are read
    std::string params_path;         // "" : the viewer's default parameters
    std::string layers_path;         // "" : the default layer table
    std::string out_dir = "batch-output";
    int jobs = 0;    // increments side by side; 0: the cores divided by threads
    int threads = 1; // OpenMP threads of one increment
    SegyLayout segy_layout = SegyLayout::specified;
    SegyFormat segy_format = SegyFormat::ieee; // IEEE (code 5) or IBM (code 1) samples
    FigureFormats figures;
    ImagingRoutes imaging;
    ExportFormats exports;
    bool netcdf_combined = false; // also OUT/tessik_run.nc with an increment dimension
    bool keep_grids = false;
    std::string movie_path; // "" : no movie
    int movie_width = 960;  // pixels
    int movie_height = 720;
    bool force = false;
    bool quiet = false;
    ProgressStyle progress = ProgressStyle::automatic; // automatic: line on a terminal, else plain
    FrameChoice frame = FrameChoice::automatic;        // automatic: union for several increments
};

// What the command line asks for: a run, the help text, the version, or a usage error.
struct ParsedCommandLine {
    enum class Action { run, help, version, usage_error } action = Action::run;
    BatchOptions options;
    std::string error; // usage errors: what was wrong, one line
};

[[nodiscard]] ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

// "usage: tessikbatch [options] MODEL_FILE|DIRECTORY..."
const char* usage_line();

// The full --help text.
std::string help_text();

} // namespace tessik
