// Thread scaling of the whole migration (all stages from reflectivity to the crops): 1, 4, 8 and
// 15 threads on a 600-trace job (900 padded, 200 depth rows, 351 migrated frequencies) and on the
// viewer's start-up example (973 padded); lateral_fft = smooth against exact and against 900 wide;
// OMP_WAIT_POLICY passive against active; peak resident memory on 15 threads against one. Every
// figure is a separate run of this program (the run time reads its wait policy and thread count
// when it starts, and the peak memory is the process's), the best of three timed repeats after a
// warm-up; the load average of the machine is printed beside them. Prints figures and never fails.
//
// Usage: bench_depthmig_threads            (the table)
//        bench_depthmig_threads --run JOB WIDTH   (one measurement: JOB job600 or example, WIDTH exact
//                                          or smooth; prints seconds and peak MB)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <omp.h>
#include <unistd.h>

#include "bench/depthmig/startup_example.h"
#include "depthmig/driver.h"
#include "depthmig/pspi.h"

using namespace tessik;

namespace {

using Clock = std::chrono::steady_clock;

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0.0, five = 0.0, fifteen = 0.0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", one, five, fifteen);
    return text;
}

// The viewer's defaults: f0 25 Hz and nt 1000 at 4 ms migrate 351 frequencies.
MigrationParameters viewer_parameters(bool smooth) {
    MigrationParameters p = viewer_migration_parameters();
    p.smooth_lateral_fft = smooth;
    return p;
}

// One measurement in this process: the best of three runs of every stage after one warm-up.
int run_one(const std::string& job, bool smooth) {
    Grid<double> velocity;
    Grid<double> impedance;
    if (job == "example") {
#ifdef TESSIK_EXAMPLES_DIR
        std::string source; // the gridding program's lines go to standard output, which the caller drops
        if (!grid_startup_example(velocity, impedance, source)) {
            velocity = Grid<double>();
        }
#endif
        if (velocity.empty()) {
            synthetic_model(243, 673, 15.0, velocity, impedance);
        }
    } else {
        synthetic_model(200, 600, 15.0, velocity, impedance);
    }
    const MigrationParameters p = viewer_parameters(smooth);
    const auto once = [&] {
        const auto start = Clock::now();
        const MigrationResults r = run_migration_stages(p, velocity, impedance);
        return std::chrono::duration<double>(Clock::now() - start).count() + 0.0 * r.migrated.values[0];
    };
    once();
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        best = std::min(best, once());
    }
    // The figures go to standard error, the one stream the caller reads.
    std::fprintf(stderr, "%.4f %.1f %zu %zu\n", best, peak_memory_mb(), std::size_t(velocity.cols),
                 std::size_t(velocity.rows));
    return 0;
}

struct Figure {
    double seconds = 0.0;
    double peak_mb = 0.0;
    std::size_t traces = 0;
    std::size_t rows = 0;
};

// Runs this program once with the thread count and wait policy in its environment.
Figure measure(const std::string& self, const char* job, const char* width, int threads, const char* policy) {
    const std::string command = "OMP_NUM_THREADS=" + std::to_string(threads) + " OMP_WAIT_POLICY=" + policy + " '" +
                                self + "' --run " + job + " " + width + " 2>&1 >/dev/null";
    Figure f;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return f;
    }
    if (std::fscanf(pipe, "%lf %lf %zu %zu", &f.seconds, &f.peak_mb, &f.traces, &f.rows) != 4) {
        f = Figure();
    }
    pclose(pipe);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--run") {
        return run_one(argv[2], std::string(argv[3]) == "smooth");
    }
    char path[4096] = {0};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self = length > 0 ? std::string(path, std::size_t(length)) : std::string(argv[0]);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    std::printf(
        "depthmig thread scaling: whole migration (all stages), best of 3 after a warm-up; %ld cores; "
        "load average at start %s\n",
        cores, load_average().c_str());
    const int counts[] = {1, 4, 8, 15};
    for (const char* job : {"job600", "example"}) {
        std::printf("\n%s (%s), lateral_fft = exact, OMP_WAIT_POLICY = passive\n", job,
                    std::string(job) == "job600" ? "600 traces + 2 x 150, 200 rows" : "start-up example");
        std::printf("  %8s %10s %10s %10s   %s\n", "threads", "seconds", "speed-up", "peak MB", "load");
        Figure one;
        for (int threads : counts) {
            const Figure f = measure(self, job, "exact", threads, "passive");
            if (threads == 1) {
                one = f;
            }
            std::printf("  %8d %10.3f %10.2f %10.1f   %s\n", threads, f.seconds, one.seconds / f.seconds, f.peak_mb,
                        load_average().c_str());
        }
        const Figure active = measure(self, job, "exact", 15, "active");
        std::printf("  15 threads, OMP_WAIT_POLICY = active: %.3f s   (load %s)\n", active.seconds,
                    load_average().c_str());
    }
    std::printf(
        "\nlateral_fft on the start-up example against the 900-wide job (seconds per padded trace and "
        "depth row)\n");
    for (int threads : {1, 15}) {
        const Figure exact = measure(self, "example", "exact", threads, "passive");
        const Figure smooth = measure(self, "example", "smooth", threads, "passive");
        const Figure narrow = measure(self, "job600", "exact", threads, "passive");
        const double example_cells = double(exact.traces + 300) * double(exact.rows);
        const double narrow_cells = double(narrow.traces + 300) * double(narrow.rows);
        std::printf(
            "  %2d threads: exact %.3f s, smooth %.3f s (%.2f x faster); per cell smooth / 900-wide %.2f, "
            "exact / 900-wide %.2f   (load %s)\n",
            threads, exact.seconds, smooth.seconds, exact.seconds / smooth.seconds,
            (smooth.seconds / example_cells) / (narrow.seconds / narrow_cells),
            (exact.seconds / example_cells) / (narrow.seconds / narrow_cells), load_average().c_str());
    }
    std::printf("\nload average at the end %s\n", load_average().c_str());
    return 0;
}
