// Windows and dialogs kept inside the monitor's work area.
#include "viewer/platform/screen_fit.h"

#include <algorithm>

namespace tessik {

// Tries the monitor under near's window, then the primary one, then the first. A widget that is
// not realized has no window, and a display may name no primary monitor, so each step can come out
// null. With no display or monitor at all the result is a 1366 x 768 area at the origin.
GdkRectangle screen_work_area(GtkWidget* near) {
    GdkRectangle area{0, 0, 1366, 768};
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return area;
    }
    GdkMonitor* monitor = nullptr;
    GdkWindow* window = near != nullptr ? gtk_widget_get_window(near) : nullptr;
    if (window != nullptr) {
        monitor = gdk_display_get_monitor_at_window(display, window);
    }
    if (monitor == nullptr) {
        monitor = gdk_display_get_primary_monitor(display);
    }
    if (monitor == nullptr) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor != nullptr) {
        gdk_monitor_get_workarea(monitor, &area);
    }
    return area;
}

namespace {

// The file chooser sets the size it remembers when it is shown: the fitted size and the centred
// place are set again then.
void on_fitted_dialog_map(GtkWidget* dialog, gpointer) {
    int width = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(dialog), "tessik-fit-width"));
    int height = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(dialog), "tessik-fit-height"));
    int shown_width = 0, shown_height = 0;
    gtk_window_get_size(GTK_WINDOW(dialog), &shown_width, &shown_height);
    // The fitted size is an upper limit: a dialog shown smaller keeps its own size.
    width = std::min(shown_width, width);
    height = std::min(shown_height, height);
    gtk_window_resize(GTK_WINDOW(dialog), width, height);
    // The area's origin is added because a monitor need not start at 0, 0. For 900 x 600 in a 1366
    // x 728 area at the origin the place is x = 233, y = 64; y stays at least 20 below the area's
    // top, for the title bar.
    const GdkRectangle area = screen_work_area(dialog);
    gtk_window_move(GTK_WINDOW(dialog), area.x + std::max(0, (area.width - width) / 2),
                    area.y + std::max(kTitleBarReserve / 2, (area.height - height) / 2));
}

} // namespace

void fit_dialog_on_screen(GtkWindow* dialog, GtkWidget* near, int width, int height) {
    const GdkRectangle area = screen_work_area(near);
    width = std::min(width, area.width - 16);
    height = std::min(height, area.height - kTitleBarReserve);
    gtk_window_set_default_size(dialog, width, height);
    gtk_window_set_position(dialog, GTK_WIN_POS_CENTER);
    // The handler runs after this call has returned, so the size travels with the dialog, as
    // integers packed into pointers that need no freeing. Call this before the dialog is shown.
    g_object_set_data(G_OBJECT(dialog), "tessik-fit-width", GINT_TO_POINTER(width));
    g_object_set_data(G_OBJECT(dialog), "tessik-fit-height", GINT_TO_POINTER(height));
    g_signal_connect(dialog, "show", G_CALLBACK(on_fitted_dialog_map), nullptr);
}

void clamp_to_work_area(GtkWidget* near, int& x, int& y, int& width, int& height) {
    const GdkRectangle area = screen_work_area(near);
    // The size is limited first, since the position limits below depend on it. In a 1366 x 768
    // area at the origin, a window 768 high at y = 700 becomes 728 high, and y can then only be
    // 20.
    width = std::min(width, area.width);
    height = std::min(height, area.height - kTitleBarReserve);
    x = std::max(area.x, std::min(x, area.x + area.width - width));
    y = std::max(area.y + kTitleBarReserve / 2, std::min(y, area.y + area.height - height - kTitleBarReserve / 2));
}

} // namespace tessik
