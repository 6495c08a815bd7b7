// One increment in its own working directory OUT/.increment_<N>.partial/ (seismicprocessing/ and
// Segyoutput/ as the viewer's working directory has them), renamed to OUT/increment_<N>/ when
// every file is written. The libraries called here take their directory as an argument and keep
// no state between calls, so increments run side by side in one process.
#include "batch/stages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "batch/figures.h"
#include "batch/settings_record.h"
#include "batch/result_exports.h"
#include "depthmig/driver.h"
#include "exchange/element_model.h"
#include "exchange/file_io.h"
#include "rastermodel/gridding_run.h"
#include "exports/parameter_summary.h"
#include "exports/segy_writer.h"
#include "model/dem_model.h"

namespace tessik {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool read_whole_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

// The last non-empty line of a stage's messages.
std::string last_line(const std::string& text) {
    std::size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) {
        return "";
    }
    const std::size_t begin = text.rfind('\n', end);
    return text.substr(begin == std::string::npos ? 0 : begin + 1,
                       end - (begin == std::string::npos ? 0 : begin + 1) + 1);
}

std::string stage_failure(const char* stage, int code, const std::string& err) {
    std::string message = std::string(stage) + " failed with exit code " + std::to_string(code);
    const std::string line = last_line(err);
    if (!line.empty()) {
        message += ": " + line;
    } else {
        message += " (its messages are in stages.log)";
    }
    return message;
}

std::string partial_dir(const std::string& out_dir, int number) {
    return out_dir + "/." + increment_dir_name(number) + ".partial";
}

// The SEG-Y files of the run, in the chosen layout; the standard layout's textual header names the
// model and its increment. The export's notes (skipped exports, failures) go to the stage log.
std::vector<std::string> write_segy_files(const RunSettings& s, const IncrementInput& input, const std::string& root) {
    SegyDescription about;
    about.model = input.path;
    about.increment = input.number;
    const SegyExportReport report = export_segy_results(s.params, s.segy_format_code, root, s.segy_layout, about);
    std::string notes;
    for (const std::string& note : report.notes) {
        notes += note + "\n";
    }
    if (!notes.empty()) {
        append_stage_log(s.out_dir, notes);
    }
    return report.failures;
}

// Moves the finished working directory into place; with --force an older result goes only after.
std::string move_into_place(const std::string& work, const std::string& final_dir, const std::string& out_dir,
                            int number) {
    std::error_code ec;
    const std::string old_dir = out_dir + "/." + increment_dir_name(number) + ".old";
    fs::remove_all(old_dir, ec);
    if (fs::exists(final_dir, ec)) {
        fs::rename(final_dir, old_dir, ec);
        if (ec) {
            return final_dir + ": cannot be replaced: " + ec.message();
        }
    }
    fs::rename(work, final_dir, ec);
    if (ec) {
        return final_dir + ": cannot be created: " + ec.message();
    }
    fs::remove_all(old_dir, ec);
    return "";
}

// The particle options with the format the input was found to have.
ParticleImport input_import(const RunSettings& s, const IncrementInput& input) {
    ParticleImport import = s.import;
    import.format = input.format;
    return import;
}

struct IncrementFailure {
    std::string message;
};

void check(const std::string& error, const std::string& context = "") {
    if (!error.empty()) {
        throw IncrementFailure{context + error};
    }
}

// A stage program's driver: run_...(root, out, err) returning the program's exit code.
using StageDriver = std::function<int(const std::string& root, std::ostream& out, std::ostream& err)>;

// Runs a stage in process on the working directory and times it; its console lines go to the
// stage log in one block headed by the increment and stage. A non-zero exit code fails the
// increment with the stage's last message.
void run_stage(const char* name, const StageDriver& driver, const std::string& work, const RunSettings& s, int number,
               double& seconds) {
    const Clock::time_point start = Clock::now();
    std::ostringstream out;
    std::ostringstream err;
    const int code = driver(work, out, err);
    seconds = seconds_since(start);
    append_stage_log(s.out_dir, "== increment " + std::to_string(number) + ", " + name + " (exit code " +
                                    std::to_string(code) + ")\n" + out.str() + err.str());
    if (code != 0) {
        throw IncrementFailure{stage_failure(name, code, err.str())};
    }
}

void run_parts(const RunSettings& s, const IncrementInput& input, IncrementRecord& record,
               const std::function<void(const char*)>& stage) {
    auto tell = [&](const char* name) {
        if (stage) {
            stage(name);
        }
    };
    const std::string work = partial_dir(s.out_dir, input.number);
    const std::string processing = work + "/seismicprocessing/";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(processing, ec);
    if (!ec) {
        fs::create_directories(work + "/Segyoutput", ec);
    }
    if (ec) {
        check(work + ": cannot be created: " + ec.message());
    }
    check(write_whole_file(processing + "seisparams.txt", s.params_text));
    check(write_whole_file(processing + "implayers.txt", s.layers_text));

    tell("export");
    Clock::time_point start = Clock::now();
    DemModel model;
    check(load_snapshot(model, input.path, input_import(s, input), input.snapshot));
    StructureLimits limits;
    check(export_element_model(model, input.number + 1, limits, processing + "implayers.txt",
                               processing + "modeltoseismic.txt", processing + "limits.txt"));
    record.times.export_s = seconds_since(start);
    if (s.frame.shared) {
        // The figures and the other files of a sequence share its frame; limits.txt says so too.
        limits = s.frame.limits;
        check(write_whole_file(processing + kLimitsName, limits_text(limits)));
    }

    tell("gridding");
    const ModelExtents* frame = s.frame.shared ? &s.frame.extents : nullptr;
    auto gridding = [frame](const std::string& root, std::ostream& out, std::ostream& err) {
        return run_rastermodel(root, out, err, nullptr, frame);
    };
    run_stage("gridding", gridding, work, s, input.number, record.times.gridding_s);
    tell("migration");
    run_stage("migration", run_depthmig, work, s, input.number, record.times.migration_s);

    tell("output");
    start = Clock::now();
    std::string failures;
    if (s.exports.segy) {
        for (const std::string& f : write_segy_files(s, input, work)) {
            failures += (failures.empty() ? "" : "; ") + f;
        }
    }
    check(failures);
    std::vector<std::string> export_notes;
    check(write_increment_exports(s.exports, work, input.path, input.number, limits, export_notes));
    for (const std::string& note : export_notes) {
        append_stage_log(s.out_dir, "increment " + std::to_string(input.number) + ": " + note + "\n");
    }
    SummarySettings summary;
    summary.segy_format_code = s.segy_format_code;
    summary.mean_radius = model.mean_radius;
    summary.element_count = main_count(model);
    if (s.frame.shared) {
        const SequenceDatum datum = sequence_datum(s.frame, s.params.DX, s.params.DZ);
        summary.shared_frame = true;
        summary.datum_elevation = datum.elevation;
        summary.first_trace_x = datum.first_trace_x;
    }
    check(write_parameter_summary(s.params, summary, s.layers, work + "/Segyoutput/seismic_parameters_summary.txt"));
    FigureScene figure{model, s.params, limits, s.layers, work};
    check(write_increment_figures(figure, s.figures, work + "/figures"));
    if (!s.keep_grids) {
        fs::remove_all(processing, ec);
        if (ec) {
            check(processing + ": cannot be removed: " + ec.message());
        }
    }
    check(write_whole_file(work + "/" + kSettingsRecordName, s.record_text));
    const std::string final_dir = s.out_dir + "/" + increment_dir_name(input.number);
    check(move_into_place(work, final_dir, s.out_dir, input.number));
    record.outputs = list_files(final_dir);
    record.times.output_s = seconds_since(start);
}

} // namespace

std::string load_run_settings(const BatchOptions& o, RunSettings& s) {
    s.out_dir = o.out_dir;
    s.segy_layout = o.segy_layout;
    s.segy_format_code = o.segy_format_code;
    s.figures = o.figures;
    s.exports = o.exports;
    s.keep_grids = o.keep_grids;
    s.force = o.force;
    s.import = o.import;
    if (o.params_path.empty()) {
        s.params = SeismicParameters{};
        s.params_text = seismic_parameters_text(s.params);
    } else {
        if (!read_whole_file(o.params_path, s.params_text)) {
            return o.params_path + ": cannot be read";
        }
        s.params = SeismicParameters{};
        if (!read_seismic_parameters(s.params, o.params_path)) {
            return o.params_path + ": cannot be read";
        }
    }
    if (o.layers_path.empty()) {
        s.layers = default_layer_table();
        s.layers_text = layer_table_text(s.layers);
    } else {
        if (!read_whole_file(o.layers_path, s.layers_text)) {
            return o.layers_path + ": cannot be read";
        }
        if (!load_layer_table(s.layers, o.layers_path)) {
            return o.layers_path + ": cannot be read";
        }
    }
    return "";
}

bool increment_complete(const std::string& out_dir, int number) {
    std::error_code ec;
    return fs::is_directory(out_dir + "/" + increment_dir_name(number), ec);
}

IncrementRecord skipped_record(const RunSettings& s, const IncrementInput& input) {
    IncrementRecord r;
    r.number = input.number;
    r.input = input.path;
    r.status = "skipped";
    r.message = "complete from an earlier run";
    r.outputs = list_files(s.out_dir + "/" + increment_dir_name(input.number));
    return r;
}

IncrementRecord run_increment(const RunSettings& s, const IncrementInput& input,
                              const std::function<void(const char*)>& stage) {
    IncrementRecord record;
    record.number = input.number;
    record.input = input.path;
    const Clock::time_point start = Clock::now();
    try {
        if (!input.error.empty()) {
            throw IncrementFailure{input.path + ": " + input.error};
        }
        run_parts(s, input, record, stage);
        record.status = "done";
    } catch (const IncrementFailure& f) {
        record.status = "failed";
        record.message = f.message;
    } catch (const std::exception& e) {
        record.status = "failed";
        record.message = std::string("unexpected error: ") + e.what();
    }
    if (record.status == "failed" && input.number >= 0 && input.error.empty()) {
        std::error_code ec;
        fs::remove_all(partial_dir(s.out_dir, input.number), ec);
    }
    record.times.total_s = seconds_since(start);
    return record;
}

std::string stage_log_path(const std::string& out_dir) { return out_dir + "/stages.log"; }

void append_stage_log(const std::string& out_dir, const std::string& text) {
    const int log = open(stage_log_path(out_dir).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) {
        return;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(log, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    close(log);
}

std::vector<std::string> list_files(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            files.push_back(fs::relative(it->path(), dir, ec).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace tessik
