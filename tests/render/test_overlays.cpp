// Migration layer mask and its cache, curtain and shutter element choice, the loupe, and the DEM
// overlay rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display_test_support.h"
#include "render/colour_maps.h"
#include "render/section_display.h"

using namespace tessik;

namespace {

// Grid 3 x 3 at 10 m; the centre sample (row 1, trace 1) sits at (10 m, 10 m up) and its test
// points at (7|13, 7|13). A layer-1 element covers the two left points, a layer-2 element the
// two right ones; nothing covers the other samples.
void mask_model(SceneParts& parts) {
    parts.params.DX = 10.0;
    parts.params.DZ = 10.0;
    parts.limits = StructureLimits{20.0, 0.0, 0.0, 20.0};
    add_element(parts.model.main, 7.0, 10.0, 3.5, 1);
    add_element(parts.model.main, 13.0, 10.0, 3.5, 2);
}

TEST(DisplayOverlays, MaskKeepsSamplesWithTwoVisiblePoints) {
    struct Case {
        std::vector<int> visible;
        bool centre_kept;
    };
    for (const Case& c : {Case{{1}, true}, Case{{2}, true}, Case{{3}, false}, Case{{1, 2}, true}}) {
        SceneParts parts;
        mask_model(parts);
        std::vector<float> grid(9, 1.0f);
        apply_migration_mask(grid, 3, 3, parts.model, parts.limits, parts.params, c.visible);
        for (int i = 0; i < 9; ++i) {
            const bool kept = i == 4 && c.centre_kept;
            EXPECT_EQ(grid[static_cast<std::size_t>(i)], kept ? 1.0f : 0.0f) << "sample " << i;
        }
    }
}

TEST(DisplayOverlays, MaskIgnoresFootwallAndKeepsEverythingWithoutElements) {
    SceneParts parts;
    parts.params.DX = parts.params.DZ = 10.0;
    parts.limits = StructureLimits{20.0, 0.0, 0.0, 20.0};
    std::vector<float> grid(9, 1.0f);
    apply_migration_mask(grid, 3, 3, parts.model, parts.limits, parts.params, {1});
    EXPECT_EQ(grid, std::vector<float>(9, 1.0f));
    // Footwall elements of a visible layer do not count.
    add_element(parts.model.footwall, 10.0, 10.0, 30.0, 1);
    parts.model.has_footwall = true;
    add_element(parts.model.main, 100.0, 100.0, 1.0, 1); // far away
    apply_migration_mask(grid, 3, 3, parts.model, parts.limits, parts.params, {1});
    EXPECT_EQ(grid, std::vector<float>(9, 0.0f));
}

TEST(DisplayOverlays, NearestElementDecidesTheLayerOfAPoint) {
    // Two elements reach the point (7, 7) of the centre sample; the nearer one, layer 3, wins,
    // so with only layer 1 visible just the point (7, 13) counts and the sample is blanked.
    SceneParts parts;
    mask_model(parts);
    add_element(parts.model.main, 7.0, 7.5, 3.0, 3);
    std::vector<float> grid(9, 1.0f);
    apply_migration_mask(grid, 3, 3, parts.model, parts.limits, parts.params, {1});
    EXPECT_EQ(grid[4], 0.0f);
}

struct MaskDisplay {
    ScratchDir dir;
    SceneParts parts;
    MaskDisplay() {
        mask_model(parts);
        dir.write_dims("migrated_dim.txt", 3, 3);
        dir.write_grid("migrated_image.bin", std::vector<float>(9, 1.0f));
        parts.scene.work_dir = dir.path;
        parts.show_display(DisplayType::migrated);
        parts.view.layer_mask = true;
        parts.view.visible_layers = {1};
    }
    bool paint() {
        ClientSurface client(300, 140);
        return paint_section(client.cr, 300, 140, parts.scene).drawn;
    }
};

TEST(DisplayOverlays, MaskIsBuiltOncePerChange) {
    MaskDisplay d;
    ASSERT_TRUE(d.paint());
    ASSERT_TRUE(d.paint());
    d.parts.cache.section_data_valid = false; // the grid is read again, the cache is copied in
    ASSERT_TRUE(d.paint());
    EXPECT_EQ(d.parts.cache.mask_builds, 1);
    EXPECT_EQ(d.parts.cache.grid, (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 0, 0}));

    // A finished run or a model load marks it dirty; so does the colour dialog.
    invalidate_display_cache(d.parts.cache, DisplayChange::grid_and_mask);
    ASSERT_TRUE(d.paint());
    EXPECT_EQ(d.parts.cache.mask_builds, 2);
    d.parts.cache.mask_dirty = true;
    d.parts.cache.section_data_valid = false;
    d.parts.view.visible_layers = {3};
    ASSERT_TRUE(d.paint());
    EXPECT_EQ(d.parts.cache.mask_builds, 3);
    EXPECT_EQ(d.parts.cache.grid, std::vector<float>(9, 0.0f));
}

TEST(DisplayOverlays, MaskOffShowsTheFileAgain) {
    MaskDisplay d;
    ASSERT_TRUE(d.paint());
    d.parts.view.layer_mask = false; // even when the grid was not marked stale
    ASSERT_TRUE(d.paint());
    EXPECT_EQ(d.parts.cache.grid, std::vector<float>(9, 1.0f));
}

// Elements over an all-zero migrated image (white under map 5) in a 100 x 100 plot: layer 1 at
// plot (10, 20), layer 2 at (90, 80), a wall at (0, 50) and a layer-0 element at (0, 5).
struct CurtainScene {
    SceneParts parts;
    std::vector<float> grid = std::vector<float>(4, 0.0f);
    PlotRect plot{0, 0, 100, 100};
    CurtainScene() {
        parts.params.DX = 50.0; // 2 columns * 50 m = 100 m across
        parts.limits = StructureLimits{100.0, 0.0, 0.0, 100.0};
        parts.view.display_type = DisplayType::migrated;
        parts.view.overlay_alpha = 255;
        parts.view.visible_layers = {1, 2};
        add_element(parts.model.main, 10.0, 80.0, 6.0, 1);
        add_element(parts.model.main, 90.0, 20.0, 6.0, 2);
        add_element(parts.model.main, 0.0, 50.0, 6.0, -15);
        add_element(parts.model.main, 0.0, 95.0, 3.0, 0);
    }
    static bool drawn_at(ClientSurface& c, int x, int y, int layer) {
        return c.pixel(x, y) == (layer_colour(layer, 255, DemColourScheme::geologic) & 0xFFFFFFu);
    }
};

TEST(DisplayOverlays, CurtainDrawsTheModelLeftOfTheDivider) {
    struct Case {
        int percent;
        bool left, right;
    };
    for (const Case& c : {Case{0, false, false}, Case{50, true, false}, Case{100, true, true}}) {
        CurtainScene s;
        ClientSurface client(100, 100);
        render_curtain_section(client.cr, s.parts.scene, {s.grid.data(), 2, 2}, 2, s.plot, 1.0f,
                               SeismicColourMap::red_white_black, c.percent);
        EXPECT_EQ(CurtainScene::drawn_at(client, 10, 20, 1), c.left) << c.percent;
        EXPECT_EQ(CurtainScene::drawn_at(client, 90, 80, 2), c.right) << c.percent;
        EXPECT_TRUE(CurtainScene::drawn_at(client, 0, 5, 0)) << c.percent;     // centre at x 0 <= q
        EXPECT_FALSE(CurtainScene::drawn_at(client, 0, 50, -15)) << c.percent; // wall not listed
    }
}

TEST(DisplayOverlays, CurtainDividerOnlyBetweenOneAndNinetyNinePercent) {
    for (int percent : {0, 1, 50, 99, 100}) {
        CurtainScene s;
        s.grid = std::vector<float>(4, -1.0f); // black under map 5
        ClientSurface client(100, 100);
        render_curtain_section(client.cr, s.parts.scene, {s.grid.data(), 2, 2}, 2, s.plot, 1.0f,
                               SeismicColourMap::red_white_black, percent);
        // A 2-pixel line at x = q covers pixel columns q - 1 and q.
        const int q = percent;
        const bool line = percent >= 1 && percent <= 99;
        const bool white = client.pixel(std::max(0, q - 1), 60) == rgb(255, 255, 255) &&
                           client.pixel(std::min(99, q), 60) == rgb(255, 255, 255);
        EXPECT_EQ(white, line) << percent;
    }
}

TEST(DisplayOverlays, ShutterAtHalfDrawsTheLowerHalf) {
    CurtainScene s;
    ClientSurface client(100, 100);
    render_shutter_section(client.cr, s.parts.scene, {s.grid.data(), 2, 2}, 2, s.plot, 1.0f,
                           SeismicColourMap::red_white_black, 50);
    EXPECT_FALSE(CurtainScene::drawn_at(client, 10, 20, 1));
    EXPECT_TRUE(CurtainScene::drawn_at(client, 90, 80, 2));
}

TEST(DisplayOverlays, DemOverlayOnlyOnTheMigratedDisplay) {
    for (int display : {3, 4}) {
        CurtainScene s;
        s.parts.view.display_type = static_cast<DisplayType>(display);
        s.parts.view.dem_overlay = true;
        ClientSurface client(100, 100);
        render_seismic_section(client.cr, s.parts.scene, {s.grid.data(), 2, 2}, 2, s.plot, 1.0f,
                               SeismicColourMap::red_white_black);
        EXPECT_EQ(CurtainScene::drawn_at(client, 10, 20, 1), display == 4) << display;
        EXPECT_FALSE(CurtainScene::drawn_at(client, 0, 5, 0)); // the overlay draws listed layers only
    }
}

TEST(DisplayOverlays, LoupeEnlargesByItsMagnification) {
    SceneParts parts;
    parts.view.loupe_enabled = true;
    parts.view.loupe_radius = 20;
    parts.view.loupe_magnification = 2.0f; // side 20: plot 40..59 shown in 30..69
    const PlotRect plot{10, 10, 100, 100};
    auto draw = [&](int client_x, int client_y, ClientSurface& out) {
        PlotRaster raster;
        ASSERT_TRUE(create_plot_raster(raster, 100, 100));
        fill_raster(raster, 0x00FFFFFFu);
        cairo_surface_flush(raster.surface);
        for (int y = 48; y < 52; ++y) {
            for (int x = 48; x < 52; ++x) {
                raster_pixel(raster, x, y) = 0;
            }
        }
        cairo_surface_mark_dirty(raster.surface);
        cairo_t* cr = cairo_create(raster.surface);
        parts.scene.loupe_x = client_x;
        parts.scene.loupe_y = client_y;
        draw_loupe(cr, raster, parts.scene, plot);
        cairo_destroy(cr);
        cairo_set_source_surface(out.cr, raster.surface, 0, 0);
        cairo_paint(out.cr);
    };
    ClientSurface inside(100, 100);
    draw(60, 60, inside); // plot (50, 50)
    // The 4-pixel square at 48..51 becomes 8 pixels at 46..53.
    EXPECT_EQ(inside.pixel(46, 46), 0u);
    EXPECT_EQ(inside.pixel(53, 53), 0u);
    EXPECT_EQ(inside.pixel(53, 46), 0u);
    EXPECT_EQ(inside.pixel(45, 45), rgb(255, 255, 255));
    EXPECT_EQ(inside.pixel(54, 54), rgb(255, 255, 255));

    ClientSurface outside(100, 100);
    draw(5, 60, outside); // left of the plot: no loupe
    EXPECT_EQ(outside.pixel(46, 46), rgb(255, 255, 255));
    EXPECT_EQ(outside.pixel(48, 48), 0u);
}

} // namespace
