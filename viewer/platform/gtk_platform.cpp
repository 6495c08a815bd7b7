// The platform operations of the viewer's logic on GTK 3.
#include "viewer/platform/gtk_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "viewer/platform/child_process.h"
#include "viewer/platform/layer_window.h"
#include "viewer/platform/message_box.h"
#include "viewer/platform/screen_fit.h"
#include "viewer/platform/settings_dialog.h"

namespace tessik {

namespace {

// Background of the main window and the fonts of the status bar and the progress text; faces the
// system lacks fall back to the default sans-serif family.
constexpr const char* kViewerCss =
    "#tessik-client { background-color: rgb(220, 220, 220); }\n"
    "#tessik-status { background-color: #f0f0f0; border-top: 1px solid #b4b4b4; }\n"
    "#tessik-status label { font-family: \"Segoe UI\", sans-serif; font-size: 12px;"
    " font-weight: 600; padding: 0 6px; border-right: 1px solid #c8c8c8; color: #000000; }\n"
    "#tessik-progress-text { font-family: \"Segoe UI\", sans-serif; font-size: 12px;"
    " font-weight: 400; }\n"
    "#tessik-progress { min-height: 22px; }\n"
    "#tessik-progress trough, #tessik-progress progress { min-height: 20px; }\n"
    "#tessik-dialog entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; }\n"
    "#tessik-dialog check, #tessik-dialog radio { margin-top: 0; margin-bottom: 0; }\n";

// Every handler below that calls this was connected with the platform itself as user data. The
// pointer must be passed as a GtkPlatform, because the cast from gpointer checks nothing.
GtkPlatform* platform_of(gpointer data) { return static_cast<GtkPlatform*>(data); }

bool shift_held(guint state) { return (state & GDK_SHIFT_MASK) != 0; }
bool ctrl_held(guint state) { return (state & GDK_CONTROL_MASK) != 0; }

// Drops the fraction towards zero: 12.9 becomes 12, and -0.5 becomes 0, not -1. Negative values
// occur when a drag leaves the window on the left or at the top.
int truncate_coordinate(double value) { return static_cast<int>(value); }

gboolean on_main_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    GtkPlatform* platform = platform_of(data);
    // on_main_destroyed clears the host, so a late signal finds none. This handler then returns
    // FALSE and lets the toolkit carry on, as the other handlers do.
    if (platform->host() == nullptr) {
        return FALSE;
    }
    platform->host()->paint_main(cr, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    return TRUE;
}

gboolean on_main_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    GtkPlatform* platform = platform_of(data);
    WindowHost* host = platform->host();
    if (host == nullptr) {
        return FALSE;
    }
    int x = truncate_coordinate(event->x);
    int y = truncate_coordinate(event->y);
    if (event->button == GDK_BUTTON_PRIMARY) {
        // GDK reports a double click in addition to the two ordinary presses, so the host gets
        // pointer_down twice before pointer_double_click. A triple press matches neither branch
        // but is still consumed by the return below.
        if (event->type == GDK_2BUTTON_PRESS) {
            host->pointer_double_click(x, y);
        } else if (event->type == GDK_BUTTON_PRESS) {
            host->pointer_down(x, y, shift_held(event->state));
        }
        return TRUE;
    }
    // The type test keeps the extra double-press event of a fast second right click from opening
    // the menu again.
    if (event->button == GDK_BUTTON_SECONDARY && event->type == GDK_BUTTON_PRESS) {
        platform->popup_context_menu(reinterpret_cast<GdkEvent*>(event), x, y);
        return TRUE;
    }
    return FALSE;
}

gboolean on_main_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
    WindowHost* host = platform_of(data)->host();
    if (host == nullptr || event->button != GDK_BUTTON_PRIMARY) {
        return FALSE;
    }
    host->pointer_up(truncate_coordinate(event->x), truncate_coordinate(event->y));
    return TRUE;
}

gboolean on_main_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    WindowHost* host = platform_of(data)->host();
    if (host == nullptr) {
        return FALSE;
    }
    host->pointer_move(truncate_coordinate(event->x), truncate_coordinate(event->y));
    return TRUE;
}

gboolean on_main_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    WindowHost* host = platform_of(data)->host();
    if (host == nullptr) {
        return FALSE;
    }
    // Zero means that no vertical step was found, as for a horizontal scroll, and the event is
    // then passed on unhandled.
    int delta = 0;
    if (event->direction == GDK_SCROLL_UP) {
        delta = 120;
    } else if (event->direction == GDK_SCROLL_DOWN) {
        delta = -120;
    } else if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0.0) {
        // Only the sign of a smooth scroll counts: a delta_y of -0.3 and one of -2.0 both give
        // 120, so each such event weighs as much as a whole wheel step.
        delta = event->delta_y < 0.0 ? 120 : -120;
    }
    if (delta == 0) {
        return FALSE;
    }
    host->pointer_wheel(truncate_coordinate(event->x), truncate_coordinate(event->y), delta, ctrl_held(event->state),
                        shift_held(event->state));
    return TRUE;
}

// Connected to the window, so it runs ahead of GtkWindow's own key handling. Returning TRUE for
// the arrows keeps them from moving the focus between widgets. FALSE lets the window go on to its
// accelerators and menu mnemonics.
gboolean on_main_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    WindowHost* host = platform_of(data)->host();
    if (host == nullptr) {
        return FALSE;
    }
    if (event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_KP_Left) {
        host->key_down(HostKey::left, shift_held(event->state));
        return TRUE;
    }
    if (event->keyval == GDK_KEY_Right || event->keyval == GDK_KEY_KP_Right) {
        host->key_down(HostKey::right, shift_held(event->state));
        return TRUE;
    }
    return FALSE;
}

// The conditional applies to the whole of the "or": the window closes when there is no host left
// or when the host agrees. A refusal returns TRUE, which ends the signal there and leaves the
// window open.
gboolean on_main_delete(GtkWidget*, GdkEvent*, gpointer data) {
    WindowHost* host = platform_of(data)->host();
    // FALSE lets the toolkit destroy the window.
    return host == nullptr || host->request_close() ? FALSE : TRUE;
}

void on_main_destroy(GtkWidget*, gpointer data) { platform_of(data)->on_main_destroyed(); }

// Only records the new place. FALSE is needed so that GTK still handles the configure event itself
// and lays the window out again.
gboolean on_main_configure(GtkWidget*, GdkEvent*, gpointer data) {
    platform_of(data)->on_main_configured();
    return FALSE;
}

// The rectangle a remembered place takes inside the work area: never larger than the area, and
// moved back onto it when the screen has changed since.
GdkRectangle fit_into(const GdkRectangle& area, const WindowPlace& place) {
    // The size is cut first, because the clamps below need an upper bound that is not under the
    // lower one. With an area 1920 wide at x 0, a place at x 1800 and width 800 keeps its width
    // and moves to x 1120. A place 2500 wide becomes 1920 wide at x 0.
    GdkRectangle r{place.x, place.y, std::min(place.width, area.width), std::min(place.height, area.height)};
    r.x = std::clamp(r.x, area.x, area.x + area.width - r.width);
    r.y = std::clamp(r.y, area.y, area.y + area.height - r.height);
    return r;
}

gboolean on_well_log_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    WindowHost* host = platform_of(data)->host();
    if (host == nullptr) {
        return FALSE;
    }
    host->paint_well_log(cr, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    return TRUE;
}

void on_well_log_size(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    WindowHost* host = platform_of(data)->host();
    if (host != nullptr) {
        host->well_log_resized(allocation->width, allocation->height);
    }
}

gboolean on_well_log_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    WindowHost* host = platform_of(data)->host();
    if (host == nullptr) {
        return FALSE;
    }
    host->well_log_pointer_move(truncate_coordinate(event->x), truncate_coordinate(event->y));
    return TRUE;
}

gboolean on_well_log_button(GtkWidget*, GdkEventButton* event, gpointer data) {
    // Anything but a single right press is passed on. No host check is needed here, as
    // popup_well_log_menu makes it.
    if (event->button != GDK_BUTTON_SECONDARY || event->type != GDK_BUTTON_PRESS) {
        return FALSE;
    }
    platform_of(data)->popup_well_log_menu(reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

// A close request only hides the strip; it lives as long as the main window.
gboolean on_well_log_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
    // Hiding plus the TRUE below replaces GTK's default, which would destroy the window. The
    // widgets stay alive, so well_log_show can bring the same strip back.
    gtk_widget_hide(widget);
    WindowHost* host = platform_of(data)->host();
    if (host != nullptr) {
        host->well_log_closed();
    }
    return TRUE;
}

void on_well_log_destroy(GtkWidget*, gpointer data) { platform_of(data)->on_well_log_destroyed(); }

// Escape and the Close button ask the strip to close as the window manager's close button does.
gboolean on_well_log_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
    if (event->keyval != GDK_KEY_Escape) {
        return FALSE;
    }
    // gtk_window_close raises a delete event instead of destroying the window, so this path also
    // ends in on_well_log_delete and the host hears of it.
    gtk_window_close(GTK_WINDOW(widget));
    return TRUE;
}

void on_well_log_close_clicked(GtkButton* button, gpointer) {
    // For a widget outside a window this call returns the topmost ancestor, whatever its type,
    // hence the type check before the cast.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
    if (GTK_IS_WINDOW(top)) {
        gtk_window_close(GTK_WINDOW(top));
    }
}

// The user data of one accelerator. Each is allocated in install_accelerators and belongs to its
// closure, which deletes it through free_accel_target. The platform pointer is only borrowed.
struct AccelTarget {
    GtkPlatform* platform;
    int command;
};

// TRUE tells GTK that the key is used up. With FALSE the key press goes on, for example to an
// entry that has the focus.
gboolean on_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
    auto* target = static_cast<AccelTarget*>(data);
    return target->platform->dispatch_accelerator(target->command) ? TRUE : FALSE;
}

void free_accel_target(gpointer data, GClosure*) { delete static_cast<AccelTarget*>(data); }

// Turns a binding's key text into a GDK key value. One character is taken as a code point and
// lowered, so "R" and "r" both give the value of r; Shift is expressed by the modifier mask
// instead. Longer texts are looked up as GDK key names, such as "F5".
guint accelerator_keyval(const std::string& key) {
    if (key.size() == 1) {
        // The cast to guchar keeps a byte above 127 from turning negative where char is signed.
        return gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<guchar>(key[0])));
    }
    return gdk_keyval_from_name(key.c_str());
}

GtkMessageType message_type_of(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::information:
        return GTK_MESSAGE_INFO;
    case MessageIcon::warning:
        return GTK_MESSAGE_WARNING;
    case MessageIcon::error:
        return GTK_MESSAGE_ERROR;
    case MessageIcon::question:
        return GTK_MESSAGE_QUESTION;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

// "*.*" means every file; GTK's own pattern would ask for a dot in the name.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const FileFilter& entry : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, entry.name.c_str());
        gtk_file_filter_add_pattern(filter, entry.pattern == "*.*" ? "*" : entry.pattern.c_str());
        // A new filter carries a floating reference, which the chooser takes over, so nothing is
        // released here.
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// g_get_current_dir returns a newly allocated string, so it is copied before being freed. The path
// is absolute, which save_file_dialog relies on when it completes a relative folder.
std::string current_directory() {
    char* dir = g_get_current_dir();
    std::string result = dir;
    g_free(dir);
    return result;
}

// A dot counts only in the last path component. In "/data.v2/line7" the dot is at 5 and the last
// slash at 8, so there is no extension. "line7.dat" has no slash and its dot is enough. A name
// that starts or ends with a dot counts as having one too.
bool has_extension(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

} // namespace

// Builds the two callbacks whose addresses are later handed to build_menu. They are members so
// that they live as long as the platform, and must not be moved or replaced while a menu exists.
// The host is looked up at the time of each call, so the callbacks may be made before
// create_main_window.
GtkPlatform::GtkPlatform() {
    menu_activate_ = [this](int command) { dispatch_command(command); };
    well_log_activate_ = [this](int command) {
        if (host_ != nullptr) {
            host_->well_log_command(command);
        }
    };
}

GtkPlatform::~GtkPlatform() {
    delete layer_window_;
    // The weak pointer set in popup_context_menu clears this member when the menu is gone, so a
    // menu that went with the main window is not destroyed a second time. The well-log menu
    // follows the same rule.
    if (context_menu_ != nullptr) {
        gtk_widget_destroy(context_menu_);
    }
    if (well_log_menu_ != nullptr) {
        gtk_widget_destroy(well_log_menu_);
    }
}

void GtkPlatform::install_css() {
    GtkCssProvider* provider = gtk_css_provider_new();
    // A length of -1 means that the text ends at its null character. No error pointer is passed,
    // so a mistake in the style text is not reported to the code here.
    gtk_css_provider_load_from_data(provider, kViewerCss, -1, nullptr);
    // The provider applies to the whole screen and thus to every window of the program. The rules
    // reach only the widgets named in their selectors, so the gtk_widget_set_name calls below must
    // keep the same names.
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference, so the local one can go.
    g_object_unref(provider);
}

// Builds the main window and its contents but leaves it hidden; show_main_window_over_work_area
// shows it. The host is kept as a pointer, so it must outlive the window.
void GtkPlatform::create_main_window(WindowHost& host) {
    // Set before any signal is connected, because the handlers read it.
    host_ = &host;
    install_css();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "tessikseis v. " TESSIK_VERSION);
    gtk_window_set_default_size(GTK_WINDOW(window_), 1280, 900);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_main_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_main_destroy), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(on_main_key_press), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_main_configure), this);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), column);

    menu_bar_ = build_menu(gtk_menu_bar_new(), menu::bar, main_menu_items(), &menu_activate_, &suppress_menu_);
    // Seeds checks_ with the initial marks. dispatch_command restores marks from this map after
    // each command, so an item missing here would keep whatever state the toolkit gave it.
    for (const MenuItem& item : main_menu_items()) {
        if (item.kind == MenuItemKind::check || item.kind == MenuItemKind::radio) {
            checks_[item.id] = item.checked;
        }
    }
    // A window narrower than the menus clips the bar on the right instead of being allocated less
    // than the bar asks for.
    GtkWidget* menu_clip = gtk_scrolled_window_new(nullptr, nullptr);
    // The external policy lets the content be wider than the window without showing a scroll bar.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(menu_clip), GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
    // A scrolled window does not ask for its content's natural height by default, so without this
    // the menu bar could be squeezed.
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(menu_clip), TRUE);
    gtk_container_add(GTK_CONTAINER(menu_clip), menu_bar_.shell);
    gtk_box_pack_start(GTK_BOX(column), menu_clip, FALSE, FALSE, 0);

    overlay_ = gtk_overlay_new();
    gtk_widget_set_name(overlay_, "tessik-client");
    drawing_area_ = gtk_drawing_area_new();
    // A drawing area refuses the keyboard focus by default, and the gtk_widget_grab_focus calls in
    // set_focus and at startup would have no effect.
    gtk_widget_set_can_focus(drawing_area_, TRUE);
    // A drawing area is not sent button, motion or scroll events unless it asks for them, so a new
    // handler may need its mask added here.
    gtk_widget_add_events(drawing_area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                             GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK);
    g_signal_connect(drawing_area_, "draw", G_CALLBACK(on_main_draw), this);
    g_signal_connect(drawing_area_, "button-press-event", G_CALLBACK(on_main_button_press), this);
    g_signal_connect(drawing_area_, "button-release-event", G_CALLBACK(on_main_button_release), this);
    g_signal_connect(drawing_area_, "motion-notify-event", G_CALLBACK(on_main_motion), this);
    g_signal_connect(drawing_area_, "scroll-event", G_CALLBACK(on_main_scroll), this);
    gtk_container_add(GTK_CONTAINER(overlay_), drawing_area_);
    gtk_box_pack_start(GTK_BOX(column), overlay_, TRUE, TRUE, 0);

    // The order matters: the status bar and the progress widgets are added to overlay_, and the
    // accelerators need window_. Later overlay children are drawn above earlier ones, so the
    // progress display lies over the status bar.
    build_status_bar();
    build_progress();
    install_accelerators();

    layer_window_ = new LayerTableWindow(*this, host, GTK_WINDOW(window_));
    // Shows the contents and not the window, so that the window can be placed before it appears.
    // This also shows the progress widgets, which is why they are hidden right after.
    gtk_widget_show_all(column);
    gtk_widget_hide(progress_bar_);
    gtk_widget_hide(progress_text_);
}

// The status bar lies over the bottom of the client area, as a window's status bar does, so the
// plot keeps the client size the renderer lays out against.
void GtkPlatform::build_status_bar() {
    status_bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_name(status_bar_, "tessik-status");
    gtk_widget_set_valign(status_bar_, GTK_ALIGN_END);
    gtk_widget_set_halign(status_bar_, GTK_ALIGN_FILL);
    gtk_widget_set_size_request(status_bar_, -1, kStatusBarMinHeight);
    // The table gives right edges, while a label needs a width, so each width is the difference to
    // the previous edge. Edges at 100 and 250, for example, would give widths of 100 and 150.
    int left = 0;
    for (int part = 0; part < 4; ++part) {
        GtkWidget* label = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
        gtk_widget_set_size_request(label, kStatusPartRightEdges[part] - left, kStatusBarMinHeight);
        left = kStatusPartRightEdges[part];
        gtk_box_pack_start(GTK_BOX(status_bar_), label, FALSE, FALSE, 0);
        status_labels_[part] = label;
    }
    // The parts keep their widths in a window narrower than they are: the bar is clipped there,
    // as a window's status bar is, instead of asking the overlay for more than it has.
    GtkWidget* clip = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(clip), GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(clip), TRUE);
    gtk_widget_set_valign(clip, GTK_ALIGN_END);
    gtk_widget_set_halign(clip, GTK_ALIGN_FILL);
    gtk_container_add(GTK_CONTAINER(clip), status_bar_);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), clip);
    // Pointer events over the bar stay with it, so a click on the status text does not reach the
    // plot beneath. The progress widgets are set the other way round.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), clip, FALSE);
}

// Both widgets are aligned to the start, so their margins act as plain coordinates inside the
// overlay. The top margins are fixed here; show_progress sets the horizontal ones, which depend on
// the current width.
void GtkPlatform::build_progress() {
    progress_bar_ = gtk_progress_bar_new();
    gtk_widget_set_name(progress_bar_, "tessik-progress");
    gtk_widget_set_size_request(progress_bar_, kProgressWidth, kProgressBarHeight);
    gtk_widget_set_halign(progress_bar_, GTK_ALIGN_START);
    gtk_widget_set_valign(progress_bar_, GTK_ALIGN_START);
    gtk_widget_set_margin_top(progress_bar_, kProgressBarTop);
    progress_text_ = gtk_label_new("");
    gtk_widget_set_name(progress_text_, "tessik-progress-text");
    gtk_widget_set_size_request(progress_text_, kProgressWidth, kProgressTextHeight);
    gtk_label_set_justify(GTK_LABEL(progress_text_), GTK_JUSTIFY_CENTER);
    gtk_label_set_ellipsize(GTK_LABEL(progress_text_), PANGO_ELLIPSIZE_END);
    gtk_widget_set_halign(progress_text_, GTK_ALIGN_START);
    gtk_widget_set_valign(progress_text_, GTK_ALIGN_START);
    gtk_widget_set_margin_top(progress_text_, kProgressTextTop);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), progress_bar_);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), progress_text_);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), progress_bar_, TRUE);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), progress_text_, TRUE);
}

void GtkPlatform::install_accelerators() {
    GtkAccelGroup* group = gtk_accel_group_new();
    for (const AcceleratorBinding& binding : accelerator_bindings()) {
        guint mods = 0;
        if (binding.accel.ctrl) {
            mods |= GDK_CONTROL_MASK;
        }
        if (binding.accel.shift) {
            mods |= GDK_SHIFT_MASK;
        }
        if (binding.accel.alt) {
            mods |= GDK_MOD1_MASK;
        }
        auto* target = new AccelTarget{this, binding.command};
        // The closure owns the target from here on: GLib calls free_accel_target when the closure
        // is destroyed, so it must not be deleted elsewhere.
        GClosure* closure = g_cclosure_new(G_CALLBACK(on_accelerator), target, free_accel_target);
        gtk_accel_group_connect(group, accelerator_keyval(binding.accel.key), static_cast<GdkModifierType>(mods),
                                GTK_ACCEL_VISIBLE, closure);
    }
    gtk_window_add_accel_group(GTK_WINDOW(window_), group);
    // The window keeps its own reference, so the group lives as long as the window uses it.
    g_object_unref(group);
}

void GtkPlatform::show_main_window_over_work_area() {
    if (window_ == nullptr) {
        return;
    }
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // A display need not name a primary monitor, so the first one is used then. If there is none
    // at all, the window is shown without being moved or resized.
    if (monitor == nullptr) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    GdkRectangle area{};
    GdkRectangle placed{};
    if (monitor != nullptr) {
        gdk_monitor_get_workarea(monitor, &area);
        // By default the window fills the work area less one pixel row: a height of 1040 gives
        // 1039. The test and the lower limits of 1 keep the size positive, as gtk_window_resize
        // requires. A remembered place replaces this default.
        int height = area.height > 1 ? area.height - 1 : area.height;
        placed = {area.x, area.y, std::max(area.width, 1), std::max(height, 1)};
        if (start_place_.known()) {
            placed = fit_into(area, start_place_);
        }
        // Placed before it is shown, so it does not first appear elsewhere and then jump.
        gtk_window_move(GTK_WINDOW(window_), placed.x, placed.y);
        gtk_window_resize(GTK_WINDOW(window_), placed.width, placed.height);
    }
    gtk_widget_show(window_);
    // The table window is owned by the main window: mapped after it, so that window managers keep
    // it above its owner; the main window keeps the keyboard. It goes beside the main window, or,
    // when the screen has no room beside it, into its bottom right corner, clear of the depth axis.
    if (layer_window_ != nullptr && monitor != nullptr) {
        layer_window_->place_beside(area, placed);
    }
    // The flag holds a request that layer_table_show received while the main window was still
    // hidden.
    if (layer_window_ != nullptr && layer_shown_before_main_) {
        layer_window_->show(true, false);
    }
    // Cleared once served, so that layer_table_visible reports the table window's real state from
    // now on.
    layer_shown_before_main_ = false;
    gtk_window_present(GTK_WINDOW(window_));
    gtk_widget_grab_focus(drawing_area_);
    // Without a window manager presenting the main window raised it over the table window.
    if (layer_window_ != nullptr && layer_window_->visible()) {
        layer_window_->raise();
    }
}

void GtkPlatform::on_main_configured() {
    // Changes made while the window is hidden, such as the first placing, are not taken as the
    // user's choice.
    if (window_ == nullptr || !gtk_widget_get_visible(window_)) {
        return;
    }
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    // A maximized or full-screen size is not recorded, so window_place_ keeps the last ordinary
    // place, the one worth returning to.
    if (gdk_window != nullptr &&
        (gdk_window_get_state(gdk_window) & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0) {
        return;
    }
    WindowPlace place;
    // These two calls return values in the terms that gtk_window_move and gtk_window_resize
    // accept, so a stored place can be passed back to them unchanged.
    gtk_window_get_position(GTK_WINDOW(window_), &place.x, &place.y);
    gtk_window_get_size(GTK_WINDOW(window_), &place.width, &place.height);
    if (place.known()) {
        window_place_ = place;
    }
}

GtkWidget* GtkPlatform::layer_table_widget() const {
    return layer_window_ != nullptr ? layer_window_->window() : nullptr;
}

// Runs on the "destroy" signal, when the toolkit is taking the child widgets down as well. Every
// widget pointer is cleared, because the methods below test these pointers and then turn into
// no-ops. The table window object itself stays and only drops its references; the destructor
// deletes it.
void GtkPlatform::on_main_destroyed() {
    window_ = nullptr;
    overlay_ = nullptr;
    drawing_area_ = nullptr;
    status_bar_ = nullptr;
    for (GtkWidget*& label : status_labels_) {
        label = nullptr;
    }
    progress_bar_ = nullptr;
    progress_text_ = nullptr;
    menu_bar_ = BuiltMenu{};
    well_log_window_ = nullptr;
    well_log_area_ = nullptr;
    if (layer_window_ != nullptr) {
        layer_window_->forget_widgets();
        layer_window_->forget_host();
    }
    host_ = nullptr;
    // Ends the innermost running main loop, so closing the main window ends the program's event
    // handling.
    gtk_main_quit();
}

// With both pointers cleared, well_log_exists returns false and the next well_log_show builds a
// new strip, provided the main window still exists.
void GtkPlatform::on_well_log_destroyed() {
    well_log_window_ = nullptr;
    well_log_area_ = nullptr;
}

// The host runs first, since its command may change checks_ through check_menu_item or
// radio_check_menu_item; the menu is then brought in line. If a check item is clicked and the host
// does not accept the change, checks_ still has the old value and the mark goes back.
void GtkPlatform::dispatch_command(int command) {
    if (host_ != nullptr) {
        host_->command(command);
    }
    // The logic owns every check mark: put back whatever the toolkit toggled on its own.
    suppress_menu_ = true;
    // A command may have closed the main window. menu_bar_ is empty in that case, each lookup
    // misses, and no destroyed widget is touched.
    for (const auto& [id, checked] : checks_) {
        auto item = menu_bar_.items.find(id);
        if (item != menu_bar_.items.end()) {
            set_menu_item_checked(item->second, checked);
        }
    }
    suppress_menu_ = false;
}

// Accelerators act only while no table cell editor is open and no command is pumping events;
// Ctrl+R does nothing while the workflow menu is disabled.
bool GtkPlatform::dispatch_accelerator(int command) {
    // The false here leaves the key to the toolkit, so an open cell editor can use it. The
    // disabled workflow case below returns true instead, which swallows the key.
    if (host_ == nullptr || pumping() || host_->layer_table_editing()) {
        return false;
    }
    if (command == cmd::run_pipeline) {
        auto workflow = menu_bar_.submenu_items.find(menu::workflow);
        if (workflow != menu_bar_.submenu_items.end() && !gtk_widget_get_sensitive(workflow->second)) {
            return true;
        }
    }
    dispatch_command(command);
    return true;
}

void GtkPlatform::popup_context_menu(GdkEvent* event, int x, int y) {
    if (host_ == nullptr) {
        return;
    }
    // The host is asked on every click, so the items match the point clicked and the current
    // state. An empty list means no menu there.
    std::vector<MenuItem> items = host_->context_menu_at(x, y);
    if (items.empty()) {
        return;
    }
    if (context_menu_ != nullptr) {
        // Only one context menu exists at a time; the previous one is kept after it closes and
        // removed here, on the next request.
        gtk_widget_destroy(context_menu_);
    }
    context_menu_ = gtk_menu_new();
    // The attach widget takes the menu with it when it goes; the pointer then clears itself.
    g_object_add_weak_pointer(G_OBJECT(context_menu_), reinterpret_cast<gpointer*>(&context_menu_));
    gtk_menu_attach_to_widget(GTK_MENU(context_menu_), drawing_area_, nullptr);
    build_menu(context_menu_, menu::ctx_root, items, &menu_activate_, &suppress_menu_);
    gtk_menu_popup_at_pointer(GTK_MENU(context_menu_), event);
}

void GtkPlatform::popup_well_log_menu(GdkEvent* event) {
    if (host_ == nullptr || well_log_area_ == nullptr) {
        return;
    }
    std::vector<MenuItem> items = host_->well_log_context_menu();
    if (items.empty()) {
        return;
    }
    if (well_log_menu_ != nullptr) {
        gtk_widget_destroy(well_log_menu_);
    }
    well_log_menu_ = gtk_menu_new();
    g_object_add_weak_pointer(G_OBJECT(well_log_menu_), reinterpret_cast<gpointer*>(&well_log_menu_));
    gtk_menu_attach_to_widget(GTK_MENU(well_log_menu_), well_log_area_, nullptr);
    // The parent id of the first item serves as the root of the menu, which is why the empty list
    // had to be ruled out above.
    build_menu(well_log_menu_, items.front().parent, items, &well_log_activate_, &suppress_menu_);
    gtk_menu_popup_at_pointer(GTK_MENU(well_log_menu_), event);
}

// A box opened from within a running settings dialog must belong to that dialog, or it could end
// up behind it. Otherwise the main window is the parent, and null means a box without a parent.
GtkWindow* GtkPlatform::dialog_parent() const {
    if (GtkWindow* dialog = running_settings_dialog()) {
        return dialog;
    }
    return window_ != nullptr ? GTK_WINDOW(window_) : nullptr;
}

// --- Main window operations ---

void GtkPlatform::invalidate(bool) {
    if (drawing_area_ != nullptr) {
        // Only queues the redraw. on_main_draw runs later from the main loop, or at once when
        // update_window is called, and repeated requests are merged.
        gtk_widget_queue_draw(drawing_area_);
    }
}

void GtkPlatform::invalidate_plot(int left, int top, int width, int height, bool) {
    if (drawing_area_ == nullptr) {
        return;
    }
    // An empty or inverted rectangle has nothing to repaint.
    if (width <= 0 || height <= 0) {
        return;
    }
    gtk_widget_queue_draw_area(drawing_area_, left, top, width, height);
}

// Carries out queued redraws now, for callers that keep the main loop from running. Before the
// window is realized there is no GdkWindow and nothing to update.
void GtkPlatform::update_window() {
    if (window_ == nullptr) {
        return;
    }
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    if (gdk_window == nullptr) {
        return;
    }
    // The call is deprecated in GTK 3, and the macros silence the warning for this one use.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(gdk_window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void GtkPlatform::bring_to_front() {
    if (window_ != nullptr) {
        gtk_window_present(GTK_WINDOW(window_));
    }
}

void GtkPlatform::publish_paint_summary(const std::string& text) {
    if (window_ == nullptr) {
        return;
    }
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    if (gdk_window == nullptr) {
        return;
    }
    // Stores the text as a property on the window, replacing the previous one. A format of 8 means
    // that the length is counted in bytes, so the size of the UTF-8 string is right even when it
    // has fewer characters.
    gdk_property_change(gdk_window, gdk_atom_intern_static_string("_TESSIK_PAINT"),
                        gdk_atom_intern_static_string("UTF8_STRING"), 8, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(text.data()), static_cast<gint>(text.size()));
}

void GtkPlatform::set_title(const std::string& utf8_title) {
    if (window_ != nullptr) {
        gtk_window_set_title(GTK_WINDOW(window_), utf8_title.c_str());
    }
}

void GtkPlatform::set_status_text(int part, const std::string& text) {
    // The upper limit of 3 matches the four labels made in build_status_bar; both must change
    // together.
    if (part < 0 || part > 3 || status_labels_[part] == nullptr) {
        return;
    }
    gtk_label_set_text(GTK_LABEL(status_labels_[part]), text.c_str());
}

void GtkPlatform::set_wait_cursor(bool wait) {
    if (window_ == nullptr) {
        return;
    }
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    if (gdk_window == nullptr) {
        return;
    }
    // A null cursor removes the window's own cursor, so the inherited one shows again. The same
    // happens if the cursor theme has no "wait" cursor.
    GdkCursor* cursor = wait ? gdk_cursor_new_from_name(gdk_display_get_default(), "wait") : nullptr;
    gdk_window_set_cursor(gdk_window, cursor);
    if (cursor != nullptr) {
        g_object_unref(cursor);
    }
}

void GtkPlatform::set_focus() {
    if (drawing_area_ != nullptr) {
        gtk_widget_grab_focus(drawing_area_);
    }
}

// A pressed button already holds the pointer for the drawing area until its release, so drags
// keep their events outside the window without an explicit grab.
void GtkPlatform::capture_pointer(bool) {}

void GtkPlatform::close_main_window() {
    // Destroying directly sends no delete event, so the host's request_close is not asked. The
    // "destroy" signal clears window_, which makes a second call do nothing.
    if (window_ != nullptr) {
        gtk_widget_destroy(window_);
    }
}

// --- Menus ---

void GtkPlatform::check_menu_item(int command, bool checked) {
    // Recorded even when the menu bar has no such item, because dispatch_command later restores
    // the marks from this map.
    checks_[command] = checked;
    auto item = menu_bar_.items.find(command);
    if (item == menu_bar_.items.end()) {
        return;
    }
    // GTK signals an activation when code changes a check item, just as for a click. The flag,
    // whose address build_menu was given, is raised around the change so that the two can be told
    // apart.
    suppress_menu_ = true;
    set_menu_item_checked(item->second, checked);
    suppress_menu_ = false;
}

void GtkPlatform::radio_check_menu_item(int first, int last, int checked) {
    // A value outside the range means that no item is marked. With ids 10 to 12 and 11 checked,
    // only item 11 is touched and GTK clears the rest of its radio group. With 0 checked, all
    // three are set to unchecked.
    const bool none = checked < first || checked > last;
    suppress_menu_ = true;
    for (int id = first; id <= last; ++id) {
        checks_[id] = id == checked;
        auto item = menu_bar_.items.find(id);
        if (item != menu_bar_.items.end() && (none || id == checked)) {
            set_menu_item_checked(item->second, id == checked);
        }
    }
    suppress_menu_ = false;
}

void GtkPlatform::enable_workflow_menu(bool enabled) {
    auto item = menu_bar_.submenu_items.find(menu::workflow);
    if (item != menu_bar_.submenu_items.end()) {
        // dispatch_accelerator reads this same state back, so disabling the menu also blocks the
        // shortcut.
        gtk_widget_set_sensitive(item->second, enabled);
    }
}

// --- Progress ---

void GtkPlatform::show_progress(const std::string& text, int percent) {
    if (progress_bar_ == nullptr || overlay_ == nullptr) {
        return;
    }
    // Centres the display in the overlay: with 1000 pixels and a display 400 wide, the left margin
    // would be 300. In a narrower window the result is negative and becomes 0. It is worked out on
    // each call, so a resized window is centred again at the next update.
    int left = (gtk_widget_get_allocated_width(overlay_) - kProgressWidth) / 2;
    gtk_widget_set_margin_start(progress_bar_, std::max(left, 0));
    gtk_widget_set_margin_start(progress_text_, std::max(left, 0));
    // GTK wants a fraction from 0 to 1: 37 becomes 0.37, while 150 is held to 1 and -5 to 0.
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar_), std::clamp(percent, 0, 100) / 100.0);
    gtk_label_set_text(GTK_LABEL(progress_text_), text.c_str());
    gtk_widget_show(progress_bar_);
    gtk_widget_show(progress_text_);
}

void GtkPlatform::hide_progress() {
    if (progress_bar_ != nullptr) {
        gtk_widget_hide(progress_bar_);
    }
    if (progress_text_ != nullptr) {
        gtk_widget_hide(progress_text_);
    }
}

// --- Boxes and dialogs ---

void GtkPlatform::message_box(const std::string& text, const std::string& caption, MessageIcon icon) {
    GtkWidget* box = new_message_box(dialog_parent(), message_type_of(icon), GTK_BUTTONS_OK, text);
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    // Runs its own event loop until the user answers, so redraws and other handlers continue
    // meanwhile. It does not destroy the box, hence the next call.
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

bool GtkPlatform::ask_yes_no(const std::string& text, const std::string& caption) {
    // The text goes through "%s" because the function takes a format string, and a percent sign in
    // the text would otherwise be read as a conversion.
    GtkWidget* box = gtk_message_dialog_new(dialog_parent(), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                            "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    int answer = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // Closing the box or pressing Escape gives a different response and so counts as no.
    return answer == GTK_RESPONSE_YES;
}

// Returns no value when the user cancels or when the choice has no local file name.
std::optional<std::string> GtkPlatform::open_file_dialog(const std::string& title,
                                                         const std::vector<FileFilter>& filters) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), dialog_parent(), GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    add_filters(chooser, filters);
    gtk_file_chooser_set_current_folder(chooser, current_directory().c_str());
    fit_dialog_on_screen(GTK_WINDOW(dialog), GTK_WIDGET(dialog_parent()), kFileDialogWidth, kFileDialogHeight);
    std::optional<std::string> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        char* name = gtk_file_chooser_get_filename(chooser);
        if (name != nullptr) {
            chosen = name;
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

std::optional<std::string> GtkPlatform::save_file_dialog(const std::string& title,
                                                         const std::vector<FileFilter>& filters,
                                                         const std::string& initial_dir,
                                                         const std::string& proposed_name,
                                                         const std::string& default_ext) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), dialog_parent(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    add_filters(chooser, filters);
    // Settles the starting folder in three steps: an empty one becomes the working directory, a
    // relative one is completed, and one that does not exist falls back to the working directory.
    // With "/work" as working directory, "out" becomes "/work/out" if that folder exists, else
    // "/work".
    std::string folder = initial_dir.empty() ? current_directory() : initial_dir;
    if (!folder.empty() && folder[0] != '/') {
        folder = current_directory() + "/" + folder;
    }
    if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
        folder = current_directory();
    }
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, proposed_name.c_str());
    fit_dialog_on_screen(GTK_WINDOW(dialog), GTK_WIDGET(dialog_parent()), kFileDialogWidth, kFileDialogHeight);
    std::optional<std::string> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        char* name = gtk_file_chooser_get_filename(chooser);
        if (name != nullptr) {
            std::string path = name;
            g_free(name);
            // The extension is given without its dot and added only to a name that has none: with
            // "txt", "/work/a" becomes "/work/a.txt", while "/work/a.old" stays.
            if (!default_ext.empty() && !has_extension(path)) {
                path += "." + default_ext;
            }
            chosen = path;
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

// Opens a document of the working directory with the desktop's program for its type; no shell.
std::string GtkPlatform::open_document(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    GError* error = nullptr;
    // Stays empty on success, so an empty result tells the caller that the document was opened;
    // otherwise it holds the text to show.
    std::string reason;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        reason = error != nullptr ? error->message : "no program for it";
        std::fprintf(stderr, "tessikseis: cannot open %s: %s\n", path.c_str(), reason.c_str());
        if (error != nullptr) {
            g_error_free(error);
        }
    }
    g_free(uri);
    g_object_unref(file);
    return reason;
}

// Each known id picks a layout, and the logic object supplies the behaviour. An id without a
// layout here returns false and shows nothing.
bool GtkPlatform::run_dialog(DialogId dialog_id, DialogLogic& logic) {
    if (dialog_id == DialogId::parameters) {
        return run_settings_dialog(dialog_parent(), parameters_dialog_layout(), logic);
    }
    if (dialog_id == DialogId::display) {
        return run_settings_dialog(dialog_parent(), display_dialog_layout(), logic);
    }
    return false;
}

// --- Children ---

std::string GtkPlatform::check_executable(const std::string& path) {
    // An empty string means that the file may be executed. Otherwise the system's reason is
    // returned, such as "No such file or directory". errno is read straight after the failed call,
    // before anything can overwrite it.
    return access(path.c_str(), X_OK) == 0 ? std::string() : std::strerror(errno);
}

ChildProcess GtkPlatform::start_process(const std::vector<std::string>& argv, const std::string& cwd,
                                        const std::string& log_path) {
    SpawnResult spawned = spawn_child(argv, cwd, log_path);
    ChildProcess child;
    child.id = spawned.pid;
    // A pid above 0 is the sign of success; poll_process and terminate_process ignore a child
    // without it.
    child.started = spawned.pid > 0;
    child.error = spawned.error;
    return child;
}

ChildStatus GtkPlatform::poll_process(const ChildProcess& child) {
    ChildStatus status;
    if (!child.started || child.id <= 0) {
        status.state = ChildState::failed;
        return status;
    }
    // The system hands out a child's exit status only once, so the first final result is kept and
    // later polls answer from here.
    auto done = finished_children_.find(child.id);
    if (done != finished_children_.end()) {
        return done->second;
    }
    ReapResult reaped = reap_child(static_cast<pid_t>(child.id));
    if (reaped.state == ReapState::running) {
        return status;
    }
    status.state = reaped.state == ReapState::exited ? ChildState::exited : ChildState::failed;
    status.exit_code = reaped.exit_code;
    finished_children_[child.id] = status;
    return status;
}

void GtkPlatform::terminate_process(const ChildProcess& child) {
    // A child already reaped is left alone: its pid is no longer its own, and the system may have
    // given it to another process.
    if (!child.started || child.id <= 0 || finished_children_.count(child.id) != 0) {
        return;
    }
    ReapResult reaped = stop_child(static_cast<pid_t>(child.id));
    ChildStatus status;
    status.state = reaped.state == ReapState::exited ? ChildState::exited : ChildState::failed;
    status.exit_code = reaped.exit_code;
    // stop_child has consumed the exit status, so it is stored for any poll_process that follows.
    finished_children_[child.id] = status;
}

// Handles the waiting events and returns without blocking. A counter is used because a handler may
// pump again: the depth goes from 1 to 2 and back to 1, and the outer call still counts as
// pumping. dispatch_accelerator refuses shortcuts during that time.
void GtkPlatform::pump_events() {
    ++pump_depth_;
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
    --pump_depth_;
}

void GtkPlatform::sleep_ms(int ms) {
    // g_usleep takes microseconds, so 250 becomes 250000. The thread is blocked and no events are
    // handled; a value of zero or less returns at once.
    if (ms > 0) {
        g_usleep(static_cast<gulong>(ms) * 1000UL);
    }
}

// The monotonic clock counts microseconds and does not jump when the system time is set. Its zero
// point is arbitrary, so only differences between two readings mean anything.
std::uint64_t GtkPlatform::tick_ms() { return static_cast<std::uint64_t>(g_get_monotonic_time() / 1000); }

// --- Well-log window ---

bool GtkPlatform::well_log_exists() { return well_log_window_ != nullptr; }

bool GtkPlatform::well_log_visible() { return well_log_window_ != nullptr && gtk_widget_get_visible(well_log_window_); }

void GtkPlatform::well_log_show(const std::string& title, int x, int y, int width, int height) {
    // The strip is built on the first call and reused afterwards. The position and size passed in
    // matter only then; later calls leave the strip where the user put it.
    if (well_log_window_ == nullptr && window_ != nullptr) {
        well_log_window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // The strip stays above the main window and, by the next line, is destroyed with it, which
        // triggers on_well_log_destroy.
        gtk_window_set_transient_for(GTK_WINDOW(well_log_window_), GTK_WINDOW(window_));
        gtk_window_set_destroy_with_parent(GTK_WINDOW(well_log_window_), TRUE);
        clamp_to_work_area(window_, x, y, width, height);
        gtk_window_set_default_size(GTK_WINDOW(well_log_window_), width, height);
        gtk_window_move(GTK_WINDOW(well_log_window_), x, y);
        well_log_area_ = gtk_drawing_area_new();
        gtk_widget_add_events(well_log_area_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
        g_signal_connect(well_log_area_, "draw", G_CALLBACK(on_well_log_draw), this);
        g_signal_connect(well_log_area_, "size-allocate", G_CALLBACK(on_well_log_size), this);
        g_signal_connect(well_log_area_, "motion-notify-event", G_CALLBACK(on_well_log_motion), this);
        g_signal_connect(well_log_area_, "button-press-event", G_CALLBACK(on_well_log_button), this);
        g_signal_connect(well_log_window_, "delete-event", G_CALLBACK(on_well_log_delete), this);
        g_signal_connect(well_log_window_, "destroy", G_CALLBACK(on_well_log_destroy), this);
        g_signal_connect(well_log_window_, "key-press-event", G_CALLBACK(on_well_log_key), this);
        GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_pack_start(GTK_BOX(column), well_log_area_, TRUE, TRUE, 0);
        GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        GtkWidget* close = gtk_button_new_with_label("Close");
        gtk_widget_set_name(close, "well-log-close");
        g_signal_connect(close, "clicked", G_CALLBACK(on_well_log_close_clicked), this);
        gtk_box_pack_end(GTK_BOX(buttons), close, FALSE, FALSE, 6);
        gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 4);
        gtk_container_add(GTK_CONTAINER(well_log_window_), column);
    }
    // Still null when there is no main window to attach the strip to.
    if (well_log_window_ == nullptr) {
        return;
    }
    gtk_window_set_title(GTK_WINDOW(well_log_window_), title.c_str());
    // Also undoes the hiding done by on_well_log_delete.
    gtk_widget_show_all(well_log_window_);
    gtk_window_present(GTK_WINDOW(well_log_window_));
    gtk_widget_queue_draw(well_log_area_);
}

void GtkPlatform::well_log_set_title(const std::string& title) {
    if (well_log_window_ != nullptr) {
        gtk_window_set_title(GTK_WINDOW(well_log_window_), title.c_str());
    }
}

void GtkPlatform::well_log_resize(int width, int height) {
    if (well_log_window_ != nullptr && width > 0 && height > 0) {
        gtk_window_resize(GTK_WINDOW(well_log_window_), width, height);
    }
}

void GtkPlatform::well_log_invalidate() {
    if (well_log_area_ != nullptr) {
        gtk_widget_queue_draw(well_log_area_);
    }
}

// --- Layer table window ---

bool GtkPlatform::layer_table_visible() {
    // A request still waiting for the main window counts as visible, so a caller that has just
    // asked for the table gets a consistent answer.
    return layer_window_ != nullptr && (layer_window_->visible() || layer_shown_before_main_);
}

// Shown while the main window is still hidden: the table window appears together with it.
void GtkPlatform::layer_table_show(bool visible) {
    if (layer_window_ == nullptr) {
        return;
    }
    // The request is put off only when the main window exists and is hidden. Asking to hide the
    // table always clears the flag, so a pending request can be withdrawn before startup finishes.
    layer_shown_before_main_ = visible && window_ != nullptr && !gtk_widget_get_visible(window_);
    if (!layer_shown_before_main_) {
        layer_window_->show(visible);
    }
}

void GtkPlatform::reload_layer_table() {
    if (layer_window_ != nullptr) {
        layer_window_->reload();
    }
}

// --- Snapshot ---

// Draws the client area (plot, frame, status bar, progress controls) into an off-screen image of
// the client size: the same content the screen shows, whatever covers the window.
bool GtkPlatform::snapshot_client(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    // An unrealized overlay has not been laid out on a screen yet, so there is nothing to draw.
    // All failures return before the output arguments are changed.
    if (overlay_ == nullptr || !gtk_widget_get_realized(overlay_)) {
        return false;
    }
    int w = gtk_widget_get_allocated_width(overlay_);
    int h = gtk_widget_get_allocated_height(overlay_);
    if (w <= 0 || h <= 0) {
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    // The same grey as the client background in kViewerCss, so places the widgets leave unpainted
    // match the window. Change both together.
    cairo_set_source_rgb(cr, 220 / 255.0, 220 / 255.0, 220 / 255.0);
    cairo_paint(cr);
    gtk_widget_draw(overlay_, cr);
    cairo_destroy(cr);
    // Finishes any pending drawing before the pixel memory is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // A row in the surface may be longer than its pixels, so source rows advance by the stride and
    // target rows by the width, and each row is copied separately.
    int stride = cairo_image_surface_get_stride(surface);
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
    for (int row = 0; row < h; ++row) {
        const unsigned char* source = data + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
        std::uint32_t* target = pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(w);
        std::memcpy(target, source, static_cast<std::size_t>(w) * sizeof(std::uint32_t));
        for (int col = 0; col < w; ++col) {
            // The top byte of this format is undefined, so it is cleared: 0xFFDCDCDC becomes
            // 0x00DCDCDC. Equal images then give equal values.
            target[col] &= 0x00FFFFFFu;
        }
    }
    cairo_surface_destroy(surface);
    width = w;
    height = h;
    return true;
}

} // namespace tessik
