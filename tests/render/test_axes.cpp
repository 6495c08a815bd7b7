// Axis ticks of the section: what they label follows the zoom and the pan, each tick sits where
// the raster draws what it names, and at zoom 1 the spacing rules of the frame hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "render/axis_ticks.h"

using namespace tessik;

namespace {

// A 1000 x 500 plot at (140, 60) over 101 traces 15 m apart starting at x = 8.6 m, a structure
// 1000 m high and a stack of 626 samples at 4 ms.
AxisInputs inputs(DisplayType type, float zoom = 1.0f, int pan_x = 0, int pan_y = 0) {
    AxisInputs in;
    in.type = type;
    in.plot_left = 140;
    in.plot_top = 60;
    in.plot_width = 1000;
    in.plot_height = 500;
    in.zoom = zoom;
    in.pan_x = pan_x;
    in.pan_y = pan_y;
    in.rows = type == DisplayType::stack ? 626 : 66;
    in.cols = 101;
    in.DX = 15.0;
    in.DT = 0.004f;
    in.min_x = 8.6;
    in.structure_range = 1000.0;
    return in;
}

double number_in(const std::string& text) {
    double v = 0.0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%lf", &v), 1) << text;
    return v;
}

// The value a vertical-axis pixel shows by the raster's and the readout's mapping.
double time_at(const AxisInputs& in, int y) {
    const double f = (y - in.plot_top - in.pan_y) / ((in.plot_height - 1) * static_cast<double>(in.zoom));
    return f * (in.rows - 1) * in.DT * 1000.0;
}

double depth_at(const AxisInputs& in, int y) {
    return (y - in.plot_top - in.pan_y) / ((in.plot_height - 1) * static_cast<double>(in.zoom)) * in.structure_range;
}

struct ViewCase {
    const char* name;
    float zoom;
    int pan_x, pan_y;
};

const ViewCase kViews[] = {
    {"zoom 1", 1.0f, 0, 0},
    {"zoom 4 about the centre", 4.0f, -1500, -750},
    {"zoom 15 near the bottom right", 15.0f, -13500, -7000},
    {"panned right and down", 1.0f, 300, 120},
    {"zoomed out", 0.9f, 40, 20},
};

} // namespace

// Every tick lies inside the plot, labels what the raster shows at its pixel (within a pixel),
// and the ticks cover the visible range.
TEST(AxisTicks, LabelsFollowZoomAndPan) {
    for (const ViewCase& c : kViews) {
        SCOPED_TRACE(c.name);
        for (DisplayType type :
             {DisplayType::structural, DisplayType::impedance, DisplayType::stack, DisplayType::migrated}) {
            SCOPED_TRACE(static_cast<int>(type));
            const AxisInputs in = inputs(type, c.zoom, c.pan_x, c.pan_y);
            const HorizontalMapping map =
                horizontal_mapping(type, in.cols, in.DX, in.min_x, in.plot_width, in.zoom, in.pan_x);
            const std::vector<AxisTick> top = distance_axis_ticks(in);
            ASSERT_GE(top.size(), 2u);
            const double metres_per_pixel = 1.0 / map.pixels_per_metre;
            for (const AxisTick& t : top) {
                EXPECT_GE(t.pixel, in.plot_left);
                EXPECT_LT(t.pixel, in.plot_left + in.plot_width);
                EXPECT_NEAR(number_in(t.text), model_x_at_pixel(map, t.pixel - in.plot_left),
                            0.51 * metres_per_pixel + 0.05)
                    << t.text;
            }
            // Ticks spread over the visible traces: the first within a step of the left edge.
            const double step = number_in(top[1].text) - number_in(top[0].text);
            const double left_x = std::max(in.min_x, model_x_at_pixel(map, 0));
            EXPECT_LE(number_in(top[0].text) - left_x, step + 0.05);

            const std::vector<AxisTick> side = vertical_axis_ticks(in);
            ASSERT_GE(side.size(), 2u);
            const double units_per_pixel = (type == DisplayType::stack ? (in.rows - 1) * 4.0 : in.structure_range) /
                                           ((in.plot_height - 1) * in.zoom);
            for (const AxisTick& t : side) {
                EXPECT_GE(t.pixel, in.plot_top);
                EXPECT_LE(t.pixel, in.plot_top + in.plot_height);
                const double shown = type == DisplayType::stack ? time_at(in, t.pixel) : depth_at(in, t.pixel);
                EXPECT_NEAR(number_in(t.text), shown, 0.51 * units_per_pixel + 0.05) << t.text;
            }
        }
    }
}

// At 4x about the centre the stack's time axis labels the middle of the section, not 0 to 2500 ms.
TEST(AxisTicks, ZoomedTimeAxisShowsTheVisibleTimes) {
    const AxisInputs in = inputs(DisplayType::stack, 4.0f, -1500, -750);
    const std::vector<AxisTick> ticks = time_axis_ticks(in);
    ASSERT_FALSE(ticks.empty());
    // Visible: 750 / 2000 to 1250 / 2000 of 2500 ms.
    EXPECT_GE(number_in(ticks.front().text), 930.0);
    EXPECT_LE(number_in(ticks.back().text), 1570.0);
    EXPECT_GE(ticks.size(), 10u) << "about twenty steps span the visible rows";
}

// At zoom 1 the axes tick at round values: the time axis every 200 ms, the depth axis every 100 m
// for a 1000 m structure, the top axis every 200 m of model x; each tick at the pixel row or column
// where the raster draws that value, labelled with a blank before the unit.
TEST(AxisTicks, ZoomOneRoundSteps) {
    const AxisInputs stack = inputs(DisplayType::stack);
    const std::vector<AxisTick> time = time_axis_ticks(stack);
    ASSERT_EQ(time.size(), 13u); // 0, 200, ..., 2400 ms of 2500
    EXPECT_EQ(time[0].pixel, 60);
    EXPECT_EQ(time[0].text, "0 ms");
    EXPECT_EQ(time[1].pixel, 60 + 40); // round(50 samples * 499 / 625)
    EXPECT_EQ(time[1].text, "200 ms");
    EXPECT_EQ(time[12].text, "2400 ms");

    const std::vector<AxisTick> depth = depth_axis_ticks(inputs(DisplayType::migrated));
    ASSERT_EQ(depth.size(), 11u);
    EXPECT_EQ(depth[0].text, "0 m");
    EXPECT_EQ(depth[10].text, "1000 m");
    EXPECT_EQ(depth[10].pixel, 559); // the bottom pixel row

    const std::vector<AxisTick> top = distance_axis_ticks(inputs(DisplayType::migrated));
    ASSERT_EQ(top.size(), 7u); // 200 to 1400 m of 8.6 to 1508.6 m
    EXPECT_EQ(top[0].text, "200 m");
    EXPECT_EQ(top[0].pixel, 140 + 127); // round(191.4 m * 999 / 1500 m)
    EXPECT_EQ(top[6].text, "1400 m");
    // On the model displays the grid spans cols * DX across the width.
    const std::vector<AxisTick> model_top = distance_axis_ticks(inputs(DisplayType::structural));
    ASSERT_EQ(model_top.size(), 7u);
    EXPECT_EQ(model_top[0].pixel, 140 + 126); // 191.4 m of 1515 m across 1000 pixels
}

// The steps are 1, 2 or 5 times a power of ten and shrink as the zoom grows; labels of the top
// axis never touch.
TEST(AxisTicks, RoundStepsFollowTheZoom) {
    const struct {
        double raw, step;
    } steps[] = {{0.0, 1.0}, {0.07, 0.1}, {1.0, 1.0}, {1.2, 2.0}, {3.0, 5.0}, {151.5, 200.0}, {600.0, 1000.0}};
    for (const auto& c : steps) {
        EXPECT_DOUBLE_EQ(round_step(c.raw), c.step) << c.raw;
    }
    double previous_step = 1e9;
    for (float zoom : {1.0f, 2.3f, 4.0f, 15.0f}) {
        const AxisInputs in = inputs(DisplayType::migrated, zoom, static_cast<int>(-500 * (zoom - 1)), 0);
        const std::vector<AxisTick> top = distance_axis_ticks(in);
        ASSERT_GE(top.size(), 2u) << zoom;
        const double step = number_in(top[1].text) - number_in(top[0].text);
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
            << step;
        EXPECT_LE(step, previous_step) << zoom;
        previous_step = step;
        for (std::size_t i = 1; i < top.size(); ++i) {
            EXPECT_GE(top[i].pixel - top[i - 1].pixel, 7.0 * top[i].text.size()) << top[i].text;
        }
    }
    EXPECT_LT(previous_step, 50.0) << "at zoom 15 the step is finer than at zoom 1";
}

// Panned beyond the grid the top axis has no ticks; a degenerate plot has none either.
TEST(AxisTicks, NothingOutsideTheGrid) {
    EXPECT_TRUE(distance_axis_ticks(inputs(DisplayType::migrated, 1.0f, 1200, 0)).empty());
    AxisInputs none = inputs(DisplayType::stack);
    none.rows = 0;
    EXPECT_TRUE(time_axis_ticks(none).empty());
}
