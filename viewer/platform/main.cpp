// tessikseis: the desktop viewer. One instance per user; it needs the working directory's
// parameter file, shows the model and runs the processing pipeline on request.
#include <clocale>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <unistd.h>

#include <gtk/gtk.h>

#include "viewer/platform/app_host.h"
#include "viewer/platform/gtk_platform.h"
#include "viewer/platform/single_instance.h"
#include "viewer/shell/viewer_app.h"

using namespace tessik;

namespace {

// The folder of the running executable: the fallback location of the two stage programs.
std::string executable_dir() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    path[length] = '\0';
    std::string dir(path);
    std::size_t slash = dir.find_last_of('/');
    return slash == std::string::npos ? "." : dir.substr(0, slash);
}

// The box of a second instance, on its own: the running viewer is not touched.
void tell_second_instance() {
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", kSecondInstanceText);
    gtk_window_set_title(GTK_WINDOW(box), kSecondInstanceCaption);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

int run_viewer(int argc, char** argv) {
    int lock_fd = -1;
    std::string lock_path = instance_lock_path();
    InstanceLock lock = acquire_instance_lock(lock_path, lock_fd);
    if (lock == InstanceLock::held_elsewhere) {
        const int code = deny_second_instance();
        // With a display the user is told why no window opens; without one the log line stays all.
        if (gtk_init_check(&argc, &argv)) {
            tell_second_instance();
        }
        return code;
    }
    if (lock == InstanceLock::unavailable) {
        std::fprintf(stderr, "tessikseis: cannot use the lock file %s; running without it\n", lock_path.c_str());
    }

    // The toolkit starts (options, the user's locale) without a display yet; every file keeps "."
    // as the decimal point.
    gtk_parse_args(&argc, &argv);
    std::setlocale(LC_NUMERIC, "C");

    // Without its parameter file the viewer ends before it needs a display.
    ViewerApp app;
    app.program_dir = executable_dir();
    if (!load_startup_parameters(app)) {
        release_instance_lock(lock_fd);
        return 0;
    }

    // No display means no window: a failure, not a quiet end.
    if (!gtk_init_check(&argc, &argv)) {
        const char* display = gdk_get_display_arg_name();
        std::fprintf(stderr, "tessikseis: cannot open the display %s\n",
                     display != nullptr ? display : "(none is set)");
        release_instance_lock(lock_fd);
        return 1;
    }

    GtkPlatform platform;
    AppHost host(app, platform);
    platform.create_main_window(host);
    init_main_window(app, platform);
    platform.reload_layer_table();
    load_startup_model(app, platform);
    // The view settings of the last session, over the start-up defaults.
    SettingsStore settings;
    settings.path = view_settings_path();
    WindowPlace place;
    settings.load(app.view, place);
    platform.set_start_place(place);
    host.remember_settings_in(&settings);
    platform.show_main_window_over_work_area();
    gtk_main();

    settings.save_if_changed(app.view, platform.window_place());
    shutdown_viewer(app);
    release_instance_lock(lock_fd);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The lock is released by the kernel when the process ends, also after this message.
    try {
        return run_viewer(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tessikseis: out of memory; the viewer ends\n");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "tessikseis: %s; the viewer ends\n", failure.what());
    }
    return 1;
}
