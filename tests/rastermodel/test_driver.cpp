// The gridding driver run in process on working directories that are not the current one: what it
// writes, what it says on its two streams, and its exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "rastermodel/gridding_run.h"
#include "tests/support/file_test_support.h"

using namespace tessik;

namespace {

const std::string kData = TESSIK_TEST_DATA_DIR;

// A working directory with seismicprocessing/ in it, never entered.
struct WorkDir : ProcessingDir {
    void four_elements() const {
        std::filesystem::copy_file(kData + "/rastermodel/four_elements.txt", file("modeltoseismic.txt"));
        std::filesystem::copy_file(kData + "/rastermodel/four_elements_params.txt", file("seisparams.txt"));
    }
    RunResult run() const {
        return run_entry([](const std::string& root, std::ostream& out,
                            std::ostream& err) { return run_rastermodel(root, out, err); },
                         dir.path);
    }
};

// The progress lines without the timings, which vary.
std::string without_times(const std::string& out) {
    const std::size_t times = out.find("Times (s): loading ");
    return times == std::string::npos ? out : out.substr(0, times);
}

TEST(RastermodelDriver, GridsEachWorkingDirectoryInProcess) {
    // Two working directories one after the other, as a batch of increments runs them; the
    // process's own streams and its current directory take no part.
    WorkDir first;
    WorkDir second;
    first.four_elements();
    second.four_elements();
    write_text_file(second.file("seisparams.txt"), "DX = 20\nDZ = 10\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const RunResult a = first.run();
    const RunResult b = second.run();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.err, "");
    EXPECT_NE(without_times(a.out).find("\nLoaded 4 elements\nGrid: 5 rows (nz) x 5 columns (nx), cells 10 m x 10 m\n"),
              std::string::npos);
    EXPECT_EQ(a.out.back(), '\n');
    EXPECT_EQ(read_whole_file(first.file("seismic_dim.txt")), "5 5\n");
    EXPECT_EQ(read_whole_file(first.file("reflect.bin")).size(), 100u);

    ASSERT_EQ(b.code, 0) << b.err;
    // Each key the gridding uses is logged with its value and where it came from.
    const std::string from = " (from " + second.file("seisparams.txt") + ")\n";
    EXPECT_EQ(without_times(b.out), "parameter DX = 20" + from + "parameter DZ = 10" + from +
                                        "parameter f0 = 20 (default of rastermodel)\n"
                                        "parameter pad_vel = 2500 (default of rastermodel)\n"
                                        "parameter pad_dens = 2500 (default of rastermodel)\n"
                                        "parameter bottom_vel = 2500 (default of rastermodel)\n"
                                        "parameter bottom_dens = 2500 (default of rastermodel)\n"
                                        "parameter wavelet_vel = 3000 (default of rastermodel)\n"
                                        "Loaded 4 elements\nGrid: 5 rows (nz) x 3 columns (nx), cells 20 m x 10 m\n");
    EXPECT_EQ(read_whole_file(second.file("seismic_dim2.txt")), "5 3\n");
    EXPECT_EQ(read_text_matrix(second.file("velocity.txt")).size(), 5u);
}

TEST(RastermodelDriver, MissingFilesAreReportedOnErr) {
    WorkDir work;
    const RunResult r = work.run();
    EXPECT_EQ(r.code, 1);
    // Without a parameter file every key logged is the program's own default.
    std::istringstream lines(r.out);
    int logged = 0;
    for (std::string line; std::getline(lines, line); ++logged) {
        EXPECT_EQ(line.rfind("parameter ", 0), 0u) << line;
        EXPECT_NE(line.find(" (default of rastermodel)"), std::string::npos) << line;
    }
    EXPECT_EQ(logged, 8);
    EXPECT_EQ(r.err,
              "Warning: could not open seisparams.txt, using defaults: No such file or directory\n"
              "Error opening modeltoseismic.txt: No such file or directory\n"
              "Failed to load valid element data.\n");
    EXPECT_FALSE(std::filesystem::exists(work.file("velocity.txt")));
}

TEST(RastermodelDriver, UnwritableOutputsAreNamedWithTheWorkingDirectory) {
    WorkDir work;
    work.four_elements();
    std::filesystem::create_directory(work.file("velocity.txt"));
    std::filesystem::create_directory(work.file("impedance.bin"));
    const RunResult r = work.run();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              work.file("velocity.txt") + ": Is a directory\n" + work.file("impedance.bin") + ": Is a directory\n");
    EXPECT_FALSE(std::filesystem::exists(work.file("seismic_dim2.txt"))) << "no size beside a grid not written";
    EXPECT_EQ(read_whole_file(work.file("seismic_dim.txt")), "5 5\n") << "the rest is still written";
    EXPECT_NE(r.out.find("Times (s): loading "), std::string::npos);
}

} // namespace
