// The parameter summary's exact text and the bitmap file's header and pixel order.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "exports/bmp_writer.h"
#include "exports/parameter_summary.h"

using namespace tessik;

namespace {

const char* const kExpectedDefaults =
    "========================================================\n"
    "                tessikseis PARAMETERS                   \n"
    "========================================================\n"
    "\n"
    "0. SEG-Y EXPORT SPECIFIC PARAMETERS\n"
    "--------------------------------------------------------\n"
    "SEG-Y Format Code:           5 (IEEE Float)\n"
    "\n"
    "Using standard/fast numerical calculations\n"
    "\n"
    "1. GRID SPECIFIC PARAMETERS\n"
    "--------------------------------------------------------\n"
    "Average DEM radius (m):      12.35\n"
    "Number of elements:          1234\n"
    "Grid Spacing DX:             15.00 m\n"
    "Grid Spacing DZ:             15.00 m\n"
    "Number of Time Samples (nt): 1000\n"
    "Sampling Interval (DT):      0.0040 s\n"
    "\n"
    "2. FORWARD MODELLING SPECIFIC PARAMETERS\n"
    "--------------------------------------------------------\n"
    "Dominant Frequency (f0):     25.00 Hz\n"
    "Top Pad Velocity:            2200.00 m/s\n"
    "Top Pad Density:             2000.00 kg/m\xC2\xB3\n"
    "Stack Time Display Cutoff:   2500.00 ms\n"
    "\n"
    "3. MIGRATION SPECIFIC PARAMETERS\n"
    "--------------------------------------------------------\n"
    "Number of Reference Velocities (n_ref): 5\n"
    "Number of Horizontal Grid Padding Traces (pad_x): 150\n"
    "\n"
    "4. NOISE SPECIFIC PARAMETERS\n"
    "--------------------------------------------------------\n"
    "Velocity Rrrors Flag:              0\n"
    "SNR (db):                    6.00\n"
    "Ambient Noise Flag:              0\n"
    "SNR (db):                    18.00\n"
    "Cell correlation length X:   3\n"
    "Cell correlation length Z:   1\n"
    "\n"
    "5. DEM LAYER TABLE\n"
    "--------------------------------------------------------\n"
    "Layer Index     Vp (m/s)        Density (kg/m\xC2\xB3)     \n"
    "--------------------------------------------------------\n"
    "1               2200.00         2100.00             \n"
    "7               3500.00         2500.00             \n"
    "========================================================\n";

SummarySettings default_settings() {
    SummarySettings s;
    s.mean_radius = 12.345;
    s.element_count = 1234;
    return s;
}

const LayerTable kTable = {{1, 2200.0, 2100.0}, {7, 3500.0, 2500.0}};

} // namespace

TEST(ParameterSummary, DefaultsGiveTheExactText) {
    EXPECT_EQ(format_parameter_summary(SeismicParameters{}, default_settings(), kTable), kExpectedDefaults);
}

// Every byte sequence of the summary is valid UTF-8 (no single-byte code-page characters), and
// the header of the layer table keeps its columns 20 characters wide.
TEST(ParameterSummary, TextIsValidUtf8) {
    const std::string text = format_parameter_summary(SeismicParameters{}, default_settings(), kTable);
    std::size_t i = 0, multibyte = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        ASSERT_NE(n, 0u) << "invalid lead byte at " << i;
        ASSERT_LE(i + n, text.size()) << "truncated sequence at " << i;
        for (std::size_t k = 1; k < n; ++k) {
            ASSERT_EQ(static_cast<unsigned char>(text[i + k]) >> 6, 0x2u) << "invalid continuation at " << i + k;
        }
        if (n > 1) {
            ++multibyte;
        }
        i += n;
    }
    EXPECT_EQ(multibyte, 2u) << "the two superscript threes";
    const std::size_t header = text.find("Layer Index");
    const std::string line = text.substr(header, text.find('\n', header) - header);
    EXPECT_EQ(line.size() - 1, 15u + 1 + 15 + 1 + 20) << "20 characters, 21 bytes in the last column";
}

TEST(ParameterSummary, FlagsFormatAndTruncatedLengths) {
    SeismicParameters p;
    p.V = 3.7;
    p.AP = -1.9;
    p.add_noise = 1.0;
    SummarySettings s = default_settings();
    s.segy_format = SegyFormat::ibm;
    s.high_precision = true;
    const std::string text = format_parameter_summary(p, s, {});
    EXPECT_NE(text.find("SEG-Y Format Code:           1 (IBM Float)\n"), std::string::npos);
    EXPECT_NE(text.find("\nUsing high-precision numerical calculations\n"), std::string::npos);
    EXPECT_NE(text.find("Velocity Rrrors Flag:              1\n"), std::string::npos);
    EXPECT_NE(text.find("Cell correlation length X:   3\n"), std::string::npos);
    EXPECT_NE(text.find("Cell correlation length Z:   -1\n"), std::string::npos);
}

// A frame shared by a sequence is stated after the grid's sampling; a model's own frame is not.
TEST(ParameterSummary, SharedFrameStatesTheDatum) {
    SummarySettings s = default_settings();
    const std::string own = format_parameter_summary(SeismicParameters{}, s, {});
    s.shared_frame = true;
    s.datum_elevation = 868.5;
    s.first_trace_x = 17.624;
    const std::string shared = format_parameter_summary(SeismicParameters{}, s, {});
    const std::string lines =
        "Sampling Interval (DT):      0.0040 s\n"
        "Depth Datum:                 depth 0 m at model elevation 868.50 m (frame of the sequence)\n"
        "First Trace:                 at model x 17.62 m (frame of the sequence)\n\n";
    EXPECT_NE(shared.find(lines), std::string::npos) << shared;
    EXPECT_EQ(own.find("Depth Datum"), std::string::npos);
}

TEST(ParameterSummary, CorrelationLengthsTruncatedAndSaturated) {
    const struct {
        double length;
        const char* shown;
    } cases[] = {{3.7, "3"},           {-1.9, "-1"},           {0.99, "0"},
                 {1e12, "2147483647"}, {-1e12, "-2147483648"}, {std::numeric_limits<double>::quiet_NaN(), "0"}};
    for (const auto& c : cases) {
        SeismicParameters p;
        p.V = c.length;
        p.AP = c.length;
        const std::string text = format_parameter_summary(p, default_settings(), {});
        EXPECT_NE(text.find(std::string("Cell correlation length X:   ") + c.shown + "\n"), std::string::npos)
            << c.length;
        EXPECT_NE(text.find(std::string("Cell correlation length Z:   ") + c.shown + "\n"), std::string::npos)
            << c.length;
    }
}

// A run that imaged with the PSF keeps the whole text above and closes with the PSF section.
TEST(ParameterSummary, PsfRunAppendsItsSettingsAndFigures) {
    const std::string settings_lines =
        "\n"
        "6. PSF IMAGING SPECIFIC PARAMETERS\n"
        "--------------------------------------------------------\n"
        "Maximum Illuminated Dip (psf_max_dip): 30.00 degrees\n"
        "Dip Taper (psf_dip_taper):   2.50 degrees\n"
        "Incidence Angle (psf_incidence): 20.00 degrees\n"
        "Number of Reference Velocities (psf_n_vel): 3\n";
    const struct {
        const char* name;
        bool line;
        std::vector<std::string> figures;
        std::string tail; // after the settings lines
    } cases[] = {
        {"cone alone, figures logged",
         false,
         {"Tuning thickness v sqrt(6) / (4 pi f0 cos(incidence)): 21.1 m",
          "PSF width at half maximum: lateral 31.2 m, vertical 14.6 m"},
         "Survey Line (psf_line_start, psf_line_end): none (the dip cone alone)\n\nResolution Figures:\n"
         "Tuning thickness v sqrt(6) / (4 pi f0 cos(incidence)): 21.1 m\n"
         "PSF width at half maximum: lateral 31.2 m, vertical 14.6 m\n"},
        {"survey line, no figures logged",
         true,
         {},
         "Survey Line (psf_line_start, psf_line_end): 100.00 to 2400.50 m\n\nResolution Figures:\n"
         "not logged by the PSF imaging\n"},
    };
    for (const auto& c : cases) {
        SeismicParameters p;
        p.psf_max_dip = 30.0;
        p.psf_dip_taper = 2.5;
        p.psf_incidence = 20.0;
        p.psf_n_vel = 3;
        if (c.line) {
            p.psf_line_start = 100.0;
            p.psf_line_end = 2400.5;
        }
        SummarySettings s = default_settings();
        s.psf_imaged = true;
        s.psf_figures = c.figures;
        const std::string text = format_parameter_summary(p, s, kTable);
        ASSERT_EQ(text.rfind(kExpectedDefaults, 0), 0u) << c.name << ": the text above the section changed";
        EXPECT_EQ(text.substr(std::string(kExpectedDefaults).size()),
                  settings_lines + c.tail + "========================================================\n")
            << c.name;
        s.psf_imaged = false;
        EXPECT_EQ(format_parameter_summary(p, s, kTable), kExpectedDefaults) << c.name << ": a run without the PSF";
    }
}

TEST(ParameterSummary, WritesUnderACommaLocaleWithPoints) {
    TempWorkDir dir;
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
    const std::string error = write_parameter_summary(SeismicParameters{}, default_settings(), kTable,
                                                      dir.file("Segyoutput/seismic_parameters_summary.txt"));
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(error, "");
    EXPECT_EQ(dir.read("Segyoutput/seismic_parameters_summary.txt"), kExpectedDefaults)
        << (comma ? "under a comma locale" : "no comma locale installed; C locale");
}

TEST(ParameterSummary, FailedWriteNamesTheFile) {
    TempWorkDir dir;
    dir.write("Segyoutput", "a file where the folder should be");
    const std::string error = write_parameter_summary(SeismicParameters{}, default_settings(), kTable,
                                                      dir.file("Segyoutput/seismic_parameters_summary.txt"));
    EXPECT_NE(error.find("seismic_parameters_summary.txt"), std::string::npos);
}

namespace {
std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) {
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    }
    return v;
}
} // namespace

TEST(BmpWriter, HeaderOfA1000By700Client) {
    std::vector<std::uint32_t> pixels(1000u * 700u, 0x00FF8040u);
    const std::string b = encode_bmp(pixels.data(), 1000, 700, 1000);
    ASSERT_EQ(b.size(), 54u + 2800000u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    const struct {
        std::size_t at;
        int bytes;
        std::uint32_t value;
    } fields[] = {{2, 4, 2800054}, {6, 2, 0},    {8, 2, 0},  {10, 4, 54}, {14, 4, 40},
                  {18, 4, 1000},   {22, 4, 700}, {26, 2, 1}, {28, 2, 32}, {30, 4, 0},
                  {34, 4, 0},      {38, 4, 0},   {42, 4, 0}, {46, 4, 0},  {50, 4, 0}};
    for (const auto& f : fields) {
        const std::uint32_t v = f.bytes == 4 ? le32(b, f.at) : le32(b, f.at) & 0xFFFFu;
        EXPECT_EQ(v, f.value) << "offset " << f.at;
    }
    EXPECT_EQ(static_cast<unsigned char>(b[54]), 0x40); // blue
    EXPECT_EQ(static_cast<unsigned char>(b[55]), 0x80); // green
    EXPECT_EQ(static_cast<unsigned char>(b[56]), 0xFF); // red
}

TEST(BmpWriter, RowsAreStoredBottomUpAndTheStrideIsHonoured) {
    // Two rows of two pixels with one padding word per row.
    const std::uint32_t pixels[6] = {0x000001u, 0x000002u, 0xDEADu, 0x000003u, 0x000004u, 0xBEEFu};
    const std::string b = encode_bmp(pixels, 2, 2, 3);
    ASSERT_EQ(b.size(), 54u + 16u);
    EXPECT_EQ(static_cast<unsigned char>(b[54]), 3) << "first stored row is the bottom row";
    EXPECT_EQ(static_cast<unsigned char>(b[58]), 4);
    EXPECT_EQ(static_cast<unsigned char>(b[62]), 1);
    EXPECT_EQ(static_cast<unsigned char>(b[66]), 2);
    EXPECT_EQ(b[57], '\0') << "the fourth byte is zero";
}

TEST(BmpWriter, RefusesEmptyAndOversizedImagesAndReportsFailedWrites) {
    TempWorkDir dir;
    const std::uint32_t one = 0;
    EXPECT_NE(write_bmp(dir.file("a.bmp"), &one, 0, 5, 0), "");
    EXPECT_NE(write_bmp(dir.file("a.bmp"), &one, 40000, 40000, 40000), "") << "file size beyond 32 bits";
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.bmp")));
    std::filesystem::create_directory(dir.file("dir.bmp"));
    EXPECT_NE(write_bmp(dir.file("dir.bmp"), &one, 1, 1, 1).find("dir.bmp"), std::string::npos);
}
