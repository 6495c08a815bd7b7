// End to end: a tiny model exported with a layer table and gridded by rastermodel in a temporary
// working directory.
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/seismic_parameters.h"
#include "tests/model/import_test_support.h"
#include "model/dem_model.h"
#include "model/layer_table.h"

using namespace tessik;

namespace {

using Matrix = std::vector<std::vector<double>>;

// Discs of 10 m radius on a 20 m lattice, x 0 to 300 m and y 0 to 300 m: layer 1 below y 150,
// layer 2 above; plus one element of layer 0 at x 315 (exported and gridded), one of layer -3 at
// x 600 (exported, dropped by the gridding) and a wall of layer -15 at x -500 (not exported).
DemModel two_layer_model() {
    DemModel model;
    for (int row = 0; row <= 15; ++row) {
        for (int col = 0; col <= 15; ++col) {
            const double y = 20.0 * row;
            model.main.push_back(DemElement{20.0 * col, -y, 10.0, y < 150.0 ? 1 : 2});
        }
    }
    model.main.push_back(DemElement{315.0, -100.0, 10.0, 0});
    model.main.push_back(DemElement{600.0, -100.0, 10.0, -3});
    model.main.push_back(DemElement{-500.0, -100.0, 10.0, -15});
    return model;
}

TEST(ExportToRastermodel, GridsTheExportedModelWithTheTableValues) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("seismicprocessing").c_str(), 0755), 0);
    ASSERT_EQ(write_seismic_parameters(SeismicParameters{}, dir.file("seismicprocessing/seisparams.txt")), "");
    const LayerTable table = {{1, 4000.0, 2600.0}, {2, 3000.0, 2400.0}};
    ASSERT_EQ(save_layer_table(table, dir.file("seismicprocessing/implayers.txt")), "");
    StructureLimits limits;
    ASSERT_EQ(export_element_model(two_layer_model(), 264, limits, dir.file("seismicprocessing/implayers.txt"),
                                   dir.file("seismicprocessing/modeltoseismic.txt"),
                                   dir.file("seismicprocessing/limits.txt")),
              "");

    ASSERT_EQ(run_program_in(TESSIK_RASTERMODEL, dir.path, "rastermodel.log", "rastermodel.log"), 0)
        << read_whole_file(dir.file("rastermodel.log"));

    // Centres of layers 0 and up span x 0 to 315 and y 0 to 300; with 15 m cells and the grid
    // raised by 0.1 and lowered by 0.4 of the height: nx = 315/15 + 1, nz = 450/15 + 1.
    const Matrix velocity = read_text_matrix(dir.file("seismicprocessing/velocity.txt"));
    const Matrix impedance = read_text_matrix(dir.file("seismicprocessing/impedance.txt"));
    ASSERT_EQ(velocity.size(), 31u);
    ASSERT_EQ(impedance.size(), 31u);
    for (std::size_t r = 0; r < velocity.size(); ++r) {
        ASSERT_EQ(velocity[r].size(), 22u) << "row " << r;
        ASSERT_EQ(impedance[r].size(), 22u) << "row " << r;
        for (std::size_t c = 0; c < velocity[r].size(); ++c) {
            ASSERT_TRUE(std::isfinite(velocity[r][c]) && velocity[r][c] > 0.0) << r << ", " << c;
            ASSERT_TRUE(std::isfinite(impedance[r][c]) && impedance[r][c] > 0.0) << r << ", " << c;
        }
    }
    // Top-first rows: the grid's base lies at y -120, so y 75 (inside layer 1) is row 30 - 13 and
    // y 225 (inside layer 2) is row 30 - 23; column 10 is mid-model. Smoothing reaches only a few
    // cells, so the layer values hold there.
    EXPECT_NEAR(velocity[17][10], 4000.0, 40.0);
    EXPECT_NEAR(velocity[7][10], 3000.0, 30.0);
    EXPECT_NEAR(impedance[17][10], 4000.0 * 2600.0, 0.02 * 4000.0 * 2600.0);
    EXPECT_NEAR(impedance[7][10], 3000.0 * 2400.0, 0.02 * 3000.0 * 2400.0);
}

} // namespace
