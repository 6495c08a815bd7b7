// One rastermodel run: parameters, elements, grids, smoothing, reflectivity and every output file.
#pragma once

#include <string>

// Seconds spent in each phase of a run.
struct PhaseTimes {
    double loading = 0.0;     // parameter and element files
    double rasterising = 0.0; // geometry, envelopes, rasterisation and cell values
    double median = 0.0;      // both 5 x 5 median filters
    double gaussian = 0.0;    // both Gaussian smoothings
    double convolution = 0.0; // flip, reflectivity, wavelet and convolution
    double writing = 0.0;     // all output files
};

// Runs the gridding program on the files of folder (ending in "/", normally "./seismicprocessing/").
// Returns the exit code: 0 when every output was written, 1 when no element could be loaded, a
// parameter or the grid size is unusable (nothing written then), or an output could not be written.
int run_rastermodel(const std::string& folder, PhaseTimes* times = nullptr);
