// What the viewer's logic needs of a window system. The GTK layer implements it for the desktop;
// tests implement it with a recorder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessik {

// Height the status bar takes over the bottom of the main window's client area, pixels: what the
// window draws for the user lies above it.
inline constexpr int kStatusBarHeight = 28;

// radio_check_menu_item's "checked" when no item of the group is checked.
inline constexpr int kNoRadioItem = 0;

enum class MessageIcon { none, information, warning, error, question };

// The two settings dialogs, by their resource ids.
enum class DialogId {
    parameters = 171, // "Seismic Processing Parameters"
    display = 172,    // "Colour Map, SEGY and DEM Overlay Dialog"
};

struct FileFilter {
    std::string name;    // "Model Results (*.txt)"
    std::string pattern; // "modelresults*.txt"
};

// A child process started by the platform; id is the platform's handle (a pid on Linux).
struct ChildProcess {
    long id = -1;
    bool started = false;
    std::string error; // why it could not be started
};

enum class ChildState { running, exited, failed };

struct ChildStatus {
    ChildState state = ChildState::running;
    int exit_code = 0; // when exited
};

// Texts of a dialog's edit controls and states of its check and radio buttons, by control id.
struct DialogFieldValues {
    std::map<int, std::string> texts;
    std::map<int, bool> checks;
};

// The logic behind a modal dialog; the window layer only copies widget contents in and out.
struct DialogLogic {
    virtual ~DialogLogic() = default;
    virtual DialogFieldValues fill() = 0;                               // contents shown on opening
    [[nodiscard]] virtual bool ok(const DialogFieldValues& values) = 0; // false: refused, the dialog stays open
    virtual void apply(const DialogFieldValues& values) { (void)values; }
    virtual void cancel() = 0;
};

// A figure file as the save dialog chose it: its path and size.
struct FigureFileChoice {
    std::string path;
    double width = 1600.0; // pixels, or millimetres when millimetres is set
    double height = 1000.0;
    bool millimetres = false;
    double resolution = 300.0; // pixels per inch of a PNG sized in millimetres
};

// A model file as the load dialog chose it, with the choices of how particle files are read, as
// typed (the shell reads and checks them).
struct ModelFileChoice {
    std::string path;
    bool own_layer_column = false; // false: the format's own column (type, matId, xi or layer)
    std::string layer_column;      // the column's name when own_layer_column
    std::string plane = "auto";    // "auto", "xy", "xz" or "yz"
    std::string length_scale = "1";
    bool flip_vertical = false;
};

struct Platform {
    virtual ~Platform() = default;

    // Main window.
    virtual void invalidate(bool erase) = 0; // whole client area
    virtual void invalidate_plot(int left, int top, int width, int height, bool erase) = 0;
    virtual void update_window() = 0; // paint pending now
    virtual void bring_to_front() = 0;
    virtual void set_title(const std::string& utf8_title) = 0;
    virtual void set_status_text(int part, const std::string& text) = 0; // parts 0..3 (kStatusBarHeight)
    virtual void set_wait_cursor(bool wait) = 0;
    virtual void set_focus() = 0;
    virtual void capture_pointer(bool capture) = 0;
    virtual void close_main_window() = 0;

    // Menus: command ids of the command table.
    virtual void check_menu_item(int command, bool checked) = 0;
    // Checks item checked of the radio group first..last and clears the others; with checked outside
    // first..last (kNoRadioItem) no item of the group stays checked.
    virtual void radio_check_menu_item(int first, int last, int checked) = 0;
    virtual void enable_workflow_menu(bool enabled) = 0; // "  Seismic Simulation Workflow"

    // Progress controls over the client area during a run.
    virtual void show_progress(const std::string& text, int percent) = 0;
    virtual void hide_progress() = 0;

    // Modal boxes and dialogs.
    virtual void message_box(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    virtual bool ask_yes_no(const std::string& text, const std::string& caption) = 0;
    virtual std::optional<std::string> open_file_dialog(const std::string& title,
                                                        const std::vector<FileFilter>& filters) = 0;
    virtual std::optional<std::string> save_file_dialog(const std::string& title,
                                                        const std::vector<FileFilter>& filters,
                                                        const std::string& initial_dir,
                                                        const std::string& proposed_name,
                                                        const std::string& default_ext) = 0;
    // Opens path with the desktop's default program: "" when started, else the reason it was not.
    [[nodiscard]] virtual std::string open_document(const std::string& path) = 0;
    // The save dialog of a figure with fields for its size, opened on proposed; nothing on cancel.
    virtual std::optional<FigureFileChoice> save_figure_dialog(const std::string& title,
                                                               const std::vector<FileFilter>& filters,
                                                               const FigureFileChoice& proposed) {
        (void)title;
        (void)filters;
        (void)proposed;
        return std::nullopt;
    }
    // The open dialog of a model file with the particle choices below it, opened on proposed (its
    // path, when not empty, is selected); nothing on cancel. Without such fields: a plain open dialog
    // that keeps the proposed choices.
    virtual std::optional<ModelFileChoice> open_model_dialog(const std::string& title,
                                                             const std::vector<FileFilter>& filters,
                                                             const ModelFileChoice& proposed) {
        std::optional<std::string> path = open_file_dialog(title, filters);
        if (!path) {
            return std::nullopt;
        }
        ModelFileChoice chosen = proposed;
        chosen.path = *path;
        return chosen;
    }
    // Runs a settings dialog modally over logic; true when it was closed with OK.
    virtual bool run_dialog(DialogId dialog_id, DialogLogic& logic) {
        (void)dialog_id;
        (void)logic;
        return false;
    }

    // Child processes: argv without a shell, cwd as working directory, stdout and stderr to log_path.
    [[nodiscard]] virtual ChildProcess start_process(const std::vector<std::string>& argv, const std::string& cwd,
                                                     const std::string& log_path) = 0;
    virtual ChildStatus poll_process(const ChildProcess& child) = 0; // non-blocking
    // "" when path is a program we may start, else the system's reason ("Permission denied").
    [[nodiscard]] virtual std::string check_executable(const std::string& path) = 0;
    virtual void terminate_process(const ChildProcess& child) = 0; // TERM, KILL after 2 s
    virtual void pump_events() = 0;                                // dispatch pending events
    virtual void sleep_ms(int ms) = 0;
    virtual std::uint64_t tick_ms() = 0; // monotonic milliseconds

    // Well-log window.
    virtual bool well_log_exists() = 0;
    virtual bool well_log_visible() = 0;
    virtual void well_log_show(const std::string& title, int x, int y, int width, int height) = 0; // create or show
    virtual void well_log_set_title(const std::string& title) = 0;
    virtual void well_log_resize(int width, int height) = 0;
    virtual void well_log_invalidate() = 0;

    // Layer property table window.
    virtual bool layer_table_visible() = 0;
    virtual void layer_table_show(bool visible) = 0;

    // The client area drawn off-screen (plot, frame, status bar, loupe) as 0x00RRGGBB rows, top down.
    [[nodiscard]] virtual bool snapshot_client(std::vector<std::uint32_t>& pixels, int& width, int& height) = 0;
};

} // namespace tessik
