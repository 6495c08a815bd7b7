// The migration program's driver: inputs, the stages in order, the output files and messages.
//
// Errors: the stages and checks throw (std::invalid_argument, std::length_error, std::runtime_error
// with the message for the user); run_depthmig catches them once, prints the message and returns
// the exit status. The file writers below return "" or "<path>: <reason>" as exchange/ does.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "depthmig/conditioning.h"
#include "depthmig/parameters.h"
#include "exchange/result_files.h"
#include "exchange/grid.h"

namespace tessik {

// Wall time of one stage.
struct StageTime {
    std::string name;
    double seconds = 0.0;
};

// Everything the stages produce for the output files.
struct MigrationResults {
    Grid<double> stack;                      // nt x traces, wavelet, taper and optional noise applied
    Grid<double> migrated;                   // velocity rows x traces, normalised
    Grid<double> velocity_smoothed;          // smoothed (and optionally perturbed) migration velocity
    CroppedOutputs crops;                    // impedance and velocity cut to 3500 m
    uint64_t nonpositive_velocity_cells = 0; // perturbed velocity cells that were not positive
    double velocity_floor = 0.0;             // the velocity they were raised to, m/s
};

// Throws std::invalid_argument when the grids differ in size or a velocity is not a positive
// finite number or an impedance is not finite (naming the row and column).
void check_input_grids(const Grid<double>& velocity, const Grid<double>& impedance);

// Bytes of the largest working arrays the stages hold at one time for these sizes (parameters
// normalised by normalise_migration_parameters).
long double working_bytes(const MigrationParameters& params, uint64_t nz, uint64_t nx, int threads);

// Throws std::length_error with the byte count when the working arrays exceed the limit
// (or the sizes do not fit the grids' 32-bit counts).
void check_working_size(const MigrationParameters& params, uint64_t nz, uint64_t nx, int threads,
                        long double limit_bytes);

// Throws std::length_error with the byte count when the wavelet (0.1 s at DT) or a Gaussian filter
// of the noise stages (AP, V, the ambient noise's time correlation) does not fit in limit_bytes.
void check_filter_sizes(const MigrationParameters& params, uint64_t nz, uint64_t nx, long double limit_bytes);

// Physical memory of this machine in bytes (a very large value when unknown).
long double machine_memory_bytes();

// The stack and the velocity it was modelled in.
struct ModelledStack {
    Grid<double> stack;             // nt x traces, wavelet, taper and optional ambient noise (seed 101)
    Grid<double> velocity_smoothed; // the input velocity smoothed laterally
};

// The stages from reflectivity to the stack (ambient noise when add_noise2).
ModelledStack model_stack_stages(const MigrationParameters& params, const Grid<double>& velocity,
                                 const Grid<double>& impedance, std::vector<StageTime>* times = nullptr);

// The stages after the stack on results.stack and results.velocity_smoothed: the velocity error
// (seed 42) when add_noise, the migration and the normalisation into results.migrated.
void migrate_stack_stages(const MigrationParameters& params, MigrationResults& results,
                          std::vector<StageTime>* times = nullptr);

// Runs the stages from reflectivity to the crops with checked and normalised parameters; times
// (when given) gains one entry per stage.
MigrationResults run_migration_stages(const MigrationParameters& params, const Grid<double>& velocity,
                                      const Grid<double>& impedance, std::vector<StageTime>* times = nullptr);

// Writes the four binary grids below root/seismicprocessing/, each followed by its dimension files
// (the cropped impedance has two), in a fixed order; a grid that could not be written keeps its
// old dimension files, every other grid is still attempted. Returns "<path>: <reason>" for each
// file not written; a grid that is not finite (or beyond the float range) is named with its first
// bad cell and nothing is written. committed, when given, is called with each file's path once it
// has taken its final name.
[[nodiscard]] std::vector<std::string> write_migration_outputs(
    const MigrationResults& results, const std::string& root,
    const std::function<void(const std::string&)>& committed = {});

// Writes rows x cols floats (rounded from the doubles), little-endian, in one block.
[[nodiscard]] std::string write_grid_bin(const std::string& path, const Grid<double>& grid);

// A result file and the grid whose size or values it holds.
using ResultOutput = std::pair<ResultGrid, const Grid<double>*>;

// Writes the binary grids of bins below root/seismicprocessing/, each followed by the dimension
// files of dims that hold its size (the same grid), then the dimension files of grids without a
// binary. A grid that could not be written keeps its old dimension files; every other file is
// attempted. Returns "<path>: <reason>" for each file not written. A grid of bins that is not
// finite (or beyond the float range) is named with its first bad cell and nothing is written.
// committed, when given, is called with each file's path once it has taken its final name.
std::vector<std::string> write_result_outputs(const std::string& root, const std::vector<ResultOutput>& dims,
                                              const std::vector<ResultOutput>& bins,
                                              const std::function<void(const std::string&)>& committed = {});

// Runs a program's body and returns its exit code; an exception ends it with "Error: <text>" on err
// and exit code 1 ("bad allocation" when memory ran out).
int run_reporting_errors(std::ostream& err, const std::function<int()>& body);

// The warning line of perturbed velocity cells that were not positive ("" when there were none).
std::string nonpositive_velocity_warning(const MigrationResults& results);

// The first banner line: libraries and the maximum thread count.
std::string banner_line();

// The whole program in the working directory root: returns the exit code (0 or 1). Progress goes
// to out, errors to err.
[[nodiscard]] int run_depthmig(const std::string& root, std::ostream& out, std::ostream& err);

} // namespace tessik
