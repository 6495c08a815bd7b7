// Each example model as a user first meets it: loaded and exported by the viewer's import code with
// the default layer table, gridded by rastermodel and migrated by depthmig with the viewer's default
// parameters. Every grid must be finite and the migrated image must show continuous reflectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "exchange/element_model.h"
#include "exchange/grid_files.h"
#include "exchange/seismic_parameters.h"
#include "tests/support/file_test_support.h"
#include "model/dem_model.h"
#include "model/layer_table.h"

using namespace tessik;

namespace {

struct ExampleCase {
    int increment;    // number in the file name modelresults<N>.txt
    const char* name; // test name: the structure
};

const ExampleCase kExamples[] = {
    {65, "ReverseFault"},   {295, "NormalFaulting"}, {263, "SyntheticAntitheticGrowth"},
    {474, "InvertedFault"}, {317, "CalderaPipe"},    {475, "ThrustWedge"},
};

// Lowest mean correlation of neighbouring migrated traces over the structure's depth range.
constexpr double kMinCoherence = 0.8;

struct Extent {
    double xmin = 1e300, xmax = -1e300; // m
    double ymin = 1e300, ymax = -1e300; // m, positive upwards
    void include(double x, double y) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
};

// What the model itself holds: elements, rock layers and the extent of the layered elements.
struct ModelFigures {
    int elements = 0;
    int layers = 0;
    int lowest_layer = 0;
    int highest_layer = 0;
    Extent structure; // centres of the elements of layer 1 and above
};

ModelFigures model_figures(const DemModel& model) {
    ModelFigures f;
    f.elements = main_count(model);
    std::set<int> layers;
    for (int j = 1; j <= main_count(model); ++j) {
        const DemElement& e = model.main[static_cast<std::size_t>(j)];
        if (e.layer_id >= 1) {
            layers.insert(e.layer_id);
            f.structure.include(e.x, -e.y); // stored negated
        }
    }
    f.layers = static_cast<int>(layers.size());
    f.lowest_layer = layers.empty() ? 0 : *layers.begin();
    f.highest_layer = layers.empty() ? 0 : *layers.rbegin();
    return f;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Checks that a text matrix has rows lines of cols numbers, every one finite.
void expect_finite_text_grid(const std::string& path, int rows, int cols) {
    const std::string text = read_whole_file(path);
    ASSERT_FALSE(text.empty()) << path;
    int line_count = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        const char* p = line.c_str();
        int values = 0;
        for (;;) {
            char* next = nullptr;
            const double v = std::strtod(p, &next);
            if (next == p) {
                break;
            }
            ASSERT_TRUE(std::isfinite(v)) << path << " line " << line_count + 1 << " value " << values + 1;
            ++values;
            p = next;
        }
        ASSERT_EQ(values, cols) << path << " line " << line_count + 1;
        ++line_count;
        start = end + 1;
    }
    EXPECT_EQ(line_count, rows) << path;
}

// Reads a binary grid through its dimension file and checks its size and that it is finite.
std::vector<float> read_finite_binary_grid(const std::string& bin_path, const std::string& dim_path, GridDims& dims) {
    EXPECT_EQ(read_grid_dims(dim_path, dims), "");
    EXPECT_GT(dims.rows, 0) << dim_path;
    EXPECT_GT(dims.cols, 0) << dim_path;
    const std::string bytes = read_whole_file(bin_path);
    EXPECT_EQ(bytes.size(), 4u * std::size_t(dims.rows) * std::size_t(dims.cols)) << bin_path;
    std::vector<float> values = little_endian_floats(bytes);
    const auto bad = std::find_if(values.begin(), values.end(), [](float v) { return !std::isfinite(v); });
    EXPECT_EQ(bad, values.end()) << bin_path << " value " << (bad - values.begin());
    return values;
}

// Mean over neighbouring column pairs of the zero-lag normalised correlation over rows first..last;
// a pair with a silent trace counts as uncorrelated.
double mean_neighbour_correlation(const std::vector<float>& image, int cols, int first, int last) {
    double sum = 0.0;
    int pairs = 0;
    for (int c = 0; c + 1 < cols; ++c) {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int r = first; r <= last; ++r) {
            const double a = image[std::size_t(r) * std::size_t(cols) + std::size_t(c)];
            const double b = image[std::size_t(r) * std::size_t(cols) + std::size_t(c) + 1];
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }
        sum += aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
        ++pairs;
    }
    return pairs > 0 ? sum / pairs : 0.0;
}

class ExamplePipeline : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExamplePipeline, GivesFiniteGridsAndACoherentImage) {
    const ExampleCase& example = GetParam();
    TempDir work;
    const std::string dir = work.path + "/seismicprocessing/";
    std::filesystem::create_directories(dir);
    const std::string file_name = "modelresults" + std::to_string(example.increment) + ".txt";
    std::filesystem::copy_file(std::string(TESSIK_EXAMPLES_DIR) + "/" + file_name, dir + file_name);

    // The viewer's working directory: its default parameters and layer table, the model exported.
    DemModel model;
    StructureLimits limits;
    const SeismicParameters params;
    {
        ScopedWorkingDirectory in_work(work.path);
        ASSERT_EQ(write_seismic_parameters(params), "");
        ASSERT_EQ(save_layer_table(default_layer_table()), "");
        ASSERT_EQ(load_example_model(model, example.increment), "");
        ASSERT_EQ(export_element_model(model, example.increment + 1, limits), "");
    }
    const ModelFigures figures = model_figures(model);
    ASSERT_GT(figures.layers, 0);

    auto start = std::chrono::steady_clock::now();
    const int grid_code = run_program_in(RASTERMODEL_EXE, work.path, "seismicprocessing/rastermodel.log",
                                         "seismicprocessing/rastermodel.log");
    const double grid_seconds = seconds_since(start);
    ASSERT_EQ(grid_code, 0) << read_whole_file(dir + "rastermodel.log");
    start = std::chrono::steady_clock::now();
    const int mig_code =
        run_program_in(DEPTHMIG_EXE, work.path, "seismicprocessing/depthmig.log", "seismicprocessing/depthmig.log");
    const double mig_seconds = seconds_since(start);
    ASSERT_EQ(mig_code, 0) << read_whole_file(dir + "depthmig.log");

    // The gridding program's text matrices, all of the model grid's size.
    GridDims model_dims;
    read_finite_binary_grid(dir + "impedance.bin", dir + "seismic_dim2.txt", model_dims);
    GridDims convolved_dims;
    read_finite_binary_grid(dir + "reflect.bin", dir + "seismic_dim.txt", convolved_dims);
    EXPECT_EQ(convolved_dims.rows, model_dims.rows);
    EXPECT_EQ(convolved_dims.cols, model_dims.cols);
    for (const char* name :
         {"zp_matrixb.txt", "zp_matrix.txt", "impedance.txt", "velocity.txt", "reflectivity.txt", "reflect.txt"}) {
        expect_finite_text_grid(dir + name, model_dims.rows, model_dims.cols);
    }

    // The migration's binary grids.
    GridDims stack_dims;
    const std::vector<float> stack = read_finite_binary_grid(dir + "stack.bin", dir + "stack_dim.txt", stack_dims);
    EXPECT_EQ(stack_dims.rows, params.nt);
    EXPECT_EQ(stack_dims.cols, model_dims.cols);
    for (const auto& [bin, dim] : {std::pair{"velocity_crop.bin", "velocity_crop_dim.txt"},
                                   std::pair{"velocity_smoothed.bin", "velocity_smoothed_dim.txt"}}) {
        GridDims crop_dims;
        read_finite_binary_grid(dir + bin, dir + dim, crop_dims);
        EXPECT_EQ(crop_dims.cols, model_dims.cols) << bin;
    }
    GridDims image_dims;
    const std::vector<float> image =
        read_finite_binary_grid(dir + "migrated_image.bin", dir + "migrated_dim.txt", image_dims);
    ASSERT_EQ(image_dims.rows, model_dims.rows);
    ASSERT_EQ(image_dims.cols, model_dims.cols);
    ASSERT_EQ(image.size(), std::size_t(image_dims.rows) * std::size_t(image_dims.cols));

    // The depth rows of the structure: the gridding program's top row lies a tenth of the gridded
    // elements' height above the highest centre, and rows are DZ apart.
    ElementTable gridded;
    ASSERT_TRUE(read_element_table(dir + "modeltoseismic.txt", gridded));
    const auto [low, high] = std::minmax_element(gridded.y.begin(), gridded.y.end());
    const double grid_top = *high + 0.1 * (*high - *low);
    const int first_row = std::max(0, int(std::ceil((grid_top - figures.structure.ymax) / params.DZ)));
    const int last_row =
        std::min(image_dims.rows - 1, int(std::floor((grid_top - figures.structure.ymin) / params.DZ)));
    ASSERT_LT(first_row + 10, last_row);
    const double coherence = mean_neighbour_correlation(image, image_dims.cols, first_row, last_row);

    std::printf(
        "example figures: modelresults%d %s: %d elements, %d layers (%d to %d), structure x %.0f to %.0f m "
        "(%.2f km wide), y %.0f to %.0f m (%.2f km thick); grid %d x %d; rows %d to %d; rastermodel %.2f s, "
        "depthmig %.2f s; coherence %.3f\n",
        example.increment, example.name, figures.elements, figures.layers, figures.lowest_layer, figures.highest_layer,
        figures.structure.xmin, figures.structure.xmax, (figures.structure.xmax - figures.structure.xmin) / 1000.0,
        figures.structure.ymin, figures.structure.ymax, (figures.structure.ymax - figures.structure.ymin) / 1000.0,
        model_dims.rows, model_dims.cols, first_row, last_row, grid_seconds, mig_seconds, coherence);
    std::fflush(stdout);
    EXPECT_GT(coherence, kMinCoherence);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePipeline, ::testing::ValuesIn(kExamples), CaseName());

} // namespace
