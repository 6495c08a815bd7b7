// Pointer handlers: wheel zoom about the pointer, pan threshold, divider hits and drags, loupe.
#include <gtest/gtest.h>

#include <cmath>

#include "viewer/shell/pointer_input.h"

using namespace tessik;

namespace {

// The plot covers x 140 to 1139 and y 60 to 559, so its centre is (640, 310). Fields not set here
// keep their defaults, and the tests lean on them: zoom 1, no pan, the horizontal divider at 50
// and a loupe radius of 100.
ViewState plot_1000_by_500() {
    ViewState v;
    v.plot_left = 140;
    v.plot_top = 60;
    v.plot_width = 1000;
    v.plot_height = 500;
    return v;
}

} // namespace

TEST(WheelZoom, StepAboutTheCentreKeepsTheCentreSample) {
    ViewState v = plot_1000_by_500();
    // The model point under the pointer has to stay put, so each pan is p - p * 1.15 with p
    // measured from the plot's corner. For x that is 500 - 575 = -75.
    const Repaint r = pointer_wheel(v, 120, 140 + 500, 60 + 250, false, false);
    EXPECT_FLOAT_EQ(v.zoom, 1.15f);
    EXPECT_EQ(v.pan_x, -75); // truncate(-0.15 x plot_width / 2)
    // 250 - 287.5 is -37.5, and the cast cuts towards zero to -37; rounding down would give -38.
    EXPECT_EQ(v.pan_y, static_cast<int>(250.0f - 250.0f * 1.15f));
    EXPECT_EQ(r.area, Repaint::Area::client) << "the axes around the plot change with the zoom";
    EXPECT_FALSE(r.erase);
}

TEST(WheelZoom, TwentiethStepReachesTheLimitAndFurtherStepsChangeNothing) {
    ViewState v = plot_1000_by_500();
    // 1.15 to the power 19 is about 14.2, still under the limit of 15; the twentieth step would
    // give about 16.4 and is cut to 15.
    for (int step = 1; step <= 19; ++step) {
        pointer_wheel(v, 120, 640, 310, false, false);
    }
    EXPECT_LT(v.zoom, 15.0f);
    pointer_wheel(v, 120, 640, 310, false, false);
    EXPECT_FLOAT_EQ(v.zoom, 15.0f);
    // At the limit the pan must stay as well: a pan computed from the unclamped step would make
    // the picture creep with each further wheel notch.
    const int pan_x = v.pan_x, pan_y = v.pan_y;
    pointer_wheel(v, 120, 640, 310, false, false);
    EXPECT_FLOAT_EQ(v.zoom, 15.0f);
    EXPECT_EQ(v.pan_x, pan_x);
    EXPECT_EQ(v.pan_y, pan_y);
}

TEST(WheelZoom, DownStopsAtTheLowerLimitAndOutsideNothingHappens) {
    ViewState v = plot_1000_by_500();
    pointer_wheel(v, -120, 640, 310, false, false);
    EXPECT_FLOAT_EQ(v.zoom, 0.9f) << "1 / 1.15 lies below 0.9";
    ViewState outside = plot_1000_by_500();
    // x = 1140 is 140 + 1000, the first pixel to the right of the plot, so the right edge does not
    // belong to it.
    const Repaint r = pointer_wheel(outside, 120, 1140, 310, false, false);
    EXPECT_EQ(outside.zoom, 1.0f);
    EXPECT_EQ(r.area, Repaint::Area::none);
}

// The pointer stands at (0, 0), outside the plot, for the steps with a modifier: unlike the zoom,
// the loupe settings do not depend on where the wheel is turned. The loops run for more steps than
// the ranges need, so that the limits 40 to 200 and 1 to 8 are what stops them.
TEST(WheelLoupe, RadiusAndMagnificationStepAndClamp) {
    ViewState v = plot_1000_by_500();
    v.loupe_enabled = true;
    for (int i = 0; i < 12; ++i) {
        pointer_wheel(v, 120, 0, 0, false, true);
    }
    EXPECT_EQ(v.loupe_radius, 200);
    for (int i = 0; i < 20; ++i) {
        pointer_wheel(v, -120, 0, 0, false, true);
    }
    EXPECT_EQ(v.loupe_radius, 40);
    pointer_wheel(v, 120, 0, 0, true, false);
    EXPECT_FLOAT_EQ(v.loupe_magnification, 3.0f);
    for (int i = 0; i < 20; ++i) {
        pointer_wheel(v, 120, 0, 0, true, true); // Ctrl wins over Shift
    }
    EXPECT_FLOAT_EQ(v.loupe_magnification, 8.0f);
    // Shift was held during the twenty upward steps too; a radius still at 40 shows that they went
    // to the magnification alone.
    EXPECT_EQ(v.loupe_radius, 40);
    for (int i = 0; i < 20; ++i) {
        pointer_wheel(v, -120, 0, 0, true, false);
    }
    EXPECT_FLOAT_EQ(v.loupe_magnification, 1.0f);
    const Repaint r = pointer_wheel(v, 120, 640, 310, false, false);
    EXPECT_EQ(r.area, Repaint::Area::none) << "no modifier: nothing, not even a zoom";
    EXPECT_EQ(v.zoom, 1.0f);
}

TEST(Pan, ThreePixelThreshold) {
    ViewState v = plot_1000_by_500();
    InputState in;
    // The last argument is Shift, which starts a pan instead of a divider drag. A capture of 1
    // asks for the pointer to be captured, and -1 on release gives it back.
    const Repaint down = pointer_left_down(v, in, 300, 300, true);
    EXPECT_TRUE(in.panning);
    EXPECT_EQ(down.capture, 1);
    EXPECT_TRUE(down.focus);
    EXPECT_EQ(pointer_move(v, in, 302, 301).area, Repaint::Area::none);
    EXPECT_EQ(v.pan_x, 0);
    // Once one direction has moved 3 pixels, the whole distance from the press counts in both: the
    // pan becomes (3, 1), not just the part beyond the threshold.
    const Repaint r = pointer_move(v, in, 303, 301);
    EXPECT_EQ(v.pan_x, 3);
    EXPECT_EQ(v.pan_y, 1);
    EXPECT_EQ(r.area, Repaint::Area::client) << "the axes around the plot change with the pan";
    EXPECT_FALSE(r.erase);
    EXPECT_EQ(pointer_left_up(v, in).capture, -1);
    EXPECT_FALSE(in.panning);
}

TEST(Divider, HitTestAndDragSteps) {
    ViewState v = plot_1000_by_500();
    v.curtain_enabled = true;
    InputState in;
    // The divider's default position of 50 % puts it 500 pixels into the plot.
    const int divider = 140 + 500;
    pointer_left_down(v, in, divider + 12, 300, false);
    EXPECT_FALSE(in.curtain_dragging) << "12 pixels away misses";
    const Repaint hit = pointer_left_down(v, in, divider + 8, 300, false);
    EXPECT_TRUE(in.curtain_dragging);
    EXPECT_EQ(hit.capture, 1);

    // 620 of 1000 pixels is 62 %. A new position is applied only when it differs by at least 3
    // from the last one applied, so 63 is skipped below and 65 is taken.
    pointer_move(v, in, 140 + 620, 300);
    EXPECT_EQ(v.curtain_pos_h, 62);
    pointer_move(v, in, 140 + 630, 300);
    EXPECT_EQ(v.curtain_pos_h, 62) << "63 % lies within 3 of the last applied 62";
    pointer_move(v, in, 140 + 650, 300);
    EXPECT_EQ(v.curtain_pos_h, 65);
    pointer_move(v, in, 140 + 5000, 300);
    EXPECT_EQ(v.curtain_pos_h, 100) << "clamped";
    EXPECT_EQ(pointer_left_up(v, in).capture, -1);
    EXPECT_FALSE(in.curtain_dragging);
}

TEST(Divider, FirstDragAppliesFromTwoPercentAndShiftStartsAPan) {
    ViewState v = plot_1000_by_500();
    v.curtain_enabled = true;
    v.curtain_vertical = true;
    v.curtain_pos_v = 1;
    InputState in;
    // With a vertical curtain the position is measured down the plot: 5 of 500 pixels is 1 %,
    // right on the divider.
    pointer_left_down(v, in, 400, 60 + 5, false);
    ASSERT_TRUE(in.curtain_dragging);
    pointer_move(v, in, 400, 60 + 5); // 1 %: within 3 of the start value -1
    EXPECT_EQ(v.curtain_pos_v, 1);
    pointer_move(v, in, 400, 60 + 10); // 2 %
    EXPECT_EQ(v.curtain_pos_v, 2);
    pointer_left_up(v, in);

    // The divider now stands at 2 %, exactly under this press, so only Shift can account for the
    // pan.
    InputState in2;
    pointer_left_down(v, in2, 400, 60 + 10, true);
    EXPECT_TRUE(in2.panning);
    EXPECT_FALSE(in2.curtain_dragging);
}

TEST(Divider, ReleaseEndsTheDragAlsoWhenTheCurtainWentOffMeanwhile) {
    ViewState v = plot_1000_by_500();
    v.curtain_enabled = true;
    InputState in;
    pointer_left_down(v, in, 140 + 500, 300, false);
    ASSERT_TRUE(in.curtain_dragging);
    v.curtain_enabled = false; // switched off from the context menu during the drag
    // The release has to go by the drag flag, not by whether the curtain is on. Otherwise the
    // capture would be kept, and the later move to 800 pixels would take the divider to 80 %.
    EXPECT_EQ(pointer_left_up(v, in).capture, -1);
    EXPECT_FALSE(in.curtain_dragging);
    v.curtain_enabled = true;
    pointer_move(v, in, 140 + 800, 300); // a move without a button
    EXPECT_EQ(v.curtain_pos_h, 50) << "the divider stays where it was";
}

TEST(DoubleClick, ResetsOnlyInsideThePlot) {
    ViewState v = plot_1000_by_500();
    v.zoom = 4.0f;
    v.pan_x = 9;
    // x = 100 lies left of the plot, which starts at 140.
    EXPECT_EQ(pointer_double_click(v, 100, 100).area, Repaint::Area::none);
    EXPECT_EQ(v.zoom, 4.0f);
    const Repaint r = pointer_double_click(v, 200, 100);
    EXPECT_EQ(v.zoom, 1.0f);
    EXPECT_EQ(v.pan_x, 0);
    EXPECT_EQ(r.area, Repaint::Area::client);
    EXPECT_TRUE(r.erase);
}

TEST(Loupe, FollowsEveryMoveRepaintingOnlyItsOldAndNewRectangles) {
    ViewState v = plot_1000_by_500();
    v.loupe_enabled = true;
    v.loupe_radius = 100;
    InputState in;
    // This first move only places the loupe, so that the next one has an old rectangle to repaint.
    pointer_move(v, in, 300, 200);
    // A move of one pixel already moves the loupe: it never lags behind the pointer.
    const Repaint r = pointer_move(v, in, 301, 203);
    ASSERT_EQ(r.area, Repaint::Area::rects);
    ASSERT_EQ(r.rect_count, 2);
    EXPECT_FALSE(r.erase);
    EXPECT_EQ(in.loupe_centre_x, 301);
    EXPECT_EQ(in.loupe_centre_y, 203);
    // Each rectangle holds the whole loupe with its 2-pixel rim outside the radius.
    const ClientRect was = r.rects[0], now = r.rects[1];
    // 103 is the radius of 100, the rim of 2 and one pixel to spare. The old rectangle comes first
    // and the new one second.
    EXPECT_LE(was.left, 300 - 103);
    EXPECT_GE(was.left + was.width, 300 + 103);
    EXPECT_LE(now.top, 203 - 103);
    EXPECT_GE(now.top + now.height, 203 + 103);
    EXPECT_LT(now.width, 2 * 100 + 20) << "no more than the loupe's own area";
    EXPECT_EQ(pointer_move(v, in, 301, 203).area, Repaint::Area::none) << "no move, no repaint";
    v.loupe_enabled = false;
    EXPECT_EQ(pointer_move(v, in, 500, 300).area, Repaint::Area::none) << "no repaint while the loupe is off";
    EXPECT_EQ(in.loupe_centre_x, 500) << "the centre still follows, for the loupe switched on later";
}

TEST(KeyZoom, StepsLikeTheWheelWhateverTheLoupe) {
    ViewState wheel = plot_1000_by_500();
    ViewState key = plot_1000_by_500();
    key.loupe_enabled = true; // the wheel would change the loupe; the key still zooms
    // Here the loop variable is the zoom direction: the zoom goes to 1.15, to 1.3225 and back to
    // 1.15, with the pans compared at each step.
    for (bool in : {true, true, false}) {
        pointer_wheel(wheel, in ? 120 : -120, 640, 310, false, false);
        EXPECT_EQ(zoom_at(key, in, 640, 310).area, Repaint::Area::client) << "the axes follow the zoom";
        EXPECT_FLOAT_EQ(key.zoom, wheel.zoom);
        EXPECT_EQ(key.pan_x, wheel.pan_x);
        EXPECT_EQ(key.pan_y, wheel.pan_y);
    }
    EXPECT_EQ(key.loupe_radius, 100);
    EXPECT_EQ(zoom_at(key, true, 10, 10).area, Repaint::Area::none) << "outside the plot";
}
