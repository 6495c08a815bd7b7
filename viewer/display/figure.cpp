// Figures: the section content drawn with cairo at the grid's own resolution, the display's frame
// and colour bar around it, and the PNG, SVG and PDF writers.
#include "viewer/display/figure.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include "viewer/display/colour_maps.h"
#include "viewer/display/draw_helpers.h"
#include "viewer/display/inspection.h"
#include "viewer/display/layer_legend.h"
#include "viewer/display/plot_raster.h"
#include "viewer/display/section_display.h"
#include "viewer/display/section_shapes.h"
#include "viewer/display/text_draw.h"
#include "viewer/display/well_log.h"

namespace {

// Also the base of a PNG sized in millimetres: 300 pixels per inch there means a drawing scale of
// 300 / 96 = 3.125.
constexpr double kPixelsPerInch = 96.0;     // figure pixels of a vector file
constexpr double kPointsPerInch = 72.0;
constexpr double kMmPerInch = 25.4;
// With the margins of compute_plot_rect, 320 x 140 leaves a plot of 40 x 40 pixels.
constexpr double kMinFigureWidth = 320.0;   // figure pixels: the frame's margins and a plot
constexpr double kMinFigureHeight = 140.0;
constexpr double kMaxPngSide = 30000.0;     // device pixels
constexpr int kMaxImageSide = 32767;        // cairo's largest image surface

const FontSpec kCaptionFont{"Arial", 18.0, true, true};

// A cairo image of the grid, one pixel per sample, pixel (c, r) = sample (r, c).
struct GridImage {
    // Owned by this object. It stays null when the grid is refused for its size, and may hold a
    // surface in an error state after a failed creation; the destructor releases that too.
    cairo_surface_t* surface = nullptr;
    GridImage() = default;
    // A copy would share the pointer and destroy the surface twice.
    GridImage(const GridImage&) = delete;
    GridImage& operator=(const GridImage&) = delete;
    ~GridImage() {
        if (surface) cairo_surface_destroy(surface);
    }
};

// colour maps one sample to 0x00RRGGBB and is called from several threads at once, so it must not
// change shared state. False means there is no usable image: a null or empty grid, a side beyond
// cairo's limit, or a failed allocation.
template <typename Colour>
bool build_grid_image(GridImage& image, const float* grid, int rows, int cols, const Colour& colour) {
    if (!grid || rows < 1 || cols < 1 || rows > kMaxImageSide || cols > kMaxImageSide) return false;
    image.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols, rows);
    if (cairo_surface_status(image.surface) != CAIRO_STATUS_SUCCESS) return false;
    unsigned char* data = cairo_image_surface_get_data(image.surface);
    // cairo chooses the row length in bytes and may pad it, so rows are addressed by the stride
    // and not by cols * 4.
    const int stride = cairo_image_surface_get_stride(image.surface);
    const int threads = paint_threads();
#pragma omp parallel for num_threads(threads) schedule(static)
    // Each row belongs to one thread and is written to its own part of the buffer, so the loop
    // needs no locking.
    for (int r = 0; r < rows; ++r) {
        // The product is formed in long because it can exceed an int: 32767 rows of 131068 bytes
        // are over 4 billion.
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<long>(r) * stride);
        const float* in = grid + static_cast<long>(r) * cols;
        for (int c = 0; c < cols; ++c) out[c] = colour(in[c]);
    }
    // cairo must be told that the pixels were changed behind its back, or it may go on using what
    // it knew of the surface before.
    cairo_surface_mark_dirty(image.surface);
    return true;
}

// Paints the grid image so that the centre of sample (r, c) lands where the screen raster puts
// the sample: pixel centre x0 + c * kx across, y0 + r * ky down (plot pixels). Each sample keeps
// its own colour over its cell: a smoothing filter would blend colours, not amplitudes, and on
// the diverging maps the white of a zero crossing between a red and a black sample would turn
// dark red. The viewer of a vector file is told the same (no interpolation).
void paint_grid_image(cairo_t* cr, const GridImage& image, double x0, double kx, double y0, double ky,
                      cairo_extend_t extend) {
    // A pattern matrix leads from the drawing to the image, the inverse of placing the image,
    // hence the divisions by kx and ky; neither may be zero.
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface);
    cairo_matrix_t m;
    // Pattern space from plot pixels: u = (x - x0) / kx + 0.5.
    cairo_matrix_init(&m, 1.0 / kx, 0.0, 0.0, 1.0 / ky, 0.5 - x0 / kx, 0.5 - y0 / ky);
    // With x0 = 10 and kx = 4, x = 10 gives u = 0.5, the centre of the first image pixel, and x =
    // 14 gives 1.5; sample 0 thus covers x from 8 to 12.
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // The extend mode decides what lies beyond the grid: NONE paints nothing there and leaves the
    // white ground, PAD repeats the edge samples.
    cairo_pattern_set_extend(pattern, extend);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    // The context holds its own reference while the pattern is its source, so this only gives up
    // ours.
    cairo_pattern_destroy(pattern);
}

// The seismic raster of displays 3 and 4: white outside the grid, as on screen.
void draw_seismic_image(cairo_t* cr, const LoadedSection& section, const PlotRect& plot, const ViewState& view,
                        float normaliser) {
    GridImage image;
    const float gain = static_cast<float>(view.gain);
    const int map = view.seismic_colour_map;
    // When no image can be built the function returns without painting, and the plot keeps its
    // white ground under the traces and elements.
    if (!build_grid_image(image, section.grid, section.shown_rows, section.cols, [&](float v) {
            return seismic_colour(normalise_amplitude(v, normaliser, gain), map);
        }))
        return;
    const TraceView t = section_trace_view(view, section.shown_rows, section.cols, plot);
    // The cell size is the distance between the first two traces, taken from the same mapping the
    // traces are drawn with, so raster and wiggles line up. A single trace has no neighbour, and
    // its cell takes the zoomed plot width, at least 1 pixel; the rows below are treated alike.
    const double kx = section.cols > 1 ? trace_pixel_x(t, 1) - trace_pixel_x(t, 0) : std::max(1.0f, (plot.width - 1) * view.zoom);
    const double ky = section.shown_rows > 1 ? sample_pixel_y(t, 1) - sample_pixel_y(t, 0) : std::max(1.0f, (plot.height - 1) * view.zoom);
    paint_grid_image(cr, image, trace_pixel_x(t, 0), kx, sample_pixel_y(t, 0), ky, CAIRO_EXTEND_NONE);
}

// The impedance raster of display 2: the last row and column reached where the screen reaches
// them, edge samples repeated beyond.
void draw_impedance_image(cairo_t* cr, const SectionScene& scene, const LoadedSection& section, const PlotRect& plot) {
    const ViewState& view = scene.view;
    const int rows = section.shown_rows, cols = section.cols;
    float span = section.gmax - section.gmin;
    // A grid of one constant value would divide by zero; with a span of 1 its samples all get the
    // colour of the low end.
    if (span <= 1e-5f) span = 1.0f;
    const float lo = section.gmin;
    GridImage image;
    if (!build_grid_image(image, section.grid, rows, cols, [&](float v) {
            float u = (v - lo) / span;
            // Only NaN differs from itself; such samples take the colour of the low end.
            if (!(u == u)) u = 0.0f;
            return impedance_colour(std::min(1.0f, std::max(0.0f, u)));
        }))
        return;
    const double range = scene.limits.max_structure_y - scene.limits.min_structure_y;
    // The samples span rows - 1 intervals: 501 rows at 4 m make 2000 m. Without a usable DZ the
    // grid is taken to fill the structure's height.
    double depth = (rows >= 2 && scene.params.DZ > 0.0) ? (rows - 1) * static_cast<double>(scene.params.DZ) : range;
    if (depth < 0.001) depth = range;
    // Two widths are needed: cols cells for the whole section, cols - 1 intervals from the first
    // column to the last. Their ratio makes kx equal den_x / cols.
    double full_width = cols * static_cast<double>(scene.params.DX);
    if (full_width < 0.001) full_width = 1.0;
    double last_width = (cols > 1 && scene.params.DX > 0.0) ? (cols - 1) * static_cast<double>(scene.params.DX) : full_width;
    if (last_width < 0.001) last_width = full_width;
    // The floor of 1 keeps the cell sizes above zero for a plot one pixel high or wide, since
    // paint_grid_image divides by them.
    const double den_y = std::max(1.0, (plot.height - 1.0) * view.zoom);
    const double den_x = std::max(1.0, (plot.width - 1.0) * view.zoom);
    const double depth_ratio = range / depth, width_ratio = full_width / last_width;
    // With 501 rows over 2000 m, a structure of 1800 m and den_y = 600, ky is 600 / (0.9 * 500) =
    // 1.33: sample 450, at 1800 m, lands on the bottom edge and deeper rows fall outside the clip.
    const double ky = rows > 1 && depth_ratio > 0.0 ? den_y / (depth_ratio * (rows - 1)) : den_y;
    const double kx = cols > 1 && width_ratio > 0.0 ? den_x / (width_ratio * (cols - 1)) : den_x;
    // The half pixel puts sample (0, 0) on the centre of the first plot pixel. The last column's
    // centre ends one cell short of the right edge, and PAD fills the rest of that strip.
    paint_grid_image(cr, image, view.pan_x + 0.5, kx, view.pan_y + 0.5, ky, CAIRO_EXTEND_PAD);
}

// Elements in device space for an SVG figure, which writes them as ellipse elements: cairo's
// own output (a fill and a stroke path of four curves each) would make a structural figure some
// 8 MB. The shapes take the place of a marker that cairo draws where they belong in the
// drawing order.
struct RecordedShapes {
    std::vector<ElementShape> shapes;  // centres and radii in device units
    double line_width = 1.0;           // device units
    double clip[4] = {0.0, 0.0, 0.0, 0.0}; // the plot in device units: left, top, right, bottom
    bool placed = false;               // the marker is drawn (once per figure)
};

// cairo tells user data keys apart by address, so the content is irrelevant, but write_figure and
// draw_shapes must use this same object.
const cairo_user_data_key_t kShapeRecorderKey{};
// The marker's colour must match kMarkerFill, which is searched for as text: 1/255 is 0.392157%.
// Change the two together, otherwise the elements are not put in the marker's place. Nothing else
// in the figure should be filled in this colour.
constexpr double kMarkerRgb[3] = {1.0 / 255.0, 2.0 / 255.0, 3.0 / 255.0};
constexpr const char* kMarkerFill = "rgb(0.392157%,0.784314%,1.176471%)"; // as cairo writes it

// Elements as filled ellipses with a 1-pixel black outline at the same alpha, as on screen.
void draw_shapes(cairo_t* cr, const std::vector<ElementShape>& shapes, const PlotRect& plot) {
    // Null unless write_figure attached a recorder, which it does for SVG only; PNG and PDF go on
    // to the cairo drawing below.
    auto* recorder = static_cast<RecordedShapes*>(cairo_get_user_data(cr, &kShapeRecorderKey));
    if (recorder && !recorder->placed) {
        double unit = 1.0, zero = 0.0;
        // A distance ignores the translation and gives the scale alone, 0.75 device units per plot
        // pixel in an SVG figure. One factor serves both axes because the canvas is scaled equally
        // in x and y.
        cairo_user_to_device_distance(cr, &unit, &zero);
        recorder->line_width = unit;
        double left = 0.0, top = 0.0, right = plot.width, bottom = plot.height;
        // Corners are positions, so here the plot's translation counts as well as the scale.
        cairo_user_to_device(cr, &left, &top);
        cairo_user_to_device(cr, &right, &bottom);
        recorder->clip[0] = left;
        recorder->clip[1] = top;
        recorder->clip[2] = right;
        recorder->clip[3] = bottom;
        for (const ElementShape& s : shapes) {
            // Elements wholly outside the plot would not be seen and would only lengthen the file.
            // The extra pixel leaves room for the outline; elements that cross the edge are kept
            // and cut by the clip path.
            if (s.cx + s.rx + 1.0f < 0.0f || s.cx - s.rx - 1.0f > static_cast<float>(plot.width) ||
                s.cy + s.ry + 1.0f < 0.0f || s.cy - s.ry - 1.0f > static_cast<float>(plot.height))
                continue;
            double x = s.cx, y = s.cy;
            cairo_user_to_device(cr, &x, &y);
            // The copy keeps the colour; only the centre and radii change units.
            ElementShape d = s;
            d.cx = static_cast<float>(x);
            d.cy = static_cast<float>(y);
            d.rx = static_cast<float>(s.rx * unit);
            d.ry = static_cast<float>(s.ry * unit);
            recorder->shapes.push_back(d);
        }
        cairo_save(cr);
        // The marker is drawn even when no element was recorded; place_svg_shapes then replaces it
        // by an empty group, so it does not show in the figure.
        cairo_rectangle(cr, 0.0, 0.0, 1.0, 1.0);
        cairo_set_source_rgb(cr, kMarkerRgb[0], kMarkerRgb[1], kMarkerRgb[2]);
        cairo_fill(cr);
        cairo_restore(cr);
        recorder->placed = true;
        return;
    }
    cairo_save(cr);
    cairo_set_line_width(cr, 1.0);
    for (const ElementShape& s : shapes) {
        if (s.cx + s.rx + 1.0f < 0.0f || s.cx - s.rx - 1.0f > static_cast<float>(plot.width) ||
            s.cy + s.ry + 1.0f < 0.0f || s.cy - s.ry - 1.0f > static_cast<float>(plot.height))
            continue;
        // Clears the path and its current point, from which cairo would draw a joining line to an
        // arc.
        cairo_new_path(cr);
        add_ellipse(cr, s.cx - s.rx, s.cy - s.ry, 2.0 * s.rx, 2.0 * s.ry);
        set_source_argb(cr, s.argb);
        // The path must survive the fill because the stroke below uses it again; the stroke then
        // clears it.
        cairo_fill_preserve(cr);
        // The top byte of argb is the alpha: 0x80 gives 128 / 255 = 0.502 for fill and outline
        // alike.
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, static_cast<double>(s.argb >> 24) / 255.0);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Vertical over horizontal scale: 0.576 and 0.288 pixels per metre give 2. A horizontal scale near
// zero counts as no exaggeration instead of being divided by.
float exaggeration_of(const ElementMapping& map) {
    return std::fabs(map.scale_x) <= 1e-6f ? 1.0f : map.scale_y / map.scale_x;
}

// The plot's content in plot pixels, in the screen renderers' order: raster, traces, elements,
// curtain divider, trace markers, exaggeration label, inspected-element rings.
void draw_plot_content(cairo_t* cr, SectionScene& scene, const LoadedSection& section, const PlotRect& plot) {
    const ViewState& view = scene.view;
    const DisplayType display = section.display_type;
    const ElementMapping map = element_mapping(scene, section.cols, plot);
    const std::vector<ElementShape> shapes = section_element_shapes(scene, map, display, plot);
    // Both ways out of this function must restore this state, or the clip and translation would
    // stay in force for the frame, legend and caption that draw_figure adds.
    cairo_save(cr);
    // The clip rectangle is set before the translation and so is in figure pixels; afterwards (0,
    // 0) is the plot's corner, the origin that element_to_pixel works from.
    cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
    cairo_clip(cr);
    cairo_translate(cr, plot.left, plot.top);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);

    // The model and impedance displays have neither traces nor a curtain and finish here. The
    // impedance raster goes below the elements and needs a grid; without one the elements stand on
    // white.
    if (!(display == DisplayType::stack || display == DisplayType::migrated)) {
        if (view.seismic_view_requested && section.grid) draw_impedance_image(cr, scene, section, plot);
        draw_shapes(cr, shapes, plot);
        draw_trace_markers(cr, scene, plot, section.cols, MarkerRenderer::model);
        draw_exaggeration_label(cr, plot, exaggeration_of(map));
        draw_inspected_rings(cr, scene, map);
        cairo_restore(cr);
        return;
    }

    // Raster and traces share one normaliser, so a sample's colour and its deflection refer to the
    // same amplitude; draw_figure asks for it again to label the colour bar.
    const float normaliser = section_raster_normaliser(scene, section);
    if (style_draws_raster(view.trace_style)) draw_seismic_image(cr, section, plot, view, normaliser);
    TracePaint paint;
    paint.style = view.trace_style;
    paint.gain = static_cast<float>(view.gain);
    paint.normaliser = normaliser;
    paint.fill_rgb = lobe_fill_colour(view.seismic_colour_map, view.lobes_in_map_colour);
    draw_traces(cr, section.grid, section_trace_view(view, section.shown_rows, section.cols, plot), paint);

    draw_shapes(cr, shapes, plot);
    // The curtain belongs to the migrated display; on a stack the setting is ignored.
    const bool divided = display == DisplayType::migrated && view.curtain_enabled;
    MarkerRenderer renderer = MarkerRenderer::seismic;
    if (divided) {
        const bool shutter = view.curtain_vertical;
        const int p = std::clamp(shutter ? view.curtain_pos_v : view.curtain_pos_h, 0, 100);
        const int q = curtain_divider_px(view, plot);
        // At 0 or 100 percent one side of the curtain is empty and no line is drawn, though the
        // markers still follow the curtain's renderer.
        if (p >= 1 && p <= 99) {
            cairo_save(cr);
            cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
            cairo_set_line_width(cr, 2.0);
            // The shutter is divided by a horizontal line at height q, the other curtain by an
            // upright line at x = q.
            if (shutter) {
                cairo_move_to(cr, 0, q);
                cairo_line_to(cr, plot.width, q);
            } else {
                cairo_move_to(cr, q, 0);
                cairo_line_to(cr, q, plot.height);
            }
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        renderer = MarkerRenderer::curtain;
    }
    draw_trace_markers(cr, scene, plot, section.cols, renderer);
    if (display == DisplayType::migrated) draw_exaggeration_label(cr, plot, exaggeration_of(map));
    draw_inspected_rings(cr, scene, map);
    cairo_restore(cr);
}

// The result includes the dot: "a/Fig.PNG" gives ".png". A dot before the last slash belongs to a
// directory, so "run.1/fig" has no extension and gives an empty string.
std::string lower_extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot);
    // tolower is undefined for negative values, which a plain char can have for bytes beyond
    // ASCII.
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext;
}

void escape_xml(std::string& out, const std::string& text) {
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Bytes of multi-byte UTF-8 characters pass through unchanged.
        default: out += ch;
        }
    }
}

// The recorded texts as SVG text elements.
std::string svg_text_elements(const std::vector<RecordedText>& texts) {
    std::string out = "<g id=\"figure-text\">\n";
    for (const RecordedText& t : texts) {
        // The viewer aligns the text at its anchor, so a centred or right-aligned text stays in
        // place even when another font of a different width is substituted.
        const char* anchor = t.align == HAlign::left ? "start" : (t.align == HAlign::right ? "end" : "middle");
        out += format_text("<text x=\"%.2f\" y=\"%.2f\" font-family=\"%s\" font-size=\"%.2f\"%s text-anchor=\"%s\" "
                           "fill=\"#%06X\"",
                           t.x, t.y, t.family == "Sans" ? "sans-serif" : t.family.c_str(), t.size,
                           t.bold ? " font-weight=\"bold\"" : "", anchor, static_cast<unsigned>(t.rgb));
        if (t.alpha < 1.0) out += format_text(" fill-opacity=\"%.3f\"", t.alpha);
        // The rotation turns about the text's own anchor, so x and y hold for upright and turned
        // texts alike.
        if (std::fabs(t.angle_degrees) > 1e-6)
            out += format_text(" transform=\"rotate(%.2f %.2f %.2f)\"", t.angle_degrees, t.x, t.y);
        out += ">";
        escape_xml(out, t.text);
        out += "</text>\n";
    }
    out += "</g>\n";
    return out;
}

// The recorded elements as SVG ellipses, one style class per colour.
std::string svg_shape_elements(const RecordedShapes& recorded) {
    std::vector<std::uint32_t> colours;
    std::string body;
    for (const ElementShape& s : recorded.shapes) {
        // A colour's position in the list, in order of first appearance, is its class number: the
        // first colour becomes e0, the next new one e1. A new colour gets k equal to the old size,
        // which is its index once pushed.
        std::size_t k = std::find(colours.begin(), colours.end(), s.argb) - colours.begin();
        if (k == colours.size()) colours.push_back(s.argb);
        body += format_text("<ellipse class=\"e%zu\" cx=\"%.1f\" cy=\"%.1f\" rx=\"%.2f\" ry=\"%.2f\"/>\n", k,
                            static_cast<double>(s.cx), static_cast<double>(s.cy), static_cast<double>(s.rx),
                            static_cast<double>(s.ry));
    }
    const double* c = recorded.clip;
    // The group brings its own clip path, since elements crossing the plot's edge were recorded
    // whole and nothing else is sure to cut them when the group goes to the end of the document.
    std::string out = format_text("<clipPath id=\"figure-plot\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
                                  "height=\"%.2f\"/></clipPath>\n",
                                  c[0], c[1], c[2] - c[0], c[3] - c[1]);
    out += "<g id=\"figure-elements\" clip-path=\"url(#figure-plot)\">\n<style type=\"text/css\">\n";
    for (std::size_t k = 0; k < colours.size(); ++k) {
        // Fill and outline share the element's alpha, as in draw_shapes.
        const double a = static_cast<double>(colours[k] >> 24) / 255.0;
        out += format_text(".e%zu{fill:#%06X;fill-opacity:%.3f;stroke:#000000;stroke-opacity:%.3f;stroke-width:%.3f}\n",
                           k, static_cast<unsigned>(colours[k] & 0x00FFFFFFu), a, a, recorded.line_width);
    }
    // The style rules come before the ellipses but are complete only after the loop over the
    // elements, which is why those were collected in body first.
    out += "</style>\n" + body + "</g>\n";
    return out;
}

// Puts the elements where cairo drew their marker (a path filled in the marker colour), or at
// the end of the drawing when the marker is not found.
void place_svg_shapes(std::string& document, const RecordedShapes& recorded) {
    // Without a marker draw_shapes never reached its recording branch, so there is nothing to
    // insert.
    if (!recorded.placed) return;
    const std::string shapes = svg_shape_elements(recorded);
    const std::size_t fill = document.find(kMarkerFill);
    if (fill != std::string::npos) {
        // The fill colour is an attribute inside the marker's element: the search goes back to its
        // opening and forward to its end, and the 2 added below takes in the closing characters.
        const std::size_t start = document.rfind("<path", fill);
        const std::size_t end = document.find("/>", fill);
        if (start != std::string::npos && end != std::string::npos) {
            document.replace(start, end + 2 - start, shapes);
            return;
        }
    }
    const std::size_t end = document.rfind("</svg>");
    if (end != std::string::npos) document.insert(end, shapes);
}

// cairo hands the document over in pieces, so the string is complete only after
// cairo_surface_finish.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A short write, such as on a full disk, is reported to cairo, which passes it on as the status
// that write_figure checks.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

// An errno of 0 would read as success, so a failure without a system reason gets a plain text.
std::string system_reason(int error) { return error ? std::strerror(error) : "write error"; }

} // namespace

// format is left as it was when the extension is not one of the three.
bool figure_format_of(const std::string& path, FigureFormat& format) {
    const std::string ext = lower_extension(path);
    if (ext == ".png") format = FigureFormat::png;
    else if (ext == ".svg") format = FigureFormat::svg;
    else if (ext == ".pdf") format = FigureFormat::pdf;
    else return false;
    return true;
}

// Turns the requested size into device units, the drawing scale, and the size in figure pixels
// that draw_figure lays out in. Returns an empty string on success; on an error canvas is left
// unchanged.
std::string figure_canvas(const FigureSize& size, FigureFormat format, FigureCanvas& canvas) {
    // NaN passes comparisons such as width <= 0 as false, so finiteness has to be tested by
    // itself.
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0.0 || size.height <= 0.0)
        return format_text("The figure size %g x %g is not usable: both sides must be positive", size.width, size.height);
    const bool png = format == FigureFormat::png;
    // The resolution matters for a PNG in millimetres only; in other cases its value is not looked
    // at.
    if (png && size.millimetres && (!std::isfinite(size.resolution) || size.resolution < 10.0 || size.resolution > 2400.0))
        return format_text("The figure resolution %g is not usable: give 10 to 2400 pixels per inch", size.resolution);
    FigureCanvas c;
    if (png) {
        // 170 mm at 300 per inch become 2008 device pixels at scale 3.125, or about 643 figure
        // pixels. Raising the resolution adds pixels but keeps text and lines at the same size on
        // paper. A PNG given in pixels is drawn at scale 1.
        c.device_scale = size.millimetres ? size.resolution / kPixelsPerInch : 1.0;
        const double per_unit = size.millimetres ? size.resolution / kMmPerInch : 1.0;
        c.device_width = std::round(size.width * per_unit);
        c.device_height = std::round(size.height * per_unit);
        // The bound stays below cairo's image limit and keeps the later conversion to int in
        // range. At the full 30000 x 30000 the image would take 3.6 GB.
        if (c.device_width > kMaxPngSide || c.device_height > kMaxPngSide)
            return format_text("The figure of %.0f x %.0f pixels is too large (at most %.0f a side)", c.device_width,
                               c.device_height, kMaxPngSide);
    } else {
        // Vector surfaces are measured in points: 1600 figure pixels become 1200 points at scale
        // 0.75, and 170 mm become 481.9 points.
        c.device_scale = kPointsPerInch / kPixelsPerInch;
        const double per_unit = size.millimetres ? kPointsPerInch / kMmPerInch : c.device_scale;
        c.device_width = size.width * per_unit;
        c.device_height = size.height * per_unit;
    }
    c.width = c.device_width / c.device_scale;
    c.height = c.device_height / c.device_scale;
    // The minimum applies to figure pixels, not device pixels: a PNG 1000 pixels wide at 600 per
    // inch has scale 6.25 and only 160 figure pixels, and is refused.
    if (c.width < kMinFigureWidth || c.height < kMinFigureHeight)
        return format_text("The figure is too small for its frame: it needs at least %.0f x %.0f pixels at %.0f per inch",
                           kMinFigureWidth, kMinFigureHeight, png ? kPixelsPerInch * c.device_scale : kPixelsPerInch);
    canvas = c;
    return std::string();
}

// Draws in figure pixels on a context that the caller has scaled. False means no section could be
// drawn; the checks come before the first stroke, so cr is then still untouched.
bool draw_figure(cairo_t* cr, double width, double height, SectionScene& scene, const FigureOptions& options) {
    // Stale results show the notice on screen, not a section.
    if (scene.view.seismic_view_requested && !scene.view.results_valid) return false;
    LoadedSection section;
    if (!load_section(scene, section)) return false;
    const ViewState& view = scene.view;
    const DisplayType display = section.display_type;
    // The layout works in whole pixels, so a width of 642.9 is laid out as 642.
    const PlotRect plot = section_plot_rect(scene, section, static_cast<int>(width), static_cast<int>(height));
    if (plot.width < 1 || plot.height < 1) return false;

    // A new RGB24 image starts black; this white ground covers the margins as well as the plot.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_restore(cr);

    // The content comes first because it paints the whole plot rectangle white and would wipe out
    // frame lines lying on its edge.
    draw_plot_content(cr, scene, section, plot);
    draw_section_frame(cr, scene, plot, display, section.shown_rows, section.cols);
    double legend_x = 0.0, legend_width = 0.0;
    if (display == DisplayType::impedance) {
        draw_section_colour_bar(cr, scene, plot, display, section.gmin, section.gmax, 0.0f,
                                "Impedance (kg/m\u00B2s)");
    } else if (display == DisplayType::stack || display == DisplayType::migrated) {
        // Colours saturate at normaliser / gain: the bar's ends are that amplitude.
        const float gain = static_cast<float>(view.gain);
        const float normaliser = section_raster_normaliser(scene, section);
        // With a normaliser of 2 and a gain of 4 the bar ends at 0.5. A gain of zero or less
        // cannot be divided by sensibly, and the normaliser itself is shown.
        const float limit = gain > 0.0f ? normaliser / gain : normaliser;
        draw_section_colour_bar(cr, scene, plot, display, section.gmin, section.gmax, limit, "Amplitude (relative)");
    } else if (options.legend && layer_legend_box(plot, static_cast<int>(width), legend_x, legend_width)) {
        // The legend takes the place of the colour bar on the model display, when it is asked for
        // and layer_legend_box accepts the width; that call comes last in the condition and
        // supplies legend_x and legend_width.
        draw_layer_legend(cr, layer_legend_entries(scene.model, view, !view.seismic_view_requested), legend_x,
                          plot.top, legend_width, plot.height);
    }
    cairo_save(cr);
    set_source_rgb_byte(cr, 30, 30, 30);
    draw_text(cr, "Distance (m)", kCaptionFont, plot.left + plot.width / 2.0, plot.top + plot.height + 8.0,
              HAlign::centre, VAlign::top);
    cairo_restore(cr);
    return true;
}

// The scale lets draw_figure work in figure pixels whatever the device. The context is destroyed
// here, before the caller finishes or writes the surface, which remains the caller's.
bool draw_figure_on(cairo_surface_t* surface, const FigureCanvas& canvas, SectionScene& scene,
                    const FigureOptions& options) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, canvas.device_scale, canvas.device_scale);
    const bool drawn = draw_figure(cr, canvas.width, canvas.height, scene, options);
    cairo_destroy(cr);
    return drawn;
}

// Returns an empty string on success, else a message for the user. Name and size are checked
// before a file is opened, so a refused request leaves nothing on disk.
std::string write_figure(const std::string& path, const FigureSize& size, SectionScene& scene,
                         const FigureOptions& options) {
    FigureFormat format = FigureFormat::png;
    if (!figure_format_of(path, format))
        return "The figure file name must end in .png, .svg or .pdf: " + path;
    FigureCanvas canvas;
    const std::string size_error = figure_canvas(size, format, canvas);
    if (!size_error.empty()) return size_error;

    // The figure is written beside its destination and renamed at the end, so an existing figure
    // at path survives a failed attempt. Being in the same directory keeps the rename within one
    // file system.
    const std::string partial = path + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return "Cannot write the figure " + path + ": " + system_reason(errno);
    bool drawn = false;
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (format == FigureFormat::png) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(canvas.device_width),
                                                              static_cast<int>(canvas.device_height));
        // A large image may fail to allocate; cairo then returns a surface in an error state, not
        // null, so the status has to be asked for before drawing.
        status = cairo_surface_status(surface);
        if (status == CAIRO_STATUS_SUCCESS) {
            drawn = draw_figure_on(surface, canvas, scene, options);
            if (drawn) status = cairo_surface_write_to_png_stream(surface, write_to_file, file);
        }
        cairo_surface_destroy(surface);
    } else if (format == FigureFormat::pdf) {
        cairo_surface_t* surface =
            cairo_pdf_surface_create_for_stream(write_to_file, file, canvas.device_width, canvas.device_height);
        drawn = draw_figure_on(surface, canvas, scene, options);
        // Finishing writes the rest of the PDF through write_to_file, so it must happen while the
        // file is open, and the status counts only after it.
        cairo_surface_finish(surface);
        status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
    } else {
        // Text goes in as text elements, not as cairo's glyph outlines: recorded while drawing, added
        // to the document at its end.
        std::string document;
        // The context keeps pointers to texts and shapes while it draws, so both must outlive it.
        std::vector<RecordedText> texts;
        RecordedShapes shapes;
        cairo_surface_t* surface =
            cairo_svg_surface_create_for_stream(append_to_string, &document, canvas.device_width, canvas.device_height);
        cairo_t* cr = cairo_create(surface);
        record_text_on(cr, &texts);
        // No destroy function is given, because the recorder is a local variable and not cairo's
        // to free.
        cairo_set_user_data(cr, &kShapeRecorderKey, &shapes, nullptr);
        cairo_scale(cr, canvas.device_scale, canvas.device_scale);
        // draw_figure is called directly here: draw_figure_on would create a context of its own,
        // without the recorders attached above.
        drawn = draw_figure(cr, canvas.width, canvas.height, scene, options);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        const std::size_t end = document.rfind("</svg>");
        if (status == CAIRO_STATUS_SUCCESS && end != std::string::npos) {
            // The texts go to the end of the document and so lie over the drawing, while the
            // elements take the marker's place further up.
            document.insert(end, svg_text_elements(texts));
            place_svg_shapes(document, shapes);
            if (std::fwrite(document.data(), 1, document.size(), file) != document.size())
                status = CAIRO_STATUS_WRITE_ERROR;
        } else if (status == CAIRO_STATUS_SUCCESS) {
            // A document without its closing tag is incomplete and is reported like a failed
            // write.
            status = CAIRO_STATUS_WRITE_ERROR;
        }
    }
    // errno is saved at once because fclose may overwrite it.
    const int write_errno = errno;
    // Closing flushes the buffered rest, so a full disk may show only here; its result counts as
    // much as the writes before it.
    const bool closed = std::fclose(file) == 0;
    std::string error;
    // The rename is the last link of this chain and runs only when the drawing, the writing and
    // the closing have succeeded.
    if (!drawn) error = "The display has nothing to draw: the figure " + path + " was not written";
    else if (status != CAIRO_STATUS_SUCCESS || !closed)
        error = "Cannot write the figure " + path + ": " +
                (status == CAIRO_STATUS_WRITE_ERROR || !closed ? system_reason(write_errno)
                                                               : std::string(cairo_status_to_string(status)));
    else if (std::rename(partial.c_str(), path.c_str()) != 0)
        error = "Cannot write the figure " + path + ": " + system_reason(errno);
    // After a success the partial name no longer exists; after an error the incomplete file is
    // removed.
    if (!error.empty()) std::remove(partial.c_str());
    return error;
}
