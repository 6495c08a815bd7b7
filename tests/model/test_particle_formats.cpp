// The particle file readers: every format and variant holds the particles of one model results file
// and must give its element table and, through the gridding, its velocity and impedance bytes;
// snapshots, detection, numbers and the refusals.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/seismic_parameters.h"
#include "model/dem_model.h"
#include "model/layer_table.h"
#include "model/particle_formats.h"
#include "rastermodel/gridding_run.h"
#include "tests/model/import_test_support.h"
#include "tests/support/temp_dir.h"

using namespace tessik;

namespace {

std::string particle_fixture(const std::string& name) { return import_fixture("particles/" + name); }

// The table each variant is measured against, read by the ordinary model results reader.
DemModel reference_model() {
    DemModel model;
    EXPECT_EQ(load_model_file(model, particle_fixture("reference_modelresults.txt")), "");
    return model;
}

// Positions and radii must match to the last bit, with no tolerance, even where a format stores
// diameters or scaled positions. The loop starts at 1 because entry 0 is a placeholder.
// layer_shift is added to the wanted layers, for snapshots that hold the same particles with every
// layer raised.
void expect_same_elements(const std::vector<DemElement>& got, const std::vector<DemElement>& want, int layer_shift,
                          const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 1; i < want.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << what << " element " << i;
        EXPECT_EQ(got[i].y, want[i].y) << what << " element " << i;
        EXPECT_EQ(got[i].radius, want[i].radius) << what << " element " << i;
        EXPECT_EQ(got[i].layer_id, want[i].layer_id + layer_shift) << what << " element " << i;
    }
}

struct VariantCase {
    const char* file;
    // What detection must answer from the file alone, before any import options are applied.
    DemFormat detected;
    ParticleImport import;
};

ParticleImport with_plane(SectionPlane plane) {
    ParticleImport import;
    import.plane = plane;
    return import;
}

// Options for a file whose lengths must be doubled and whose vertical axis must be reversed to
// give the reference elements.
ParticleImport scaled_and_flipped() {
    ParticleImport import;
    import.length_scale = 2.0;
    import.flip_vertical = true;
    return import;
}

// liggghts_3d.dump stands here twice, with the automatic plane and with xz chosen. Both must give
// the same elements, so the automatic choice for that file has to be xz.
const VariantCase kVariants[] = {
    {"lammps_custom.dump", DemFormat::lammps, {}},
    {"lammps_scaled.dump", DemFormat::lammps, {}},
    {"lammps_diameter_shuffled.dump", DemFormat::lammps, {}},
    {"liggghts_3d.dump", DemFormat::lammps, {}},
    {"liggghts_3d.dump", DemFormat::lammps, with_plane(SectionPlane::xz)},
    {"lammps_half_down.dump", DemFormat::lammps, scaled_and_flipped()},
    {"series/dump.100.txt", DemFormat::lammps, {}},
    {"yade_matid.txt", DemFormat::yade, {}},
    {"yade_attrs.txt", DemFormat::yade, {}},
    {"mercury_2d.data", DemFormat::mercury, {}},
    {"mercury_3d.data", DemFormat::mercury, {}},
    {"columns.csv", DemFormat::columns, {}},
    {"columns_blank.txt", DemFormat::columns, {}},
};

// The first snapshot of a fixture, read as the batch reads it.
std::string load_first_snapshot(DemModel& model, const std::string& path, const ParticleImport& import) {
    // Errors come on two levels: list_snapshots returns one when the file as a whole cannot be
    // listed, while a single bad snapshot carries its own in its entry.
    std::vector<SnapshotEntry> entries;
    const std::string error = list_snapshots(path, import, entries);
    if (!error.empty()) {
        return error;
    }
    // The first entry with an error is reported even if the snapshots before it are good, so a
    // file loads here only when all its snapshots are good.
    for (const SnapshotEntry& e : entries) {
        if (!e.error.empty()) {
            return e.error;
        }
    }
    // front() needs at least one entry, so this relies on a listing without an error never being
    // empty.
    return load_snapshot(model, path, import, entries.front());
}

// Detection is tested apart from loading, because the load gets the options of the case and finds
// the format again itself.
TEST(ParticleFormats, EveryVariantGivesTheElementsOfTheModelResultsFile) {
    const DemModel reference = reference_model();
    for (const VariantCase& c : kVariants) {
        DemFormat format = DemFormat::automatic;
        ASSERT_EQ(detect_dem_format(particle_fixture(c.file), format), "") << c.file;
        EXPECT_EQ(format, c.detected) << c.file;
        DemModel model;
        // Set beforehand so that the check below proves the loader clears it: a particle file
        // brings no footwall, and one left from an earlier model would not belong to it.
        model.has_footwall = true;
        ASSERT_EQ(load_first_snapshot(model, particle_fixture(c.file), c.import), "") << c.file;
        expect_same_elements(model.main, reference.main, 0, c.file);
        // Exact equality holds only if the radii are the same and are averaged in the same order,
        // which also covers a file whose atoms are shuffled.
        EXPECT_EQ(model.mean_radius, reference.mean_radius) << c.file;
        EXPECT_FALSE(model.has_footwall) << c.file;
        EXPECT_EQ(footwall_count(model), 0) << c.file;
    }
}

// The gridding program's velocity and impedance of a model, as file bytes.
struct GriddedModel {
    std::string velocity;
    std::string impedance;
};

// The order matters. The parameters and the layer table must be on disk before the export, which
// is handed the table's path, and all of them before the gridding runs on the folder. The gridding
// runs in this process, with its output caught in streams so that a failure can show it.
GriddedModel grid_model(const DemModel& model) {
    ProcessingDir work;
    EXPECT_EQ(write_seismic_parameters(SeismicParameters{}, work.file("seisparams.txt")), "");
    // The three layers have clearly different velocities and densities, so a particle given the
    // wrong layer changes the gridded values.
    const LayerTable table = {{1, 2500.0, 2200.0}, {2, 3200.0, 2450.0}, {3, 4100.0, 2650.0}};
    EXPECT_EQ(save_layer_table(table, work.file("implayers.txt")), "");
    StructureLimits limits;
    EXPECT_EQ(export_element_model(model, 1, limits, work.file("implayers.txt"), work.file("modeltoseismic.txt"),
                                   work.file("limits.txt")),
              "");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_rastermodel(work.dir.path, out, err), 0) << err.str();
    // Both files are read into the result before work goes out of scope, so the caller does not
    // depend on the working folder.
    return GriddedModel{read_whole_file(work.file("velocity.txt")), read_whole_file(work.file("impedance.txt"))};
}

// This goes beyond comparing elements: it takes each variant through export and gridding and
// compares the resulting files byte for byte.
TEST(ParticleFormats, EveryVariantGridsToTheBytesOfTheModelResultsFile) {
    const GriddedModel reference = grid_model(reference_model());
    // Guards against a comparison that passes because both sides are empty.
    ASSERT_GT(reference.velocity.size(), 100u);
    for (const VariantCase& c : kVariants) {
        DemModel model;
        ASSERT_EQ(load_first_snapshot(model, particle_fixture(c.file), c.import), "") << c.file;
        const GriddedModel gridded = grid_model(model);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole grid files; the
        // fixture's name is enough to find it.
        EXPECT_TRUE(gridded.velocity == reference.velocity) << c.file;
        EXPECT_TRUE(gridded.impedance == reference.impedance) << c.file;
    }
}

// The increment is the timestep of a dump. A MercuryDPM file with two time steps numbers them 0
// and 1, but one with a single time step gets -1, as do the formats that hold one state without a
// number.
TEST(ParticleFormats, SnapshotsOfAFileAreIncrementsInOrder) {
    struct Case {
        const char* file;
        std::vector<int> increments;
    };
    const Case cases[] = {
        {"lammps_two_snapshots.dump", {100, 200}},
        {"series/dump.200.txt", {200}},
        {"mercury_2d.data", {0, 1}},
        {"mercury_3d.data", {-1}},
        {"yade_matid.txt", {-1}},
        {"columns.csv", {-1}},
        {"reference_modelresults.txt", {-1}},
    };
    const DemModel reference = reference_model();
    for (const Case& c : cases) {
        std::vector<SnapshotEntry> entries;
        ASSERT_EQ(list_snapshots(particle_fixture(c.file), ParticleImport{}, entries), "") << c.file;
        ASSERT_EQ(entries.size(), c.increments.size()) << c.file;
        // The entries must come in file order; batch work that walks them relies on it.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].increment, c.increments[i]) << c.file;
            EXPECT_EQ(entries[i].error, "") << c.file;
        }
    }
    // The second snapshot of the file (every layer one higher) reads from its own place.
    std::vector<SnapshotEntry> entries;
    ASSERT_EQ(list_snapshots(particle_fixture("lammps_two_snapshots.dump"), ParticleImport{}, entries), "");
    DemModel model;
    // The particles are those of the first snapshot but with each layer one higher, so a load that
    // started at the top of the file would fail on the layers.
    ASSERT_EQ(load_snapshot(model, particle_fixture("lammps_two_snapshots.dump"), ParticleImport{}, entries[1]), "");
    expect_same_elements(model.main, reference.main, 1, "second snapshot");
    // The viewer's load takes the last snapshot.
    ASSERT_EQ(load_dem_file(model, particle_fixture("series/dump.200.txt"), ParticleImport{}), "");
    expect_same_elements(model.main, reference.main, 1, "viewer load");
}

// With the automatic format, a model results file must give what load_model_file gives, footwall
// companion included. The particle formats differ here, as they clear the footwall.
TEST(ParticleFormats, TheModelResultsFileKeepsItsReaderAndFootwall) {
    const std::string path = import_fixture("run1/modelresults/modelresults7.txt");
    DemModel native;
    ASSERT_EQ(load_model_file(native, path), "");
    DemModel model;
    ASSERT_EQ(load_dem_file(model, path, ParticleImport{}), "");
    EXPECT_TRUE(model.has_footwall);
    expect_same_elements(model.main, native.main, 0, "main");
    expect_same_elements(model.footwall, native.footwall, 0, "footwall");
}

// Numbers read as strtod reads them, also those beyond the exact short path.
TEST(ParticleFormats, NumbersConvertAsStrtodDoes) {
    // The hard cases sit at the edges of a double. 9007199254740993 is 2^53 + 1, halfway between
    // two doubles, and rounds to the even 9007199254740992. 10^22 is the largest power of ten a
    // double holds exactly, so 1e23 needs correct rounding. 4.9e-324 gives the smallest subnormal,
    // 2.2250738585072014e-308 the smallest normal and 1.7976931348623157e308 the largest finite
    // value. ".5" and "5." lack digits on one side of the point.
    const char* texts[] = {"0.1",
                           "-2.5e-3",
                           "+7",
                           "123456789012345678",
                           "0.30000000000000004",
                           "1e23",
                           "9007199254740993",
                           "4.9e-324",
                           "1.7976931348623157e308",
                           ".5",
                           "5.",
                           "2.2250738585072014e-308",
                           "1E-22",
                           "-0.000000000000000000000000125"};
    TempDir dir;
    // The header makes this a column file without a layer column, which is allowed. Each text
    // becomes the x of one row, with y 0 and radius 1.
    std::string text = "x y radius\n";
    for (const char* t : texts) {
        text += std::string(t) + " 0 1\n";
    }
    write_text_file(dir.file("numbers.txt"), text);
    DemModel model;
    ASSERT_EQ(load_dem_file(model, dir.file("numbers.txt"), ParticleImport{}), "");
    ASSERT_EQ(main_count(model), static_cast<int>(std::size(texts)));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        // Compared for equality, not nearness: a result one unit off in the last place is a
        // failure. Element i + 1 belongs to text i because entry 0 is a placeholder.
        EXPECT_EQ(model.main[i + 1].x, std::strtod(texts[i], nullptr)) << texts[i];
    }
}

struct RefusalCase {
    const char* name;
    const char* text;
    const char* expected; // the message after "<path>: "
    // This field and the next are set only by the cases that choose a layer column or force a
    // format; the others leave both out and take the defaults.
    const char* layer_column = "";
    DemFormat format = DemFormat::automatic;
};

#define LAMMPS_HEAD(step, n) "ITEM: TIMESTEP\n" step "\nITEM: NUMBER OF ATOMS\n" n "\n"
#define LAMMPS_BOX "ITEM: BOX BOUNDS pp pp pp\n0 10\n0 10\n0 10\n"
#define LAMMPS_ATOMS "ITEM: ATOMS id type x y z radius\n"

const RefusalCase kRefusals[] = {
    {"truncated snapshot", LAMMPS_HEAD("5", "3") LAMMPS_BOX LAMMPS_ATOMS "1 1 0 0 0 1\n",
     "timestep 5, line 10: the file ends after 1 of 3 atoms"},
    {"count above the lines", LAMMPS_HEAD("5", "2") LAMMPS_BOX LAMMPS_ATOMS "1 1 0 0 0 1\n" LAMMPS_HEAD("6", "0"),
     "timestep 5, line 11: the snapshot ends after 1 of 2 atoms"},
    {"count below the lines", LAMMPS_HEAD("5", "1") LAMMPS_BOX LAMMPS_ATOMS "1 1 0 0 0 1\n2 1 0 0 0 1\n",
     "timestep 5, line 11: more atom lines than the count 1"},
    {"missing radius", LAMMPS_HEAD("5", "1") LAMMPS_BOX "ITEM: ATOMS id type x y z\n1 1 0 0 0\n",
     "timestep 5, line 9: the atoms have no column radius or diameter"},
    {"missing positions", LAMMPS_HEAD("5", "1") LAMMPS_BOX "ITEM: ATOMS id type radius\n1 1 1\n",
     "timestep 5, line 9: the atoms have no positions (columns x y z, xu yu zu, xs ys zs or xsu ysu zsu)"},
    {"chosen layer column missing", LAMMPS_HEAD("5", "1") LAMMPS_BOX LAMMPS_ATOMS "1 1 0 0 0 1\n",
     "timestep 5, line 9: the layer column \"mol\" is missing", "mol"},
    {"non-finite value", LAMMPS_HEAD("5", "1") LAMMPS_BOX LAMMPS_ATOMS "1 1 nan 0 0 1\n",
     "timestep 5, line 10: the x \"nan\" is not a finite number"},
    {"radius zero", LAMMPS_HEAD("5", "1") LAMMPS_BOX LAMMPS_ATOMS "1 1 0 0 0 0\n",
     "timestep 5, line 10: the radius 0 is not above zero"},
    {"short atom line", LAMMPS_HEAD("5", "1") LAMMPS_BOX LAMMPS_ATOMS "1 1 0 0 1\n",
     "timestep 5, line 10: the line has 5 values, \"ITEM: ATOMS\" names 6"},
    {"layer the table cannot hold", LAMMPS_HEAD("5", "1") LAMMPS_BOX LAMMPS_ATOMS "1 201 0 0 0 1\n",
     "timestep 5, line 10: the type \"201\" is no layer the layer table holds (whole numbers from -15 to 200)"},
    {"tilted triclinic box",
     LAMMPS_HEAD("5", "1") "ITEM: BOX BOUNDS xy xz yz pp pp pp\n0 10 0.5\n0 10 0\n0 10 0\n" LAMMPS_ATOMS
                           "1 1 0 0 0 1\n",
     "timestep 5, line 8: the box is triclinic with a tilt (xy xz yz not all zero); only boxes without tilt are read"},
    {"scaled without box", LAMMPS_HEAD("5", "1") "ITEM: ATOMS id xs ys zs radius\n1 0 0 0 1\n",
     "timestep 5, line 5: scaled positions need \"ITEM: BOX BOUNDS\" before the atoms"},
    {"unknown item last", "ITEM: TIMESTEP\n100\nITEM: NUMBER OF IA",
     "timestep 100, line 3: the file ends before \"ITEM: ATOMS\""},
    {"timestep not a number", "ITEM: TIMESTEP\nlater\n",
     "line 2: the timestep \"later\" is not a whole number from 0 to 2147483647"},
    {"yade unknown layout", "#format x_y_z\n0 0 0 1\n",
     "line 1: the format \"x_y_z\" is not x_y_z_r, x_y_z_r_matId or x_y_z_r_attrs"},
    {"yade short line", "#format x_y_z_r_matId\n0 0 0 1 2\n0 0 1\n",
     "line 3: the line has 3 values, the format x_y_z_r_matId needs 5"},
    {"mercury count above the lines", "2 0 0 0 1 1\n0 0 0 0 1 0 0 1\n1 0 0 0 0 0\n0 0 0 0 1 0 0 1\n",
     "time step 0, line 3: the time step ends after 1 of 2 particles"},
    {"mercury short line", "1 0 0 0 0 1 1 1\n0 0 0 0 0 0 1 0 0 0 0 0 0\n",
     "time step 0, line 2: the line has 13 values, a 3-D particle line has 14"},
    {"columns without radius", "x,y,layer\n0,0,1\n", "line 1: the header names no column radius or diameter"},
    {"columns short line", "x y radius\n0 0 1\n0 1\n", "line 3: the line has 2 values, the header names 3"},
    {"columns layer not whole", "x y radius layer\n0 0 1 1.5\n",
     "line 2: the layer \"1.5\" is no layer the layer table holds (whole numbers from -15 to 200)"},
    {"columns forced on a dump", LAMMPS_HEAD("5", "0"), "line 1: the header names no column x", "", DemFormat::columns},
    {"unknown format", "hello world\n",
     "the file is none of the formats read (a model results file, a LAMMPS/LIGGGHTS dump, a YADE textExt export, a "
     "MercuryDPM .data file or a column file whose header names x)"},
};

// Each refusal names the file, the snapshot and the line, and leaves the model as it was (the first
// refused snapshot is the one read).
TEST(ParticleFormats, RefusalsNameTheFileSnapshotAndLine) {
    const DemModel reference = reference_model();
    TempDir dir;
    for (const RefusalCase& c : kRefusals) {
        // The same file is rewritten for each case, so no result may be kept from an earlier
        // reading of this path.
        const std::string path = dir.file("bad.txt");
        write_text_file(path, c.text);
        ParticleImport import;
        import.layer_column = c.layer_column;
        import.format = c.format;
        // A filled model is used, not an empty one, so that a partial load would be noticed.
        DemModel model = reference;
        // The whole message is compared, so any change of wording in the reader has to be made in
        // the table as well.
        EXPECT_EQ(load_first_snapshot(model, path, import), path + ": " + c.expected) << c.name;
        expect_same_elements(model.main, reference.main, 0, c.name);
    }
}

// A bad snapshot between good ones is listed with its error; the others still read.
TEST(ParticleFormats, ABadSnapshotLeavesTheOthersReadable) {
    TempDir dir;
    const std::string path = dir.file("run.dump");
    write_text_file(path, LAMMPS_HEAD("10", "1") LAMMPS_BOX LAMMPS_ATOMS "1 1 1 2 0 1\n"         //
                    LAMMPS_HEAD("20", "2") LAMMPS_BOX LAMMPS_ATOMS "1 1 1 2 0 -1\n2 1 0 0 0 1\n" //
                    LAMMPS_HEAD("30", "2") LAMMPS_BOX LAMMPS_ATOMS "1 1 1 2 0 1\n"               //
                    LAMMPS_HEAD("40", "2") LAMMPS_BOX LAMMPS_ATOMS "1 3 5 6 0 2\n2 3 7 8 0 2\n");
    std::vector<SnapshotEntry> entries;
    // The listing itself succeeds although two of the four snapshots are bad; their errors are
    // found only in the entries.
    ASSERT_EQ(list_snapshots(path, ParticleImport{}, entries), "");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].error, "");
    EXPECT_EQ(entries[1].error, path + ": timestep 20, line 20: the radius -1 is not above zero");
    EXPECT_EQ(entries[2].error, path + ": timestep 30, line 32: the snapshot ends after 1 of 2 atoms");
    EXPECT_EQ(entries[3].error, "");
    EXPECT_EQ(entries[3].increment, 40);
    DemModel model;
    ASSERT_EQ(load_snapshot(model, path, ParticleImport{}, entries[3]), "");
    ASSERT_EQ(main_count(model), 2);
    EXPECT_EQ(model.main[1].x, 5.0);
    // z is 0 for both atoms, so the section is x y, and the upward y of 6 is stored as -6.
    EXPECT_EQ(model.main[1].y, -6.0);
    EXPECT_EQ(model.main[1].radius, 2.0);
    EXPECT_EQ(model.main[1].layer_id, 3);
    // Loading a bad entry returns the error already listed for it and leaves the two elements of
    // the load before.
    EXPECT_EQ(load_snapshot(model, path, ParticleImport{}, entries[1]), entries[1].error);
    EXPECT_EQ(main_count(model), 2);
}

// A generated dump of several megabytes, so that its atom lines are read in many pieces over more
// than one buffer: columns shuffled, diameters instead of radii, blank and CRLF lines among them,
// and the elements it must give (every value as strtod reads its text).
struct LargeDump {
    std::string text;
    // Lines written so far over all snapshots; it must grow with text, because the line numbers
    // the tests expect are worked out from it.
    long long lines = 0;
    std::vector<std::vector<DemElement>> snapshots; // 1-based element tables
    std::vector<long long> atom_lines;              // line of each snapshot's first atom
};

// 1048576 + 4096 bytes, past the limit of 1048576 named in the overlong line message.
constexpr std::size_t kLongLine = (std::size_t{1} << 20) + 4096; // above the longest line read

// The byte offset of the line of atom index (from 0) of a snapshot whose first atom is on line first.
std::size_t find_atom_line(const std::string& text, long long first, int index) {
    const long long line = first + index + index / 1000;
    std::size_t at = 0;
    for (long long l = 1; l < line; ++l) {
        // The line asked for must exist: past the last newline find gives npos, and adding 1 would
        // wrap round to the start of the text.
        at = text.find('\n', at) + 1;
    }
    return at;
}

// z is 0 but for the atom varying_z (a 2-D run on x y; else 3-D on x z).
void add_large_snapshot(LargeDump& dump, int step, int atoms, int varying_z, double shift) {
    char line[256];
    // Each call must pass exactly one line with its newline, as the counter rises by one per call.
    auto add = [&](const std::string& text) {
        dump.text += text;
        ++dump.lines;
    };
    add("ITEM: TIMESTEP\n");
    add(std::to_string(step) + "\n");
    add("ITEM: NUMBER OF ATOMS\n");
    add(std::to_string(atoms) + "\n");
    add("ITEM: BOX BOUNDS pp pp pp\n");
    for (int a = 0; a < 3; ++a) {
        add("-1000 5000\n");
    }
    add("ITEM: ATOMS vx diameter z id y type x\n");
    dump.atom_lines.push_back(dump.lines + 1);
    // Starts with the placeholder entry 0, so that the table lines up with the 1-based one of a
    // loaded model.
    std::vector<DemElement> elements(1);
    for (int i = 0; i < atoms; ++i) {
        char x[32], y[32], z[32], d[32];
        // The numbers are first printed and later read back from these texts, because printing
        // rounds them: the expected element must come from what the file says, not from the
        // formula.
        std::snprintf(x, sizeof x, "%.6f", 0.137 * i + shift);
        std::snprintf(y, sizeof y, "%.7e", 3.3 * std::sin(i * 0.01) + 1000.0);
        std::snprintf(z, sizeof z, "%g", i == varying_z ? 12.5 : 0.0);
        std::snprintf(d, sizeof d, "%.4f", 1.0 + (i % 97) * 0.01);
        const int type = 1 + i % 7;
        // The order must match the column header written above. x comes last, so on every fifth
        // atom the carriage return follows directly on a number that is needed.
        std::snprintf(line, sizeof line, "%.3f %s %s %d %s %d %s%s", -0.5 * i, d, z, i + 1, y, type, x,
                      i % 5 == 0 ? "\r\n" : "\n");
        add(line);
        if (i % 1000 == 999) {
            add(" \t\n"); // a blank line among the atoms
        }
        // One atom with a z other than 0 makes the whole snapshot 3-D, and then each atom takes
        // its height from z. For the atoms with z 0 the negated value is -0.0, which still
        // compares equal to 0.0.
        const double vertical = varying_z >= 0 ? std::strtod(z, nullptr) : std::strtod(y, nullptr);
        elements.push_back(DemElement{std::strtod(x, nullptr), -vertical, std::strtod(d, nullptr) / 2.0, type});
    }
    dump.snapshots.push_back(elements);
}

// Both snapshots read as the careful line reader reads them, the third coordinate found to vary
// or not over the whole snapshot, whatever piece the one varying atom lies in.
TEST(ParticleFormats, LargeDumpsReadAsTheirTexts) {
    const int kAtoms = 45000;
    // Atom 44997 is nearly the last of 45000. A reader that chose the plane piece by piece would
    // take y as the height for the earlier pieces and fail on their elements.
    const struct {
        const char* name;
        int varying_z;
    } cases[] = {{"2-D run", -1}, {"3-D by the first atom", 0}, {"3-D by an atom of a late piece", kAtoms - 3}};
    TempDir dir;
    for (const auto& c : cases) {
        LargeDump dump;
        add_large_snapshot(dump, 100, kAtoms, c.varying_z, 0.0);
        // The x values are shifted by 7, so that reading the first snapshot in place of the second
        // would not go unnoticed.
        add_large_snapshot(dump, 200, kAtoms, c.varying_z, 7.0);
        const std::string path = dir.file("large.dump");
        write_text_file(path, dump.text);
        std::vector<SnapshotEntry> entries;
        ASSERT_EQ(list_snapshots(path, ParticleImport{}, entries), "") << c.name;
        ASSERT_EQ(entries.size(), 2u) << c.name;
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(entries[k].error, "") << c.name;
            DemModel model;
            ASSERT_EQ(load_snapshot(model, path, ParticleImport{}, entries[k]), "") << c.name;
            expect_same_elements(model.main, dump.snapshots[k], 0,
                                 std::string(c.name) + " snapshot " + std::to_string(k));
        }
    }
}

// A fault deep in a large snapshot is found on its line, and the snapshot after it still reads.
TEST(ParticleFormats, LargeDumpRefusalsNameTheirLine) {
    const int kAtoms = 45000;
    // Counted from 0, so exactly 41234 good atoms come before it, the number that the case with an
    // item among the atoms expects.
    const int kBad = 41234; // the atom whose line is spoiled, in a late piece
    // The replacement lines follow the shuffled header (vx, diameter, z, id, y, type, x), so a
    // second value of 0 is a diameter and gives radius 0. The case without a replacement line
    // lowers the count to 44991 instead, and the atom with index 44991 is then the first one too
    // many.
    const struct {
        const char* name;
        std::string line; // the bad atom's line; "" keeps it
        int count;        // the count the snapshot states
        const char* reason;
        int line_of_atom; // the atom whose line the message names
    } cases[] = {
        {"radius not above zero", "0 0 0 1 1 1 1\n", kAtoms, "the radius 0 is not above zero", kBad},
        {"short line", "0 2 0 1 1 1\n", kAtoms, "the line has 6 values, \"ITEM: ATOMS\" names 7", kBad},
        {"not a number", "0 2 0 1 1 1 1e\n", kAtoms, "the x \"1e\" is not a finite number", kBad},
        {"an item inside the atoms", "ITEM: TIMESTEP\n", kAtoms, "the snapshot ends after 41234 of 45000 atoms", kBad},
        {"more atom lines than the count", "", kAtoms - 9, "more atom lines than the count 44991", kAtoms - 9},
        {"overlong line", std::string(kLongLine, '7') + "\n", kAtoms, "the line is longer than 1048576 bytes", kBad},
    };
    TempDir dir;
    for (const auto& c : cases) {
        LargeDump first;
        add_large_snapshot(first, 100, kAtoms, 0, 0.0);
        const std::size_t at = find_atom_line(first.text, first.atom_lines[0], kBad);
        if (!c.line.empty()) {
            // Replaces the line together with its newline, so the lines after it keep their
            // numbers.
            first.text.replace(at, first.text.find('\n', at) + 1 - at, c.line);
        }
        const std::string head = "ITEM: NUMBER OF ATOMS\n" + std::to_string(kAtoms) + "\n";
        // The stated count is written anew for each case and changes nothing where it is still
        // 45000. The header text has to be found, since replace throws on npos.
        first.text.replace(first.text.find(head), head.size(),
                           "ITEM: NUMBER OF ATOMS\n" + std::to_string(c.count) + "\n");
        LargeDump second;
        // A small good snapshot behind the bad one shows that the reader finds its way to the next
        // head after each kind of error.
        add_large_snapshot(second, 200, 3, 0, 0.0);
        const std::string path = dir.file("large.dump");
        write_text_file(path, first.text + second.text);
        std::vector<SnapshotEntry> entries;
        ASSERT_EQ(list_snapshots(path, ParticleImport{}, entries), "") << c.name;
        // The same reckoning as in find_atom_line: atoms and blank lines before it, counted from
        // the first atom's line.
        const long long line = first.atom_lines[0] + c.line_of_atom + c.line_of_atom / 1000;
        // At least two, not exactly two: the "ITEM: TIMESTEP" put among the atoms may be listed as
        // a snapshot of its own. The checks below therefore take the first and the last entry.
        ASSERT_GE(entries.size(), 2u) << c.name;
        EXPECT_EQ(entries[0].error, path + ": timestep 100, line " + std::to_string(line) + ": " + c.reason) << c.name;
        EXPECT_EQ(entries.back().error, "") << c.name;
        EXPECT_EQ(entries.back().increment, 200) << c.name;
    }
}

// Names must match in full and in case, so "Mercury" is refused. Each parser writes its output
// only on success, which is why every refusal is followed by a look at the old value.
TEST(ParticleFormats, OptionTextsParseOrAreRefused) {
    DemFormat format = DemFormat::results;
    EXPECT_TRUE(parse_dem_format("mercury", format));
    EXPECT_EQ(format, DemFormat::mercury);
    EXPECT_FALSE(parse_dem_format("Mercury", format));
    EXPECT_EQ(format, DemFormat::mercury);
    // Each name given by dem_format_name must parse back to the same format; a format added to one
    // function and not the other would break this once it is listed here.
    for (DemFormat f : {DemFormat::automatic, DemFormat::results, DemFormat::lammps, DemFormat::yade,
                        DemFormat::mercury, DemFormat::columns}) {
        EXPECT_TRUE(parse_dem_format(dem_format_name(f), format));
        EXPECT_EQ(format, f);
    }
    SectionPlane plane = SectionPlane::automatic;
    EXPECT_TRUE(parse_section_plane("yz", plane));
    EXPECT_EQ(plane, SectionPlane::yz);
    // Only the plane names themselves count; the same two axes in the other order are refused.
    EXPECT_FALSE(parse_section_plane("zx", plane));
    double scale = 1.0;
    EXPECT_TRUE(parse_length_scale("0.001", scale));
    EXPECT_EQ(scale, 0.001);
    // A length scale must be one finite number above zero with nothing after it: 0 would collapse
    // the model to a point, and the unit in "2m" is not dropped silently.
    for (const char* bad : {"0", "-2", "inf", "nan", "2m", ""}) {
        EXPECT_FALSE(parse_length_scale(bad, scale)) << bad;
    }
    // Still the value from the accepted "0.001", after all the refusals.
    EXPECT_EQ(scale, 0.001);
}

} // namespace
