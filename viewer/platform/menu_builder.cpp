// GTK menus from the command table.
#include "viewer/platform/menu_builder.h"

#include <utility>

namespace tessik {

namespace {

// A radio item's data under this key: the hidden item of its group (see build_level).
constexpr const char* kNoneItemKey = "tessik-radio-none";

struct ActivateTarget {
    int command = 0;
    const MenuActivate* activate = nullptr;
    const bool* suppress = nullptr;
};

// A radio item that the toolkit switches off, because another one of its group was chosen or set,
// is activated as well: only the item that ends up on carries the choice.
void on_item_activate(GtkMenuItem* item, gpointer data) {
    auto* target = static_cast<ActivateTarget*>(data);
    if (target->suppress != nullptr && *target->suppress) {
        return;
    }
    if (GTK_IS_RADIO_MENU_ITEM(item) && !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item))) {
        return;
    }
    if (target->activate != nullptr && *target->activate) {
        (*target->activate)(target->command);
    }
}

void free_target(gpointer data, GClosure*) { delete static_cast<ActivateTarget*>(data); }

// The label with its shortcut text right-aligned beside it, as menus show accelerators.
void set_item_child(GtkWidget* item, const MenuItem& entry) {
    GtkWidget* label = gtk_label_new_with_mnemonic(mnemonic_label(entry.label).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    if (entry.accel_text.empty()) {
        gtk_container_add(GTK_CONTAINER(item), label);
        return;
    }
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
    GtkWidget* accel = gtk_label_new(entry.accel_text.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(accel), "accelerator");
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(row), accel, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(item), row);
}

GtkWidget* new_item(const MenuItem& entry, std::map<int, GSList*>& radio_groups) {
    GtkWidget* item = nullptr;
    switch (entry.kind) {
    case MenuItemKind::separator:
        return gtk_separator_menu_item_new();
    case MenuItemKind::check:
        item = gtk_check_menu_item_new();
        break;
    case MenuItemKind::radio: {
        GSList*& group = radio_groups[entry.radio_first];
        item = gtk_radio_menu_item_new(group);
        group = gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(item));
        break;
    }
    default:
        item = gtk_menu_item_new();
        break;
    }
    set_item_child(item, entry);
    if (entry.kind == MenuItemKind::check || entry.kind == MenuItemKind::radio) {
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked ? TRUE : FALSE);
    }
    return item;
}

// Command items whose handlers are connected once the whole tree carries its start marks, so that
// setting the marks reports no choice.
using PendingItems = std::vector<std::pair<GtkWidget*, int>>;

void build_level(GtkWidget* shell, int parent, const std::vector<MenuItem>& items, BuiltMenu& built,
                 PendingItems& pending) {
    std::map<int, GSList*> radio_groups;
    for (const MenuItem& entry : items) {
        if (entry.parent != parent) {
            continue;
        }
        GtkWidget* item = new_item(entry, radio_groups);
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
        if (entry.kind == MenuItemKind::separator) {
            continue;
        }
        if (entry.kind == MenuItemKind::submenu) {
            GtkWidget* submenu = gtk_menu_new();
            build_level(submenu, entry.id, items, built, pending);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
            built.submenu_items[entry.id] = item;
            continue;
        }
        built.items[entry.id] = item;
        pending.emplace_back(item, entry.id);
    }
    // The toolkit keeps one item of a radio group on: a hidden item of each group takes the mark
    // when none of the visible ones should carry it.
    for (const auto& [first, group] : radio_groups) {
        GtkWidget* none = gtk_radio_menu_item_new(group);
        gtk_widget_set_no_show_all(none, TRUE);
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), none);
        for (GSList* member = group; member != nullptr; member = member->next) {
            g_object_set_data(G_OBJECT(member->data), kNoneItemKey, none);
        }
    }
}

} // namespace

BuiltMenu build_menu(GtkWidget* shell, int root, const std::vector<MenuItem>& items, const MenuActivate* activate,
                     const bool* suppress) {
    BuiltMenu built;
    built.shell = shell;
    PendingItems pending;
    build_level(shell, root, items, built, pending);
    for (const auto& [item, command] : pending) {
        auto* target = new ActivateTarget{command, activate, suppress};
        g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate), target, free_target, GConnectFlags(0));
    }
    gtk_widget_show_all(shell);
    return built;
}

void set_menu_item_checked(GtkWidget* item, bool checked) {
    if (item == nullptr || !GTK_IS_CHECK_MENU_ITEM(item)) {
        return;
    }
    auto* none = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(item), kNoneItemKey));
    if (!checked && none != nullptr && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item))) {
        item = none; // a radio item goes off when another of its group goes on
        checked = true;
    }
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), checked ? TRUE : FALSE);
}

} // namespace tessik
