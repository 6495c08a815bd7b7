// The inspection command: the properties box while the element is ringed, the warnings, and
// nothing on the stack display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/inspection.h"
#include "tests/support/scene_support.h"
#include "viewer/shell/viewer_app.h"

using namespace tessik;

namespace {

// Records message boxes and repaints; everything else does nothing.
struct BoxRecorder : Platform {
    // One message box as it was shown, with the number of the element that was ringed at that
    // moment.
    struct Box {
        std::string text, caption;
        MessageIcon icon;
        int inspected_while_open;
    };
    std::vector<Box> boxes;
    std::vector<std::string> calls;
    // Not owned, and it must outlive the recorder's use. While it is null, message_box records 0
    // for the ringed element, a value distinct from both the first element, 1, and none, -1.
    const ViewState* view = nullptr;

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
        // Reads the view during the call, because the command clears the ringed element once the
        // box has closed and a later look would find -1.
        boxes.push_back({text, caption, icon, view ? view->inspected_element : 0});
        calls.push_back("box");
    }
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> open_file_dialog(const std::string&, const std::vector<FileFilter>&) override {
        return std::nullopt;
    }
    std::optional<std::string> save_file_dialog(const std::string&, const std::vector<FileFilter>&, const std::string&,
                                                const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::string open_document(const std::string&) override { return ""; }
    std::string check_executable(const std::string&) override { return "not here"; }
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

// Takes limits and view from the same app, so that the client positions in the tests fit both. The
// plot's corner then lies at client (140, 60), which is why the clicks below are written as sums.
void square_view(ViewerApp& app) { tessik::square_view(app.limits, app.view); }

// The context menu's inspection command at client (x, y).
void inspect_at(ViewerApp& app, Platform& platform, int x, int y) {
    // The command takes its position from these two fields and not from an argument, so they must
    // be set before it is handled.
    app.context_x = x;
    app.context_y = y;
    handle_command(app, platform, cmd::inspect_element);
}

} // namespace

// Follows one successful inspection from the click to the closed box: the text shown, the element
// ringed meanwhile and the order of the repaints.
TEST(InspectionCommand, PropertiesBoxRingsTheElementWhileOpen) {
    ViewerApp app;
    square_view(app);
    add_element(app.model.main, 50.0, 50.0, 10.0, 4);
    // Layer 4 appears twice to show that the first row wins: the box must give 3000 and 2400, not
    // 9999.
    app.layers = {{3, 2800.0, 2300.0}, {4, 3000.0, 2400.0}, {4, 9999.0, 9999.0}};
    BoxRecorder platform;
    platform.view = &app.view;
    // The element sits at 50 m, 50 m, which is 50 pixels right of and below the plot's corner.
    inspect_at(app, platform, 140 + 50, 60 + 50);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].caption, kElementCaption);
    EXPECT_EQ(platform.boxes[0].icon, MessageIcon::information);
    EXPECT_EQ(platform.boxes[0].text,
              "Element Index: 1\nLayer ID: 4\nX Position: 50.00 m\nDepth: 50.00 m\nRadius: 10.00 m\n"
              "Vp: 3000.00 m/s\nDensity: 2400.00 kg/m\u00b3");
    // Elements are counted from 1 here, as in the box text, and the field returns to -1 when none
    // is ringed.
    EXPECT_EQ(platform.boxes[0].inspected_while_open, 1);
    EXPECT_EQ(app.view.inspected_element, -1);
    // The first repaint has to be finished before the box opens, since the command waits in the
    // box and the ring would not be seen otherwise. The second pair removes the ring again.
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"invalidate erase", "update", "box", "invalidate erase", "update"}));
}

// Uses one app and one recorder for four clicks, so the box count grows from step to step and the
// last click must leave it at 3.
TEST(InspectionCommand, WarningsAndTheStackDisplay) {
    ViewerApp app;
    square_view(app);
    add_element(app.model.main, 50.0, 50.0, 10.0, 7); // no table entry
    BoxRecorder platform;
    // The one element is centred at 50, 50 with radius 10, so this click is far outside it and
    // brings the warning.
    inspect_at(app, platform, 140 + 10, 60 + 90); // nothing near
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, kNoElementText);
    EXPECT_EQ(platform.boxes[0].caption, kNoElementCaption);
    EXPECT_EQ(platform.boxes[0].icon, MessageIcon::warning);

    // Layer 7 has no row in the empty layer table, so the box marks it as boundary or hidden and
    // leaves out the Vp and density lines.
    inspect_at(app, platform, 140 + 50, 60 + 50);
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text,
              "Element Index: 1\nLayer ID: 7 (Boundary/Hidden)\nX Position: 50.00 m\nDepth: 50.00 m\n"
              "Radius: 10.00 m");

    // A footwall element whose index exceeds the main count warns.
    app.model.has_footwall = true;
    // This first footwall element is there to push the next one to index 2, which is above the
    // main count of 1.
    add_element(app.model.footwall, 0.0, 0.0, 1.0, 1);
    add_element(app.model.footwall, 20.0, 20.0, 5.0, 1);
    inspect_at(app, platform, 140 + 20, 60 + 80);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[2].text, kNoElementText);

    // The same click gave a properties box on the structural display, so an unchanged count is due
    // to the display type alone.
    app.view.display_type = DisplayType::stack;
    inspect_at(app, platform, 140 + 50, 60 + 50);
    EXPECT_EQ(platform.boxes.size(), 3u);
}
