// The SEG-Y exports read back by independent readers: Debian's python3-segyio and the segyio-bin
// tools (segyio-catb, segyio-cath, segyio-catr).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

#include "exchange/grid_files.h"
#include "tests/support/temp_dir.h"
#include "exports/segy_writer.h"

using namespace tessik;

namespace {

// Runs a command; returns its output (standard error included), ok is set from its exit code.
std::string run(const std::string& command, bool* ok) {
    // Standard error is merged in, so a tool's complaint shows up in the assertion messages that
    // print the output.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
        out += buffer;
    }
    // The -1 stands in for a pipe that could not be opened, so ok turns false. Otherwise pclose
    // gives the wait status, which is 0 only when the command ended normally with exit code 0.
    const int status = pipe ? pclose(pipe) : -1;
    *ok = status == 0;
    return out;
}

// Writes a grid and its dimension file with values that change along both rows and columns, so a
// swapped axis or a shifted trace shows up in the comparison. The ASSERT leaves only this helper;
// the calling test goes on.
void write_grid(const TempWorkDir& dir, const char* bin, const char* dim, int rows, int cols) {
    std::vector<double> g(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Row by row storage: sample r of trace c lies at r * cols + c, so with 11 traces
            // sample 1 of trace 2 (both from 0) is element 13.
            g[static_cast<std::size_t>(r * cols + c)] = std::sin(0.3 * r + 0.7 * c) * 1000.0 + 0.001 * c;
        }
    }
    ASSERT_EQ(write_float_grid(dir.file(bin), dir.file(dim), GridView<double>(g.data(), rows, cols)), "");
}

// Shared by the grids, the expected headers and the checker's arguments, so the three can't drift
// apart.
constexpr int kTraces = 11;

// One export of the fixture run below: its files, size, interval and section.
struct ExportCase {
    // The interval is the integer the header holds: step times 1000 for depth (10 m gives 10000
    // mm) and times 1000000 for time (0.004 s gives 4000 us). Both have to be changed together.
    const char* segy;
    const char* grid;
    int rows;
    int interval;
    float step;
    SegyDomain domain;
    const char* product;
};

// Sizes and steps here must agree with the grids and parameters of export_fixture_run. The
// impedance export takes its samples from velocity_crop.bin.
const ExportCase kExports[] = {
    {"Segyoutput/tessik_migrated.segy", "seismicprocessing/migrated_image.bin", 37, 10000, 10.0f, SegyDomain::depth,
     "DEPTH-MIGRATED IMAGE (PSPI)"},
    {"Segyoutput/tessik_stack.segy", "seismicprocessing/stack.bin", 50, 4000, 0.004f, SegyDomain::time,
     "ZERO-OFFSET STACK (EXPLODING REFLECTOR)"},
    {"Segyoutput/tessik_impedance.segy", "seismicprocessing/velocity_crop.bin", 37, 10000, 10.0f, SegyDomain::depth,
     "ACOUSTIC IMPEDANCE MODEL"},
    {"Segyoutput/tessik_smoothedvel.segy", "seismicprocessing/velocity_smoothed.bin", 37, 10000, 10.0f,
     SegyDomain::depth, "SMOOTHED MIGRATION VELOCITY (M/S)"},
};

constexpr double kDx = 12.5; // a spacing with centimetres, so the coordinate scalar matters

// Writes the four result grids and exports them in the given layout and format.
void export_fixture_run(const TempWorkDir& dir, SegyLayout layout, SegyFormat format) {
    std::filesystem::create_directories(dir.file("seismicprocessing"));
    write_grid(dir, "seismicprocessing/migrated_image.bin", "seismicprocessing/migrated_dim.txt", 37, kTraces);
    write_grid(dir, "seismicprocessing/stack.bin", "seismicprocessing/stack_dim.txt", 50, kTraces);
    write_grid(dir, "seismicprocessing/velocity_crop.bin", "seismicprocessing/velocity_crop_dim.txt", 37, kTraces);
    write_grid(dir, "seismicprocessing/velocity_smoothed.bin", "seismicprocessing/velocity_smoothed_dim.txt", 37,
               kTraces);
    SeismicParameters p;
    // DZ matches the 10 m step of the depth rows in the table. DT is not set, so the 4000 us
    // expected of the stack rests on the default of SeismicParameters.
    p.DZ = 10.0;
    p.DX = kDx;
    SegyDescription about;
    about.model = "./seismicprocessing/modelresults65.txt";
    about.increment = 65;
    // No PSF grid is written in this fixture. A missing grid leads to a note and not to a failure,
    // so the list of failures is still expected to be empty.
    ASSERT_TRUE(export_segy_results(p, format, dir.path, layout, about).failures.empty());
}

// The 3200 characters the text header of an export was made from.
std::string expected_text(const ExportCase& e, SegyLayout layout, SegyFormat format) {
    // The specified header follows from sizes, domain and format alone; the standard one also
    // names product, model, increment and spacing, so it needs a whole section.
    if (layout == SegyLayout::specified) {
        return segy_text_header(kTraces, e.rows, e.domain, format);
    }
    SegySection s;
    // The text header reads only the sizes of the view, so no samples are needed behind it.
    s.grid = GridView<float>(nullptr, static_cast<std::size_t>(e.rows), kTraces);
    s.step = e.step;
    s.domain = e.domain;
    s.format = format;
    s.layout = layout;
    s.about.product = e.product;
    s.about.model = "./seismicprocessing/modelresults65.txt";
    s.about.increment = 65;
    s.about.dx = kDx;
    return segy_standard_text_header(s);
}

bool have_python() { return std::filesystem::exists("/usr/bin/python3"); }

} // namespace

class SegyioReadBack : public testing::TestWithParam<std::tuple<SegyLayout, SegyFormat>> {};

// Runs once per pair of layout and format. For each export the checker gets the file, the grid it
// came from and the cards it should carry.
TEST_P(SegyioReadBack, EveryExportMatchesItsGridAndItsCards) {
    if (!have_python()) {
        GTEST_SKIP() << "no /usr/bin/python3";
    }
    const SegyLayout layout = std::get<0>(GetParam());
    const SegyFormat format = std::get<1>(GetParam());
    TempWorkDir dir;
    export_fixture_run(dir, layout, format);
    for (const ExportCase& e : kExports) {
        // The same cards.txt is rewritten for each export, so it must be written before the
        // checker starts in that round.
        dir.write("cards.txt", expected_text(e, layout, format));
        bool ok = false;
        // The checker takes its arguments by position, so this order is part of the contract with
        // the script. The spacing is passed as 12.500000, the way std::to_string prints it.
        const std::string command = std::string("/usr/bin/python3 ") + TESSIK_EXPORTS_DATA_DIR + "/check_segy.py " +
                                    dir.file(e.segy) + " " + dir.file(e.grid) + " " + std::to_string(e.rows) + " " +
                                    std::to_string(kTraces) + " " + std::to_string(e.interval) + " " +
                                    std::to_string(segy_format_code(format)) + " " + segy_layout_name(layout) + " " +
                                    dir.file("cards.txt") + " " + std::to_string(kDx);
        const std::string out = run(command, &ok);
        EXPECT_TRUE(ok) << e.segy << ": " << out;
    }
}

// Two layouts times two formats give four instances, with names such as specified_code5 and
// standard_code1.
INSTANTIATE_TEST_SUITE_P(LayoutsAndFormats, SegyioReadBack,
                         testing::Combine(testing::Values(SegyLayout::specified, SegyLayout::standard),
                                          testing::Values(SegyFormat::ieee, SegyFormat::ibm)),
                         [](const testing::TestParamInfo<std::tuple<SegyLayout, SegyFormat>>& case_info) {
                             return std::string(segy_layout_name(std::get<0>(case_info.param))) + "_code" +
                                    std::to_string(segy_format_code(std::get<1>(case_info.param)));
                         });

namespace {

// "name<TAB>value" lines of segyio-catb and segyio-catr -n.
std::map<std::string, long> fields_of(const std::string& listing) {
    std::map<std::string, long> fields;
    std::istringstream in(listing);
    std::string name;
    long value = 0;
    // Reading stops at the first pair that is not a word followed by a number. A name listed twice
    // would keep its last value.
    while (in >> name >> value) {
        fields[name] = value;
    }
    return fields;
}

bool have_tools() {
    return std::filesystem::exists("/usr/bin/segyio-catb") && std::filesystem::exists("/usr/bin/segyio-cath") &&
           std::filesystem::exists("/usr/bin/segyio-catr");
}

} // namespace

class SegyioTools : public testing::TestWithParam<SegyFormat> {};

// segyio-catb -n lists every non-zero binary header field, so the map must match exactly.
TEST_P(SegyioTools, StandardFilesShowTheirHeaders) {
    if (!have_tools()) {
        GTEST_SKIP() << "no segyio-bin tools";
    }
    const SegyFormat format = GetParam();
    TempWorkDir dir;
    export_fixture_run(dir, SegyLayout::standard, format);
    for (const ExportCase& e : kExports) {
        SCOPED_TRACE(e.segy);
        bool ok = false;
        const std::string binary = run("/usr/bin/segyio-catb -n " + dir.file(e.segy), &ok);
        ASSERT_TRUE(ok) << binary;
        // The revision 1.0 is stored as 0x0100, hence 256. Fields that are zero, such as the count
        // of extended text headers, don't appear in the listing and so must not be in this map.
        const std::map<std::string, long> expected_binary = {
            {"lino", 1}, {"ntrpr", 1}, {"hdt", e.interval}, {"hns", e.rows}, {"format", segy_format_code(format)},
            {"fold", 1}, {"tsort", 4}, {"mfeet", 1},        {"rev", 256},    {"trflag", 1},
        };
        EXPECT_EQ(fields_of(binary), expected_binary) << binary;

        const std::string text = run("/usr/bin/segyio-cath " + dir.file(e.segy), &ok);
        ASSERT_TRUE(ok) << text;
        const std::string cards = expected_text(e, SegyLayout::standard, format);
        std::string lines;
        for (int k = 0; k < 40; ++k) {
            // The tool prints one card per line, so each 80-character card takes 81 characters
            // with its newline, and card 40 starts at 39 * 81.
            lines += cards.substr(static_cast<std::size_t>(k) * 80, 80) + "\n";
        }
        EXPECT_EQ(text, lines);
        EXPECT_EQ(text.substr(0, 4), "C01 ");
        EXPECT_EQ(text.substr(39 * 81, 22), "C40 END TEXTUAL HEADER");

        // Trace 3: 1-based numbers, position 2 * 12.5 m in centimetres with scalar -100.
        const std::string trace = run("/usr/bin/segyio-catr -n -t 3 " + dir.file(e.segy), &ok);
        ASSERT_TRUE(ok) << trace;
        // The y coordinates are zero in this fixture, so the listing leaves them out and the map
        // has no entry for them.
        const std::map<std::string, long> expected_trace = {
            {"tracl", 3}, {"tracr", 3}, {"fldr", 3},   {"tracf", 1},   {"cdp", 3},         {"cdpt", 1},
            {"trid", 1},  {"nvs", 1},   {"nhs", 1},    {"duse", 1},    {"scalel", 1},      {"scalco", -100},
            {"sx", 2500}, {"gx", 2500}, {"counit", 1}, {"ns", e.rows}, {"dt", e.interval}, {"cdpx", 2500},
            {"iline", 1}, {"xline", 3}, {"sp", 3},     {"scalsp", 1},
        };
        EXPECT_EQ(fields_of(trace), expected_trace) << trace;
    }
}

// No name generator is given, so gtest numbers the two instances 0 and 1.
INSTANTIATE_TEST_SUITE_P(Formats, SegyioTools, testing::Values(SegyFormat::ieee, SegyFormat::ibm));
