// Windows and dialogs kept inside the screen: a laptop's 1366 x 768 holds every one of them with
// its title bar.
#pragma once

#include <gtk/gtk.h>

namespace tessik {

// Room a window manager's title bar and frame take above and around a window, pixels.
inline constexpr int kTitleBarReserve = 40;

// The size the file dialogs open at where the screen holds it, pixels.
inline constexpr int kFileDialogWidth = 900;
inline constexpr int kFileDialogHeight = 600;

// The work area (the screen without panels) of the monitor that shows near, or of the first
// monitor when near is not shown yet.
GdkRectangle screen_work_area(GtkWidget* near);

// A dialog at most width x height, shrunk to the work area less the title bar, centred on the
// screen so that all of it, its buttons too, lies on screen.
void fit_dialog_on_screen(GtkWindow* dialog, GtkWidget* near, int width, int height);

// A top-level window's position and size limited to the work area: x, y, width and height are
// changed in place.
void clamp_to_work_area(GtkWidget* near, int& x, int& y, int& width, int& height);

} // namespace tessik
