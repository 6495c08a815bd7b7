// The viewer's command actions and the helpers the model, view and run parts share; the command
// table names these functions.
#pragma once

#include <string>

#include "viewer/shell/viewer_app.h"

namespace tessik {

// Shared helpers.
void report_error(Platform& platform, const std::string& text, const std::string& caption);
// Exports the current model; a failure is reported and the previous limits stay.
void export_current_model(ViewerApp& app, Platform& platform);
// The integer part of half the number of traces across the structure.
int half_structure_traces(const ViewerApp& app);
// The number of traces across the structure, rounded.
int structure_traces_rounded(const ViewerApp& app);
// Chooses a display type and moves the menu's radio mark to it.
void set_display_type(ViewerApp& app, Platform& platform, DisplayType type);
// A command that changed the view: repaint with erasing, at once for the main menu's.
void view_changed(Platform& platform, bool main_menu);

// Model commands.
void load_user_model(ViewerApp& app, Platform& platform);
void select_example_model(ViewerApp& app, Platform& platform, int index);
void run_parameters_dialog(ViewerApp& app, Platform& platform);
void toggle_layer_table(Platform& platform);

// View commands.
void run_display_dialog(ViewerApp& app, Platform& platform);
void open_well_log(ViewerApp& app, Platform& platform);
void toggle_curtain_horizontal(ViewerApp& app, Platform& platform);
void toggle_curtain_vertical(ViewerApp& app, Platform& platform);
void set_curtain(ViewerApp& app, Platform& platform, bool on, bool vertical);
// The inspection command at a context point in client pixels: rings the element and shows its
// properties in a modal box, or warns when no element is near. Nothing on the stack display.
void inspect_element(ViewerApp& app, Platform& platform, int context_x, int context_y);
// The well-log window's "Show Depth on Active Trace".
void toggle_well_log_depth(ViewerApp& app, Platform& platform);

} // namespace tessik
