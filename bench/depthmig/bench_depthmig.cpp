// Times every migration stage on an example-size model with the viewer's default parameters,
// the FFTs the algorithm cannot avoid (its floor), a one-thread run for the speed-up, and the peak
// memory against the working arrays. Prints figures and never fails.
//
// Usage: bench_depthmig [working directory with seismicprocessing/velocity.txt and impedance.txt]
// Without one, the viewer's start-up example model is gridded by the gridding program with the
// viewer's default parameters and layer table (when the build has them), else a synthetic faulted
// model of 600 traces by 250 depth rows is used.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <omp.h>

#include "depthmig/driver.h"
#include "depthmig/modelling.h"
#include "depthmig/noise.h"
#include "depthmig/pspi.h"
#include "depthmig/smoothing.h"
#include "depthmig/text_grid.h"
#include "depthmig/transforms.h"

#ifdef TESSIK_EXAMPLES_DIR
#include <filesystem>

#include <stdlib.h>

#include "exchange/seismic_parameters.h"
#include "rastermodel/gridding_run.h"
#include "viewer/import/dem_model.h"
#include "viewer/import/layer_table.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Layers 120 m thick with velocity and density rising downwards, cut by a normal fault with drag.
void synthetic_model(uint32_t nz, uint32_t nx, double dz, Grid& velocity, Grid& impedance) {
    velocity = Grid(nz, nx);
    impedance = Grid(nz, nx);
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
bool grid_startup_example(Grid& velocity, Grid& impedance, std::string& source) {
    const std::string model_path = std::string(TESSIK_EXAMPLES_DIR) + "/modelresults263.txt";
    if (!std::filesystem::exists(model_path)) {
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_depthmig_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    const std::filesystem::path root = pattern;
    const std::string folder = (root / "seismicprocessing").string() + "/";
    std::filesystem::create_directory(folder);
    DemModel model;
    StructureLimits limits;
    bool ok = write_seismic_parameters(SeismicParameters(), folder + "seisparams.txt").empty() &&
              save_layer_table(default_layer_table(), folder + "implayers.txt").empty() &&
              load_model_file(model, model_path).empty() &&
              export_element_model(model, 264, limits, folder + "implayers.txt", folder + "modeltoseismic.txt",
                                   folder + "limits.txt")
                  .empty();
    std::fflush(stdout);
    ok = ok && run_rastermodel(folder) == 0;
    std::fflush(stdout);
    if (ok) {
        velocity = load_text_grid(folder + "velocity.txt");
        impedance = load_text_grid(folder + "impedance.txt");
        source = "start-up example model 263 gridded by rastermodel";
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return ok && !velocity.empty();
}
#endif

double peak_memory_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return -1.0;
}

struct FloorTimes {
    double modelling = 0.0; // two lateral transforms per depth step and modelled frequency
    double migration = 0.0; // one forward and n_ref backward per depth step and migrated frequency
    double time_axis = 0.0; // the trace transforms of both stages
    double total() const { return modelling + migration + time_axis; }
};

// The transforms alone, with the same plans, rows and thread team as the stages: rows four at a
// time side by side as the stages run them (lanes), or one row per transform.
FloorTimes time_fft_floor(std::size_t nz, std::size_t nxp, std::size_t nt, std::size_t nfreq, std::size_t nref,
                          bool lanes) {
    FloorTimes times;
    const std::size_t nf = nt / 2 + 1;
    const ComplexPlan plan(nxp);
    SpectrumGrid field{uint32_t(nf), uint32_t(nxp)};
    std::mt19937 engine(3);
    for (ComplexF& v : field.values) {
        v = ComplexF(float(engine() % 1000) * 1e-3f, float(engine() % 1000) * 1e-3f);
    }
    // Rows are split and carried through all depth steps as the stages do: chunks of four rows
    // taken dynamically for the modelling, one block per thread for the migration.
    const std::size_t blocks = std::size_t(std::max(omp_get_max_threads(), 1));
    const auto run_steps = [&](std::size_t rows, std::size_t backward_count, std::size_t chunk_rows) {
        const auto start = Clock::now();
        const long chunks = long((rows + chunk_rows - 1) / chunk_rows);
#pragma omp parallel
        {
            std::vector<ComplexF> spare(nxp);
            std::vector<LaneComplex> group(nxp);
            std::vector<LaneComplex> spare_group(nxp);
#pragma omp for schedule(dynamic, 1)
            for (long c = 0; c < chunks; ++c) {
                const std::size_t first = std::size_t(c) * chunk_rows;
                const std::size_t last = std::min(rows, first + chunk_rows);
                for (std::size_t z = 0; z < nz; ++z) {
                    if (lanes) {
                        for (std::size_t t = first; t < last; t += kLanes) {
                            transform_lanes(plan, group.data(), Direction::forward);
                            for (std::size_t m = 0; m < backward_count; ++m) {
                                std::copy(group.begin(), group.end(), spare_group.begin());
                                transform_lanes(plan, spare_group.data(), Direction::backward);
                            }
                        }
                        continue;
                    }
                    for (std::size_t t = first; t < last; ++t) {
                        ComplexF* row = field.row(t);
                        transform_row(plan, row, Direction::forward);
                        for (std::size_t m = 0; m < backward_count; ++m) {
                            std::copy(row, row + nxp, spare.data());
                            transform_row(plan, spare.data(), Direction::backward);
                        }
                    }
                }
            }
        }
        return seconds_since(start);
    };
    times.modelling = run_steps(nf, 1, 4);
    times.migration = run_steps(nfreq, nref, (nfreq + blocks - 1) / blocks);
    FloatGrid traces{uint32_t(nt), uint32_t(nxp)};
    for (float& v : traces.values) {
        v = float(engine() % 1000) * 1e-3f;
    }
    const auto start = Clock::now();
    FrequencyAxes axes;
    const SpectrumGrid spectrum = time_spectrum(traces, 0.004, axes);
    const FloatGrid back = inverse_time_spectrum(spectrum, nt);
    times.time_axis = seconds_since(start) + 0.0 * double(back.values[0]);
    return times;
}

struct WaveTimes {
    double modelling = 0.0;
    double migration = 0.0;
};

WaveTimes time_wave_stages(const MigrationParameters& p, const Grid& reflectivity, const Grid& velocity) {
    WaveTimes t;
    auto start = Clock::now();
    const Grid stack = model_exploding_reflector(reflectivity, velocity, WaveGeometry{p.DX, p.DZ, p.DT, uint32_t(p.pad_x)}, uint32_t(p.nt));
    t.modelling = seconds_since(start);
    start = Clock::now();
    const Grid image = migrate_pspi(stack, velocity, WaveGeometry{p.DX, p.DZ, p.DT, uint32_t(p.pad_x)}, uint32_t(p.n_ref), p.f0);
    t.migration = seconds_since(start);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    // The viewer's defaults.
    MigrationParameters p;
    p.DX = 15.0;
    p.DZ = 15.0;
    p.V = 3.0;
    p.AP = 1.0;
    p.f0 = 25.0;
    p.n_ref = 5;
    p.pad_x = 150;
    p.nt = 1000;
    p.noise_db = 6.0;
    p.add_noise = false;
    p.noise_db2 = 18.0;
    p.add_noise2 = false;
    p.DT = 0.004;

    Grid velocity;
    Grid impedance;
    std::string source = "synthetic faulted model";
    if (argc > 1) {
        velocity = load_text_grid(std::string(argv[1]) + "/seismicprocessing/velocity.txt");
        impedance = load_text_grid(std::string(argv[1]) + "/seismicprocessing/impedance.txt");
        source = argv[1];
    }
#ifdef TESSIK_EXAMPLES_DIR
    if (velocity.empty() && !grid_startup_example(velocity, impedance, source)) {
        velocity = Grid();
    }
#endif
    if (velocity.empty() || impedance.empty() || velocity.rows != impedance.rows || velocity.cols != impedance.cols) {
        synthetic_model(250, 600, p.DZ, velocity, impedance);
        source = "synthetic faulted model";
    }
    const int threads = omp_get_max_threads();
    const std::size_t nz = velocity.rows;
    const std::size_t nx = velocity.cols;
    const std::size_t nxp = nx + 2 * std::size_t(p.pad_x);
    const std::size_t nt = std::size_t(p.nt);
    const std::size_t nspec = nt / 2 + 1;
    const std::size_t nfreq = migrated_frequency_count(frequency_axes(nt, p.DT, nspec).f, p.f0);
    const std::size_t nref = std::size_t(p.n_ref);
    std::printf("depthmig benchmark: %s, %zu depth rows x %zu traces (%zu padded), nt = %zu, %zu of %zu "
                "frequencies migrated, n_ref = %zu, %d threads\n",
                source.c_str(), nz, nx, nxp, nt, nfreq, nspec, nref, threads);

    std::vector<StageTime> stages;
    const auto start = Clock::now();
    const MigrationResults results = run_migration_stages(p, velocity, impedance, &stages);
    const double total = seconds_since(start);
    const double peak_mb = peak_memory_mb();
    std::printf("\nstage times (%d threads)\n", threads);
    double modelling = 0.0;
    double migration = 0.0;
    for (const StageTime& s : stages) {
        std::printf("  %-24s %9.3f s\n", s.name.c_str(), s.seconds);
        modelling += s.name == "modelling" ? s.seconds : 0.0;
        migration += s.name == "migration" ? s.seconds : 0.0;
    }
    std::printf("  %-24s %9.3f s\n", "all stages", total);

    // The two noise stages are off by default; timed here with the default correlation lengths.
    auto noise_start = Clock::now();
    const Grid noisy = add_ambient_noise(results.stack, p.DT, p.f0, p.noise_db2, 3.0, 101);
    const double ambient = seconds_since(noise_start);
    noise_start = Clock::now();
    const Grid perturbed = add_velocity_error(results.velocity_smoothed, p.noise_db, p.AP, p.V);
    const double velocity_error = seconds_since(noise_start);
    std::printf("  %-24s %9.3f s (off by default)\n", "ambient noise", ambient);
    std::printf("  %-24s %9.3f s (off by default)\n", "velocity error", velocity_error);

    const FloorTimes floor = time_fft_floor(nz, nxp, nt, nfreq, nref, true);
    const FloorTimes row_floor = time_fft_floor(nz, nxp, nt, nfreq, nref, false);
    const double lateral_ffts = double(nz) * (2.0 * double(nspec) + double(nfreq) * double(1 + nref));
    std::printf("\nFFT floor (%.0f lateral transforms of %zu, %zu trace transforms of %zu each way)\n", lateral_ffts,
                nxp, nxp, nt);
    std::printf("  %-24s %9s   %9s\n", "", "4 rows", "1 row");
    std::printf("  %-24s %9.3f s %9.3f s\n", "modelling lateral", floor.modelling, row_floor.modelling);
    std::printf("  %-24s %9.3f s %9.3f s\n", "migration lateral", floor.migration, row_floor.migration);
    std::printf("  %-24s %9.3f s %9.3f s\n", "time transforms", floor.time_axis, row_floor.time_axis);
    std::printf("  %-24s %9.3f s %9.3f s   (per lateral transform and thread: %.2f us, %.2f us)\n", "floor",
                floor.total(), row_floor.total(), (floor.modelling + floor.migration) * threads / lateral_ffts * 1e6,
                (row_floor.modelling + row_floor.migration) * threads / lateral_ffts * 1e6);
    std::printf("  modelling + migration = %.3f s = %.2f x the floor of the transforms it runs (modelling %.2f x, "
                "migration %.2f x); %.2f x the floor of one row per transform\n",
                modelling + migration, (modelling + migration) / floor.total(),
                modelling / (floor.modelling + 0.5 * floor.time_axis),
                migration / (floor.migration + 0.5 * floor.time_axis), (modelling + migration) / row_floor.total());

    const Grid reflectivity = compute_reflectivity(median_filter_3x3(impedance));
    const WaveTimes all = time_wave_stages(p, reflectivity, results.velocity_smoothed);
    omp_set_num_threads(1);
    const WaveTimes one = time_wave_stages(p, reflectivity, results.velocity_smoothed);
    const FloorTimes floor_one = time_fft_floor(nz, nxp, nt, nfreq, nref, true);
    omp_set_num_threads(threads);
    const double all_sum = all.modelling + all.migration;
    const double one_sum = one.modelling + one.migration;
    std::printf("\nthreads: 1 against %d\n", threads);
    std::printf("  %-24s %9.3f s  %9.3f s  speed-up %.2f\n", "modelling", one.modelling, all.modelling,
                one.modelling / all.modelling);
    std::printf("  %-24s %9.3f s  %9.3f s  speed-up %.2f\n", "migration", one.migration, all.migration,
                one.migration / all.migration);
    std::printf("  %-24s %9.3f s  %9.3f s  speed-up %.2f (%.2f per thread)\n", "modelling + migration", one_sum,
                all_sum, one_sum / all_sum, one_sum / all_sum / threads);
    std::printf("  %-24s %9.3f s  %9.3f s  speed-up %.2f; one thread: %.2f x its floor\n", "FFT floor",
                floor_one.total(), floor.total(), floor_one.total() / floor.total(), one_sum / floor_one.total());

    // Working arrays as the stages list them: migration (padded stack and velocity, spectrum,
    // reference wavefields and Q, image) or modelling (padded velocity and source, wavefield, traces),
    // whichever is larger, plus the double grids of the driver.
    const double mb = 1.0 / (1024.0 * 1024.0);
    const double listed_migration = (double(nt) * nxp * 4 + double(nz) * nxp * 4 * 2 + double(nspec) * nxp * 8 +
                                     double(nref + 1) * nfreq * nxp * 8) * mb;
    const double listed_modelling =
        (double(nz) * nxp * 4 * 2 + double(nspec) * nxp * 8 + double(nt) * nxp * 4) * mb;
    const double driver_grids = (double(nz) * nx * 8 * 6 + double(nt) * nx * 8 * 2) * mb;
    const double listed = std::max(listed_migration, listed_modelling) + driver_grids;
    std::printf("\nmemory: peak resident %.1f MB; listed working arrays %.1f MB (migration %.1f, modelling %.1f, "
                "driver grids %.1f): %.2f x\n",
                peak_mb, listed, listed_migration, listed_modelling, driver_grids, peak_mb / listed);
    std::printf("(checks: %zu noisy samples, %zu perturbed cells)\n", noisy.values.size(), perturbed.values.size());
    return 0;
}
