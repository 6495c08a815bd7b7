// Grid geometry, column envelopes, rasterisation with the box and the (2r)^2 test, and cell values.
#include "rastermodel/element_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tessik;

namespace {

struct Disc {
    double x, y, r, density, velocity;
};

ElementTable table_of(const std::vector<Disc>& discs) {
    ElementTable t;
    for (const Disc& d : discs) {
        t.id.push_back(static_cast<double>(t.count + 1));
        t.x.push_back(d.x);
        t.y.push_back(d.y);
        t.radius.push_back(d.r);
        t.layer_id.push_back(1);
        t.incr_maxshear.push_back(0);
        t.density.push_back(d.density);
        t.velocity.push_back(d.velocity);
        ++t.count;
    }
    return t;
}

GridGeometry checked_geometry(const ElementTable& t, double dx, double dz) {
    GridGeometry g = compute_grid_geometry(compute_model_extents(t), dx, dz);
    EXPECT_EQ(check_grid_size(g, 1e12), "");
    return g;
}

// The cells an element marks, as a row-major mask ('#' marked, '.' not), top row last.
std::string coverage_mask(const RasterSums& sums, const GridGeometry& g) {
    std::string mask;
    for (std::size_t j = 0; j < g.nz; ++j) {
        for (std::size_t i = 0; i < g.nx; ++i) {
            mask += sums.count[j * g.nx + i] > 0 ? '#' : '.';
        }
        mask += '|';
    }
    return mask;
}

struct GeometryCase {
    const char* name;
    std::vector<Disc> discs;
    double dx, dz;
    std::size_t nx, nz;
    double ybot, ytop;
};

class GridGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GridGeometryTable, SizesAndEdges) {
    const GeometryCase& c = GetParam();
    const GridGeometry g = checked_geometry(table_of(c.discs), c.dx, c.dz);
    EXPECT_EQ(g.nx, c.nx);
    EXPECT_EQ(g.nz, c.nz);
    EXPECT_DOUBLE_EQ(g.ybot, c.ybot);
    EXPECT_DOUBLE_EQ(g.ytop, c.ytop);
    EXPECT_DOUBLE_EQ(g.xc[0], g.xmin + 0.5 * c.dx);
    EXPECT_DOUBLE_EQ(g.zc[0], c.ybot + 0.5 * c.dz);
}

const GeometryCase kGeometryCases[] = {
    // x from 0 to 40: floor(40 / 10) + 1; y from 0 to 30, H = 30: from -12 to 33, floor(45 / 10) + 1.
    {"Spread", {{0, 0, 5, 1, 1}, {40, 30, 5, 1, 1}}, 10, 10, 5, 5, -12, 33},
    // One x gives a single column, one y (H = 0) a single row.
    {"OneX", {{7, 0, 5, 1, 1}, {7, 100, 5, 1, 1}}, 10, 10, 1, 16, -40, 110},
    {"OneY", {{0, -50, 5, 1, 1}, {95, -50, 5, 1, 1}}, 10, 10, 10, 1, -50, -50},
    {"OneElement", {{3, 4, 5, 1, 1}}, 15, 15, 1, 1, 4, 4},
    // Cell widths that do not divide the span: floor(100 / 30) + 1 = 4 columns.
    {"UnevenCells", {{0, 0, 5, 1, 1}, {100, 10, 5, 1, 1}}, 30, 4, 4, 4, -4, 11},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridGeometryTable, ::testing::ValuesIn(kGeometryCases),
                         [](const testing::TestParamInfo<GeometryCase>& p) { return std::string(p.param.name); });

TEST(GridSize, TooLargeIsRejectedWithItsSize) {
    const ElementTable t = table_of({{0, 0, 5, 1, 1}, {10000, 2000, 5, 1, 1}});
    GridGeometry g = compute_grid_geometry(compute_model_extents(t), 1e-3, 1e-3);
    const std::string message = check_grid_size(g, 1e10);
    // 3000000 rows (3000 m / 1 mm, plus one) by 10000001 columns.
    EXPECT_EQ(message.rfind("Error: the grid of 3e+06 rows x 1e+07 columns is too large", 0), 0u) << message;
    EXPECT_TRUE(g.xc.empty());

    GridGeometry huge =
        compute_grid_geometry(compute_model_extents(table_of({{-1e308, 0, 1, 1, 1}, {1e308, 0, 1, 1, 1}})), 1, 1);
    EXPECT_NE(check_grid_size(huge, 1e18), "") << "an infinite span is too large";
}

TEST(GridSize, SideAbove32BitsIsRejectedEvenWithMemory) {
    const ElementTable t = table_of({{0, 0, 5, 1, 1}, {1e10, 0, 5, 1, 1}});
    GridGeometry g = compute_grid_geometry(compute_model_extents(t), 1, 1);
    EXPECT_NE(check_grid_size(g, 1e30), "");
}

TEST(Rasterise, TwiceTheRadiusDecidesWithinTheBox) {
    // Cells of 10 m. A disc of radius 6 at (30, 30): the box spans columns floor(24/10) .. floor(36/10)
    // = 2 .. 3 and the same rows; the box cell centres (25 or 35) lie 5 m away on each axis,
    // sqrt(50) = 7.07 m from the centre, within 2r = 12 m: all four are marked.
    // A disc of radius 3 at (30, 30) has the box columns 2 .. 3 as well, but 2r = 6 m < 7.07 m:
    // none of its box cells is marked.
    const ElementTable frame = table_of({{0, 0, 0.1, 1, 1}, {60, 60, 0.1, 1, 1}});
    GridGeometry g = compute_grid_geometry(compute_model_extents(frame), 10, 10);
    // Rows from -24 to 66: put the frame elements aside and rasterise one disc at a time.
    ASSERT_EQ(check_grid_size(g, 1e12), "");
    ASSERT_EQ(g.nx, 7u);
    ASSERT_EQ(g.ybot, -24.0);
    // A row j has zc = (j + 0.5) 10 - 24: rows 5 and 6 have centres 31 and 41; take y = 36 so the
    // centres are 5 m above and below.
    const RasterSums big = rasterise_elements(table_of({{30, 36, 6, 1, 1}}), g);
    const RasterSums small = rasterise_elements(table_of({{30, 36, 3, 1, 1}}), g);
    int big_count = 0;
    int small_count = 0;
    for (std::size_t k = 0; k < big.count.size(); ++k) {
        big_count += big.count[k];
        small_count += small.count[k];
    }
    EXPECT_EQ(big_count, 4);
    EXPECT_EQ(big.count[5 * g.nx + 2], 1);
    EXPECT_EQ(big.count[6 * g.nx + 3], 1);
    EXPECT_EQ(small_count, 0);
}

TEST(Rasterise, BoxNotCircleForLargeElements) {
    // Radius 20 at the centre of a 10 m grid: the box is 5 x 5 cells (floor((x +- 20 - xmin) / 10)),
    // every box cell centre lies within 2r = 40 m, so all 25 are marked, the corners included.
    const ElementTable frame = table_of({{0, 0, 1, 1, 1}, {100, 40, 1, 1, 1}});
    GridGeometry g = compute_grid_geometry(compute_model_extents(frame), 10, 10);
    ASSERT_EQ(check_grid_size(g, 1e12), "");
    // nx = 11; ybot = -16, nz = floor(60 / 10) + 1 = 7.
    ASSERT_EQ(g.nz, 7u);
    const RasterSums sums = rasterise_elements(table_of({{50, 9, 20, 2, 3}}), g);
    // Columns floor(30/10) .. floor(70/10) = 3 .. 7; rows floor((9 - 20 + 16)/10) .. floor(45/10) = 0 .. 4.
    EXPECT_EQ(coverage_mask(sums, g),
              "...#####...|...#####...|...#####...|...#####...|...#####...|...........|...........|");
}

TEST(Rasterise, BoxesAreClampedAtTheEdges) {
    // Centres at the outermost columns: the box reaches past the grid and is clamped; a disc beyond
    // the right edge still marks the edge column when its centre is close enough.
    const ElementTable frame = table_of({{0, 0, 1, 1, 1}, {20, 0, 1, 1, 1}});
    GridGeometry g = compute_grid_geometry(compute_model_extents(frame), 10, 10);
    ASSERT_EQ(check_grid_size(g, 1e12), "");
    ASSERT_EQ(g.nx, 3u);
    ASSERT_EQ(g.nz, 1u);
    // xc = 5, 15, 25; zc = 5.
    EXPECT_EQ(coverage_mask(rasterise_elements(table_of({{0, 0, 12, 1, 1}}), g), g), "##.|");
    EXPECT_EQ(coverage_mask(rasterise_elements(table_of({{40, 5, 8, 1, 1}}), g), g), "..#|");
    EXPECT_EQ(coverage_mask(rasterise_elements(table_of({{60, 5, 8, 1, 1}}), g), g), "...|");
    // A negative radius gives an empty box.
    EXPECT_EQ(coverage_mask(rasterise_elements(table_of({{10, 0, -8, 1, 1}}), g), g), "...|");
}

TEST(CellValues, AveragesPaddingBasementAndTheFallback) {
    // The four-element model of the end-to-end fixture (cells of 10 m, grid 5 x 5, zc = -7 ... 33).
    const ElementTable t =
        table_of({{0, 0, 5, 2000, 3000}, {20, 0, 5, 2200, 3200}, {10, 10, 5, 2400, 3400}, {40, 30, 5, 2500, 3500}});
    const GridGeometry g = checked_geometry(t, 10, 10);
    const ModelExtents e = compute_model_extents(t);
    const ColumnEnvelopes env = compute_column_envelopes(t, g, e);
    // Column 3 holds no centre: ymin - rmax and ymax + rmax.
    EXPECT_EQ(env.low, (std::vector<double>{-5, 5, -5, -5, 25}));
    EXPECT_EQ(env.high, (std::vector<double>{5, 15, 5, 35, 35}));
    GriddingParams p;
    p.pad_vel = 1500;
    p.pad_dens = 1000;
    p.bottom_vel = 4000;
    p.bottom_dens = 2600;
    Grid<double> density;
    Grid<double> velocity;
    fill_cell_values(rasterise_elements(t, g), env, g, p, density, velocity);
    const Grid<double> z = multiply_grids(velocity, density);
    // Worked out by hand, lowest row first (see the end-to-end test for the reasoning per cell).
    const std::vector<double> expected = {
        6.0e6,  7.04e6, 7.04e6, 1.04e7, 1.04e7, // zc -7: A, B, B, basement (below the model), basement
        7.04e6, 7.59e6, 7.04e6, 1.5e6,  1.04e7, // zc 3: A+C averaged, B+C averaged, B, gap, basement
        8.16e6, 8.16e6, 1.5e6,  1.5e6,  1.04e7, // zc 13: C, C, padding, padding, basement (below D)
        1.5e6,  1.5e6,  1.5e6,  8.75e6, 8.75e6, // zc 23: padding above the model, D, D
        1.5e6,  1.5e6,  1.5e6,  8.75e6, 8.75e6, // zc 33
    };
    ASSERT_EQ(z.values.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(z.values[k], expected[k], 1e-6) << "cell " << k;
    }
}

TEST(CellValues, InvertedEnvelopeFallsBackTo2000) {
    // A lone element of negative radius leaves column_low (y + 5) above column_high (y - 5). With
    // cells of 100 m x 10 m the one cell centre lies 50 m across and 5 m up, beyond 2|r| = 10 m, so
    // the element marks nothing, and the centre lies between the two: both values are 2000.
    const ElementTable t = table_of({{0, 0, -5, 2300, 3300}});
    const GridGeometry g = checked_geometry(t, 100, 10);
    const ColumnEnvelopes env = compute_column_envelopes(t, g, compute_model_extents(t));
    GriddingParams p;
    Grid<double> density;
    Grid<double> velocity;
    fill_cell_values(rasterise_elements(t, g), env, g, p, density, velocity);
    ASSERT_EQ(density.values.size(), 1u);
    EXPECT_EQ(density.values[0], 2000.0);
    EXPECT_EQ(velocity.values[0], 2000.0);
}

} // namespace
