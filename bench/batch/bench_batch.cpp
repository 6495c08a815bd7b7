// Increments per minute of tessikbatch on the deformation sequence: one job of one thread, 2 and 4
// jobs, all cores, and (when built with MPI) three ranks; prints the figures and never fails.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs argv with its output discarded and its errors in err_path; the wall time in seconds, or -1
// when it failed (then the reason is printed).
double timed_run(const std::vector<std::string>& argv, const std::string& err_path) {
    // A steady clock cannot jump when the system time is set, so the difference taken at the end
    // is true elapsed time.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = tessik::start_program(argv, "/dev/null", err_path);
    int status = 0;
    // The order matters: waitpid with -1 would wait for whichever child ends next, so a failed
    // start must leave before the call.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return -1.0;
    }
    // WEXITSTATUS only has a meaning after a normal exit, which is why WIFEXITED is tested first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream in(err_path);
        std::string line, last;
        // Only the last non-empty line of the errors is kept, so the table gets one line of reason
        // however much the program wrote.
        while (std::getline(in, line)) {
            if (!line.empty()) {
                last = line;
            }
        }
        if (WIFSIGNALED(status)) {
            std::printf("  (%s ended by signal %d)\n", argv[0].c_str(), WTERMSIG(status));
        } else {
            std::printf("  (%s exited with %d: %s)\n", argv[0].c_str(), WEXITSTATUS(status), last.c_str());
        }
        return -1.0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// copies copies of the sequence in one directory, renumbered so that every increment is its own:
// enough increments to keep every core busy to the end.
int replicate_sequence(const std::string& from, const std::string& to, int copies) {
    fs::create_directories(to);
    int n = 0;
    for (int c = 0; c < copies; ++c) {
        for (const auto& e : fs::directory_iterator(from)) {
            const std::string name = e.path().filename().string();
            // rfind with position 0 can only match at the start, so this is a prefix test that
            // does not search the rest of the name.
            if (name.rfind("modelresults", 0) != 0) {
                continue;
            }
            // The prefix is 12 characters long and atoi stops at the first non-digit:
            // modelresults7.txt becomes 7 in copy 0 and 20007 in copy 2. Numbers stay distinct
            // between copies as long as the originals are below 10000.
            const int number = std::atoi(name.c_str() + 12) + 10000 * c;
            fs::copy_file(e.path(), to + "/modelresults" + std::to_string(number) + ".txt",
                          fs::copy_options::overwrite_existing);
            ++n;
        }
    }
    return n;
}

// Uses the same prefix test as replicate_sequence, so one copy there adds exactly this many files.
int count_increments(const std::string& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("modelresults", 0) == 0) {
            ++n;
        }
    }
    return n;
}

} // namespace

int main() {
    const std::string sequence = TESSIK_SEQUENCE_DIR;
    const int increments = count_increments(sequence);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const TempDir scratch;
    const std::string& made = scratch.path;
    // Leaving here also protects the division by increments when copies is worked out.
    if (increments == 0) {
        std::printf("bench_batch: no sequence in %s\n", sequence.c_str());
        return 0;
    }
    const std::string out = made + "/out";
    auto batch_on = [&](const std::string& input, int jobs, int threads) {
        // All runs share one output folder, so --force is needed to have increments finished by an
        // earlier run computed and timed again.
        return timed_run({TESSIKBATCH_EXE, "--force", "--quiet", "--jobs", std::to_string(jobs), "--threads",
                          std::to_string(threads), "--out", out, input},
                         made + "/errors.txt");
    };
    auto batch = [&](int jobs, int threads) { return batch_on(sequence, jobs, threads); };
    // A failed run arrives as -1 and gives a rate of 0; 12 increments in 30 s give 12 * 60 / 30 =
    // 24.
    auto per_minute_of = [](int count, double s) { return s > 0.0 ? count * 60.0 / s : 0.0; };
    auto per_minute = [&](double s) { return per_minute_of(increments, s); };
    // Rounds up to at least four increments per core: 8 cores and 12 increments give (32 + 11) /
    // 12 = 3 copies, 36 increments. The lower bound of 1 covers a core count reported as 0.
    const int copies = std::max(1, (4 * cores + increments - 1) / increments);
    const std::string many = made + "/many";
    const int many_count = replicate_sequence(sequence, many, copies);

    std::printf("sequence: %d increments of %s, %d cores\n", increments, sequence.c_str(), cores);
    const double one = batch(1, 1);
    std::printf("%-28s %8.2f s  %7.1f increments/min\n", "1 job x 1 thread", one, per_minute(one));
    for (int jobs : {2, 4}) {
        const double t = batch(jobs, 1);
        std::printf("%-28s %8.2f s  %7.1f increments/min  speed-up %.2f\n",
                    (std::to_string(jobs) + " jobs x 1 thread").c_str(), t, per_minute(t), t > 0 ? one / t : 0.0);
    }
    const double all = batch(cores, 1);
    std::printf("%-28s %8.2f s  %7.1f increments/min  speed-up %.2f\n",
                (std::to_string(cores) + " jobs x 1 thread (all)").c_str(), all, per_minute(all),
                all > 0 ? one / all : 0.0);
    // The sequence alone has fewer increments than cores: its slowest increment bounds the run.
    const double all_many = batch_on(many, cores, 1);
    // The rate counts the replicated increments, not those of the plain sequence, because that is
    // what this run worked through.
    const double rate = per_minute_of(many_count, all_many);
    std::printf("%-28s %8.2f s  %7.1f increments/min  (%d increments)\n",
                (std::to_string(cores) + " jobs, sequence x " + std::to_string(copies)).c_str(), all_many, rate,
                many_count);
    // With 8 cores and 24 increments/min for one job the goal is 0.8 * 8 * 24 = 153.6; a rate of
    // 120 then reaches 78%. If the single job failed, the goal is 0 and the guard below prints 0%.
    const double goal = 0.8 * cores * per_minute(one);
    std::printf("goal 0.8 x %d cores x one job: %.1f increments/min; reached %.0f%% of it\n", cores, goal,
                goal > 0 ? 100.0 * rate / goal : 0.0);
    // The same number of threads as the all-cores run, but spent inside one increment at a time,
    // which shows which way of sharing the cores pays more.
    const double threaded = batch(1, cores);
    std::printf("%-28s %8.2f s  %7.1f increments/min\n",
                (std::string("1 job x ") + std::to_string(cores) + " threads").c_str(), threaded, per_minute(threaded));
#ifdef MPIRUN_EXE
    std::vector<std::string> mpi = {MPIRUN_EXE, "-n", "3", "--oversubscribe"};
    // Open MPI's mpirun refuses to start as root, as is common in containers, unless this option
    // is given.
    if (::geteuid() == 0) {
        mpi.push_back("--allow-run-as-root");
    }
    // The program and its arguments must follow mpirun's own options. No --jobs or --threads is
    // passed, so each rank uses the program's defaults.
    for (const std::string& a : {std::string(TESSIKBATCH_EXE), std::string("--force"), std::string("--quiet"),
                                 std::string("--out"), out, sequence}) {
        mpi.push_back(a);
    }
    const double ranks = timed_run(mpi, made + "/errors.txt");
    std::printf("%-28s %8.2f s  %7.1f increments/min  speed-up %.2f\n", "mpirun -n 3 (2 working)", ranks,
                per_minute(ranks), ranks > 0 ? one / ranks : 0.0);
#endif
    return 0;
}
