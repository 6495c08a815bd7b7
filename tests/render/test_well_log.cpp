// Well-log sampling codes and properties, the amplitude wiggle's width, the strip's pointer rule
// and the markers it puts in the section.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "display_test_support.h"
#include "render/colour_maps.h"
#include "render/overlays.h"
#include "render/well_log.h"

using namespace tessik;

namespace {

// A 100 m x 100 m model at 10 m cells (10 rows, 10 traces); trace 5 lies at x 50. Along it:
// layer 3 around 60 m up (radius 10), layer 4 around 30 m (radius 8) and layer 2 around 10 m
// (radius 5). Rows sit at 100, 88.9, 77.8, ... 0 m up.
void column_model(SceneParts& parts) {
    parts.params.DX = 10.0;
    parts.params.DZ = 10.0;
    parts.params.pad_vel = 2200.0;
    parts.params.pad_dens = 2000.0;
    parts.params.bottom_vel = 2300.0;
    parts.params.bottom_dens = 2350.0;
    parts.limits = StructureLimits{100.0, 0.0, 0.0, 100.0};
    add_element(parts.model.main, 50.0, 60.0, 10.0, 3);
    add_element(parts.model.main, 50.0, 30.0, 8.0, 4);
    add_element(parts.model.main, 50.0, 10.0, 5.0, 2);
    parts.model.mean_radius = 5.0;
    parts.layers = {{3, 3000.0, 2400.0}, {4, 3500.0, 2500.0}};
    parts.view.well_log_trace = 5;
}

TEST(DisplayWellLog, SamplingCodesAlongTheTrace) {
    struct Case {
        double mean_radius;
        std::vector<int> codes;
    };
    // Row 5 (44.4 m) lies in no element: 14.4 m from layer 4, a gap unless 2 * mean_radius
    // reaches it. Rows above 60 m are above the column, row 9 (0 m) below it.
    for (const Case& c :
         {Case{5.0, {-10, -10, -10, -10, 3, -2, 4, 4, 2, -10}}, Case{8.0, {-10, -10, -10, -10, 3, 4, 4, 4, 2, -10}}}) {
        SceneParts parts;
        column_model(parts);
        parts.model.mean_radius = c.mean_radius;
        const WellLogColumn column = sample_well_log(parts.scene);
        ASSERT_EQ(column.samples.size(), 10u);
        EXPECT_FALSE(column.amplitude_shown);
        for (std::size_t j = 0; j < 10; ++j) {
            EXPECT_EQ(column.samples[j].code, c.codes[j]) << "row " << j;
        }
    }
}

TEST(DisplayWellLog, PropertiesComeFromTheTableOrThePadding) {
    SceneParts parts;
    column_model(parts);
    const WellLogColumn column = sample_well_log(parts.scene);
    EXPECT_EQ(column.samples[0].vp, 2200.0); // above: overburden padding
    EXPECT_EQ(column.samples[9].vp, 2300.0); // below: basement padding
    EXPECT_EQ(column.samples[9].density, 2350.0);
    EXPECT_EQ(column.samples[4].vp, 3000.0);      // layer 3
    EXPECT_EQ(column.samples[6].density, 2500.0); // layer 4
    EXPECT_EQ(column.samples[8].vp, 2200.0);      // layer 2 has no table row
    EXPECT_EQ(column.samples[5].vp, 2200.0);      // a gap
    EXPECT_FLOAT_EQ(column.samples[0].elevation, 100.0f);
    EXPECT_FLOAT_EQ(column.samples[9].elevation, 0.0f);
}

TEST(DisplayWellLog, TraceIsClampedToTheGrid) {
    for (int trace : {-4, 0, 9, 25}) {
        SceneParts parts;
        column_model(parts);
        parts.view.well_log_trace = trace;
        EXPECT_EQ(sample_well_log(parts.scene).trace, std::min(9, std::max(0, trace)));
    }
}

TEST(DisplayWellLog, FootwallElementWinsWhenItContainsThePoint) {
    SceneParts parts;
    column_model(parts);
    parts.model.has_footwall = true;
    add_element(parts.model.footwall, 50.0, 60.0, 10.0, 1);
    const WellLogColumn column = sample_well_log(parts.scene);
    EXPECT_EQ(column.samples[4].code, 1);
}

// Trace 5 of a 10 x 10 migrated image whose amplitudes are all +1: the red wiggle fill runs
// from the track centre to 0.4 of the track width times the gain, capped at gain 1.
int wiggle_extent(double gain) {
    ScratchDir dir;
    dir.write_dims("migrated_dim.txt", 10, 10);
    dir.write_grid("migrated_image.bin", std::vector<float>(100, 1.0f));
    SceneParts parts;
    column_model(parts);
    parts.scene.work_dir = dir.path;
    parts.view.results_valid = true;
    parts.view.display_type = DisplayType::migrated;
    parts.view.gain = gain;
    const int width = 600, height = 400;
    ClientSurface client(width, height);
    WellLogGeometry geometry;
    paint_well_log(client.cr, width, height, parts.scene, geometry);
    const double w = (width - 5 * 35.0) / 4.0;
    const int centre = static_cast<int>(35.0 + 3 * (w + 35.0) + w / 2.0);
    const int y = 200;
    int extent = 0;
    for (int x = centre + 1; x < centre + static_cast<int>(w / 2.0); ++x) {
        const std::uint32_t p = client.pixel(x, y);
        const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF);
        if (r - g > 60) {
            extent = x - centre;
        }
    }
    return extent;
}

TEST(DisplayWellLog, WiggleWidthDoesNotGrowWithGainAboveOne) {
    const int at_one = wiggle_extent(1.0);
    EXPECT_NEAR(at_one, 0.4 * (600 - 175) / 4.0, 2.0);
    EXPECT_EQ(wiggle_extent(2.0), at_one);
    EXPECT_NEAR(wiggle_extent(0.5), at_one / 2.0, 2.0);
}

TEST(DisplayWellLog, PointerMovesTheMarkerOnlyBeyondThreeAndAHalf) {
    ViewState view;
    view.show_depth_on_trace = true;
    view.display_type = DisplayType::migrated;
    WellLogGeometry geometry{40.0f, 400.0f, 0.0f, 400.0f, 400.0f}; // one metre per pixel
    WellLogRepaint r = move_well_log_pointer(view, geometry, 140);
    EXPECT_TRUE(r.strip);
    EXPECT_TRUE(r.main_window);
    EXPECT_FLOAT_EQ(view.well_log_depth, 100.0f);
    r = move_well_log_pointer(view, geometry, 143); // 3 m: no repaint
    EXPECT_FALSE(r.strip);
    EXPECT_FLOAT_EQ(view.well_log_depth, 100.0f);
    r = move_well_log_pointer(view, geometry, 144);
    EXPECT_TRUE(r.strip);
    r = move_well_log_pointer(view, geometry, 30); // above the strip
    EXPECT_FALSE(r.strip);
    view.display_type = DisplayType::stack;
    r = move_well_log_pointer(view, geometry, 300);
    EXPECT_TRUE(r.strip);
    EXPECT_FALSE(r.main_window);
    toggle_depth_on_trace(view);
    EXPECT_FALSE(view.show_depth_on_trace);
    EXPECT_FLOAT_EQ(view.well_log_depth, -1.0f);
}

TEST(DisplayWellLog, ActiveTraceMarkerNeedsTheVisibleWindow) {
    for (bool visible : {false, true}) {
        SceneParts parts;
        parts.view.well_log_trace = 5;
        parts.view.well_log_visible = visible;
        ClientSurface client(101, 50);
        cairo_set_source_rgb(client.cr, 1, 1, 1);
        cairo_paint(client.cr);
        // 11 columns: trace 5 lies at x = 5 / 10 * 100 = 50.
        draw_trace_markers(client.cr, parts.scene, PlotRect{0, 0, 101, 50}, 11, MarkerRenderer::seismic);
        const std::uint32_t band = client.pixel(45, 45); // cyan band, away from the label
        EXPECT_EQ(band != rgb(255, 255, 255), visible);
    }
}

TEST(DisplayWellLog, StratColumnIsColouredByLayer) {
    SceneParts parts;
    column_model(parts);
    const int width = 400, height = 300; // three tracks 86.7 wide; rows 23 pixels tall from y 40
    ClientSurface client(width, height);
    WellLogGeometry geometry;
    paint_well_log(client.cr, width, height, parts.scene, geometry);
    EXPECT_FLOAT_EQ(geometry.height, 230.0f);
    EXPECT_FLOAT_EQ(geometry.e_hi, 100.0f);
    EXPECT_EQ(client.pixel(78, 40 + 4 * 23 + 11), layer_colour(3, 255, DemColourScheme::geologic) & 0xFFFFFFu);
    EXPECT_EQ(client.pixel(78, 40 + 5 * 23 + 11), rgb(240, 242, 245)); // the gap
    EXPECT_EQ(client.pixel(78, 40 + 7 * 23 + 11), layer_colour(4, 255, DemColourScheme::geologic) & 0xFFFFFFu);
}

TEST(DisplayWellLog, StripWithoutElementsIsPaddingAndGaps) {
    SceneParts parts;
    parts.params.DX = 10.0;
    parts.params.DZ = 10.0;
    parts.limits = StructureLimits{50.0, 0.0, 0.0, 100.0};
    const WellLogColumn column = sample_well_log(parts.scene);
    ASSERT_EQ(column.samples.size(), 5u);
    for (const WellLogSample& s : column.samples) {
        EXPECT_EQ(s.code, kWellLogGapCode);
    }
    ClientSurface client(400, 300);
    WellLogGeometry geometry;
    paint_well_log(client.cr, 400, 300, parts.scene, geometry);
    EXPECT_FLOAT_EQ(geometry.top, 40.0f);
    EXPECT_FLOAT_EQ(geometry.height, 230.0f);
}

} // namespace

// The density track spans 1000 to 3000 kg/m3 and widens in steps of 500 kg/m3 to every density
// of the column, so each curve value lies on the track and its labels name the ends.
TEST(WellLogTracks, DensityScaleFitsTheValuesShown) {
    const struct {
        std::vector<double> densities;
        double lo, hi;
    } cases[] = {
        {{2100.0, 2350.0, 2650.0}, 1000.0, 3000.0},
        {{2000.0, 3200.0}, 1000.0, 3500.0},
        {{800.0, 2500.0}, 500.0, 3000.0},
        {{}, 1000.0, 3000.0},
        {{2000.0, std::numeric_limits<double>::quiet_NaN()}, 1000.0, 3000.0},
    };
    for (const auto& c : cases) {
        WellLogColumn column;
        for (double d : c.densities) {
            WellLogSample s;
            s.density = d;
            column.samples.push_back(s);
        }
        const TrackScale scale = density_track_scale(column);
        EXPECT_DOUBLE_EQ(scale.lo, c.lo);
        EXPECT_DOUBLE_EQ(scale.hi, c.hi);
        for (double d : c.densities) {
            if (std::isfinite(d)) {
                EXPECT_TRUE(d >= scale.lo && d <= scale.hi) << d;
            }
        }
    }
}
