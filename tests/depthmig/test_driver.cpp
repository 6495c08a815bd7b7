// The migration driver run in a temporary working directory: the files it writes, its messages and
// exit codes, every refused input, and an output that cannot be written.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "depthmig/driver.h"
#include "depthmig/noise.h"
#include "exchange/grid_files.h"
#include "exchange/parameter_log.h"
#include "exchange/result_files.h"
#include "depthmig_outputs.h"
#include "test_support.h"
#include "tests/support/file_test_support.h"

using namespace tessik;

namespace fs = std::filesystem;

namespace {

using WorkDir = SmallModelDir;

RunResult run(const WorkDir& work) { return run_entry(run_depthmig, work.dir.path); }

std::vector<float> read_floats(const std::string& path) {
    const std::string bytes = read_text(path);
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

} // namespace

TEST(DepthmigDriver, WritesEveryOutputWithItsSize) {
    WorkDir work;
    work.small_parameters();
    const RunResult r = run(work);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string first_line = r.out.substr(0, r.out.find('\n'));
    EXPECT_EQ(first_line.rfind("Migration pipeline running (", 0), 0u) << first_line;
    EXPECT_NE(first_line.find(", max threads = "), std::string::npos);
    EXPECT_EQ(first_line.substr(first_line.size() - 4), ")...");
    const std::string last_line = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_EQ(last_line.rfind("Migration complete in ", 0), 0u) << last_line;
    EXPECT_EQ(last_line.substr(last_line.size() - 4), " s.\n");

    // nt = 64 samples by 24 traces; 12 depth rows (3500 m is deeper than the model: all rows kept).
    EXPECT_EQ(read_text(work.file("stack_dim.txt")), "64 24\n");
    EXPECT_EQ(read_text(work.file("migrated_dim.txt")), "12 24\n");
    EXPECT_EQ(read_text(work.file("impedance2_dim.txt")), "12 24\n");
    EXPECT_EQ(read_text(work.file("velocity_crop_dim.txt")), "12 24\n");
    EXPECT_EQ(read_text(work.file("velocity_smoothed_dim.txt")), "12 24\n");
    EXPECT_EQ(fs::file_size(work.file("stack.bin")), 4u * 64 * 24);
    EXPECT_EQ(fs::file_size(work.file("migrated_image.bin")), 4u * 12 * 24);
    EXPECT_EQ(fs::file_size(work.file("velocity_crop.bin")), 4u * 12 * 24);
    EXPECT_EQ(fs::file_size(work.file("velocity_smoothed.bin")), 4u * 12 * 24);

    // velocity_crop.bin holds the unfiltered impedance; the image is normalised and finite.
    const std::vector<float> impedance = read_floats(work.file("velocity_crop.bin"));
    EXPECT_EQ(impedance[0], float(2000.0 * 2000.0));
    EXPECT_EQ(impedance[11 * 24], float(2800.0 * 2200.0));
    const std::vector<float> image = read_floats(work.file("migrated_image.bin"));
    float largest = 0.0f;
    for (float v : image) {
        ASSERT_TRUE(std::isfinite(v));
        largest = std::max(largest, std::fabs(v));
    }
    EXPECT_GE(largest, 1.0f);
}

TEST(DepthmigDriver, WithoutParameterFileTheProgramDefaultsApply) {
    WorkDir work;
    const RunResult r = run(work);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_text(work.file("stack_dim.txt")), "700 24\n");
    EXPECT_EQ(fs::file_size(work.file("stack.bin")), 4u * 700 * 24);
}

namespace {

// Writes a 12 x 24 input grid of fill with one cell (row, col) set to value.
void write_grid_with_one_cell(const WorkDir& w, const char* name, double fill, int row, int col, double value) {
    Grid<double> grid(12, 24, fill);
    grid.values[static_cast<std::size_t>(row * 24 + col)] = value;
    write_text(w.file(name), text_matrix(grid));
}

} // namespace

TEST(DepthmigDriver, RefusedInputsWriteNothing) {
    const struct {
        const char* what;
        std::string parameters;
        void (*change)(const WorkDir&);
        std::string message; // the whole of standard error, or its start when it ends in "..."
    } cases[] = {
        {"malformed DX", "DX = abc\n", nullptr, "Error: invalid stod argument\n"},
        {"malformed unused pad_vel", "pad_vel = 22oo\npad_dens = x\n", nullptr, "Error: invalid stod argument\n"},
        {"nt out of range", "nt = 99999999999\n", nullptr, "Error: stoi argument out of range\n"},
        {"nt zero", "nt = 0\n", nullptr, "@nt = 0"},
        {"DT negative", "DT = -0.004\n", nullptr, "@DT = -0.004"},
        {"DZ zero", "DZ = 0\n", nullptr, "@DZ = 0"},
        {"pad_x negative", "pad_x = -3\n", nullptr, "@pad_x = -3"},
        {"nt beyond its range", "nt = 2000000000\n", nullptr, "@nt = 2000000000"},
        {"wavefield too large", "nt = 1000000\npad_x = 100000\nn_ref = 1000\n", nullptr,
         "Error: the wavefields of nt = 1000000 time samples by 200024 padded traces (n_ref = 1000) need ..."},
        {"impedance missing", "", [](const WorkDir& w) { fs::remove(w.file("impedance.txt")); },
         "Error: Could not load velocity.txt or impedance.txt\n"},
        {"velocity without numbers", "", [](const WorkDir& w) { write_text(w.file("velocity.txt"), "# none\n"); },
         "Error: Could not load velocity.txt or impedance.txt\n"},
        {"sizes differ", "",
         [](const WorkDir& w) {
             const std::string text = read_text(w.file("impedance.txt"));
             write_text(w.file("impedance.txt"), text.substr(0, text.rfind('\n', text.size() - 2) + 1));
         },
         "Error: velocity.txt is 12 x 24 but impedance.txt is 11 x 24 (rows x columns); both must have the "
         "same size\n"},
        {"zero velocity", "", [](const WorkDir& w) { write_grid_with_one_cell(w, "velocity.txt", 2000.0, 2, 5, 0.0); },
         "Error: velocity.txt holds 0 m/s at row 2, column 5 (counted from 0 at the top left); every velocity "
         "must be a positive number\n"},
        // Single precision: a velocity below the slowness floor overflows the modelling's phases, one
        // beyond the float range becomes infinite; both made images of NaN before they were refused.
        {"velocity below the floor", "",
         [](const WorkDir& w) { write_grid_with_one_cell(w, "velocity.txt", 2000.0, 0, 3, 1e-30); },
         "Error: velocity.txt holds 1e-30 m/s at row 0, column 3 (counted from 0 at the top left); every velocity "
         "must be a positive number from 0.002 to 3.40282e+38 m/s\n"},
        {"velocity beyond the float range", "",
         [](const WorkDir& w) { write_grid_with_one_cell(w, "velocity.txt", 2000.0, 11, 23, 1e39); },
         "Error: velocity.txt holds 1e+39 m/s at row 11, column 23 (counted from 0 at the top left); every "
         "velocity must be a positive number from 0.002 to 3.40282e+38 m/s\n"},
        {"impedance beyond the float range", "",
         [](const WorkDir& w) { write_grid_with_one_cell(w, "impedance.txt", 4e6, 1, 2, -1e300); },
         "Error: impedance.txt holds -1e+300 at row 1, column 2 (counted from 0 at the top left); every impedance "
         "must be a finite number of at most 3.40282e+38 in magnitude\n"},
        // A wavelet or noise filter longer than memory (a DT below the spacing of doubles near 0.05 s
        // never ended the wavelet's loop; a huge correlation length overflowed the kernel size).
        {"DT below its range", "DT = 1e-18\n", nullptr, "@DT = 1e-18"},
        {"V beyond its range", "V = 1e30\n", nullptr, "@V = 1e30"},
        {"f0 below its range", "f0 = 1e-200\n", nullptr, "@f0 = 1e-200"},
        {"non-finite impedance", "",
         [](const WorkDir& w) { write_grid_with_one_cell(w, "impedance.txt", 4e6, 7, 23, NAN); },
         "Error: impedance.txt holds nan at row 7, column 23 (counted from 0 at the top left); every impedance "
         "must be a finite number\n"},
    };
    for (const auto& c : cases) {
        WorkDir work;
        work.small_parameters(c.parameters);
        if (c.change != nullptr) {
            c.change(work);
        }
        const RunResult r = run(work);
        EXPECT_EQ(r.code, 1) << c.what;
        if (c.message[0] == '@') {
            // A refusal by the table of ranges: one line naming the file, the key and its text.
            const std::string named = "/seismicprocessing/seisparams.txt: " + c.message.substr(1) + " is refused: ";
            EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << c.what << ": " << r.err;
            EXPECT_NE(r.err.find(named), std::string::npos) << c.what << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        } else if (c.message.size() > 3 && c.message.compare(c.message.size() - 3, 3, "...") == 0) {
            const std::string start = c.message.substr(0, c.message.size() - 3);
            EXPECT_EQ(r.err.substr(0, start.size()), start) << c.what;
            EXPECT_NE(r.err.find(" bytes, more than the "), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, c.message) << c.what;
        }
        EXPECT_EQ(r.out.find("Migration complete"), std::string::npos) << c.what;
        for (const char* name : kDepthmigOutputs) {
            EXPECT_FALSE(fs::exists(work.file(name))) << c.what << ": " << name;
        }
    }
}

TEST(DepthmigDriver, UnwritableOutputIsReportedAfterTheOthersAreWritten) {
    WorkDir work;
    work.small_parameters();
    fs::create_directory(work.file("stack.bin")); // cannot be opened as a file
    fs::create_directory(work.file("migrated_dim.txt"));
    const RunResult r = run(work);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error: " + work.file("stack.bin") + ": Is a directory\nError: " + work.file("migrated_dim.txt") +
                         ": Is a directory\n");
    EXPECT_EQ(r.out.find("Migration complete"), std::string::npos);
    // The stack that could not be written gets no dimension file of its own size.
    EXPECT_FALSE(fs::exists(work.file("stack_dim.txt")));
    for (const char* name : kDepthmigOutputs) {
        if (std::strcmp(name, "stack.bin") != 0 && std::strcmp(name, "migrated_dim.txt") != 0 &&
            std::strcmp(name, "stack_dim.txt") != 0) {
            EXPECT_TRUE(fs::is_regular_file(work.file(name))) << name;
        }
    }
    EXPECT_EQ(fs::file_size(work.file("migrated_image.bin")), 4u * 12 * 24);
}

TEST(DepthmigDriver, NonPositivePerturbedVelocityWarnsAndStaysFinite) {
    WorkDir work;
    // -15 dB: the velocity error is about 5.6 times the velocity, so many cells turn negative.
    work.small_parameters("noise_db = -15\n");
    const RunResult r = run(work);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // One line of a fixed form on standard output, between the banner and the completion line.
    const std::size_t at = r.out.find("\nWarning: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
    double share = 0.0;
    double floor = 0.0;
    char tail = 0;
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "Warning: %lf %% of the perturbed velocity cells were not positive; raised to %lf m/s%c",
                          &share, &floor, &tail),
              2)
        << line;
    EXPECT_GT(share, 0.0);
    EXPECT_LT(share, 100.0);
    EXPECT_GT(floor, 0.0);
    for (const char* name : {"migrated_image.bin", "stack.bin", "velocity_smoothed.bin"}) {
        for (float v : read_floats(work.file(name))) {
            ASSERT_TRUE(std::isfinite(v)) << name;
        }
    }
    // The image is not blank below the raised cells: its deepest quarter still holds energy.
    const std::vector<float> image = read_floats(work.file("migrated_image.bin"));
    double deep = 0.0;
    for (std::size_t i = image.size() * 3 / 4; i < image.size(); ++i) {
        deep += double(image[i]) * double(image[i]);
    }
    EXPECT_GT(deep, 0.0);
}

TEST(DepthmigDriver, NonPositivePerturbedCellsTakeHalfTheSmallestVelocity) {
    // Smallest unperturbed velocity 1500 m/s: the floor is 750 m/s.
    const Grid<double> smoothed = make_grid({{2000.0, 1500.0, 1800.0}, {2500.0, 2600.0, 3000.0}});
    EXPECT_EQ(perturbed_velocity_floor(smoothed), 750.0);
    EXPECT_EQ(perturbed_velocity_floor(Grid<double>()), 0.0);
    Grid<double> perturbed = make_grid({{-10.0, 0.0, 1800.0}, {2500.0, std::nan(""), 0.5}});
    EXPECT_EQ(raise_nonpositive_velocities(perturbed, 750.0), 3u);
    EXPECT_EQ(perturbed.values, (std::vector<double>{750.0, 750.0, 1800.0, 2500.0, 750.0, 0.5}));
    MigrationResults results;
    results.velocity_smoothed = perturbed;
    results.velocity_floor = 750.0;
    EXPECT_EQ(nonpositive_velocity_warning(results), "");
    results.nonpositive_velocity_cells = 3; // of 6 cells
    EXPECT_EQ(nonpositive_velocity_warning(results),
              "Warning: 50 % of the perturbed velocity cells were not positive; raised to 750.0 m/s");
    results.velocity_smoothed = Grid<double>(200, 400); // 3 of 80000 cells
    EXPECT_EQ(nonpositive_velocity_warning(results),
              "Warning: 0.00375 % of the perturbed velocity cells were not positive; raised to 750.0 m/s");
}

TEST(DepthmigDriver, WorkingSizeCheck) {
    MigrationParameters p;
    p.nt = 1000;
    p.pad_x = 150;
    // The default example size fits in a gigabyte; a billion samples do not.
    EXPECT_NO_THROW(check_working_size(p, 250, 600, 16, 1e9L));
    EXPECT_LT(working_bytes(p, 250, 600, 16), 1e8L);
    p.nt = 1000000000;
    EXPECT_THROW(check_working_size(p, 250, 600, 16, 1e12L), std::length_error);
    // The wavelet and the noise filters of the viewer's defaults take a few kilobytes.
    p.nt = 1000;
    p.V = 3.0;
    p.AP = 1.0;
    EXPECT_NO_THROW(check_filter_sizes(p, 250, 600, 1e6L));
    p.V = 3e9; // 24e9 weights
    EXPECT_THROW(check_filter_sizes(p, 250, 600, 1e11L), std::length_error);
    p.add_noise = false; // the velocity error is not computed
    EXPECT_NO_THROW(check_filter_sizes(p, 250, 600, 1e11L));
}

namespace {

// Result grids of the given sizes (stack rows, depth rows, traces), every value finite.
MigrationResults results_of(std::size_t stack_rows, std::size_t depth_rows, std::size_t traces) {
    MigrationResults r;
    r.stack = Grid<double>(stack_rows, traces, 0.5);
    r.migrated = Grid<double>(depth_rows, traces, 0.25);
    r.crops.impedance = Grid<double>(depth_rows, traces, 4.0e6);
    r.crops.velocity = Grid<double>(depth_rows, traces, 2500.0);
    return r;
}

} // namespace

// A run that ends at once (as under SIGKILL) after each of its nine renames, over the files of a
// run of other sizes: every dimension file then describes the grid beside it, except at most the
// pair whose grid has just taken its place, and every reader refuses that pair naming both files.
TEST(DepthmigDriver, CutAtEachRenameLeavesNoDimensionFileOfAnotherGrid) {
    const std::pair<ResultGrid, ResultGrid> pairs[] = {
        {ResultGrid::cropped_impedance, ResultGrid::cropped_impedance},
        {ResultGrid::cropped_impedance, ResultGrid::cropped_impedance_dims},
        {ResultGrid::velocity_smoothed, ResultGrid::velocity_smoothed},
        {ResultGrid::stack, ResultGrid::stack},
        {ResultGrid::migrated_image, ResultGrid::migrated_image},
    };
    const int renames = static_cast<int>(std::size(kDepthmigOutputs));
    for (int cut = 0; cut <= renames; ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " renames");
        ProcessingDir work;
        ASSERT_TRUE(write_migration_outputs(results_of(6, 4, 5), work.dir.path).empty());
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int done = 0;
            const auto stop = [&](const std::string&) {
                if (++done == cut) {
                    ::_exit(0);
                }
            };
            if (cut > 0) {
                static_cast<void>(write_migration_outputs(results_of(9, 7, 8), work.dir.path, stop));
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The files renamed so far, in the order the run writes them.
        const auto committed = [&](const std::string& path) {
            for (int k = 0; k < cut; ++k) {
                if (path == work.file(kDepthmigOutputs[k])) {
                    return true;
                }
            }
            return false;
        };
        for (const auto& [grid, dims] : pairs) {
            const std::string grid_path = result_grid_path(work.dir.path, grid);
            const std::string dims_path = result_dims_path(work.dir.path, dims);
            // The grid goes first: only a new grid beside its old dimension file can disagree.
            const bool in_hand = committed(grid_path) && !committed(dims_path);
            Grid<float> read;
            const std::string refusal = read_grid_pair(grid_path, dims_path, read);
            EXPECT_EQ(refusal.empty(), !in_hand) << grid_path << " beside " << dims_path << ": " << refusal;
            if (in_hand) {
                EXPECT_EQ(refusal.rfind(grid_path + ": holds ", 0), 0u) << refusal;
                EXPECT_NE(refusal.find(dims_path + " gives "), std::string::npos) << refusal;
            } else {
                EXPECT_EQ(read.cols, committed(grid_path) ? 8u : 5u) << grid_path;
            }
        }
    }
}

// Each key the stages use is logged with its value and source; a missing or unreadable parameter
// file is a warning naming it, and the run goes on with the program's defaults.
TEST(DepthmigDriver, LogsEveryParameterWithItsSourceAndWarnsOfAnUnreadFile) {
    const struct {
        const char* what;
        const char* text; // nullptr: no file; "/": a folder in its place
        bool warned;
        const char* nt_line;
    } cases[] = {
        {"no file", nullptr, true, "parameter nt = 700 (default of depthmig)"},
        {"a folder", "/", true, "parameter nt = 700 (default of depthmig)"},
        {"an empty file", "", false, "parameter nt = 700 (default of depthmig)"},
        {"nt only", "nt = 64\n", false, "parameter nt = 64 (from "},
        {"a word value", "nt = 64\nlateral_fft = smooth\n", false, "parameter lateral_fft = smooth (from "},
    };
    for (const auto& c : cases) {
        WorkDir work;
        if (c.text != nullptr && std::strcmp(c.text, "/") == 0) {
            fs::create_directory(work.file("seisparams.txt"));
        } else if (c.text != nullptr) {
            work.parameters(c.text);
        }
        const RunResult r = run(work);
        const std::string path = work.file("seisparams.txt");
        EXPECT_EQ(r.err.rfind("Warning: " + path + ": ", 0) == 0, c.warned) << c.what << ": " << r.err;
        EXPECT_NE(r.out.find(std::string("\n") + c.nt_line), std::string::npos) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find("\nparameter DT = 0.004 ("), std::string::npos) << c.what;
        EXPECT_NE(r.out.find("\nparameter add_noise2 = 1 (default of depthmig)\n"), std::string::npos) << c.what;
        EXPECT_NE(r.out.find("\nparameter model_n_ref = 1 ("), std::string::npos) << c.what;
        // The viewer takes the values a run used from these lines, word values included.
        SeismicParameters used;
        EXPECT_GT(apply_parameter_log(used, r.out), 13) << c.what;
        EXPECT_EQ(used.smooth_lateral_fft, std::string(c.nt_line).find("smooth") != std::string::npos) << c.what;
    }
}
