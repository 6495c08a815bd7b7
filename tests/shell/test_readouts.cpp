// Status-bar readouts from the dimension and grid files, and their cache.
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "exchange/grid_files.h"
#include "shell_fixture.h"
#include "viewer/shell/readouts.h"
#include "render/section_display.h"
#include "render/text_draw.h"

#include <cairo.h>

using namespace tessik;

namespace {

void write_grid(const TempWorkDir& dir, const char* bin, const char* dim, int rows, int cols, double base) {
    std::vector<double> g(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (std::size_t k = 0; k < g.size(); ++k) {
        g[k] = base + static_cast<double>(k);
    }
    ASSERT_EQ(
        write_float_grid(dir.file(std::string("seismicprocessing/") + bin),
                         dir.file(std::string("seismicprocessing/") + dim), GridView<double>(g.data(), rows, cols)),
        "");
}

} // namespace

class Readouts : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        app.view.plot_left = 140;
        app.view.plot_top = 60;
        app.view.plot_width = 1000;
        app.view.plot_height = 500;
        app.limits.min_structure_x = 0.0;
        app.limits.max_structure_x = 1500.0;
        app.limits.min_structure_y = -400.0;
        app.limits.max_structure_y = 600.0;
    }
    std::array<std::string, 4> at(int x, int y) {
        const ReadoutInputs in{app.view, app.params, app.limits, app.model, dir.path};
        return compute_status_texts(app.files, in, x, y);
    }
};

TEST_F(Readouts, StackShowsTimeAndNoImpedanceOrLayer) {
    write_grid(dir, "stack.bin", "stack_dim.txt", 1000, 100, 0.0);
    app.view.results_valid = true;
    app.view.display_type = DisplayType::stack;
    // 2500 ms at 4 ms maps the plot height onto 625 rows: the bottom pixel row reads 2496 ms.
    const auto texts = at(140 + 150, 60 + 499);
    // The raster puts trace 0 at pixel 0 and trace 99 at pixel 999: 150 px is 150 * 99 * 15 / 999 m.
    EXPECT_EQ(texts[0], "X: 223.0 m  |  TWT: 2496.0 ms  |  Zoom: 1.00x");
    // Row round(624) = 624, nearest trace round(223 / 15) = 15: value 624 * 100 + 15.
    EXPECT_EQ(texts[1], "Amplitude: 6.24e+04");
    EXPECT_EQ(texts[2], "Impedance: -");
    EXPECT_EQ(texts[3], "Layer ID: -");
}

TEST_F(Readouts, MigratedShowsDepthAmplitudeAndImpedance) {
    write_grid(dir, "migrated_image.bin", "migrated_dim.txt", 11, 100, 0.25);
    write_grid(dir, "velocity_crop.bin", "velocity_crop_dim.txt", 11, 101, 1.0e6);
    app.view.results_valid = true;
    app.view.display_type = DisplayType::migrated;
    // f = 250 / 499 of a 1000 m high structure; row round(10 f) = 5; x = 200 * 99 * 15 / 999 m,
    // nearest trace round(297.3 / 15) = 20.
    const auto texts = at(140 + 200, 60 + 250);
    EXPECT_EQ(texts[0], "X: 297.3 m  |  Depth: 501.0 m  |  Zoom: 1.00x");
    EXPECT_EQ(texts[1], "Amplitude: 5.20e+02");
    // Impedance column round(297.3 / 1500 * 100) = 20, row round(10 * 501.0 / 150) = 33 lies outside 11 rows.
    EXPECT_EQ(texts[2], "Impedance: 0.0e+00 kg/(m\u00b2\u00b7s)");
    const auto top = at(140 + 200, 60);
    EXPECT_EQ(top[2], "Impedance: 1.0e+06 kg/(m\u00b2\u00b7s)") << "row 0, column 20: 1e6 + 20";
}

TEST_F(Readouts, WithoutResultFilesValuesReadZero) {
    for (int type : {2, 3, 4}) {
        app.view.display_type = static_cast<DisplayType>(type);
        app.view.results_valid = true;
        const auto texts = at(300, 200);
        if (type != 2) {
            EXPECT_EQ(texts[1], "Amplitude: 0.00e+00") << type;
        }
        if (type != 3) {
            EXPECT_EQ(texts[2], "Impedance: 0.0e+00 kg/(m\u00b2\u00b7s)") << type;
        }
    }
    app.view.display_type = DisplayType::structural;
    const auto texts = at(300, 200);
    EXPECT_EQ(texts[1], "Amplitude: -");
    EXPECT_EQ(texts[2], "Impedance: -");
    EXPECT_EQ(texts[3], "Layer ID: -") << "no model loaded";
}

TEST_F(Readouts, StaleResultsUseTheStructureExtentWhateverTheFilesSay) {
    write_grid(dir, "migrated_image.bin", "migrated_dim.txt", 11, 100, 0.0);
    app.view.display_type = DisplayType::migrated;
    app.view.results_valid = false;
    // Rows become 1000 m / 15 m = 66: the grid of 11 x 100 no longer has that many values.
    EXPECT_EQ(at(140 + 200, 60 + 250)[1], "Amplitude: 0.00e+00");
}

TEST_F(Readouts, ZoomAndPanMoveTheModelPosition) {
    app.view.display_type = DisplayType::structural;
    app.view.zoom = 2.0f;
    app.view.pan_x = -100;
    // s = 1000 / 1500 * 2 pixels a metre; x = ((640 - 140) + 100) / s.
    EXPECT_EQ(at(640, 60)[0], "X: 450.0 m  |  Depth: 0.0 m  |  Zoom: 2.00x");
}

TEST_F(Readouts, ChangedFilesAreReadAgain) {
    write_grid(dir, "stack.bin", "stack_dim.txt", 10, 100, 0.0);
    app.view.results_valid = true;
    app.view.display_type = DisplayType::stack;
    EXPECT_EQ(at(140, 60)[1], "Amplitude: 0.00e+00");
    write_grid(dir, "stack.bin", "stack_dim.txt", 10, 100, 7.0); // same size, new content
    const auto later =
        std::filesystem::last_write_time(dir.file("seismicprocessing/stack.bin")) + std::chrono::seconds(2);
    std::filesystem::last_write_time(dir.file("seismicprocessing/stack.bin"), later);
    EXPECT_EQ(at(140, 60)[1], "Amplitude: 7.00e+00");
}

// With traces drawn, the readout names the drawn trace nearest the pointer; colours alone name none.
TEST_F(Readouts, TraceStylesNameTheShownTrace) {
    write_grid(dir, "migrated_image.bin", "migrated_dim.txt", 10, 100, 0.0);
    app.view.results_valid = true;
    app.view.display_type = DisplayType::migrated;
    app.view.trace_style = TraceStyle::wiggle;
    // 100 traces over 1000 pixels: 10.09 pixels apart, every trace drawn; x = 500 lies nearest trace 50.
    EXPECT_NE(at(140 + 500, 100)[0].find("  |  Trace: 51"), std::string::npos) << at(140 + 500, 100)[0];
    app.view.zoom = 0.5f; // 5.05 pixels apart: every second trace is drawn
    const std::string half = at(140 + 253, 100)[0];
    EXPECT_NE(half.find("  |  Trace: 51"), std::string::npos) << half;
    app.view.trace_style = TraceStyle::colour_density;
    EXPECT_EQ(at(140 + 500, 100)[0].find("Trace:"), std::string::npos);
}

TEST_F(Readouts, PointerMoveInsideThePlotSetsAllFourParts) {
    start();
    on_pointer_move(app, platform, 140 + 10, 60 + 10);
    EXPECT_EQ(platform.status[0].substr(0, 3), "X: ");
    EXPECT_EQ(platform.status[1], "Amplitude: -");
    platform.status[0] = "unchanged";
    on_pointer_move(app, platform, 10, 10);
    EXPECT_EQ(platform.status[0], "unchanged") << "outside the plot the status bar stays";
}

// The readouts follow the view, not just the pointer: a key zoom, a wheel zoom, a display change
// and a Shift-drag each leave the status bar describing the view as it is now.
TEST_F(Readouts, StatusFollowsZoomDisplayAndPan) {
    start();
    const int x = 140 + 400, y = 60 + 200;
    on_pointer_move(app, platform, x, y);
    EXPECT_NE(platform.status[0].find("Zoom: 1.00x"), std::string::npos) << platform.status[0];
    handle_command(app, platform, cmd::zoom_in);
    EXPECT_NE(platform.status[0].find(format_text("Zoom: %.2fx", app.view.zoom)), std::string::npos)
        << platform.status[0];
    EXPECT_GT(app.view.zoom, 1.0f);
    on_wheel(app, platform, 120, x, y, true, false);
    EXPECT_NE(platform.status[0].find(format_text("Zoom: %.2fx", app.view.zoom)), std::string::npos)
        << platform.status[0];
    app.view.results_valid = true;
    handle_command(app, platform, cmd::display_stack);
    EXPECT_NE(platform.status[0].find("TWT: "), std::string::npos) << platform.status[0];
    handle_command(app, platform, cmd::display_migrated);
    EXPECT_NE(platform.status[0].find("Depth: "), std::string::npos) << platform.status[0];
    // Shift-drag: after each move the readout is that of the panned view under the pointer.
    on_left_down(app, platform, x, y, true);
    on_pointer_move(app, platform, x + 40, y + 30);
    const ReadoutInputs in{app.view, app.params, app.limits, app.model};
    EXPECT_EQ(platform.status[0], compute_status_texts(app.files, in, x + 40, y + 30)[0]);
    on_left_up(app, platform);
}

TEST_F(Readouts, DamagedDimensionFileReadsZero) {
    dir.write("seismicprocessing/stack_dim.txt", "2000000000 2000000000\n");
    dir.write("seismicprocessing/stack.bin", std::string(64, '\0'));
    app.view.results_valid = true;
    app.view.display_type = DisplayType::stack;
    EXPECT_EQ(at(140, 60)[1], "Amplitude: 0.00e+00");
}

TEST_F(Readouts, LayerOfTheNearestElement) {
    start(); // 16 discs across 1500 m; structure from -40 m to 110 m after the margins
    app.view.display_type = DisplayType::structural;
    // Disc 3 (x 300 m, y 0 m, layer 1) lies at plot pixel (200, 110 * 500 / 150).
    EXPECT_EQ(at(140 + 200, 60 + 367)[3], "Layer ID: 1");
    // Disc 4 (x 400 m, y 50 m, layer 2).
    EXPECT_EQ(at(140 + 267, 60 + 200)[3], "Layer ID: 2");
    app.view.display_type = DisplayType::stack;
    EXPECT_EQ(at(140 + 200, 60 + 367)[3], "Layer ID: -") << "never on the stack";
}

TEST(WholeNumbers, TruncateOrRoundSaturatedAndZeroWhenNotFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double v;
        int whole;   // integer part
        int nearest; // halves away from zero
    } cases[] = {
        {2.5, 2, 3},
        {-2.5, -2, -3},
        {99.99, 99, 100},
        {-0.4, 0, 0},
        {3e9, INT_MAX, INT_MAX},
        {-3e9, INT_MIN, INT_MIN},
        {inf, 0, 0},
        {-inf, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(whole_part(c.v), c.whole) << c.v;
        EXPECT_EQ(nearest_whole(c.v), c.nearest) << c.v;
    }
}

// A parameter file edited by hand to DX = 0 (the dialog refuses it) gives no traces, not counts
// wrapped from an infinite quotient.
TEST_F(Readouts, ZeroBinSizeGivesNoTraces) {
    start();
    app.params.DX = 0.0;
    handle_command(app, platform, 32973); // another example: the well-log trace is half the traces
    EXPECT_EQ(app.view.well_log_trace, 0);
    EXPECT_EQ(trace_key_count(app.files, app.view, app.params, app.limits, dir.path), 0);
    on_trace_key(app, platform, TraceKey::right, false);
    EXPECT_EQ(app.view.well_log_trace, 0) << "no trace to step to";
    write_grid(dir, "migrated_image.bin", "migrated_dim.txt", 11, 100, 5.0);
    app.view.results_valid = true;
    app.view.display_type = DisplayType::migrated;
    const auto texts = at(140 + 200, 60 + 250);
    EXPECT_EQ(texts[1], "Amplitude: 0.00e+00") << "no column without a bin size";
}

namespace {

double leading_number(const std::string& text, const char* after) {
    const std::size_t at = text.find(after);
    EXPECT_NE(at, std::string::npos) << text;
    return std::stod(text.substr(at + std::strlen(after)));
}

} // namespace

// The status bar reads at every tick what the tick's label says (within half a pixel), on the
// seismic displays and the structural one, at zoom 1 and zoomed and panned: the axes, the raster
// and the readout share one mapping.
TEST_F(Readouts, ReadoutAgreesWithTheAxesAtEveryTick) {
    write_grid(dir, "migrated_image.bin", "migrated_dim.txt", 101, 120, 0.0);
    write_grid(dir, "stack.bin", "stack_dim.txt", 700, 120, 0.0);
    app.limits.min_structure_x = 8.6;
    app.limits.max_structure_x = 8.6 + 1800.0;
    app.view.results_valid = true;
    app.view.seismic_view_requested = true;
    struct View {
        float zoom;
        int pan_x, pan_y;
    };
    for (DisplayType type : {DisplayType::structural, DisplayType::stack, DisplayType::migrated}) {
        for (const View& v : {View{1.0f, 0, 0}, View{3.0f, -900, -400}, View{15.0f, -7000, -3000}}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(type)) + " zoom " + std::to_string(v.zoom));
            app.view.display_type = type;
            app.view.seismic_view_requested = type != DisplayType::structural;
            app.view.zoom = v.zoom;
            app.view.pan_x = v.pan_x;
            app.view.pan_y = v.pan_y;
            invalidate_display_cache(app.display, DisplayChange::grid);
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 600);
            cairo_t* cr = cairo_create(surface);
            SectionScene scene = make_scene(app);
            scene.work_dir = dir.path;
            const SectionPaint painted = paint_main_window(cr, 1280, 600, scene);
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            ASSERT_TRUE(painted.drawn);
            ASSERT_EQ(app.view.plot_width, 1000);
            ASSERT_GE(painted.horizontal_ticks.size(), 2u);
            ASSERT_GE(painted.vertical_ticks.size(), 2u);
            const int mid_y = app.view.plot_top + app.view.plot_height / 2;
            const int mid_x = app.view.plot_left + app.view.plot_width / 2;
            // Metres (or milliseconds) a pixel spans at this zoom.
            const double x_pixel =
                (type == DisplayType::structural ? 120.0 * 15.0 / 1000.0 : 119.0 * 15.0 / 999.0) / v.zoom;
            const double y_pixel =
                (type == DisplayType::stack ? 624.0 * 4.0 : 1000.0) / (499.0 * static_cast<double>(v.zoom));
            for (const AxisTick& t : painted.horizontal_ticks) {
                const double x = leading_number(at(t.pixel, mid_y)[0], "X: ");
                EXPECT_NEAR(x, std::stod(t.text), 0.5 * x_pixel + 0.05) << t.text;
                // The well log opened there shows the tick's trace.
                const ReadoutInputs in{app.view, app.params, app.limits, app.model, dir.path};
                EXPECT_EQ(std::lround(pointer_trace(app.files, in, t.pixel)),
                          std::lround((std::stod(t.text) - 8.6) / 15.0))
                    << t.text;
            }
            for (const AxisTick& t : painted.vertical_ticks) {
                const std::string s = at(mid_x, std::min(t.pixel, app.view.plot_top + app.view.plot_height - 1))[0];
                const double y = leading_number(s, type == DisplayType::stack ? "TWT: " : "Depth: ");
                EXPECT_NEAR(y, std::stod(t.text), 0.5 * y_pixel + 0.05) << t.text;
            }
        }
    }
}
