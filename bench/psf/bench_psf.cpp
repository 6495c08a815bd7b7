// Times the PSF imaging on the viewer's start-up example for 1 and 5 reference velocities, with and
// without a survey line, beside the migration program's stages on the same grid, and prints the
// example's resolution figures. Prints figures and never fails.
//
// Usage: bench_psf [working directory with seismicprocessing/velocity.txt and impedance.txt]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <omp.h>

#include "bench/depthmig/startup_example.h"
#include "depthmig/driver.h"
#include "depthmig/text_grid.h"
#include "exchange/result_files.h"
#include "psf/driver.h"

using namespace tessik;

namespace {

using Clock = std::chrono::steady_clock;

// Best of repeats after one warm-up run, in seconds.
template <typename Run>
double best_of(int repeats, Run run) {
    run();
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    Grid<double> velocity;
    Grid<double> impedance;
    std::string source;
    if (!load_benchmark_grids(argc, argv, velocity, impedance, source)) {
        std::printf("bench_psf: no gridded model (give a working directory with velocity.txt and impedance.txt)\n");
        return 0;
    }
    // The viewer's defaults for both routes.
    const MigrationParameters m = viewer_migration_parameters();
    PsfParameters p;
    p.f0 = 25.0;
    const int threads = omp_get_max_threads();
    std::printf("psfimage benchmark: %s, %zu depth rows x %zu traces, DX = DZ = %.0f m, f0 = %.0f Hz, %d threads\n",
                source.c_str(), velocity.rows, velocity.cols, p.DX, p.f0, threads);

    const double migration = best_of(2, [&] { run_migration_stages(m, velocity, impedance); });
    std::printf("\n  %-48s %9.4f s\n", "depthmig stages (n_ref 5, nt 1000, no noise)", migration);
    const double width = double(velocity.cols - 1) * p.DX;
    double goal_time = 0.0;
    for (const bool line : {false, true}) {
        for (const int n_vel : {1, 5}) {
            PsfParameters q = p;
            q.n_vel = n_vel;
            q.has_line = line;
            q.line_start = 0.25 * width;
            q.line_end = 0.75 * width;
            const double t = best_of(5, [&] { run_psf_stages(q, velocity, impedance); });
            char name[120];
            std::snprintf(name, sizeof name, "psfimage stages, psf_n_vel %d, %s", n_vel,
                          line ? "line over the middle half" : "no line");
            std::printf("  %-48s %9.4f s   %6.1f x faster than depthmig\n", name, t, migration / t);
            if (n_vel == 5 && !line) {
                goal_time = t;
            }
        }
    }
    std::printf("\ngoal: psf_n_vel 5 without a line at least 20 x faster than depthmig: %.1f x\n",
                migration / goal_time);

    const PsfResults r = run_psf_stages(p, velocity, impedance);
    std::printf("\nresolution figures of the example (psf_max_dip 45, psf_dip_taper 5, psf_incidence 0)\n");
    for (const std::string& line : resolution_lines(r.figures, p)) {
        std::printf("  %s\n", line.c_str());
    }
    return 0;
}
