// The command table: each command's effect on the view state and the window calls it makes; the
// menu and context-menu models; titles and the paint rule.
#include <fstream>
#include <functional>
#include <set>

#include "shell_fixture.h"

namespace {

// Sends the viewer commands by number and checks the view state they leave and the window calls
// the recording platform saw. In a table row, before prepares the state, after checks it and may
// be null, and an empty calls list checks nothing, except for command 3004, where it demands
// silence. Further tests treat the menus, accelerators, titles and paint rule as plain data
// computed from a view state. The last one joins menus, keys and command rows by id.
struct CommandCase {
    const char* name;
    int command;
    std::function<void(ViewerApp&)> before;
    std::function<void(const ViewerApp&)> after;
    std::vector<std::string> calls; // recorded calls (or their beginnings), in this order
};

// Matches the expected prefixes as a subsequence: other calls may lie between them, but the search
// never goes back. With a, b, c recorded, wanting a then c passes, while wanting c then a fails on
// a. After a miss the position stays at the end, so the entries that follow are reported missing
// too.
void expect_calls_in_order(const std::vector<std::string>& recorded, const std::vector<std::string>& expected,
                           const char* name) {
    std::size_t at = 0;
    for (const std::string& want : expected) {
        while (at < recorded.size() && recorded[at].compare(0, want.size(), want) != 0) {
            ++at;
        }
        EXPECT_LT(at, recorded.size()) << name << ": missing call \"" << want << "\"";
        // Stepping past the match keeps one recorded call from satisfying two expected entries.
        if (at < recorded.size()) {
            ++at;
        }
    }
}

} // namespace

// Runs every row on a new ViewerApp without the fixture's start, so no model or parameter file is
// loaded and no row depends on the one before it.
TEST_F(ShellTest, CommandTable) {
    const auto none = [](ViewerApp&) {};
    // The curtain states the curtain commands start from and end in.
    const auto horizontal_curtain = [](ViewerApp& a) { a.view.curtain_enabled = true; };
    const auto vertical_curtain = [](ViewerApp& a) {
        a.view.curtain_enabled = true;
        a.view.curtain_vertical = true;
    };
    // The direction flag is left unchecked, so turning the curtain off may keep or clear it.
    const auto expect_no_curtain = [](const ViewerApp& a) { EXPECT_FALSE(a.view.curtain_enabled); };
    const auto expect_horizontal_curtain = [](const ViewerApp& a) {
        EXPECT_TRUE(a.view.curtain_enabled);
        EXPECT_FALSE(a.view.curtain_vertical);
    };
    const auto expect_vertical_curtain = [](const ViewerApp& a) {
        EXPECT_TRUE(a.view.curtain_enabled);
        EXPECT_TRUE(a.view.curtain_vertical);
    };
    // Commands 3530 to 3532 set a curtain state outright, while 32983 and 32984 toggle their own
    // direction and switch over from the other. The order of listed calls counts: the shutter
    // expects 32983 cleared before 32984 is ticked, the menu's vertical command the reverse.
    const std::vector<CommandCase> cases = {
        {"display type 3",
         32957,
         none,
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_EQ(v.display_type, DisplayType::stack);
             EXPECT_TRUE(v.seismic_view_requested);
             // Section data held for another display type must not count as valid for the stack.
             EXPECT_FALSE(a.display.section_data_valid);
         },
         {"radio 32955-32959 32957", "invalidate 1", "update"}},
        {"display type 5, the PSF-simulated section",
         32959,
         none,
         [](const ViewerApp& a) {
             EXPECT_EQ(a.view.display_type, DisplayType::psf);
             EXPECT_TRUE(a.view.seismic_view_requested);
         },
         {"radio 32955-32959 32959", "invalidate 1", "update"}},
        {"display type 1 clears the seismic request",
         32955,
         [](ViewerApp& a) {
             // Both fields start opposite to the expected result, so a pass shows that the command
             // changed them.
             ViewState& v = a.view;
             v.display_type = DisplayType::migrated;
             v.seismic_view_requested = true;
         },
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_EQ(v.display_type, DisplayType::structural);
             EXPECT_FALSE(v.seismic_view_requested);
         },
         {"radio 32955-32959 32955"}},
        {"colour map",
         3502,
         none,
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_EQ(v.seismic_colour_map, SeismicColourMap::turbo);
         },
         {"invalidate 1"}},
        {"gain 2.0",
         3512,
         none,
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_DOUBLE_EQ(v.gain, 2.0);
         },
         {"invalidate 1"}},
        {"gain 3.0",
         3514,
         none,
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_DOUBLE_EQ(v.gain, 3.0);
         },
         {}},
        {"DEM overlay on",
         3515,
         none,
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_TRUE(v.dem_overlay);
         },
         {"invalidate 1"}},
        {"layer mask on",
         3516,
         [](ViewerApp& a) {
             // Both flags start at the values the command has to flip: turning the mask on must
             // mark it for rebuilding and drop the section data.
             a.display.mask_dirty = false;
             a.display.section_data_valid = true;
         },
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_TRUE(v.layer_mask);
             EXPECT_TRUE(a.display.mask_dirty);
             EXPECT_FALSE(a.display.section_data_valid);
         },
         {}},
        {"DEM scheme",
         3526,
         none,
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_EQ(v.dem_colour_scheme, DemColourScheme::yellow_rose_coral_blue);
         },
         {}},
        {"curtain off", 3530, horizontal_curtain, expect_no_curtain, {"check 32983 0", "check 32984 0"}},
        {"curtain horizontal",
         3531,
         [](ViewerApp& a) {
             // The curtain is off but its direction is still vertical, so the command must clear
             // that flag as well as enable the curtain.
             ViewState& v = a.view;
             v.curtain_vertical = true;
         },
         expect_horizontal_curtain,
         {"check 32983 1", "check 32984 0"}},
        {"shutter", 3532, none, expect_vertical_curtain, {"check 32983 0", "check 32984 1"}},
        {"menu horizontal from off",
         32983,
         none,
         expect_horizontal_curtain,
         {"check 32983 1", "check 32984 0", "invalidate 1", "update"}},
        {"menu horizontal from vertical switches over",
         32983,
         vertical_curtain,
         expect_horizontal_curtain,
         {"check 32983 1", "check 32984 0"}},
        {"menu horizontal when horizontal turns it off",
         32983,
         horizontal_curtain,
         expect_no_curtain,
         {"check 32983 0"}},
        {"menu vertical from horizontal in one step",
         32984,
         horizontal_curtain,
         expect_vertical_curtain,
         {"check 32984 1", "check 32983 0"}},
        {"menu vertical when vertical turns it off", 32984, vertical_curtain, expect_no_curtain, {"check 32984 0"}},
        {"alpha 25%",
         3540,
         none,
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             // A quarter of 255 is 63.75, which rounds to 64; full opacity is 255.
             EXPECT_EQ(v.overlay_alpha, 64);
         },
         {}},
        {"alpha 100%",
         3543,
         none,
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_EQ(v.overlay_alpha, 255);
         },
         {}},
        {"reset zoom and pan",
         3006,
         [](ViewerApp& a) {
             // Zoom and both pans start away from rest, so a reset that misses one of them fails.
             ViewState& v = a.view;
             v.zoom = 3.0f;
             v.pan_x = 40;
             v.pan_y = -7;
         },
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_EQ(v.zoom, 1.0f);
             EXPECT_EQ(v.pan_x, 0);
             EXPECT_EQ(v.pan_y, 0);
         },
         {"invalidate 1"}},
        {"menu loupe",
         32965,
         none,
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_TRUE(v.loupe_enabled);
         },
         {"check 32965 1", "invalidate 1", "update"}},
        {"context loupe repaints without erasing",
         3005,
         [](ViewerApp& a) {
             // Starts enabled because the command toggles. 3005 and 32965 flip the same flag and
             // tick the same menu item, but here the repaint must be "invalidate 0".
             ViewState& v = a.view;
             v.loupe_enabled = true;
         },
         [](const ViewerApp& a) {
             const ViewState& v = a.view;
             EXPECT_FALSE(v.loupe_enabled);
         },
         {"check 32965 0", "invalidate 0"}},
        {"quick guide",
         32971,
         [](ViewerApp&) { std::ofstream("SeismicProcessing.pdf") << "%PDF-1.4\n"; },
         nullptr,
         {"open_document SeismicProcessing.pdf"}},
        {"about", 104, none, nullptr, {"message About tessikseis: tessikseis, Version " TESSIK_VERSION}},
        {"inspection does nothing on the stack",
         3004,
         [](ViewerApp& a) {
             ViewState& v = a.view;
             v.display_type = DisplayType::stack;
         },
         nullptr,
         {}},
    };
    for (const CommandCase& c : cases) {
        ViewerApp fresh;
        fresh.view.plot_width = 1000;
        fresh.view.plot_height = 500;
        // Replaces the whole state of the fixture's app, so a toggle in one row cannot leak into
        // the next. The platform is shared, and only its calls are cleared.
        app = fresh;
        platform.calls.clear();
        c.before(app);
        handle_command(app, platform, c.command);
        if (c.after) {
            c.after(app);
        }
        expect_calls_in_order(platform.calls, c.calls, c.name);
        // For other rows an empty list leaves the calls unchecked; for this command, having no
        // calls is the result to prove.
        if (c.calls.empty() && c.command == 3004) {
            EXPECT_TRUE(platform.calls.empty()) << c.name;
        }
    }
}

// An id that has nothing to run must be ignored quietly, with no window call and the display type
// kept. 3999, for one, has no row in the command table.
TEST_F(ShellTest, CommandsWithoutActionChangeNothing) {
    for (int command : {0, 3999, 32800}) {
        platform.calls.clear();
        const ViewState before = app.view;
        handle_command(app, platform, command);
        EXPECT_TRUE(platform.calls.empty()) << command;
        EXPECT_EQ(app.view.display_type, before.display_type);
    }
}

TEST_F(ShellTest, RequirementsAndTechnicalBoxes) {
    handle_command(app, platform, 32964);
    handle_command(app, platform, 32793);
    // An ASSERT, since the checks below index both messages and would read past the end if one
    // were missing. Their order is that of the two commands.
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(platform.messages[0].caption, "Simulation Requirements Dialog");
    EXPECT_NE(platform.messages[0].text.find("you need the two processing programs rastermodel and depthmig"),
              std::string::npos);
    EXPECT_EQ(platform.messages[0].text.find("Python"), std::string::npos) << "nothing of another system";
    EXPECT_EQ(platform.messages[0].text.find("NumPy"), std::string::npos);
    EXPECT_NE(platform.messages[0].text.find("saved as SEGY data files for external use"), std::string::npos);
    EXPECT_EQ(platform.messages[1].caption, "Technical Data etc.");
}

// Only the platform's window state is set up, so the toggle has to follow the window itself.
// Starting visible, the first command hides it and clears the menu tick, and the second brings
// both back.
TEST_F(ShellTest, LayerTableCommandShowsAndHidesTheWindow) {
    platform.layer_window_visible = true;
    handle_command(app, platform, 32962);
    EXPECT_FALSE(platform.layer_window_visible);
    EXPECT_TRUE(platform.called("check 32962 0"));
    handle_command(app, platform, 32962);
    EXPECT_TRUE(platform.layer_window_visible);
    EXPECT_TRUE(platform.called("check 32962 1"));
}

TEST_F(ShellTest, ExitClosesTheWindowWhenNoRunIsUnderWay) {
    handle_command(app, platform, 105);
    // Only close_main_window sets this flag, so it proves that the command reached the window.
    EXPECT_TRUE(platform.closed);
}

// A gain is ticked when it lies close to a preset: 2.505 still ticks 3513 and 1.009 ticks 3510,
// but 2.52 ticks nothing. For alpha the limit is 5 steps: 69 ticks 3540, whose value is 64, and 70
// does not; 250 ticks 3543, whose value is 255, and 249 does not.
TEST(ContextMenu, GainAndAlphaChecksFollowTheirTolerances) {
    const auto checked = [](const ViewState& v) {
        std::set<int> ids;
        for (const MenuItem& m : context_menu_items(v)) {
            if (m.checked) {
                ids.insert(m.id);
            }
        }
        return ids;
    };
    const struct {
        double gain;
        int alpha;
        std::set<int> expected_in_groups; // checked ids among 3510..3514 and 3540..3543
    } cases[] = {
        {2.505, 155, {3513}}, {2.52, 155, {}},          {1.0, 64, {3510, 3540}},    {1.5, 69, {3511, 3540}},
        {2.0, 70, {3512}},    {3.0, 250, {3514, 3543}}, {1.009, 123, {3510, 3541}}, {1.0, 249, {3510}},
    };
    for (const auto& c : cases) {
        ViewState v;
        v.gain = c.gain;
        v.overlay_alpha = c.alpha;
        std::set<int> in_groups;
        for (int id : checked(v)) {
            // Ticks of other groups, such as the curtain or the colour map, are left out so that
            // each case states only gain and alpha.
            if ((id >= 3510 && id <= 3514) || (id >= 3540 && id <= 3543)) {
                in_groups.insert(id);
            }
        }
        EXPECT_EQ(in_groups, c.expected_in_groups) << "gain " << c.gain << " alpha " << c.alpha;
    }
}

// Each field set here should tick one item of its group, and the default gain adds 3510. The loupe
// is the exception: it is enabled, yet 3005 is not among the ticks, because its state shows in the
// label.
TEST(ContextMenu, ChecksAndLabelsFollowTheView) {
    ViewState v;
    v.display_type = DisplayType::migrated;
    v.seismic_colour_map = SeismicColourMap::red_white_blue;
    v.dem_colour_scheme = DemColourScheme::earth_tones;
    v.curtain_enabled = true;
    v.curtain_vertical = true;
    v.layer_mask = true;
    v.loupe_enabled = true;
    std::set<int> ids;
    std::string loupe_label;
    int separators = 0;
    for (const MenuItem& m : context_menu_items(v)) {
        if (m.checked) {
            ids.insert(m.id);
        }
        if (m.id == 3005) {
            loupe_label = m.label;
        }
        if (m.kind == MenuItemKind::separator) {
            ++separators;
        }
    }
    EXPECT_EQ(ids, (std::set<int>{32958, 3500, 3523, 3510, 3532, 3516}));
    EXPECT_EQ(loupe_label, "Disable Loupe");
    EXPECT_EQ(separators, 2);
    // curtain_vertical stays true on purpose of the second pass: the tick on 3530 has to follow
    // curtain_enabled alone.
    v.loupe_enabled = false;
    v.curtain_enabled = false;
    for (const MenuItem& m : context_menu_items(v)) {
        if (m.id == 3005) {
            EXPECT_EQ(m.label, "Enable Loupe");
        }
        if (m.id == 3530) {
            EXPECT_TRUE(m.checked);
        }
    }
}

// The plot is half open: x from 140 to 1139 and y from 60 to 559 lie inside. So 1140 and 560,
// which are left plus width and top plus height, are refused, while the corner 140, 60 is accepted
// and stored as the context point.
TEST_F(ShellTest, ContextMenuOnlyInsideThePlotAndRemembersThePoint) {
    app.view.plot_left = 140;
    app.view.plot_top = 60;
    app.view.plot_width = 1000;
    app.view.plot_height = 500;
    EXPECT_FALSE(context_menu_request(app, 139, 100).has_value());
    EXPECT_FALSE(context_menu_request(app, 1140, 100).has_value()) << "the right edge lies outside";
    EXPECT_FALSE(context_menu_request(app, 500, 560).has_value());
    ASSERT_TRUE(context_menu_request(app, 140, 60).has_value());
    EXPECT_EQ(app.context_x, 140);
    EXPECT_EQ(app.context_y, 60);
}

// Walks the items in list order and knows only the menus seen so far, so a submenu must be listed
// before its contents. That order lets a menu be built in a single pass.
TEST(MainMenu, EveryItemLiesInAMenuAndAcceleratorsReachTheirCommands) {
    // Seeded with the bar, the one parent that no item in the list has to introduce.
    std::set<int> menus = {menu::bar};
    std::set<int> commands;
    for (const MenuItem& m : main_menu_items()) {
        EXPECT_TRUE(menus.count(m.parent)) << m.label << " comes before its menu";
        if (m.kind == MenuItemKind::submenu) {
            menus.insert(m.id);
        } else if (m.kind != MenuItemKind::separator) {
            commands.insert(m.id);
        }
    }
    // These ids must be present; further commands in the menu do not fail the test.
    for (int id : {104, 105, 32793, 32831, 32981, 32973, 32978, 32950, 32962, 32949, 32955, 32958, 32963, 32965, 32983,
                   32984, 32964, 32971, 32986}) {
        EXPECT_TRUE(commands.count(id)) << id;
    }
    std::set<int> accel;
    for (const AcceleratorBinding& a : accelerator_bindings()) {
        accel.insert(a.command);
    }
    // Compared as a whole set, so adding or removing a bound command means changing this list. Two
    // keys for one command count once.
    EXPECT_EQ(accel, (std::set<int>{32949, 32965, 105, 104, 32990, 32991, 3006, 32955, 32956, 32957, 32958, 32959,
                                    32971, 32832}));
}

// In the source labels "&" before a letter marks the mnemonic and "&&" is a literal ampersand. GTK
// marks with "_", so a literal underscore has to be doubled: "a_b" becomes "a__b". In "&File &&
// more" the first mark turns into "_" and the pair shrinks to "&", while the plain form drops the
// mark altogether.
TEST(MainMenu, MnemonicsTranslate) {
    const struct {
        const char* label;
        const char* mnemonic; // GTK's form
        const char* plain;    // without marks
    } cases[] = {
        {"&File", "_File", "File"},
        {"Colour Map, Gain, DEM Overlay && Transparency", "Colour Map, Gain, DEM Overlay & Transparency",
         "Colour Map, Gain, DEM Overlay & Transparency"},
        {"a_b", "a__b", "a_b"},
        {"&File && more", "_File & more", "File & more"},
        // An ampersand before a blank marks no letter: the context menu's label keeps it.
        {"Reset Zoom & Pan", "Reset Zoom & Pan", "Reset Zoom & Pan"},
        {"Save &", "Save &", "Save &"},
        {"E&xit", "E_xit", "Exit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mnemonic_label(c.label), c.mnemonic) << c.label;
        EXPECT_EQ(plain_label(c.label), c.plain) << c.label;
    }
}

// A new ViewState holds no valid results, so its title asks for processing; setting results_valid
// is all it takes to change the text.
TEST(WindowTitle, ReportsWhetherTheResultsAreCurrent) {
    ViewState v;
    EXPECT_EQ(window_title(v),
              "tessikseis v. " TESSIK_VERSION " \xE2\x80\x94 [Status: Model Modified / Processing Required]");
    v.results_valid = true;
    EXPECT_EQ(window_title(v), "tessikseis v. " TESSIK_VERSION " \xE2\x80\x94 [Status: Seismic Processed & Ready]");
}

// The section is drawn unless a seismic view is requested and its results are out of date. Only
// that third case fills the window and shows the notice instead, so an old seismic image never
// appears as current.
TEST(PaintRule, StructuralAlwaysDrawnSeismicOnlyWhenCurrent) {
    const struct {
        bool requested, valid;
        bool fill, section, notice;
    } cases[] = {
        {false, false, false, true, false},
        {false, true, false, true, false},
        {true, false, true, false, true},
        {true, true, true, true, false},
    };
    for (const auto& c : cases) {
        ViewState v;
        v.seismic_view_requested = c.requested;
        v.results_valid = c.valid;
        const PaintPlan p = paint_plan(v);
        EXPECT_EQ(p.fill_window_colour, c.fill);
        EXPECT_EQ(p.draw_section, c.section);
        EXPECT_EQ(p.draw_changes_text, c.notice);
    }
}

// Every menu item that is a command has exactly one row in the command table, and every row
// with an action is reachable from a menu or an accelerator.
TEST(CommandTableRows, OneRowPerMenuCommand) {
    std::set<int> rows;
    for (const Command& c : command_table()) {
        // insert reports false in second for an id already present, which exposes a duplicate that
        // the set itself would swallow.
        EXPECT_TRUE(rows.insert(c.id).second) << "second row for " << c.id;
    }
    ViewState v;
    // Gathers the main menu and both context menus, the latter as a default view offers them, so
    // one loop checks all three.
    std::vector<MenuItem> items = main_menu_items();
    for (const std::vector<MenuItem>& more : {context_menu_items(v), well_log_context_items(v)}) {
        items.insert(items.end(), more.begin(), more.end());
    }
    std::set<int> reachable;
    for (const MenuItem& m : items) {
        // Separators and submenus run nothing, so they need no row in the command table.
        if (m.kind == MenuItemKind::separator || m.kind == MenuItemKind::submenu) {
            continue;
        }
        EXPECT_EQ(rows.count(m.id), 1u) << m.label;
        EXPECT_FALSE(m.label.empty()) << m.id;
        reachable.insert(m.id);
    }
    // Keys count as a way in, so a command without a menu item passes if an accelerator is bound
    // to it.
    for (const AcceleratorBinding& a : accelerator_bindings()) {
        reachable.insert(a.command);
    }
    for (const Command& c : command_table()) {
        // Rows without an action are exempt: nothing would run if they were reached.
        if (c.action) {
            EXPECT_EQ(reachable.count(c.id), 1u) << "no menu item or key reaches " << c.id;
        }
    }
    // Looking up an id that has no row gives null, which callers must test before using the
    // result.
    EXPECT_EQ(find_command(3999), nullptr);
}
