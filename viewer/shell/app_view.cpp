// The view side of the viewer: display type, curtain and loupe commands, the display dialog,
// inspection, the well-log window, painting and the pointer and key input.
#include <algorithm>
#include <cmath>

#include "exchange/grid_files.h"
#include "exchange/result_files.h"
#include "render/figure.h"
#include "exports/netcdf_writer.h"
#include "exports/vtk_writer.h"
#include "render/inspection.h"
#include "render/psf_inset.h"
#include "render/section_display.h"
#include "render/text_draw.h"
#include "render/well_log.h"
#include "viewer/shell/pipeline.h"
#include "exports/bmp_writer.h"
#include "viewer/shell/app_actions.h"
#include "viewer/shell/dialogs.h"

namespace tessik {

namespace {

// The display dialog over the app: Apply and OK apply at once, Cancel restores what opening
// remembered.
struct DisplayDialog : DialogLogic {
    ViewerApp& app;
    Platform& platform;
    // Filled through fill() when the dialog asks for its values and put back by cancel(), so
    // fill() has to run before cancel().
    DisplayDialogMemory memory;
    DisplayDialog(ViewerApp& a, Platform& p) : app(a), platform(p) {}

    DialogFieldValues fill() override { return fill_display_dialog(app.view, &memory); }
    // A choice left without an answer (or given two) is refused with the group's name.
    bool refused(const DialogFieldValues& values) {
        // An empty text means the answers are complete. Otherwise the text goes into the warning
        // box as it is, and both callers stop before they touch the view.
        const std::string refusal = check_display_dialog(values);
        if (refusal.empty()) {
            return false;
        }
        platform.message_box(refusal, display_dialog_layout().title, MessageIcon::warning);
        return true;
    }
    // Runs for Apply directly and for OK through ok(). The check comes before the first write, so
    // refused values change nothing in the view.
    void apply(const DialogFieldValues& values) override {
        if (refused(values)) {
            return;
        }
        // Layout and format are copied before read_display_dialog() overwrites them in the view;
        // the test below needs the old pair to notice a change.
        const SegyLayout layout = app.view.segy_layout;
        const SegyFormat format = app.view.segy_format;
        read_display_dialog(values, app.view);
        // The SEG-Y files on disk follow a new layout or sample format at once.
        if (app.view.results_valid && !app.running &&
            (app.view.segy_layout != layout || app.view.segy_format != format)) {
            // Reached only with valid results and no run in progress. Changing nothing but the
            // gain, for example, leaves layout and format equal and skips the export.
            export_run_results(app, platform);
        }
        // Drops the cached grid and mask whichever field changed, ahead of the repaint below, so
        // that the paint does not reuse what was prepared under the old settings.
        invalidate_display_cache(app.display, DisplayChange::grid_and_mask);
        refresh_well_log(app, platform);
        platform.invalidate(true);
        platform.update_window();
    }
    // Returns false on a refusal and true once the values are applied. apply() checks the same
    // values a second time, but only after they have passed here, so the user sees at most one
    // warning.
    bool ok(const DialogFieldValues& values) override {
        if (refused(values)) {
            return false;
        }
        apply(values);
        return true;
    }
    void cancel() override {
        restore_display_dialog(memory, app.view);
        refresh_well_log(app, platform);
        platform.invalidate(true);
    }
};

// Copies the painted plot's pixel rectangle into the view, where apply_repaint() later reads it to
// limit a repaint to the plot.
void store_plot_rect(ViewState& view, const PlotRect& plot) {
    view.plot_left = plot.left;
    view.plot_top = plot.top;
    view.plot_width = plot.width;
    view.plot_height = plot.height;
}

} // namespace

// Changes just the type and its menu mark. Setting seismic_view_requested, dropping the display
// cache and repainting are left to the caller, as choose_display() does.
void set_display_type(ViewerApp& app, Platform& platform, DisplayType type) {
    app.view.display_type = type;
    platform.radio_check_menu_item(cmd::display_first, cmd::display_last, display_command(type));
}

// With main_menu true the paint is pushed through at once by update_window(); with false the
// window is merely marked and painted when its turn comes.
void view_changed(Platform& platform, bool main_menu) {
    platform.invalidate(true);
    if (main_menu) {
        platform.update_window();
    }
}

// The logic object and its remembered values live on this stack frame, so run_dialog() must be
// done with them when it returns.
void run_display_dialog(ViewerApp& app, Platform& platform) {
    DisplayDialog logic(app, platform);
    platform.run_dialog(DialogId::display, logic);
}

// Opens the well log on the trace under the stored context point, or reuses the window if there is
// one. context_x is set by context_menu_request(), so the trace matches the clicked place only
// after that call.
void open_well_log(ViewerApp& app, Platform& platform) {
    int n = structure_traces_rounded(app);
    // Without a usable trace count 100 stands in, which gives the limits below the range 2 to 97.
    if (n < 1) {
        n = 100;
    }
    // The trace nearest to the context point, as the axes and the readout place traces.
    const ReadoutInputs in{app.view, app.params, app.limits, app.model};
    double t = std::round(pointer_trace(app.files, in, app.context_x));
    // Replaced before the limits are applied, because std::max(NaN, 2.0) returns NaN, and
    // converting a non-finite double to int is undefined behaviour.
    if (!std::isfinite(t)) {
        t = 2;
    }
    // Keeps the trace off both edges. With n = 100, a value rounded to 0 becomes 2 and one rounded
    // to 99 becomes 97.
    t = std::max(t, 2.0);
    t = std::min(t, static_cast<double>(n - 3));
    app.view.well_log_trace = static_cast<int>(t);
    const std::string title = well_log_title(app.view.well_log_trace);
    if (platform.well_log_exists()) {
        platform.well_log_set_title(title);
        platform.well_log_show(title, 200, 200, 600, 600);
        platform.well_log_invalidate();
    } else {
        platform.well_log_show(title, 200, 200, 600, 600);
    }
    app.view.well_log_visible = true;
    // The trace and the visible flag belong to the view that the section is painted from, so the
    // main window is repainted as well.
    platform.invalidate(true);
    platform.update_window();
}

void toggle_well_log_depth(ViewerApp& app, Platform& platform) {
    toggle_depth_on_trace(app.view);
    platform.well_log_invalidate();
    platform.invalidate(false);
}

// Choosing the orientation already shown switches the curtain off, and choosing the other one
// turns it without an off step. From a vertical curtain, the first call gives a horizontal one and
// the second gives none. Nothing is repainted here; the caller has to do that.
void toggle_curtain_horizontal(ViewerApp& app, Platform& platform) {
    ViewState& v = app.view;
    if (!v.curtain_enabled || v.curtain_vertical) {
        v.curtain_enabled = true;
        v.curtain_vertical = false;
        platform.check_menu_item(cmd::curtain_horizontal, true);
        platform.check_menu_item(cmd::curtain_vertical, false);
    } else {
        v.curtain_enabled = false;
        platform.check_menu_item(cmd::curtain_horizontal, false);
    }
}

// Mirrors toggle_curtain_horizontal() with the off case tested first. When switching on, both menu
// marks are set, so that the other orientation loses its mark.
void toggle_curtain_vertical(ViewerApp& app, Platform& platform) {
    ViewState& v = app.view;
    if (v.curtain_enabled && v.curtain_vertical) {
        v.curtain_enabled = false;
        platform.check_menu_item(cmd::curtain_vertical, false);
    } else {
        v.curtain_enabled = true;
        v.curtain_vertical = true;
        platform.check_menu_item(cmd::curtain_vertical, true);
        platform.check_menu_item(cmd::curtain_horizontal, false);
    }
}

// Sets a given state instead of toggling. Switching off leaves curtain_vertical as it was, so the
// last orientation is kept, while both menu marks are cleared because each is combined with on.
void set_curtain(ViewerApp& app, Platform& platform, bool on, bool vertical) {
    app.view.curtain_enabled = on;
    if (on) {
        app.view.curtain_vertical = vertical;
    }
    platform.check_menu_item(cmd::curtain_horizontal, on && !vertical);
    platform.check_menu_item(cmd::curtain_vertical, on && vertical);
}

void inspect_element(ViewerApp& app, Platform& platform, int context_x, int context_y) {
    ViewState& view = app.view;
    // On the stack display the call ends silently, unlike a failed search below, which shows a
    // warning.
    if (view.display_type == DisplayType::stack) {
        return;
    }
    const ElementInspection found = inspect_element_at(make_scene(app), context_x, context_y);
    if (found.element.index == kNoElement) {
        platform.message_box(kNoElementText, kNoElementCaption, MessageIcon::warning);
        return;
    }
    // The element is ringed while its box is open.
    view.inspected_set = found.element.set;
    // The index decides whether an element counts as inspected, with -1 for none. It is set and
    // the repaint forced before message_box(), which holds this function until the user closes the
    // box.
    view.inspected_element = found.element.index;
    platform.invalidate(true);
    platform.update_window();
    platform.message_box(found.text, kElementCaption, MessageIcon::information);
    // Both fields return to their resting values, and the second repaint removes the ring; without
    // it the ring would stay on screen until something else caused a paint.
    view.inspected_element = -1;
    view.inspected_set = 0;
    platform.invalidate(true);
    platform.update_window();
}

// A point outside the plot yields no menu and leaves the stored context point alone. Inside, the
// point is stored for inspect_element() and open_well_log(), which run later, once a menu item is
// chosen.
std::optional<std::vector<MenuItem>> context_menu_request(ViewerApp& app, int x, int y) {
    if (!inside_plot(app.view, x, y)) {
        return std::nullopt;
    }
    app.context_x = x;
    app.context_y = y;
    return context_menu_items(app.view);
}

// Bundles the parts of the app that painting, inspection and figure export work from. The loupe
// centre is taken from the input state at the time of the call, so each use makes its own scene
// instead of keeping one.
SectionScene make_scene(ViewerApp& app) {
    SectionScene scene{app.view, app.model, app.params, app.limits, app.layers, app.display, app.files};
    scene.loupe_x = app.input.loupe_centre_x;
    scene.loupe_y = app.input.loupe_centre_y;
    return scene;
}

// Decides from two flags what a paint consists of. Without a seismic view it is the section alone.
// With one, the window colour is filled first, followed by the section if the results are valid or
// the text about changes if they are not, never both.
PaintPlan paint_plan(const ViewState& view) {
    PaintPlan plan;
    if (!view.seismic_view_requested) {
        plan.draw_section = true;
        return plan;
    }
    plan.fill_window_colour = true;
    plan.draw_section = view.results_valid;
    plan.draw_changes_text = !view.results_valid;
    return plan;
}

namespace {

// Where a message of text_size goes: at the foot of the plot when a section was drawn, else under
// the middle of the window; always above the status bar.
PlotRect window_message_box(const PlotRect& text_size, const SectionPaint& painted, int width, int height) {
    // Padding goes on both sides: a text of 200 x 30 pixels gives a box of 212 x 42, and in a
    // window 800 wide its left edge is (800 - 212) / 2 = 294.
    constexpr int kPad = 6;
    PlotRect box;
    box.width = text_size.width + 2 * kPad;
    box.height = text_size.height + 2 * kPad;
    box.left = (width - box.width) / 2;
    const int lowest = height - kStatusBarHeight - 4 - box.height; // top of a box just above the status bar
    // The 16 spare pixels leave at least 8 above and 8 below the box inside the plot. With a plot
    // that starts at y = 50 and is 400 high, a box of height 42 starts at 50 + 400 - 8 - 42 = 400.
    if (painted.placed && painted.drawn && painted.plot.height >= box.height + 16) {
        // At the foot of the plot, inside it.
        box.top = painted.plot.top + painted.plot.height - 8 - box.height;
    } else {
        // In a window 600 high the same box starts at 300 + 40 - 21 = 319, which puts its middle
        // 40 pixels below the window's middle.
        box.top = height / 2 + 40 - box.height / 2;
    }
    // The status bar limit is applied first and zero last, so in a very low window the box starts
    // at the top edge and not above it.
    box.top = std::max(0, std::min(box.top, lowest));
    return box;
}

// A message in its box on a white ground framed in its colour; returns the box.
PlotRect draw_window_message(cairo_t* cr, const std::string& text, std::uint32_t rgb, const SectionPaint& painted,
                             int width, int height) {
    double tw = 0.0, th = 0.0;
    measure_text(cr, text, kDefaultFont, tw, th);
    // The measured size is rounded up to whole pixels, so that the box is never smaller than the
    // text plus its padding.
    const PlotRect box = window_message_box(
        PlotRect{0, 0, static_cast<int>(std::ceil(tw)), static_cast<int>(std::ceil(th))}, painted, width, height);
    cairo_save(cr);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.9);
    cairo_rectangle(cr, box.left, box.top, box.width, box.height);
    // Filling this way keeps the rectangle as the current path, which the stroke below needs to
    // draw the frame.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    // Splits 0xRRGGBB into cairo's range of 0 to 1: 0x965000 gives 150/255, 80/255 and 0, about
    // 0.59, 0.31 and 0.
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_stroke(cr);
    draw_text(cr, text, kDefaultFont, box.left + box.width / 2.0, box.top + box.height / 2.0, HAlign::centre,
              VAlign::middle);
    cairo_restore(cr);
    return box;
}

// The PSF of the last imaging with its figures in the corner of the PSF-simulated section; nothing
// when the PSF files do not read as one grid. The files go through the result cache, so a paint
// reads them only after a run changed them.
PlotRect draw_psf_corner(ViewerApp& app, cairo_t* cr, const SectionPaint& painted) {
    const GridDims dims = cached_dims(app.files, result_dims_path(".", ResultGrid::psf));
    const std::vector<float>* values = nullptr;
    // The sizes are tested before they are converted to size_t, since a negative count would turn
    // into a huge one. The empty rectangle returned on failure tells paint() that no inset was
    // drawn.
    if (dims.rows < 1 || dims.cols < 1 ||
        !cached_grid(app.files, result_grid_path(".", ResultGrid::psf),
                     static_cast<std::size_t>(dims.rows) * static_cast<std::size_t>(dims.cols), &values)) {
        return PlotRect{};
    }
    const Grid<float> psf = grid_from_values(uint32_t(dims.rows), uint32_t(dims.cols), *values);
    std::vector<std::string> figures;
    const std::string text = psf_resolution_text(psf_log_path());
    // Cuts the text at its line breaks. A last line without a break has end equal to npos;
    // substr() then stops at the end of the text and start moves to text.size(), which ends the
    // loop. A closing line break adds no empty figure.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        figures.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return draw_psf_inset(cr, psf, figures, painted.plot, app.view.seismic_colour_map);
}

} // namespace

// Draws the section first and lays the PSF inset and a message over it. What was drawn (plot
// rectangle, missing file, inset, boxes, tick text) is stored in the app, where pointer handling
// and paint_summary_text() find it.
void paint(ViewerApp& app, cairo_t* cr, int width, int height) {
    SectionScene scene = make_scene(app);
    const SectionPaint painted = paint_main_window(cr, width, height, scene);
    // If no plot was placed, the view keeps the rectangle of an earlier paint.
    if (painted.placed) {
        store_plot_rect(app.view, painted.plot);
    }
    app.missing_result = painted.missing_file;
    // Reset on each paint; otherwise the rectangle of an earlier inset would outlast a change to
    // another display.
    app.psf_inset = PlotRect{};
    if (painted.placed && painted.drawn && app.view.display_type == DisplayType::psf && app.view.results_valid) {
        app.psf_inset = draw_psf_corner(app, cr, painted);
    }
    app.message_boxes.clear();
    // The notice requires an empty startup problem and the branch below a non-empty one, so a
    // paint shows at most one message.
    if (app.startup_problem.empty() && !app.run_notice.empty() && app.view.results_valid) {
        // The run's warning stays at the foot of the plot, out of the way, while its results are shown.
        app.message_boxes.push_back(draw_window_message(cr, app.run_notice, 0x965000u, painted, width, height));
    }
    if (!app.startup_problem.empty()) {
        app.message_boxes.push_back(
            draw_window_message(cr, parameter_problem_text(app.startup_problem), 0xAA0000u, painted, width, height));
    }
    app.axis_ticks_text = axis_ticks_text(painted);
}

std::string parameter_problem_text(const std::string& problem) {
    // One line for the file, the key and the text found, one for the reason.
    std::string shown = problem;
    // Only the blank before the first bracket is replaced, so "a (b)" becomes "a" and "(b)" on two
    // lines. Text without a bracket stays on one line.
    const std::size_t why = shown.find(" (");
    if (why != std::string::npos) {
        shown.replace(why, 1, "\n");
    }
    return "The parameter file cannot be used:\n" + shown + "\nCorrect it in Seismic Processing Parameters.";
}

// Puts into words what the last paint showed. Ticks and missing file are the stored ones, so
// paint() has to run first for them to be current. The problem takes precedence over the notice,
// as it does on screen.
std::string paint_summary_text(const ViewerApp& app) {
    std::string text = app.axis_ticks_text;
    if (!app.missing_result.empty()) {
        text += "\nmissing: " + app.missing_result;
    }
    if (!app.startup_problem.empty()) {
        std::string problem = parameter_problem_text(app.startup_problem);
        // Line breaks become blanks, so that the problem takes up a single line of the summary.
        std::replace(problem.begin(), problem.end(), '\n', ' ');
        text += "\nproblem: " + problem;
    } else if (!app.run_notice.empty() && app.view.results_valid) {
        text += "\nnotice: " + app.run_notice;
    }
    return text;
}

std::string axis_ticks_text(const SectionPaint& painted) {
    std::string text = "vertical:";
    for (const AxisTick& t : painted.vertical_ticks) {
        text += " " + t.text + " @" + std::to_string(t.pixel) + ",";
    }
    text += "; horizontal:";
    for (const AxisTick& t : painted.horizontal_ticks) {
        text += " " + t.text + " @" + std::to_string(t.pixel) + ",";
    }
    return text;
}

// Carries out what the input functions ask for. They change the view and input state but are not
// handed the platform, so focus, capture and repainting happen here.
void apply_repaint(const ViewerApp& app, Platform& platform, const Repaint& r) {
    if (r.focus) {
        platform.set_focus();
    }
    // Three states: positive takes the pointer, negative releases it and zero leaves the capture
    // as it is.
    if (r.capture != 0) {
        platform.capture_pointer(r.capture > 0);
    }
    const ViewState& v = app.view;
    // The plot rectangle is the one stored by the last paint that placed a plot. An area of none
    // matches no branch, so nothing is repainted.
    if (r.area == Repaint::Area::plot) {
        platform.invalidate_plot(v.plot_left, v.plot_top, v.plot_width, v.plot_height, r.erase);
    } else if (r.area == Repaint::Area::client) {
        platform.invalidate(r.erase);
    } else if (r.area == Repaint::Area::rects) {
        for (int i = 0; i < r.rect_count; ++i) {
            platform.invalidate_plot(r.rects[i].left, r.rects[i].top, r.rects[i].width, r.rects[i].height, r.erase);
        }
    }
}

void on_left_down(ViewerApp& app, Platform& platform, int x, int y, bool shift) {
    apply_repaint(app, platform, pointer_left_down(app.view, app.input, x, y, shift));
}

void on_left_up(ViewerApp& app, Platform& platform) {
    apply_repaint(app, platform, pointer_left_up(app.view, app.input));
}

void on_double_click(ViewerApp& app, Platform& platform, int x, int y) {
    apply_repaint(app, platform, pointer_double_click(app.view, x, y));
}

// Leaves the status texts as they are until a pointer event has been seen, and while the pointer
// lies outside the plot. handle_command() calls this too, since a zoom changes what lies under a
// resting pointer.
void refresh_status_readouts(ViewerApp& app, Platform& platform) {
    if (!app.pointer_seen || !inside_plot(app.view, app.pointer_x, app.pointer_y)) {
        return;
    }
    const ReadoutInputs in{app.view, app.params, app.limits, app.model};
    const std::array<std::string, 4> texts = compute_status_texts(app.files, in, app.pointer_x, app.pointer_y);
    for (int part = 0; part < 4; ++part) {
        platform.set_status_text(part, texts[static_cast<std::size_t>(part)]);
    }
}

void on_pointer_move(ViewerApp& app, Platform& platform, int x, int y) {
    app.pointer_seen = true;
    app.pointer_x = x;
    app.pointer_y = y;
    // The move is applied first (a Shift-drag pans), so the readout describes the view it leaves.
    apply_repaint(app, platform, pointer_move(app.view, app.input, x, y));
    refresh_status_readouts(app, platform);
}

// The position is stored here as well, because a wheel event can come before any move. The zoom is
// applied before the readouts, which would otherwise describe the place that was under the pointer
// before it.
void on_wheel(ViewerApp& app, Platform& platform, int delta, int x, int y, bool ctrl, bool shift) {
    app.pointer_seen = true;
    app.pointer_x = x;
    app.pointer_y = y;
    apply_repaint(app, platform, pointer_wheel(app.view, delta, x, y, ctrl, shift));
    refresh_status_readouts(app, platform);
}

void on_trace_key(ViewerApp& app, Platform& platform, TraceKey key, bool shift) {
    const int n = trace_key_count(app.files, app.view, app.params, app.limits);
    // A step that reports no change ends here, so neither window is repainted for it.
    if (!step_well_log_trace(app.view, n, key == TraceKey::right, shift)) {
        return;
    }
    if (platform.well_log_exists()) {
        platform.well_log_set_title(well_log_title(app.view.well_log_trace));
    }
    platform.invalidate(false);
    platform.well_log_invalidate();
}

// Brings title, size and trace of the well log in line with the current state. It does nothing
// without a window, so callers need not ask first.
void refresh_well_log(ViewerApp& app, Platform& platform) {
    if (!platform.well_log_exists()) {
        return;
    }
    int n = cached_dims(app.files, result_dims_path(".", ResultGrid::migrated_image)).cols;
    // The migrated image's column count is used while the results are valid. Otherwise the count
    // comes from the structure, provided that the spacing is positive and the limits are in order;
    // failing that, the first count stands.
    if (n <= 0 || !app.view.results_valid) {
        if (app.params.DX > 0 && app.limits.max_structure_x >= app.limits.min_structure_x) {
            n = structure_traces_rounded(app);
        }
    }
    // std::clamp needs an upper bound that is not below the lower one, hence the test. With n =
    // 150, a stored trace 180 becomes 149.
    if (n > 0) {
        app.view.well_log_trace = std::clamp(app.view.well_log_trace, 0, n - 1);
    }
    platform.well_log_set_title(well_log_title(app.view.well_log_trace));
    platform.well_log_resize(app.view.results_valid ? 750 : 600, 650);
    platform.well_log_invalidate();
}

void on_well_log_hidden(ViewerApp& app, Platform& platform) {
    app.view.well_log_visible = false;
    platform.invalidate(true);
}

void save_display_bitmap(ViewerApp& app, Platform& platform) {
    (void)app;
    const std::optional<std::string> path =
        platform.save_file_dialog("Select Output Bmp File", {{"Bitmaps", "*.bmp"}, {"All Files", "*.*"}},
                                  "savedincrements", "increment.bmp", "bmp");
    if (!path) {
        return;
    }
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    // write_bmp() gets a bare pointer and the sizes, so a buffer with fewer than width x height
    // pixels must not reach it. The product is formed in size_t, where it does not overflow as int
    // could.
    if (!platform.snapshot_client(pixels, width, height) || width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        platform.message_box("BitBlt has failed", "Failed", MessageIcon::error);
        return;
    }
    const std::string error = write_bmp(*path, pixels.data(), width, height, width);
    if (!error.empty()) {
        platform.message_box("The bitmap could not be written: " + error, "Failed", MessageIcon::error);
    }
}

void save_display_figure(ViewerApp& app, Platform& platform) {
    // What keeps the display from a figure is said before a name is asked for.
    SectionScene blocked = make_scene(app);
    const std::string why = figure_blocker(blocked);
    if (!why.empty()) {
        platform.message_box("No figure can be saved now: " + why + ".", kSaveFigureTitle, MessageIcon::warning);
        return;
    }
    FigureFileChoice proposed = app.figure_choice;
    if (proposed.path.empty()) {
        proposed.path = "figure.png";
    }
    const std::optional<FigureFileChoice> choice =
        platform.save_figure_dialog(kSaveFigureTitle,
                                    {{"Figures (*.png, *.svg, *.pdf)", "*.png;*.svg;*.pdf"},
                                     {"PNG image (*.png)", "*.png"},
                                     {"SVG drawing (*.svg)", "*.svg"},
                                     {"PDF document (*.pdf)", "*.pdf"}},
                                    proposed);
    if (!choice) {
        return;
    }
    // Kept before the figure is written, so that name and size are proposed again even after a
    // failed write. The path stays as it was entered, without the ".png" that may be added below.
    app.figure_choice = *choice;
    std::string path = choice->path;
    // A name without any extension becomes a PNG; a wrong extension is refused by the writer.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot counts as an extension only behind the last slash: "v1.2/plot" has its dot in the
    // folder name and becomes "v1.2/plot.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        path += ".png";
    }
    FigureSize size;
    size.width = choice->width;
    size.height = choice->height;
    size.millimetres = choice->millimetres;
    size.resolution = choice->resolution;
    SectionScene scene = make_scene(app);
    const std::string error = write_figure(path, size, scene, FigureOptions{});
    if (!error.empty()) {
        platform.message_box(error, kSaveFigureTitle, MessageIcon::error);
    }
}

namespace {

// "<folder>/" of a path, "" when it has none.
std::string folder_of(const std::string& path) {
    // The closing slash is left off: "out/a.pvd" gives "out", and a bare "a.pvd" gives an empty
    // string.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The model and increment the results were made from.
RunDescription current_run(const ViewerApp& app) {
    RunDescription about;
    // A loaded user model takes precedence over the selected example. It has no increment, which
    // -1 marks; export_results() raises that to 0 for the collection's entries.
    const int increment = example_model_entry(app.view.example_model).increment;
    about.model = app.view.user_model_loaded ? app.user_model_path : example_model_path(increment);
    about.increment = app.view.user_model_loaded ? -1 : increment;
    about.has_limits = true;
    about.limits = app.limits;
    return about;
}

} // namespace

void export_results(ViewerApp& app, Platform& platform, ResultExport format) {
    const bool netcdf = format == ResultExport::netcdf;
    const char* caption = netcdf ? "Export NetCDF (CF)" : "Export VTK for ParaView";
    if (!app.view.results_valid) {
        platform.message_box("There are no current results to export: run the seismic processing pipeline first.",
                             caption, MessageIcon::information);
        return;
    }
    const std::optional<std::string> chosen =
        netcdf ? platform.save_file_dialog(caption, {{"NetCDF files (*.nc)", "*.nc"}, {"All Files", "*.*"}}, ".",
                                           "tessik_results.nc", "nc")
               : platform.save_file_dialog(caption, {{"ParaView collections (*.pvd)", "*.pvd"}, {"All Files", "*.*"}},
                                           ".", "tessik_results.pvd", "pvd");
    if (!chosen) {
        return;
    }
    RunProducts run;
    std::string error = read_run_products(".", current_run(app), run);
    // An error from reading skips both writers and ends in the one message box at the bottom.
    if (error.empty() && netcdf) {
        error = write_netcdf_results(*chosen, run, Durability::synced);
    } else if (error.empty()) {
        // "results.pvd" names results_depth.vti, results_time.vti, results_particles.vtp beside it.
        const std::string& pvd = *chosen;
        const std::size_t slash = pvd.find_last_of('/');
        const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
        const std::size_t dot = pvd.find_last_of('.');
        // The name is cut at its last dot only if that dot lies behind the first character of the
        // file name: "out/results.pvd" gives "out/results", while "out.d/results" stays whole.
        const std::string stem = dot != std::string::npos && dot > name_start ? pvd.substr(0, dot) : pvd;
        std::vector<VtkDataset> datasets;
        error = write_vtk_results(stem, run, datasets, Durability::synced);
        if (error.empty()) {
            // Written last and only after the datasets succeeded, so that a new collection does
            // not name files whose writing failed.
            error = write_pvd(pvd, pvd_entries(std::max(0, run.about.increment), datasets, folder_of(pvd)),
                              Durability::synced);
        }
    }
    if (!error.empty()) {
        platform.message_box("The results could not be exported: " + error, caption, MessageIcon::error);
    }
}

} // namespace tessik
