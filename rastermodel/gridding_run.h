// One rastermodel run: parameters, elements, grids, smoothing, reflectivity and every output file.
//
// Errors: the checks and file writers return "" or the message for the user; the run prints the
// first refusal (or every file that could not be written) on err and ends with status 1, and
// run_rastermodel catches a failed allocation once at the top.
#pragma once

#include <iosfwd>
#include <string>

#include "exchange/element_model.h"
#include "exchange/grid.h"
#include "rastermodel/gridding_params.h"

namespace tessik {

struct ModelExtents;

// Seconds spent in each phase of a run.
struct PhaseTimes {
    double loading = 0.0;     // parameter and element files
    double rasterising = 0.0; // geometry, envelopes, rasterisation and cell values
    double median = 0.0;      // both 5 x 5 median filters
    double gaussian = 0.0;    // both Gaussian smoothings
    double convolution = 0.0; // flip, reflectivity, wavelet and convolution
    double writing = 0.0;     // all output files
};

// Every grid that the run writes.
struct GriddingResults {
    Grid<double> raw_impedance;      // velocity x density before smoothing, lowest row first
    Grid<double> smoothed_impedance; // smoothed velocity x smoothed density, lowest row first
    Grid<double> impedance;          // the smoothed impedance, top row first
    Grid<double> velocity;           // the smoothed velocity, top row first
    Grid<double> density;            // the smoothed density, top row first
    Grid<double> reflectivity;       // coefficients between vertically adjacent cells, top first
    Grid<double> convolved;          // reflectivity convolved with the wavelet, top first
    double xmin = 0.0;               // x of column 0's left edge, m
    double ytop = 0.0;               // y of row 0's top edge once flipped (y positive upwards), m
};

// Grids checked elements with checked parameters (see check_gridding_params): "" on success, else
// the program's message for a grid too large or out of memory (results untouched). The grid line
// goes to out and the phase times to times when given. frame, when given, replaces the elements'
// own extents as the frame of the grid (its top, base, left edge and width), so that the models of a
// sequence share one; without it each model has its own.
[[nodiscard]] std::string grid_element_table(const ElementTable& elements, const GriddingParams& params,
                                             GriddingResults& results, std::ostream* out = nullptr,
                                             PhaseTimes* times = nullptr, const ModelExtents* frame = nullptr);

// Runs the gridding program on the files of root/seismicprocessing/ (root is the working directory,
// "." for the program itself): progress lines go to out, warnings and errors to err, nothing to the
// process's own streams and nothing depends on the current directory, so a program may run it in
// process once per working directory. Returns the exit code: 0 when every output was written, 1
// when no element could be loaded, a parameter or the grid size is unusable (nothing written then),
// or an output could not be written. times, when given, receives the seconds of each phase; frame
// is grid_element_table's.
[[nodiscard]] int run_rastermodel(const std::string& root, std::ostream& out, std::ostream& err,
                                  PhaseTimes* times = nullptr, const ModelExtents* frame = nullptr);

} // namespace tessik
