// One rastermodel run: parameters, elements, grids, smoothing, reflectivity and every output file.
//
// Errors: the checks and file writers return "" or the message for the user; the run prints the
// first refusal (or every file that could not be written) on err and ends with status 1, and
// run_rastermodel catches a failed allocation once at the top.
#pragma once

#include <iosfwd>
#include <string>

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

// Runs the gridding program on the files of root/seismicprocessing/ (root is the working directory,
// "." for the program itself): progress lines go to out, warnings and errors to err, nothing to the
// process's own streams and nothing depends on the current directory, so a program may run it in
// process once per working directory. Returns the exit code: 0 when every output was written, 1
// when no element could be loaded, a parameter or the grid size is unusable (nothing written then),
// or an output could not be written. times, when given, receives the seconds of each phase.
// frame, when given, replaces the elements' own extents as the frame of the grid (its top, base,
// left edge and width), so that the models of a sequence share one; without it each model has its own.
[[nodiscard]] int run_rastermodel(const std::string& root, std::ostream& out, std::ostream& err,
                                  PhaseTimes* times = nullptr, const ModelExtents* frame = nullptr);

} // namespace tessik
