// GTK menus from the command table: the menu bar, the plot's context menu and the well-log menu.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <gtk/gtk.h>

#include "viewer/shell/commands.h"

namespace tessik {

// Widgets of a built menu tree, by command id (items) and by menu id (submenu items).
struct BuiltMenu {
    GtkWidget* shell = nullptr;              // the GtkMenuBar or GtkMenu
    std::map<int, GtkWidget*> items;         // command id -> GtkMenuItem
    std::map<int, GtkWidget*> submenu_items; // menu id -> the item that opens it
};

// Called with the command id when the user picks an item.
using MenuActivate = std::function<void(int command)>;

// Builds the items whose parent is root (and all below them) into shell. activate must outlive
// the menu; it is not called while *suppress is true (programmatic check changes).
BuiltMenu build_menu(GtkWidget* shell, int root, const std::vector<MenuItem>& items, const MenuActivate* activate,
                     const bool* suppress);

// Sets a check or radio item's mark without reporting it as the user's choice; a radio item switched
// off leaves its group with no visible item checked.
void set_menu_item_checked(GtkWidget* item, bool checked);

} // namespace tessik
