// bench_particles: writes a LIGGGHTS dump of one million particles (about 80 MB), then times
// `wc -l` on it and our reader on it in the same run, and reports the reader's peak memory beside
// the size of the particle arrays. The file is read twice by each, the first pass warming the cache;
// the better time counts.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "model/particle_formats.h"

using namespace tessik;

namespace {

constexpr int kParticles = 1000000;

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "VmHWM" or "VmRSS" of this process in kB.
long status_kb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, std::string(key).size(), key) == 0) {
            return std::atol(line.c_str() + std::string(key).size() + 1);
        }
    }
    return -1;
}

// A 3-D LIGGGHTS dump_custom snapshot with velocities: a packing of 100 x 100 x 100 spheres.
void write_dump(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "ITEM: TIMESTEP\n250000\nITEM: NUMBER OF ATOMS\n%d\nITEM: BOX BOUNDS pp pp fm\n", kParticles);
    std::fprintf(f, "0 2000\n0 2000\n-100 2100\nITEM: ATOMS id type x y z vx vy vz radius\n");
    unsigned state = 12345u;
    for (int i = 0; i < kParticles; ++i) {
        state = state * 1664525u + 1013904223u;
        const double jitter = static_cast<double>(state >> 8) / 16777216.0;
        std::fprintf(f, "%d %d %.5f %.5f %.5f %.4f %.4f %.4f %.4f\n", i + 1, 1 + (i / 10000) % 30,
                     20.0 * (i % 100) + jitter, 20.0 * ((i / 100) % 100) + jitter, 20.0 * (i / 10000) + jitter,
                     jitter - 0.5, 0.5 - jitter, -jitter, 9.0 + jitter);
    }
    std::fclose(f);
}

double time_wc(const std::string& path) {
    const std::string command = "wc -l < '" + path + "' > /dev/null";
    double best = 1e30;
    for (int pass = 0; pass < 2; ++pass) {
        const double start = seconds_now();
        if (std::system(command.c_str()) != 0) {
            return -1.0;
        }
        best = std::min(best, seconds_now() - start);
    }
    return best;
}

} // namespace

int main() {
    char dir_pattern[] = "/tmp/bench_particles_XXXXXX";
    if (mkdtemp(dir_pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string path = std::string(dir_pattern) + "/dump.250000.liggghts";
    // Written in a child, so that this process's peak memory is that of the read.
    const pid_t writer = fork();
    if (writer == 0) {
        write_dump(path);
        _exit(0);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    std::ifstream sized(path, std::ios::ate | std::ios::binary);
    const double megabytes = static_cast<double>(sized.tellg()) / 1e6;

    const double wc_seconds = time_wc(path);
    double read_seconds = 1e30;
    long peak_kb = 0;
    const long base_kb = status_kb("VmHWM:");
    int count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        DemModel model;
        const double start = seconds_now();
        const std::string error = load_dem_file(model, path, ParticleImport{});
        read_seconds = std::min(read_seconds, seconds_now() - start);
        if (pass == 0) {
            peak_kb = status_kb("VmHWM:");
        }
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        count = main_count(model);
    }
    std::remove(path.c_str());
    rmdir(dir_pattern);

    const double arrays_mb = static_cast<double>(count + 1) * sizeof(DemElement) / 1e6;
    const double peak_mb = static_cast<double>(peak_kb - base_kb) / 1e3;
    std::printf("dump: %d particles, %.1f MB (LIGGGHTS, 9 columns, 3-D, one snapshot)\n", count, megabytes);
    std::printf("wc -l:           %7.3f s  %7.1f MB/s\n", wc_seconds, megabytes / wc_seconds);
    std::printf("particle reader: %7.3f s  %7.1f MB/s  %.2f x wc -l (goal: within 3 x)\n", read_seconds,
                megabytes / read_seconds, read_seconds / wc_seconds);
    std::printf("peak memory of the read: %.1f MB above the start, particle arrays %.1f MB: %.2f x (goal: under 2 x)\n",
                peak_mb, arrays_mb, peak_mb / arrays_mb);
    return 0;
}
