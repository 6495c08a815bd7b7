// The model results reader: accepted layouts, refused files that leave the model alone, the
// footwall companion and mean_radius.
#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/model/import_test_support.h"
#include "model/dem_model.h"

using namespace tessik;

namespace {

// Test names from the fixture file: "count_negative.txt" gives "count_negative".
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& param) {
    std::string name;
    // gtest allows only letters, digits and underscores in these names, and they must be unique
    // within a suite. Two fixtures that differ only after the first dot would therefore clash.
    for (const char* p = param.param.file; *p != '\0' && *p != '.'; ++p) {
        // The cast is needed because isalnum is undefined for a negative char.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

// Every accepted fixture holds the same three elements, written differently.
struct GoodCase {
    const char* file;
};

class GoodModelFile : public ::testing::TestWithParam<GoodCase> {};

// Elements are numbered from 1: entry 0 of model.main is a placeholder that main_count leaves out,
// so a count of 3 means entries 1 to 3. Every layout must give the same numbers, with y turned
// from upwards in the file to downwards in the model.
TEST_P(GoodModelFile, ReadsCountAndElementsWithYNegated) {
    DemModel model;
    const std::string path = import_fixture(GetParam().file);
    ASSERT_EQ(load_model_file(model, path), "");
    ASSERT_EQ(main_count(model), 3);
    EXPECT_DOUBLE_EQ(model.main[1].x, 10.5);
    EXPECT_DOUBLE_EQ(model.main[1].y, 20.25); // file gives -20.25, upwards
    EXPECT_DOUBLE_EQ(model.main[1].radius, 8.0);
    EXPECT_EQ(model.main[1].layer_id, 1);
    EXPECT_EQ(model.main[2].layer_id, -15);
    EXPECT_DOUBLE_EQ(model.main[3].x, 7.125);
    EXPECT_DOUBLE_EQ(model.main[3].y, 100.0);
    EXPECT_EQ(model.main[3].layer_id, 30);
    // The wall element of layer -15 stays out of the mean radius.
    EXPECT_DOUBLE_EQ(model.mean_radius, (8.0 + 9.0) / 2.0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, GoodModelFile,
                         ::testing::Values(GoodCase{"good.txt"}, GoodCase{"good_crlf.txt"},
                                           GoodCase{"good_one_stream.txt"}, GoodCase{"good_trailing_text.txt"},
                                           GoodCase{"good_bom.txt"}),
                         case_name<GoodCase>);

struct BadCase {
    const char* file;
    // Only a fragment is given, since the path before it depends on where the fixture lies.
    const char* reason; // part of the message after the file name
};

// Both tests of this suite run for each case, once through the chosen-file loader and once through
// the example loader.
class BadModelFile : public ::testing::TestWithParam<BadCase> {};

// A model holding a main file and a footwall, to see that nothing of it changes.
DemModel loaded_run1_model() {
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a model.
    DemModel model;
    EXPECT_EQ(load_model_file(model, import_fixture("run1/modelresults/modelresults7.txt")), "");
    EXPECT_TRUE(model.has_footwall);
    return model;
}

// Values are compared with == and no tolerance, because an untouched model is an exact copy. The
// counts are asserted first, as the loops index both models by the expected count. Of the footwall
// elements only x and layer are compared.
void expect_same_model(const DemModel& actual, const DemModel& expected) {
    ASSERT_EQ(main_count(actual), main_count(expected));
    ASSERT_EQ(footwall_count(actual), footwall_count(expected));
    for (int i = 1; i <= main_count(expected); ++i) {
        EXPECT_EQ(actual.main[i].x, expected.main[i].x);
        EXPECT_EQ(actual.main[i].y, expected.main[i].y);
        EXPECT_EQ(actual.main[i].radius, expected.main[i].radius);
        EXPECT_EQ(actual.main[i].layer_id, expected.main[i].layer_id);
    }
    for (int i = 1; i <= footwall_count(expected); ++i) {
        EXPECT_EQ(actual.footwall[i].x, expected.footwall[i].x);
        EXPECT_EQ(actual.footwall[i].layer_id, expected.footwall[i].layer_id);
    }
    EXPECT_EQ(actual.has_footwall, expected.has_footwall);
    EXPECT_EQ(actual.mean_radius, expected.mean_radius);
}

// Loading is all or nothing. The copy is taken after the first successful load, so elements,
// footwall, flag and mean radius must all survive the refused second load.
TEST_P(BadModelFile, ChosenFileIsRefusedWithReasonAndModelKept) {
    DemModel model = loaded_run1_model();
    const DemModel before = model;
    const std::string path = import_fixture(GetParam().file);
    const std::string error = load_model_file(model, path);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    expect_same_model(model, before);
}

// The example loader gets a number, not a path, and looks below the current directory. Each bad
// fixture is therefore copied under the name built for example 65.
TEST_P(BadModelFile, ExampleFileIsRefusedWithReasonAndModelKept) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("seismicprocessing").c_str(), 0755), 0);
    // The case "missing.txt" has no fixture to copy. The target then stays absent too, which gives
    // the very message the case expects.
    if (file_exists(import_fixture(GetParam().file))) {
        write_text_file(dir.file("seismicprocessing/modelresults65.txt"),
                        read_whole_file(import_fixture(GetParam().file)));
    }
    // Declared after dir, so it is destroyed before the temporary folder. The fixture loaded on
    // the next line is opened from the new directory, so import_fixture must give a path that does
    // not depend on it.
    const ScopedWorkingDirectory cwd(dir.path);
    DemModel model = loaded_run1_model();
    const DemModel before = model;
    const std::string error = load_example_model(model, 65);
    // The message shows the path as the loader built it, relative to the current directory, not
    // the absolute path of the temporary folder.
    EXPECT_EQ(error.rfind("./seismicprocessing/modelresults65.txt: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    expect_same_model(model, before);
}

// The limit of 500000 is itself allowed: that count passes the check and the file is refused only
// for ending after 1 element, while 500001 is refused by the count alone. Element numbers in the
// messages start at 1. A record cut short counts as not read, hence "2 of 3".
INSTANTIATE_TEST_SUITE_P(
    Faults, BadModelFile,
    ::testing::Values(BadCase{"missing.txt", "No such file or directory"}, BadCase{"empty.txt", "no element count"},
                      BadCase{"count_not_number.txt", "count \"three\" is not a whole number"},
                      BadCase{"count_negative.txt", "count -1 is below 0"},
                      BadCase{"count_above_limit.txt", "count 500001 is above 500000"},
                      BadCase{"count_at_limit_short.txt", "ends after 1 of 500000 elements"},
                      BadCase{"fewer_records.txt", "ends after 2 of 3 elements"},
                      BadCase{"last_record_short.txt", "ends after 2 of 3 elements"},
                      BadCase{"value_not_number.txt", "element 2: the y \"abc\" is not a finite number"},
                      BadCase{"value_decimal_comma.txt", "element 2: the radius \"12,5\""},
                      BadCase{"value_not_finite.txt", "element 2: the radius \"nan\""},
                      BadCase{"layer_two_signs.txt", "element 3: the layer \"+-3\" is not a whole number"},
                      BadCase{"layer_not_whole.txt", "element 3: the layer \"2.5\" is not a whole number"},
                      // Binary bytes end the reading at once (a device of zeros would never end).
                      BadCase{"nul_bytes.txt", "the file holds a NUL byte"},
                      // A long word is quoted by its first 40 characters only.
                      BadCase{
                          "value_word_too_long.txt",
                          "element 2: the x \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is not a finite number"}),
    case_name<BadCase>);

// On Linux a folder can be opened for reading and only the read fails, so it needs a check and a
// message of its own.
TEST(ModelReader, DirectoryIsRefusedSayingWhatItIs) {
    TempDir dir;
    DemModel model = loaded_run1_model();
    const DemModel before = model;
    EXPECT_EQ(load_model_file(model, dir.path), dir.path + ": is a folder, not a file");
    expect_same_model(model, before);
}

// A count of 0 is a valid file, unlike an empty one, and replaces the elements held before. With
// nothing to average, the mean radius falls back to 10 instead of dividing by zero.
TEST(ModelReader, CountZeroGivesEmptyModelAndDefaultMeanRadius) {
    DemModel model = loaded_run1_model();
    ASSERT_EQ(load_model_file(model, import_fixture("count_zero.txt")), "");
    EXPECT_EQ(main_count(model), 0);
    EXPECT_DOUBLE_EQ(model.mean_radius, 10.0);
}

// The fallback depends on the elements that count, not on the number of elements: there are two
// here, and averaging them would give 35.
TEST(ModelReader, MeanRadiusIsTenWhenOnlyWallElements) {
    TempDir dir;
    write_text_file(dir.file("walls.txt"), "2\n0 0 30 -15\n5 0 40 -15\n");
    DemModel model;
    ASSERT_EQ(load_model_file(model, dir.file("walls.txt")), "");
    EXPECT_DOUBLE_EQ(model.mean_radius, 10.0);
}

// Only layer -15 is left out; other negative layers count. The six radii sum to 60.5 and give
// about 10.08, while including the 20 m element would give 80.5 / 7 = 11.5.
TEST(ModelReader, MeanRadiusCountsPusherAndFootwallLayersButNotTheFootwallFile) {
    DemModel model;
    ASSERT_EQ(load_model_file(model, import_fixture("run1/modelresults/modelresults7.txt")), "");
    // Main radii except the one element of layer -15 (20 m); the footwall's 15 m discs do not count.
    EXPECT_DOUBLE_EQ(model.mean_radius, (10.0 + 12.5 + 9.0 + 11.0 + 8.0 + 10.0) / 6.0);
}

// The example loader replaces only the main elements. The two footwall elements of run1 stay
// beside the three new ones, whereas load_model_file sets the footwall anew on each successful
// load.
TEST(ModelReader, ExampleLoadLeavesFootwallAlone) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("seismicprocessing").c_str(), 0755), 0);
    write_text_file(dir.file("seismicprocessing/modelresults263.txt"), read_whole_file(import_fixture("good.txt")));
    EXPECT_EQ(example_model_path(263), "./seismicprocessing/modelresults263.txt");
    const ScopedWorkingDirectory cwd(dir.path);
    DemModel model = loaded_run1_model();
    ASSERT_EQ(load_example_model(model, 263), "");
    EXPECT_EQ(main_count(model), 3);
    EXPECT_EQ(footwall_count(model), 2);
    EXPECT_TRUE(model.has_footwall); // the caller clears it when it switches to an example
}

// The caller names only the results file. The reader derives run1/footwallposn/footwall7.txt from
// it and loads that as well, with elements numbered from 1 as in the main table.
TEST(FootwallCompanion, LoadsCompanionTwoLevelsUp) {
    DemModel model;
    ASSERT_EQ(load_model_file(model, import_fixture("run1/modelresults/modelresults7.txt")), "");
    ASSERT_TRUE(model.has_footwall);
    ASSERT_EQ(footwall_count(model), 2);
    EXPECT_DOUBLE_EQ(model.footwall[1].x, 500.0);
    EXPECT_DOUBLE_EQ(model.footwall[1].y, 400.0);
    EXPECT_EQ(model.footwall[1].layer_id, -1);
    EXPECT_EQ(model.footwall[2].layer_id, 3);
}

// An absent companion is no error. Starting from a model with a footwall shows that the old one is
// dropped, not carried over to the new run.
TEST(FootwallCompanion, MissingCompanionMeansNoFootwall) {
    DemModel model = loaded_run1_model();
    ASSERT_EQ(load_model_file(model, import_fixture("run3/modelresults/modelresults9.txt")), "");
    EXPECT_EQ(main_count(model), 2);
    EXPECT_FALSE(model.has_footwall);
    EXPECT_EQ(footwall_count(model), 0);
}

// A companion that exists must be complete. The message names the companion, not the file picked,
// and the model keeps its former main elements, so these may be replaced only once both files have
// been read.
TEST(FootwallCompanion, BadCompanionRefusesTheWholeLoad) {
    DemModel model = loaded_run1_model();
    const DemModel before = model;
    const std::string companion = import_fixture("run2/footwallposn/footwall8.txt");
    const std::string error = load_model_file(model, import_fixture("run2/modelresults/modelresults8.txt"));
    EXPECT_EQ(error, companion + ": the file ends after 2 of 3 elements");
    expect_same_model(model, before);
}

struct CompanionCase {
    const char* name;
    // The results file as the user would pick it; it need not exist, because only the text of the
    // path is worked on.
    const char* picked;
    const char* companion;
};

class CompanionPath : public ::testing::TestWithParam<CompanionCase> {};

// The path is built by dropping the file name and its folder, then adding "footwallposn/" and the
// converted name. For run1/modelresults/modelresults263.txt that leaves run1, and the name becomes
// footwall263.txt.
TEST_P(CompanionPath, FollowsTheRunFolderLayout) {
    EXPECT_EQ(footwall_companion_path(GetParam().picked), GetParam().companion);
}

// The marker "modelresults" has 12 characters, so a name of 11 or fewer cannot hold it. For the
// folder part, a bare name or "./" goes up to "..", the root stays the root, and doubled
// separators vanish where the path is cut. Backslashes are recognised as separators and kept in
// the part that remains, but the added part uses forward slashes.
INSTANTIATE_TEST_SUITE_P(
    Names, CompanionPath,
    ::testing::Values(
        CompanionCase{"RunFolder", "run1/modelresults/modelresults263.txt", "run1/footwallposn/footwall263.txt"},
        CompanionCase{"AbsoluteRunFolder", "/data/run1/modelresults/modelresults263.txt",
                      "/data/run1/footwallposn/footwall263.txt"},
        // 16 characters: only the marker is replaced.
        CompanionCase{"SixteenCharacters", "run1/modelresults/modelresults.txt", "run1/footwallposn/footwall.txt"},
        // 11 characters or fewer: used unchanged.
        CompanionCase{"ShortNameUnchanged", "run1/modelresults/results.txt", "run1/footwallposn/results.txt"},
        CompanionCase{"ElevenCharactersUnchanged", "run1/modelresults/abcdefghijk", "run1/footwallposn/abcdefghijk"},
        // Only the first occurrence, and only in the file name.
        CompanionCase{"FirstMarkerInNameOnly", "modelresults/x/modelresults_modelresults1.txt",
                      "modelresults/footwallposn/footwall_modelresults1.txt"},
        // A name exactly the marker.
        CompanionCase{"MarkerOnly", "run1/modelresults/modelresults", "run1/footwallposn/footwall"},
        CompanionCase{"BackslashSeparators", "a\\run1\\modelresults\\modelresults5.txt",
                      "a\\run1/footwallposn/footwall5.txt"},
        CompanionCase{"OneFolderDeep", "modelresults/modelresults5.txt", "footwallposn/footwall5.txt"},
        CompanionCase{"CurrentDirectory", "modelresults5.txt", "../footwallposn/footwall5.txt"},
        CompanionCase{"DotDirectory", "./modelresults5.txt", "../footwallposn/footwall5.txt"},
        CompanionCase{"ParentDirectory", "../modelresults5.txt", "../../footwallposn/footwall5.txt"},
        CompanionCase{"BelowRoot", "/modelresults/modelresults5.txt", "/footwallposn/footwall5.txt"},
        CompanionCase{"DoubledSeparators", "run1//modelresults//modelresults5.txt", "run1/footwallposn/footwall5.txt"}),
    CaseName());

} // namespace
