// The rastermodel program run in a private working directory: outputs, formats, messages, exit codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_test_support.h"

namespace {

const std::string kData = TESSIK_TEST_DATA_DIR;
const char* const kOutputs[] = {"zp_matrixb.txt",   "zp_matrix.txt",   "impedance.txt", "velocity.txt",
                                "reflectivity.txt", "reflect.txt",     "impedance.bin", "seismic_dim2.txt",
                                "reflect.bin",      "seismic_dim.txt", "density.bin",   "density_dim.txt"};

// A working directory with ./seismicprocessing/ in it.
struct WorkDir : ProcessingDir {
    void copy_in(const std::string& fixture, const std::string& name) const {
        std::filesystem::copy_file(kData + "/rastermodel/" + fixture, file(name));
    }
    RunResult run() const {
        RunResult r;
        r.code = run_program_in(RASTERMODEL_EXE, dir.path, "stdout.txt", "stderr.txt");
        r.out = read_whole_file(dir.file("stdout.txt"));
        r.err = read_whole_file(dir.file("stderr.txt"));
        return r;
    }
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The numbers of a text matrix, row by row; every row must have cols values.
std::vector<double> numbers_of(const std::string& text, std::size_t cols) {
    std::vector<double> values;
    for (const std::string& line : lines_of(text)) {
        std::istringstream in(line);
        std::size_t n = 0;
        double v = 0.0;
        while (in >> v) {
            values.push_back(v);
            ++n;
        }
        EXPECT_EQ(n, cols) << line;
    }
    return values;
}

TEST(RastermodelProgram, GridsTheFourElementModel) {
    WorkDir work;
    work.copy_in("four_elements.txt", "modeltoseismic.txt");
    work.copy_in("four_elements_params.txt", "seisparams.txt");
    const RunResult r = work.run();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Of the seven element lines four are kept (negative layer, seven numbers, nan dropped).
    EXPECT_NE(r.out.find(")\nLoaded 4 elements\nGrid: 5 rows (nz) x 5 columns (nx), cells 10 m x 10 m\n"),
              std::string::npos)
        << r.out;

    // Cells of 10 m; x from 0 to 40 gives 5 columns with centres 5 ... 45; y from 0 to 30 (H = 30)
    // gives rows from -12 to 33, 5 rows with centres -7, 3, 13, 23, 33. Lowest row first:
    // - zc -7: A (0, 0, r 5) and B (20, 0) mark their box cells; columns 3 and 4 lie below the lowest
    //   element bottom of their column (-5 for the empty column 3, 25 for D's column 4): basement.
    // - zc 3: A and C (10, 10) share column 0 (averaged: 2200 x 3200), B and C column 1 (2300 x 3300);
    //   column 3 lies above its bottom of -5: padding.
    // - zc 13: C marks columns 0 and 1; column 4 is still below D's bottom of 25.
    // - zc 23 and 33: D (40, 30) marks columns 3 and 4; the rest is padding above the model.
    EXPECT_EQ(read_whole_file(work.file("zp_matrixb.txt")),
              "6.0000000000e+06 7.0400000000e+06 7.0400000000e+06 1.0400000000e+07 1.0400000000e+07\n"
              "7.0400000000e+06 7.5900000000e+06 7.0400000000e+06 1.5000000000e+06 1.0400000000e+07\n"
              "8.1600000000e+06 8.1600000000e+06 1.5000000000e+06 1.5000000000e+06 1.0400000000e+07\n"
              "1.5000000000e+06 1.5000000000e+06 1.5000000000e+06 8.7500000000e+06 8.7500000000e+06\n"
              "1.5000000000e+06 1.5000000000e+06 1.5000000000e+06 8.7500000000e+06 8.7500000000e+06\n");

    // impedance.txt is zp_matrix.txt upside down, line for line.
    std::vector<std::string> flipped = lines_of(read_whole_file(work.file("zp_matrix.txt")));
    ASSERT_EQ(flipped.size(), 5u);
    std::reverse(flipped.begin(), flipped.end());
    EXPECT_EQ(lines_of(read_whole_file(work.file("impedance.txt"))), flipped);

    // Smoothing mixes velocities but stays within the smallest and largest of them.
    for (double v : numbers_of(read_whole_file(work.file("velocity.txt")), 5)) {
        EXPECT_GE(v, 1500.0 - 1e-6);
        EXPECT_LE(v, 4000.0 + 1e-6);
    }

    // Reflectivity from the written impedance, to the precision of the text.
    const std::vector<double> z = numbers_of(read_whole_file(work.file("impedance.txt")), 5);
    const std::vector<double> refl = numbers_of(read_whole_file(work.file("reflectivity.txt")), 5);
    ASSERT_EQ(z.size(), 25u);
    ASSERT_EQ(refl.size(), 25u);
    for (std::size_t row = 0; row < 5; ++row) {
        for (std::size_t c = 0; c < 5; ++c) {
            const double expected =
                row == 4 ? 0.0 : (z[(row + 1) * 5 + c] - z[row * 5 + c]) / (z[(row + 1) * 5 + c] + z[row * 5 + c]);
            EXPECT_NEAR(refl[row * 5 + c], expected, 1e-9);
        }
    }

    // The binary grids hold the text matrices in single precision, with their dimension files.
    EXPECT_EQ(read_whole_file(work.file("seismic_dim.txt")), "5 5\n");
    EXPECT_EQ(read_whole_file(work.file("seismic_dim2.txt")), "5 5\n");
    const std::vector<float> zbin = little_endian_floats(read_whole_file(work.file("impedance.bin")));
    const std::vector<float> cbin = little_endian_floats(read_whole_file(work.file("reflect.bin")));
    const std::vector<double> conv = numbers_of(read_whole_file(work.file("reflect.txt")), 5);
    ASSERT_EQ(zbin.size(), 25u);
    ASSERT_EQ(cbin.size(), 25u);
    for (std::size_t k = 0; k < 25; ++k) {
        EXPECT_NEAR(zbin[k], z[k], z[k] * 1e-7);
        EXPECT_NEAR(cbin[k], conv[k], 1e-7 * std::fabs(conv[k]) + 1e-30);
    }
    // The smoothed density, top row first like velocity.txt: their product is the impedance.
    EXPECT_EQ(read_whole_file(work.file("density_dim.txt")), "5 5\n");
    const std::vector<float> dbin = little_endian_floats(read_whole_file(work.file("density.bin")));
    const std::vector<double> vel = numbers_of(read_whole_file(work.file("velocity.txt")), 5);
    ASSERT_EQ(dbin.size(), 25u);
    for (std::size_t k = 0; k < 25; ++k) {
        EXPECT_NEAR(vel[k] * dbin[k], z[k], z[k] * 2e-7) << k;
    }
    // 5 rows of 20 m two-way at 3000 m/s (6.7 ms) against a delay of 2 / 25 Hz = 80 ms: the shift of
    // 12 samples pushes the whole 5-sample wavelet out of reach, so the section is 0.
    for (double v : conv) {
        EXPECT_EQ(v, 0.0);
    }
}

TEST(RastermodelProgram, DefaultsWithoutParameterFile) {
    WorkDir work;
    work.copy_in("four_elements.txt", "modeltoseismic.txt");
    const RunResult r = work.run();
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "Warning: could not open seisparams.txt, using defaults: No such file or directory\n");
    // Cells of 15 m: floor(40 / 15) + 1 = 3 columns, floor(45 / 15) + 1 = 4 rows.
    EXPECT_NE(r.out.find("Grid: 4 rows (nz) x 3 columns (nx), cells 15 m x 15 m\n"), std::string::npos) << r.out;
    EXPECT_EQ(read_whole_file(work.file("seismic_dim.txt")), "4 3\n");
    // The padding and basement of the defaults are both 2500 x 2500: 6.25 million. The top row
    // (centre 40.5 m: above every element but D's column) holds it in column 0.
    const std::vector<double> zb = numbers_of(read_whole_file(work.file("zp_matrixb.txt")), 3);
    ASSERT_EQ(zb.size(), 12u);
    EXPECT_EQ(zb[9], 6.25e6);
}

TEST(RastermodelProgram, LongerModelGivesAWaveletCentredOnTheInterface) {
    // Two thick layers: with the default 15 m cells, 3000 m/s and 20 Hz the shift is 10 rows and
    // the response of the interface peaks at the row of its largest coefficient.
    WorkDir work;
    std::string model = "model_increment_number_1\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n";
    int id = 1;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 40; ++row) {
            const bool upper = row >= 20;
            char line[160];
            std::snprintf(line, sizeof line, "%d %d %d 10 %d 0 %d %d\n", id++, col * 15, row * 15, upper ? 2 : 1,
                          upper ? 2000 : 2600, upper ? 2500 : 4000);
            model += line;
        }
    }
    write_text_file(work.file("modeltoseismic.txt"), model);
    write_text_file(work.file("seisparams.txt"), "add_noise = no\n");
    const RunResult r = work.run();
    ASSERT_EQ(r.code, 0) << r.err;
    std::string nz_text;
    std::istringstream dims(read_whole_file(work.file("seismic_dim.txt")));
    std::size_t nz = 0;
    std::size_t nx = 0;
    dims >> nz >> nx;
    ASSERT_EQ(nx, 4u);
    const std::vector<double> refl = numbers_of(read_whole_file(work.file("reflectivity.txt")), nx);
    const std::vector<double> conv = numbers_of(read_whole_file(work.file("reflect.txt")), nx);
    ASSERT_EQ(refl.size(), nz * nx);
    std::size_t peak_refl = 0;
    std::size_t peak_conv = 0;
    for (std::size_t row = 0; row < nz; ++row) {
        if (refl[row * nx + 1] > refl[peak_refl * nx + 1]) {
            peak_refl = row;
        }
        if (conv[row * nx + 1] > conv[peak_conv * nx + 1]) {
            peak_conv = row;
        }
    }
    EXPECT_GT(refl[peak_refl * nx + 1], 0.05) << "impedance increases downwards at the interface";
    EXPECT_EQ(peak_conv, peak_refl);
}

TEST(RastermodelProgram, OutputsDoNotDependOnTheThreadCount) {
    // A model large enough for every parallel loop (filters, convolution, text formatting) to
    // share its work: one thread and four threads must write the same bytes.
    std::string model = "model_increment_number_1\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n";
    int id = 1;
    for (int row = 0; row < 50; ++row) {
        for (int col = 0; col < 120; ++col) {
            const int layer = 1 + row / 7;
            char line[160];
            std::snprintf(line, sizeof line, "%d %.3f %.3f %.2f %d 0 %d %d\n", id++, col * 12.5 + (row % 2) * 6.0,
                          row * 11.0 + (col % 5) * 0.7, 6.0 + (col * 7 + row) % 4, layer, 2000 + 90 * layer,
                          2200 + 250 * layer);
            model += line;
        }
    }
    std::vector<std::string> outputs[2];
    const char* const threads[2] = {"1", "4"};
    for (int k = 0; k < 2; ++k) {
        WorkDir work;
        write_text_file(work.file("modeltoseismic.txt"), model);
        write_text_file(work.file("seisparams.txt"), "DX = 5\nDZ = 5\nf0 = 30\n");
        ASSERT_EQ(::setenv("OMP_NUM_THREADS", threads[k], 1), 0);
        const RunResult r = work.run();
        ::unsetenv("OMP_NUM_THREADS");
        ASSERT_EQ(r.code, 0) << r.err;
        for (const char* name : kOutputs) {
            outputs[k].push_back(read_whole_file(work.file(name)));
        }
    }
    for (std::size_t f = 0; f < outputs[0].size(); ++f) {
        EXPECT_FALSE(outputs[0][f].empty()) << kOutputs[f];
        EXPECT_TRUE(outputs[0][f] == outputs[1][f]) << kOutputs[f] << " differs between 1 and 4 threads";
    }
}

struct FailureCase {
    const char* name;
    std::function<void(const WorkDir&)> setup;
    std::string expected_err; // exact text, or a prefix when prefix_only
    bool prefix_only;
};

// Failure messages name the case, not the bytes of its record.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class RastermodelFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RastermodelFailures, ExitOneAndNoOutput) {
    const FailureCase& c = GetParam();
    WorkDir work;
    c.setup(work);
    const RunResult r = work.run();
    EXPECT_EQ(r.code, 1);
    if (c.prefix_only) {
        EXPECT_EQ(r.err.rfind(c.expected_err, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    } else {
        EXPECT_EQ(r.err, c.expected_err);
    }
    for (const char* name : kOutputs) {
        EXPECT_FALSE(std::filesystem::exists(work.file(name))) << name;
    }
}

void four_elements_with(const WorkDir& w, const std::string& params) {
    w.copy_in("four_elements.txt", "modeltoseismic.txt");
    write_text_file(w.file("seisparams.txt"), params);
}

const std::string kHeaders =
    "model_increment_number_1\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n";

const FailureCase kFailureCases[] = {
    {"HeadersOnly",
     [](const WorkDir& w) {
         write_text_file(w.file("seisparams.txt"), "DX = 10\n");
         write_text_file(w.file("modeltoseismic.txt"), kHeaders);
     },
     "Failed to load valid element data.\n", false},
    {"OnlyDroppedElements",
     [](const WorkDir& w) {
         write_text_file(w.file("seisparams.txt"), "DX = 10\n");
         write_text_file(w.file("modeltoseismic.txt"), kHeaders + "1 0 0 5 -15 0 2000 3000\n");
     },
     "Failed to load valid element data.\n", false},
    {"MalformedElementLine",
     [](const WorkDir& w) {
         write_text_file(w.file("seisparams.txt"), "DX = 10\n");
         write_text_file(w.file("modeltoseismic.txt"), kHeaders + "1 0 0 5 1 0 2000 3000\n1 2 3\n");
     },
     "Error: ./seismicprocessing/modeltoseismic.txt: line 4: \"1 2 3\" is not an element line (eight finite "
     "numbers: ID, x, y, radius, layer, shear, density, velocity); the file is refused\n"
     "Failed to load valid element data.\n",
     false},
    {"MissingModel", [](const WorkDir& w) { write_text_file(w.file("seisparams.txt"), "DX = 10\n"); },
     "Error opening modeltoseismic.txt: No such file or directory\nFailed to load valid element data.\n", false},
    {"ZeroDX", [](const WorkDir& w) { four_elements_with(w, "DX = 0\n"); },
     "Error: ./seismicprocessing/seisparams.txt: DX = 0 is refused: DX must be a number from 0.001 to 100000 m", true},
    {"NegativeDZ", [](const WorkDir& w) { four_elements_with(w, "DZ = -15\n"); },
     "Error: ./seismicprocessing/seisparams.txt: DZ = -15 is refused: DZ must be a number", true},
    {"TextF0", [](const WorkDir& w) { four_elements_with(w, "f0 = high\n"); },
     "Error: ./seismicprocessing/seisparams.txt: f0 = high is refused: f0 must be a number", true},
    {"GridTooLarge", [](const WorkDir& w) { four_elements_with(w, "DX = 1e-3\nDZ = 1e-3\n"); }, "Error: the grid of ",
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, RastermodelFailures, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

TEST(RastermodelProgram, UnwritableOutputsAreReportedAndTheRestWritten) {
    WorkDir work;
    work.copy_in("four_elements.txt", "modeltoseismic.txt");
    work.copy_in("four_elements_params.txt", "seisparams.txt");
    // Directories in the way of a text matrix and of a dimension file.
    std::filesystem::create_directory(work.file("zp_matrix.txt"));
    std::filesystem::create_directory(work.file("seismic_dim.txt"));
    const RunResult r = work.run();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "./seismicprocessing/zp_matrix.txt: Is a directory\n"
              "./seismicprocessing/seismic_dim.txt: Is a directory\n");
    for (const char* name : kOutputs) {
        if (std::string(name) != "zp_matrix.txt" && std::string(name) != "seismic_dim.txt") {
            EXPECT_TRUE(std::filesystem::is_regular_file(work.file(name))) << name;
        }
    }
    EXPECT_EQ(read_whole_file(work.file("reflect.bin")).size(), 100u);
}

} // namespace
