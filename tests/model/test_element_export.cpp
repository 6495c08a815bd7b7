// The element export: byte-exact files, layer values by slot, limits, and files that cannot be
// created.
#include <sys/stat.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/model/import_test_support.h"
#include "model/dem_model.h"
#include "model/layer_table.h"

using namespace tessik;

namespace {

// The run1 fixture: main elements of layers 1, 2, -15, 0, -14, 205 and -3, footwall elements of
// layers -1 and 3, and a layer file whose rows list layers 5, 3 and 1 in that order.
DemModel load_run1() {
    DemModel model;
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. After a failed load the calling test goes on with whatever the
    // model holds.
    EXPECT_EQ(load_model_file(model, import_fixture("run1/modelresults/modelresults7.txt")), "");
    return model;
}

TEST(ElementExport, WritesBothFilesByteExact) {
    TempDir dir;
    const DemModel model = load_run1();
    StructureLimits limits;
    ASSERT_EQ(export_element_model(model, 264, limits, import_fixture("run1/implayers.txt"),
                                   dir.file("modeltoseismic.txt"), dir.file("limits.txt")),
              "");
    // Walls (-15, -14) are left out, so ids 3 and 5 are missing; layers 0 and -3 take slot 1,
    // layer 205 the last slot (file rows fill slots 1-3, slot 200 keeps its default); the
    // footwall follows, numbered from 1, and y is upwards again as in the file.
    EXPECT_EQ(read_whole_file(dir.file("modeltoseismic.txt")),
              read_whole_file(import_fixture("run1/expected_modeltoseismic.txt")));
    EXPECT_EQ(read_whole_file(dir.file("limits.txt")), read_whole_file(import_fixture("run1/expected_limits.txt")));
    // Only layers 1 or more count: max y -50.5, min y -350, x 100.5 to 600, height 299.5.
    EXPECT_DOUBLE_EQ(limits.max_structure_y, -50.5 + 0.1 * 299.5);
    // The height of 299.5 widens the range by a tenth upwards and four tenths downwards: -50.5 +
    // 29.95 = -20.55 and -350 - 119.8 = -469.8. The x limits are not widened.
    EXPECT_DOUBLE_EQ(limits.min_structure_y, -350.0 - 0.4 * 299.5);
    EXPECT_DOUBLE_EQ(limits.min_structure_x, 100.5);
    EXPECT_DOUBLE_EQ(limits.max_structure_x, 600.0);
}

TEST(ElementExport, IgnoresFootwallOnceFlagIsCleared) {
    TempDir dir;
    DemModel model = load_run1();
    // The footwall elements stay in the model; the flag alone must keep them out of the file and
    // the limits.
    model.has_footwall = false;
    StructureLimits limits;
    ASSERT_EQ(export_element_model(model, 264, limits, import_fixture("run1/implayers.txt"),
                                   dir.file("modeltoseismic.txt"), dir.file("limits.txt")),
              "");
    const std::string text = read_whole_file(dir.file("modeltoseismic.txt"));
    // The leading newline ties the match to the start of a row: the footwall's row 1 at x 500 is
    // gone, while row 7 of the main elements is still there.
    EXPECT_EQ(text.find("\n1 500.000000"), std::string::npos);
    EXPECT_NE(text.find("\n7 -20.000000"), std::string::npos);
    // The 600 of the full export came from the footwall; the main elements reach only 400.
    EXPECT_DOUBLE_EQ(limits.max_structure_x, 400.0);
}

TEST(ElementExport, ModelWithoutCountingElementsGivesWidenedStartValues) {
    TempDir dir;
    DemModel model;
    // Neither element counts for the limits, as both layers are below 1. Layer 0 is still written
    // to the model file, with y turned from -7 to 7, while the wall of layer -15 is left out.
    model.main.push_back(DemElement{5.0, -7.0, 10.0, 0});
    model.main.push_back(DemElement{6.0, -8.0, 10.0, -15});
    StructureLimits limits;
    ASSERT_EQ(export_element_model(model, 1, limits, dir.file("no_layers.txt"), dir.file("modeltoseismic.txt"),
                                   dir.file("limits.txt")),
              "");
    // The numbers follow from start values that no element replaced: with a maximum y of -10000
    // and a minimum of 10000 the height is -20000, so -10000 - 2000 = -12000 and 10000 + 8000 =
    // 18000. The x values stay at their starts.
    EXPECT_EQ(read_whole_file(dir.file("limits.txt")),
              "max_structure_y -12000\nmin_structure_y 18000\nmin_structure_x 100000\nmax_structure_x -100000\n");
    // A missing layer file leaves the slot defaults: slot 1 has Vp 3000 and density 2700.
    EXPECT_EQ(read_whole_file(dir.file("modeltoseismic.txt")),
              "model_increment_number_1\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n"
              "1 5.000000 7.000000 10.000000 0 0.000000 2700.000000 3000.000000\n");
    // The caller's limits receive the same widened values as the file.
    EXPECT_DOUBLE_EQ(limits.max_structure_y, -12000.0);
}

TEST(ElementExport, EmptyModelWritesHeaderOnly) {
    TempDir dir;
    StructureLimits limits;
    // An empty model is no error: both files are written, and the increment number still appears
    // in the header.
    ASSERT_EQ(export_element_model(DemModel{}, 264, limits, dir.file("none.txt"), dir.file("modeltoseismic.txt"),
                                   dir.file("limits.txt")),
              "");
    EXPECT_EQ(read_whole_file(dir.file("modeltoseismic.txt")),
              "model_increment_number_264\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n");
    EXPECT_DOUBLE_EQ(limits.min_structure_y, 18000.0);
}

TEST(ElementExport, DefaultPathsAreInTheWorkingDirectory) {
    TempDir dir;
    // The folder and its layer table are made first because the default paths are relative and
    // lead into this folder.
    ASSERT_EQ(::mkdir(dir.file("seismicprocessing").c_str(), 0755), 0);
    ASSERT_EQ(save_layer_table(default_layer_table(), dir.file("seismicprocessing/implayers.txt")), "");
    // Declared after dir and so destroyed before it: the process leaves the directory before it is
    // removed.
    const ScopedWorkingDirectory cwd(dir.path);
    DemModel model;
    model.main.push_back(DemElement{1.0, -2.0, 10.0, 33});
    StructureLimits limits;
    // Called without paths, so the defaults decide where the layer table is read and where both
    // files go.
    ASSERT_EQ(export_element_model(model, 264, limits), "");
    // Layer 33 of the default table: Vp 3500, density 2500.
    EXPECT_NE(read_whole_file("./seismicprocessing/modeltoseismic.txt")
                  .find("1 1.000000 2.000000 10.000000 33 0.000000 2500.000000 3500.000000\n"),
              std::string::npos);
    EXPECT_TRUE(file_exists("./seismicprocessing/limits.txt"));
}

TEST(ElementExport, ModelFileThatCannotBeCreatedWritesNothing) {
    TempDir dir;
    const DemModel model = load_run1();
    StructureLimits limits;
    // A marker value that no element of the fixture gives, so any write to the limits on the
    // failing path would show.
    limits.max_structure_x = 42.0;
    const std::string model_path = dir.file("missing_dir/modeltoseismic.txt");
    const std::string error = export_element_model(model, 264, limits, import_fixture("run1/implayers.txt"), model_path,
                                                   dir.file("limits.txt"));
    // rfind with position 0 matches only at the start, so the error must begin with the path that
    // failed.
    EXPECT_EQ(error.rfind(model_path + ": ", 0), 0u) << error;
    // The limits path itself is writable, so its absence shows that the failure on the model file
    // stopped the export before this file.
    EXPECT_FALSE(file_exists(dir.file("limits.txt")));
    EXPECT_DOUBLE_EQ(limits.max_structure_x, 42.0); // previous limits stay
}

TEST(ElementExport, LimitsFileThatCannotBeCreatedLeavesModelFileAsItWas) {
    TempDir dir;
    // The model path can be written this time. Its old content must survive, so the export may not
    // replace it before it knows that the limits file can be created.
    write_text_file(dir.file("modeltoseismic.txt"), "previous export\n");
    const DemModel model = load_run1();
    StructureLimits limits;
    limits.min_structure_x = -42.0;
    const std::string limits_path = dir.file("missing_dir/limits.txt");
    const std::string error = export_element_model(model, 264, limits, import_fixture("run1/implayers.txt"),
                                                   dir.file("modeltoseismic.txt"), limits_path);
    EXPECT_EQ(error.rfind(limits_path + ": ", 0), 0u) << error;
    EXPECT_EQ(read_whole_file(dir.file("modeltoseismic.txt")), "previous export\n");
    // The caller's limits must stay unchanged when the second file fails, just as when the first
    // does.
    EXPECT_DOUBLE_EQ(limits.min_structure_x, -42.0);
}

// The viewer may run under a locale whose decimal point is a comma; the files keep ".".
TEST(ElementExport, FilesKeepDecimalPointsUnderACommaLocale) {
    // Held in an optional so that the locale object can be ended in the middle of the test, before
    // the results are compared.
    std::optional<CommaLocale> comma;
    comma.emplace();
    if (!comma->active()) {
        GTEST_SKIP() << "no locale with a decimal comma is available";
    }
    TempDir dir;
    const DemModel model = load_run1();
    StructureLimits limits;
    const std::string error = export_element_model(model, 264, limits, import_fixture("run1/implayers.txt"),
                                                   dir.file("modeltoseismic.txt"), dir.file("limits.txt"));
    LayerTable table = default_layer_table();
    // Results are only stored while the comma locale is active; they are asserted after the reset.
    const std::string table_error = save_layer_table(table, dir.file("implayers.txt"));
    LayerTable loaded;
    // Reading is tried under the comma locale too: a parser that follows the locale would stop at
    // the point and read 3100.5 as 3100.
    const bool table_loaded = load_layer_table(loaded, import_fixture("run1/implayers.txt"));
    comma.reset();
    ASSERT_TRUE(table_loaded);
    // Stops the test here if rows are missing, since loaded[1] below needs at least two.
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_DOUBLE_EQ(loaded[1].vp, 3100.5);
    ASSERT_EQ(error, "");
    ASSERT_EQ(table_error, "");
    EXPECT_EQ(read_whole_file(dir.file("modeltoseismic.txt")),
              read_whole_file(import_fixture("run1/expected_modeltoseismic.txt")));
    EXPECT_EQ(read_whole_file(dir.file("limits.txt")), read_whole_file(import_fixture("run1/expected_limits.txt")));
    // The saved default table is compared byte for byte as well, so a comma in any of its numbers
    // would show.
    EXPECT_EQ(read_whole_file(dir.file("implayers.txt")), read_whole_file(import_fixture("default_implayers.txt")));
}

} // namespace
