// The generated example models: read back by the model reader's rules, their size, layering and
// packing, the build's files equal to a fresh generation, and the committed user-style run.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/models/disc_packing.h"
#include "tools/models/example_models.h"

using namespace tessik;

namespace {

// Binary mode keeps the bytes exactly as on disk, which the byte-for-byte comparisons below depend
// on. A file that cannot be opened gives an empty string instead of an error.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads a model results file as the viewer does: "%d", then "%lf %lf %lf %d" per element; fails
// on a short file or on values that do not convert.
bool read_model_results(const std::string& path, std::vector<ModelElement>& out, std::string& trailing) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        return false;
    }
    int n = -1;
    // Starting n at -1 and requiring n >= 0 rejects a negative count. The "\n" in the format skips
    // any run of white space, so a file holding just "0\n" is consumed to its end.
    bool ok = std::fscanf(f, "%d\n", &n) == 1 && n >= 0;
    for (int i = 0; ok && i < n; ++i) {
        ModelElement e;
        ok = std::fscanf(f, "%lf %lf %lf %d\n", &e.x, &e.y, &e.radius, &e.layer) == 4;
        // Elements are appended and out is not cleared first, so callers pass an empty vector. The
        // element is stored even when its conversion failed, so the contents count only when the
        // function returns true.
        out.push_back(e);
    }
    trailing.clear();
    // Collects whatever follows the announced elements, from the first character that is not white
    // space. After a failed read the loop stops at once and trailing stays empty.
    for (int c = std::fgetc(f); ok && c != EOF; c = std::fgetc(f)) {
        trailing += static_cast<char>(c);
    }
    std::fclose(f);
    return ok;
}

std::string example_path(int increment) {
    return std::string(TESSIK_EXAMPLES_DIR) + "/modelresults" + std::to_string(increment) + ".txt";
}

// The increment ties everything together: it picks the file to read, the model to generate and the
// name of the test instance.
struct ExampleCase {
    int increment;
    const char* name;
    bool pusher;      // has a pusher wall (-14)
    bool rigid_block; // has a rigid basement (-1)
};

// The names are compared with those the generator gives its models, so they must match character
// for character. The two flags are checked both ways: false demands that the layer is absent.
const ExampleCase kCases[] = {
    {65, "Reverse Fault", true, true},
    {295, "Normal Faulting", false, true},
    {263, "Synthetic, Antithetic+Growth", false, false},
    {474, "Inverted Extensional Fault", true, false},
    {317, "Caldera/Pipe", false, true},
    {475, "Thrust Wedge", true, false},
};

class ExampleFile : public ::testing::TestWithParam<ExampleCase> {};

} // namespace

TEST_P(ExampleFile, ParsesWithSizeLayersAndExtentOfADemSection) {
    const ExampleCase c = GetParam();
    std::vector<ModelElement> els;
    std::string trailing;
    ASSERT_TRUE(read_model_results(example_path(c.increment), els, trailing)) << example_path(c.increment);
    EXPECT_EQ(trailing, "");
    EXPECT_GE(els.size(), 15000u);
    EXPECT_LE(els.size(), 40000u);

    std::map<int, int> counts;
    double min_x = 1e30, max_x = -1e30, min_y = 1e30, max_y = -1e30;
    for (const ModelElement& e : els) {
        ++counts[e.layer];
        // The extent below would hide a NaN, since std::min and std::max keep their first argument
        // when the comparison with NaN is false. The assertion therefore has to come first.
        ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y));
        // Walls are counted but exempt from the radius range and the extent. The rigid block still
        // has its radii checked and is dropped only by the next test, so the extent is that of the
        // sediments alone.
        if (e.layer == kBoxWallLayer || e.layer == kPusherLayer) {
            continue;
        }
        EXPECT_GE(e.radius, 8.0);
        EXPECT_LE(e.radius, 25.0);
        if (e.layer < 1) {
            continue;
        }
        min_x = std::min(min_x, e.x);
        max_x = std::max(max_x, e.x);
        min_y = std::min(min_y, e.y);
        max_y = std::max(max_y, e.y);
    }
    // The map is ordered by key, so its last entry is the highest layer number.
    const int top_layer = counts.rbegin()->first;
    EXPECT_GE(top_layer, 24);
    EXPECT_LE(top_layer, 32);
    // Indexing a layer that is not in the map inserts a zero count, so a gap in the numbering
    // fails here just as a nearly empty layer does.
    for (int k = 1; k <= top_layer; ++k) {
        EXPECT_GT(counts[k], 50) << "layer " << k;
    }
    for (const auto& [layer, n] : counts) {
        EXPECT_TRUE(layer >= 1 || layer == kBoxWallLayer || layer == kPusherLayer || layer == kRigidBlockLayer)
            << layer;
    }
    EXPECT_GT(counts[kBoxWallLayer], 0);
    // count() looks the layer up without inserting it; indexing would create the entry and make
    // the layer seem present.
    EXPECT_EQ(counts.count(kPusherLayer) > 0, c.pusher);
    EXPECT_EQ(counts.count(kRigidBlockLayer) > 0, c.rigid_block);
    EXPECT_GE(max_x - min_x, 8000.0);
    EXPECT_LE(max_x - min_x, 12000.0);
    EXPECT_GE(max_y - min_y, 2000.0);
    EXPECT_LE(max_y - min_y, 2500.0);
}

TEST_P(ExampleFile, LayersAreNumberedUpwardsFromTheBase) {
    // The left margin of every example lies outside its structure: there the layers lie flat and
    // count upwards from 1 at the base.
    std::vector<ModelElement> els;
    std::string trailing;
    ASSERT_TRUE(read_model_results(example_path(GetParam().increment), els, trailing));
    // Holds the sum of the heights and the number of elements per layer; a new entry starts at
    // zero for both.
    std::map<int, std::pair<double, int>> sums;
    for (const ModelElement& e : els) {
        if (e.layer >= 1 && e.x < 600.0) {
            sums[e.layer].first += e.y;
            ++sums[e.layer].second;
        }
    }
    ASSERT_GE(sums.size(), 20u);
    EXPECT_EQ(sums.begin()->first, 1);
    // The very low start lets the first layer pass the spacing check, whatever its height.
    double below = -1e30;
    int previous = 0;
    for (const auto& [layer, s] : sums) {
        const double mean = s.first / s.second;
        // With layers 1, 2 and 4 present, the check fails at 4 because previous is 2. The map's
        // order makes this comparison with the preceding entry sufficient.
        EXPECT_EQ(layer, previous + 1) << "a layer is missing at the margin";
        // Compares mean heights, so single discs may cross a layer boundary as long as the
        // averages rise by more than 40 from layer to layer.
        EXPECT_GT(mean, below + 40.0) << "layer " << layer;
        below = mean;
        previous = layer;
    }
}

TEST_P(ExampleFile, DiscsOverlapByAtMostAFewPerCentOfARadius) {
    std::vector<ModelElement> els;
    std::string trailing;
    ASSERT_TRUE(read_model_results(example_path(GetParam().increment), els, trailing));
    std::vector<Disc> discs;
    for (const ModelElement& e : els) {
        discs.push_back(Disc{e.x, e.y, e.radius});
    }
    // Overlap is measured against the smaller radius of a pair: two discs of radius 10 must
    // overlap by less than 0.3. Walls and rigid block take part too.
    EXPECT_LT(largest_relative_overlap(discs), 0.03);
}

TEST_P(ExampleFile, BuildOutputEqualsAFreshGenerationTwice) {
    const ExampleCase c = GetParam();
    const ExampleModel first = build_example_model(c.increment);
    // A second generation in the same process would differ if the first left any state behind that
    // affects the result.
    const ExampleModel second = build_example_model(c.increment);
    EXPECT_EQ(first.name, c.name);
    // The examples keep their rigid block in the main list; the user run puts it in a separate
    // footwall file.
    EXPECT_TRUE(first.footwall.empty());
    const std::string text = format_model_results(first.main);
    EXPECT_EQ(text, format_model_results(second.main));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files into the test
    // log.
    EXPECT_TRUE(text == read_file(example_path(c.increment))) << "the build wrote other bytes";
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExampleCase>& case_info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the readable names with spaces and slashes cannot serve;
                             // increment 65 becomes N65.
                             return "N" + std::to_string(case_info.param.increment);
                         });

TEST(UserRun, CommittedFilesAreWhatTheGeneratorWrites) {
    const ExampleModel m = build_example_model(kUserRunIncrement);
    const std::string dir = TESSIK_USER_RUN_DIR;
    EXPECT_TRUE(format_model_results(m.main) == read_file(dir + "/modelresults/modelresults120.txt"))
        << "regenerate with make_example_models --user-run examples/run1";
    EXPECT_TRUE(format_model_results(m.footwall) == read_file(dir + "/footwallposn/footwall120.txt"));
}

TEST(UserRun, FootwallCompanionHoldsTheRigidBlockOnly) {
    const std::string dir = TESSIK_USER_RUN_DIR;
    std::vector<ModelElement> main_els, foot_els;
    std::string trailing;
    ASSERT_TRUE(read_model_results(dir + "/modelresults/modelresults120.txt", main_els, trailing));
    ASSERT_TRUE(read_model_results(dir + "/footwallposn/footwall120.txt", foot_els, trailing));
    EXPECT_GT(foot_els.size(), 500u);
    std::set<int> foot_layers, main_layers;
    for (const ModelElement& e : foot_els) {
        foot_layers.insert(e.layer);
    }
    for (const ModelElement& e : main_els) {
        main_layers.insert(e.layer);
    }
    // Comparing whole sets proves both that the block is there and that nothing else is in the
    // file.
    EXPECT_EQ(foot_layers, std::set<int>{kRigidBlockLayer});
    EXPECT_EQ(main_layers.count(kRigidBlockLayer), 0u);
    EXPECT_EQ(main_layers.count(kBoxWallLayer), 1u);
    EXPECT_GT(*main_layers.rbegin(), 10);
    // The block and the sediments share the box without overlapping.
    std::vector<Disc> all;
    // Each file could pass the overlap limit alone while block and sediments ran into each other,
    // so both lists are measured as one packing.
    for (const auto* list : {&main_els, &foot_els}) {
        for (const ModelElement& e : *list) {
            all.push_back(Disc{e.x, e.y, e.radius});
        }
    }
    EXPECT_LT(largest_relative_overlap(all), 0.03);
}

TEST(ModelResultsText, FixedPointWithThreeDecimalsInAnyLocale) {
    // The values probe rounding: 24.9996 carries over to 25.000, -1.2345 must become -1.235, and
    // -0.0004 must become 0.000 without the minus sign that printf would keep.
    const std::vector<ModelElement> els{
        {1234.5678, -0.0004, 8.0, 3}, {-1.2345, 2250.0, 24.9996, -15}, {0.0005, -17.25, 12.5, -1}};
    const std::string expected =
        "3\n"
        "1234.568 0.000 8.000 3\n"
        "-1.235 2250.000 25.000 -15\n"
        "0.001 -17.250 12.500 -1\n";
    EXPECT_EQ(format_model_results(els), expected);
    // A locale with a decimal comma must not leak into the file.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
        EXPECT_EQ(format_model_results(els), expected);
        // The locale belongs to the whole process; left in place, it would change how fscanf reads
        // decimals in tests that run later.
        std::setlocale(LC_ALL, "C");
    }
    EXPECT_EQ(format_model_results({}), "0\n");
}

TEST(ExampleModels, UnknownIncrementGivesAnEmptyModel) {
    const ExampleModel m = build_example_model(64);
    // An increment of 0 marks the result as no model, so callers can tell it from a real one.
    EXPECT_EQ(m.increment, 0);
    EXPECT_TRUE(m.main.empty());
    EXPECT_EQ(example_increments(), (std::vector<int>{65, 295, 263, 474, 317, 475}));
}
