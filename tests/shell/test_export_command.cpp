// File > Export against the recording platform: refused without current results, the NetCDF file
// and the VTK collection with its datasets written where the save dialog says, a failure shown.
#include <filesystem>

#include "exchange/grid_files.h"
#include "shell_fixture.h"

using namespace tessik;

namespace {

// A 3 x 4 result set as depthmig writes it.
void write_results(const TempWorkDir& dir) {
    const std::vector<double> g = {1, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5};
    for (const auto& [bin, dim] : {std::pair<const char*, const char*>{"migrated_image.bin", "migrated_dim.txt"},
                                   {"stack.bin", "stack_dim.txt"},
                                   {"velocity_crop.bin", "velocity_crop_dim.txt"},
                                   {"velocity_smoothed.bin", "velocity_smoothed_dim.txt"}}) {
        ASSERT_EQ(write_float_grid(dir.file(std::string("seismicprocessing/") + bin),
                                   dir.file(std::string("seismicprocessing/") + dim), GridView<double>(g.data(), 3, 4)),
                  "");
    }
}

} // namespace

TEST_F(ShellTest, ExportWritesTheCurrentIncrementOrSaysWhyNot) {
    start();
    platform.save_answer = dir.file("never.nc");
    handle_command(app, platform, cmd::export_netcdf);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("run the seismic processing pipeline first"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.nc")));

    write_results(dir);
    app.view.results_valid = true;
    platform.messages.clear();
    platform.save_answer = dir.file("out/r.nc");
    std::filesystem::create_directory(dir.file("out"));
    handle_command(app, platform, cmd::export_netcdf);
    platform.save_answer = dir.file("out/r.pvd");
    handle_command(app, platform, cmd::export_vtk);
    EXPECT_TRUE(platform.messages.empty()) << platform.messages[0].text;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("out"))) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"r.nc", "r.pvd", "r_depth.vti", "r_particles.vtp", "r_time.vti"}));
    EXPECT_NE(dir.read("out/r.pvd").find("file=\"r_depth.vti\""), std::string::npos);

    // A folder that does not exist: the reason is shown, nothing is written.
    platform.save_answer = dir.file("missing/r.nc");
    handle_command(app, platform, cmd::export_netcdf);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              "The results could not be exported: " + dir.file("missing/r.nc") + ": No such file or directory");
    EXPECT_EQ(platform.messages[0].caption, "Export NetCDF (CF)");
}
