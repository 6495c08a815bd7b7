// Nearest-element search, the inspection command's boxes and the inspected-element rings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display_test_support.h"
#include "viewer/display/inspection.h"

namespace {

// Records message boxes and repaints; everything else does nothing.
struct BoxRecorder : Platform {
    // One message box as it was requested, with the inspected element of the view at that moment.
    struct Box {
        std::string text, caption;
        MessageIcon icon;
        int inspected_while_open;
    };
    std::vector<Box> boxes;
    // The order of repaints, window updates and boxes in one list, so that a test can check how
    // they interleave; other calls leave no entry.
    std::vector<std::string> calls;
    // Not owned; the view must outlive the recorder's use. When it is null, boxes record 0, which
    // differs from the -1 of a view with nothing inspected.
    const ViewState* view = nullptr;

    // The erase flag becomes part of the entry, so a repaint without erasing does not compare
    // equal to one with it.
    void invalidate(bool erase) override { calls.push_back(erase ? "invalidate erase" : "invalidate"); }
    void invalidate_plot(int, int, int, int, bool) override {}
    void update_window() override { calls.push_back("update"); }
    void bring_to_front() override {}
    void set_title(const std::string&) override {}
    void set_status_text(int, const std::string&) override {}
    void set_wait_cursor(bool) override {}
    void set_focus() override {}
    void capture_pointer(bool) override {}
    void close_main_window() override {}
    void check_menu_item(int, bool) override {}
    void radio_check_menu_item(int, int, int) override {}
    void enable_workflow_menu(bool) override {}
    void show_progress(const std::string&, int) override {}
    void hide_progress() override {}
    void message_box(const std::string& text, const std::string& caption, MessageIcon icon) override {
        // The index is read here, while the command is still waiting for the box to return,
        // because the command resets it afterwards and a later look at the view would miss it.
        boxes.push_back({text, caption, icon, view ? view->inspected_element : 0});
        calls.push_back("box");
    }
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
    // An empty optional is the answer of a cancelled dialog, so code that asks for a file gets
    // none.
    std::optional<std::string> open_file_dialog(const std::string&, const std::vector<FileFilter>&) override {
        return std::nullopt;
    }
    std::optional<std::string> save_file_dialog(const std::string&, const std::vector<FileFilter>&,
                                                const std::string&, const std::string&,
                                                const std::string&) override {
        return std::nullopt;
    }
    void open_document(const std::string&) override {}
    // Nothing is launched; the caller receives a default-constructed process handle.
    ChildProcess start_process(const std::vector<std::string>&, const std::string&, const std::string&) override {
        return {};
    }
    ChildStatus poll_process(const ChildProcess&) override { return {}; }
    void terminate_process(const ChildProcess&) override {}
    void pump_events() override {}
    void sleep_ms(int) override {}
    std::uint64_t tick_ms() override { return 0; }
    bool well_log_exists() override { return false; }
    bool well_log_visible() override { return false; }
    void well_log_show(const std::string&, int, int, int, int) override {}
    void well_log_set_title(const std::string&) override {}
    void well_log_resize(int, int) override {}
    void well_log_invalidate() override {}
    bool layer_table_visible() override { return false; }
    void layer_table_show(bool) override {}
    bool snapshot_client(std::vector<std::uint32_t>&, int&, int&) override { return false; }
};

// Plot 100 x 100 at (140, 60) over a 100 m x 100 m extent: one pixel per metre, zoom 1.
void square_view(SceneParts& parts) {
    parts.limits = StructureLimits{100.0, 0.0, 0.0, 100.0};
    parts.view.plot_left = 140;
    parts.view.plot_top = 60;
    parts.view.plot_width = 100;
    parts.view.plot_height = 100;
}

// Both centres are 10 m from the pointer at x = 50. A later element must be strictly nearer to
// replace the one already found, so element 1 stays; indices count from 1, and set 0 is the main
// set.
TEST(DisplayInspection, TiesKeepTheSmallerIndex) {
    SceneParts parts;
    square_view(parts);
    add_element(parts.model.main, 40.0, 50.0, 10.0, 2);
    add_element(parts.model.main, 60.0, 50.0, 10.0, 3);
    // Pointer at model x 50, element row y = (100 - 50) pixels below the plot top.
    const NearestElement found = find_nearest_element(parts.model, parts.limits, parts.view, 50.0, 60 + 50);
    EXPECT_EQ(found.index, 1);
    EXPECT_EQ(found.set, 0);
}

TEST(DisplayInspection, SearchRadiusIsMeasuredInPixels) {
    struct Case {
        float zoom;
        double offset_m;   // pointer distance from the centre, model metres
        int expected;
    };
    // A 0.5 m element is drawn 1 pixel tall at zoom 1: found within 3 pixels (1.5 x the 2-pixel
    // minimum). At zoom 4 the same 4 m offset is 16 pixels, beyond the limit of 1.5 * 2.
    for (const Case& c : {Case{1.0f, 2.9, 1}, Case{1.0f, 3.1, kNoElement}, Case{4.0f, 0.7, 1},
                          Case{4.0f, 4.0, kNoElement}}) {
        SceneParts parts;
        square_view(parts);
        parts.view.zoom = c.zoom;
        add_element(parts.model.main, 50.0, 50.0, 0.5, 1);
        // The pointer row follows the zoom, 60 + 50 = 110 at zoom 1 and 60 + 200 = 260 at zoom 4.
        // It therefore stays level with the centre, and the distance comes from offset_m alone.
        const int y_pixel = 60 + static_cast<int>(50 * c.zoom);
        const NearestElement found =
            find_nearest_element(parts.model, parts.limits, parts.view, 50.0 + c.offset_m, y_pixel);
        // At zoom 4 an offset of 0.7 m is 2.8 pixels, inside the limit of 3, whereas 3.1 m at zoom
        // 1 is 3.1 pixels and just misses it.
        EXPECT_EQ(found.index, c.expected) << c.zoom << " " << c.offset_m;
    }
}

TEST(DisplayInspection, WallsArePassedOverAndFootwallSetIsReported) {
    SceneParts parts;
    square_view(parts);
    // Layers -15 and -14 sit exactly under the pointer, so they would win with distance 0 if the
    // main set did not skip them. Element 3, 6 m away, is found instead.
    add_element(parts.model.main, 50.0, 50.0, 10.0, -15);
    add_element(parts.model.main, 50.0, 50.0, 10.0, -14);
    add_element(parts.model.main, 56.0, 50.0, 10.0, 4);
    NearestElement found = find_nearest_element(parts.model, parts.limits, parts.view, 50.0, 110);
    EXPECT_EQ(found.index, 3);
    // Footwall: only layer -15 is passed over; a strictly nearer element wins.
    parts.model.has_footwall = true;
    // The -15 element at distance 0 is skipped here too, but layer -14 counts in the footwall: at
    // 1 m it beats the main set's 6 m. The result is index 2, counted within the footwall, with
    // set 1.
    add_element(parts.model.footwall, 50.0, 50.0, 10.0, -15);
    add_element(parts.model.footwall, 51.0, 50.0, 10.0, -14);
    found = find_nearest_element(parts.model, parts.limits, parts.view, 50.0, 110);
    EXPECT_EQ(found.index, 2);
    EXPECT_EQ(found.set, 1);
    // A model to which no element was added must give kNoElement even though the limits and the
    // view are valid.
    DemModel empty;
    EXPECT_EQ(find_nearest_element(empty, parts.limits, parts.view, 50.0, 110).index, kNoElement);
}

TEST(DisplayInspection, PropertiesBoxRingsTheElementWhileOpen) {
    SceneParts parts;
    square_view(parts);
    add_element(parts.model.main, 50.0, 50.0, 10.0, 4);
    // Layer 4 appears twice and the first entry is used, so the box shows 3000 and 2400 rather
    // than 9999.
    parts.layers = {{3, 2800.0, 2300.0}, {4, 3000.0, 2400.0}, {4, 9999.0, 9999.0}};
    BoxRecorder platform;
    // Without this link the recorder could not tell which element was inspected while the box was
    // open.
    platform.view = &parts.view;
    inspect_element(platform, parts.scene, 140 + 50, 60 + 50);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, kElementCaption);
    EXPECT_EQ(platform.boxes[0].icon, MessageIcon::information);
    EXPECT_EQ(platform.boxes[0].text,
              "Element Index: 1\nLayer ID: 4\nX Position: 50.00 m\nDepth: 50.00 m\nRadius: 10.00 m\n"
              "Vp: 3000.00 m/s\nDensity: 2400.00 kg/m\u00b3");
    EXPECT_EQ(platform.boxes[0].inspected_while_open, 1);
    // The index is back to -1 once the box has closed, so later repaints draw no rings.
    EXPECT_EQ(parts.view.inspected_element, -1);
    // The view is invalidated and updated before the box opens, so the rings are on screen while
    // it waits. The second pair, after the reset, removes them again.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"invalidate erase", "update", "box",
                                                        "invalidate erase", "update"}));
}

TEST(DisplayInspection, WarningsAndTheStackDisplay) {
    SceneParts parts;
    square_view(parts);
    add_element(parts.model.main, 50.0, 50.0, 10.0, 7); // no table entry
    BoxRecorder platform;
    // The pointer is 40 pixels left of the element and 40 below it, about 57 pixels away, far more
    // than its 10-pixel radius.
    inspect_element(platform, parts.scene, 140 + 10, 60 + 90); // nothing near
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, kNoElementText);
    EXPECT_EQ(platform.boxes[0].caption, kNoElementCaption);
    EXPECT_EQ(platform.boxes[0].icon, MessageIcon::warning);

    inspect_element(platform, parts.scene, 140 + 50, 60 + 50);
    ASSERT_EQ(platform.boxes.size(), 2u);
    // With no table entry for layer 7 there are no rock properties to show: the layer line gains a
    // note and the velocity and density lines are left out.
    EXPECT_EQ(platform.boxes[1].text,
              "Element Index: 1\nLayer ID: 7 (Boundary/Hidden)\nX Position: 50.00 m\nDepth: 50.00 m\n"
              "Radius: 10.00 m");

    // A footwall element whose index exceeds the main count warns.
    parts.model.has_footwall = true;
    // This element far from the pointer takes index 1, so that the next one gets index 2 while the
    // main set holds a single element.
    add_element(parts.model.footwall, 0.0, 0.0, 1.0, 1);
    add_element(parts.model.footwall, 20.0, 20.0, 5.0, 1);
    // The pointer lies exactly on the second footwall element, x = 20 and y = 100 - 80 = 20, so
    // the warning comes from its index and not from its distance.
    inspect_element(platform, parts.scene, 140 + 20, 60 + 80);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[2].text, kNoElementText);

    parts.view.display_type = 3;
    // The same pointer position opened a properties box above. With display type 3 the command
    // returns without any box, so the count stays at 3.
    inspect_element(platform, parts.scene, 140 + 50, 60 + 50);
    EXPECT_EQ(platform.boxes.size(), 3u);
}

TEST(DisplayInspection, RingsAroundTheInspectedElement) {
    SceneParts parts;
    parts.params.DX = 10.0;
    parts.limits = StructureLimits{100.0, 0.0, 0.0, 100.0};
    add_element(parts.model.main, 50.0, 50.0, 10.0, 1);
    ClientSurface client(100, 100);
    // The black background makes each untouched pixel read 0, which the checks below rely on.
    cairo_set_source_rgb(client.cr, 0, 0, 0);
    cairo_paint(client.cr);
    const PlotRect plot{0, 0, 100, 100};
    const ElementMapping map = element_mapping(parts.scene, 10, plot); // 1 pixel per metre
    draw_inspected_rings(client.cr, parts.scene, map);
    EXPECT_EQ(client.pixel(50 + 14, 50), 0u); // nothing while no element is inspected
    // The index is set directly, as the drawing depends on the view's state and not on the
    // inspection command having run.
    parts.view.inspected_element = 1;
    draw_inspected_rings(client.cr, parts.scene, map);
    // The radius is 10 pixels at this scale, so the outer ring crosses the centre row 14 pixels to
    // the right.
    EXPECT_EQ(client.pixel(50 + 14, 50), rgb(255, 255, 0)); // yellow ring at r + 4
    EXPECT_EQ(client.pixel(50, 50 - 10), rgb(0, 255, 255)); // cyan ring at r
    // The centre stays black because the rings are stroked outlines and leave the element's
    // interior visible.
    EXPECT_EQ(client.pixel(50, 50), 0u);
}

} // namespace
