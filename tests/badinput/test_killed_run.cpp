// depthmig killed at many moments of its run: every output is then either the file of the run
// before or the whole file of a complete run, never a torn mixture.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "tests/depthmig/depthmig_outputs.h"
#include "tests/support/file_test_support.h"

namespace {

// A layered model of rows x cols cells, large enough that writing the outputs takes a while.
void write_layered_inputs(const ProcessingDir& work, int rows, int cols) {
    std::string velocity;
    std::string impedance;
    char text[32];
    for (int r = 0; r < rows; ++r) {
        const double v = 2000.0 + 500.0 * (r / 40);
        for (int c = 0; c < cols; ++c) {
            const char end = c + 1 < cols ? ' ' : '\n';
            std::snprintf(text, sizeof text, "%.10e%c", v, end);
            velocity += text;
            std::snprintf(text, sizeof text, "%.10e%c", v * (2000.0 + r), end);
            impedance += text;
        }
    }
    write_text_file(work.file("velocity.txt"), velocity);
    write_text_file(work.file("impedance.txt"), impedance);
    write_text_file(work.file("seisparams.txt"),
                    "DX = 10\nDZ = 10\nDT = 0.004\nf0 = 20\nnt = 400\nn_ref = 3\npad_x = 20\n"
                    "add_noise = 0\nadd_noise2 = 0\n");
}

pid_t start_depthmig(const std::string& root) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(root.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) {
            ::_exit(126);
        }
        ::setenv("OMP_NUM_THREADS", "1", 1);
        ::execl(DEPTHMIG_EXE, DEPTHMIG_EXE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

TEST(KilledDepthmig, LeavesEachOutputOldOrNewAndWhole) {
    // One complete run gives the new files and the length of a run.
    ProcessingDir complete;
    write_layered_inputs(complete, 240, 600);
    const auto start = std::chrono::steady_clock::now();
    const int status = wait_for(start_depthmig(complete.dir.path));
    const double run_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::map<std::string, std::string> fresh;
    for (const char* name : kDepthmigOutputs) {
        fresh[name] = read_whole_file(complete.file(name));
    }

    // Killed at moments spread over the run, densest near its end, where the files are written.
    int old_seen = 0;
    int new_seen = 0;
    for (int k = 1; k <= 12; ++k) {
        ProcessingDir work;
        write_layered_inputs(work, 240, 600);
        for (const char* name : kDepthmigOutputs) {
            write_text_file(work.file(name), std::string("old ") + name + "\n");
        }
        const double fraction = k <= 4 ? 0.2 * k : 0.8 + 0.03 * (k - 4);
        const pid_t pid = start_depthmig(work.dir.path);
        std::this_thread::sleep_for(std::chrono::duration<double>(fraction * run_seconds));
        ::kill(pid, SIGKILL);
        wait_for(pid);
        for (const char* name : kDepthmigOutputs) {
            const std::string now = read_whole_file(work.file(name));
            const bool is_old = now == std::string("old ") + name + "\n";
            const bool is_new = now == fresh[name];
            EXPECT_TRUE(is_old || is_new)
                << name << " after a kill at " << fraction << " of the run: " << now.size() << " bytes";
            old_seen += is_old;
            new_seen += is_new;
        }
    }
    EXPECT_GT(old_seen, 0);
    std::printf("killed runs: %d outputs old, %d new (a run takes %.2f s)\n", old_seen, new_seen, run_seconds);
}
