// The viewer's parameter file: exact written text, the reading rules, and writing under a comma locale.
#include "exchange/seismic_parameters.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/support/file_test_support.h"

using namespace tessik;

namespace {

const char* const kDefaultText =
    "# Seismic Parameters Configuration\n"
    "DX = 15.00\n"
    "DZ = 15.00\n"
    "V = 3.00\n"
    "AP = 1.00\n"
    "f0 = 25.00\n"
    "n_ref = 5\n"
    "pad_x = 150\n"
    "nt = 1000\n"
    "noise_db = 6.00\n"
    "add_noise = 0.00\n"
    "noise_db2 = 18.00\n"
    "add_noise2 = 0.00\n"
    "pad_vel = 2200.00\n"
    "pad_dens = 2000.00\n"
    "bottom_vel = 2300.00\n"
    "bottom_dens = 2300.00\n"
    "DT = 0.0040\n";

TEST(SeismicParametersWriter, DefaultsGiveTheExactText) {
    TempDir dir;
    const std::string path = dir.file("seisparams.txt");
    EXPECT_EQ(write_seismic_parameters(SeismicParameters{}, path), "");
    EXPECT_EQ(read_whole_file(path), kDefaultText);
}

// make run starts a working directory from this file; it must be what the viewer itself writes.
TEST(SeismicParametersWriter, ShippedDefaultFileIsTheViewersDefaultText) {
    EXPECT_EQ(read_whole_file(std::string(TESSIK_SOURCE_DIR) + "/examples/seisparams.txt"), kDefaultText);
}

TEST(SeismicParametersWriter, RoundsOnWritingAndTruncatesAnOldFile) {
    TempDir dir;
    const std::string path = dir.file("seisparams.txt");
    write_text_file(path, std::string(5000, 'x'));
    SeismicParameters p;
    p.DX = 12.345; // the double lies just above 12.345
    p.add_noise = 0.5;
    p.pad_vel = -1.5;
    p.n_ref = -2;
    p.DT = 0.00125f; // the nearest float lies just below 0.00125, so it rounds down
    EXPECT_EQ(write_seismic_parameters(p, path), "");
    const std::string text = read_whole_file(path);
    EXPECT_NE(text.find("\nDX = 12.35\n"), std::string::npos);
    EXPECT_NE(text.find("\nadd_noise = 0.50\n"), std::string::npos);
    EXPECT_NE(text.find("\npad_vel = -1.50\n"), std::string::npos);
    EXPECT_NE(text.find("\nn_ref = -2\n"), std::string::npos);
    EXPECT_NE(text.find("\nDT = 0.0012\n"), std::string::npos);
    // Two characters fewer for pad_vel, one more for n_ref; nothing of the old contents is left.
    EXPECT_EQ(text.size(), std::string(kDefaultText).size() - 1);
}

TEST(SeismicParametersWriter, UnwritablePathIsReportedAndNothingCreated) {
    TempDir dir;
    const std::string path = dir.file("missing/seisparams.txt");
    const std::string failure = write_seismic_parameters(SeismicParameters{}, path);
    EXPECT_EQ(failure.rfind(path + ": ", 0), 0u) << failure;
    EXPECT_GT(failure.size(), path.size() + 2);
}

TEST(SeismicParametersWriter, CommaLocaleStillWritesPoints) {
    CommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no locale with a decimal comma is installed or can be compiled here";
    }
    TempDir dir;
    const std::string path = dir.file("seisparams.txt");
    EXPECT_EQ(write_seismic_parameters(SeismicParameters{}, path), "");
    EXPECT_EQ(read_whole_file(path), kDefaultText);
    // And reading under the comma locale still takes "." as the decimal point.
    write_text_file(path, "DX = 12.5\n");
    SeismicParameters p;
    ASSERT_TRUE(read_seismic_parameters(p, path));
    EXPECT_DOUBLE_EQ(p.DX, 12.5);
}

TEST(SeismicParametersReader, MissingFileLeavesValuesAndReturnsFalse) {
    TempDir dir;
    SeismicParameters p;
    p.DX = 7.0;
    EXPECT_FALSE(read_seismic_parameters(p, dir.file("none.txt")));
    EXPECT_EQ(p.DX, 7.0);
}

TEST(SeismicParametersReader, RoundTripOfTheWrittenText) {
    TempDir dir;
    const std::string path = dir.file("seisparams.txt");
    SeismicParameters written;
    written.DX = 7.25;
    written.nt = 2048;
    written.add_noise2 = 1.0;
    written.bottom_dens = 2650.5;
    written.DT = 0.002f;
    ASSERT_EQ(write_seismic_parameters(written, path), "");
    SeismicParameters read;
    ASSERT_TRUE(read_seismic_parameters(read, path));
    EXPECT_EQ(seismic_parameters_text(read), seismic_parameters_text(written));
}

TEST(SeismicParametersReader, ModellingReferencesAndRoundedWidthOnlyWhenSet) {
    // The defaults (model_n_ref 1, lateral_fft exact) add no line, so default files keep their text.
    SeismicParameters p;
    EXPECT_EQ(seismic_parameters_text(p).find("model_n_ref"), std::string::npos);
    EXPECT_EQ(seismic_parameters_text(p).find("lateral_fft"), std::string::npos);
    p.model_n_ref = 5;
    p.smooth_lateral_fft = true;
    const std::string text = seismic_parameters_text(p);
    EXPECT_NE(text.find("model_n_ref = 5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("lateral_fft = smooth\n"), std::string::npos) << text;
    TempDir dir;
    const std::string path = dir.file("seisparams.txt");
    ASSERT_EQ(write_seismic_parameters(p, path), "");
    SeismicParameters read;
    ASSERT_TRUE(read_seismic_parameters(read, path));
    EXPECT_EQ(read.model_n_ref, 5);
    EXPECT_TRUE(read.smooth_lateral_fft);
    // "exact" clears the flag; an unknown word leaves it.
    apply_seismic_parameter_line(read, "lateral_fft = fast\n");
    EXPECT_TRUE(read.smooth_lateral_fft);
    apply_seismic_parameter_line(read, "lateral_fft = exact\n");
    EXPECT_FALSE(read.smooth_lateral_fft);
}

// The PSF keys follow the 17 only when one of them is not its default, so a file of defaults
// stays byte for byte what it was; a line end without a start writes only the end.
TEST(SeismicParametersWriter, PsfKeysFollowOnlyWhenNotDefault) {
    SeismicParameters p;
    EXPECT_TRUE(psf_parameters_default(p));
    EXPECT_EQ(seismic_parameters_text(p), kDefaultText);
    p.psf_max_dip = 30.0;
    EXPECT_EQ(seismic_parameters_text(p), std::string(kDefaultText) +
                                              "psf_max_dip = 30.00\npsf_dip_taper = 5.00\npsf_incidence = 0.00\n"
                                              "psf_n_vel = 5\n");
    p = SeismicParameters{};
    p.psf_line_end = 2500.0;
    EXPECT_EQ(seismic_parameters_text(p), std::string(kDefaultText) +
                                              "psf_max_dip = 45.00\npsf_dip_taper = 5.00\npsf_incidence = 0.00\n"
                                              "psf_n_vel = 5\npsf_line_end = 2500.00\n");
    TempDir dir;
    const std::string path = dir.file("seisparams.txt");
    p.psf_line_start = -300.0;
    p.psf_incidence = 12.5;
    p.psf_n_vel = 3;
    ASSERT_EQ(write_seismic_parameters(p, path), "");
    SeismicParameters read;
    ASSERT_TRUE(read_seismic_parameters(read, path));
    EXPECT_EQ(read.psf_line_start, -300.0);
    EXPECT_EQ(read.psf_line_end, 2500.0);
    EXPECT_EQ(read.psf_incidence, 12.5);
    EXPECT_EQ(read.psf_n_vel, 3);
    EXPECT_EQ(seismic_parameters_text(read), seismic_parameters_text(p));
}

struct ReaderCase {
    const char* name;
    const char* text;
    // Expected fields after reading onto the defaults.
    double DX, DZ, add_noise;
    int n_ref, nt;
    float DT;
};

class SeismicParametersReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(SeismicParametersReaderTable, AppliesTheLines) {
    const ReaderCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("seisparams.txt");
    write_text_file(path, c.text);
    SeismicParameters p;
    ASSERT_TRUE(read_seismic_parameters(p, path));
    EXPECT_DOUBLE_EQ(p.DX, c.DX);
    EXPECT_DOUBLE_EQ(p.DZ, c.DZ);
    EXPECT_DOUBLE_EQ(p.add_noise, c.add_noise);
    EXPECT_EQ(p.n_ref, c.n_ref);
    EXPECT_EQ(p.nt, c.nt);
    EXPECT_FLOAT_EQ(p.DT, c.DT);
}

const ReaderCase kReaderCases[] = {
    {"HeaderOnly", "# Seismic Parameters Configuration\n", 15, 15, 0, 5, 1000, 0.004f},
    {"NoBlanks", "DX=12.5\n", 12.5, 15, 0, 5, 1000, 0.004f},
    {"ExtraBlanksAndUnit", "DX   =   12.5 m\n", 12.5, 15, 0, 5, 1000, 0.004f},
    {"LowerCaseKeyIgnored", "dx = 12.5\n", 15, 15, 0, 5, 1000, 0.004f},
    {"TabBeforeEqualsIsPartOfKey", "DX\t= 12.5\n", 15, 15, 0, 5, 1000, 0.004f},
    {"LeadingTabIsWhiteSpace", "\tDX = 12.5\n", 12.5, 15, 0, 5, 1000, 0.004f},
    {"IntegersTruncateTowardZero", "nt = 999.9\nn_ref = -2.7\n", 15, 15, 0, -2, 999, 0.004f},
    {"FlagKeptAsDouble", "add_noise = 0.5\n", 15, 15, 0.5, 5, 1000, 0.004f},
    {"LastValueWins", "DZ = 10\nDZ = 20\n", 15, 20, 0, 5, 1000, 0.004f},
    {"IndentedHashIsNoComment", "  # DX = 3\n", 15, 15, 0, 5, 1000, 0.004f},
    {"HashLineSkipped", "#DX = 3\n", 15, 15, 0, 5, 1000, 0.004f},
    {"MissingNumberIgnored", "DX = abc\nDZ =\n", 15, 15, 0, 5, 1000, 0.004f},
    {"CarriageReturnLineEnds", "DX = 12.5\r\n\r\nDZ = 9\r\n", 12.5, 9, 0, 5, 1000, 0.004f},
    {"SinglePrecisionDT", "DT = 0.002\n", 15, 15, 0, 5, 1000, 0.002f},
    {"NoFinalLineFeed", "nt = 77", 15, 15, 0, 5, 77, 0.004f},
    {"UnknownKeysIgnored", "foo = 1\nDXX = 3\n", 15, 15, 0, 5, 1000, 0.004f},
    {"IntegerOutOfRangeIgnored", "nt = 1e12\n", 15, 15, 0, 5, 1000, 0.004f},
    {"DTBeyondFloatRangeIsInfinite", "DT = 1e300\n", 15, 15, 0, 5, 1000, std::numeric_limits<float>::infinity()},
};

INSTANTIATE_TEST_SUITE_P(Cases, SeismicParametersReaderTable, ::testing::ValuesIn(kReaderCases), CaseName());

TEST(SeismicParametersReader, LongLineIsOneLine) {
    TempDir dir;
    const std::string path = dir.file("seisparams.txt");
    // 300 blanks then a key: read as one line, the key still counts.
    write_text_file(path, std::string(300, ' ') + "DX = 4\n" + "DZ = 1" + std::string(300, '0') + "\n");
    SeismicParameters p;
    ASSERT_TRUE(read_seismic_parameters(p, path));
    EXPECT_DOUBLE_EQ(p.DX, 4.0);
    EXPECT_DOUBLE_EQ(p.DZ, 1e300);
}

} // namespace

// A key the reader does not know is still skipped, but named once with its line and the nearest
// known key: a key that differs only in case, a misspelt one, one spelt out in full.
TEST(SeismicParametersReader, UnknownKeysAreNamedWithTheNearestKnownOne) {
    TempDir dir;
    const std::string path = dir.file("p.txt");
    write_text_file(path,
                    "# Seismic Parameters Configuration\n"
                    "Dz = 10.00\n"
                    "DX = 12.00\r\n"
                    "\n"
                    "nosie_db2 = 3\n"
                    "pad_vel=2100\n"
                    "bottom_density = 2400\n");
    const std::vector<std::string> expected = {
        path + ":2: unknown key \"Dz\" is ignored, the default stays (did you mean \"DZ\"?)",
        path + ":5: unknown key \"nosie_db2\" is ignored, the default stays (did you mean \"noise_db2\"?)",
        path + ":7: unknown key \"bottom_density\" is ignored, the default stays (did you mean \"bottom_dens\"?)",
    };
    EXPECT_EQ(unknown_parameter_keys(path), expected);
    SeismicParameters p;
    ASSERT_TRUE(read_seismic_parameters(p, path));
    EXPECT_EQ(p.DZ, SeismicParameters{}.DZ);
    EXPECT_EQ(p.DX, 12.0);
    EXPECT_EQ(p.pad_vel, 2100.0);
    EXPECT_TRUE(unknown_parameter_keys(dir.file("none.txt")).empty());
}
