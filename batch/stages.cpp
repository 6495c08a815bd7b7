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
#include "batch/result_exports.h"
#include "depthmig/driver.h"
#include "psf/driver.h"
#include "depthmig/parameters.h"
#include "exchange/element_model.h"
#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "exchange/parameter_log.h"
#include "rastermodel/gridding_params.h"
#include "rastermodel/gridding_run.h"
#include "exports/parameter_summary.h"
#include "exports/segy_writer.h"
#include "model/dem_model.h"

namespace tessik {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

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
std::vector<std::string> write_segy_files(const RunSettings& s, const IncrementInput& input,
                                          const StructureLimits& limits, const std::string& root) {
    SegyDescription about;
    about.first_x = limits.min_structure_x;
    about.model = input.path;
    about.increment = input.number;
    if (s.frame.shared) {
        about.has_datum = true;
        about.datum_elevation = sequence_datum(s.frame, s.params.DX, s.params.DZ).elevation;
    }
    const SegyExportReport report = export_segy_results(s.params, s.segy_format, root, s.segy_layout, about);
    std::string notes;
    for (const std::string& note : report.notes) {
        notes += note + "\n";
    }
    if (!notes.empty()) {
        append_stage_log(s.out_dir, notes);
    }
    return report.failures;
}

std::string old_dir_of(const std::string& out_dir, int number) {
    return out_dir + "/." + increment_dir_name(number) + ".old";
}

// Marks OUT/.increment_<N>.partial/ as whole: from its creation until the move below has ended,
// a later run completes the move instead of throwing the new increment away.
std::string ready_mark_of(const std::string& out_dir, int number) {
    return out_dir + "/." + increment_dir_name(number) + ".ready";
}

// Moves the finished working directory into place; with --force an older result goes only after.
// The steps (mark the work whole, old result aside, work into place, old result and mark away) can
// each be cut by a kill; recover_output_folder then restores or completes the move.
[[nodiscard]] std::string move_into_place(const std::string& work, const std::string& final_dir,
                                          const std::string& out_dir, int number) {
    std::error_code ec;
    const std::string old_dir = old_dir_of(out_dir, number);
    const std::string ready = ready_mark_of(out_dir, number);
    const std::string marked = write_whole_file(ready, "");
    if (!marked.empty()) {
        return marked;
    }
    fs::remove_all(old_dir, ec);
    if (fs::exists(final_dir, ec)) {
        fs::rename(final_dir, old_dir, ec);
        if (ec) {
            fs::remove(ready, ec);
            return final_dir + ": cannot be replaced: " + ec.message();
        }
    }
    fs::rename(work, final_dir, ec);
    if (ec) {
        const std::string failure = final_dir + ": cannot be created: " + ec.message();
        std::error_code ignored;
        if (fs::exists(old_dir, ignored)) {
            fs::rename(old_dir, final_dir, ignored);
        }
        fs::remove(ready, ignored);
        return failure;
    }
    fs::remove_all(old_dir, ec);
    fs::remove(ready, ec);
    return "";
}

// The increment number of a name ".increment_<N><suffix>", or -1.
int marked_increment(const std::string& name, const std::string& suffix) {
    const std::string head = "." + increment_dir_name(0).substr(0, increment_dir_name(0).size() - 1);
    if (name.size() <= head.size() + suffix.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return -1;
    }
    const std::string digits = name.substr(head.size(), name.size() - head.size() - suffix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(digits);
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
// increment with the stage's last message. Returns what the stage printed on its standard output.
std::string run_stage(const char* name, const StageDriver& driver, const std::string& work, const RunSettings& s,
                      int number, double& seconds) {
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
    return out.str();
}

bool any_figures(const FigureFormats& formats) { return formats.png || formats.svg || formats.pdf; }

bool sequence_figures(const RunSettings& s) { return s.frame.shared && any_figures(s.figures); }

// The grids of an increment's seismicprocessing/ go unless they are asked to stay.
std::string remove_grids(const RunSettings& s, const std::string& processing) {
    std::error_code ec;
    if (!s.keep_grids) {
        fs::remove_all(processing, ec);
    }
    return ec ? processing + ": cannot be removed: " + ec.message() : std::string();
}

std::string processing_dir(const RunSettings& s, int number) {
    return s.out_dir + "/" + increment_dir_name(number) + "/seismicprocessing/";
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
    if (s.imaging.pspi) {
        tell("migration");
        run_stage("migration", run_depthmig, work, s, input.number, record.times.migration_s);
    }
    std::string psf_log;
    if (s.imaging.psf) {
        tell("psf imaging");
        double seconds = 0.0;
        psf_log = run_stage("psf imaging", run_psfimage, work, s, input.number, seconds);
        record.times.migration_s += seconds;
    }

    tell("output");
    start = Clock::now();
    std::string failures;
    if (s.exports.segy) {
        for (const std::string& f : write_segy_files(s, input, limits, work)) {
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
    summary.segy_format = s.segy_format;
    summary.mean_radius = model.mean_radius;
    summary.element_count = main_count(model);
    if (s.frame.shared) {
        const SequenceDatum datum = sequence_datum(s.frame, s.params.DX, s.params.DZ);
        summary.shared_frame = true;
        summary.datum_elevation = datum.elevation;
        summary.first_trace_x = datum.first_trace_x;
    }
    summary.psf_imaged = s.imaging.psf;
    summary.psf_figures = psf_logged_figures(psf_log);
    check(write_parameter_summary(s.params, summary, s.layers, work + "/Segyoutput/seismic_parameters_summary.txt"));
    FigureScene figure{model, s.params, limits, s.layers, work, s.imaging, nullptr, ""};
    if (sequence_figures(s)) {
        // The figures of a sequence wait for its common scale (finish_sequence_figures); until then
        // the grids they are drawn from stay, and the increment's own scale is kept beside them.
        fs::create_directories(work + "/figures", ec);
        if (ec) {
            check(work + "/figures: cannot be created: " + ec.message());
        }
        check(write_whole_file(work + "/figures/" + kFigureScaleName, figure_scale_text(measure_figure_scale(figure))));
    } else {
        check(write_increment_figures(figure, s.figures, work + "/figures"));
        check(remove_grids(s, processing));
    }
    check(write_whole_file(work + "/" + kSettingsRecordName, s.record_text));
    const std::string final_dir = s.out_dir + "/" + increment_dir_name(input.number);
    check(move_into_place(work, final_dir, s.out_dir, input.number));
    record.outputs = list_files(final_dir);
    record.times.output_s = seconds_since(start);
}

} // namespace

// The values the stages take from the parameter file at path, over the viewer's reading of it:
// the migration's reading for its keys and the gridding's for the padding keys, so that a key the
// file lacks carries the default of the stage that uses it (not the viewer's). notes receives one
// line per key with its source.
SeismicParameters stage_parameters(const std::string& path, const SeismicParameters& viewer, std::string& notes) {
    SeismicParameters used = viewer;
    const ParameterMap map = read_key_values(path);
    MigrationParameters migration;
    try {
        migration = take_migration_parameters(map);
    } catch (const std::exception&) {
        return used; // the migration refuses the file itself, with its own message
    }
    GriddingParams gridding;
    // A file the gridding cannot read leaves its defaults, which is what the gridding stage used.
    (void)read_gridding_params(path, gridding);
    used.DX = migration.DX;
    used.DZ = migration.DZ;
    used.V = migration.V;
    used.AP = migration.AP;
    used.f0 = migration.f0;
    used.n_ref = migration.n_ref;
    used.pad_x = migration.pad_x;
    used.nt = migration.nt;
    used.noise_db = migration.noise_db;
    used.add_noise = migration.add_noise ? 1.0 : 0.0;
    used.noise_db2 = migration.noise_db2;
    used.add_noise2 = migration.add_noise2 ? 1.0 : 0.0;
    used.DT = round_to_float(migration.DT);
    used.pad_vel = gridding.pad_vel;
    used.pad_dens = gridding.pad_dens;
    used.bottom_vel = gridding.bottom_vel;
    used.bottom_dens = gridding.bottom_dens;
    const std::string text = seismic_parameters_text(used);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find(" = ");
        if (line.empty() || line[0] == '#' || equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const bool gridding_key = key == "pad_vel" || key == "pad_dens" || key == "bottom_vel" || key == "bottom_dens";
        notes += "parameter " + line + " (" +
                 (map.count(key) != 0 ? std::string("from ") + path
                                      : std::string("default of the ") + (gridding_key ? "gridding" : "migration")) +
                 ")\n";
    }
    return used;
}

std::string load_run_settings(const BatchOptions& o, RunSettings& s) {
    s.out_dir = o.out_dir;
    s.segy_layout = o.segy_layout;
    s.segy_format = o.segy_format;
    s.figures = o.figures;
    s.imaging = o.imaging;
    s.exports = o.exports;
    s.keep_grids = o.keep_grids;
    s.force = o.force;
    s.import = o.import;
    if (o.params_path.empty()) {
        s.params = SeismicParameters{};
        s.params_text = seismic_parameters_text(s.params);
    } else {
        const std::string refusal = read_regular_file(o.params_path, kMaxParameterFileBytes, s.params_text);
        if (!refusal.empty()) {
            return refusal;
        }
        s.params = SeismicParameters{};
        std::string unread;
        if (!read_seismic_parameters(s.params, o.params_path, &unread)) {
            return unread;
        }
        s.params = stage_parameters(o.params_path, s.params, s.parameter_notes);
    }
    if (o.layers_path.empty()) {
        s.layers = default_layer_table();
        s.layers_text = layer_table_text(s.layers);
    } else {
        std::string refusal = read_regular_file(o.layers_path, kMaxLayerTableBytes, s.layers_text);
        if (refusal.empty()) {
            refusal = read_layer_table(o.layers_path, s.layers);
        }
        if (!refusal.empty()) {
            return refusal;
        }
    }
    return "";
}

std::vector<std::string> recover_output_folder(const std::string& out_dir) {
    std::vector<std::string> notes;
    std::error_code ec;
    std::vector<std::string> names;
    for (auto it = fs::directory_iterator(out_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    auto note = [&](const std::string& text) { notes.push_back(text); };
    // Moves cut by a kill: a marked work directory is whole and is completed into place.
    for (const std::string& name : names) {
        const int number = marked_increment(name, ".ready");
        if (number < 0) {
            continue;
        }
        const std::string work = partial_dir(out_dir, number);
        const std::string final_dir = out_dir + "/" + increment_dir_name(number);
        const std::string old_dir = old_dir_of(out_dir, number);
        std::error_code step;
        if (fs::is_directory(work, step)) {
            if (fs::exists(final_dir, step)) {
                fs::remove_all(old_dir, step);
                fs::rename(final_dir, old_dir, step);
            }
            if (!step) {
                fs::rename(work, final_dir, step);
            }
            if (step) {
                note(final_dir + ": the interrupted replacement cannot be completed: " + step.message());
                continue;
            }
            note(final_dir + ": the replacement an earlier run began is completed");
        }
        if (fs::is_directory(final_dir, step)) {
            fs::remove_all(old_dir, step);
        }
        fs::remove(out_dir + "/" + name, step);
    }
    // Without a mark: a work directory may be cut short, so it goes; an old result whose
    // replacement never arrived comes back.
    for (const std::string& name : names) {
        const int partial = marked_increment(name, ".partial");
        const int old = marked_increment(name, ".old");
        const std::string path = out_dir + "/" + name;
        std::error_code step;
        if (partial >= 0 && fs::exists(path, step)) {
            fs::remove_all(path, step);
            note(path + ": left by an earlier run that was stopped; removed");
        } else if (old >= 0 && fs::exists(path, step)) {
            const std::string final_dir = out_dir + "/" + increment_dir_name(old);
            if (fs::exists(final_dir, step)) {
                fs::remove_all(path, step);
            } else {
                fs::rename(path, final_dir, step);
                note(final_dir + ": restored from the replacement an earlier run did not finish");
            }
        } else if (name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string::npos &&
                   fs::is_regular_file(path, step)) {
            fs::remove(path, step); // a file replacement cut short (the manifest, a movie)
        }
    }
    return notes;
}

bool increment_complete(const std::string& out_dir, int number) {
    std::error_code ec;
    return fs::is_directory(out_dir + "/" + increment_dir_name(number), ec);
}

IncrementRecord skipped_record(const RunSettings& s, const IncrementInput& input) {
    IncrementRecord r;
    r.number = input.number;
    r.input = input.path;
    r.status = IncrementStatus::skipped;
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
        record.status = IncrementStatus::done;
    } catch (const IncrementFailure& f) {
        record.status = IncrementStatus::failed;
        record.message = f.message;
    } catch (const std::exception& e) {
        record.status = IncrementStatus::failed;
        record.message = std::string("unexpected error: ") + e.what();
    }
    if (record.status == IncrementStatus::failed && input.number >= 0 && input.error.empty()) {
        std::error_code ec;
        fs::remove_all(partial_dir(s.out_dir, input.number), ec);
    }
    record.times.total_s = seconds_since(start);
    return record;
}

bool sequence_figures_pending(const RunSettings& s, int number) {
    std::error_code ec;
    return sequence_figures(s) && fs::is_directory(processing_dir(s, number), ec);
}

bool read_increment_figure_scale(const RunSettings& s, int number, FigureScale& scale) {
    std::string text;
    const std::string path = s.out_dir + "/" + increment_dir_name(number) + "/figures/" + kFigureScaleName;
    return read_regular_file(path, 4096, text).empty() && read_figure_scale(text, scale);
}

IncrementRecord finish_sequence_figures(const RunSettings& s, const IncrementInput& input, IncrementRecord record,
                                        const FigureScale& common) {
    const Clock::time_point start = Clock::now();
    const std::string dir = s.out_dir + "/" + increment_dir_name(input.number);
    try {
        DemModel model;
        check(load_snapshot(model, input.path, input_import(s, input), input.snapshot));
        const double elevation = sequence_datum(s.frame, s.params.DX, s.params.DZ).elevation;
        FigureScene figure{model, s.params,  s.frame.limits, s.layers,
                           dir,   s.imaging, &common,        datum_depth_caption(elevation)};
        check(write_increment_figures(figure, s.figures, dir + "/figures"));
        check(remove_grids(s, processing_dir(s, input.number)));
    } catch (const IncrementFailure& f) {
        record.status = IncrementStatus::failed;
        record.message = "figures: " + f.message;
    } catch (const std::exception& e) {
        record.status = IncrementStatus::failed;
        record.message = std::string("figures: unexpected error: ") + e.what();
    }
    record.outputs = list_files(dir);
    const double seconds = seconds_since(start);
    record.times.output_s += seconds;
    record.times.total_s += seconds;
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
