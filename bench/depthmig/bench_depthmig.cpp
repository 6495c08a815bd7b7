// Times every migration stage on an example-size model with the viewer's default parameters,
// the FFTs the algorithm cannot avoid (its floor), a one-thread run for the speed-up, and the peak
// memory against the working arrays. Prints figures and never fails.
//
// Usage: bench_depthmig [working directory with seismicprocessing/velocity.txt and impedance.txt]
//        bench_depthmig --lengths   (only the table of lateral algorithms by length)
// Without one, the viewer's start-up example model is gridded by the gridding program with the
// viewer's default parameters and layer table (when the build has them), else a synthetic faulted
// model of 600 traces by 250 depth rows is used.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <omp.h>

#include "depthmig/driver.h"
#include "depthmig/lane_kernels.h"
#include "depthmig/modelling.h"
#include "depthmig/noise.h"
#include "depthmig/pspi.h"
#include "depthmig/smoothing.h"
#include "depthmig/text_grid.h"
#include "depthmig/transforms.h"
#include "exchange/result_files.h"

#include "bench/depthmig/startup_example.h"

using namespace tessik;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Best of repeats: the first run warms caches, plans and thread team up and is not counted.
template <typename Run>
double best_of(int repeats, Run run) {
    run();
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        best = std::min(best, run());
    }
    return best;
}

// The frequency rows and depth steps that the two stages continue, and their padded width.
struct WaveSizes {
    std::size_t nz = 0;
    std::size_t nxp = 0;
    std::size_t nt = 0;
    std::size_t nf = 0;    // modelled frequencies, nt / 2 + 1
    std::size_t nfreq = 0; // migrated frequencies
    std::size_t nref = 0;
};

struct FloorTimes {
    double modelling = 0.0; // two lateral transforms per depth step and modelled frequency
    double migration = 0.0; // one forward and n_ref backward per depth step and migrated frequency
    double time_axis = 0.0; // the trace transforms of both stages
    double total() const { return modelling + migration + time_axis; }
};

// The transforms alone, on one path with one algorithm, grouped, split among the threads and
// carried through the depth steps as the stages do (the best of repeats, each part on its own).
FloorTimes time_fft_floor(const WaveSizes& s, const LaneKernels& k, LateralAlgorithm algorithm, int repeats) {
    FloorTimes times;
    const std::size_t L = k.lanes;
    const std::size_t nxp = s.nxp;
    const LateralPlan plan(k, nxp, algorithm);
    const long model_groups = long((s.nf + L - 1) / L);
    const long blocks = long((s.nfreq + kMaxLanes - 1) / kMaxLanes);
    const auto run = [&](bool migration) {
        const auto start = Clock::now();
#pragma omp parallel
        {
            AlignedFloats group(2 * L * nxp);
            AlignedFloats reference(s.nref * 2 * L * nxp);
            AlignedFloats work(plan.work_floats());
            std::mt19937 engine(3);
            for (std::size_t i = 0; i < 2 * L * nxp; ++i) {
                group.data()[i] = float(engine() % 1000) * 1e-3f;
            }
            const std::size_t units = std::size_t(migration ? blocks : model_groups);
#pragma omp for schedule(dynamic, 1)
            for (long u = 0; u < long(units); ++u) {
                if (!migration) {
                    for (std::size_t z = 0; z < s.nz; ++z) {
                        k.transform(plan.plan, group.data(), work.data(), true);
                        k.transform(plan.plan, group.data(), work.data(), false);
                    }
                    continue;
                }
                const std::size_t last = std::min(s.nfreq, (std::size_t(u) + 1) * kMaxLanes);
                for (std::size_t first = std::size_t(u) * kMaxLanes; first < last; first += L) {
                    for (std::size_t z = 0; z < s.nz; ++z) {
                        k.transform(plan.plan, group.data(), work.data(), true);
                        for (std::size_t m = 0; m < s.nref; ++m) {
                            float* W = reference.data() + m * 2 * L * nxp;
                            std::copy(group.data(), group.data() + 2 * L * nxp, W);
                            k.transform(plan.plan, W, work.data(), false);
                        }
                        std::copy(reference.data(), reference.data() + 2 * L * nxp, group.data());
                    }
                }
            }
        }
        return seconds_since(start);
    };
    times.modelling = best_of(repeats, [&] { return run(false); });
    times.migration = best_of(repeats, [&] { return run(true); });
    Grid<float> traces{uint32_t(s.nt), uint32_t(nxp)};
    std::mt19937 engine(5);
    for (float& v : traces.values) {
        v = float(engine() % 1000) * 1e-3f;
    }
    times.time_axis = best_of(repeats, [&] {
        const auto start = Clock::now();
        FrequencyAxes axes;
        const Grid<ComplexF> spectrum = time_spectrum(traces, 0.004, axes);
        const Grid<float> back = inverse_time_spectrum(spectrum, s.nt);
        return seconds_since(start) + 0.0 * double(back.values[0]);
    });
    return times;
}

struct WaveTimes {
    double modelling = 0.0;
    double migration = 0.0;
    double total() const { return modelling + migration; }
};

// The two wave stages, each the best of repeats.
WaveTimes time_wave_stages(const MigrationParameters& p, const Grid<double>& reflectivity, const Grid<double>& velocity,
                           int repeats) {
    WaveTimes t;
    const WaveGeometry g = wave_geometry(p);
    Grid<double> stack;
    t.modelling = best_of(repeats, [&] {
        const auto start = Clock::now();
        stack = model_exploding_reflector(reflectivity, velocity, g, uint32_t(p.nt));
        return seconds_since(start);
    });
    t.migration = best_of(repeats, [&] {
        const auto start = Clock::now();
        const Grid<double> image = migrate_pspi(stack, velocity, g, uint32_t(p.n_ref), p.f0);
        return seconds_since(start) + 0.0 * (image.values.empty() ? 0.0 : image.values[0]);
    });
    return t;
}

// The first cols columns of a grid.
Grid<double> left_columns(const Grid<double>& g, uint32_t cols) {
    Grid<double> out(g.rows, cols);
    for (std::size_t r = 0; r < g.rows; ++r) {
        std::copy(g.row(r), g.row(r) + cols, out.row(r));
    }
    return out;
}

const char* algorithm_name(LateralAlgorithm a) {
    switch (a) {
    case LateralAlgorithm::mixed_radix:
        return "mixed radix";
    case LateralAlgorithm::bluestein:
        return "Bluestein";
    case LateralAlgorithm::library_choice:
        return "pocketfft's choice";
    case LateralAlgorithm::prime_factor_rader:
        return "prime factor + Rader";
    }
    return "";
}

// Modelling cells: depth steps x modelled frequencies x padded traces; migration the same with
// the migrated frequencies.
double modelling_cells(const WaveSizes& s) { return double(s.nz) * double(s.nf) * double(s.nxp); }
double migration_cells(const WaveSizes& s) { return double(s.nz) * double(s.nfreq) * double(s.nxp); }

struct CaseFigures {
    WaveSizes sizes;
    WaveTimes all;        // widest path, the rule's plans, all threads
    WaveTimes one;        // the same on one thread
    WaveTimes main_one;   // 4 rows a group and pocketfft's own plan choice, one thread
    WaveTimes choice_one; // widest path with pocketfft's own plan choice, one thread
    FloorTimes floor_rule_all, floor_rule_one, floor_best_all, floor_best_one;
    LateralAlgorithm best = LateralAlgorithm::mixed_radix;
};

// Everything for one model: stage times on the paths and plans compared, and the FFT floors.
CaseFigures measure_case(const MigrationParameters& p, const Grid<double>& velocity, const Grid<double>& impedance,
                         int threads, bool with_main) {
    CaseFigures c;
    const Grid<double> reflectivity = migration_reflectivity(median_filter_3x3(impedance));
    const Grid<double> smoothed = smooth_horizontal(velocity, 2.0);
    c.sizes.nz = velocity.rows;
    c.sizes.nxp = velocity.cols + 2 * std::size_t(p.pad_x);
    c.sizes.nt = std::size_t(p.nt);
    c.sizes.nf = c.sizes.nt / 2 + 1;
    c.sizes.nfreq = migrated_frequency_count(frequency_axes(c.sizes.nt, p.DT, c.sizes.nf).f, p.f0);
    c.sizes.nref = std::size_t(p.n_ref);
    const LaneKernels& widest = active_lane_kernels();
    const LateralAlgorithm rule = lateral_algorithm(c.sizes.nxp);
    omp_set_num_threads(threads);
    c.all = time_wave_stages(p, reflectivity, smoothed, 3);
    c.floor_rule_all = time_fft_floor(c.sizes, widest, rule, 3);
    const LateralAlgorithm other =
        rule == LateralAlgorithm::mixed_radix ? LateralAlgorithm::bluestein : LateralAlgorithm::mixed_radix;
    const FloorTimes other_all = time_fft_floor(c.sizes, widest, other, 3);
    c.best = other_all.total() < c.floor_rule_all.total() ? other : rule;
    c.floor_best_all = c.best == rule ? c.floor_rule_all : other_all;
    omp_set_num_threads(1);
    c.one = time_wave_stages(p, reflectivity, smoothed, 2);
    c.floor_rule_one = time_fft_floor(c.sizes, widest, rule, 2);
    c.floor_best_one = c.best == rule ? c.floor_rule_one : time_fft_floor(c.sizes, widest, c.best, 2);
    if (with_main) {
        override_lateral_algorithm(false, LateralAlgorithm::library_choice);
        c.choice_one = time_wave_stages(p, reflectivity, smoothed, 1);
        // Every x86-64 processor runs SSE2; where the path is missing, the widest one is timed again.
        static_cast<void>(select_lane_path(LanePath::sse2));
        c.main_one = time_wave_stages(p, reflectivity, smoothed, 1);
        select_widest_lane_path();
        override_lateral_algorithm(true);
    }
    omp_set_num_threads(threads);
    return c;
}

void print_case(const char* title, const CaseFigures& c, int threads) {
    const WaveSizes& s = c.sizes;
    const double mc = modelling_cells(s);
    const double gc = migration_cells(s);
    const LateralAlgorithm rule = lateral_algorithm(s.nxp);
    std::printf("\n%s: %zu depth rows x %zu padded traces, %zu modelled and %zu migrated frequencies, n_ref = %zu\n",
                title, s.nz, s.nxp, s.nf, s.nfreq, s.nref);
    std::printf("  plan used: %s (the rule); best measured here: %s\n", algorithm_name(rule), algorithm_name(c.best));
    std::printf("  %-34s %10s %10s %12s %12s\n", "", "1 thread", "all", "ns/cell 1", "ns/cell all");
    const auto row = [&](const char* name, double one, double all, double cells) {
        std::printf("  %-34s %8.3f s %8.3f s %12.2f %12.2f\n", name, one, all, one / cells * 1e9,
                    all * threads / cells * 1e9);
    };
    row("modelling", c.one.modelling, c.all.modelling, mc);
    row("migration", c.one.migration, c.all.migration, gc);
    row("FFT floor, modelling (plan used)", c.floor_rule_one.modelling, c.floor_rule_all.modelling, mc);
    row("FFT floor, migration (plan used)", c.floor_rule_one.migration, c.floor_rule_all.migration, gc);
    row("FFT floor, time axis", c.floor_rule_one.time_axis, c.floor_rule_all.time_axis, mc);
    std::printf("  %-34s %8.3f s %8.3f s\n", "FFT floor, plan used", c.floor_rule_one.total(),
                c.floor_rule_all.total());
    std::printf("  %-34s %8.3f s %8.3f s\n", "FFT floor, best algorithm", c.floor_best_one.total(),
                c.floor_best_all.total());
    std::printf("  modelling + migration / best floor: %.2f x on one thread, %.2f x on %d\n",
                c.one.total() / c.floor_best_one.total(), c.all.total() / c.floor_best_all.total(), threads);
    std::printf("  speed-up on %d threads: modelling %.2f, migration %.2f\n", threads,
                c.one.modelling / c.all.modelling, c.one.migration / c.all.migration);
    if (c.main_one.migration > 0.0) {
        std::printf(
            "  one thread, pocketfft's own plan choice: widest path %.3f + %.3f s; 4 rows a group (the "
            "previous plans) modelling %.3f s, migration %.3f s\n",
            c.choice_one.modelling, c.choice_one.migration, c.main_one.modelling, c.main_one.migration);
        std::printf("  migration on one thread: %.2f x faster than the previous plans (modelling %.2f x)\n",
                    c.main_one.migration / c.one.migration, c.main_one.modelling / c.one.modelling);
    }
}

// Cost of one group transform (forward and backward) of each algorithm at each length, on the
// widest path and on one thread: the measurements behind the length rule.
void print_algorithm_table() {
    const LaneKernels& k = active_lane_kernels();
    const std::size_t lengths[] = {256,  278,  446,  600,  674,  806,  900,  945,  960,  973, 1000,
                                   1009, 1013, 1024, 1039, 1094, 1146, 1201, 1337, 1556, 2003};
    std::printf("\nlateral algorithms, %s path (%zu rows a group), one thread: us per forward + backward pair\n",
                k.name, k.lanes);
    std::printf("  %6s %12s %12s %20s %22s   %s\n", "length", "mixed radix", "Bluestein", "pocketfft's choice",
                "prime factor + Rader", "rule");
    omp_set_num_threads(1);
    for (std::size_t n : lengths) {
        double us[4] = {0.0, 0.0, 0.0, 0.0};
        const LateralAlgorithm algorithms[] = {LateralAlgorithm::mixed_radix, LateralAlgorithm::bluestein,
                                               LateralAlgorithm::library_choice, LateralAlgorithm::prime_factor_rader};
        for (int a = 0; a < 4; ++a) {
            const LateralPlan plan(k, n, algorithms[a]);
            AlignedFloats group(2 * k.lanes * n);
            AlignedFloats work(plan.work_floats());
            std::fill(group.data(), group.data() + 2 * k.lanes * n, 0.5f);
            const int pairs = int(std::max<std::size_t>(20, 400000 / n));
            us[a] = best_of(3,
                            [&] {
                                const auto start = Clock::now();
                                for (int i = 0; i < pairs; ++i) {
                                    k.transform(plan.plan, group.data(), work.data(), true);
                                    k.transform(plan.plan, group.data(), work.data(), false);
                                }
                                return seconds_since(start);
                            }) /
                    pairs * 1e6;
        }
        std::printf("  %6zu %12.2f %12.2f %20.2f %22.2f   %s\n", n, us[0], us[1], us[2], us[3],
                    algorithm_name(lateral_algorithm(n)));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--lengths") {
        print_algorithm_table();
        return 0;
    }
    // The viewer's defaults.
    const MigrationParameters p = viewer_migration_parameters();

    Grid<double> velocity;
    Grid<double> impedance;
    std::string source = "synthetic faulted model";
    if (!load_benchmark_grids(argc, argv, velocity, impedance, source)) {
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
    std::printf(
        "depthmig benchmark: %s, %zu depth rows x %zu traces (%zu padded), nt = %zu, %zu of %zu "
        "frequencies migrated, n_ref = %zu, %d threads, %s path (%zu rows a group)\n",
        source.c_str(), nz, nx, nxp, nt, nfreq, nspec, nref, threads, active_lane_kernels().name,
        active_lane_kernels().lanes);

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
    const Grid<double> noisy = add_ambient_noise(results.stack, p.DT, p.f0, p.noise_db2, 3.0, 101);
    const double ambient = seconds_since(noise_start);
    noise_start = Clock::now();
    const Grid<double> perturbed = add_velocity_error(results.velocity_smoothed, p.noise_db, p.AP, p.V);
    const double velocity_error = seconds_since(noise_start);
    std::printf("  %-24s %9.3f s (off by default)\n", "ambient noise", ambient);
    std::printf("  %-24s %9.3f s (off by default)\n", "velocity error", velocity_error);

    print_algorithm_table();
    omp_set_num_threads(threads);

    // The example as it is, and its first 600 traces (900 padded), with the same parameters.
    const CaseFigures example = measure_case(p, velocity, impedance, threads, true);
    const uint32_t narrow = uint32_t(std::min<std::size_t>(600, nx));
    const CaseFigures smooth =
        measure_case(p, left_columns(velocity, narrow), left_columns(impedance, narrow), threads, false);
    print_case("example", example, threads);
    print_case("its first 600 traces", smooth, threads);
    const double per_cell_example = example.one.migration / migration_cells(example.sizes);
    const double per_cell_smooth = smooth.one.migration / migration_cells(smooth.sizes);
    const double per_cell_example_all = example.all.migration / migration_cells(example.sizes);
    const double per_cell_smooth_all = smooth.all.migration / migration_cells(smooth.sizes);
    std::printf("\ngoals\n");
    if (example.main_one.migration > 0.0) {
        std::printf("  migration on one thread against the previous plans: %.2f x faster (goal 2)\n",
                    example.main_one.migration / example.one.migration);
    }
    std::printf("  migration per cell at %zu against %zu: %.2f x on one thread, %.2f x on %d (goal 1.3 or less)\n",
                example.sizes.nxp, smooth.sizes.nxp, per_cell_example / per_cell_smooth,
                per_cell_example_all / per_cell_smooth_all, threads);
    std::printf(
        "  modelling + migration against the best FFT floor: %.2f x on one thread, %.2f x on %d "
        "(goal 1.3 or less)\n",
        example.one.total() / example.floor_best_one.total(), example.all.total() / example.floor_best_all.total(),
        threads);
    std::printf("  lateral transforms per run: %.0f rows of %zu\n",
                double(nz) * (2.0 * double(nspec) + double(nfreq) * double(1 + nref)), nxp);

    // Working arrays as the stages list them: migration (padded stack and velocity, spectrum,
    // reference wavefields and Q, image) or modelling (padded velocity and source, wavefield, traces),
    // whichever is larger, plus the double grids of the driver.
    const double mb = 1.0 / (1024.0 * 1024.0);
    const double listed_migration = (double(nt) * nxp * 4 + double(nz) * nxp * 4 * 2 + double(nspec) * nxp * 8 +
                                     double(nref + 1) * nfreq * nxp * 8) *
                                    mb;
    const double listed_modelling = (double(nz) * nxp * 4 * 2 + double(nspec) * nxp * 8 + double(nt) * nxp * 4) * mb;
    const double driver_grids = (double(nz) * nx * 8 * 6 + double(nt) * nx * 8 * 2) * mb;
    const double listed = std::max(listed_migration, listed_modelling) + driver_grids;
    std::printf(
        "\nmemory: peak resident %.1f MB; listed working arrays %.1f MB (migration %.1f, modelling %.1f, "
        "driver grids %.1f): %.2f x\n",
        peak_mb, listed, listed_migration, listed_modelling, driver_grids, peak_mb / listed);
    std::printf("(checks: %zu noisy samples, %zu perturbed cells)\n", noisy.values.size(), perturbed.values.size());
    return 0;
}
