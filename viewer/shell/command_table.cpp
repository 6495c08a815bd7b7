// The command table: every command's id, label, accelerator and action, and the handler that looks
// a command up in it.
#include <cmath>
#include <filesystem>

#include "viewer/shell/app_actions.h"
#include "viewer/shell/commands.h"
#include "viewer/shell/pipeline.h"

namespace tessik {

namespace {

constexpr const char* kAboutText =
    "tessikseis, Version " TESSIK_VERSION
    "\n\n"
    "Synthetic seismic sections from discrete-element geological models.\n\n"
    "The sections are computed from simplified physics (acoustic impedance, exploding-reflector "
    "modelling and PSPI depth migration) for teaching and research; they are not a substitute "
    "for field data or professional interpretation.";
constexpr const char* kTechnicalText =
    "Technical Data etc.\n\n"
    "Gridding: elements rasterised onto a dx x dz grid, empty cells filled, median and Gaussian smoothing.\n"
    "Modelling: exploding-reflector model at half velocity, split-step upward continuation, Ricker wavelet.\n"
    "Migration: phase-shift-plus-interpolation depth migration with per-depth reference velocities.\n"
    "Exports: SEG-Y (IEEE or IBM samples), a parameter summary and bitmap snapshots.";
constexpr const char* kRequirementsText1 =
    "To run this seismic generation and migration workflow you need the two processing programs "
    "rastermodel and depthmig beside the viewer or in its working directory, a working directory with "
    "./seismicprocessing/seisparams.txt (`make run` prepares work/), a 64-bit Linux system with a GTK 3 "
    "desktop, and memory for the grids and the migration's wavefields (about 100 MB at the peak for the "
    "example models, growing with the grid size and the threads).";
constexpr const char* kRequirementsText2 =
    "Impedance, zero-offset stack and migration are saved as SEGY data files for external use";

// Indexed by the command id minus cmd::display_first, as are the two key arrays below. The three
// must keep the order of the ids, which have to be consecutive and no more than five.
const char* const kDisplayNames[5] = {"Structural Model (DEM)", "Impedance Model", "Zero-Offset Stack  Section",
                                      "Depth-Migrated Section", "PSF-Simulated Section"};
const char* const kDisplayKeyTexts[5] = {"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5"};
const char* const kDisplayKeys[5] = {"1", "2", "3", "4", "5"};
// choose_colour_map() casts the same offset to SeismicColourMap, so position, command id and
// enumerator value have to agree. A name inserted in the middle without the other two would label
// the wrong map.
const char* const kSeismicMapNames[7] = {
    "Red-White-Blue", "Blue-Cyan-White-Orange-Red", "Turbo", "Greyscale", "Viridis", "Red-White-Black", "Vik-style"};
// Bound in the same way to the scheme commands and to the values of DemColourScheme, through the
// cast in choose_dem_scheme().
const char* const kDemSchemeNames[7] = {
    "Geologic (Stratigraphic)", "Vivid Signal",         "High Contrast",         "Earth Tones",
    "Monochrome Slate",         "Color Blind Friendly", "Yellow Rose-Coral Blue"};
// These texts must agree with gain_of_command(), which computes the value from the offset and does
// not read them: the third label has offset 2 and stands for 1.0 + 0.5 * 2 = 2.0.
const char* const kGainLabels[5] = {"Gain: 1.0", "Gain: 1.5", "Gain: 2.0", "Gain: 2.5", "Gain: 3.0"};
const char* const kAlphaLabels[4] = {"Overlay Alpha: 25% (64)", "Overlay Alpha: 50% (128)", "Overlay Alpha: 75% (192)",
                                     "Overlay Alpha: 100% (255)"};
// Parallel to kAlphaLabels, on a scale that ends at 255: 64 / 255 is about 25 %, 128 / 255 about
// 50 %. A changed value needs its label changed too.
const int kAlphas[4] = {64, 128, 192, 255};

// Main menu.

void show_about(ViewerApp&, Platform& platform, int) {
    platform.message_box(kAboutText, "About tessikseis", MessageIcon::information);
}

// request_close() can say no, and then the window stays open.
void exit_viewer(ViewerApp& app, Platform& platform, int) {
    if (request_close(app, platform)) {
        platform.close_main_window();
    }
}

void show_technical_details(ViewerApp&, Platform& platform, int) {
    platform.message_box(kTechnicalText, "Technical Data etc.", MessageIcon::information);
}

// The handlers share one signature so that the table can hold them all; those that do not need the
// command id leave it unnamed. This one serves both the file menu's entry and the context menu's
// quick export.
void save_bitmap(ViewerApp& app, Platform& platform, int) { save_display_bitmap(app, platform); }

void save_figure(ViewerApp& app, Platform& platform, int) { save_display_figure(app, platform); }

void export_netcdf(ViewerApp& app, Platform& platform, int) { export_results(app, platform, ResultExport::netcdf); }

void export_vtk(ViewerApp& app, Platform& platform, int) { export_results(app, platform, ResultExport::vtk); }

void load_model(ViewerApp& app, Platform& platform, int) { load_user_model(app, platform); }

// Examples are numbered from 1, so cmd::example_first gives 1. build_command_table() uses the same
// offset to fetch the menu texts, and the two must stay alike.
void choose_example(ViewerApp& app, Platform& platform, int command) {
    select_example_model(app, platform, command - cmd::example_first + 1);
}

void parameters_dialog(ViewerApp& app, Platform& platform, int) { run_parameters_dialog(app, platform); }

void layer_table(ViewerApp&, Platform& platform, int) { toggle_layer_table(platform); }

void run_pipeline(ViewerApp& app, Platform& platform, int) { run_processing_pipeline(app, platform); }

// The type is set first because seismic_view_requested is derived from it. The cached grid is
// dropped and the well log refreshed before view_changed(), which pushes the paint through at once
// and needs the new state in place.
void choose_display(ViewerApp& app, Platform& platform, int command) {
    set_display_type(app, platform, display_of_command(command));
    app.view.seismic_view_requested = is_seismic_display(app.view.display_type);
    invalidate_display_cache(app.display, DisplayChange::grid);
    refresh_well_log(app, platform);
    view_changed(platform, true);
}

void display_dialog(ViewerApp& app, Platform& platform, int) { run_display_dialog(app, platform); }

void show_psf_figures(ViewerApp&, Platform& platform, int) {
    const std::string figures = psf_resolution_text(psf_log_path());
    // An empty text is taken to mean that no PSF imaging has finished, and the box then says how
    // to get the figures instead of showing an empty list.
    platform.message_box(figures.empty()
                             ? "No PSF imaging has finished yet: run the seismic processing pipeline "
                               "(Ctrl+R) and the PSF-simulated section and its figures follow."
                             : "Resolution of the PSF-simulated section (" + psf_log_path() + "):\n\n" + figures,
                         "PSF Resolution Figures", MessageIcon::information);
}

// The menu's "Show Loupe" repaints at once; the context menu's toggle without erasing.
void toggle_loupe(ViewerApp& app, Platform& platform, int command) {
    // Two commands share this handler. The check mark is set on cmd::show_loupe for either, so the
    // main menu stays right when the loupe is switched from the context menu.
    app.view.loupe_enabled = !app.view.loupe_enabled;
    platform.check_menu_item(cmd::show_loupe, app.view.loupe_enabled);
    if (command == cmd::toggle_loupe) {
        platform.invalidate(false);
    } else {
        view_changed(platform, true);
    }
}

// The toggle changes the state and the menu marks but paints nothing, so view_changed() has to
// follow it.
void curtain_horizontal(ViewerApp& app, Platform& platform, int) {
    toggle_curtain_horizontal(app, platform);
    view_changed(platform, true);
}

void curtain_vertical(ViewerApp& app, Platform& platform, int) {
    toggle_curtain_vertical(app, platform);
    view_changed(platform, true);
}

void show_requirements(ViewerApp&, Platform& platform, int) {
    // The box's texts use the dialog convention of "&&" for an ampersand; the user reads "&".
    platform.message_box(plain_label(kRequirementsText1) + "\n\n" + plain_label(kRequirementsText2),
                         "Simulation Requirements Dialog", MessageIcon::information);
}

// The guide goes to the desktop's program for PDF documents; when there is none, or the guide is
// missing, the user is told where the guide lies.
void open_quick_guide(ViewerApp&, Platform& platform, int) {
    // Passing an error code selects the overloads that do not throw. A failure in
    // is_regular_file() then counts as a missing guide and leads to the warning instead of an
    // exception.
    std::error_code ignored;
    const std::string where = std::filesystem::absolute(kQuickGuidePath, ignored).string();
    if (!std::filesystem::is_regular_file(kQuickGuidePath, ignored)) {
        platform.message_box("The quick guide is missing: " + where + " does not exist.", kQuickGuideCaption,
                             MessageIcon::warning);
        return;
    }
    // An empty text means that the guide was handed over; any other text is the reason and goes
    // into the box together with the guide's full path.
    const std::string error = platform.open_document(kQuickGuidePath);
    if (error.empty()) {
        return;
    }
    platform.message_box(
        "No program for PDF documents could open the quick guide (" + error + ").\n\nThe guide is at\n" + where,
        kQuickGuideCaption, MessageIcon::information);
}

void show_basic_functionality(ViewerApp&, Platform& platform, int) {
    platform.message_box(basic_functionality_text(), "Basic Functionality", MessageIcon::information);
}

// One wheel step about the centre of the plot.
void zoom_step(ViewerApp& app, Platform& platform, int command) {
    // The centre comes from the rectangle of the last painted plot, in whole pixels: a left edge
    // of 50 and a width of 601 give x = 50 + 300 = 350.
    const ViewState& v = app.view;
    const Repaint r =
        zoom_at(app.view, command == cmd::zoom_in, v.plot_left + v.plot_width / 2, v.plot_top + v.plot_height / 2);
    // The returned area serves only as a sign that something changed, and the whole window is then
    // repainted. An area of none leaves the screen alone.
    if (r.area != Repaint::Area::none) {
        view_changed(platform, true);
    }
}

// Context menu of the plot.

void choose_colour_map(ViewerApp& app, Platform& platform, int command) {
    app.view.seismic_colour_map = static_cast<SeismicColourMap>(command - cmd::colour_map_first);
    view_changed(platform, false);
}

void choose_gain(ViewerApp& app, Platform& platform, int command) {
    app.view.gain = gain_of_command(command);
    // A new gain is passed on to the well-log window too; the call returns at once when there is
    // no such window.
    refresh_well_log(app, platform);
    view_changed(platform, false);
}

void choose_dem_scheme(ViewerApp& app, Platform& platform, int command) {
    app.view.dem_colour_scheme = static_cast<DemColourScheme>(command - cmd::dem_scheme_first);
    if (platform.well_log_visible()) {
        platform.well_log_invalidate();
    }
    view_changed(platform, false);
}

void choose_alpha(ViewerApp& app, Platform& platform, int command) {
    app.view.overlay_alpha = alpha_of_command(command);
    view_changed(platform, false);
}

void toggle_dem_overlay(ViewerApp& app, Platform& platform, int) {
    app.view.dem_overlay = !app.view.dem_overlay;
    view_changed(platform, false);
}

void toggle_layer_mask(ViewerApp& app, Platform& platform, int) {
    app.view.layer_mask = !app.view.layer_mask;
    // Without this the next paint could reuse the grid and mask prepared before the switch was
    // flipped.
    invalidate_display_cache(app.display, DisplayChange::grid_and_mask);
    view_changed(platform, false);
}

void curtain_off(ViewerApp& app, Platform& platform, int) {
    // The orientation handed over is the current one; set_curtain() does not store it when
    // switching off, so the next toggle still finds it.
    set_curtain(app, platform, false, app.view.curtain_vertical);
    view_changed(platform, false);
}

// Unlike the main menu's "Horizontal", which toggles, choosing this twice leaves the curtain on.
void curtain_on_horizontal(ViewerApp& app, Platform& platform, int) {
    set_curtain(app, platform, true, false);
    view_changed(platform, false);
}

void curtain_on_vertical(ViewerApp& app, Platform& platform, int) {
    set_curtain(app, platform, true, true);
    view_changed(platform, false);
}

void reset_zoom(ViewerApp& app, Platform& platform, int) {
    // Zoom and pan go back together, since a pan left over at zoom 1 would keep the section
    // shifted.
    app.view.zoom = 1.0f;
    app.view.pan_x = 0;
    app.view.pan_y = 0;
    view_changed(platform, false);
}

// Works on the point stored when the context menu was requested, because the pointer may have
// moved to the menu item since.
void inspect(ViewerApp& app, Platform& platform, int) { inspect_element(app, platform, app.context_x, app.context_y); }

void well_log(ViewerApp& app, Platform& platform, int) { open_well_log(app, platform); }

void well_log_depth(ViewerApp& app, Platform& platform, int) { toggle_well_log_depth(app, platform); }

// Builds one row. The accelerator's fields are key, Ctrl, Shift and Alt, so Ctrl+Shift+L is {"l",
// true, true, false}. The shown key text is a separate argument and has to be kept in step with it
// by hand. It must not be null, since basic_functionality_text() reads its first character.
Command row(int id, const char* label, CommandAction action, const char* accel_text = "", Accelerator accel = {}) {
    Command c;
    c.id = id;
    c.label = label;
    c.accel_text = accel_text;
    c.accel = accel;
    c.action = action;
    return c;
}

// The order of the rows is also the order of the keys in the help text. Where a loop covers a
// range of ids, its label array must have an entry for each id from first to last.
std::vector<Command> build_command_table() {
    std::vector<Command> t;
    // File and application menus.
    t.push_back(row(cmd::save_bitmap, "Save Display as Bitmap (bmp)", save_bitmap));
    t.push_back(row(cmd::save_figure, "Save Figure...", save_figure, "Ctrl+S", {"s", true, false, false}));
    t.push_back(row(cmd::export_netcdf, "NetCDF (CF)...", export_netcdf));
    t.push_back(row(cmd::export_vtk, "VTK for ParaView...", export_vtk));
    t.push_back(row(cmd::exit, "Exit", exit_viewer, "Alt+F4", {"F4", false, false, true}));
    // Alt+3 is set without a shown text, so the key list in basic_functionality_text() leaves it
    // out.
    t.push_back(row(cmd::about, "About", show_about, "", {"3", false, false, true}));
    t.push_back(row(cmd::technical_details, "Technical, Geeky, Details", show_technical_details));
    // Workflow menu.
    t.push_back(row(cmd::load_user_model, "Load tessikdesktop output file(s)", load_model));
    for (int id = cmd::example_first; id <= cmd::example_last; ++id) {
        t.push_back(row(id, example_model_entry(id - cmd::example_first + 1).menu_text, choose_example));
    }
    t.push_back(row(cmd::parameters_dialog, "Seismic Processing Parameters", parameters_dialog));
    t.push_back(row(cmd::layer_table, "Show Vp and Density Table", layer_table));
    t.push_back(
        row(cmd::run_pipeline, "Run Seismic Processing Pipeline", run_pipeline, "Ctrl+R", {"r", true, false, false}));
    for (int id = cmd::display_first; id <= cmd::display_last; ++id) {
        const int n = id - cmd::display_first;
        // The one offset picks name, key text and key together: n = 2 gives the zero-offset stack
        // with Ctrl+3.
        Command c =
            row(id, kDisplayNames[n], choose_display, kDisplayKeyTexts[n], {kDisplayKeys[n], true, false, false});
        if (id == cmd::display_stack) {
            c.context_label = "Zero-Offset Stack Section"; // the context menu names it with one blank
        }
        t.push_back(c);
    }
    t.push_back(row(cmd::display_dialog, "Colour Map, Gain, DEM Overlay && Transparency", display_dialog));
    t.push_back(row(cmd::psf_figures, "PSF Resolution Figures...", show_psf_figures));
    t.push_back(row(cmd::show_loupe, "Show Loupe", toggle_loupe, "Ctrl+Shift+L", {"l", true, true, false}));
    t.push_back(row(cmd::curtain_horizontal, "Horizontal", curtain_horizontal));
    t.push_back(row(cmd::curtain_vertical, "Vertical", curtain_vertical));
    t.push_back(row(cmd::requirements, "Seismic Simulation System Requirements", show_requirements));
    t.push_back(
        row(cmd::quick_guide, "Seismic Workflow Quick Guide", open_quick_guide, "F1", {"F1", false, false, false}));
    // Help menu.
    t.push_back(row(cmd::basic_functionality, "Basic Functionality", show_basic_functionality));
    // Context menu of the plot.
    for (int id = cmd::colour_map_first; id <= cmd::colour_map_last; ++id) {
        t.push_back(row(id, kSeismicMapNames[id - cmd::colour_map_first], choose_colour_map));
    }
    for (int id = cmd::gain_first; id <= cmd::gain_last; ++id) {
        t.push_back(row(id, kGainLabels[id - cmd::gain_first], choose_gain));
    }
    for (int id = cmd::dem_scheme_first; id <= cmd::dem_scheme_last; ++id) {
        t.push_back(row(id, kDemSchemeNames[id - cmd::dem_scheme_first], choose_dem_scheme));
    }
    for (int id = cmd::alpha_first; id <= cmd::alpha_last; ++id) {
        t.push_back(row(id, kAlphaLabels[id - cmd::alpha_first], choose_alpha));
    }
    t.push_back(row(cmd::dem_overlay, "DEM Overlay", toggle_dem_overlay));
    t.push_back(row(cmd::layer_mask, "Migration Layer Mask", toggle_layer_mask));
    t.push_back(row(cmd::curtain_off, "Off", curtain_off));
    t.push_back(row(cmd::curtain_on_horizontal, "Horizontal Curtain", curtain_on_horizontal));
    t.push_back(row(cmd::curtain_on_vertical, "Vertical Shutter", curtain_on_vertical));
    t.push_back(row(cmd::inspect_element, "Inspect Nearest Element Properties...", inspect));
    t.push_back(row(cmd::well_log, "View Single Trace Well Log Strip...", well_log));
    // The same handler as "Show Loupe" under another id, by which toggle_loupe() chooses the kind
    // of repaint.
    t.push_back(row(cmd::toggle_loupe, "Enable Loupe", toggle_loupe));
    t.push_back(row(cmd::reset_zoom, "Reset Zoom & Pan", reset_zoom, "Ctrl+0", {"0", true, false, false}));
    t.push_back(row(cmd::quick_bitmap, "Quick Export Bitmap...", save_bitmap));
    // Context menu of the well-log window.
    t.push_back(row(cmd::show_depth_on_trace, "Show Depth on Active Trace", well_log_depth));
    // Keyboard zoom, in the workflow menu's "Zoom".
    Command zoom_in = row(cmd::zoom_in, "Zoom In", zoom_step, "Ctrl++", {"plus", true, false, false});
    zoom_in.alias = {"equal", true, false, false}; // Ctrl+=: "+" without Shift on most keyboards
    t.push_back(zoom_in);
    t.push_back(row(cmd::zoom_out, "Zoom Out", zoom_step, "Ctrl+-", {"minus", true, false, false}));
    return t;
}

} // namespace

const std::vector<Command>& command_table() {
    // Built on the first call and kept to the end of the program, so references to the table and
    // its rows stay valid. build_command_table() must not call this function, not even through
    // basic_functionality_text(), because re-entering the initialisation of a static local is
    // undefined behaviour.
    static const std::vector<Command> table = build_command_table();
    return table;
}

// Expects an id from the gain range: the first gives 1.0 and the fifth 1.0 + 0.5 * 4 = 3.0.
double gain_of_command(int command) { return 1.0 + 0.5 * (command - cmd::gain_first); }

// The id must lie between cmd::alpha_first and cmd::alpha_last, since it becomes an array index as
// it is. The second id gives 128.
int alpha_of_command(int command) { return kAlphas[command - cmd::alpha_first]; }

std::string basic_functionality_text() {
    std::string text =
        "Choose a model from \"Example tessikdesktop models..\" or load your own with \"Load tessikdesktop "
        "output file(s)\". Set the processing parameters in \"Seismic Processing Parameters\" and the Vp and "
        "density of each layer in the layer table, then run the pipeline: the depth-migrated section appears "
        "when it ends.\n\n"
        "In the plot the wheel zooms about the pointer, Shift with the left button pans, a double click resets "
        "the zoom and the right button opens the display menu. With the loupe on, Shift with the wheel sizes "
        "it and Ctrl with the wheel magnifies it. Left and Right step the well-log trace.\n\nKeys:";
    for (const Command& c : command_table()) {
        // Rows without a shown key text are passed over. A new accelerator therefore appears in
        // the help without an edit here, provided that its text is set in the table.
        if (c.accel_text[0] != '\0') {
            text += std::string("\n") + c.accel_text + "\t" + plain_label(c.label);
        }
    }
    return text;
}

// Looks the id up and hands it on to the action, which lets handlers that serve a range, such as
// choose_gain(), work out their offset from it.
void handle_command(ViewerApp& app, Platform& platform, int command) {
    const Command* c = find_command(command);
    // The lookup can end in null and a row can be without an action, so both are tested before the
    // call.
    if (c && c->action) {
        c->action(app, platform, command);      // "Basic Functionality" and unknown ids do nothing
        refresh_status_readouts(app, platform); // a zoom or display change: the readouts follow
    }
}

} // namespace tessik
