// The viewer's start-up example gridded as a pipeline run grids it, for the benchmarks that image it,
// a synthetic faulted model of any size for builds without the examples, and the peak memory.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "depthmig/parameters.h"
#include "depthmig/text_grid.h"
#include "exchange/grid.h"
#include "exchange/result_files.h"

#ifdef TESSIK_EXAMPLES_DIR
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "exchange/element_model.h"
#include "exchange/seismic_parameters.h"
#include "model/dem_model.h"
#include "model/layer_table.h"
#include "rastermodel/gridding_run.h"
#include "tests/support/temp_dir.h"
#endif

namespace tessik {

// Peak resident size of this process (VmHWM), MB; -1 when unknown.
inline double peak_memory_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return -1.0;
}

// Layers 120 m thick with velocity and density rising downwards, cut by a normal fault with drag.
inline void synthetic_model(uint32_t nz, uint32_t nx, double dz, Grid<double>& velocity, Grid<double>& impedance) {
    velocity = Grid<double>(nz, nx);
    impedance = Grid<double>(nz, nx);
    for (uint32_t z = 0; z < nz; ++z) {
        for (uint32_t x = 0; x < nx; ++x) {
            const double depth = double(z) * dz;
            const double fault = 0.45 * nx + 0.6 * z;
            const double throw_m = x > fault ? 180.0 : 60.0 * std::exp(-(fault - x) / 40.0);
            const double bent = depth - throw_m + 80.0 * std::sin(double(x) / 90.0);
            const int layer = int(std::max(0.0, bent) / 120.0);
            const double v = 1800.0 + 110.0 * layer + 150.0 * (layer % 2);
            const double rho = 1900.0 + 25.0 * layer;
            velocity.values[std::size_t(z) * nx + x] = v;
            impedance.values[std::size_t(z) * nx + x] = v * rho;
        }
    }
}

#ifdef TESSIK_EXAMPLES_DIR
// Grids the start-up example (increment 263) in a temporary working directory as a pipeline run
// does: the viewer's parameter file and layer table, the element export, the gridding program.
inline bool grid_startup_example(Grid<double>& velocity, Grid<double>& impedance, std::string& source) {
    const std::string model_path = std::string(TESSIK_EXAMPLES_DIR) + "/modelresults263.txt";
    if (!std::filesystem::exists(model_path)) {
        return false;
    }
    const ProcessingDir work;
    const std::string& root = work.dir.path;
    const std::string layers = processing_path(root, "implayers.txt");
    DemModel model;
    StructureLimits limits;
    bool ok = write_seismic_parameters(SeismicParameters(), processing_path(root, kSeismicParametersName)).empty() &&
              save_layer_table(default_layer_table(), layers).empty() && load_model_file(model, model_path).empty() &&
              export_element_model(model, 264, limits, layers, processing_path(root, kElementModelName),
                                   processing_path(root, kLimitsName))
                  .empty();
    std::fflush(stdout);
    ok = ok && run_rastermodel(root, std::cout, std::cerr) == 0;
    std::fflush(stdout);
    if (ok) {
        velocity = load_text_grid(text_matrix_path(root, TextMatrix::velocity));
        impedance = load_text_grid(text_matrix_path(root, TextMatrix::impedance));
        source = "start-up example model 263 gridded by rastermodel";
    }
    return ok && !velocity.empty();
}
#endif

// The migration's parameters for the viewer's defaults: f0 25 Hz and nt 1000 at 4 ms, which migrate
// 351 frequencies, both noises off.
inline MigrationParameters viewer_migration_parameters() {
    MigrationParameters p;
    p.V = 3.0;
    p.AP = 1.0;
    p.f0 = 25.0;
    p.nt = 1000;
    p.noise_db = 6.0;
    p.add_noise = false;
    p.noise_db2 = 18.0;
    p.add_noise2 = false;
    return p;
}

// The grids a benchmark images: the working directory's velocity.txt and impedance.txt when one is
// given, else the start-up example (when the build has the examples); false when neither gives two
// grids of one size.
inline bool load_benchmark_grids(int argc, char** argv, Grid<double>& velocity, Grid<double>& impedance,
                                 std::string& source) {
    if (argc > 1) {
        velocity = load_text_grid(text_matrix_path(argv[1], TextMatrix::velocity));
        impedance = load_text_grid(text_matrix_path(argv[1], TextMatrix::impedance));
        source = argv[1];
    }
#ifdef TESSIK_EXAMPLES_DIR
    if (velocity.empty() && !grid_startup_example(velocity, impedance, source)) {
        velocity = Grid<double>();
    }
#endif
    return !velocity.empty() && !impedance.empty() && velocity.rows == impedance.rows &&
           velocity.cols == impedance.cols;
}

} // namespace tessik
