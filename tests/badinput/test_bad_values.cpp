// Both processing programs with one parameter or element value changed: a value outside its range
// is refused with exit code 1 and a message naming the file, the key and the text, and the outputs
// of the run before stay byte for byte; an accepted value gives finite outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/file_test_support.h"

namespace fs = std::filesystem;

namespace {

// The data folder is fixed when the test is built, so the cases find their inputs whatever
// directory the test runs in.
const std::string kData = TESSIK_TEST_DATA_DIR;

// Picks the executable, the input files, the base parameters and the list of outputs together, so
// one test body serves both programs.
enum class Program { rastermodel, depthmig };

// The outputs are grouped by how an accepted run is checked: text grids are parsed as numbers,
// binary grids are read as little-endian floats, and the others are only compared byte for byte
// after a refusal. A new output has to go into the list that matches its format.
struct Outputs {
    std::vector<std::string> text_grids;
    std::vector<std::string> binary_grids;
    std::vector<std::string> others;
};

// Both tables are function-local statics, so they are built on the first call and the returned
// reference stays valid for the whole test run.
const Outputs& outputs_of(Program program) {
    static const Outputs rastermodel{
        {"zp_matrixb.txt", "zp_matrix.txt", "impedance.txt", "velocity.txt", "reflectivity.txt", "reflect.txt"},
        {"impedance.bin", "reflect.bin"},
        {"seismic_dim2.txt", "seismic_dim.txt"}};
    // The list of text grids is empty, so for depthmig the check for finite values rests on the
    // binary grids alone.
    static const Outputs depthmig{{},
                                  {"stack.bin", "migrated_image.bin", "velocity_crop.bin", "velocity_smoothed.bin"},
                                  {"stack_dim.txt", "migrated_dim.txt", "impedance2_dim.txt", "velocity_crop_dim.txt",
                                   "velocity_smoothed_dim.txt"}};
    return program == Program::rastermodel ? rastermodel : depthmig;
}

// Joins the three groups for the checks that don't depend on format: the snapshot around a refused
// value and the absence of outputs after a refused element.
std::vector<std::string> all_outputs(Program program) {
    const Outputs& o = outputs_of(program);
    std::vector<std::string> all = o.text_grids;
    all.insert(all.end(), o.binary_grids.begin(), o.binary_grids.end());
    all.insert(all.end(), o.others.begin(), o.others.end());
    return all;
}

// A working directory with the small four-element model and, for depthmig, the small grids.
struct Work : ProcessingDir {
    Program program;
    // Copies the model inputs but writes no seisparams.txt; each test writes that itself before it
    // calls run. copy_file throws when its target exists, so the directory has to be fresh.
    explicit Work(Program p) : program(p) {
        if (p == Program::rastermodel) {
            fs::copy_file(kData + "/rastermodel/four_elements.txt", file("modeltoseismic.txt"));
        } else {
            fs::copy_file(kData + "/depthmig/velocity_small.txt", file("velocity.txt"));
            fs::copy_file(kData + "/depthmig/impedance_small.txt", file("impedance.txt"));
        }
    }
    // Gives the parameters as text and writes nothing, so a test can append its own line first.
    std::string base_parameters() const {
        return read_whole_file(kData + (program == Program::rastermodel ? "/rastermodel/four_elements_params.txt"
                                                                        : "/depthmig/seisparams_small.txt"));
    }
    // Returns the exit code and replaces err with this run's error stream, so a second call leaves
    // no message of the first in it.
    int run(std::string& err) const {
        const int code = run_program_in(program == Program::rastermodel ? RASTERMODEL_EXE : DEPTHMIG_EXE, dir.path,
                                        "stdout.txt", "stderr.txt");
        err = read_whole_file(dir.file("stderr.txt"));
        return code;
    }
    // Keyed by file name, so comparing two snapshots compares each output's bytes under its own
    // name.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const std::string& name : all_outputs(program)) {
            files[name] = read_whole_file(file(name));
        }
        return files;
    }
};

// The line needs one space on each side of the equals sign: the test cuts the key at the first
// space and looks for the whole line unchanged in the refusal.
struct ValueCase {
    const char* name;
    Program program;
    std::string line; // appended to the usable parameters: "key = text"
    bool refused;
};

// GoogleTest finds this through the namespace of ValueCase and prints the name of a failing case,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }

class BadValues : public ::testing::TestWithParam<ValueCase> {};

// Runs the program twice in one directory: first with the usable parameters, to have outputs that
// a refusal could damage, then with the case's line added.
TEST_P(BadValues, RefusedWithTheKeyOrWrittenFinite) {
    const ValueCase& c = GetParam();
    Work work(c.program);
    write_text_file(work.file("seisparams.txt"), work.base_parameters() + "\n");
    std::string err;
    ASSERT_EQ(work.run(err), 0) << err;
    const auto before = work.snapshot();

    // The newline before the line keeps it from joining the last base parameter when that text
    // ends without one. Where the base parameters set the same key, the case counts on the later
    // line being used.
    write_text_file(work.file("seisparams.txt"), work.base_parameters() + "\n" + c.line + "\n");
    const int code = work.run(err);
    if (c.refused) {
        EXPECT_EQ(code, 1) << err;
        // For "f0 = 1e200" the key is "f0", so the message must hold "f0 = 1e200 is refused: f0
        // must be". The limits that follow are left open.
        const std::string key = c.line.substr(0, c.line.find(' '));
        EXPECT_NE(err.find("seismicprocessing/seisparams.txt: " + c.line + " is refused: " + key + " must be"),
                  std::string::npos)
            << err;
        EXPECT_EQ(work.snapshot(), before) << "the outputs of the run before stay";
        return;
    }
    // The first run's outputs are still in the directory, so going on after a failed second run
    // would check the old files and could pass.
    ASSERT_EQ(code, 0) << err;
    for (const std::string& name : outputs_of(c.program).text_grids) {
        for (const auto& row : read_text_matrix(work.file(name))) {
            for (double v : row) {
                // Stops at the first bad value; a grid full of NaN would otherwise report each
                // cell.
                ASSERT_TRUE(std::isfinite(v)) << name;
            }
        }
    }
    for (const std::string& name : outputs_of(c.program).binary_grids) {
        const std::vector<float> values = little_endian_floats(read_whole_file(work.file(name)));
        // The loop below passes over an empty file without checking anything, so emptiness is
        // tested apart.
        EXPECT_FALSE(values.empty()) << name;
        for (float v : values) {
            ASSERT_TRUE(std::isfinite(v)) << name;
        }
    }
}

// Each name becomes part of a test's name, so it must be unique and made of letters and digits.
// The verdict belongs to the program and the line together: pad_vel = 1e308 is refused by
// rastermodel and accepted by depthmig.
const ValueCase kValueCases[] = {
    // Values that once gave NaN or infinite grids with exit code 0.
    {"F0Huge", Program::rastermodel, "f0 = 1e200", true},
    {"PadVelNan", Program::rastermodel, "pad_vel = nan", true},
    {"PadVelHuge", Program::rastermodel, "pad_vel = 1e308", true},
    {"PadDensNan", Program::rastermodel, "pad_dens = nan", true},
    {"PadDensInf", Program::rastermodel, "pad_dens = inf", true},
    {"BottomVelNan", Program::rastermodel, "bottom_vel = nan", true},
    {"BottomDensMinusInf", Program::rastermodel, "bottom_dens = -inf", true},
    // The other keys rastermodel uses, at and beyond their bounds.
    {"PadVelZero", Program::rastermodel, "pad_vel = 0", true},
    {"BottomVelNegative", Program::rastermodel, "bottom_vel = -2300", true},
    {"PadDensAboveRange", Program::rastermodel, "pad_dens = 1e6", true},
    {"DXTiny", Program::rastermodel, "DX = 1e-300", true},
    {"WaveletVelInf", Program::rastermodel, "wavelet_vel = inf", true},
    {"F0Tiny", Program::rastermodel, "f0 = 1e-300", true},
    {"PadVelHighest", Program::rastermodel, "pad_vel = 1e5", false},
    {"PadDensLowest", Program::rastermodel, "pad_dens = 0.001", false},
    {"F0Highest", Program::rastermodel, "f0 = 1e4", false},
    {"WaveletVelSlow", Program::rastermodel, "wavelet_vel = 0.01", false},
    {"UnusedNoiseRatioIgnored", Program::rastermodel, "noise_db = nan", false},
    // depthmig's keys.
    {"DepthmigF0Huge", Program::depthmig, "f0 = 1e200", true},
    {"DepthmigF0Nan", Program::depthmig, "f0 = nan", true},
    {"DepthmigDXInf", Program::depthmig, "DX = inf", true},
    {"DepthmigDTHuge", Program::depthmig, "DT = 1e30", true},
    {"DepthmigNRefZero", Program::depthmig, "n_ref = 0", true},
    {"DepthmigNRefAbove", Program::depthmig, "n_ref = 5000", true},
    {"DepthmigPadXAbove", Program::depthmig, "pad_x = 200000", true},
    {"DepthmigNtAbove", Program::depthmig, "nt = 2000000", true},
    {"DepthmigApNegative", Program::depthmig, "AP = -1", true},
    {"DepthmigNoiseNan", Program::depthmig, "noise_db2 = nan", true},
    {"DepthmigNoiseLowest", Program::depthmig, "noise_db = -200", false},
    {"DepthmigNRefOne", Program::depthmig, "n_ref = 1", false},
    {"DepthmigPadXZero", Program::depthmig, "pad_x = 0", false},
    {"DepthmigF0High", Program::depthmig, "f0 = 100", false},
    {"DepthmigUnusedPadVel", Program::depthmig, "pad_vel = 1e308", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadValues, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& case_info) {
                             // Ends the test's name with the case's name in place of its index, so
                             // one case can be picked by a filter that survives reordering.
                             return std::string(case_info.param.name);
                         });

// Element values come from the layer table; rastermodel refuses those it cannot give finite
// impedances, naming the file and the element.
TEST(BadElementValues, AreRefusedNamingTheElement) {
    // Each line becomes the fifth element, after the four of the data file. Its first field is the
    // id, the fifth the layer, the seventh the density and the eighth the velocity, as the
    // expected messages show. The text 1e300 comes back as 1e+300, so this message prints the
    // parsed number, unlike the parameter refusals, which repeat the text.
    const struct {
        const char* line;
        const char* named;
    } cases[] = {
        {"7 5 5 5 1 0 0 3000",
         "modeltoseismic.txt: element 5 (id 7, layer 1): density = 0 is refused: density must be"},
        {"7 5 5 5 1 0 2000 -3000", "modeltoseismic.txt: element 5 (id 7, layer 1): velocity = -3000 is refused"},
        {"7 5 5 5 1 0 1e300 3000", "modeltoseismic.txt: element 5 (id 7, layer 1): density = 1e+300 is refused"},
    };
    for (const auto& c : cases) {
        // A new directory for each case holds no outputs yet, which lets the check at the end show
        // that the refused run wrote none.
        Work work(Program::rastermodel);
        write_text_file(work.file("seisparams.txt"), work.base_parameters());
        // Replaces the model the constructor copied. The line is added without a newline before
        // it, so the data file has to end with one.
        write_text_file(work.file("modeltoseismic.txt"),
                        read_whole_file(kData + "/rastermodel/four_elements.txt") + c.line + "\n");
        std::string err;
        EXPECT_EQ(work.run(err), 1) << c.line;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        for (const std::string& name : all_outputs(Program::rastermodel)) {
            EXPECT_FALSE(file_exists(work.file(name))) << name;
        }
    }
}

} // namespace
