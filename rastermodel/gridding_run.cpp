// The gridding driver: reads, grids and smooths the model, derives reflectivity and writes the outputs.
#include "rastermodel/gridding_run.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>

#include "exchange/element_model.h"
#include "exchange/grid_files.h"
#include "rastermodel/element_raster.h"
#include "rastermodel/gridding_params.h"
#include "rastermodel/input_checks.h"
#include "rastermodel/reflectivity.h"
#include "rastermodel/smoothing.h"

namespace {

// Width of the Gaussian that follows the median filter, cells.
constexpr double kSmoothingSigma = 1.5;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every grid that the run writes.
struct GriddingResults {
    DepthGrid raw_impedance;      // velocity x density before smoothing, lowest row first
    DepthGrid smoothed_impedance; // smoothed velocity x smoothed density, lowest row first
    DepthGrid impedance;          // the smoothed impedance, top row first
    DepthGrid velocity;           // the smoothed velocity, top row first
    DepthGrid reflectivity;       // coefficients between vertically adjacent cells, top first
    DepthGrid convolved;          // reflectivity convolved with the wavelet, top first
};

void smooth_grid(DepthGrid& grid, PhaseTimes& times) {
    Clock::time_point start = Clock::now();
    grid = median_filter_5x5(grid);
    times.median += seconds_since(start);
    start = Clock::now();
    gaussian_smooth_clamped(grid, kSmoothingSigma);
    times.gaussian += seconds_since(start);
}

// Builds the grids of a checked geometry; may throw std::bad_alloc.
GriddingResults build_grids(const ElementTable& elements, const GridGeometry& geometry,
                            const ModelExtents& extents, const GriddingParams& params, PhaseTimes& times) {
    GriddingResults results;
    Clock::time_point start = Clock::now();
    DepthGrid density;
    DepthGrid velocity;
    {
        const ColumnEnvelopes envelopes = compute_column_envelopes(elements, geometry, extents);
        const RasterSums sums = rasterise_elements(elements, geometry);
        fill_cell_values(sums, envelopes, geometry, params, density, velocity);
    }
    results.raw_impedance = multiply_grids(velocity, density);
    times.rasterising = seconds_since(start);

    smooth_grid(density, times);
    smooth_grid(velocity, times);
    results.smoothed_impedance = multiply_grids(velocity, density);

    start = Clock::now();
    results.impedance = flip_rows(results.smoothed_impedance);
    results.velocity = flip_rows(velocity);
    results.reflectivity = compute_reflectivity(results.impedance);
    const WaveletTiming timing = compute_wavelet_timing(params.DZ, params.wavelet_vel, params.f0);
    const std::vector<double> wavelet = ricker_wavelet(geometry.nz, timing.dt, timing.t0, params.f0);
    results.convolved = convolve_columns(results.reflectivity, wavelet, timing.shift);
    times.convolution = seconds_since(start);
    return results;
}

// Writes a text matrix; false when it could not be written (reported by the writer).
bool write_text_output(const std::string& path, const DepthGrid& grid) {
    try {
        return write_text_grid(path, grid.values.data(), static_cast<long>(grid.nz), static_cast<long>(grid.nx))
            .empty();
    } catch (const std::bad_alloc&) {
        std::cerr << path << ": out of memory while writing\n";
        return false;
    }
}

// Writes a binary grid and its dimension file; prints every file that could not be written.
bool write_binary_output(const std::string& bin_path, const std::string& dim_path, const DepthGrid& grid) {
    const long rows = static_cast<long>(grid.nz);
    const long cols = static_cast<long>(grid.nx);
    bool ok = true;
    for (const std::string& failure :
         {write_grid_dims(dim_path, rows, cols), write_binary_floats(bin_path, grid.values.data(), rows, cols)}) {
        if (!failure.empty()) {
            std::cerr << failure << '\n';
            ok = false;
        }
    }
    return ok;
}

// Writes every output in order; false when any could not be written.
bool write_outputs(const std::string& folder, const GriddingResults& r) {
    // A grid that is not finite fails the run before any output is replaced.
    const std::string not_finite = check_output_grids({{"zp_matrixb.txt", &r.raw_impedance, false},
                                                       {"zp_matrix.txt", &r.smoothed_impedance, false},
                                                       {"impedance.txt", &r.impedance, true},
                                                       {"velocity.txt", &r.velocity, false},
                                                       {"reflectivity.txt", &r.reflectivity, false},
                                                       {"reflect.txt", &r.convolved, true}});
    if (!not_finite.empty()) {
        std::cerr << not_finite << '\n';
        return false;
    }
    bool ok = true;
    ok &= write_text_output(folder + "zp_matrixb.txt", r.raw_impedance);
    ok &= write_text_output(folder + "zp_matrix.txt", r.smoothed_impedance);
    ok &= write_text_output(folder + "impedance.txt", r.impedance);
    ok &= write_text_output(folder + "velocity.txt", r.velocity);
    ok &= write_text_output(folder + "reflectivity.txt", r.reflectivity);
    ok &= write_text_output(folder + "reflect.txt", r.convolved);
    ok &= write_binary_output(folder + "impedance.bin", folder + "seismic_dim2.txt", r.impedance);
    ok &= write_binary_output(folder + "reflect.bin", folder + "seismic_dim.txt", r.convolved);
    return ok;
}

void print_times(const PhaseTimes& t) {
    std::printf("Times (s): loading %.3f, rasterising %.3f, median %.3f, gaussian %.3f, convolution %.3f, "
                "writing %.3f\n",
                t.loading, t.rasterising, t.median, t.gaussian, t.convolution, t.writing);
}

// The whole run; exceptions other than a failed allocation do not arise.
int run_gridding(const std::string& folder, PhaseTimes* times_out) {
    PhaseTimes times;
    Clock::time_point start = Clock::now();
    GriddingParams params;
    read_gridding_params(folder + "seisparams.txt", params);
    const std::string bad_parameter = check_gridding_params(params, folder + "seisparams.txt");
    if (!bad_parameter.empty()) {
        std::cerr << bad_parameter << '\n';
        return 1;
    }
    ElementTable elements;
    if (!read_element_table(folder + "modeltoseismic.txt", elements)) {
        std::cerr << "Failed to load valid element data.\n";
        return 1;
    }
    const std::string bad_element = check_element_values(elements, folder + "modeltoseismic.txt");
    if (!bad_element.empty()) {
        std::cerr << bad_element << '\n';
        return 1;
    }
    times.loading = seconds_since(start);
    std::printf("Loaded %zu elements\n", elements.count);

    const ModelExtents extents = compute_model_extents(elements);
    GridGeometry geometry = compute_grid_geometry(extents, params.DX, params.DZ);
    const std::string bad_size = check_grid_size(geometry, physical_memory_bytes());
    if (!bad_size.empty()) {
        std::cerr << bad_size << '\n';
        return 1;
    }
    std::printf("Grid: %zu rows (nz) x %zu columns (nx), cells %g m x %g m\n", geometry.nz, geometry.nx,
                params.DX, params.DZ);
    std::fflush(stdout);

    GriddingResults results;
    try {
        results = build_grids(elements, geometry, extents, params, times);
    } catch (const std::bad_alloc&) {
        std::cerr << "Error: out of memory for the grids of " << geometry.nz << " rows x " << geometry.nx
                  << " columns\n";
        return 1;
    }

    start = Clock::now();
    const bool written = write_outputs(folder, results);
    times.writing = seconds_since(start);
    print_times(times);
    if (times_out != nullptr) {
        *times_out = times;
    }
    return written ? 0 : 1;
}

} // namespace

int run_rastermodel(const std::string& folder, PhaseTimes* times_out) {
    try {
        return run_gridding(folder, times_out);
    } catch (const std::bad_alloc&) {
        std::cerr << "Error: out of memory\n";
        return 1;
    }
}
