// The keyboard rows of the command table and where their keys show, the keyboard zoom, the quick
// guide without a program for PDF documents, and the help text.
#include <fstream>
#include <map>

#include "shell_fixture.h"

namespace {

// The accelerator text of id as the main menu shows it ("" when the item is missing).
std::string menu_accel_text(int id) {
    for (const MenuItem& m : main_menu_items()) {
        // Submenu entries are skipped because their id names a menu, as menu::zoom does, and not a
        // command.
        if (m.id == id && m.kind != MenuItemKind::submenu) {
            return m.accel_text;
        }
    }
    return "";
}

// Keeps the order of the binding table. The tests rely on that: the first key is the one shown in
// the menu, and later ones are alternatives.
std::vector<Accelerator> keys_of(int command) {
    std::vector<Accelerator> keys;
    for (const AcceleratorBinding& b : accelerator_bindings()) {
        if (b.command == command) {
            keys.push_back(b.accel);
        }
    }
    return keys;
}

} // namespace

// Checks two tables against each other: the text beside the menu item and the key that is bound to
// the command must describe the same shortcut.
TEST(Keys, EachShortcutReachesItsCommandAndShowsInItsMenu) {
    const struct {
        int command;
        const char* text; // beside the menu item
        const char* key;  // the key that reaches it
        bool ctrl, shift, alt;
    } cases[] = {
        {cmd::run_pipeline, "Ctrl+R", "r", true, false, false},
        {cmd::show_loupe, "Ctrl+Shift+L", "l", true, true, false},
        {cmd::zoom_in, "Ctrl++", "plus", true, false, false},
        {cmd::zoom_out, "Ctrl+-", "minus", true, false, false},
        {cmd::reset_zoom, "Ctrl+0", "0", true, false, false},
        {cmd::display_structural, "Ctrl+1", "1", true, false, false},
        {cmd::display_impedance, "Ctrl+2", "2", true, false, false},
        {cmd::display_stack, "Ctrl+3", "3", true, false, false},
        {cmd::display_migrated, "Ctrl+4", "4", true, false, false},
        {cmd::quick_guide, "F1", "F1", false, false, false},
        {cmd::exit, "Alt+F4", "F4", false, false, true},
    };
    std::map<std::string, int> seen; // every key reaches one command only
    for (const AcceleratorBinding& b : accelerator_bindings()) {
        // Flattens key and modifiers into one string for the map: Ctrl+R becomes "rc" and
        // Ctrl+Shift+L becomes "lcs". The same letter with other modifiers therefore counts as
        // another key.
        const std::string k =
            b.accel.key + (b.accel.ctrl ? "c" : "") + (b.accel.shift ? "s" : "") + (b.accel.alt ? "a" : "");
        EXPECT_EQ(seen.count(k), 0u) << k << " reaches two commands";
        seen[k] = b.command;
    }
    for (const auto& c : cases) {
        EXPECT_EQ(menu_accel_text(c.command), c.text) << c.command;
        const std::vector<Accelerator> keys = keys_of(c.command);
        // Asserted and not just expected, because keys[0] is read next and an empty list has no
        // first element.
        ASSERT_FALSE(keys.empty()) << c.command;
        EXPECT_EQ(keys[0].key, c.key) << c.command;
        EXPECT_EQ(keys[0].ctrl, c.ctrl) << c.command;
        EXPECT_EQ(keys[0].shift, c.shift) << c.command;
        EXPECT_EQ(keys[0].alt, c.alt) << c.command;
    }
    // Ctrl+= is the "+" key without Shift.
    const std::vector<Accelerator> zoom = keys_of(cmd::zoom_in);
    // Zoom In has two bindings, with "plus" first because its text stands in the menu.
    ASSERT_EQ(zoom.size(), 2u);
    EXPECT_EQ(zoom[1].key, "equal");
    EXPECT_TRUE(zoom[1].ctrl);
}

TEST(Keys, ZoomItemsLieInTheWorkflowMenusZoomSubmenu) {
    int zoom_menu_parent = 0;
    std::vector<int> in_zoom;
    for (const MenuItem& m : main_menu_items()) {
        if (m.kind == MenuItemKind::submenu && m.id == menu::zoom) {
            zoom_menu_parent = m.parent;
        }
        if (m.parent == menu::zoom) {
            // Collects the ids in table order, so the comparison below checks the order of the
            // items as well as their presence.
            in_zoom.push_back(m.id);
        }
    }
    EXPECT_EQ(zoom_menu_parent, menu::workflow);
    EXPECT_EQ(in_zoom, (std::vector<int>{cmd::zoom_in, cmd::zoom_out, cmd::reset_zoom}));
}

TEST_F(ShellTest, KeyboardZoomStepsLikeTheWheelAboutThePlotCentre) {
    start();
    // Copied after start(), so both views begin with the same plot, zoom and pan. The copy is then
    // driven by the wheel and serves as the expected result.
    ViewState wheel = app.view;
    const int cx = wheel.plot_left + wheel.plot_width / 2, cy = wheel.plot_top + wheel.plot_height / 2;
    app.view.loupe_enabled = true; // the keys zoom even while the wheel works the loupe
    // The loupe is off in the copy because the wheel would work the loupe there and not zoom.
    wheel.loupe_enabled = false;
    // Two steps in and one out end one step in, so the zoom differs from 1 and the reset
    // afterwards has something to undo.
    for (int command : {cmd::zoom_in, cmd::zoom_in, cmd::zoom_out}) {
        // Cleared in each round so that the repaint found below belongs to this command.
        platform.calls.clear();
        handle_command(app, platform, command);
        // 120 is the delta of one wheel notch, and its sign gives the direction; the pointer
        // stands at the plot centre, where the keys zoom too.
        pointer_wheel(wheel, command == cmd::zoom_in ? 120 : -120, cx, cy, false, false);
        EXPECT_FLOAT_EQ(app.view.zoom, wheel.zoom);
        EXPECT_EQ(app.view.pan_x, wheel.pan_x);
        EXPECT_EQ(app.view.pan_y, wheel.pan_y);
        EXPECT_TRUE(platform.called("invalidate 1")) << "the axes follow: the whole window";
    }
    EXPECT_NE(app.view.zoom, 1.0f);
    handle_command(app, platform, cmd::reset_zoom);
    EXPECT_EQ(app.view.zoom, 1.0f);
    EXPECT_EQ(app.view.pan_x, 0);
    // Before the first paint there is no plot to zoom.
    app.view.plot_width = 0;
    platform.calls.clear();
    handle_command(app, platform, cmd::zoom_in);
    EXPECT_EQ(app.view.zoom, 1.0f);
    EXPECT_TRUE(platform.calls.empty());
}

TEST_F(ShellTest, QuickGuideTellsWhereTheGuideIsWhenNoProgramOpensIt) {
    // Resolved against the current directory, where the relative file name below is also created.
    // The path need not exist yet for this.
    const std::string where = std::filesystem::absolute("SeismicProcessing.pdf").string();
    // Missing guide: no program is asked.
    handle_command(app, platform, cmd::quick_guide);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_FALSE(platform.called("open_document"));
    EXPECT_NE(platform.messages[0].text.find(where), std::string::npos) << platform.messages[0].text;
    EXPECT_EQ(platform.messages[0].caption, "Seismic Workflow Quick Guide");

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // command looks for it.
    std::ofstream("SeismicProcessing.pdf") << "%PDF-1.4\n";
    platform.messages.clear();
    // A non-empty error makes the platform report that the guide could not be opened. The message
    // must then give both the guide's full path and this reason.
    platform.open_document_error = "No application is registered as handling this file";
    handle_command(app, platform, cmd::quick_guide);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.called("open_document SeismicProcessing.pdf"));
    const std::string& text = platform.messages[0].text;
    EXPECT_NE(text.find(where), std::string::npos) << text;
    EXPECT_NE(text.find("No application is registered"), std::string::npos) << text;

    platform.messages.clear();
    platform.open_document_error.clear();
    handle_command(app, platform, cmd::quick_guide);
    EXPECT_TRUE(platform.messages.empty()) << "a program opened it: nothing to say";
}

TEST_F(ShellTest, BasicFunctionalityShowsTheHelpWithEveryKey) {
    handle_command(app, platform, cmd::basic_functionality);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].caption, "Basic Functionality");
    const std::string& text = platform.messages[0].text;
    // Menu text and key are joined by a tab in the help, and each line is searched for on its own,
    // so their order in the text is free.
    for (const char* line :
         {"Ctrl+R\tRun Seismic Processing Pipeline", "Ctrl+Shift+L\tShow Loupe", "Ctrl++\tZoom In",
          "Ctrl+0\tReset Zoom & Pan", "Ctrl+4\tDepth-Migrated Section", "F1\tSeismic Workflow Quick Guide"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}
