// The NetCDF and VTK exports read back by real clients: Debian's python3-xarray with
// python3-netcdf4, and python3-vtk9's XML readers (the ones ParaView uses).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "exports/netcdf_writer.h"
#include "exports/vtk_writer.h"
#include "tests/exports/result_fixture.h"

using namespace tessik;

namespace {

// Runs a checker of tests/data/exports with Debian's Python; returns its output, ok from its exit code.
std::string run_checker(const std::string& script, const std::string& args, bool* ok) {
    // The script's error output is merged into its standard output, so a Python traceback ends up
    // in the returned text and in the message of the failing test. The arguments go to the shell
    // as they are, split at spaces.
    const std::string command =
        "/usr/bin/python3 " + std::string(TESSIK_EXPORTS_DATA_DIR) + "/" + script + " " + args + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    // A failed popen skips the loop and leaves ok false with empty output. Lines longer than 255
    // characters arrive in pieces, which the appending joins again.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
        out += buffer;
    }
    *ok = pipe && pclose(pipe) == 0;
    return out;
}

// Reads a folder through the same reader the exports use. The check is an EXPECT because a gtest
// ASSERT can't be used in a function that returns a value.
RunProducts read_work(const ProcessingDir& work, int increment) {
    RunDescription about;
    about.model = "modelresults263.txt";
    about.increment = increment;
    RunProducts run;
    EXPECT_EQ(read_run_products(work.dir.path, about, run), "");
    return run;
}

// Writes the section of the imaging program; a short one holds values for some cells only.
void write_psf(const ProcessingDir& work, int rows, int cols, bool short_file) {
    write_fixture_grid(work, "psf_image.bin", "psf_image_dim.txt", rows, cols, 7.0);
    if (short_file) {
        // Cuts the grid to 48 bytes, that is 12 floats, while the dimension file still gives rows
        // x cols. The mismatch is what the reader has to notice.
        std::filesystem::resize_file(work.file("psf_image.bin"), 4 * 12);
    }
}

} // namespace

// Each case goes from folder to RunProducts, then to a NetCDF file and a VTK collection, and a
// Python checker compares both with the grids still in the folder.
TEST(NetcdfVtkClients, OneIncrementReadsBackExactly) {
    const struct {
        const char* what;
        // A plain function pointer is enough here, as the lambdas capture nothing.
        void (*prepare)(const ProcessingDir&);
    } cases[] = {
        {"every product", [](const ProcessingDir&) {}},
        {"a short PSF section is left out, named with its dimension file",
         [](const ProcessingDir& w) { write_psf(w, kFixtureCropRows, kFixtureCols, true); }},
        {"no gridded model: its variables are absent",
         [](const ProcessingDir& w) {
             for (const char* name : {"impedance.bin", "reflect.bin", "velocity.txt", "density.bin"}) {
                 std::filesystem::remove(w.file(name));
             }
         }},
    };
    for (const auto& c : cases) {
        // A new folder for every case, so that files removed or shortened by one case can't reach
        // the next.
        ProcessingDir work;
        write_result_fixture(work);
        c.prepare(work);
        const RunProducts run = read_work(work, 263);
        if (std::filesystem::exists(work.file("psf_image.bin"))) {
            // The checker compares with the grids of the folder: the one left out leaves it.
            ASSERT_EQ(run.notes.size(), 1u) << c.what;
            // rfind with position 0 finds the text at the very start or not at all, so this is a
            // "starts with" test.
            EXPECT_EQ(run.notes[0].rfind("psf_image left out: " + work.file("psf_image.bin") + ": holds 48 bytes", 0),
                      0u)
                << run.notes[0];
            EXPECT_NE(run.notes[0].find(work.file("psf_image_dim.txt")), std::string::npos) << run.notes[0];
            std::filesystem::remove(work.file("psf_image.bin"));
        }
        const std::string nc = work.dir.file("results.nc");
        ASSERT_EQ(write_netcdf_results(nc, run), "") << c.what;
        bool ok = false;
        std::string out = run_checker("check_netcdf.py", nc + " " + work.dir.path + " --increments 263", &ok);
        EXPECT_TRUE(ok) << c.what << ": " << out;

        std::vector<VtkDataset> datasets;
        // The call fills datasets, and the collection below is built from them, so the datasets
        // have to be written first.
        ASSERT_EQ(write_vtk_results(work.dir.file("results"), run, datasets), "") << c.what;
        const std::string pvd = work.dir.file("results.pvd");
        ASSERT_EQ(write_pvd(pvd, pvd_entries(263, datasets, work.dir.path)), "");
        out = run_checker("check_vtk.py", pvd + " 263=" + work.dir.path, &ok);
        EXPECT_TRUE(ok) << c.what << ": " << out;
    }
}

TEST(NetcdfVtkClients, RunFileAndCollectionOfTwoIncrements) {
    ProcessingDir first, second;
    write_result_fixture(first);
    write_result_fixture(second, 1.0);
    // A model that grew: deeper and wider grids, padded in the run file.
    const struct {
        const char* bin;
        const char* dim;
        int rows;
    } grown[] = {
        {"migrated_image.bin", "migrated_dim.txt", kFixtureCropRows + 2},
        {"velocity_crop.bin", "velocity_crop_dim.txt", kFixtureCropRows + 2},
        {"velocity_smoothed.bin", "velocity_smoothed_dim.txt", kFixtureCropRows + 2},
        {"impedance.bin", "seismic_dim2.txt", kFixtureModelRows + 1},
        {"reflect.bin", "seismic_dim.txt", kFixtureModelRows + 1},
        {"density.bin", "density_dim.txt", kFixtureModelRows + 1},
        {"stack.bin", "stack_dim.txt", kFixtureTimeRows},
    };
    // Every grid in the table gets one column more than the first increment has. The stack keeps
    // its row count, so it grows in width only.
    for (const auto& g : grown) {
        write_fixture_grid(second, g.bin, g.dim, g.rows, kFixtureCols + 1, 3.0);
    }
    write_fixture_velocity(second, kFixtureModelRows + 1, kFixtureCols + 1, 3.0);
    write_psf(second, kFixtureCropRows + 2, kFixtureCols + 1, false); // a product of one increment only
    TempDir out;
    std::vector<NetcdfIncrementFile> files;
    std::vector<PvdEntry> entries;
    const ProcessingDir* works[] = {&first, &second};
    const int increments[] = {263, 264};
    for (int k = 0; k < 2; ++k) {
        const RunProducts run = read_work(*works[k], increments[k]);
        const std::string folder = "increment_" + std::to_string(increments[k]);
        // The folder has to exist before the NetCDF and VTK files are written into it.
        std::filesystem::create_directory(out.file(folder));
        files.push_back({increments[k], out.file(folder + "/results.nc")});
        ASSERT_EQ(write_netcdf_results(files.back().path, run), "");
        std::vector<VtkDataset> datasets;
        ASSERT_EQ(write_vtk_results(out.file(folder + "/results"), run, datasets), "");
        // Entries of both increments gather in one list, with out.path as the base because run.pvd
        // is written there and not in the increment folders.
        for (const PvdEntry& e : pvd_entries(increments[k], datasets, out.path)) {
            entries.push_back(e);
        }
    }
    // Takes the per-increment files by path, so it can only run after the loop has written them
    // all.
    ASSERT_EQ(write_netcdf_run(out.file("run.nc"), files), "");
    bool ok = false;
    // The folders are given in the same order as the increments: first belongs to 263, second to
    // 264.
    std::string text =
        run_checker("check_netcdf.py",
                    out.file("run.nc") + " " + first.dir.path + " " + second.dir.path + " --increments 263 264", &ok);
    EXPECT_TRUE(ok) << text;
    ASSERT_EQ(write_pvd(out.file("run.pvd"), entries), "");
    text = run_checker("check_vtk.py", out.file("run.pvd") + " 263=" + first.dir.path + " 264=" + second.dir.path, &ok);
    EXPECT_TRUE(ok) << text;
}
