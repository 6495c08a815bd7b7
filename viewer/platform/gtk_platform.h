// The platform operations of the viewer's logic on GTK 3: the main window with its menus, status
// bar and progress controls, the well-log and layer table windows, boxes, file dialogs, children.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "viewer/platform/menu_builder.h"
#include "viewer/platform/window_host.h"
#include "viewer/core/platform.h"
#include "viewer/shell/view_settings.h"

namespace tessik {

class LayerTableWindow;

// Status-bar parts: right edges in client pixels, and the bar's least height.
inline constexpr int kStatusPartRightEdges[4] = {320, 480, 700, 900};
inline constexpr int kStatusBarMinHeight = kStatusBarHeight;

// Progress controls: size and position in the client area.
inline constexpr int kProgressWidth = 350;
inline constexpr int kProgressBarHeight = 22;
inline constexpr int kProgressTextHeight = 20;
inline constexpr int kProgressBarTop = 30;
inline constexpr int kProgressTextTop = 60;

class GtkPlatform final : public Platform {
public:
    GtkPlatform();
    ~GtkPlatform() override;
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    // Builds the main window (hidden) and the layer table window; the host receives every event.
    void create_main_window(WindowHost& host);
    // Places the main window over the work area of its monitor, or at the place set by
    // set_start_place when that is known, and shows it; the table window goes beside it.
    void show_main_window_over_work_area();
    void set_start_place(const WindowPlace& place) { start_place_ = place; }
    // The main window's latest size and place while it was neither maximised nor full screen.
    const WindowPlace& window_place() const { return window_place_; }
    void on_main_configured();
    GtkWidget* main_window() const { return window_; }
    // Keeps text in the main window's X property _TESSIK_PAINT (UTF-8), where test drivers and
    // accessibility tools can read what the last paint drew (axis ticks, messages).
    void publish_paint_summary(const std::string& text);
    GtkWidget* client_area() const { return overlay_; }
    GtkWidget* layer_table_widget() const;

    // Main window.
    void invalidate(bool erase) override;
    void invalidate_plot(int left, int top, int width, int height, bool erase) override;
    void update_window() override;
    void bring_to_front() override;
    void set_title(const std::string& utf8_title) override;
    void set_status_text(int part, const std::string& text) override;
    void set_wait_cursor(bool wait) override;
    void set_focus() override;
    void capture_pointer(bool capture) override;
    void close_main_window() override;

    // Menus.
    void check_menu_item(int command, bool checked) override;
    void radio_check_menu_item(int first, int last, int checked) override;
    void enable_workflow_menu(bool enabled) override;

    // Progress controls.
    void show_progress(const std::string& text, int percent) override;
    void hide_progress() override;

    // Boxes and dialogs.
    void message_box(const std::string& text, const std::string& caption, MessageIcon icon) override;
    bool ask_yes_no(const std::string& text, const std::string& caption) override;
    std::optional<std::string> open_file_dialog(const std::string& title,
                                                const std::vector<FileFilter>& filters) override;
    std::optional<std::string> save_file_dialog(const std::string& title, const std::vector<FileFilter>& filters,
                                                const std::string& initial_dir, const std::string& proposed_name,
                                                const std::string& default_ext) override;
    [[nodiscard]] std::string open_document(const std::string& path) override;
    std::optional<FigureFileChoice> save_figure_dialog(const std::string& title, const std::vector<FileFilter>& filters,
                                                       const FigureFileChoice& proposed) override; // figure_dialog.cpp
    std::optional<ModelFileChoice> open_model_dialog(const std::string& title, const std::vector<FileFilter>& filters,
                                                     const ModelFileChoice& proposed) override; // figure_dialog.cpp
    bool run_dialog(DialogId dialog_id, DialogLogic& logic) override;

    // Children.
    [[nodiscard]] std::string check_executable(const std::string& path) override;
    [[nodiscard]] ChildProcess start_process(const std::vector<std::string>& argv, const std::string& cwd,
                                             const std::string& log_path) override;
    ChildStatus poll_process(const ChildProcess& child) override;
    void terminate_process(const ChildProcess& child) override;
    void pump_events() override;
    void sleep_ms(int ms) override;
    std::uint64_t tick_ms() override;

    // Well-log window.
    bool well_log_exists() override;
    bool well_log_visible() override;
    void well_log_show(const std::string& title, int x, int y, int width, int height) override;
    void well_log_set_title(const std::string& title) override;
    void well_log_resize(int width, int height) override;
    void well_log_invalidate() override;

    // Layer table window.
    bool layer_table_visible() override;
    void layer_table_show(bool visible) override;

    [[nodiscard]] bool snapshot_client(std::vector<std::uint32_t>& pixels, int& width, int& height) override;

    // The toolkit's view of the run: true while pending events are being dispatched from inside
    // a command (accelerators are not translated then).
    bool pumping() const { return pump_depth_ > 0; }
    // Refreshes the layer table rows from the host.
    void reload_layer_table();

    // Event plumbing (public for the C callbacks).
    void on_main_destroyed();
    void on_well_log_destroyed();
    void dispatch_command(int command);
    bool dispatch_accelerator(int command);
    void popup_context_menu(GdkEvent* event, int x, int y);
    void popup_well_log_menu(GdkEvent* event);
    WindowHost* host() const { return host_; }

private:
    void build_status_bar();
    void build_progress();
    void install_accelerators();
    void install_css();
    GtkWindow* dialog_parent() const;

    WindowHost* host_ = nullptr;
    GtkWidget* window_ = nullptr;  // main window
    GtkWidget* overlay_ = nullptr; // the client area: drawing area with controls over it
    GtkWidget* drawing_area_ = nullptr;
    GtkWidget* status_bar_ = nullptr;
    GtkWidget* status_labels_[4] = {};
    GtkWidget* progress_bar_ = nullptr;
    GtkWidget* progress_text_ = nullptr;
    BuiltMenu menu_bar_;
    MenuActivate menu_activate_;        // main and context menu items
    MenuActivate well_log_activate_;    // the well-log window's context menu
    bool suppress_menu_ = false;        // true while check marks are set programmatically
    std::map<int, bool> checks_;        // the logic's check marks, by command
    GtkWidget* context_menu_ = nullptr; // the last context menu built
    GtkWidget* well_log_menu_ = nullptr;
    GtkWidget* well_log_window_ = nullptr;
    GtkWidget* well_log_area_ = nullptr;
    LayerTableWindow* layer_window_ = nullptr;
    bool layer_shown_before_main_ = false;          // the table window waits for the main window to show
    WindowPlace start_place_;                       // remembered from the last session; unknown: the work area
    WindowPlace window_place_;                      // kept up to date by the main window's configure events
    std::map<long, ChildStatus> finished_children_; // reaped children, by pid
    int pump_depth_ = 0;
};

} // namespace tessik
