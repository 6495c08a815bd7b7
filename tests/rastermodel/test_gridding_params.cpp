// rastermodel's parameter reading: a table of lines, the flag words, the missing file and the checks.
#include "rastermodel/gridding_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/file_test_support.h"

using namespace tessik;

namespace {

struct LineCase {
    const char* name;
    const char* text;
    double DX, DZ, f0, pad_vel, wavelet_vel;
    bool add_noise;
};

class GriddingParamsLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(GriddingParamsLines, AppliesTheFile) {
    const LineCase& c = GetParam();
    TempDir dir;
    write_text_file(dir.file("seisparams.txt"), c.text);
    GriddingParams p;
    ASSERT_TRUE(read_gridding_params(dir.file("seisparams.txt"), p));
    EXPECT_DOUBLE_EQ(p.DX, c.DX);
    EXPECT_DOUBLE_EQ(p.DZ, c.DZ);
    EXPECT_DOUBLE_EQ(p.f0, c.f0);
    EXPECT_DOUBLE_EQ(p.pad_vel, c.pad_vel);
    EXPECT_DOUBLE_EQ(p.wavelet_vel, c.wavelet_vel);
    EXPECT_EQ(p.add_noise, c.add_noise);
}

// Defaults: DX 15, DZ 15, f0 20, pad_vel 2500, wavelet_vel 3000, add_noise true.
const LineCase kLineCases[] = {
    {"Empty", "", 15, 15, 20, 2500, 3000, true},
    {"BlanksAroundEquals", "  DX   =   12.5  \n", 12.5, 15, 20, 2500, 3000, true},
    {"NoBlanks", "DX=12.5\n", 12.5, 15, 20, 2500, 3000, true},
    {"TabsAreWhiteSpace", "\tDX\t=\t12.5\t\n", 12.5, 15, 20, 2500, 3000, true},
    {"LowerCaseKeyIgnored", "dx = 12.5\n", 15, 15, 20, 2500, 3000, true},
    {"IndentedCommentSkipped", "   # DX = 12.5\n", 15, 15, 20, 2500, 3000, true},
    {"NoEqualsSkipped", "DX 12.5\n", 15, 15, 20, 2500, 3000, true},
    {"LongestNumericPrefix", "DX = 12.5 m\nDZ = 7e1x\n", 12.5, 70, 20, 2500, 3000, true},
    {"TextGivesZero", "pad_vel = fast\n", 15, 15, 20, 0, 3000, true},
    {"EmptyValueGivesZero", "pad_vel =\n", 15, 15, 20, 0, 3000, true},
    {"SecondEqualsBelongsToValue", "DX = = 3\n", 0, 15, 20, 2500, 3000, true},
    {"LastValueWins", "DZ = 10\nDZ = 20\n", 15, 20, 20, 2500, 3000, true},
    {"CarriageReturns", "DX = 9\r\nf0 = 30\r\n", 9, 15, 30, 2500, 3000, true},
    {"WaveletVelocityKey", "wavelet_vel = 2000\nV = 3.00\n", 15, 15, 20, 2500, 2000, true},
    {"ViewerFlagZero", "add_noise = 0.00\n", 15, 15, 20, 2500, 3000, false},
    {"FlagInCapitals", "add_noise = NO\n", 15, 15, 20, 2500, 3000, false},
    {"FlagFalseWord", "add_noise = False\n", 15, 15, 20, 2500, 3000, false},
    {"FlagUnlistedWordIsTrue", "add_noise = maybe\n", 15, 15, 20, 2500, 3000, true},
    {"FlagZeroPointFiveIsTrue", "add_noise = 0.5\n", 15, 15, 20, 2500, 3000, true},
    {"FlagYes", "add_noise = 0\nadd_noise = y\n", 15, 15, 20, 2500, 3000, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, GriddingParamsLines, ::testing::ValuesIn(kLineCases), CaseName());

TEST(GriddingParams, LongLineArrivesInPiecesOf511Characters) {
    // The file is read through a 512-byte line buffer: "DZ = 3" and 505 blanks fill the first
    // piece; the rest of the line, "DX = 4", is read as a line of its own. Leading blanks of a
    // line are no different: 600 of them form a blank piece and the key follows in the next.
    TempDir dir;
    write_text_file(dir.file("seisparams.txt"),
                    "DZ = 3" + std::string(505, ' ') + "DX = 4\n" + std::string(600, ' ') + "f0 = 30\n");
    GriddingParams p;
    ASSERT_TRUE(read_gridding_params(dir.file("seisparams.txt"), p));
    EXPECT_DOUBLE_EQ(p.DZ, 3.0);
    EXPECT_DOUBLE_EQ(p.DX, 4.0);
    EXPECT_DOUBLE_EQ(p.f0, 30.0);

    // A line of exactly 511 characters is still one line: its value is the prefix "3", DX is not set.
    write_text_file(dir.file("seisparams.txt"), "DZ = 3" + std::string(499, ' ') + "DX = 4\n");
    GriddingParams q;
    ASSERT_TRUE(read_gridding_params(dir.file("seisparams.txt"), q));
    EXPECT_DOUBLE_EQ(q.DZ, 3.0);
    EXPECT_DOUBLE_EQ(q.DX, 15.0);
}

TEST(GriddingParams, MissingFileGivesTheReasonAndKeepsDefaults) {
    TempDir dir;
    GriddingParams p;
    std::string open_error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(read_gridding_params(dir.file("seisparams.txt"), p, &open_error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the driver prints the warning";
    EXPECT_EQ(open_error, "No such file or directory");
    EXPECT_EQ(p.DX, 15.0);
    EXPECT_EQ(p.bottom_dens, 2500.0);
}

struct CheckCase {
    const char* name;
    const char* line;
    const char* expected; // "" for a usable set
};

class GriddingParamsCheck : public ::testing::TestWithParam<CheckCase> {};

// The refusal names the file, the key and the text of its line, then the key's range.
TEST_P(GriddingParamsCheck, NamesTheUnusableKey) {
    const CheckCase& c = GetParam();
    GriddingParams p;
    apply_gridding_line(p, c.line);
    const std::string message = check_gridding_params(p, "no/such/seisparams.txt");
    if (c.expected[0] == '\0') {
        EXPECT_EQ(message, "");
    } else {
        EXPECT_EQ(message.rfind(c.expected, 0), 0u) << message;
    }
}

// The text of an absent file cannot be quoted: the value read stands in for it.
const CheckCase kCheckCases[] = {
    {"Defaults", "", ""},
    {"SmallButPositive", "DX = 1e-3", ""},
    {"ZeroDX", "DX = 0",
     "Error: no/such/seisparams.txt: DX = 0 is refused: DX must be a number from 0.001 to 100000 m ("},
    {"NegativeDZ", "DZ = -5", "Error: no/such/seisparams.txt: DZ = -5 is refused: DZ must be"},
    {"TextDZ", "DZ = abc", "Error: no/such/seisparams.txt: DZ = 0 is refused:"},
    {"InfiniteDX", "DX = 1e999", "Error: no/such/seisparams.txt: DX = inf is refused:"},
    {"NanF0", "f0 = nan",
     "Error: no/such/seisparams.txt: f0 = nan is refused: f0 must be a number from 0.01 to 10000 Hz"},
    {"ZeroWaveletVelocity", "wavelet_vel = 0",
     "Error: no/such/seisparams.txt: wavelet_vel = 0 is refused: wavelet_vel must be a number from 0.01 to 100000 m/s"},
    {"VIsNotChecked", "V = 0", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, GriddingParamsCheck, ::testing::ValuesIn(kCheckCases), CaseName());

} // namespace
