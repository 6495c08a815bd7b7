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
#include "exchange/parameter_ranges.h"
#include "exchange/seismic_parameters.h"
#include "tests/support/file_test_support.h"
#include "model/dem_model.h"
#include "model/layer_table.h"

using namespace tessik;

namespace {

struct ExampleCase {
    int increment;       // number in the file name modelresults<N>.txt
    const char* name;    // test name: the structure
    int model_n_ref = 1; // reference velocities of the modelling
};

const ExampleCase kExamples[] = {
    {65, "ReverseFault"},
    {295, "NormalFaulting"},
    {263, "SyntheticAntitheticGrowth"},
    {474, "InvertedFault"},
    {317, "CalderaPipe"},
    {475, "ThrustWedge"},
    {475, "ThrustWedgeModelledWithFiveReferenceVelocities", 5},
};

// Least ratio of the mean image energy per row above the model base (the deepest impedance
// contrast) to that below it (from 8 rows under the base to the tapered bottom rows), dB. Energy
// there is what the modelling or the migration put where no reflector is.
constexpr double kMinBaseSeparationDb = 25.0;

double base_separation_db(const std::vector<float>& image, const std::vector<float>& impedance, int rows, int cols) {
    int base = 0;
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double a = impedance[std::size_t(r) * cols + c];
            const double b = impedance[std::size_t(r + 1) * cols + c];
            if (std::fabs(b - a) > 1e-3 * (a + b)) {
                base = r;
            }
        }
    }
    const int last = rows - int(rows * 0.05);
    const auto mean_energy = [&](int first, int end) {
        double sum = 0.0;
        for (std::size_t i = std::size_t(first) * cols; i < std::size_t(end) * cols; ++i) {
            sum += double(image[i]) * double(image[i]);
        }
        return sum / double(end - first);
    };
    if (base + 8 >= last) {
        return 1e300; // no rows below the base
    }
    return 10.0 * std::log10(mean_energy(0, base + 1) / mean_energy(base + 8, last));
}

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
    SeismicParameters params;
    params.model_n_ref = example.model_n_ref;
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
    const std::vector<float> impedance =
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
    const double separation = base_separation_db(image, impedance, image_dims.rows, image_dims.cols);

    std::printf(
        "example figures: modelresults%d %s: %d elements, %d layers (%d to %d), structure x %.0f to %.0f m "
        "(%.2f km wide), y %.0f to %.0f m (%.2f km thick); grid %d x %d; rows %d to %d; rastermodel %.2f s, "
        "depthmig %.2f s; coherence %.3f; %.1f dB less energy below the model base\n",
        example.increment, example.name, figures.elements, figures.layers, figures.lowest_layer, figures.highest_layer,
        figures.structure.xmin, figures.structure.xmax, (figures.structure.xmax - figures.structure.xmin) / 1000.0,
        figures.structure.ymin, figures.structure.ymax, (figures.structure.ymax - figures.structure.ymin) / 1000.0,
        model_dims.rows, model_dims.cols, first_row, last_row, grid_seconds, mig_seconds, coherence, separation);
    std::fflush(stdout);
    EXPECT_GT(coherence, kMinCoherence);
    EXPECT_GE(separation, kMinBaseSeparationDb);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePipeline, ::testing::ValuesIn(kExamples), CaseName());

} // namespace

namespace {

// The migrated image of the start-up example with params, run as the viewer runs it.
std::vector<float> start_up_migrated_image(const SeismicParameters& params) {
    TempDir work;
    const std::string dir = work.path + "/seismicprocessing/";
    std::filesystem::create_directories(dir);
    const int increment = 263;
    const std::string file_name = "modelresults" + std::to_string(increment) + ".txt";
    std::filesystem::copy_file(std::string(TESSIK_EXAMPLES_DIR) + "/" + file_name, dir + file_name);
    {
        ScopedWorkingDirectory in_work(work.path);
        DemModel model;
        StructureLimits limits;
        EXPECT_EQ(write_seismic_parameters(params), "");
        EXPECT_EQ(save_layer_table(default_layer_table()), "");
        EXPECT_EQ(load_example_model(model, increment), "");
        EXPECT_EQ(export_element_model(model, increment + 1, limits), "");
    }
    EXPECT_EQ(run_program_in(RASTERMODEL_EXE, work.path, "seismicprocessing/rastermodel.log",
                             "seismicprocessing/rastermodel.log"),
              0);
    EXPECT_EQ(
        run_program_in(DEPTHMIG_EXE, work.path, "seismicprocessing/depthmig.log", "seismicprocessing/depthmig.log"), 0);
    GridDims dims;
    return read_finite_binary_grid(dir + "migrated_image.bin", dir + "migrated_dim.txt", dims);
}

double correlation(const std::vector<float>& a, const std::vector<float>& b) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

} // namespace

// The structured velocity error at the parameters dialog's start value keeps the reflectors of the
// start-up example: its migrated image still correlates with the error-free one.
TEST(VelocityError, DialogStartValueKeepsTheReflectors) {
    SeismicParameters clean;
    clean.add_noise = 0.0;
    clean.add_noise2 = 0.0;
    SeismicParameters perturbed = clean;
    perturbed.add_noise = 1.0;
    perturbed.noise_db = kVelocityErrorStartDb;
    const std::vector<float> reference = start_up_migrated_image(clean);
    const std::vector<float> image = start_up_migrated_image(perturbed);
    ASSERT_EQ(image.size(), reference.size());
    ASSERT_FALSE(image.empty());
    const double r = correlation(image, reference);
    std::printf("velocity error figures: %g dB (%.0f %% RMS): correlation with the error-free image %.3f\n",
                perturbed.noise_db, velocity_error_rms_percent(perturbed.noise_db), r);
    EXPECT_GT(r, 0.5);
}
