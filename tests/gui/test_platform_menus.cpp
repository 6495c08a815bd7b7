// GTK menus built from the command table: building them, and the toolkit's own radio switching,
// report no choice; a pick reports exactly the item picked (needs a display).
#include <vector>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "viewer/platform/menu_builder.h"
#include "viewer/shell/commands.h"
#include "render/view_state.h"

using namespace tessik;

namespace {

// Builds the menu bar and a context menu through build_menu and compares the ids that reach Picks
// with the marks the GTK items show. Each test hands build_menu the addresses of the fixture's
// activate callback and suppress flag, so a pick travels from gtk_menu_item_activate into
// picks.commands. A test raises the flag only while it changes a mark from code.
struct Picks {
    std::vector<int> commands;
    // The lambda holds this, so a copy of the struct would still push into the original's
    // commands; the fixture keeps one instance in place and passes pointers to it.
    MenuActivate activate = [this](int command) { commands.push_back(command); };
    bool suppress = false;
};

bool is_active(GtkWidget* item) { return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)) != FALSE; }

class PlatformMenus : public ::testing::Test {
protected:
    // gtk_init_check returns FALSE without a display, where gtk_init would end the whole test
    // program.
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

    // Runs before the fixture's members are destroyed, so picks still exists while the widgets
    // that were given its addresses go away.
    void TearDown() override {
        if (built.shell != nullptr) {
            gtk_widget_destroy(built.shell);
        }
    }

    Picks picks;
    BuiltMenu built;
};

} // namespace

TEST_F(PlatformMenus, MainMenuStartMarksReportNoChoice) {
    built = build_menu(gtk_menu_bar_new(), menu::bar, main_menu_items(), &picks.activate, &picks.suppress);
    // gtest evaluates the streamed message only on failure, so front() is not called on the empty
    // vector.
    EXPECT_TRUE(picks.commands.empty()) << "first reported command " << picks.commands.front();
    // Example 3 and the structural display carry the start marks.
    EXPECT_TRUE(is_active(built.items.at(cmd::example_first + 2)));
    // GTK itself activates the first radio item of a new group, so this shows that the start mark
    // really moved to the third item.
    EXPECT_FALSE(is_active(built.items.at(cmd::example_first)));
    EXPECT_TRUE(is_active(built.items.at(cmd::display_structural)));
    EXPECT_TRUE(is_active(built.items.at(cmd::layer_table)));
}

TEST_F(PlatformMenus, PickingARadioItemReportsOnlyThatItem) {
    built = build_menu(gtk_menu_bar_new(), menu::bar, main_menu_items(), &picks.activate, &picks.suppress);
    struct Case {
        int picked;
        const char* what;
    } cases[] = {
        {cmd::example_first + 4, "another example model"},
        {cmd::example_first + 4, "the example already selected"},
        {cmd::display_migrated, "another display type"},
    };
    // The order matters: the second case picks the item the first one left active. GTK toggles
    // nothing then, yet the pick must still be reported once.
    for (const Case& c : cases) {
        // Cleared for each case, so a second id, such as that of the item GTK unchecks in the same
        // group, would break the comparison with a single id.
        picks.commands.clear();
        gtk_menu_item_activate(GTK_MENU_ITEM(built.items.at(c.picked)));
        EXPECT_EQ(picks.commands, std::vector<int>{c.picked}) << c.what;
        EXPECT_TRUE(is_active(built.items.at(c.picked))) << c.what;
    }
    EXPECT_FALSE(is_active(built.items.at(cmd::example_first + 2)));
    EXPECT_FALSE(is_active(built.items.at(cmd::display_structural)));
}

// A loaded user model is none of the examples: the group's mark goes off, and a later pick works.
TEST_F(PlatformMenus, RadioGroupCanBeLeftWithNoItemChecked) {
    built = build_menu(gtk_menu_bar_new(), menu::bar, main_menu_items(), &picks.activate, &picks.suppress);
    // build_menu received the flag's address, so raising it here takes effect on the menu already
    // built.
    picks.suppress = true;
    set_menu_item_checked(built.items.at(cmd::example_first + 2), false);
    picks.suppress = false;
    EXPECT_TRUE(picks.commands.empty()) << "reported command " << picks.commands.front();
    for (int id = cmd::example_first; id <= cmd::example_last; ++id) {
        EXPECT_FALSE(is_active(built.items.at(id))) << id;
    }
    EXPECT_TRUE(is_active(built.items.at(cmd::display_structural))) << "other groups keep their marks";

    // Picks the very item that was unchecked, now with the flag down again: it must be both
    // reported and marked.
    gtk_menu_item_activate(GTK_MENU_ITEM(built.items.at(cmd::example_first + 2)));
    EXPECT_EQ(picks.commands, std::vector<int>{cmd::example_first + 2});
    EXPECT_TRUE(is_active(built.items.at(cmd::example_first + 2)));
}

TEST_F(PlatformMenus, ContextMenuCarriesTheViewWithoutChangingIt) {
    ViewState view;
    view.display_type = DisplayType::migrated;
    view.seismic_colour_map = SeismicColourMap::red_white_black;
    view.dem_colour_scheme = DemColourScheme::earth_tones;
    // A gain of 2.505 has to mark the fourth gain entry (gain_first + 3) and an alpha of 128 the
    // second alpha entry.
    view.gain = 2.505;
    view.overlay_alpha = 128;
    view.dem_overlay = true;
    built = build_menu(gtk_menu_new(), menu::ctx_root, context_menu_items(view), &picks.activate, &picks.suppress);
    EXPECT_TRUE(picks.commands.empty()) << "opening the menu reported command " << picks.commands.front();
    // The curtain is not set above, so the mark on curtain_off comes from the default ViewState.
    for (int id : {cmd::display_migrated, cmd::colour_map_first + 5, cmd::dem_scheme_first + 3, cmd::gain_first + 3,
                   cmd::alpha_first + 1, cmd::dem_overlay, cmd::curtain_off}) {
        EXPECT_TRUE(is_active(built.items.at(id))) << id;
    }
    for (int id : {cmd::display_structural, cmd::colour_map_first, cmd::dem_scheme_first, cmd::gain_first,
                   cmd::alpha_first, cmd::layer_mask, cmd::curtain_on_horizontal}) {
        EXPECT_FALSE(is_active(built.items.at(id))) << id;
    }

    gtk_menu_item_activate(GTK_MENU_ITEM(built.items.at(cmd::colour_map_first + 2)));
    EXPECT_EQ(picks.commands, std::vector<int>{cmd::colour_map_first + 2});
}
