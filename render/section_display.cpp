// Paint path of the main window: frame, colour bar and the section renderers over the grid that
// section_grid.cpp loads.
#include "render/section_display.h"

#include <algorithm>
#include <cmath>

#include "exchange/result_files.h"
#include "render/axis_ticks.h"
#include "render/colour_maps.h"
#include "render/draw_helpers.h"
#include "render/inspection.h"
#include "render/layer_legend.h"
#include "render/plot_scale.h"
#include "render/section_shapes.h"
#include "render/vector_plot.h"
#include "render/text_draw.h"

namespace tessik {

// Paints the window from the scene: background, then either a message or the section with its
// frame, colour bar or legend, and plot layers. paint_section loads the grid and fixes the plot
// rectangle that the later steps share, and section_plot_layers turns the view into the
// description that draw_plot_layers follows. On screen the layers are built in an off-window
// raster and copied in; with a null raster the same function emits vector content. Frame and
// colour bar use window coordinates, while the layers count pixels from the plot's own top left
// corner.
const char* const kDisplayTitles[5] = {"tessik Structural Model", "Impedance Model", "Zero-Offset Stack Section",
                                       "Depth-Migrated Section", "PSF-Simulated Section"};

namespace {

void draw_frame(cairo_t* cr, const SectionScene& scene, const PlotRect& plot, DisplayType display_type, int rows,
                int cols, SectionPaint* painted = nullptr, const FrameStyle& style = FrameStyle{}) {
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    set_source_rgb_byte(cr, 30, 30, 30);
    // Display types are numbered from 1 and the titles from 0, so the title table must keep the
    // order of the enumeration.
    draw_text(cr, kDisplayTitles[static_cast<int>(display_type) - 1], style.title, plot.left + plot.width / 2,
              plot.top - style.title_gap, HAlign::centre, VAlign::bottom);

    // The border lies just outside the plot raster so the raster does not hide it.
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    // A plot 100 pixels wide at left 50 covers columns 50 to 149; the line centred on 49.5 and
    // 150.5 fills columns 49 and 150.
    cairo_rectangle(cr, plot.left - 0.5, plot.top - 0.5, plot.width + 1.0, plot.height + 1.0);
    cairo_stroke(cr);

    AxisInputs axes = section_axis_inputs(scene, plot, display_type, rows, cols);
    // section_axis_inputs knows nothing of fonts, so the label width has to be set before the
    // ticks are computed.
    axes.label_char_width = style.label_char_width;
    const std::vector<AxisTick> vertical = vertical_axis_ticks(axes);
    const std::vector<AxisTick> horizontal = distance_axis_ticks(axes);
    // The caller receives the very ticks drawn below, so anything it later derives from them
    // agrees with the painted axes.
    if (painted) {
        painted->vertical_ticks = vertical;
        painted->horizontal_ticks = horizontal;
    }
    for (const AxisTick& tick : vertical) {
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        hairline(cr, plot.left - style.tick_length, tick.pixel, plot.left, tick.pixel);
        set_source_rgb_byte(cr, 30, 30, 30);
        draw_text(cr, tick.text, style.tick, plot.left - style.tick_length - 3, tick.pixel - style.label_lift,
                  HAlign::right, VAlign::top);
    }
    for (const AxisTick& tick : horizontal) {
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        hairline(cr, tick.pixel, plot.top - style.tick_length, tick.pixel, plot.top);
        set_source_rgb_byte(cr, 30, 30, 30);
        draw_text(cr, tick.text, style.tick, tick.pixel, plot.top - style.tick_length - 2, HAlign::centre,
                  VAlign::bottom);
    }

    set_source_rgb_byte(cr, 30, 30, 30);
    const char* depth = style.depth_caption ? style.depth_caption : "Depth (m)";
    // caption_x is a position in the context's coordinates, not a distance from the plot, so a
    // style has to choose it to suit its own layout.
    draw_text(cr, display_type == DisplayType::stack ? "TWT (ms)" : depth, style.title, style.caption_x,
              plot.top + plot.height / 2, HAlign::centre, VAlign::bottom, 270.0);
    cairo_restore(cr);
}

void draw_colour_bar(cairo_t* cr, const SectionScene& scene, const PlotRect& plot, DisplayType display_type, float gmin,
                     float gmax, float amplitude_limit, const char* caption = nullptr,
                     const FrameStyle& style = FrameStyle{}) {
    // The bar takes 65 percent of the plot height and is centred on it: a plot 400 high gives a
    // bar of 260 starting 70 below the plot top. A plot less than 2 pixels high gets no bar.
    const int h = static_cast<int>(plot.height * 0.65);
    if (h < 1) {
        return;
    }
    const int x0 = plot.left + plot.width + static_cast<int>(style.bar_gap);
    const int y0 = plot.top + (plot.height - h) / 2;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Dividing by h - 1 makes the last row reach exactly 1; the floor of 1 avoids a division by
    // zero for a bar of a single row.
    const float span = static_cast<float>(std::max(1, h - 1));
    for (int i = 0; i < h; ++i) {
        const float f = static_cast<float>(i) / span;
        // The row fraction runs downwards, so it is reversed to put the largest value on top. For
        // seismic colours a bar of 261 rows goes from +1 at row 0 through 0 at row 130 to -1 at
        // row 260.
        const std::uint32_t c = display_type == DisplayType::impedance
                                    ? impedance_colour(1.0f - f)
                                    : seismic_colour(1.0f - 2.0f * f, scene.view.seismic_colour_map);
        // The alpha byte is forced to opaque, since plot colours are held as 0x00RRGGBB.
        set_source_argb(cr, 0xFF000000u | c);
        cairo_rectangle(cr, x0, y0 + i, 18, 1);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, x0 + 0.5, y0 + 0.5, 18.0, h);
    cairo_stroke(cr);

    set_source_rgb_byte(cr, 30, 30, 30);
    std::string top, middle, bottom;
    if (display_type == DisplayType::impedance) {
        top = format_text("%.1e", static_cast<double>(gmax));
        // The label belongs to the middle of the bar, so it is the midpoint of the range: 2e6 and
        // 8e6 give 5.0e+06.
        middle = format_text("%.1e", static_cast<double>((gmax - gmin) / 2.0f + gmin));
        bottom = format_text("%.1e", static_cast<double>(gmin));
    } else {
        // The signs are part of the formats, so amplitude_limit has to come in as a positive
        // magnitude.
        top = format_text("+%.2e", static_cast<double>(amplitude_limit));
        middle = "0.00";
        bottom = format_text("-%.2e", static_cast<double>(amplitude_limit));
    }
    const double label_x = x0 + 18 + style.bar_label_gap;
    const double lift = style.label_lift;
    draw_text(cr, top, style.tick, label_x, y0 - lift);
    draw_text(cr, middle, style.tick, label_x, y0 + h / 2 - lift);
    draw_text(cr, bottom, style.tick, label_x, y0 + h - lift - 1);
    if (!caption) {
        caption = display_type == DisplayType::impedance ? kImpedanceCaption : "Amplitude";
    }
    draw_text(cr, caption, style.title, x0 + style.bar_caption_dx, y0 + h / 2, HAlign::centre, VAlign::bottom, 270.0);
    cairo_restore(cr);
}

// A raster context with the plot's antialiased shapes, copied into the window when done.
struct RasterCanvas {
    PlotRaster raster;
    cairo_t* cr = nullptr;
    // A destructor's body runs before the members are destroyed, so the context is released before
    // the raster that owns its surface.
    ~RasterCanvas() {
        if (cr) {
            cairo_destroy(cr);
        }
    }
};

[[nodiscard]] bool open_canvas(RasterCanvas& canvas, const PlotRect& plot) {
    if (!create_plot_raster(canvas.raster, plot.width, plot.height)) {
        return false;
    }
    // This white stays visible wherever nothing is drawn over it: outside the grid, and behind the
    // traces of a style that draws no colour raster.
    fill_raster(canvas.raster, 0x00FFFFFFu);
    canvas.cr = cairo_create(canvas.raster.surface);
    // cairo_create returns a context in an error state rather than null, so the status must be
    // tested; the canvas destructor still releases that context.
    if (cairo_status(canvas.cr) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    cairo_set_antialias(canvas.cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(canvas.cr, 1.0);
    return true;
}

void copy_canvas(cairo_t* cr, RasterCanvas& canvas, const PlotRect& plot) {
    cairo_surface_flush(canvas.raster.surface);
    cairo_save(cr);
    // The offset places canvas pixel (0, 0) on the plot's top left corner, which is why everything
    // drawn into the canvas leaves out plot.left and plot.top.
    cairo_set_source_surface(cr, canvas.raster.surface, plot.left, plot.top);
    cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The braces fill RasterView by position, so the order zoom, pan_x, pan_y must match its
// declaration.
RasterView raster_view(const ViewState& view) { return {view.zoom, view.pan_x, view.pan_y}; }

int layer_cols(const PlotLayers& layers) { return static_cast<int>(layers.grid.cols); }

// The rows of the layers' grid that are drawn.
GridView<float> shown_grid(const PlotLayers& layers) {
    // A negative row count would turn into a huge one when cast to size_t, so it is raised to 0
    // first.
    return GridView<float>(layers.grid.values, static_cast<std::size_t>(std::max(layers.shown_rows, 0)),
                           layers.grid.cols);
}

// The seismic layer: the colour raster of the view's style and its traces over it (or on white
// instead of it), into the screen's raster or as vector content.
void draw_seismic_layer(cairo_t* cr, PlotRaster* raster, SectionScene& scene, const PlotRect& plot,
                        const PlotLayers& layers) {
    const ViewState& view = scene.view;
    // A positive normaliser in the layers wins. Otherwise it is requested over the whole grid,
    // including rows beyond shown_rows, so the number of rows shown does not alter the amplitudes.
    const float normaliser = layers.normaliser > 0.0f
                                 ? layers.normaliser
                                 : cached_grid_normaliser(scene, layers.grid.values, layers.grid.size());
    const GridView<float> drawn = shown_grid(layers);
    const TraceStyle style = view.trace_style;
    // Colours and traces are separate choices of the style, and the colours must go first or they
    // would cover the traces.
    if (style_draws_raster(style)) {
        if (raster) {
            compute_seismic_raster(*raster, drawn, normaliser, layers.gain, layers.colour_map, raster_view(view));
        } else {
            draw_seismic_image(cr, drawn, plot, view, normaliser, layers.gain, layers.colour_map);
        }
    }
    if (!style_draws_traces(style)) {
        return;
    }
    TracePaint paint;
    paint.style = style;
    paint.gain = layers.gain;
    paint.normaliser = normaliser;
    paint.fill_rgb = lobe_fill_colour(layers.colour_map, view.lobes_in_map_colour);
    // The traces read the full grid's values, so the limit on rows reaches them through this view
    // instead of through the trimmed grid used for the colours.
    const TraceView traces = section_trace_view(view, layers.shown_rows, layer_cols(layers), plot);
    if (raster) {
        draw_traces(*raster, layers.grid.values, traces, paint);
    } else {
        draw_traces(cr, layers.grid.values, traces, paint);
    }
}

float exaggeration(const ElementMapping& map) {
    // A horizontal scale of practically zero reports 1 instead of dividing; scales of 0.05 across
    // and 0.2 down give 4.
    return std::fabs(map.scale_x) <= 1e-6f ? 1.0f : map.scale_y / map.scale_x;
}

// Whether a renderer has anything to draw: a plot, a size, and a grid unless the structural
// display shows the model alone.
bool plot_layers_usable(const PlotLayers& layers, const ViewState& view, const PlotRect& plot) {
    if (layers.shown_rows < 1 || layer_cols(layers) < 1 || plot.width < 1 || plot.height < 1) {
        return false;
    }
    // The model can be shown without grid values, but the row and column counts above are still
    // required because the element mapping is built from the column count. Once the seismic view
    // is requested the model kind needs a grid as well.
    if (layers.kind == PlotLayers::Kind::model) {
        return layers.grid.values || !view.seismic_view_requested;
    }
    return layers.grid.values && layers.grid.size() > 0;
}

// The screen's path: the layers into a plot raster with white ground, copied into the window.
void render_plot_layers(cairo_t* cr, SectionScene& scene, const PlotRect& plot, const PlotLayers& layers) {
    if (!plot_layers_usable(layers, scene.view, plot)) {
        return;
    }
    RasterCanvas canvas;
    if (!open_canvas(canvas, plot)) {
        return;
    }
    // The layers go to the canvas's context, not the window's; the window is touched once, by the
    // copy that follows, so a canvas that cannot be opened leaves it as it was.
    draw_plot_layers(canvas.cr, &canvas.raster, scene, plot, layers);
    copy_canvas(cr, canvas, plot);
}

} // namespace

std::string missing_result_text(const std::string& path) {
    const std::string again = "run the seismic processing pipeline (Ctrl+R) to make it again.";
    // A grid beside a dimension file of another size comes as the refusal that names both.
    if (path.find(": holds ") != std::string::npos) {
        return "The result files do not match:\n" + path + "\n" + again;
    }
    return "The result file " + path + " is missing or incomplete:\n" + again;
}

AxisInputs section_axis_inputs(const SectionScene& scene, const PlotRect& plot, DisplayType type, int rows, int cols) {
    AxisInputs in;
    in.type = type;
    in.plot_left = plot.left;
    in.plot_top = plot.top;
    in.plot_width = plot.width;
    in.plot_height = plot.height;
    in.zoom = scene.view.zoom;
    in.pan_x = scene.view.pan_x;
    in.pan_y = scene.view.pan_y;
    in.rows = rows;
    in.cols = cols;
    in.DX = scene.params.DX;
    in.DT = scene.params.DT;
    in.min_x = scene.limits.min_structure_x;
    // This is the plain difference of the limits, without the floor that section_extent_m applies,
    // so it is 0 for a flat structure.
    in.structure_range = scene.limits.max_structure_y - scene.limits.min_structure_y;
    return in;
}

SectionPaint paint_main_window(cairo_t* cr, int width, int height, SectionScene& scene) {
    cairo_save(cr);
    // Without a seismic view the model is painted on grey, and a failed load shows no message
    // here; the caller can still read missing_file from the result.
    if (!scene.view.seismic_view_requested) {
        set_source_rgb_byte(cr, 220, 220, 220);
        cairo_paint(cr);
        cairo_restore(cr);
        return paint_section(cr, width, height, scene);
    }
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_restore(cr);
    if (scene.view.results_valid) {
        SectionPaint painted = paint_section(cr, width, height, scene);
        // Not drawn does not have to mean a missing file: a plot rectangle without area also ends
        // that way, with an empty missing_file, and leaves the window white.
        if (!painted.drawn && !painted.missing_file.empty()) {
            cairo_save(cr);
            cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
            draw_text(cr, missing_result_text(painted.missing_file), kDefaultFont, width / 2.0, height / 2.0,
                      HAlign::centre, VAlign::middle);
            cairo_restore(cr);
        }
        return painted;
    }
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    draw_text(cr, kNotProcessedText, kDefaultFont, width / 2.0, height / 2.0, HAlign::centre, VAlign::middle);
    cairo_restore(cr);
    return SectionPaint{};
}

PlotRect section_plot_rect(const SectionScene& scene, const LoadedSection& section, int width, int height) {
    return section_plot_rect(scene, section, compute_plot_rect(width, height));
}

PlotRect section_plot_rect(const SectionScene& scene, const LoadedSection& section, const PlotRect& fitted) {
    // The stack's vertical axis is time: it keeps the fitted scale.
    if (scene.view.plot_scale_mode != PlotScaleMode::true_scale || section.display_type == DisplayType::stack) {
        return fitted;
    }
    double width_m = 1.0, height_m = 1.0;
    // The element mapping's own measure of the section is used, and neither length can come back
    // as zero.
    section_extent_m(scene, static_cast<int>(section.grid.cols), width_m, height_m);
    return plot_scale(fitted, width_m, height_m, PlotScaleMode::true_scale).plot;
}

bool layer_legend_box(const PlotRect& plot, int width, double& x, double& box_width) {
    x = plot.left + plot.width + 20.0;
    // The box takes the space right of the plot less 20 and 8 pixels, so the margin must be at
    // least 68. A window 1000 wide with the plot ending at 780 gives x = 800 and a width of 192.
    // Both outputs are set even when the result is false.
    box_width = width - x - 8.0;
    return box_width >= 40.0 && plot.height >= 60;
}

SectionPaint paint_section(cairo_t* cr, int width, int height, SectionScene& scene) {
    SectionPaint painted;
    LoadedSection section;
    if (!load_section(scene, section)) {
        painted.missing_file = section.missing_file;
        return painted;
    }
    const DisplayType type = section.display_type;
    const bool structural = type == DisplayType::structural;

    // The rectangle and the placed flag are stored before the size test, so a caller can tell a
    // section without room from one that did not load.
    painted.plot = section_plot_rect(scene, section, width, height);
    painted.placed = true;
    const PlotRect& plot = painted.plot;
    if (plot.width <= 0 || plot.height <= 0) {
        return painted;
    }

    // Passing painted makes the frame hand back its ticks; the public draw_section_frame passes
    // null there.
    draw_frame(cr, scene, plot, type, section.shown_rows, static_cast<int>(section.grid.cols), &painted);
    // The distance axis's caption, left of its labels (the figures put it under the plot).
    cairo_save(cr);
    set_source_rgb_byte(cr, 30, 30, 30);
    draw_text(cr, "Distance (m)", kDefaultFont, plot.left - 8, plot.top - 7, HAlign::right, VAlign::bottom);
    cairo_restore(cr);
    // Pure wiggle and variable-area traces draw no colours: no colour bar then.
    const bool coloured = type == DisplayType::impedance || style_draws_raster(scene.view.trace_style);
    if (!structural && coloured) {
        // The saturation amplitude labels just the seismic bar. The impedance bar takes its labels
        // from gmin and gmax, so 0 is passed and not read.
        const float limit = type == DisplayType::impedance ? 0.0f : section_saturation_amplitude(scene, section);
        draw_colour_bar(cr, scene, plot, type, section.gmin, section.gmax, limit);
    }
    double legend_x = 0.0, legend_width = 0.0;
    // The legend stands in the margin where other displays have the colour bar; the two cannot
    // collide because the bar is never drawn for the structural display.
    if (structural && !scene.view.seismic_view_requested && layer_legend_box(plot, width, legend_x, legend_width)) {
        draw_layer_legend(cr, layer_legend_entries(scene.model, scene.view, true), legend_x, plot.top, legend_width,
                          plot.height);
    }
    render_plot_layers(cr, scene, plot, section_plot_layers(scene.view, section));
    painted.drawn = true;
    return painted;
}

PlotLayers section_plot_layers(const ViewState& view, const LoadedSection& section) {
    PlotLayers layers;
    layers.grid = section.grid;
    layers.shown_rows = section.shown_rows;
    layers.gain = static_cast<float>(view.gain);
    layers.colour_map = view.seismic_colour_map;
    layers.gmin = section.gmin;
    layers.gmax = section.gmax;
    const DisplayType type = section.display_type;
    // These two displays share one kind; what is drawn beneath the element shapes is decided later
    // from seismic_view_requested.
    if (type == DisplayType::structural || type == DisplayType::impedance) {
        layers.kind = PlotLayers::Kind::model;
        if (type == DisplayType::structural) {
            layers.gmin = layers.gmax = 0.0f;
        }
    } else if (is_depth_image(type) && view.curtain_enabled) {
        // A stack does not reach this branch even with the curtain enabled, because the model is
        // laid out in depth and the stack's vertical axis is time.
        layers.kind = PlotLayers::Kind::divided;
        layers.shutter = view.curtain_vertical;
        // The two directions keep separate positions in the view, so switching between them
        // returns each to where it was.
        layers.percent = view.curtain_vertical ? view.curtain_pos_v : view.curtain_pos_h;
    } else {
        layers.kind = PlotLayers::Kind::seismic;
    }
    return layers;
}

void draw_plot_layers(cairo_t* cr, PlotRaster* raster, SectionScene& scene, const PlotRect& plot,
                      const PlotLayers& layers) {
    const ViewState& view = scene.view;
    // One mapping serves the shapes, the exaggeration label and the inspected rings, which keeps
    // them aligned with each other.
    const ElementMapping map = element_mapping(scene, layer_cols(layers), plot);
    std::vector<ElementShape> shapes;
    MarkerRenderer markers = MarkerRenderer::model;
    int divider = -1; // pixel of the curtain or shutter line
    if (layers.kind == PlotLayers::Kind::model) {
        if (view.seismic_view_requested) {
            // The raster branch does not test the grid because render_plot_layers has already
            // refused a model without values when the seismic view is requested. The vector branch
            // makes its own test.
            if (raster) {
                ImpedanceGeometry geometry;
                geometry.DX = scene.params.DX;
                geometry.DZ = scene.params.DZ;
                geometry.structure_range = scene.limits.max_structure_y - scene.limits.min_structure_y;
                compute_impedance_raster(*raster, shown_grid(layers), layers.gmin, layers.gmax, geometry,
                                         raster_view(view));
            } else if (layers.grid.values) {
                draw_impedance_image(cr, scene, shown_grid(layers), layers.gmin, layers.gmax, plot);
            }
        }
        shapes = model_display_shapes(scene, map);
    } else {
        // The seismic layer is the ground for both remaining kinds, so it goes before the shapes
        // that are laid over it.
        draw_seismic_layer(cr, raster, scene, plot, layers);
        if (layers.kind == PlotLayers::Kind::seismic) {
            markers = MarkerRenderer::seismic;
            if (view.dem_overlay && is_depth_image(view.display_type)) {
                shapes = overlay_shapes(scene, map);
            }
        } else {
            markers = MarkerRenderer::curtain;
            const int p = std::clamp(layers.percent, 0, 100);
            // The percentage is taken of the height for a shutter and of the width for a curtain:
            // 25 percent of a plot 800 wide puts the divider at pixel 200.
            const int q = static_cast<int>(static_cast<float>(p) / 100.0f *
                                           static_cast<float>(layers.shutter ? plot.height : plot.width));
            shapes = divided_model_shapes(scene, map, layers.shutter, q);
            // At 0 and 100 percent the divider would lie on the plot's edge, so it stays at -1 and
            // no line is drawn, though the model shapes are still cut at q.
            if (p >= 1 && p <= 99) {
                divider = q;
            }
        }
    }
    if (raster) {
        // The shapes must be in the raster before the loupe is given it. The divider, markers,
        // label and rings come later and are not yet there at that point.
        draw_element_shapes(*raster, shapes);
        draw_loupe(cr, *raster, scene, plot);
    } else {
        draw_vector_shapes(cr, shapes, plot);
    }
    if (divider >= 0) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_set_line_width(cr, 2.0);
        if (layers.shutter) {
            // The shutter's line is horizontal and moves down the plot, the curtain's is vertical
            // and moves across it; both start at 0 because the context's origin is the plot
            // corner.
            cairo_move_to(cr, 0, divider);
            cairo_line_to(cr, plot.width, divider);
        } else {
            cairo_move_to(cr, divider, 0);
            cairo_line_to(cr, divider, plot.height);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // The well log's markers belong to the screen's interaction, not to a figure.
    if (raster) {
        draw_trace_markers(cr, scene, plot, layer_cols(layers), markers);
    }
    // The label compares metres across with metres down, so it is left out for the stack, whose
    // vertical axis is in milliseconds.
    if (layers.kind == PlotLayers::Kind::model || is_depth_image(view.display_type)) {
        draw_exaggeration_label(cr, plot, exaggeration(map), layers.label_font);
    }
    // The rings go last so that no other layer covers them, on screen and in vector output alike.
    draw_inspected_rings(cr, scene, map);
}

namespace {

// Fields not set here keep the defaults of PlotLayers, so a new field with a bearing on seismic
// drawing has to be considered here and in section_plot_layers.
PlotLayers seismic_layers(PlotLayers::Kind kind, GridView<float> grid, int shown_rows, float gain,
                          SeismicColourMap colour_map) {
    PlotLayers layers;
    layers.kind = kind;
    layers.grid = grid;
    layers.shown_rows = shown_rows;
    layers.gain = gain;
    layers.colour_map = colour_map;
    return layers;
}

PlotLayers divided_layers(GridView<float> grid, int shown_rows, float gain, SeismicColourMap colour_map, int percent,
                          bool shutter) {
    PlotLayers layers = seismic_layers(PlotLayers::Kind::divided, grid, shown_rows, gain, colour_map);
    layers.percent = percent;
    layers.shutter = shutter;
    return layers;
}

} // namespace

// This and the two functions after it draw a grid the caller already holds: no file is loaded and
// no frame is drawn. They paint by the screen's raster path, and gain and colour map come from the
// arguments instead of the view.
void render_seismic_section(cairo_t* cr, SectionScene& scene, GridView<float> grid, int shown_rows,
                            const PlotRect& plot, float gain, SeismicColourMap colour_map) {
    render_plot_layers(cr, scene, plot, seismic_layers(PlotLayers::Kind::seismic, grid, shown_rows, gain, colour_map));
}

void render_curtain_section(cairo_t* cr, SectionScene& scene, GridView<float> grid, int shown_rows,
                            const PlotRect& plot, float gain, SeismicColourMap colour_map, int percent) {
    render_plot_layers(cr, scene, plot, divided_layers(grid, shown_rows, gain, colour_map, percent, false));
}

void render_shutter_section(cairo_t* cr, SectionScene& scene, GridView<float> grid, int shown_rows,
                            const PlotRect& plot, float gain, SeismicColourMap colour_map, int percent) {
    render_plot_layers(cr, scene, plot, divided_layers(grid, shown_rows, gain, colour_map, percent, true));
}

void draw_exaggeration_label(cairo_t* cr, const PlotRect& plot, float value, const FontSpec& font) {
    // Every offset is multiplied by k, so the box grows with a figure's font and keeps its
    // proportions to the text.
    const double k = font.size / kDefaultFont.size; // 1 on screen
    // On screen a plot of 800 by 400 puts the text at (710, 370) in a box from (704, 366) to (789,
    // 390). A plot narrower than 95 or lower than 35 uses 5 on that axis, the value the other
    // formula reaches at the same limit, so the label does not jump.
    const double x = plot.width >= 95.0 * k ? plot.width - 90.0 * k : 5.0 * k;
    const double y = plot.height >= 35.0 * k ? plot.height - 30.0 * k : 5.0 * k;
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 200.0 / 255.0);
    cairo_rectangle(cr, x - 6.0 * k, y - 4.0 * k, 85.0 * k, 24.0 * k);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    draw_text(cr, format_text("VE: %.2fx", static_cast<double>(value)), font, x, y);
    cairo_restore(cr);
}

void draw_section_frame(cairo_t* cr, const SectionScene& scene, const PlotRect& plot, DisplayType display_type,
                        int rows, int cols, const FrameStyle& style) {
    draw_frame(cr, scene, plot, display_type, rows, cols, nullptr, style);
}

void draw_section_colour_bar(cairo_t* cr, const SectionScene& scene, const PlotRect& plot, DisplayType display_type,
                             float gmin, float gmax, float amplitude_limit, const char* caption,
                             const FrameStyle& style) {
    draw_colour_bar(cr, scene, plot, display_type, gmin, gmax, amplitude_limit, caption, style);
}

} // namespace tessik
