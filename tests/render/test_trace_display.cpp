// Wiggle and variable-area traces: the thinning rule at several zooms, a spike drawn at its
// sample's depth, fill on the positive side only, and the excursion clip.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display_test_support.h"
#include "render/colour_maps.h"
#include "render/plot_raster.h"
#include "render/trace_display.h"

using namespace tessik;

namespace {

TraceView view_of(int rows, int cols, int width, int height, float zoom = 1.0f, int pan_x = 0, int pan_y = 0) {
    TraceView v;
    v.rows = rows;
    v.cols = cols;
    v.width = width;
    v.height = height;
    v.zoom = zoom;
    v.pan_x = pan_x;
    v.pan_y = pan_y;
    return v;
}

// The default example's migrated section (673 traces) on a full-HD plot (1640 pixels wide).
TEST(TraceThinning, StepKeepsDrawnTracesSevenPixelsApartAtEveryZoom) {
    struct Case {
        int cols, width;
        float zoom;
        int pan_x;
        int step;        // expected grid traces per drawn trace
        int first, last; // expected first and last drawn traces
    };
    // trace_px = (width - 1) * zoom / (cols - 1): 1639 / 672 = 2.44 needs step 2; zoom 2 gives
    // 4.88 (step 1); 200 pixels give 0.30 (step 14: 13 would be 3.85 pixels).
    const Case cases[] = {
        {673, 1640, 1.0f, 0, 3, 0, 672}, // 2.44 px per trace
        {673, 1640, 0.9f, 0, 4, 0, 672}, // 2.20 px per trace
        {673, 1640, 2.0f, 0, 2, 0, 340}, // right edge 1640 + 2 spacings + 1 px = 1660.5 px = trace 340.4
        {673, 1640, 2.0f, -1640, 2, 332, 672},
        {673, 200, 1.0f, 0, 24, 0, 672},
        {673, 1640, 8.0f, -7000, 1, 357, 444}, // 19.51 px per trace: (7000 -+ 40.0) / 19.51
        {2, 100, 1.0f, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        const TraceView v = view_of(100, c.cols, c.width, 500, c.zoom, c.pan_x);
        const TraceSelection sel = select_traces(v);
        SCOPED_TRACE(testing::Message() << "cols " << c.cols << " width " << c.width << " zoom " << c.zoom << " pan "
                                        << c.pan_x);
        EXPECT_EQ(sel.step, c.step);
        EXPECT_GE(sel.spacing_px, kMinTraceSpacingPx);
        EXPECT_LT(sel.spacing_px - sel.trace_px, kMinTraceSpacingPx); // the smallest step that does it
        ASSERT_FALSE(sel.traces.empty());
        EXPECT_EQ(sel.traces.front(), c.first);
        EXPECT_EQ(sel.traces.back(), c.last);
        for (std::size_t i = 0; i < sel.traces.size(); ++i) {
            EXPECT_EQ(sel.traces[i] % sel.step, 0) << "an exact subset, counted from trace 0";
            if (i > 0) {
                EXPECT_EQ(sel.traces[i] - sel.traces[i - 1], sel.step);
            }
        }
    }
}

TEST(TraceThinning, PanFarOutsideSelectsNothing) {
    EXPECT_TRUE(select_traces(view_of(100, 673, 1640, 500, 1.0f, 5000)).traces.empty());
    EXPECT_TRUE(select_traces(view_of(100, 673, 1640, 500, 1.0f, -5000)).traces.empty());
    EXPECT_TRUE(select_traces(view_of(100, 0, 1640, 500)).traces.empty());
}

TEST(TraceThinning, TraceAndSampleCentresFollowTheRasterMapping) {
    const TraceView v = view_of(11, 21, 201, 101, 1.0f, 7, -3);
    // (width - 1) / (cols - 1) = 10 pixels per trace, (height - 1) / (rows - 1) = 10 per row.
    EXPECT_DOUBLE_EQ(trace_pixel_x(v, 0), 7.5);
    EXPECT_DOUBLE_EQ(trace_pixel_x(v, 20), 207.5);
    EXPECT_DOUBLE_EQ(sample_pixel_y(v, 4), 37.5);
}

// A plot of rows x cols traces drawn on white through cairo or straight into the raster; probes
// read the result.
struct TracePlot {
    TraceView view;
    std::vector<float> grid;
    PlotRaster raster;
    bool direct = false;
    TracePlot(int rows, int cols, int width, int height, bool raster_path)
        : view(view_of(rows, cols, width, height)),
          grid(static_cast<std::size_t>(rows) * cols, 0.0f),
          direct(raster_path) {
        EXPECT_TRUE(create_plot_raster(raster, width, height));
        fill_raster(raster, 0x00FFFFFFu);
    }
    float& at(int r, int c) { return grid[static_cast<std::size_t>(r) * view.cols + c]; }
    void draw(TraceStyle style, float gain = 1.0f, std::uint32_t fill = 0x000000u) {
        TracePaint paint;
        paint.style = style;
        paint.gain = gain;
        paint.normaliser = 1.0f;
        paint.fill_rgb = fill;
        if (direct) {
            draw_traces(raster, grid.data(), view, paint);
            return;
        }
        cairo_t* cr = cairo_create(raster.surface);
        draw_traces(cr, grid.data(), view, paint);
        cairo_destroy(cr);
        cairo_surface_flush(raster.surface);
    }
    std::uint32_t pixel(int x, int y) { return raster_pixel(raster, x, y) & 0x00FFFFFFu; }
    bool dark(int x, int y) {
        const std::uint32_t p = pixel(x, y);
        return ((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128;
    }
    bool white(int x, int y) { return pixel(x, y) == 0xFFFFFFu; }
};

TEST(TraceDrawing, SpikeSwingsAtItsSamplesDepthOnly) {
    for (bool direct : {false, true}) { // both drawing paths pass every probe
        SCOPED_TRACE(direct ? "raster path" : "cairo path");
        // 41 rows over 401 pixels: row r at pixel r * 10; 5 traces over 401 pixels, 100 apart.
        TracePlot plot(41, 5, 401, 401, direct);
        plot.at(20, 2) = 0.5f; // half a spacing (50 px) at row 20, y = 200
        plot.draw(TraceStyle::wiggle);
        const int x0 = 200; // trace 2
        EXPECT_TRUE(plot.dark(x0 + 48, 200)) << "the spike's tip";
        EXPECT_TRUE(plot.dark(x0 + 25, 195)) << "its flank";
        EXPECT_FALSE(plot.dark(x0 + 25, 180)) << "nothing two rows above";
        EXPECT_TRUE(plot.dark(x0, 100)) << "the zero line elsewhere";
        EXPECT_FALSE(plot.dark(x0 - 20, 200)) << "no swing to the negative side";
        EXPECT_TRUE(plot.dark(100, 200)) << "the neighbouring trace's zero line";
    }
}

TEST(TraceDrawing, VariableAreaFillsPositiveLobesOnly) {
    for (bool direct : {false, true}) { // both drawing paths pass every probe
        SCOPED_TRACE(direct ? "raster path" : "cairo path");
        TracePlot plot(41, 5, 401, 401, direct);
        plot.at(10, 2) = 0.8f;  // a positive lobe around y = 100
        plot.at(30, 2) = -0.8f; // a negative one around y = 300
        const std::uint32_t red = seismic_colour(1.0f, SeismicColourMap::red_white_black);
        EXPECT_EQ(lobe_fill_colour(SeismicColourMap::red_white_black, true), red);
        EXPECT_EQ(lobe_fill_colour(SeismicColourMap::red_white_black, false), 0x000000u);
        plot.draw(TraceStyle::variable_area, 1.0f, red);
        EXPECT_EQ(plot.pixel(200 + 20, 100), red) << "inside the positive lobe";
        EXPECT_EQ(plot.pixel(200 + 40, 101), red);
        EXPECT_TRUE(plot.white(200 + 20, 85)) << "beside the lobe's narrow top";
        EXPECT_TRUE(plot.white(200 - 20, 300)) << "the negative lobe stays open";
        EXPECT_TRUE(plot.dark(124, 300)) << "its outline is drawn";
        // The wiggle style draws the same outline without any fill.
        TracePlot line(41, 5, 401, 401, direct);
        line.at(10, 2) = 0.8f;
        line.draw(TraceStyle::wiggle);
        EXPECT_TRUE(line.white(200 + 20, 100));
    }
}

TEST(TraceDrawing, ExcursionClipsAtTwoSpacingsAndGainScales) {
    for (bool direct : {false, true}) { // both drawing paths pass every probe
        SCOPED_TRACE(direct ? "raster path" : "cairo path");
        // Spacing 100 px: an amplitude of 5 would swing 500 px, clipped at 200.
        TracePlot plot(41, 5, 401, 401, direct);
        plot.at(20, 0) = 5.0f;
        plot.draw(TraceStyle::variable_area);
        EXPECT_TRUE(plot.dark(195, 200)) << "swing up to two spacings";
        EXPECT_TRUE(plot.white(215, 200)) << "and no further";
        // Gain 4 makes 0.25 swing one spacing.
        TracePlot gained(41, 5, 401, 401, direct);
        gained.at(20, 0) = 0.25f;
        gained.draw(TraceStyle::variable_area, 4.0f);
        EXPECT_TRUE(gained.dark(95, 200));
        EXPECT_TRUE(gained.white(115, 200));
    }
}

TEST(TraceDrawing, NothingOutsideThePlotAndNothingForColourDensity) {
    for (bool direct : {false, true}) { // both drawing paths pass every probe
        SCOPED_TRACE(direct ? "raster path" : "cairo path");
        TracePlot plot(41, 5, 401, 401, direct);
        plot.view.width = 200; // the plot is the left half of the surface
        plot.at(20, 3) = 2.0f; // trace 3 at x = 149.75 swings two spacings (99.5 px), past x = 200
        plot.draw(TraceStyle::variable_area);
        EXPECT_TRUE(plot.dark(190, 200));
        EXPECT_TRUE(plot.white(210, 200)) << "clipped at the plot's edge";
        TracePlot colour(41, 5, 401, 401, direct);
        colour.at(20, 2) = 1.0f;
        colour.draw(TraceStyle::colour_density);
        EXPECT_TRUE(colour.white(200, 100));
    }
}

} // namespace
