// The viewer's process-wide records and the entry points the window layer calls: start-up steps,
// commands, pointer and key input, painting, the layer table editor and closing. Start-up lives in
// app_startup.cpp, the model side in app_model.cpp, the view side in app_view.cpp, the run in
// pipeline.cpp and the command table in command_table.cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exchange/element_model.h"
#include "exchange/seismic_parameters.h"
#include "model/dem_model.h"
#include "model/layer_table.h"
#include "render/display_scene.h"
#include "viewer/shell/commands.h"
#include "viewer/shell/layer_editor.h"
#include "viewer/core/platform.h"
#include "viewer/shell/pointer_input.h"
#include "viewer/shell/readouts.h"
#include "render/view_state.h"

typedef struct _cairo cairo_t;

namespace tessik {

inline constexpr const char* kWindowTitleBase = "tessikseis v. " TESSIK_VERSION;
inline constexpr const char* kInstanceLogPath = "tessiklog.txt";
inline constexpr const char* kQuickGuidePath = "SeismicProcessing.pdf";
inline constexpr const char* kQuickGuideCaption = "Seismic Workflow Quick Guide";
// The box a second instance shows when it has a display, before it ends.
inline constexpr const char* kSecondInstanceCaption = "tessikseis";
inline constexpr const char* kSecondInstanceText =
    "tessikseis is already running for this user.\n\nSwitch to its window; this second copy ends now.";

struct ViewerApp {
    ViewState view;
    SeismicParameters params;
    DemModel model;
    LayerTable layers;
    StructureLimits limits; // extents of the last element export
    InputState input;
    FileCache files; // result files of the display, the well log, readouts and keys
    LayerEditor layer_editor;
    DisplayCache display; // display grid kept between paints, with its validity

    std::string user_model_path; // the file the user chose, reloaded by a run
    std::string program_dir;     // where the viewer's executable lies (stage fallback)
    bool pointer_seen = false;   // the pointer has moved over the client area
    int pointer_x = 0;           // its latest client position, for the status readouts
    int pointer_y = 0;
    int context_x = 0; // client position of the last context-menu request
    int context_y = 0;
    FigureFileChoice figure_choice; // the last figure saved: the save dialog proposes it again

    // Processing run.
    bool running = false;         // a run is under way
    bool close_requested = false; // the window is closing during a run: the run stops at once
    ChildProcess current_child;   // the running stage, for closing during a run
    unsigned stale_count = 0;     // counts the changes that make the results stale

    // What the last paint found.
    std::string missing_result;          // a displayed result file that is missing or short ("" none)
    std::string axis_ticks_text;         // the tick texts drawn, "vertical: ...; horizontal: ..."
    std::string startup_problem;         // why the parameter file is unusable, shown in the window ("" none)
    std::string run_notice;              // what the last run warned about, shown in the plot while current
    std::vector<PlotRect> message_boxes; // client rectangles of the messages the last paint drew
    PlotRect psf_inset;                  // the PSF inset of the last paint; empty when none was drawn
};

// "tessikseis v. 1.4.5 — [Status: ...]" for the current results_valid.
std::string window_title(const ViewState& view);
// The title the window shows now: processing under way during a run, and results not called
// ready while a displayed result file is missing.
std::string window_title(const ViewerApp& app);
void update_title(ViewerApp& app, Platform& platform);

// The results no longer belong to the model, parameters or layer table.
void mark_results_stale(ViewerApp& app);

// Start-up, in order. A second instance writes the log line and ends with the returned code 1.
int deny_second_instance(const std::string& log_path = kInstanceLogPath);
// Reads the parameter file. When it is missing, prints a line on stderr and returns false: the
// viewer then ends with exit code 0 and no window.
[[nodiscard]] bool load_startup_parameters(ViewerApp& app);
// While the main window is created: radio checks, the layer table (the file, else the defaults
// written to it), the layer table window shown, the title.
void init_main_window(ViewerApp& app, Platform& platform);
// Loads the selected example and exports the element model; sets the curtain off.
void load_startup_model(ViewerApp& app, Platform& platform);

// Every menu, accelerator and context-menu command: the action of its row in the command table.
void handle_command(ViewerApp& app, Platform& platform, int command);
// The text of "Basic Functionality": the workflow, the pointer in the plot and every key.
std::string basic_functionality_text();

// A context-menu request at client (x, y): the menu to show, or nothing outside the plot.
std::optional<std::vector<MenuItem>> context_menu_request(ViewerApp& app, int x, int y);

// The records one paint reads, over the app.
SectionScene make_scene(ViewerApp& app);

// The paint rule of the main window.
struct PaintPlan {
    bool fill_window_colour = false; // fill the client area first
    bool draw_section = false;       // the section display
    bool draw_changes_text = false;  // the centred changes-detected line
};
PaintPlan paint_plan(const ViewState& view);
// Paints the client area of size width x height and keeps the plot rectangle for the input.
void paint(ViewerApp& app, cairo_t* cr, int width, int height);
// The line the window shows while the parameter file holds a value the programs refuse.
std::string parameter_problem_text(const std::string& problem);
// The axes of a paint as one line: "vertical: 0 m @60, 100 m @110,; horizontal: 8.6m @140, ...".
struct SectionPaint;
std::string axis_ticks_text(const SectionPaint& painted);
// What the last paint drew besides the section, one item a line: the axes, then "missing: <file>",
// "problem: <text>" and "notice: <text>" when drawn.
std::string paint_summary_text(const ViewerApp& app);

// Pointer input on the main window (client pixels); each applies its repaint through platform.
void on_left_down(ViewerApp& app, Platform& platform, int x, int y, bool shift);
void on_left_up(ViewerApp& app, Platform& platform);
void on_double_click(ViewerApp& app, Platform& platform, int x, int y);
// Readouts first, then pan, divider drag and loupe tracking.
void on_pointer_move(ViewerApp& app, Platform& platform, int x, int y);

// The status bar's readouts for the latest pointer position under the view as it is now (after a
// zoom, a pan or a display change), when the pointer lies over the plot.
void refresh_status_readouts(ViewerApp& app, Platform& platform);
void on_wheel(ViewerApp& app, Platform& platform, int delta, int x, int y, bool ctrl, bool shift);
// The Left and Right keys of the main window step the well-log trace.
enum class TraceKey { left, right };
void on_trace_key(ViewerApp& app, Platform& platform, TraceKey key, bool shift);
// Applies a handler's repaint request.
void apply_repaint(const ViewerApp& app, Platform& platform, const Repaint& repaint);

// The well-log window: renews title and size and clamps the trace (nothing without a window).
void refresh_well_log(ViewerApp& app, Platform& platform);

// The well-log window was hidden (its close button): the section loses its markers.
void on_well_log_hidden(ViewerApp& app, Platform& platform);

// Layer table editing; the window copies the returned texts into its cells.
bool layer_table_start_edit(ViewerApp& app, int row, int col, std::string* text);
LayerEditOutcome layer_table_commit(ViewerApp& app, Platform& platform, const std::string& text);
LayerEditOutcome layer_table_cancel(ViewerApp& app);
LayerEditOutcome layer_table_tab(ViewerApp& app, Platform& platform, const std::string& text, bool backwards);

// A close request (window button, Alt+F4, command 105). True: close now. During a run the user is
// asked; on yes the running stage is ended and the run closes the window when it unwinds.
bool request_close(ViewerApp& app, Platform& platform);
// Frees what start-up allocated.
void shutdown_viewer(ViewerApp& app);

// The snapshot of the client area to a chosen bitmap file.
void save_display_bitmap(ViewerApp& app, Platform& platform);

inline constexpr const char* kSaveFigureTitle = "Save Figure";
// The current display as a PNG, SVG or PDF figure of a chosen file and size; a failure is shown.
void save_display_figure(ViewerApp& app, Platform& platform);

// The current increment's results as one CF NetCDF file, or as VTK files for ParaView (a .pvd
// naming the .vti images and the particles' .vtp beside it), to a file the save dialog names;
// refused with a message while there are no current results, and a failure is shown.
enum class ResultExport { netcdf, vtk };
void export_results(ViewerApp& app, Platform& platform, ResultExport format);

} // namespace tessik
