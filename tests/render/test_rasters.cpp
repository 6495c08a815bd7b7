// Raster probes on tiny grids: where grid samples land at zoom and pan, the impedance clamps, the
// stack cutoff, the grid cache, and the structural display of a directory without result files.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <limits>
#include <vector>

#include "display_test_support.h"
#include "render/colour_maps.h"
#include "render/element_shapes.h"
#include "render/plot_raster.h"
#include "render/section_display.h"

using namespace tessik;

namespace {

// A 3 x 3 grid with distinct values in -1..1, shown with the greyscale map at normaliser 1.
const std::vector<float> kGrid = {-1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

std::uint32_t grey_of(float v) {
    return seismic_colour(normalise_amplitude(v, 1.0f, 1.0f), SeismicColourMap::greyscale);
}

TEST(DisplayRasters, SeismicGridFillsThePlotAtZoomOne) {
    PlotRaster raster;
    ASSERT_TRUE(create_plot_raster(raster, 21, 11));
    fill_raster(raster, 0x00FFFFFFu);
    compute_seismic_raster(raster, GridView<float>(kGrid.data(), 3, 3), 1.0f, 1.0f, SeismicColourMap::greyscale,
                           RasterView{});
    EXPECT_EQ(raster_pixel(raster, 0, 0), grey_of(-1.0f));  // first trace, first row
    EXPECT_EQ(raster_pixel(raster, 20, 0), grey_of(-0.5f)); // last trace at plot_width - 1
    EXPECT_EQ(raster_pixel(raster, 0, 10), grey_of(0.5f));  // last row at the bottom
    EXPECT_EQ(raster_pixel(raster, 20, 10), grey_of(1.0f));
    EXPECT_EQ(raster_pixel(raster, 10, 5), grey_of(0.0f)); // the centre sample
}

// Zoom and pan cases for the exhaustive probes: an odd zoom, the smallest zoom, a pan that puts
// the grid's first rows and columns outside the plot, and one that leaves the lower right white.
const RasterView kProbeViews[] = {{1.37f, -3, 2}, {0.9f, 4, -5}, {2.3f, -40, -25}, {1.0f, 30, 17}};

// Every pixel of the vectorised raster against the bilinear formula and the scalar colour
// functions, for every map, at several zooms and pans (the rows are split among the threads, each
// walking its own block of pixel rows).
TEST(DisplayRasters, RasterMatchesTheScalarRuleForEveryMap) {
    const int rows = 7, cols = 9;
    std::vector<float> grid(static_cast<std::size_t>(rows * cols));
    for (std::size_t i = 0; i < grid.size(); ++i) {
        grid[i] = static_cast<float>((i * 37) % 23) / 11.0f - 1.0f;
    }
    const int width = 53, height = 31;
    for (const RasterView& view : kProbeViews) {
        for (int map = -1; map <= 7; ++map) {
            PlotRaster raster;
            ASSERT_TRUE(create_plot_raster(raster, width, height));
            fill_raster(raster, 0x00FFFFFFu);
            compute_seismic_raster(raster, GridView<float>(grid.data(), rows, cols), 0.7f, 1.5f,
                                   static_cast<SeismicColourMap>(map), view);
            for (int i = 0; i < height; ++i) {
                for (int j = 0; j < width; ++j) {
                    const float rp =
                        static_cast<float>(i - view.pan_y) / (static_cast<float>(height - 1) * view.zoom) * (rows - 1);
                    const float cp =
                        static_cast<float>(j - view.pan_x) / (static_cast<float>(width - 1) * view.zoom) * (cols - 1);
                    std::uint32_t expected = 0x00FFFFFFu;
                    if (rp > -1.0f && rp < rows && cp > -1.0f && cp < cols) {
                        const int r0 = static_cast<int>(rp), c0 = static_cast<int>(cp);
                        const int r1 = r0 + 1 < rows ? r0 + 1 : r0, c1 = c0 + 1 < cols ? c0 + 1 : c0;
                        const float fr = std::max(0.0f, rp - static_cast<float>(r0));
                        const float fc = std::max(0.0f, cp - static_cast<float>(c0));
                        auto g = [&](int r, int c) { return grid[static_cast<std::size_t>(r * cols + c)]; };
                        const float value = (1.0f - fr) * ((1.0f - fc) * g(r0, c0) + fc * g(r0, c1)) +
                                            fr * ((1.0f - fc) * g(r1, c0) + fc * g(r1, c1));
                        expected =
                            seismic_colour(normalise_amplitude(value, 0.7f, 1.5f), static_cast<SeismicColourMap>(map));
                    }
                    ASSERT_EQ(raster_pixel(raster, j, i), expected)
                        << "map " << map << " zoom " << view.zoom << " pixel " << j << "," << i;
                }
            }
        }
    }
}

// The impedance raster pixel by pixel against its rule: positions clamped to the grid, the depth
// scaled by the structure height over the rows' span, the width by cols over cols - 1.
TEST(DisplayRasters, ImpedanceMatchesItsRuleAtEveryPixel) {
    const int rows = 6, cols = 8;
    std::vector<float> grid(static_cast<std::size_t>(rows * cols));
    for (std::size_t i = 0; i < grid.size(); ++i) {
        grid[i] = 3.0e6f + 1.0e5f * static_cast<float>((i * 29) % 17);
    }
    const float gmin = 3.1e6f, gmax = 4.4e6f; // a narrower range than the grid's, so u clips
    const ImpedanceGeometry geometry{12.0, 10.0, 64.0};
    const int width = 47, height = 29;
    for (const RasterView& view : kProbeViews) {
        PlotRaster raster;
        ASSERT_TRUE(create_plot_raster(raster, width, height));
        fill_raster(raster, 0x00FFFFFFu);
        compute_impedance_raster(raster, GridView<float>(grid.data(), rows, cols), gmin, gmax, geometry, view);
        const float depth_ratio = static_cast<float>(64.0 / ((rows - 1) * 10.0));
        const float width_ratio = static_cast<float>((cols * 12.0) / ((cols - 1) * 12.0));
        for (int i = 0; i < height; ++i) {
            const float f =
                static_cast<float>(i - view.pan_y) / std::max(1.0f, static_cast<float>(height - 1) * view.zoom);
            const float rp =
                std::clamp(static_cast<float>(rows - 1) * (f * depth_ratio), 0.0f, static_cast<float>(rows - 1));
            for (int j = 0; j < width; ++j) {
                const float g =
                    static_cast<float>(j - view.pan_x) / std::max(1.0f, static_cast<float>(width - 1) * view.zoom);
                const float cp =
                    std::clamp(g * width_ratio * static_cast<float>(cols - 1), 0.0f, static_cast<float>(cols - 1));
                const int r0 = static_cast<int>(rp), c0 = static_cast<int>(cp);
                const int r1 = r0 + 1 < rows ? r0 + 1 : r0, c1 = c0 + 1 < cols ? c0 + 1 : c0;
                const float fr = rp - static_cast<float>(r0), fc = cp - static_cast<float>(c0);
                auto at = [&](int r, int c) { return grid[static_cast<std::size_t>(r * cols + c)]; };
                const float value = (1.0f - fr) * ((1.0f - fc) * at(r0, c0) + fc * at(r0, c1)) +
                                    fr * ((1.0f - fc) * at(r1, c0) + fc * at(r1, c1));
                const float u = std::clamp((value - gmin) / (gmax - gmin), 0.0f, 1.0f);
                ASSERT_EQ(raster_pixel(raster, j, i), impedance_colour(u))
                    << "zoom " << view.zoom << " pixel " << j << "," << i;
            }
        }
    }
}

TEST(DisplayRasters, ZoomTwoShowsTheUpperLeftQuarter) {
    PlotRaster raster;
    ASSERT_TRUE(create_plot_raster(raster, 21, 11));
    fill_raster(raster, 0x00FFFFFFu);
    RasterView view;
    view.zoom = 2.0f;
    compute_seismic_raster(raster, GridView<float>(kGrid.data(), 3, 3), 1.0f, 1.0f, SeismicColourMap::greyscale, view);
    EXPECT_EQ(raster_pixel(raster, 0, 0), grey_of(-1.0f));
    EXPECT_EQ(raster_pixel(raster, 20, 10), grey_of(0.0f)); // grid centre at the far corner
}

TEST(DisplayRasters, PanBeyondTheWidthLeavesWhiteOnSeismicAndEdgesOnImpedance) {
    RasterView view;
    view.pan_x = 30;
    PlotRaster seismic;
    ASSERT_TRUE(create_plot_raster(seismic, 21, 11));
    fill_raster(seismic, 0x00FFFFFFu);
    compute_seismic_raster(seismic, GridView<float>(kGrid.data(), 3, 3), 1.0f, 1.0f, SeismicColourMap::greyscale, view);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 21; ++x) {
            ASSERT_EQ(raster_pixel(seismic, x, y), 0x00FFFFFFu) << x << "," << y;
        }
    }

    PlotRaster impedance;
    ASSERT_TRUE(create_plot_raster(impedance, 21, 11));
    fill_raster(impedance, 0x00FFFFFFu);
    const ImpedanceGeometry geometry{10.0, 10.0, 20.0}; // rows span (3 - 1) * 10 m, the structure height
    compute_impedance_raster(impedance, GridView<float>(kGrid.data(), 3, 3), -1.0f, 1.0f, geometry, view);
    // Every column repeats the first trace: row 0 is -1 (u = 0), row 2 is 0.5 (u = 0.75).
    EXPECT_EQ(raster_pixel(impedance, 20, 0), impedance_colour(0.0f));
    EXPECT_EQ(raster_pixel(impedance, 5, 10), impedance_colour(0.75f));
}

TEST(DisplayRasters, ImpedanceReachesTheLastColumnBeforeTheRightEdge) {
    // Four columns: the last one is reached at 3/4 of the width and repeated to the edge.
    const std::vector<float> grid = {0.0f, 1.0f, 2.0f, 3.0f};
    PlotRaster raster;
    ASSERT_TRUE(create_plot_raster(raster, 41, 1));
    fill_raster(raster, 0x00FFFFFFu);
    compute_impedance_raster(raster, GridView<float>(grid.data(), 1, 4), 0.0f, 3.0f,
                             ImpedanceGeometry{10.0, 10.0, 10.0}, RasterView{});
    EXPECT_EQ(raster_pixel(raster, 0, 0), impedance_colour(0.0f));
    EXPECT_EQ(raster_pixel(raster, 30, 0), impedance_colour(1.0f)); // 30 / 40 = 3 / 4
    EXPECT_EQ(raster_pixel(raster, 40, 0), impedance_colour(1.0f));
    EXPECT_NE(raster_pixel(raster, 29, 0), impedance_colour(1.0f));
}

TEST(DisplayRasters, RasterIsExactRgbWordsWithItsStride) {
    PlotRaster raster;
    ASSERT_TRUE(create_plot_raster(raster, 7, 3));
    EXPECT_GE(raster.stride_words, 7);
    fill_raster(raster, 0x00123456u);
    compute_seismic_raster(raster, GridView<float>(kGrid.data(), 3, 3), 1.0f, 1.0f, SeismicColourMap::red_white_blue,
                           RasterView{});
    cairo_surface_flush(raster.surface);
    const unsigned char* data = cairo_image_surface_get_data(raster.surface);
    const int stride = cairo_image_surface_get_stride(raster.surface);
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(data + 2 * stride)[6] & 0xFFFFFFu,
              seismic_colour(1.0f, SeismicColourMap::red_white_blue));
    EXPECT_FALSE(create_plot_raster(raster, 0, 5));
}

// Stack of 1000 rows at DT 4 ms: rows below 600 are 0, rows 600..700 are +1, deeper rows -1, so
// the bottom pixel row shows +1 with the 2500 ms cutoff (625 rows) and -1 without one.
TEST(DisplayRasters, StackCutoffLimitsTheDisplayedRows) {
    ScratchDir dir;
    const int rows = 1000, cols = 2;
    std::vector<float> stack(static_cast<std::size_t>(rows * cols), 0.0f);
    for (int r = 600; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            stack[static_cast<std::size_t>(r * cols + c)] = r <= 700 ? 1.0f : -1.0f;
        }
    }
    dir.write_dims("stack_dim.txt", rows, cols);
    dir.write_grid("stack.bin", stack);

    struct Case {
        double cutoff_ms;
        std::uint32_t bottom;
    };
    for (const Case& c : {Case{2500.0, rgb(255, 255, 255)}, Case{0.0, rgb(0, 0, 0)}, Case{-5.0, rgb(0, 0, 0)}}) {
        SceneParts parts;
        parts.scene.work_dir = dir.path;
        parts.show_display(DisplayType::stack);
        parts.view.seismic_colour_map = SeismicColourMap::greyscale;
        parts.view.stack_cutoff_ms = c.cutoff_ms;
        ClientSurface client(300, 140); // plot 20 x 40 at (140, 60)
        const SectionPaint painted = paint_main_window(client.cr, 300, 140, parts.scene);
        EXPECT_EQ(painted.plot.width, 20);
        EXPECT_EQ(painted.plot.height, 40);
        EXPECT_EQ(client.pixel(150, 60 + 39), c.bottom) << "cutoff " << c.cutoff_ms;
        EXPECT_EQ(client.pixel(150, 60), rgb(127, 127, 127)); // zero amplitude at the top
    }
}

TEST(DisplayRasters, MissingGridDrawsNothingOnSeismicDisplays) {
    ScratchDir dir;
    SceneParts parts;
    parts.scene.work_dir = dir.path;
    parts.show_display(DisplayType::migrated);
    ClientSurface client(300, 140);
    EXPECT_FALSE(paint_section(client.cr, 300, 140, parts.scene).drawn);
    dir.write_dims("migrated_dim.txt", 3, 3);
    EXPECT_FALSE(paint_section(client.cr, 300, 140, parts.scene).drawn); // grid file still missing
    dir.write_grid("migrated_image.bin", kGrid);
    EXPECT_TRUE(paint_section(client.cr, 300, 140, parts.scene).drawn);
    EXPECT_TRUE(parts.cache.section_data_valid);
}

// With current results, each seismic display whose dimension or grid file is missing, or whose
// grid holds another number of floats than its dimension file gives (shorter or longer: of
// another run), names the file (both files for a mismatch) and draws the line saying to run the
// workflow in the middle of the window.
TEST(DisplayRasters, MissingOrMismatchedResultFileIsNamedInThePlot) {
    struct Case {
        DisplayType type;
        const char* dims;
        const char* grid;
        bool write_dims, write_grid;
        std::size_t floats; // written into the grid file (9 for the 3 x 3 of the dimension file)
        const char* named;
        bool mismatch; // the dimension file is named too
    };
    const Case cases[] = {
        {DisplayType::migrated, "migrated_dim.txt", "migrated_image.bin", true, false, 9, "migrated_image.bin", false},
        {DisplayType::migrated, "migrated_dim.txt", "migrated_image.bin", true, true, 5, "migrated_image.bin", true},
        {DisplayType::migrated, "migrated_dim.txt", "migrated_image.bin", true, true, 12, "migrated_image.bin", true},
        {DisplayType::migrated, "migrated_dim.txt", "migrated_image.bin", false, true, 9, "migrated_dim.txt", false},
        {DisplayType::stack, "stack_dim.txt", "stack.bin", true, true, 5, "stack.bin", true},
        {DisplayType::impedance, "velocity_crop_dim.txt", "velocity_crop.bin", true, false, 9, "velocity_crop.bin",
         false},
        {DisplayType::migrated, "migrated_dim.txt", "migrated_image.bin", true, true, 9, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grid) + " of " + std::to_string(c.floats) + " floats named " + c.named);
        ScratchDir dir;
        if (c.write_dims) {
            dir.write_dims(c.dims, 3, 3);
        }
        if (c.write_grid) {
            std::vector<float> grid = kGrid;
            grid.resize(c.floats, 0.25f);
            dir.write_grid(c.grid, grid);
        }
        SceneParts parts;
        parts.scene.work_dir = dir.path;
        parts.show_display(c.type);
        ClientSurface client(800, 400);
        const SectionPaint painted = paint_main_window(client.cr, 800, 400, parts.scene);
        if (*c.named == '\0') {
            EXPECT_TRUE(painted.drawn);
            EXPECT_TRUE(painted.missing_file.empty());
            continue;
        }
        EXPECT_FALSE(painted.drawn);
        const std::string named = dir.path + "/seismicprocessing/" + c.named;
        if (c.mismatch) {
            EXPECT_EQ(painted.missing_file.substr(0, named.size() + 2), named + ": ");
            EXPECT_NE(painted.missing_file.find(dir.path + "/seismicprocessing/" + c.dims + " gives 3 x 3"),
                      std::string::npos)
                << painted.missing_file;
        } else {
            EXPECT_EQ(painted.missing_file, named);
        }
        const std::string text = missing_result_text(painted.missing_file);
        EXPECT_NE(text.find(c.named), std::string::npos);
        EXPECT_NE(text.find("run the seismic processing pipeline"), std::string::npos);
        // The line is drawn across the middle row of the window, nowhere near the top.
        int dark_middle = 0, dark_top = 0;
        for (int x = 0; x < 800; ++x) {
            for (int y = 195; y <= 205; ++y) {
                dark_middle += client.pixel(x, y) != rgb(255, 255, 255);
            }
            for (int y = 0; y < 100; ++y) {
                dark_top += client.pixel(x, y) != rgb(255, 255, 255);
            }
        }
        EXPECT_GT(dark_middle, 50);
        EXPECT_EQ(dark_top, 0);
    }
}

// kGrid as the migrated result of a scratch directory, the display chosen, a 300 x 140 window.
struct MigratedScratch {
    explicit MigratedScratch(bool results_valid = true) {
        dir.write_dims("migrated_dim.txt", 3, 3);
        dir.write_grid("migrated_image.bin", kGrid);
        parts.scene.work_dir = dir.path;
        parts.show_display(DisplayType::migrated, results_valid);
    }
    ScratchDir dir;
    SceneParts parts;
    ClientSurface client{300, 140};
};

TEST(DisplayRasters, GridIsReadOnceWhileSectionDataStaysValid) {
    MigratedScratch s;
    ASSERT_TRUE(paint_section(s.client.cr, 300, 140, s.parts.scene).drawn);
    const std::vector<float> changed(kGrid.size(), 0.5f);
    s.dir.write_grid("migrated_image.bin", changed);
    ASSERT_TRUE(paint_section(s.client.cr, 300, 140, s.parts.scene).drawn);
    EXPECT_EQ(s.parts.cache.grid, kGrid); // still the cached read
    invalidate_display_cache(s.parts.cache, DisplayChange::grid_and_mask);
    ASSERT_TRUE(paint_section(s.client.cr, 300, 140, s.parts.scene).drawn);
    EXPECT_EQ(s.parts.cache.grid, changed);
}

TEST(DisplayRasters, DimensionFileIsReadThroughTheSharedFileCache) {
    MigratedScratch s;
    ASSERT_TRUE(paint_section(s.client.cr, 300, 140, s.parts.scene).drawn);
    const std::string dims_path = s.dir.path + "/seismicprocessing/migrated_dim.txt";
    ASSERT_EQ(s.parts.files.dims.count(dims_path), 1u) << "the readouts find the paint's entry";
    EXPECT_EQ(s.parts.files.dims[dims_path].dims.rows, 3);
    // A rewritten dimension file is seen by the next paint: the grid file is now too short and is
    // named instead of drawn; once it holds 30 x 30 floats it is read again at that size.
    s.dir.write_dims("migrated_dim.txt", 30, 30);
    const SectionPaint short_grid = paint_section(s.client.cr, 300, 140, s.parts.scene);
    EXPECT_FALSE(short_grid.drawn);
    EXPECT_EQ(short_grid.missing_file.rfind(s.dir.path + "/seismicprocessing/migrated_image.bin: holds 36 bytes", 0),
              0u)
        << short_grid.missing_file;
    s.dir.write_grid("migrated_image.bin", std::vector<float>(900, 0.5f));
    ASSERT_TRUE(paint_section(s.client.cr, 300, 140, s.parts.scene).drawn);
    EXPECT_EQ(s.parts.cache.grid_rows, 30);
    EXPECT_EQ(s.parts.files.dims[dims_path].dims.rows, 30);
}

TEST(DisplayRasters, InvalidationMakesStaleWhatChanged) {
    struct Case {
        DisplayChange change;
        bool grid_valid_after;
        bool mask_dirty_after;
    };
    for (const Case& c : {Case{DisplayChange::grid, false, false}, Case{DisplayChange::mask, true, true},
                          Case{DisplayChange::grid_and_mask, false, true}}) {
        DisplayCache cache;
        cache.section_data_valid = true;
        cache.mask_dirty = false;
        invalidate_display_cache(cache, c.change);
        EXPECT_EQ(cache.section_data_valid, c.grid_valid_after) << static_cast<int>(c.change);
        EXPECT_EQ(cache.mask_dirty, c.mask_dirty_after) << static_cast<int>(c.change);
    }
}

// A fresh working directory has no result files: the structural display still shows the
// elements and the frame, sized by the structure extent.
TEST(DisplayRasters, StructuralDisplayWithoutResultFilesShowsTheModel) {
    ScratchDir dir;
    SceneParts parts;
    parts.scene.work_dir = dir.path;
    parts.params.DX = 10.0;
    parts.params.DZ = 10.0;
    parts.limits = StructureLimits{100.0, 0.0, 0.0, 200.0}; // 20 x 10 cells
    add_element(parts.model.main, 100.0, 50.0, 20.0, 1);
    add_element(parts.model.main, 20.0, 20.0, 10.0, -15); // a wall: not listed, not drawn
    parts.view.visible_layers = {1};
    ClientSurface client(480, 300); // plot 200 x 200: 1 pixel per metre across, 2 down
    const SectionPaint painted = paint_main_window(client.cr, 480, 300, parts.scene);
    EXPECT_EQ(painted.plot.width, 200);
    // Element centre at (100 m, 50 m up) -> plot (100, 100).
    EXPECT_EQ(client.pixel(140 + 100, 60 + 100), layer_colour(1, 255, DemColourScheme::geologic) & 0xFFFFFFu);
    EXPECT_EQ(client.pixel(140 + 20, 60 + 160), rgb(255, 255, 255)); // the wall stays undrawn
    EXPECT_EQ(client.pixel(139, 60 + 50), rgb(0, 0, 0));             // the border, left of the plot
}

TEST(DisplayRasters, NotProcessedSeismicDisplayShowsNoSection) {
    MigratedScratch s(false);
    const SectionPaint painted = paint_main_window(s.client.cr, 300, 140, s.parts.scene);
    EXPECT_FALSE(painted.placed); // the section was not painted
    EXPECT_EQ(painted.plot.width, 0);
    EXPECT_EQ(s.client.pixel(5, 5), rgb(255, 255, 255));
}

} // namespace

namespace {

// A 150 m structure range on a 100-pixel plot at zoom 1: the raster maps it onto 99 pixels, so
// 10 m steps are 6.6 pixels apart and a tick is drawn only more than 13 pixels below the last
// one: 0, 30, 60, 90, 110 and 140 m, each at the pixel row where the raster draws its depth.
TEST(DisplayRasters, DepthTicksKeepTheirDistance) {
    ScratchDir dir;
    SceneParts parts;
    parts.scene.work_dir = dir.path;
    parts.params.DX = 10.0;
    parts.params.DZ = 10.0;
    parts.limits = StructureLimits{150.0, 0.0, 0.0, 100.0};
    ClientSurface client(380, 200); // plot 100 x 100 at (140, 60)
    paint_main_window(client.cr, 380, 200, parts.scene);
    for (int y = 0; y <= 100; ++y) {
        bool tick = false;
        for (int d : {0, 30, 60, 90, 110, 140}) {
            tick = tick || y == static_cast<int>(std::lround(d * 99.0 / 150.0));
        }
        EXPECT_EQ(client.pixel(140 - 3, 60 + y) == rgb(0, 0, 0), tick) << "y " << y;
    }
}

// Tick labels of the vertical axis are drawn in the frame's text colour (30, 30, 30), the ticks
// in black: no pixel of the label column left of the ticks is darker than the text colour, and
// some are dark, so labels were drawn there. Antialiased text only blends towards its colour.
TEST(DisplayRasters, AxisLabelsUseTheTextColour) {
    ScratchDir dir;
    dir.write_dims("stack_dim.txt", 40, 4);
    dir.write_grid("stack.bin", std::vector<float>(160, 0.0f));
    dir.write_dims("migrated_dim.txt", 15, 4);
    dir.write_grid("migrated_image.bin", std::vector<float>(60, 0.0f));
    for (int display : {1, 3, 4}) {
        SceneParts parts;
        parts.scene.work_dir = dir.path;
        parts.params.DX = 10.0;
        parts.params.DZ = 10.0;
        parts.limits = StructureLimits{150.0, 0.0, 0.0, 40.0};
        parts.show_display(static_cast<DisplayType>(display));
        ClientSurface client(380, 200); // plot 100 x 100 at (140, 60)
        paint_main_window(client.cr, 380, 200, parts.scene);
        int darkest = 255;
        for (int y = 54; y <= 172; ++y) {
            for (int x = 70; x <= 131; ++x) {
                const std::uint32_t p = client.pixel(x, y);
                darkest = std::min({darkest, static_cast<int>(p >> 16), static_cast<int>((p >> 8) & 0xFF),
                                    static_cast<int>(p & 0xFF)});
            }
        }
        EXPECT_GE(darkest, 30) << "display " << display;
        EXPECT_LT(darkest, 150) << "display " << display;
        EXPECT_EQ(client.pixel(140 - 3, 60), rgb(0, 0, 0)) << "display " << display; // the first tick
    }
}

} // namespace

namespace {

// Samples that are not numbers show as zero amplitude (an infinite sample makes its neighbours'
// interpolation not a number too); shapes far outside the plot or of absurd size do no harm.
TEST(DisplayRasters, BadSamplesAndShapesAreHarmless) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> grid = {nan, inf, -inf, 0.5f};
    PlotRaster raster;
    ASSERT_TRUE(create_plot_raster(raster, 11, 11));
    fill_raster(raster, 0x00FFFFFFu);
    compute_seismic_raster(raster, GridView<float>(grid.data(), 2, 2), 1.0f, 1.0f, SeismicColourMap::red_white_black,
                           RasterView{});
    EXPECT_EQ(raster_pixel(raster, 0, 0), seismic_colour(0.0f, SeismicColourMap::red_white_black));
    EXPECT_EQ(seismic_colour(nan, SeismicColourMap::red_white_black),
              seismic_colour(0.0f, SeismicColourMap::red_white_black));
    compute_impedance_raster(raster, GridView<float>(grid.data(), 2, 2), nan, inf, ImpedanceGeometry{}, RasterView{});

    std::vector<ElementShape> shapes(4);
    shapes[0] = {1e30f, 5.0f, 3.0f, 3.0f, 0xFF102030u};
    shapes[1] = {5.0f, 5.0f, 1e30f, 1e30f, 0xFF102030u};
    shapes[2] = {nan, nan, 3.0f, 3.0f, 0xFF102030u};
    shapes[3] = {-1e30f, -1e30f, 3.0f, 3.0f, 0xFF102030u};
    draw_element_shapes(raster, shapes);
    EXPECT_EQ(raster_pixel(raster, 5, 5), 0x102030u); // inside the huge shape
}

} // namespace
