// The run: settings, increments, the schedule (threads here, ranks in an MPI run), manifest, movie.
#include "batch/batch_run.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

#include <omp.h>

#include "batch/manifest.h"
#include "batch/movie.h"
#include "batch/progress.h"
#include "batch/result_exports.h"
#include "batch/stages.h"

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
            frames.push_back(frame);
        }
    }
    return frames;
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
    RunSettings settings;
    const std::string settings_error = load_run_settings(o, settings);
    if (!settings_error.empty()) {
        if (lead) {
            std::fprintf(err, "tessikbatch: %s\n", settings_error.c_str());
        }
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(o.out_dir, ec);
    if (ec) {
        if (lead) {
            std::fprintf(err, "tessikbatch: %s: cannot be created: %s\n", o.out_dir.c_str(), ec.message().c_str());
        }
        return 1;
    }
    const std::vector<IncrementInput> increments = collect_increments(o.inputs, o.import);
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1, cores_for_process(cluster) / o.threads);

    Progress progress;
    progress.out = out;
    progress.err = err;
    progress.terminal = isatty(fileno(out)) != 0;
    progress.quiet = o.quiet;

    auto run_one = [&](int index) {
        omp_set_num_threads(o.threads); // this job thread's team, in either schedule
        const IncrementInput& input = increments[static_cast<std::size_t>(index)];
        const bool report_here = cluster.size == 1;
        IncrementRecord r = run_increment(settings, input, [&](const char* stage) {
            if (report_here) {
                progress_stage(progress, input.number, stage);
            }
        });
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
        if (in.error.empty() && !o.force && increment_complete(o.out_dir, in.number)) {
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

    bool ok = true;
    for (const IncrementRecord& r : records) {
        ok = ok && r.status != IncrementStatus::failed;
    }
    const std::string manifest_error = write_manifest(o.out_dir, records);
    if (!manifest_error.empty()) {
        std::fprintf(err, "tessikbatch: %s\n", manifest_error.c_str());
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
            std::fprintf(err, "tessikbatch: movie: %s\n", movie_error.c_str());
            ok = false;
        }
    }
    if (!o.quiet) {
        std::fprintf(out, "%d of %zu increments done, %d skipped, %d failed; manifest %s/manifest.csv\n",
                     progress.done - progress.failed, records.size(), static_cast<int>(records.size() - todo.size()),
                     progress.failed, o.out_dir.c_str());
    }
    return ok ? 0 : 1;
}

} // namespace tessik
