// Command ids, the command table (id, label, accelerator, action), the main menu as data and the
// context-menu models. The window layer builds its menus from these tables and never spells a
// label itself; the command handler looks its action up in the same table.
#pragma once

#include <string>
#include <vector>

#include "render/view_state.h"

namespace tessik {

struct ViewerApp;
struct Platform;

namespace cmd {
// Main menu.
inline constexpr int about = 104;
inline constexpr int exit = 105;
inline constexpr int technical_details = 32793;
inline constexpr int save_bitmap = 32831;
inline constexpr int save_figure = 32832;
inline constexpr int export_netcdf = 32833; // File > Export: the current increment as CF NetCDF
inline constexpr int export_vtk = 32834;    // File > Export: the current increment for ParaView
inline constexpr int load_user_model = 32981;
inline constexpr int example_first = 32973; // 32973..32978, example models 1..6
inline constexpr int example_last = 32978;
inline constexpr int parameters_dialog = 32950;
inline constexpr int layer_table = 32962;
inline constexpr int run_pipeline = 32949;
inline constexpr int display_first = 32955; // 32955..32959, display types 1..5
inline constexpr int display_structural = 32955;
inline constexpr int display_impedance = 32956;
inline constexpr int display_stack = 32957;
inline constexpr int display_migrated = 32958;
inline constexpr int display_psf = 32959;
inline constexpr int display_last = 32959;
inline constexpr int display_dialog = 32963;
inline constexpr int psf_figures = 32960; // the resolution figures of the last PSF imaging
inline constexpr int show_loupe = 32965;
inline constexpr int curtain_horizontal = 32983;
inline constexpr int curtain_vertical = 32984;
inline constexpr int requirements = 32964;
inline constexpr int quick_guide = 32971;
inline constexpr int basic_functionality = 32986;
inline constexpr int zoom_in = 32990;  // one wheel step in, about the plot centre
inline constexpr int zoom_out = 32991; // one wheel step out, about the plot centre

// Context menu of the plot.
inline constexpr int colour_map_first = 3500; // 3500..3506
inline constexpr int colour_map_last = 3506;
inline constexpr int gain_first = 3510; // 3510..3514: gains 1.0, 1.5, 2.0, 2.5, 3.0
inline constexpr int gain_last = 3514;
inline constexpr int dem_overlay = 3515;
inline constexpr int layer_mask = 3516;
inline constexpr int dem_scheme_first = 3520; // 3520..3526
inline constexpr int dem_scheme_last = 3526;
inline constexpr int curtain_off = 3530;
inline constexpr int curtain_on_horizontal = 3531;
inline constexpr int curtain_on_vertical = 3532;
inline constexpr int alpha_first = 3540; // 3540..3543: alphas 64, 128, 192, 255
inline constexpr int alpha_last = 3543;
inline constexpr int inspect_element = 3004;
inline constexpr int toggle_loupe = 3005;
inline constexpr int reset_zoom = 3006;
inline constexpr int quick_bitmap = 3007;
inline constexpr int well_log = 3008;

// Context menu of the well-log window.
inline constexpr int show_depth_on_trace = 32801;
} // namespace cmd

// Parent ids of the menus themselves (negative, so they never clash with commands).
namespace menu {
inline constexpr int bar = 0; // the menu bar: parent of the top-level menus
inline constexpr int file = -1;
inline constexpr int app = -2;          // "tessikseis"
inline constexpr int workflow = -3;     // "  Seismic Simulation Workflow", disabled during a run
inline constexpr int examples = -4;     // "Example tessikdesktop models.."
inline constexpr int display_type = -5; // "Display Type"
inline constexpr int curtain = -6;      // "Enable Structural X-Ray Curtain"
inline constexpr int help = -7;
inline constexpr int zoom = -8;        // "Zoom" in the workflow menu
inline constexpr int file_export = -9; // "Export" in the file menu
// Context-menu submenus.
inline constexpr int ctx_root = -100;
inline constexpr int ctx_display_type = -101;
inline constexpr int ctx_colour_map = -102;
inline constexpr int ctx_dem_scheme = -103;
inline constexpr int ctx_gain = -104;
inline constexpr int ctx_alpha = -105;
inline constexpr int ctx_curtain = -106;
} // namespace menu

enum class MenuItemKind {
    plain, // a command
    check, // a command with a check mark
    radio, // one of a group (radio_first..radio_last) of which one is checked
    separator,
    submenu, // opens the menu whose parent id is this item's id
};

// A keyboard shortcut: key is a single lower-case character or a key name ("F4").
struct Accelerator {
    std::string key;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

struct MenuItem {
    int id = 0;             // command id, or the menu id of a submenu; 0 for a separator
    int parent = menu::bar; // the menu this item lies in
    MenuItemKind kind = MenuItemKind::plain;
    std::string label;      // "&" marks the mnemonic, "&&" is a literal ampersand
    std::string accel_text; // shown beside the label ("Ctrl+R"), may be empty
    int radio_first = 0;    // radio group of a radio item
    int radio_last = 0;
    bool checked = false; // the start state (main menu) or the current state (context menu)
};

// The main menu bar, top to bottom, each item after its parent.
const std::vector<MenuItem>& main_menu_items();

// What a command does; command is the id it was chosen by (the ranged commands read their index
// from it).
using CommandAction = void (*)(ViewerApp& app, Platform& platform, int command);

// One row of the command table.
struct Command {
    int id = 0;
    const char* label = "";              // menu label; "&" marks the mnemonic
    const char* accel_text = "";         // shown beside the label ("Ctrl+R")
    Accelerator accel;                   // the key that reaches the command; key "" for none
    CommandAction action = nullptr;      // nullptr: the command does nothing
    const char* context_label = nullptr; // the label in the plot's context menu when it differs
    Accelerator alias;                   // a second key for the same command; key "" for none
};

// Every command of the menus, the context menus and the accelerators, one row per id.
const std::vector<Command>& command_table();
// The row of id, nullptr for an id without one.
const Command* find_command(int id);

// The gain of a gain command (1.0, 1.5, ... 3.0) and the alpha of an alpha command (64, 128, 192,
// 255).
double gain_of_command(int command);
int alpha_of_command(int command);

// The display type a display command chooses, and the command of a display type.
DisplayType display_of_command(int command);
int display_command(DisplayType type);

// Keyboard shortcuts that reach a command: Ctrl+R, Ctrl+Shift+L, Alt+F4, Alt+3, the zoom keys, the
// display keys Ctrl+1..Ctrl+5 and F1; a row's alias comes right after its main key.
struct AcceleratorBinding {
    Accelerator accel;
    int command = 0;
};
const std::vector<AcceleratorBinding>& accelerator_bindings();

// The context menu of the plot, built afresh for the current view with its check marks.
std::vector<MenuItem> context_menu_items(const ViewState& view);

// The context menu of the well-log window.
std::vector<MenuItem> well_log_context_items(const ViewState& view);

// The label with GTK-style mnemonics: "&x" becomes "_x", "&&" becomes "&", "_" becomes "__"; an
// "&" before a blank or at the end ("Reset Zoom & Pan") is the ampersand itself.
std::string mnemonic_label(const std::string& label);

// The label without mnemonic marks ("&&" becomes "&", "& " stays).
std::string plain_label(const std::string& label);

// Example model table: menu text and increment number of example 1..6.
struct ExampleModelEntry {
    const char* menu_text;
    int increment;
};
const ExampleModelEntry& example_model_entry(int index);

} // namespace tessik
