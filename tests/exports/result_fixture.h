// A small processing folder for the NetCDF and VTK exports: every result grid of a run at a few
// cells (the full-depth grids deeper than the cropped ones, a stack in time), the parameter file,
// limits, layer table and a handful of particles (one on the rigid block layer -1).
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/element_model.h"
#include "exchange/grid_files.h"
#include "exchange/seismic_parameters.h"
#include "model/layer_table.h"
#include "tests/support/temp_dir.h"

namespace tessik {

inline constexpr int kFixtureCols = 5;
inline constexpr int kFixtureCropRows = 7;  // migrated, impedance crop, smoothed velocity
inline constexpr int kFixtureModelRows = 9; // impedance.bin, reflect.bin, velocity.txt, density.bin
inline constexpr int kFixtureTimeRows = 11; // stack

// Values that depend on seed (so increments differ), with a negative zero and every magnitude.
inline std::vector<double> fixture_values(int rows, int cols, double seed) {
    std::vector<double> g(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (std::size_t i = 0; i < g.size(); ++i) {
        g[i] = std::sin(0.37 * static_cast<double>(i) + seed) * std::pow(10.0, static_cast<double>(i % 7) - 2.0);
    }
    g[1] = -0.0;
    return g;
}

// Writes one binary grid of fixture values with its dimension file.
inline void write_fixture_grid(const ProcessingDir& work, const char* bin, const char* dim, int rows, int cols,
                               double seed) {
    const std::vector<double> g = fixture_values(rows, cols, seed);
    ASSERT_EQ(write_float_grid(work.file(bin), work.file(dim), GridView<double>(g.data(), rows, cols)), "");
}

// Writes the velocity text matrix: fixture values between 2000 and 4000 m/s, whose eleven digits
// lie between floats, so that the export's one rounding to float32 shows.
inline void write_fixture_velocity(const ProcessingDir& work, int rows, int cols, double seed) {
    std::vector<double> g = fixture_values(rows, cols, seed);
    for (double& v : g) {
        v = 3000.0 + v / 10.0;
    }
    ASSERT_EQ(write_text_grid(work.file("velocity.txt"), GridView<double>(g.data(), rows, cols)), "");
}

// The whole folder; seed changes the grid values and moves the particles.
inline void write_result_fixture(const ProcessingDir& work, double seed = 0.0) {
    SeismicParameters p;
    p.DX = 12.5;
    p.DZ = 10.0;
    p.DT = 0.004f;
    ASSERT_EQ(write_seismic_parameters(p, work.file("seisparams.txt")), "");
    LayerTable layers = {{1, 2200.0, 2100.0}, {2, 2800.5, 2350.25}, {3, 3500.0, 2500.0}};
    if (!save_layer_table(layers, work.file("implayers.txt")).empty()) {
        throw std::runtime_error("cannot write the fixture's layer table");
    }
    write_fixture_grid(work, "migrated_image.bin", "migrated_dim.txt", kFixtureCropRows, kFixtureCols, seed);
    write_fixture_grid(work, "velocity_crop.bin", "velocity_crop_dim.txt", kFixtureCropRows, kFixtureCols, seed + 1);
    write_fixture_grid(work, "velocity_smoothed.bin", "velocity_smoothed_dim.txt", kFixtureCropRows, kFixtureCols,
                       seed + 2);
    write_fixture_grid(work, "impedance.bin", "seismic_dim2.txt", kFixtureModelRows, kFixtureCols, seed + 3);
    write_fixture_grid(work, "reflect.bin", "seismic_dim.txt", kFixtureModelRows, kFixtureCols, seed + 4);
    write_fixture_velocity(work, kFixtureModelRows, kFixtureCols, seed + 6);
    write_fixture_grid(work, "density.bin", "density_dim.txt", kFixtureModelRows, kFixtureCols, seed + 7);
    write_fixture_grid(work, "stack.bin", "stack_dim.txt", kFixtureTimeRows, kFixtureCols, seed + 5);
    std::vector<ElementRecord> records = {
        {1, 10.123456 + seed, 230.5, 8.25, 1, 0.0, 2100.0, 2200.0},
        {2, 35.5, 210.000001, 9.0, 2, 0.0, 2350.25, 2800.5},
        {3, 60.25, 190.75 - seed, 12.5, 3, 0.0, 2500.0, 3500.0},
        {1, 20.0, 150.0, 15.0, -1, 0.0, 2500.0, 3500.0},
    };
    StructureLimits limits;
    limits.max_structure_y = 241.5;
    limits.min_structure_y = 100.25;
    limits.min_structure_x = 3.75;
    limits.max_structure_x = 60.25;
    ASSERT_EQ(write_element_model_files(264, records, limits, work.file("modeltoseismic.txt"), work.file("limits.txt")),
              "");
}

} // namespace tessik
