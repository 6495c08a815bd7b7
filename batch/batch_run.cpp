// The run: settings, increments, the schedule (threads here, ranks in an MPI run), manifest, movie.
#include "batch/batch_run.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

#include <omp.h>

#include "batch/figures.h"
#include "batch/manifest.h"
#include "batch/movie.h"
#include "batch/progress.h"
#include "batch/run_lock.h"
#include "batch/sequence_frame.h"
#include "batch/settings_record.h"
#include "batch/result_exports.h"
#include "batch/stages.h"
#include "exchange/seismic_parameters.h"

namespace tessik {

namespace {

constexpr int kMovieDelayCs = 50; // hundredths of a second per frame

// Runs the increments at the given indices in jobs threads.
void run_side_by_side(const std::vector<int>& indices, int jobs, const std::function<IncrementRecord(int)>& run,
                      std::vector<IncrementRecord>& records) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t k = next++; k < indices.size(); k = next++) {
            records[k] = run(indices[k]);
        }
    };
    const int count = std::max(1, std::min<int>(jobs, static_cast<int>(indices.size())));
    std::vector<std::thread> pool;
    for (int j = 1; j < count; ++j) {
        pool.emplace_back(worker);
    }
    worker();
    for (std::thread& t : pool) {
        t.join();
    }
}

// The frames of the finished increments; records[i] is the record of increments[i].
std::vector<MovieFrameSource> movie_frames(const RunSettings& s, const std::vector<IncrementInput>& increments,
                                           const std::vector<IncrementRecord>& records) {
    std::vector<MovieFrameSource> frames;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const IncrementRecord& r = records[i];
        if (r.status != IncrementStatus::failed) {
            MovieFrameSource frame;
            frame.number = r.number;
            frame.model_path = r.input;
            const std::string segy_dir = s.out_dir + "/" + increment_dir_name(r.number) + "/Segyoutput/";
            if (s.imaging.pspi) {
                frame.migrated_segy = segy_dir + "tessik_migrated.segy";
            }
            if (s.imaging.psf) {
                frame.psf_segy = segy_dir + "tessik_psf.segy";
            }
            frame.import = s.import;
            frame.import.format = increments[i].format;
            frame.snapshot = increments[i].snapshot;
            frame.frame_known = s.frame.shared;
            frame.section_x0 = s.frame.extents.xmin;
            frames.push_back(frame);
        }
    }
    return frames;
}

// Creates OUT/stages.log, where the increments append the stages' own lines.
bool create_stage_log(const std::string& out_dir) {
    const int log = open(stage_log_path(out_dir).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) {
        return false;
    }
    close(log);
    return true;
}

std::string create_output_dir(const std::string& out_dir) {
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec) {
        return "--out " + out_dir + ": cannot be created: " + ec.message();
    }
    return "";
}

// What would fail only after the increments, in the user's terms: "" or the first problem.
std::string check_before_start(const BatchOptions& o) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(o.out_dir, ec) && !fs::is_directory(o.out_dir, ec)) {
        return "--out " + o.out_dir + ": is a file, not a directory";
    }
    if (!o.movie_path.empty()) {
        if (fs::is_directory(o.movie_path, ec)) {
            return "--movie " + o.movie_path + ": is a directory, not a file name";
        }
        const fs::path folder = fs::path(o.movie_path).parent_path();
        const std::string shown = folder.empty() ? "." : folder.string();
        // The movie may go into the output folder that the run is about to create.
        if (!folder.empty() && fs::weakly_canonical(folder, ec) == fs::weakly_canonical(o.out_dir, ec) &&
            !fs::exists(o.out_dir, ec)) {
            return "";
        }
        if (!folder.empty() && !fs::is_directory(folder, ec)) {
            return "--movie " + o.movie_path + ": the folder " + shown + " does not exist";
        }
        if (access(shown.c_str(), W_OK) != 0) {
            return "--movie " + o.movie_path + ": the folder " + shown + " cannot be written";
        }
    }
    return "";
}

// True when the output of the launcher that started this rank (its parent, as mpirun is for the
// ranks of its own host) is a terminal. Open MPI gives ranks a pseudo-terminal of their own, so a
// rank's own output says nothing about where the launcher's goes.
bool launcher_output_is_terminal() {
    const std::string path = "/proc/" + std::to_string(getppid()) + "/fd/1";
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool terminal = isatty(fd) != 0;
    close(fd);
    return terminal;
}

ProgressStyle progress_style(const BatchOptions& o, const Cluster& cluster, std::FILE* out) {
    if (o.progress != ProgressStyle::automatic) {
        return o.progress;
    }
    if (isatty(fileno(out)) == 0) {
        return ProgressStyle::plain;
    }
    return cluster.size > 1 && !launcher_output_is_terminal() ? ProgressStyle::plain : ProgressStyle::line;
}

// A rank bound to fewer cores than its node has runs its increments on those cores only: mpirun
// binds each rank to one core by default when there are no more ranks than cores.
void warn_of_bound_rank(const Cluster& cluster, std::FILE* err) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return;
    }
    const int allowed = CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (allowed >= online) {
        return;
    }
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    std::fprintf(err,
                 "tessikbatch: warning: rank %d on %s may use %d of the node's %ld cores (the launcher bound it); "
                 "start mpirun with --bind-to none so that its increments use them all\n",
                 cluster.rank, host, allowed, online);
    std::fflush(err);
}

// The figures of a sequence, with the scale of all its complete increments (those of this run and
// those an earlier run left), drawn for every increment whose figures wait for it.
std::vector<IncrementRecord> draw_sequence_figures(const RunSettings& settings,
                                                   const std::vector<IncrementInput>& increments, int jobs,
                                                   std::vector<IncrementRecord>& records) {
    std::vector<FigureScale> scales;
    std::vector<int> waiting;
    for (std::size_t i = 0; i < increments.size(); ++i) {
        const int number = increments[i].number;
        FigureScale scale;
        if (records[i].status == IncrementStatus::failed || !read_increment_figure_scale(settings, number, scale)) {
            continue;
        }
        scales.push_back(scale);
        if (sequence_figures_pending(settings, number)) {
            waiting.push_back(static_cast<int>(i));
        }
    }
    if (waiting.empty()) {
        return {};
    }
    const FigureScale common = common_figure_scale(scales);
    std::vector<IncrementRecord> drawn(waiting.size());
    run_side_by_side(
        waiting, jobs,
        [&](int i) {
            const auto k = static_cast<std::size_t>(i);
            return finish_sequence_figures(settings, increments[k], records[k], common);
        },
        drawn);
    std::vector<IncrementRecord> failed;
    for (std::size_t k = 0; k < waiting.size(); ++k) {
        IncrementRecord& record = records[static_cast<std::size_t>(waiting[k])];
        if (record.status != IncrementStatus::failed && drawn[k].status == IncrementStatus::failed) {
            failed.push_back(drawn[k]);
        }
        record = drawn[k];
    }
    return failed;
}

} // namespace

int cores_for_process(const Cluster& cluster) {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = 1;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        cores = CPU_COUNT(&set);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // Processes of one machine that all see every core share them.
    if (cluster.local_size > 1 && cores >= online) {
        cores /= cluster.local_size;
    }
    return std::max(1, cores);
}

int run_batch(const BatchOptions& o, const Cluster& cluster, std::FILE* out, std::FILE* err) {
    const bool lead = cluster.rank == 0;
    auto complain = [&](const std::string& message) { std::fprintf(err, "tessikbatch: %s\n", message.c_str()); };
    RunSettings settings;
    const std::string settings_error = load_run_settings(o, settings);
    if (!settings_error.empty()) {
        if (lead) {
            complain(settings_error);
        }
        return 1;
    }
    const std::vector<IncrementInput> increments = collect_increments(o.inputs, o.import);

    // Rank 0 checks what can be checked before anything is written, creates OUT and takes its
    // lock for every rank of the run; all ranks stop together when it cannot.
    RunLock lock;
    bool ready = true;
    if (lead) {
        if (!o.params_path.empty()) {
            for (const std::string& warning : unknown_parameter_keys(o.params_path)) {
                std::fprintf(err, "tessikbatch: warning: %s\n", warning.c_str());
            }
        }
        std::string problem = check_before_start(o);
        if (problem.empty()) {
            problem = create_output_dir(o.out_dir);
        }
        if (problem.empty()) {
            problem = lock_output_dir(o.out_dir, lock);
        }
        if (problem.empty() && !create_stage_log(o.out_dir)) {
            problem = stage_log_path(o.out_dir) + ": cannot be written";
        }
        if (!problem.empty()) {
            complain(problem);
            ready = false;
        }
    }
    if (cluster.size > 1) {
        ready = all_ranks_agree(ready);
    }
    if (!ready) {
        return 1;
    }
    if (cluster.size > 1 && !lead) {
        warn_of_bound_rank(cluster, err);
    }
    // Several increments share one frame unless each is asked for; every rank finds the same one.
    const bool one_frame =
        o.frame == FrameChoice::union_of_all || (o.frame == FrameChoice::automatic && increments.size() > 1);
    if (one_frame) {
        settings.frame = find_sequence_frame(increments, o.import);
    }
    settings.frame_text = sequence_frame_text(settings.frame);
    settings.record_text = settings_record_text(settings);
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1, cores_for_process(cluster) / o.threads);

    Progress progress;
    progress.out = out;
    progress.err = err;
    const ProgressStyle style = progress_style(o, cluster, out);
    progress.terminal = style == ProgressStyle::line;
    progress.width = progress.terminal ? terminal_width(fileno(out)) : 0;
    progress.quiet = o.quiet || style == ProgressStyle::none;

    auto run_one = [&](int index) {
        omp_set_num_threads(o.threads); // this job thread's team, in either schedule
        const IncrementInput& input = increments[static_cast<std::size_t>(index)];
        const bool report_here = cluster.size == 1;
        // The folder of an earlier run, made with other settings, is replaced: say why.
        const std::string change = input.error.empty() && increment_complete(o.out_dir, input.number)
                                       ? increment_settings_change(settings, input.number)
                                       : std::string();
        IncrementRecord r = run_increment(settings, input, [&](const char* stage) {
            if (report_here) {
                progress_stage(progress, input.number, stage);
            }
        });
        if (r.status == IncrementStatus::done && !change.empty()) {
            r.message = (o.force ? "redone (--force); " : "redone; ") + change;
        }
        if (report_here) {
            progress_finished(progress, r);
        }
        return r;
    };

    if (!lead) {
        serve_increments(jobs, run_one);
        all_ranks_agree(true);
        return 0;
    }

    if (lead && !settings.parameter_notes.empty()) {
        append_stage_log(o.out_dir, "== parameters the stages use\n" + settings.parameter_notes);
    }
    for (const std::string& note : recover_output_folder(o.out_dir)) {
        std::fprintf(err, "tessikbatch: %s\n", note.c_str());
    }
    if (!o.movie_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove(o.movie_path + ".partial", ignored); // left by a run stopped while encoding
    }
    std::vector<IncrementRecord> records(increments.size());
    std::vector<int> todo;
    for (std::size_t i = 0; i < increments.size(); ++i) {
        const IncrementInput& in = increments[i];
        if (in.error.empty() && !o.force && increment_complete(o.out_dir, in.number) &&
            increment_settings_change(settings, in.number).empty()) {
            records[i] = skipped_record(settings, in);
        } else {
            todo.push_back(static_cast<int>(i));
        }
    }
    progress.total = static_cast<int>(todo.size());
    std::vector<IncrementRecord> ran(todo.size());
    if (cluster.size > 1) {
        ran = coordinate_increments(todo, [&](const IncrementRecord& r) { progress_finished(progress, r); });
        all_ranks_agree(true);
    } else {
        run_side_by_side(todo, jobs, run_one, ran);
    }
    for (std::size_t k = 0; k < todo.size(); ++k) {
        records[static_cast<std::size_t>(todo[k])] = ran[k];
    }
    progress_close(progress);
    for (const IncrementRecord& r : draw_sequence_figures(settings, increments, jobs, records)) {
        complain("increment " + std::to_string(r.number) + " failed: " + r.message);
        ++progress.failed;
    }

    bool ok = true;
    for (const IncrementRecord& r : records) {
        ok = ok && r.status != IncrementStatus::failed;
    }
    const std::string manifest_error = write_manifest(o.out_dir, records);
    if (!manifest_error.empty()) {
        complain(manifest_error);
        ok = false;
    }
    for (const std::string& failure : write_run_exports(o.out_dir, o.exports, o.netcdf_combined, records)) {
        std::fprintf(err, "tessikbatch: %s\n", failure.c_str());
        ok = false;
    }
    if (!o.movie_path.empty()) {
        std::string movie_note;
        const std::string movie_error =
            write_sequence_movie(movie_frames(settings, increments, records), settings.params, o.movie_width,
                                 o.movie_height, kMovieDelayCs, o.movie_path, &movie_note);
        if (!movie_note.empty()) {
            std::fprintf(err, "tessikbatch: movie: %s\n", movie_note.c_str());
        }
        if (!movie_error.empty()) {
            complain("movie: " + movie_error);
            ok = false;
        }
    }
    unlock_output_dir(lock);
    if (!o.quiet) {
        const std::string manifest =
            manifest_error.empty() ? "manifest " + o.out_dir + "/manifest.csv" : "the manifest was not written";
        std::fprintf(out, "%d of %zu increments done, %d skipped, %d failed; %s\n", progress.done - progress.failed,
                     records.size(), static_cast<int>(records.size() - todo.size()), progress.failed, manifest.c_str());
    }
    return ok ? 0 : 1;
}

} // namespace tessik
