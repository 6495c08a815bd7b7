// NetCDF and VTK exports without a client: which grids are found and on which dimensions, and
// every way a write can fail (full disk, unwritable or missing folder, a device) leaves the
// previous file as it was and says why. The files' contents are checked by real clients in
// test_netcdf_vtk_e2e.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "exports/netcdf_writer.h"
#include "exports/run_products.h"
#include "exports/vtk_writer.h"
#include "tests/exports/result_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/file_test_support.h"

using namespace tessik;

namespace fs = std::filesystem;

namespace {

RunProducts read_fixture(const ProcessingDir& work) {
    RunDescription about;
    about.model = "modelresults263.txt";
    about.increment = 263;
    RunProducts run;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. After a failure the caller still gets the run.
    EXPECT_EQ(read_run_products(work.dir.path, about, run), "");
    return run;
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted to allow comparison with a
    // fixed list. The tests use that list to show that no temporary file stays behind.
    std::sort(names.begin(), names.end());
    return names;
}

// The three writers, each replacing one file at path.
struct Writer {
    // Beyond labelling failures, this text selects the file name and the size limit, so a new
    // writer needs its own branch in those places.
    const char* what;
    // A plain function pointer, which lambdas convert to only as long as they capture nothing.
    std::string (*write)(const std::string& path, const RunProducts& run);
};

const Writer kWriters[] = {
    {"netcdf", [](const std::string& path, const RunProducts& run) { return write_netcdf_results(path, run); }},
    {"vti",
     [](const std::string& path, const RunProducts& run) {
         // The stem of "<dir>/r_depth.vti" is "<dir>/r".
         std::vector<VtkDataset> datasets;
         // The VTK writer takes a stem and adds the suffix itself, so the path must end in
         // "_depth.vti" for the cut to be right. The list of datasets it fills is not needed here.
         return write_vtk_results(path.substr(0, path.size() - std::string("_depth.vti").size()), run, datasets);
     }},
    {"pvd",
     [](const std::string& path, const RunProducts&) {
         return write_pvd(path, {{263, 0, "a_depth.vti"}, {263, 1, "a_particles.vtp"}});
     }},
};

std::string file_name_for(const Writer& w) {
    return std::string(w.what) == "netcdf" ? "r.nc" : std::string(w.what) == "vti" ? "r_depth.vti" : "r.pvd";
}

} // namespace

TEST(RunProducts, FindsEveryGridAndGivesTheDeeperGridsTheirOwnDepth) {
    ProcessingDir work;
    write_result_fixture(work);
    const RunProducts run = read_fixture(work);
    std::vector<std::string> found;
    for (const ProductGrid& g : run.grids) {
        found.push_back(std::string(g.spec->name) + " " + g.row_dim + " " + g.col_dim);
    }
    // The comparison covers order as well as names. The fixture's row counts explain the
    // dimensions: 7 rows give depth, 9 give model_depth, and the stack's 11 lie on time.
    EXPECT_EQ(found,
              (std::vector<std::string>{"migrated_image depth x", "impedance depth x", "migration_velocity depth x",
                                        "model_impedance model_depth x", "velocity model_depth x",
                                        "density model_depth x", "reflectivity model_depth x", "stack time x"}));
    EXPECT_EQ(run.particles.x.size(), 4u); // the rigid block's element too
    EXPECT_EQ(run.particles.layer.back(), -1);
    EXPECT_EQ(run.limits.min_structure_x, 3.75);
    EXPECT_TRUE(run.notes.empty());
}

TEST(RunProducts, DimensionsByRowCount) {
    // Both entries are picked by position, so reordering the table of specs changes what these
    // cases test.
    const ProductSpec* crop = &product_specs()[0];  // prefers "depth"
    const ProductSpec* model = &product_specs()[4]; // prefers "model_depth"
    const struct {
        std::vector<std::pair<const ProductSpec*, int>> grids; // spec, rows
        std::vector<std::string> dims;
    } cases[] = {
        {{{crop, 7}, {model, 7}}, {"depth", "model_depth"}}, // a crop that left the model whole
        {{{crop, 7}, {model, 9}}, {"depth", "model_depth"}}, // the usual crop
        {{{model, 9}}, {"model_depth"}},                     // only the gridded model
        {{{crop, 7}, {crop, 8}, {crop, 7}}, {"depth", "depth_8", "depth"}},
    };
    for (const auto& c : cases) {
        std::vector<ProductGrid> grids;
        for (const auto& g : c.grids) {
            ProductGrid grid;
            grid.spec = g.first;
            grid.rows = g.second;
            grid.cols = 3;
            grids.push_back(grid);
        }
        // Row counts separate grids only within one preferred name. In the last case 7 rows claim
        // "depth", 8 rows need the new name "depth_8", and the third grid goes back to "depth"
        // because its 7 rows match the first.
        assign_grid_dimensions(grids);
        std::vector<std::string> dims;
        for (const ProductGrid& g : grids) {
            dims.push_back(g.row_dim);
            EXPECT_EQ(g.col_dim, "x");
        }
        EXPECT_EQ(dims, c.dims);
    }
}

TEST(RunProducts, MissingInputsAreRefusedOrLeftOutWithANote) {
    ProcessingDir work;
    write_result_fixture(work);
    fs::remove(work.file("migrated_dim.txt"));
    RunProducts run = read_fixture(work);
    ASSERT_EQ(run.notes.size(), 1u);
    EXPECT_NE(run.notes[0].find("migrated_image left out: dimension file"), std::string::npos) << run.notes[0];
    // Leaving out one grid does not stop the others: the next in order moves to the front.
    EXPECT_EQ(run.grids.front().spec->name, std::string("impedance"));

    fs::remove(work.file("limits.txt"));
    // Emptied first, so that any grid stored by the failing read below would be seen. A missing
    // limits file refuses the whole run, unlike a missing grid.
    run.grids.clear();
    const std::string error = read_run_products(work.dir.path, {}, run);
    EXPECT_NE(error.find("limits.txt: missing"), std::string::npos) << error;
    EXPECT_TRUE(run.grids.empty()); // untouched

    ProcessingDir empty;
    write_result_fixture(empty);
    for (const char* bin : {"migrated_image.bin", "velocity_crop.bin", "velocity_smoothed.bin", "impedance.bin",
                            "velocity.txt", "density.bin", "reflect.bin", "stack.bin"}) {
        // Limits, layers and particles remain, so the refusal can only come from the lack of
        // grids.
        fs::remove(empty.file(bin));
    }
    EXPECT_NE(read_run_products(empty.dir.path, {}, run).find("holds no result grid"), std::string::npos);
}

TEST(RunProducts, ABadVelocityMatrixIsLeftOutWithANote) {
    const struct {
        const char* text;
        const char* note;
    } cases[] = {
        {"3.0e+03 3.1e+03\n3.2e+03\n", "velocity.txt: row 2 holds 1 values, row 1 2"},
        {"3.0e+03 3.1e+03\n3.2e+03 3.3e+03x\n", "velocity.txt: row 2 holds a value that is not a finite number"},
        {"3.0e+03 nan\n", "velocity.txt: row 1 holds a value that is not a finite number"},
        {"\n\n", "velocity.txt: holds no value"},
    };
    for (const auto& c : cases) {
        ProcessingDir work;
        write_result_fixture(work);
        // Replaces the valid matrix after the fixture is written, so the velocity is the only
        // faulty input and exactly one note is expected.
        write_text_file(work.file("velocity.txt"), c.text);
        const RunProducts run = read_fixture(work);
        ASSERT_EQ(run.notes.size(), 1u) << c.text;
        EXPECT_NE(run.notes[0].find(std::string("velocity left out: ")), std::string::npos) << run.notes[0];
        EXPECT_NE(run.notes[0].find(c.note), std::string::npos) << run.notes[0];
        for (const ProductGrid& g : run.grids) {
            EXPECT_STRNE(g.spec->name, "velocity");
        }
    }
}

TEST(NetcdfVtkFailures, FullDiskKeepsThePreviousFile) {
    ProcessingDir work;
    write_result_fixture(work);
    // Grids large enough that no file fits under the limit.
    for (const char* name : {"migrated_image", "velocity_crop", "stack"}) {
        const std::string dims =
            std::string(name) == "migrated_image" ? "migrated_dim.txt" : std::string(name) + "_dim.txt";
        // 200 * 200 is 40000 values, or 160000 bytes as float32, well above the 65536 bytes
        // allowed below.
        write_fixture_grid(work, (std::string(name) + ".bin").c_str(), dims.c_str(), 200, 200, 0.0);
    }
    const RunProducts run = read_fixture(work);
    TempDir out;
    for (const Writer& w : kWriters) {
        const std::string path = out.file(file_name_for(w));
        out.write(file_name_for(w), "the previous export\n");
        std::string error;
        {
            // The index file is short text and needs a much lower limit of 40 bytes to fail. The
            // inner block ends the limit before the checks, which read files and may print.
            FileSizeLimit limit(std::string(w.what) == "pvd" ? 40 : 64 * 1024);
            error = w.write(path, run);
        }
        EXPECT_NE(error.find(path + ": "), std::string::npos) << w.what << ": " << error;
        EXPECT_EQ(out.read(file_name_for(w)), "the previous export\n") << w.what;
        // The listing must hold the old file alone, so a failed write also has to remove what it
        // had started.
        EXPECT_EQ(names_in(out.path), std::vector<std::string>{file_name_for(w)}) << w.what;
        // Clears the folder for the next writer, whose listing would otherwise contain this file
        // too.
        fs::remove(path);
    }
}

TEST(NetcdfVtkFailures, UnwritableDestinationsAreRefusedWithTheReason) {
    ProcessingDir work;
    write_result_fixture(work);
    const RunProducts run = read_fixture(work);
    TempDir out;
    out.write("plain_file", "x");
    fs::create_directory(out.file("locked"));
    out.write("locked/r.nc", "kept");
    out.write("locked/r_depth.vti", "kept");
    out.write("locked/r.pvd", "kept");
    // Without write permission on the folder no new file can be created in it, while read and
    // execute still let the existing ones be listed and opened. A writer that builds its new file
    // beside the old one is therefore stopped here.
    fs::permissions(out.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    const bool locked_works = ::access(out.file("locked").c_str(), W_OK) != 0; // root writes anyway
    const struct {
        std::string folder;
        std::string reason;
    } places[] = {
        {out.file("missing"), "No such file or directory"},
        {out.file("plain_file"), "Not a directory"},
        {out.file("locked"), "Permission denied"},
    };
    for (const Writer& w : kWriters) {
        for (const auto& place : places) {
            if (place.folder == out.file("locked") && !locked_works) {
                continue;
            }
            const std::string path = place.folder + "/" + file_name_for(w);
            const std::string error = w.write(path, run);
            // The whole message is compared: the destination the caller asked for, then the
            // system's own reason. A temporary name in it would fail the test.
            EXPECT_EQ(error, path + ": " + place.reason) << w.what;
        }
        // The vti writer is left out because it adds its suffix to a stem and so cannot be pointed
        // at a device.
        if (std::string(w.what) != "vti" && fs::exists("/dev/full")) {
            // A device is written in place: the refusal names it.
            const std::string error = w.write("/dev/full", run);
            EXPECT_EQ(error.rfind("/dev/full: ", 0), 0u) << w.what << ": " << error;
        }
    }
    // Write permission has to come back before the files inside can be deleted with the temporary
    // folder.
    fs::permissions(out.file("locked"), fs::perms::owner_all);
    EXPECT_EQ(out.read("locked/r.nc"), "kept");
    EXPECT_EQ(names_in(out.file("locked")), (std::vector<std::string>{"r.nc", "r.pvd", "r_depth.vti"}));
}

TEST(NetcdfRun, AnotherFrameIsRefusedAndThePreviousFileKept) {
    ProcessingDir a, c;
    write_result_fixture(a);
    write_result_fixture(c, 1.0);
    // The same sizes with x moved: the grids cannot share one x axis.
    std::string limits = c.dir.read("seismicprocessing/limits.txt");
    // 20 is the length of the text being replaced. If the limits file no longer held it, find
    // would return npos and replace would throw, so the test cannot go on with two equal frames.
    limits.replace(limits.find("min_structure_x 3.75"), 20, "min_structure_x 4.75");
    c.dir.write("seismicprocessing/limits.txt", limits);
    TempDir out;
    RunProducts run = read_fixture(a);
    ASSERT_EQ(write_netcdf_results(out.file("a.nc"), run), "");
    run = read_fixture(c);
    ASSERT_EQ(write_netcdf_results(out.file("c.nc"), run), "");
    out.write("run.nc", "the previous run file");
    // Both files were made from a description with increment 263, so the 265 in the expected
    // message comes from this list and not from the file.
    const std::string error = write_netcdf_run(out.file("run.nc"), {{263, out.file("a.nc")}, {265, out.file("c.nc")}});
    EXPECT_EQ(error, out.file("run.nc") +
                         ": increment 265: coordinate x differs from increment 263 (the grids are framed "
                         "differently and cannot share one file)");
    EXPECT_EQ(out.read("run.nc"), "the previous run file");
    EXPECT_EQ(names_in(out.path), (std::vector<std::string>{"a.nc", "c.nc", "run.nc"}));
    // An empty list is refused with a message of its own.
    EXPECT_EQ(write_netcdf_run(out.file("run.nc"), {}), out.file("run.nc") + ": no increment to combine");
}
