// tessikbatch run as a program on the small deformation sequence: exit codes and messages, the
// manifest, a broken model among good ones, resume after a killed run, --force, the same bytes as
// the viewer's pipeline, the movie, and the same files from three MPI ranks as from one process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gif_lib.h>

#include "batch/figures.h"
#include "exchange/parameter_log.h"
#include "exchange/seismic_parameters.h"
#include "tests/support/file_test_support.h"
#include "tests/support/program_run.h"
#include "exports/parameter_summary.h"
#include "exports/segy_writer.h"
#include "model/dem_model.h"
#include "model/layer_table.h"

using namespace tessik;

namespace fs = std::filesystem;

namespace {

const std::string kSequence = TESSIK_SMALL_SEQUENCE_DIR;
const std::vector<int> kIncrements = {10, 20, 30, 40};

struct BatchRun {
    int code = -1;
    std::string out;
    std::string err;
};

BatchRun run_batch(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), TESSIKBATCH_EXE);
    BatchRun r;
    r.code = wait_program(start_program(args, dir.file("stdout.txt"), dir.file("stderr.txt")));
    r.out = read_whole_file(dir.file("stdout.txt"));
    r.err = read_whole_file(dir.file("stderr.txt"));
    return r;
}

std::vector<std::vector<std::string>> manifest_rows(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(read_whole_file(path));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += line[++i];
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// Relative path -> bytes of every file below dir.
std::map<std::string, std::string> tree_bytes(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) {
            files[fs::relative(e.path(), dir).generic_string()] = read_whole_file(e.path().string());
        }
    }
    return files;
}

// The increments' files of an output directory (the manifest and the stage log hold times).
std::map<std::string, std::string> increment_files(const std::string& out) {
    std::map<std::string, std::string> files;
    for (int n : kIncrements) {
        const std::string name = "increment_" + std::to_string(n);
        if (!fs::exists(out + "/" + name)) {
            continue;
        }
        for (const auto& [path, bytes] : tree_bytes(out + "/" + name)) {
            files[name + "/" + path] = bytes;
        }
    }
    return files;
}

const std::vector<std::string> kIncrementFiles = {
    "Segyoutput/seismic_parameters_summary.txt",
    "Segyoutput/tessik_impedance.segy",
    "Segyoutput/tessik_migrated.segy",
    "Segyoutput/tessik_psf.segy",
    "Segyoutput/tessik_smoothedvel.segy",
    "Segyoutput/tessik_stack.segy",
    "figures/colour_scale.txt",
    "figures/depth_migrated_section.png",
    "figures/impedance_model.png",
    "figures/psf_simulated_section.png",
    "figures/structural_model.png",
    "figures/zero_offset_stack.png",
    "run_settings.txt",
};

// Usage errors exit 2 with the message and the usage line, and write nothing.
TEST(BatchProgram, UsageErrorsExitTwoWithTheUsageLine) {
    TempDir dir;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus", kSequence}, "tessikbatch: unknown option --bogus\n"},
        {{kSequence, "--out"}, "tessikbatch: option --out needs a value (DIR)\n"},
        {{"--jobs=x", kSequence}, "tessikbatch: option --jobs expects a whole number from 1 to 4096, not \"x\"\n"},
        {{}, "tessikbatch: no model results file or directory given\n"},
        {{"--export=segy,hdf", kSequence},
         "tessikbatch: option --export expects segy, netcdf and vtk separated by commas, not \"segy,hdf\"\n"},
        {{"--export=netcdf", "--movie=m.gif", kSequence},
         "tessikbatch: option --movie draws the migrated SEG-Y files: add segy to --export\n"},
    };
    for (const auto& [args, message] : cases) {
        std::vector<std::string> all = args;
        all.insert(all.begin(), "--out=" + dir.file("out"));
        const BatchRun r = run_batch(dir, all);
        EXPECT_EQ(r.code, 2) << message;
        EXPECT_EQ(r.err, message +
                             "usage: tessikbatch [options] MODEL_FILE|DIRECTORY...\n"
                             "Try 'tessikbatch --help' for the options.\n");
        EXPECT_FALSE(fs::exists(dir.file("out"))) << message;
    }
    const BatchRun help = run_batch(dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: tessikbatch [options] MODEL_FILE|DIRECTORY...\n", 0), 0u);
    const BatchRun version = run_batch(dir, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("tessikbatch ", 0), 0u);
}

// --segy-layout standard reaches the writer: revision 1 in the binary header (bytes 3501-3502) and
// the crossline number of the second trace in bytes 193-196 of its header; the default stays as specified.
TEST(BatchProgram, SegyLayoutOptionChoosesTheWrittenLayout) {
    TempDir dir;
    const std::string first = kSequence + "/modelresults10.txt";
    for (const char* layout : {"standard", "specified"}) {
        const std::string out = dir.file(std::string("out-") + layout);
        const BatchRun r = run_batch(dir, {"--segy-layout", layout, "--figures", "none", "--out", out, first});
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string bytes = read_whole_file(out + "/increment_10/Segyoutput/tessik_migrated.segy");
        ASSERT_GT(bytes.size(), 3600u + 2 * 240u);
        const bool standard = std::string(layout) == "standard";
        EXPECT_EQ(static_cast<unsigned char>(bytes[3500]), standard ? 0x01 : 0x00) << layout;
        // The first trace header follows the 3600 header bytes; its samples follow it.
        const std::size_t samples =
            (static_cast<unsigned char>(bytes[3220]) << 8) | static_cast<unsigned char>(bytes[3221]);
        const std::size_t second = 3600 + 240 + samples * 4;
        const int crossline = (static_cast<unsigned char>(bytes[second + 192]) << 24) |
                              (static_cast<unsigned char>(bytes[second + 193]) << 16) |
                              (static_cast<unsigned char>(bytes[second + 194]) << 8) |
                              static_cast<unsigned char>(bytes[second + 195]);
        EXPECT_EQ(crossline, standard ? 2 : 0) << layout;
    }
}

// A whole sequence: one manifest row per increment in increment order, every file in place, one
// line per finished increment when the output is not a terminal; a second run skips them all.
TEST(BatchProgram, SequenceManifestAndSkipOnTheNextRun) {
    TempDir dir;
    const std::string out = dir.file("out");
    const BatchRun r = run_batch(dir, {"--jobs", "2", "--out", out, kSequence});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto rows = manifest_rows(out + "/manifest.csv");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0], "increment");
    std::string outputs;
    for (const std::string& f : kIncrementFiles) {
        outputs += (outputs.empty() ? "" : ";") + f;
    }
    for (std::size_t i = 0; i < kIncrements.size(); ++i) {
        const auto& row = rows[i + 1];
        ASSERT_EQ(row.size(), 10u);
        EXPECT_EQ(row[0], std::to_string(kIncrements[i]));
        EXPECT_EQ(row[1], kSequence + "/modelresults" + std::to_string(kIncrements[i]) + ".txt");
        EXPECT_EQ(row[2], "done");
        EXPECT_EQ(row[3], "");
        EXPECT_GT(std::stod(row[8]), 0.0);
        EXPECT_EQ(row[9], outputs);
        for (const std::string& f : kIncrementFiles) {
            EXPECT_TRUE(fs::exists(out + "/increment_" + row[0] + "/" + f)) << f;
        }
    }
    int finished_lines = 0;
    for (std::size_t at = r.out.find("] increment "); at != std::string::npos;
         at = r.out.find("] increment ", at + 1)) {
        ++finished_lines;
    }
    EXPECT_EQ(finished_lines, 4) << r.out;
    EXPECT_EQ(fs::exists(out + "/.increment_10.partial"), false);

    const auto before = increment_files(out);
    const BatchRun again = run_batch(dir, {"--out", out, kSequence});
    ASSERT_EQ(again.code, 0) << again.err;
    const auto rows2 = manifest_rows(out + "/manifest.csv");
    ASSERT_EQ(rows2.size(), 5u);
    for (std::size_t i = 1; i < rows2.size(); ++i) {
        EXPECT_EQ(rows2[i][2], "skipped");
        EXPECT_EQ(rows2[i][9], outputs);
    }
    EXPECT_EQ(increment_files(out), before);
}

// One model that does not read stops only itself: the others are done, the failure names the
// increment and the file, and the exit code is 1.
TEST(BatchProgram, BrokenModelAmongGoodOnes) {
    TempDir dir;
    fs::create_directories(dir.file("run"));
    for (int n : {10, 30}) {
        const std::string name = "/modelresults" + std::to_string(n) + ".txt";
        fs::copy_file(kSequence + name, dir.file("run") + name);
    }
    dir.write("run/modelresults20.txt", "5\n1 2 10 3\n");
    const std::string out = dir.file("out");
    const BatchRun r = run_batch(dir, {"--figures=none", "--out", out, dir.file("run")});
    EXPECT_EQ(r.code, 1);
    const std::string broken = dir.file("run/modelresults20.txt");
    EXPECT_NE(r.err.find("increment 20 (" + broken + "): failed: "), std::string::npos) << r.err;
    const auto rows = manifest_rows(out + "/manifest.csv");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][2], "done");
    EXPECT_EQ(rows[2][0], "20");
    EXPECT_EQ(rows[2][2], "failed");
    EXPECT_NE(rows[2][3].find(broken), std::string::npos) << rows[2][3];
    EXPECT_EQ(rows[3][2], "done");
    EXPECT_FALSE(fs::exists(out + "/increment_20"));
    EXPECT_FALSE(fs::exists(out + "/.increment_20.partial"));
    EXPECT_TRUE(fs::exists(out + "/increment_30/Segyoutput/tessik_migrated.segy"));
}

// A multi-snapshot particle file is a whole run: each snapshot an increment named by its timestep,
// a bad snapshot a failed row while the others are done; each done increment holds the bytes of the
// same particles given as a model results file.
TEST(BatchProgram, ParticleDumpRunsEachSnapshot) {
    TempDir dir;
    const std::string particles = TESSIK_PARTICLE_DATA_DIR;
    const std::string two = read_whole_file(particles + "/lammps_two_snapshots.dump");
    const std::size_t second = two.find("ITEM: TIMESTEP", 1);
    ASSERT_NE(second, std::string::npos);
    const std::string bad =
        "ITEM: TIMESTEP\n150\nITEM: NUMBER OF ATOMS\n3\nITEM: BOX BOUNDS pp pp pp\n0 1 \n0 1\n0 1\n"
        "ITEM: ATOMS id type x y z radius\n1 1 0 0 0 1\n";
    dir.write("run.dump", two.substr(0, second) + bad + two.substr(second));
    fs::create_directories(dir.file("native"));
    fs::copy_file(particles + "/reference_modelresults.txt", dir.file("native/modelresults100.txt"));

    const std::string out = dir.file("out");
    // Each snapshot in its own frame, as the single model results file is.
    const BatchRun r = run_batch(dir, {"--figures=none", "--frame=each", "--out", out, dir.file("run.dump")});
    EXPECT_EQ(r.code, 1);
    const auto rows = manifest_rows(out + "/manifest.csv");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "100");
    EXPECT_EQ(rows[1][2], "done");
    EXPECT_EQ(rows[2][0], "150");
    EXPECT_EQ(rows[2][2], "failed");
    EXPECT_NE(rows[2][3].find(dir.file("run.dump") + ": timestep 150, line 60: the snapshot ends after 1 of 3 atoms"),
              std::string::npos)
        << rows[2][3];
    EXPECT_EQ(rows[3][0], "200");
    EXPECT_EQ(rows[3][2], "done");

    const std::string native_out = dir.file("native_out");
    const BatchRun native = run_batch(dir, {"--figures=none", "--out", native_out, dir.file("native")});
    ASSERT_EQ(native.code, 0) << native.err;
    const std::string migrated = "/increment_100/Segyoutput/tessik_migrated.segy";
    EXPECT_TRUE(read_whole_file(out + migrated) == read_whole_file(native_out + migrated));
}

// A run killed halfway leaves only complete increments; the next run redoes the rest, and the
// result equals an uninterrupted run. --force redoes everything with the same bytes.
TEST(BatchProgram, ResumeAfterAKilledRunAndForce) {
    TempDir dir;
    const std::string clean = dir.file("clean");
    ASSERT_EQ(run_batch(dir, {"--jobs", "4", "--out", clean, kSequence}).code, 0);

    const std::string out = dir.file("out");
    const pid_t pid =
        start_program({TESSIKBATCH_EXE, "--jobs", "1", "--out", out, kSequence}, dir.file("k.out"), dir.file("k.err"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(out + "/increment_10") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Kill it while the next increment is being written.
    while (!fs::exists(out + "/.increment_20.partial/seismicprocessing/velocity.txt") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    wait_program(pid);
    ASSERT_TRUE(fs::exists(out + "/increment_10"));
    EXPECT_FALSE(fs::exists(out + "/increment_40"));
    for (int n : kIncrements) {
        const std::string d = out + "/increment_" + std::to_string(n);
        if (!fs::exists(d)) {
            continue;
        }
        // The figures of a sequence wait for the scale of all its increments, beside the grids.
        for (const std::string& f : kIncrementFiles) {
            const bool figure = f.rfind("figures/", 0) == 0 && f != "figures/colour_scale.txt";
            EXPECT_EQ(fs::exists(d + "/" + f), !figure) << d << "/" << f;
        }
        EXPECT_TRUE(fs::is_directory(d + "/seismicprocessing")) << d;
    }

    const BatchRun resumed = run_batch(dir, {"--out", out, kSequence});
    ASSERT_EQ(resumed.code, 0) << resumed.err;
    const auto rows = manifest_rows(out + "/manifest.csv");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1][2], "skipped");
    EXPECT_EQ(rows[4][2], "done");
    EXPECT_FALSE(fs::exists(out + "/.increment_20.partial"));
    EXPECT_EQ(increment_files(out), increment_files(clean));

    const BatchRun forced = run_batch(dir, {"--force", "--out", out, kSequence});
    ASSERT_EQ(forced.code, 0) << forced.err;
    const auto forced_rows = manifest_rows(out + "/manifest.csv");
    ASSERT_EQ(forced_rows.size(), 5u);
    for (std::size_t i = 1; i < forced_rows.size(); ++i) {
        EXPECT_EQ(forced_rows[i][2], "done");
    }
    EXPECT_EQ(increment_files(out), increment_files(clean));
    EXPECT_FALSE(fs::exists(out + "/.increment_10.old"));
}

// A SEG-Y file of our writer (IEEE samples) as samples x traces: trace t's samples in column t.
struct SegySamples {
    int samples = 0;
    int traces = 0;
    std::vector<float> values; // row-major, sample j of trace t at j * traces + t
};

SegySamples read_ieee_segy(const std::string& path) {
    const std::string bytes = read_whole_file(path);
    SegySamples s;
    if (bytes.size() < 3600) {
        return s;
    }
    auto u8 = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    s.samples = (u8(3220) << 8) | u8(3221);
    const std::size_t trace_bytes = 240 + 4 * static_cast<std::size_t>(s.samples);
    s.traces = static_cast<int>((bytes.size() - 3600) / trace_bytes);
    s.values.resize(static_cast<std::size_t>(s.samples) * static_cast<std::size_t>(s.traces));
    for (int t = 0; t < s.traces; ++t) {
        for (int j = 0; j < s.samples; ++j) {
            const std::size_t at =
                3600 + static_cast<std::size_t>(t) * trace_bytes + 240 + 4 * static_cast<std::size_t>(j);
            const std::uint32_t word = (std::uint32_t(u8(at)) << 24) | (std::uint32_t(u8(at + 1)) << 16) |
                                       (std::uint32_t(u8(at + 2)) << 8) | u8(at + 3);
            float v = 0.0f;
            std::memcpy(&v, &word, 4);
            s.values[static_cast<std::size_t>(j) * static_cast<std::size_t>(s.traces) + static_cast<std::size_t>(t)] =
                v;
        }
    }
    return s;
}

// The deepest impedance contrast of a trace: the last sample, going down, whose value differs from
// the one below it by more than a percent.
int deepest_contrast(const SegySamples& s, int trace) {
    int found = -1;
    for (int j = 0; j + 1 < s.samples; ++j) {
        const float a = s.values[static_cast<std::size_t>(j) * s.traces + trace];
        const float b = s.values[static_cast<std::size_t>(j + 1) * s.traces + trace];
        if (std::fabs(a - b) > 0.01f * std::fabs(b)) {
            found = j;
        }
    }
    return found;
}

// The texts of an SVG figure, in document order.
std::vector<std::string> svg_texts(const std::string& path) {
    const std::string svg = read_whole_file(path);
    std::vector<std::string> texts;
    for (std::size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        const std::size_t start = svg.find('>', at) + 1;
        texts.push_back(svg.substr(start, svg.find("</text>", start) - start));
    }
    return texts;
}

// The figures of a sequence share one colour scale, the largest of the increments' own, and name
// the datum on their depth axes; the increments' grids go once the figures are drawn.
TEST(BatchProgram, SequenceFiguresShareOneScaleAndNameTheDatum) {
    TempDir dir;
    const std::string out = dir.file("out");
    const BatchRun r = run_batch(dir, {"--figures", "svg", "--jobs", "4", "--out", out, kSequence});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<FigureScale> scales;
    std::set<std::string> migrated_labels, impedance_labels, captions;
    for (int n : kIncrements) {
        const std::string folder = out + "/increment_" + std::to_string(n);
        EXPECT_FALSE(fs::exists(folder + "/seismicprocessing")) << n;
        FigureScale scale;
        ASSERT_TRUE(read_figure_scale(read_whole_file(folder + "/figures/colour_scale.txt"), scale)) << n;
        scales.push_back(scale);
        const std::vector<std::string> migrated = svg_texts(folder + "/figures/depth_migrated_section.svg");
        const std::vector<std::string> impedance = svg_texts(folder + "/figures/impedance_model.svg");
        for (const std::string& t : migrated) {
            if (!t.empty() && (t[0] == '+' || t[0] == '-') && t.find('e') != std::string::npos) {
                migrated_labels.insert(t);
            }
            if (t.find("below the datum") != std::string::npos) {
                captions.insert(t);
            }
        }
        for (const std::string& t : impedance) {
            if (t.find("e+0") != std::string::npos) {
                impedance_labels.insert(t);
            }
        }
        for (const std::string& t : svg_texts(folder + "/figures/zero_offset_stack.svg")) {
            EXPECT_EQ(t.find("datum"), std::string::npos) << t;
        }
    }
    EXPECT_NE(scales.front().migrated, scales.back().migrated) << "the increments differ in amplitude";
    const FigureScale common = common_figure_scale(scales);
    auto label = [](const char* format, float value) {
        char text[32];
        std::snprintf(text, sizeof text, format, static_cast<double>(value));
        return std::string(text);
    };
    EXPECT_EQ(migrated_labels,
              (std::set<std::string>{label("+%.2e", common.migrated), label("-%.2e", common.migrated)}));
    EXPECT_EQ(impedance_labels.size(), 3u) << "top, middle and bottom of one range";
    const std::string summary = read_whole_file(out + "/increment_10/Segyoutput/seismic_parameters_summary.txt");
    const std::size_t elevation = summary.find("model elevation ");
    ASSERT_NE(elevation, std::string::npos);
    EXPECT_EQ(captions, (std::set<std::string>{datum_depth_caption(std::stod(summary.substr(elevation + 16)))}));
}

// The sequence grows upward and sideways as the fault moves. In one frame (the default for several
// increments) every increment has the same traces and samples, and the static footwall's deepest
// contrast stays at one sample; each increment in its own frame sees it sink as the model grows.
TEST(BatchProgram, SequenceSharesOneFrame) {
    TempDir dir;
    std::map<std::string, std::vector<SegySamples>> runs;
    for (const char* frame : {"default", "each"}) {
        std::vector<std::string> args = {"--figures", "none", "--out", dir.file(frame), kSequence};
        if (std::string(frame) == "each") {
            args.insert(args.begin(), {"--frame", "each"});
        }
        const BatchRun r = run_batch(dir, args);
        ASSERT_EQ(r.code, 0) << r.err;
        for (int n : kIncrements) {
            runs[frame].push_back(read_ieee_segy(dir.file(frame) + "/increment_" + std::to_string(n) +
                                                 "/Segyoutput/tessik_impedance.segy"));
            ASSERT_GT(runs[frame].back().traces, 4) << frame << " " << n;
        }
    }
    const std::vector<SegySamples>& shared = runs["default"];
    const int footwall_trace = 2; // the left edge: the fault moves the hanging wall to the right
    for (std::size_t k = 1; k < shared.size(); ++k) {
        EXPECT_EQ(shared[k].traces, shared[0].traces) << "increment " << kIncrements[k];
        EXPECT_EQ(shared[k].samples, shared[0].samples) << "increment " << kIncrements[k];
        EXPECT_EQ(deepest_contrast(shared[k], footwall_trace), deepest_contrast(shared[0], footwall_trace))
            << "increment " << kIncrements[k];
    }
    EXPECT_GT(deepest_contrast(shared[0], footwall_trace), 0);
    const std::vector<SegySamples>& each = runs["each"];
    EXPECT_LT(each.front().traces, each.back().traces);
    EXPECT_LT(deepest_contrast(each.front(), footwall_trace), deepest_contrast(each.back(), footwall_trace));
    EXPECT_EQ(shared[0].traces, each.back().traces) << "the union is the widest increment";
    // One datum, stated in every increment's SEG-Y text header and summary; none in a frame of its own.
    std::set<std::string> datum_cards;
    for (int n : kIncrements) {
        for (const char* frame : {"default", "each"}) {
            const std::string folder = dir.file(frame) + "/increment_" + std::to_string(n) + "/Segyoutput/";
            const std::string card = read_whole_file(folder + "tessik_migrated.segy").substr(320, 80);
            const std::string summary = read_whole_file(folder + "seismic_parameters_summary.txt");
            const bool stated = std::string(frame) == "default";
            EXPECT_EQ(card.rfind("C 5 DATUM: FIRST SAMPLE AT MODEL ELEVATION ", 0) == 0, stated) << card;
            EXPECT_EQ(summary.find("Depth Datum:") != std::string::npos, stated) << n << frame;
            if (stated) {
                datum_cards.insert(card);
            }
        }
    }
    EXPECT_EQ(datum_cards.size(), 1u);
}

// A second run into an output directory in use is refused before it touches anything, with the
// holder's host and process; the first run ends as if alone, and leaves the directory to the next.
TEST(BatchProgram, SecondRunIntoTheSameOutputIsRefused) {
    TempDir dir;
    const std::string out = dir.file("out");
    const pid_t first = start_program({TESSIKBATCH_EXE, "--jobs", "1", "--figures", "none", "--out", out, kSequence},
                                      dir.file("first.out"), dir.file("first.err"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(out + "/.increment_10.partial") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const BatchRun second = run_batch(dir, {"--segy-format", "ibm", "--out", out, kSequence});
    EXPECT_EQ(second.code, 1);
    char host[256] = {0};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(second.err, "tessikbatch: " + out + " is in use by another run (tessikbatch on host " +
                              std::string(host) + ", process " + std::to_string(first) +
                              "); wait for it to finish or give another --out\n");
    EXPECT_EQ(second.out, "");
    ASSERT_EQ(wait_program(first), 0) << read_whole_file(dir.file("first.err"));
    const auto rows = manifest_rows(out + "/manifest.csv");
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][2], "done") << rows[i][3];
    }
    for (const auto& [path, bytes] : tree_bytes(out)) {
        EXPECT_EQ(path.find(".partial"), std::string::npos) << path;
        EXPECT_EQ(path.find(".old"), std::string::npos) << path;
    }
    EXPECT_EQ(read_whole_file(out + "/.lock"), "") << "the finished run holds nothing";
    EXPECT_EQ(run_batch(dir, {"--figures", "none", "--out", out, kSequence}).code, 0);
}

// A rerun with other settings redoes the increments made with the old ones and says so; with the
// same settings it skips them. An increment without a record (an older run's) is redone too.
TEST(BatchProgram, ChangedSettingsRedoTheIncrement) {
    TempDir dir;
    const std::string out = dir.file("out");
    const std::string model = kSequence + "/modelresults10.txt";
    ASSERT_EQ(run_batch(dir, {"--out", out, model}).code, 0);
    dir.write("params.txt", seismic_parameters_text(SeismicParameters{}) + "Dz = 10.00\n");
    const struct {
        std::vector<std::string> args;
        const char* status;
        std::string message;
        std::string err;
    } runs[] = {
        {{"--segy-format", "ibm", "--figures", "svg"}, "done", "redone; settings changed: segy-format, figures", ""},
        {{"--segy-format", "ibm", "--figures", "svg"}, "skipped", "complete from an earlier run", ""},
        {{"--segy-format", "ibm", "--figures", "svg", "--params", dir.file("params.txt")},
         "done",
         "redone; settings changed: parameters",
         "tessikbatch: warning: " + dir.file("params.txt") +
             ":19: unknown key \"Dz\" is ignored, the default stays (did you mean \"DZ\"?)\n"},
        {{"--force", "--segy-format", "ibm", "--figures", "svg"},
         "done",
         "redone (--force); settings changed: parameters",
         ""},
    };
    for (const auto& run : runs) {
        std::vector<std::string> args = run.args;
        args.insert(args.end(), {"--out", out, model});
        const BatchRun r = run_batch(dir, args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, run.err);
        const auto rows = manifest_rows(out + "/manifest.csv");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][2], run.status) << run.message;
        EXPECT_EQ(rows[1][3], run.message);
        // The folder holds the new settings' files only.
        const std::string segy = read_whole_file(out + "/increment_10/Segyoutput/tessik_migrated.segy");
        ASSERT_GT(segy.size(), 3226u);
        EXPECT_EQ(segy[3225], 1) << "IBM sample format code";
        EXPECT_TRUE(fs::exists(out + "/increment_10/figures/structural_model.svg"));
        EXPECT_FALSE(fs::exists(out + "/increment_10/figures/structural_model.png"));
    }
    fs::remove(out + "/increment_10/run_settings.txt");
    const BatchRun older = run_batch(dir, {"--out", out, model});
    ASSERT_EQ(older.code, 0) << older.err;
    EXPECT_EQ(manifest_rows(out + "/manifest.csv")[1][3], "redone; no settings record from the earlier run");
    EXPECT_NE(older.out.find("; redone; no settings record from the earlier run\n"), std::string::npos) << older.out;
}

// What can be checked before the first increment is, and said in the terms of the options; a run
// refused this way writes nothing.
TEST(BatchProgram, ChecksBeforeTheFirstIncrement) {
    TempDir dir;
    dir.write("afile", "x");
    const std::string model = kSequence + "/modelresults10.txt";
    const std::string out = dir.file("out");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--movie", "/nonexistent/dir/x.gif", "--out", out},
         "tessikbatch: --movie /nonexistent/dir/x.gif: the folder /nonexistent/dir does not exist\n"},
        {{"--movie", dir.path, "--out", out},
         "tessikbatch: --movie " + dir.path + ": is a directory, not a file name\n"},
        {{"--out", dir.file("afile")}, "tessikbatch: --out " + dir.file("afile") + ": is a file, not a directory\n"},
        {{"--params", "/nonexistent", "--out", out}, "tessikbatch: /nonexistent: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(model);
        const BatchRun r = run_batch(dir, args);
        EXPECT_EQ(r.code, 1) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(out)) << c.err;
    }
}

// The movie may go into the output folder the run creates (the README's own command does so).
TEST(BatchProgram, MovieInTheOutputFolderTheRunCreates) {
    TempDir dir;
    const std::string out = dir.file("new-out");
    const BatchRun r = run_batch(
        dir, {"--figures", "none", "--out", out, "--movie", out + "/sequence.gif", kSequence + "/modelresults10.txt"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(out + "/sequence.gif"));
}

// A manifest that cannot be written fails the run, and the last line does not name it.
TEST(BatchProgram, UnwrittenManifestIsNotNamed) {
    TempDir dir;
    const std::string out = dir.file("out");
    fs::create_directories(out + "/manifest.csv");
    const BatchRun r = run_batch(dir, {"--figures", "none", "--out", out, kSequence + "/modelresults10.txt"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(out + "/manifest.csv"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 of 1 increments done, 0 skipped, 0 failed; the manifest was not written\n"),
              std::string::npos)
        << r.out;
}

// --progress: plain writes a line per increment, line redraws one line, none only the last line.
TEST(BatchProgram, ProgressStyles) {
    TempDir dir;
    const std::string model = kSequence + "/modelresults10.txt";
    const struct {
        const char* style;
        bool per_increment;
        bool redraws;
    } cases[] = {{"plain", true, false}, {"line", false, true}, {"none", false, false}};
    for (const auto& c : cases) {
        const BatchRun r =
            run_batch(dir, {"--progress", c.style, "--figures", "none", "--out", dir.file(c.style), model});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.find("] increment 10 done in ") != std::string::npos, c.per_increment) << c.style;
        EXPECT_EQ(r.out.find("\r\033[K") != std::string::npos, c.redraws) << c.style;
        EXPECT_NE(r.out.find("1 of 1 increments done, 0 skipped, 0 failed; manifest "), std::string::npos) << c.style;
    }
}

TEST(BatchProgram, ResumeAfterAKillBetweenTheTwoRenamesOfAReplacement) {
    TempDir dir;
    const std::string out = dir.file("out");
    ASSERT_EQ(run_batch(dir, {"--jobs", "4", "--figures=none", "--out", out, kSequence}).code, 0);
    const auto whole = increment_files(out);
    // A --force run killed after it set increment 20 aside and before its new files took the
    // name, with increment 30's work cut short and a manifest replacement cut short.
    fs::rename(out + "/increment_20", out + "/.increment_20.old");
    fs::copy(out + "/.increment_20.old", out + "/.increment_20.partial", fs::copy_options::recursive);
    write_text_file(out + "/.increment_20.ready", "");
    fs::rename(out + "/increment_30", out + "/.increment_30.partial");
    fs::remove(out + "/.increment_30.partial/Segyoutput/tessik_stack.segy");
    write_text_file(out + "/.manifest.csv.tmp-Xy12Zw", "cut");

    const BatchRun resumed = run_batch(dir, {"--figures=none", "--out", out, kSequence});
    ASSERT_EQ(resumed.code, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("increment_20: the replacement an earlier run began is completed"), std::string::npos)
        << resumed.err;
    const auto rows = manifest_rows(out + "/manifest.csv");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2][2], "skipped") << "increment 20 is whole again";
    EXPECT_EQ(rows[3][2], "done") << "increment 30 was not whole: it runs again";
    EXPECT_EQ(increment_files(out), whole);
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name[0] != '.' || name == ".lock") << entry.path() << " is left over";
    }
}

TEST(BatchProgram, SummaryTellsTheValuesTheStagesUsedForAnEmptyParameterFile) {
    // Without keys every stage takes its own defaults (the migration: 700 samples, both noises);
    // the summary and the SEG-Y headers must say what was done, not the viewer's defaults.
    TempDir dir;
    write_text_file(dir.file("empty.txt"), "");
    const std::string out = dir.file("out");
    const BatchRun r = run_batch(
        dir, {"--figures=none", "--params", dir.file("empty.txt"), "--out", out, kSequence + "/modelresults10.txt"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string segy = read_whole_file(out + "/increment_10/Segyoutput/tessik_stack.segy");
    ASSERT_GT(segy.size(), 3600u);
    const int samples = (static_cast<unsigned char>(segy[3220]) << 8) | static_cast<unsigned char>(segy[3221]);
    EXPECT_EQ(samples, 700); // the migration's own default for a file without "nt"
    const std::string summary = read_whole_file(out + "/increment_10/Segyoutput/seismic_parameters_summary.txt");
    EXPECT_NE(summary.find("Number of Time Samples (nt): " + std::to_string(samples) + "\n"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Ambient Noise Flag:              1\n"), std::string::npos) << summary;
    const std::string log = read_whole_file(out + "/stages.log");
    EXPECT_NE(log.find("parameter nt = 700 (default of the migration)"), std::string::npos) << log;
}

// The batch result of one increment equals what the viewer's pipeline writes for it: the viewer's
// import and export code, then the rastermodel and depthmig programs in a working directory, then
// the viewer's SEG-Y and summary writers. Both run with one thread (see the test's environment).
TEST(BatchProgram, SameBytesAsTheViewersPipeline) {
    TempDir dir;
    const std::string model = kSequence + "/modelresults30.txt";
    const std::string work = dir.file("work");
    fs::create_directories(work + "/seismicprocessing");
    const SeismicParameters params;
    ASSERT_EQ(write_seismic_parameters(params, work + "/seismicprocessing/seisparams.txt"), "");
    const LayerTable layers = default_layer_table();
    ASSERT_EQ(save_layer_table(layers, work + "/seismicprocessing/implayers.txt"), "");
    DemModel dem;
    ASSERT_EQ(load_model_file(dem, model), "");
    StructureLimits limits;
    ASSERT_EQ(
        export_element_model(dem, 31, limits, work + "/seismicprocessing/implayers.txt",
                             work + "/seismicprocessing/modeltoseismic.txt", work + "/seismicprocessing/limits.txt"),
        "");
    ASSERT_EQ(run_program_in(RASTERMODEL_EXE, work, "r.log", "r.log"), 0);
    ASSERT_EQ(run_program_in(DEPTHMIG_EXE, work, "d.log", "d.log"), 0);
    ASSERT_EQ(run_program_in(PSFIMAGE_EXE, work, "p.log", "p.log"), 0);
    SegyDescription about; // as the viewer describes its run: the first trace at the model's least x
    about.first_x = limits.min_structure_x;
    EXPECT_TRUE(export_segy_results(params, SegyFormat::ibm, work, SegyLayout::specified, about).failures.empty());
    SummarySettings settings;
    settings.segy_format = SegyFormat::ibm;
    settings.mean_radius = dem.mean_radius;
    settings.element_count = main_count(dem);
    settings.psf_imaged = true;
    settings.psf_figures = psf_logged_figures(read_whole_file(work + "/p.log"));
    ASSERT_FALSE(settings.psf_figures.empty());
    ASSERT_EQ(write_parameter_summary(params, settings, layers, work + "/Segyoutput/seismic_parameters_summary.txt"),
              "");

    const std::string out = dir.file("out");
    const BatchRun r =
        run_batch(dir, {"--keep-grids", "--segy-format", "ibm", "--figures", "none", "--out", out, model});
    ASSERT_EQ(r.code, 0) << r.err;
    auto viewer = tree_bytes(work);
    viewer.erase("r.log");
    viewer.erase("d.log");
    viewer.erase("p.log");
    auto batch = tree_bytes(out + "/increment_30");
    // The batch's own record of the settings, for its next run.
    EXPECT_EQ(batch.erase("run_settings.txt"), 1u);
    ASSERT_EQ(batch.size(), viewer.size());
    for (const auto& [path, bytes] : viewer) {
        ASSERT_TRUE(batch.count(path)) << path;
        EXPECT_TRUE(batch.at(path) == bytes) << path << " differs";
    }
    EXPECT_TRUE(viewer.count("seismicprocessing/migrated_image.bin"));
    EXPECT_TRUE(viewer.count("Segyoutput/tessik_migrated.segy"));
    EXPECT_TRUE(viewer.count("Segyoutput/tessik_psf.segy"));
}

// Each imaging route alone writes its own products and none of the other's.
TEST(BatchProgram, ImagingOptionChoosesTheRoutes) {
    TempDir dir;
    const struct {
        const char* routes;
        std::vector<std::string> present, absent;
        bool psf_summary; // the parameter summary closes with the PSF section
    } cases[] = {
        {"psf",
         {"seismicprocessing/psf_image.bin", "Segyoutput/tessik_psf.segy", "figures/psf_simulated_section.png",
          "figures/structural_model.png"},
         {"seismicprocessing/migrated_image.bin", "Segyoutput/tessik_migrated.segy",
          "figures/depth_migrated_section.png", "figures/impedance_model.png"},
         true},
        {"pspi",
         {"seismicprocessing/migrated_image.bin", "Segyoutput/tessik_migrated.segy",
          "figures/depth_migrated_section.png"},
         {"seismicprocessing/psf_image.bin", "Segyoutput/tessik_psf.segy", "figures/psf_simulated_section.png"},
         false},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file(std::string("out_") + c.routes);
        const BatchRun r =
            run_batch(dir, {"--imaging", c.routes, "--keep-grids", "--out", out, kSequence + "/modelresults10.txt"});
        ASSERT_EQ(r.code, 0) << c.routes << r.err;
        for (const std::string& f : c.present) {
            EXPECT_TRUE(fs::exists(out + "/increment_10/" + f)) << c.routes << ": " << f;
        }
        for (const std::string& f : c.absent) {
            EXPECT_FALSE(fs::exists(out + "/increment_10/" + f)) << c.routes << ": " << f;
        }
        const std::string summary = read_whole_file(out + "/increment_10/Segyoutput/seismic_parameters_summary.txt");
        const std::size_t section = summary.find("\n6. PSF IMAGING SPECIFIC PARAMETERS\n");
        EXPECT_EQ(section != std::string::npos, c.psf_summary) << c.routes;
        if (c.psf_summary && section != std::string::npos) {
            EXPECT_NE(summary.find("Tuning thickness", section), std::string::npos) << summary;
            EXPECT_NE(summary.find("PSF width at half maximum: lateral ", section), std::string::npos) << summary;
            EXPECT_NE(summary.find("Illuminated dips: -45.0 to 45.0 degrees", section), std::string::npos) << summary;
        }
    }
}

// The figures come in every asked format, and only in those.
TEST(BatchProgram, FiguresInTheAskedFormats) {
    TempDir dir;
    const std::string out = dir.file("out");
    const BatchRun r = run_batch(dir, {"--figures", "svg,pdf", "--out", out, kSequence + "/modelresults10.txt"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* name : {"structural_model", "impedance_model", "zero_offset_stack", "depth_migrated_section",
                             "psf_simulated_section"}) {
        const std::string base = out + "/increment_10/figures/" + name;
        EXPECT_EQ(read_whole_file(base + ".pdf").rfind("%PDF-", 0), 0u) << name;
        EXPECT_NE(read_whole_file(base + ".svg").find("<svg"), std::string::npos) << name;
        EXPECT_FALSE(fs::exists(base + ".png")) << name;
    }
}

// NetCDF and VTK files of every increment, the run's collection and its NetCDF file along the
// increments (the grids grow over the sequence: padded), read by xarray and VTK's XML readers.
TEST(BatchProgram, NetcdfAndVtkOfTheSequenceReadByTheirClients) {
    TempDir dir;
    const std::string out = dir.file("out");
    const BatchRun r = run_batch(dir, {"--figures=none", "--keep-grids", "--export", "netcdf,vtk", "--netcdf-combined",
                                       "--out", out, kSequence});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string roots, pairs, numbers;
    for (int n : kIncrements) {
        const std::string folder = out + "/increment_" + std::to_string(n);
        EXPECT_FALSE(fs::exists(folder + "/Segyoutput/tessik_migrated.segy")) << n;
        roots += " " + folder;
        pairs += " " + std::to_string(n) + "=" + folder;
        numbers += " " + std::to_string(n);
    }
    const std::string checks[] = {
        "check_netcdf.py " + out + "/increment_10/tessik_results.nc " + out + "/increment_10 --increments 10",
        "check_netcdf.py " + out + "/tessik_run.nc" + roots + " --increments" + numbers,
        "check_vtk.py " + out + "/tessik_run.pvd" + pairs,
    };
    for (const std::string& check : checks) {
        const std::string command = "/usr/bin/python3 " + std::string(TESSIK_EXPORTS_DATA_DIR) + "/" + check + " > " +
                                    dir.file("check.txt") + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << check << "\n" << read_whole_file(dir.file("check.txt"));
    }
}

// The movie has one frame per increment, of the asked size, and loops.
TEST(BatchProgram, MovieHasAFramePerIncrement) {
    TempDir dir;
    const std::string movie = dir.file("seq.gif");
    const BatchRun r = run_batch(
        dir, {"--figures=none", "--movie", movie, "--movie-size", "480x360", "--out", dir.file("out"), kSequence});
    ASSERT_EQ(r.code, 0) << r.err;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(movie.c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 4);
    EXPECT_EQ(gif->SWidth, 480);
    EXPECT_EQ(gif->SHeight, 360);
    for (int i = 0; i < gif->ImageCount; ++i) {
        EXPECT_EQ(gif->SavedImages[i].ImageDesc.Width, 480);
        EXPECT_EQ(gif->SavedImages[i].ImageDesc.Height, 360);
    }
    // Frames differ: the fault grows.
    const std::size_t pixels = 480u * 360u;
    EXPECT_NE(std::string(reinterpret_cast<char*>(gif->SavedImages[0].RasterBits), pixels),
              std::string(reinterpret_cast<char*>(gif->SavedImages[3].RasterBits), pixels));
    DGifCloseFile(gif, &error);
    EXPECT_FALSE(fs::exists(movie + ".partial"));
}

// Below the model the movie shows a section row per imaging route: the migrated one, the
// PSF-simulated one, or both.
TEST(BatchProgram, MovieShowsASectionRowPerImagingRoute) {
    TempDir dir;
    const int width = 240, height = 180;
    const struct {
        const char* routes;
        int rows;
    } cases[] = {{"pspi", 1}, {"psf", 1}, {"pspi,psf", 2}};
    std::map<std::string, std::string> frames; // routes -> the frame's pixels
    for (const auto& c : cases) {
        const std::string movie = dir.file(std::string("m_") + c.routes + ".gif");
        const BatchRun r =
            run_batch(dir, {"--figures=none", "--imaging", c.routes, "--movie", movie, "--movie-size", "240x180",
                            "--out", dir.file(std::string("out_") + c.routes), kSequence + "/modelresults40.txt"});
        ASSERT_EQ(r.code, 0) << c.routes << ": " << r.err;
        int error = 0;
        GifFileType* gif = DGifOpenFileName(movie.c_str(), &error);
        ASSERT_NE(gif, nullptr) << GifErrorString(error);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        ASSERT_EQ(gif->ImageCount, 1);
        const GifByteType* pixels = gif->SavedImages[0].RasterBits;
        frames[c.routes].assign(reinterpret_cast<const char*>(pixels), std::size_t(width) * height);
        // Section pixels take the colour ramp from palette index 64; count their bands down the middle.
        int bands = 0;
        bool in_band = false;
        for (int y = 0; y < height; ++y) {
            const bool section = pixels[y * width + width / 2] >= 64;
            bands += section && !in_band;
            in_band = section;
        }
        EXPECT_EQ(bands, c.rows) << c.routes;
        DGifCloseFile(gif, &error);
    }
    EXPECT_NE(frames["pspi"], frames["psf"]) << "each route draws its own section";
}

TEST(BatchProgram, MovieIsReplacedOnlyByOneWithAtLeastItsFrames) {
    TempDir dir;
    const std::string movie = dir.file("seq.gif");
    auto frames_of = [](const std::string& path) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        if (gif == nullptr) {
            return 0;
        }
        const int count = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : 0;
        DGifCloseFile(gif, &error);
        return count;
    };
    const std::vector<std::string> small = {"--figures=none", "--movie", movie, "--movie-size", "160x120"};
    auto with = [&](std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    ASSERT_EQ(run_batch(dir, with(small, {"--out", dir.file("full"), kSequence})).code, 0);
    ASSERT_EQ(frames_of(movie), 4);
    // A run of one increment keeps the four-frame movie and writes its own beside it.
    const BatchRun one = run_batch(dir, with(small, {"--out", dir.file("one"), kSequence + "/modelresults10.txt"}));
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(frames_of(movie), 4);
    EXPECT_EQ(frames_of(dir.file("seq-1frames.gif")), 1);
    EXPECT_NE(one.err.find("seq-1frames.gif"), std::string::npos) << one.err;
    // A run with as many frames replaces it.
    ASSERT_EQ(run_batch(dir, with(small, {"--force", "--out", dir.file("full"), kSequence})).code, 0);
    EXPECT_EQ(frames_of(movie), 4);
    EXPECT_FALSE(fs::exists(dir.file("seq-4frames.gif")));
}

#ifdef MPIRUN_EXE
std::vector<std::string> mpirun_argv(const std::vector<std::string>& launcher_options) {
    std::vector<std::string> argv = {MPIRUN_EXE};
    argv.insert(argv.end(), launcher_options.begin(), launcher_options.end());
    if (::geteuid() == 0) {
        argv.push_back("--allow-run-as-root");
    }
    argv.push_back(TESSIKBATCH_EXE);
    return argv;
}

// mpirun binds each rank to one core when there are no more ranks than cores: a rank so bound is
// told how to free it; unbound, nothing is said. Its output is a file, so the progress is plain.
TEST(BatchProgram, MpiRankBoundToOneCoreIsTold) {
    if (std::thread::hardware_concurrency() < 4) {
        GTEST_SKIP() << "binding is only seen with more cores than ranks";
    }
    TempDir dir;
    for (const char* binding : {"core", "none"}) {
        std::vector<std::string> argv = mpirun_argv({"-n", "2", "--bind-to", binding});
        argv.insert(argv.end(), {"--figures", "none", "--out", dir.file(binding), kSequence + "/modelresults10.txt"});
        const int code = wait_program(start_program(argv, dir.file("mpi.out"), dir.file("mpi.err")));
        const std::string err = read_whole_file(dir.file("mpi.err"));
        ASSERT_EQ(code, 0) << err;
        EXPECT_EQ(err.find("start mpirun with --bind-to none") != std::string::npos, std::string(binding) == "core")
            << binding << ": " << err;
        EXPECT_NE(read_whole_file(dir.file("mpi.out")).find("[1/1] increment 10 done in "), std::string::npos);
    }
}

// Three ranks (rank 0 hands out, two work) write the same files as one process.
TEST(BatchProgram, ThreeMpiRanksWriteTheSameFilesAsOneProcess) {
    TempDir dir;
    const std::string single = dir.file("single");
    ASSERT_EQ(run_batch(dir, {"--jobs", "3", "--out", single, "--movie", dir.file("single.gif"), kSequence}).code, 0);
    const std::string ranks = dir.file("ranks");
    std::vector<std::string> argv = mpirun_argv({"-n", "3", "--oversubscribe"});
    argv.insert(argv.end(), {"--jobs", "2", "--out", ranks});
    argv.push_back("--movie");
    argv.push_back(dir.file("ranks.gif"));
    argv.push_back(kSequence);
    const int code = wait_program(start_program(argv, dir.file("mpi.out"), dir.file("mpi.err")));
    ASSERT_EQ(code, 0) << read_whole_file(dir.file("mpi.err"));
    const auto a = increment_files(single);
    const auto b = increment_files(ranks);
    ASSERT_EQ(a.size(), kIncrements.size() * kIncrementFiles.size());
    ASSERT_EQ(b.size(), a.size());
    for (const auto& [path, bytes] : a) {
        EXPECT_TRUE(b.count(path) && b.at(path) == bytes) << path;
    }
    EXPECT_EQ(read_whole_file(dir.file("single.gif")), read_whole_file(dir.file("ranks.gif")));
    const auto rows_a = manifest_rows(single + "/manifest.csv");
    const auto rows_b = manifest_rows(ranks + "/manifest.csv");
    ASSERT_EQ(rows_a.size(), rows_b.size());
    for (std::size_t i = 0; i < rows_a.size(); ++i) {
        for (std::size_t f : {0u, 1u, 2u, 3u, 9u}) {
            EXPECT_EQ(rows_a[i][f], rows_b[i][f]) << "row " << i;
        }
    }
}
#endif

} // namespace
