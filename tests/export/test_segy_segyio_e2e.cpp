// The SEG-Y exports read back by an independent reader (Debian's python3-segyio).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "exchange/grid_files.h"
#include "tests/support/temp_dir.h"
#include "viewer/export/segy_writer.h"

namespace {

// Runs the checker on one export; returns its output, ok is set from its exit code.
std::string check_with_segyio(const TempWorkDir& dir, const char* segy, const char* grid, int rows, int cols,
                              int interval, int format, bool* ok) {
    // The size, interval in file units and format code go to the checker as plain arguments. Its
    // standard error is folded into the pipe, so a Python traceback ends up in the text the test
    // prints on failure.
    const std::string command = std::string("/usr/bin/python3 ") + TESSIK_EXPORT_DATA_DIR + "/check_segy.py " +
                                dir.file(segy) + " " + dir.file(grid) + " " + std::to_string(rows) + " " +
                                std::to_string(cols) + " " + std::to_string(interval) + " " +
                                std::to_string(format) + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // pclose gives the wait status, which is 0 only for a normal exit with code 0. A pipe that
    // never opened counts as -1, so it also ends with ok false.
    const int status = pipe ? pclose(pipe) : -1;
    *ok = status == 0;
    return out;
}

void write_grid(const TempWorkDir& dir, const char* bin, const char* dim, int rows, int cols) {
    // Row-major: sample r of trace c sits at r * cols + c. The sine keeps neighbouring values
    // different, so swapped rows and columns would show up.
    std::vector<double> g(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g[static_cast<std::size_t>(r * cols + c)] = std::sin(0.3 * r + 0.7 * c) * 1000.0 + 0.001 * c;
    ASSERT_EQ(write_float_grid(dir.file(bin), dir.file(dim), g.data(), rows, cols), "");
}

} // namespace

class SegyioReadBack : public testing::TestWithParam<int> {};

TEST_P(SegyioReadBack, EveryExportMatchesItsGrid) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    const int format = GetParam();
    TempWorkDir dir;
    std::filesystem::create_directories(dir.file("seismicprocessing"));
    // The sizes here must agree with the table below, because the checker is told the rows and the
    // 11 columns separately.
    write_grid(dir, "seismicprocessing/migrated_image.bin", "seismicprocessing/migrated_dim.txt", 37, 11);
    write_grid(dir, "seismicprocessing/stack.bin", "seismicprocessing/stack_dim.txt", 50, 11);
    write_grid(dir, "seismicprocessing/velocity_crop.bin", "seismicprocessing/velocity_crop_dim.txt", 37, 11);
    write_grid(dir, "seismicprocessing/velocity_smoothed.bin", "seismicprocessing/velocity_smoothed_dim.txt", 37, 11);
    SeismicParameters p;
    // A step of 10 m becomes 10 * 1000 = 10000 mm in the depth exports. The stack is in time and
    // takes its 4000 microseconds (0.004 s) from the parameters' default time step.
    p.DZ = 10.0;
    ASSERT_TRUE(export_segy_results(p, format, dir.path).empty());

    const struct {
        const char* segy;
        const char* grid;
        int rows;
        int interval;
    } files[] = {
        {"Segyoutput/tessik_migrated.segy", "seismicprocessing/migrated_image.bin", 37, 10000},
        {"Segyoutput/tessik_stack.segy", "seismicprocessing/stack.bin", 50, 4000},
        {"Segyoutput/tessik_impedance.segy", "seismicprocessing/velocity_crop.bin", 37, 10000},
        {"Segyoutput/tessik_smoothedvel.segy", "seismicprocessing/velocity_smoothed.bin", 37, 10000},
    };
    for (const auto& f : files) {
        bool ok = false;
        const std::string out = check_with_segyio(dir, f.segy, f.grid, f.rows, 11, f.interval, format, &ok);
        EXPECT_TRUE(ok) << f.segy << ": " << out;
    }
}

// Each case runs the whole round trip once: format code 5 is IEEE float, 1 is IBM float.
INSTANTIATE_TEST_SUITE_P(Formats, SegyioReadBack, testing::Values(5, 1));
