// The PSF imaging program run in a temporary working directory: its files and sizes, its figures,
// every refused key, and outputs that are replaced whole or, when they cannot be, left as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "psf/driver.h"
#include "tests/depthmig/test_support.h"
#include "tests/support/file_test_support.h"
#include "tests/support/temp_dir.h"

using namespace tessik;

namespace fs = std::filesystem;

namespace {

using WorkDir = SmallModelDir;

// Calls the program's entry function with the temporary directory as its argument, so the tests
// get the exit code and the text of both streams back in one RunResult.
RunResult run(const WorkDir& work) { return run_entry(run_psfimage, work.dir.path); }

// Two grids, each with its size file. The refusal test fills and rechecks all four, so an output
// added to the program has to be added here to be covered.
const char* const kOutputs[] = {"psf_image.bin", "psf_image_dim.txt", "psf.bin", "psf_dim.txt"};

} // namespace

TEST(PsfDriver, WritesTheImageAndThePsfWithTheirSizes) {
    // The second pass sets a survey line, two reference velocities and an incidence; sizes and
    // report lines must come out the same as with the defaults.
    for (const char* extra : {"", "psf_line_start = 40\npsf_line_end = 120\npsf_n_vel = 2\npsf_incidence = 20\n"}) {
        // A new directory for each pass, so that files from the first cannot satisfy the checks of
        // the second.
        WorkDir work;
        work.small_parameters(extra);
        const RunResult r = run(work);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_whole_file(work.file("psf_image_dim.txt")), "12 24\n");
        // Four bytes a cell without a header: 4 * 12 * 24 = 1152 bytes.
        EXPECT_EQ(fs::file_size(work.file("psf_image.bin")), 4u * 12 * 24);
        EXPECT_EQ(read_whole_file(work.file("psf_dim.txt")), "13 25\n");
        const std::vector<float> psf = little_endian_floats(read_whole_file(work.file("psf.bin")));
        ASSERT_EQ(psf.size(), 13u * 25);
        // Row 6 of 13 and column 12 of 25: both sizes are odd, so a single middle cell exists, at
        // index 162.
        EXPECT_EQ(psf[6 * 25 + 12], 1.0f); // centred, peak 1
        for (float value : psf) {
            // With the centre at exactly 1 this makes it the maximum. Negative side lobes pass,
            // while a NaN fails the comparison.
            EXPECT_LE(value, 1.0f);
        }
        EXPECT_NE(r.out.find("Tuning thickness"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("PSF width at half maximum: lateral "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Illuminated dips: -45.0 to 45.0 degrees"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("PSF imaging complete in "), std::string::npos) << r.out;
    }
}

TEST(PsfDriver, RefusedKeysWriteNothingAndKeepEarlierOutputs) {
    const struct {
        const char* parameters;
        const char* message; // a part of standard error
    } cases[] = {
        {"psf_max_dip = 0\n",
         "seisparams.txt: psf_max_dip = 0 is refused: psf_max_dip must be a number from 0.1 to 90"},
        {"psf_max_dip = 91\n", "psf_max_dip = 91 is refused"},
        {"psf_dip_taper = -1\n", "psf_dip_taper = -1 is refused: psf_dip_taper must be a number from 0 to 45 degrees"},
        {"psf_incidence = 85\n", "psf_incidence = 85 is refused"},
        {"psf_n_vel = 0\n", "psf_n_vel = 0 is refused: psf_n_vel must be a whole number from 1 to 100"},
        {"psf_line_start = -2e7\npsf_line_end = 10\n", "psf_line_start = -2e7 is refused"},
        {"psf_line_start = 100\n", "psf_line_start is given without psf_line_end"},
        {"psf_line_end = 100\n", "psf_line_end is given without psf_line_start"},
        {"psf_line_start = 100\npsf_line_end = 100\n", "psf_line_start = 100 is refused: it must be left of"},
        {"psf_max_dip = steep\n", "Error: invalid stod argument"},
        {"DX = 0\n", "DX = 0 is refused"},
    };
    for (const auto& c : cases) {
        WorkDir work;
        // Existing contents show more than an empty directory would: a run that truncated or
        // deleted an output before refusing the key would be caught.
        for (const char* name : kOutputs) {
            write_text_file(work.file(name), "earlier run");
        }
        work.small_parameters(c.parameters);
        const RunResult r = run(work);
        EXPECT_EQ(r.code, 1) << c.parameters;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.parameters << r.err;
        // rfind with position 0 can match only at the start, so this is a prefix test: nothing may
        // be printed ahead of the error.
        EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
        for (const char* name : kOutputs) {
            EXPECT_EQ(read_whole_file(work.file(name)), "earlier run") << c.parameters << name;
        }
    }
}

TEST(PsfDriver, OutputsAreReplacedWholeAndAnUnwritableOneIsReported) {
    WorkDir work;
    work.small_parameters("");
    // 10000 bytes against the 1152 of the new grid: writing over the old file without cutting it
    // would leave a tail that the size check below sees.
    write_text_file(work.file("psf_image.bin"), std::string(10000, 'x')); // longer than the new grid
    fs::create_directory(work.file("psf.bin"));                           // cannot be replaced
    const RunResult r = run(work);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error: " + work.file("psf.bin") + ": Is a directory\n");
    EXPECT_EQ(r.out.find("PSF imaging complete"), std::string::npos);
    // Replacement is whole for each file, not for the set: the image written before the failure
    // stays, although the run exits with 1.
    EXPECT_EQ(fs::file_size(work.file("psf_image.bin")), 4u * 12 * 24);
    EXPECT_TRUE(fs::is_directory(work.file("psf.bin")));
    EXPECT_FALSE(fs::exists(work.file("psf_dim.txt"))) << "no size beside a grid that was not written";
    // No temporary file is left beside the outputs.
    for (const auto& entry : fs::directory_iterator(work.file(""))) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST(PsfDriver, MissingInputsAreReported) {
    WorkDir work;
    work.small_parameters("");
    // One absent grid is enough for the message that names both.
    fs::remove(work.file("impedance.txt"));
    const RunResult r = run(work);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Error: Could not load velocity.txt or impedance.txt\n");
    EXPECT_FALSE(fs::exists(work.file("psf_image.bin")));
}
