// Figures: the section content drawn with cairo at the grid's own resolution, the display's frame
// and colour bar around it, and the PNG, SVG and PDF writers.
#include "render/figure.h"

#include "exchange/text_util.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include "render/colour_maps.h"
#include "render/draw_helpers.h"
#include "render/inspection.h"
#include "render/layer_legend.h"
#include "render/plot_raster.h"
#include "render/section_display.h"
#include "render/section_shapes.h"
#include "render/text_draw.h"
#include "render/vector_plot.h"

namespace tessik {

namespace {

// Draws the section as a figure of a chosen size and writes it to disk. Layout is done in figure
// pixels, 96 to the inch; figure_canvas works out the scale from these to the device units of the
// format, so one drawing routine serves PNG, SVG and PDF. write_figure checks name and size, draws
// into a partial file and renames it once everything has succeeded. For SVG, texts and elements
// are recorded during drawing and spliced into the finished document. A refusal to draw is
// explained afterwards by figure_blocker.
constexpr double kPixelsPerInch = 96.0; // figure pixels of a vector file
constexpr double kPointsPerInch = 72.0;
constexpr double kMmPerInch = 25.4;
// 320 figure pixels are 84.7 mm, so a column of 85 mm just passes.
constexpr double kMinFigureWidth = 320.0; // figure pixels: the frame's margins and a plot
constexpr double kMinFigureHeight = 140.0;
// Below the 32767 pixels a side at which cairo image surfaces stop.
constexpr double kMaxPngSide = 30000.0; // device pixels

const FontSpec kCaptionFont{"Arial", 18.0, true, true};

// The plot's content in plot pixels on white, through the screen's renderer as vector content.
void draw_plot_content(cairo_t* cr, SectionScene& scene, const PlotLayers& layers, const PlotRect& plot) {
    cairo_save(cr);
    // The clip is set in figure coordinates before the origin moves to the plot corner; it also
    // confines the white paint below to the plot.
    cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
    cairo_clip(cr);
    cairo_translate(cr, plot.left, plot.top);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    draw_plot_layers(cr, nullptr, scene, plot, layers);
    cairo_restore(cr);
}

std::string lower_extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "out.v2/figure" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    std::string ext = path.substr(dot);
    for (char& ch : ext) {
        // tolower is undefined for negative values, which a plain char of a non-ASCII name can
        // have.
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return ext;
}

// The recorded texts as SVG text elements.
std::string svg_text_elements(const std::vector<RecordedText>& texts) {
    std::string out = "<g id=\"figure-text\">\n";
    for (const RecordedText& t : texts) {
        // The anchor lets the SVG viewer align the text by its own font metrics, so a substituted
        // font still starts, centres or ends at x.
        const char* anchor = t.align == HAlign::left ? "start" : (t.align == HAlign::right ? "end" : "middle");
        out += format_text(
            "<text x=\"%.2f\" y=\"%.2f\" font-family=\"%s\" font-size=\"%.2f\"%s text-anchor=\"%s\" "
            "fill=\"#%06X\"",
            t.x, t.y, t.family == "Sans" ? "sans-serif" : t.family.c_str(), t.size,
            t.bold ? " font-weight=\"bold\"" : "", anchor, static_cast<unsigned>(t.rgb));
        if (t.alpha < 1.0) {
            out += format_text(" fill-opacity=\"%.3f\"", t.alpha);
        }
        // The rotation turns about the text's own anchor point, so x and y keep their meaning.
        if (std::fabs(t.angle_degrees) > 1e-6) {
            out += format_text(" transform=\"rotate(%.2f %.2f %.2f)\"", t.angle_degrees, t.x, t.y);
        }
        out += ">";
        // Layer names or captions may hold characters such as & or <, which would break the
        // document if written raw.
        append_xml_escaped(out, t.text);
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
        // The position of a colour in the list is its class number. The search is linear, which
        // suits a palette of few colours shared by many elements. Shapes stay in drawing order, so
        // later ones still cover earlier ones.
        std::size_t k = std::find(colours.begin(), colours.end(), s.argb) - colours.begin();
        if (k == colours.size()) {
            colours.push_back(s.argb);
        }
        body += format_text("<ellipse class=\"e%zu\" cx=\"%.1f\" cy=\"%.1f\" rx=\"%.2f\" ry=\"%.2f\"/>\n", k,
                            static_cast<double>(s.cx), static_cast<double>(s.cy), static_cast<double>(s.rx),
                            static_cast<double>(s.ry));
    }
    // The clip holds two corners, x0, y0, x1, y1, whereas SVG wants a width and a height. The clip
    // path is needed because the spliced elements no longer pass through cairo's own clip.
    const double* c = recorded.clip;
    std::string out = format_text(
        "<clipPath id=\"figure-plot\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
        "height=\"%.2f\"/></clipPath>\n",
        c[0], c[1], c[2] - c[0], c[3] - c[1]);
    out += "<g id=\"figure-elements\" clip-path=\"url(#figure-plot)\">\n<style type=\"text/css\">\n";
    for (std::size_t k = 0; k < colours.size(); ++k) {
        // Fill and outline share the element's alpha: 0x80336699 gives fill #336699 with both
        // opacities at 0.502.
        const double a = static_cast<double>(colours[k] >> 24) / 255.0;
        out += format_text(".e%zu{fill:#%06X;fill-opacity:%.3f;stroke:#000000;stroke-opacity:%.3f;stroke-width:%.3f}\n",
                           k, static_cast<unsigned>(colours[k] & 0x00FFFFFFu), a, a, recorded.line_width);
    }
    // The body was built first because the colour classes are only known after all shapes have
    // been seen; the style block still goes ahead of it.
    out += "</style>\n" + body + "</g>\n";
    return out;
}

// Puts the elements where cairo drew their marker (a path filled in the marker colour), or at
// the end of the drawing when the marker is not found.
void place_svg_shapes(std::string& document, const RecordedShapes& recorded) {
    if (!recorded.placed) {
        return;
    }
    const std::string shapes = svg_shape_elements(recorded);
    const std::size_t fill = document.find(kShapeMarkerFill);
    if (fill != std::string::npos) {
        // From the marker colour the search goes back to the start of its path element and forward
        // to its end; the whole element, including the two characters of the closing mark, gives
        // way to the shapes. They thus keep their place in the painting order, above what was
        // drawn before the marker and below what came after.
        const std::size_t start = document.rfind("<path", fill);
        const std::size_t end = document.find("/>", fill);
        if (start != std::string::npos && end != std::string::npos) {
            document.replace(start, end + 2 - start, shapes);
            return;
        }
    }
    const std::size_t end = document.rfind("</svg>");
    if (end != std::string::npos) {
        document.insert(end, shapes);
    }
}

// Cairo stream callback; closure must be the std::string that collects the output and must live
// until the surface is finished.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// CRC-32 of a PNG chunk's type and data (the polynomial of ISO 3309, reflected).
std::uint32_t png_crc(const unsigned char* data, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

// PNG stores its integers with the highest byte first: 9 becomes 00 00 00 09 on any machine.
void append_be32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((v >> shift) & 0xFFu);
    }
}

} // namespace

// Inserts a pHYs chunk straight after the header chunk, since PNG requires it before the image
// data. Input that does not start like a PNG, or a resolution that is zero, negative or NaN,
// returns the data unchanged.
std::string with_png_resolution(const std::string& png, double pixels_per_inch) {
    // Signature (8 bytes) and the IHDR chunk (4 + 4 + 13 + 4 bytes) come first.
    constexpr std::size_t kAfterHeader = 8 + 25;
    if (png.size() < kAfterHeader || png.compare(12, 4, "IHDR") != 0 || !(pixels_per_inch > 0.0)) {
        return png;
    }
    // PNG counts pixels per metre in whole numbers: 300 per inch becomes 11811, 96 per inch
    // becomes 3780.
    const auto per_metre = static_cast<std::uint32_t>(std::lround(pixels_per_inch / 0.0254));
    std::string chunk;
    // The length counts the data alone: two resolutions of 4 bytes and the unit byte, without type
    // and checksum.
    append_be32(chunk, 9);
    chunk += "pHYs";
    append_be32(chunk, per_metre);
    append_be32(chunk, per_metre);
    chunk += '\x01'; // the unit is the metre
    // The checksum covers type and data, so the 4 length bytes at the front are skipped.
    append_be32(chunk, png_crc(reinterpret_cast<const unsigned char*>(chunk.data()) + 4, chunk.size() - 4));
    return png.substr(0, kAfterHeader) + chunk + png.substr(kAfterHeader);
}

namespace {

// Cairo stream callback for an open FILE. A short write is reported as an error, which cairo keeps
// in the surface status that write_figure reads later.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

// An errno of zero would give a misleading "Success", so it gets a general text.
std::string system_reason(int error) { return error ? std::strerror(error) : "write error"; }

} // namespace

// Goes by the extension alone, in any case of letters. On false, format keeps the value the caller
// gave it.
bool figure_format_of(const std::string& path, FigureFormat& format) {
    const std::string ext = lower_extension(path);
    if (ext == ".png") {
        format = FigureFormat::png;
    } else if (ext == ".svg") {
        format = FigureFormat::svg;
    } else if (ext == ".pdf") {
        format = FigureFormat::pdf;
    } else {
        return false;
    }
    return true;
}

std::string figure_canvas(const FigureSize& size, FigureFormat format, FigureCanvas& canvas) {
    // NaN would slip through the comparisons with zero, hence the separate isfinite tests.
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0.0 || size.height <= 0.0) {
        return format_text("The figure size %g x %g is not usable: both sides must be positive", size.width,
                           size.height);
    }
    const bool png = format == FigureFormat::png;
    // The resolution matters only for a PNG sized in millimetres; in the other cases it is not
    // used, so a bad value there is no error.
    if (png && size.millimetres &&
        (!std::isfinite(size.resolution) || size.resolution < 10.0 || size.resolution > 2400.0)) {
        return format_text("The figure resolution %g is not usable: give 10 to 2400 pixels per inch", size.resolution);
    }
    FigureCanvas c;
    if (png) {
        // For 85 mm at 300 pixels per inch the scale is 300 / 96 = 3.125 and per_unit is 11.811,
        // giving 1003.9, rounded to 1004 device pixels. A PNG sized in pixels has scale 1.
        c.device_scale = size.millimetres ? size.resolution / kPixelsPerInch : 1.0;
        const double per_unit = size.millimetres ? size.resolution / kMmPerInch : 1.0;
        c.device_width = std::round(size.width * per_unit);
        c.device_height = std::round(size.height * per_unit);
        if (c.device_width > kMaxPngSide || c.device_height > kMaxPngSide) {
            return format_text("The figure of %.0f x %.0f pixels is too large (at most %.0f a side)", c.device_width,
                               c.device_height, kMaxPngSide);
        }
    } else {
        // PDF and SVG surfaces measure in points, 0.75 to a figure pixel: 960 pixels become 720
        // points, and 85 mm become 240.9 points.
        c.device_scale = kPointsPerInch / kPixelsPerInch;
        const double per_unit = size.millimetres ? kPointsPerInch / kMmPerInch : c.device_scale;
        c.device_width = size.width * per_unit;
        c.device_height = size.height * per_unit;
    }
    // Going back from the device size, after its rounding, makes the drawing fill the surface
    // exactly: 1004 / 3.125 = 321.28 figure pixels.
    c.width = c.device_width / c.device_scale;
    c.height = c.device_height / c.device_scale;
    if (c.width < kMinFigureWidth || c.height < kMinFigureHeight) {
        return format_text(
            "The figure is too small for its frame: it needs at least %.0f x %.0f pixels at %.0f per inch",
            kMinFigureWidth, kMinFigureHeight, png ? kPixelsPerInch * c.device_scale : kPixelsPerInch);
    }
    // The caller's canvas is written only on success.
    canvas = c;
    return std::string();
}

// Repeats the checks of draw_figure in the same order and names the first that fails. An empty
// result means that the section can be loaded, not that the figure has room for it.
std::string figure_blocker(SectionScene& scene) {
    if (scene.view.seismic_view_requested && !scene.view.results_valid) {
        return "the seismic results are not current: run the processing pipeline (Ctrl+R) first";
    }
    LoadedSection section;
    if (!load_section(scene, section)) {
        if (!section.missing_file.empty()) {
            return "the result file " + section.missing_file +
                   " is missing or short: run the processing pipeline (Ctrl+R) again";
        }
        return "the display has no section to draw: choose a model or run the processing pipeline (Ctrl+R)";
    }
    return "";
}

namespace {

// Figures at least this wide (mm at 96 figure pixels per inch) and high (figure pixels) keep the
// screen's frame; smaller ones, down to a journal column, size their texts from their width.
constexpr double kScreenFrameWidthMm = 250.0;
// Both limits must be met; a wide but low figure gets the measured frame with its texts at full
// size.
constexpr double kScreenFrameHeight = 560.0;
// At this width and below, texts have their smallest size.
constexpr double kColumnWidthMm = 85.0;

// The frame of one figure: its text style, the fitted plot rectangle and the distance caption.
struct FigureFrame {
    // Left at its defaults, this is the screen's frame.
    FrameStyle style;
    FontSpec caption = kCaptionFont;
    PlotRect fitted;
    double caption_gap = 8.0; // the distance caption's top below the plot, figure pixels
};

double text_width(cairo_t* cr, const std::string& text, const FontSpec& font) {
    double w = 0.0, h = 0.0;
    measure_text(cr, text, font, w, h);
    return w;
}

// The screen's frame at screen-like sizes; below them tick labels from 7 pt and titles from 9 pt at
// a column width, growing to the screen's 8.25 and 13.5 pt, with margins measured from the texts
// the frame draws.
FigureFrame figure_frame(cairo_t* cr, double width, double height, const SectionScene& scene,
                         const LoadedSection& section, bool colour_bar, bool legend) {
    FigureFrame f;
    const double width_mm = width / kPixelsPerInch * kMmPerInch;
    // 250 mm are about 945 figure pixels, so a 1000 x 600 figure takes the screen's rectangle and
    // a 900 x 600 one goes on to the measured margins.
    if (width_mm >= kScreenFrameWidthMm && height >= kScreenFrameHeight) {
        f.fitted = compute_plot_rect(static_cast<int>(width), static_cast<int>(height));
        return f;
    }
    // Blend factor for all sizes below: 0 up to 85 mm, 0.5 at 167.5 mm, 1 from 250 mm on.
    const double t = std::clamp((width_mm - kColumnWidthMm) / (kScreenFrameWidthMm - kColumnWidthMm), 0.0, 1.0);
    const double px_per_pt = kPixelsPerInch / kPointsPerInch;
    // 7 pt are 9.33 figure pixels and 8.25 pt are 11; titles run from 12 to 18 pixels, which meets
    // the screen's caption size at t = 1.
    const double tick_px = (7.0 + 1.25 * t) * px_per_pt;
    const double title_px = (9.0 + 4.5 * t) * px_per_pt;
    FrameStyle& s = f.style;
    s.tick = FontSpec{"Sans", tick_px, true, false};
    s.title = FontSpec{"Arial", title_px, true, true};
    f.caption = s.title;
    double w = 0.0, line = 0.0, title_line = 0.0;
    // Only the line heights are wanted here; w is scratch and gets overwritten.
    measure_text(cr, "0", s.tick, w, line);
    measure_text(cr, "Depth", s.title, w, title_line);
    s.tick_length = 3.0 + 2.0 * t;
    // The first depth label must stay below the top axis's labels.
    s.label_lift = std::min(line / 2.0, s.tick_length + 2.0);
    s.label_char_width = text_width(cr, "0", s.tick) * 1.15;
    // Stacked upwards from the plot edge: tick, 2 pixels of air, one line of labels, 3 pixels of
    // air.
    s.title_gap = s.tick_length + 2.0 + line + 3.0;
    s.caption_x = 3.0; // the rotated caption lies right of its anchor
    s.bar_gap = 8.0 + 22.0 * t;
    s.bar_label_gap = 4.0 + 4.0 * t;
    f.caption_gap = 3.0 + 5.0 * t;

    // The widest vertical label: the deepest depth or the latest time.
    const bool stack = section.display_type == DisplayType::stack;
    // Row 0 is time zero, so the last row lies at (rows - 1) * DT: 501 rows at 0.002 s give 1000
    // ms.
    const double deepest = stack ? (section.shown_rows - 1) * static_cast<double>(scene.params.DT) * 1000.0
                                 : scene.limits.max_structure_y - scene.limits.min_structure_y;
    const double vertical_label = text_width(cr, format_text(stack ? "%.0f ms" : "%.0f m", deepest), s.tick);
    // Summed from the page edge inwards: rotated caption, widest label, tick. The caption is
    // turned, so its line height is what it takes up in width.
    const double left = s.caption_x + title_line + 4.0 + vertical_label + s.tick_length + 3.0;
    const double top = s.title_gap + title_line + 4.0;
    double right = 10.0;
    if (colour_bar) {
        // The widest of the bar's labels, with room for the widest digits.
        const double label = 1.1 * std::max(text_width(cr, "+8.88e+88", s.tick), text_width(cr, "-0.00e+00", s.tick));
        // The bar caption's offset is fixed here because the right margin below has to contain it.
        s.bar_caption_dx = 18.0 + s.bar_label_gap + label + 4.0;
        right = s.bar_gap + s.bar_caption_dx + title_line + 4.0;
    } else if (legend) {
        // The legend's widest label beside its swatch, in the legend's own font.
        double widest = 20.0;
        // Must ask for the same entries as the legend call in draw_figure, or the margin would not
        // fit the labels drawn.
        for (const LegendEntry& e : layer_legend_entries(scene.model, scene.view, !scene.view.seismic_view_requested)) {
            widest = std::max(widest, text_width(cr, e.label, kDefaultFont));
        }
        right = 20.0 + 8.0 + 20.0 + widest + 4.0;
    }
    const double bottom = f.caption_gap + title_line + 4.0;
    // On a small figure the margins can use up the whole page and leave a width or height of zero
    // or less; draw_figure tests the plot size before it paints.
    f.fitted.left = static_cast<int>(std::ceil(left));
    f.fitted.top = static_cast<int>(std::ceil(top));
    f.fitted.width = static_cast<int>(std::floor(width - left - right));
    f.fitted.height = static_cast<int>(std::floor(height - top - bottom));
    return f;
}

} // namespace

// Draws one complete figure in figure pixels; the caller has already set the scale to device
// units. Each false return comes before the first paint, so a refused figure leaves the surface
// untouched.
bool draw_figure(cairo_t* cr, double width, double height, SectionScene& scene, const FigureOptions& options) {
    // Stale results show the notice on screen, not a section.
    if (scene.view.seismic_view_requested && !scene.view.results_valid) {
        return false;
    }
    LoadedSection section;
    if (!load_section(scene, section)) {
        return false;
    }
    const ViewState& view = scene.view;
    const DisplayType display = section.display_type;
    // Settled before the frame is measured, because the bar needs room in the right margin.
    const bool colour_bar =
        display == DisplayType::impedance || ((display == DisplayType::stack || is_depth_image(display)) &&
                                              style_draws_raster(view.trace_style)); // pure traces draw no colours
    FigureFrame frame = figure_frame(cr, width, height, scene, section, colour_bar, options.legend);
    if (!options.depth_caption.empty()) {
        frame.style.depth_caption = options.depth_caption.c_str();
    }
    // Everything from here on is placed by this rectangle, no longer by the fitted one.
    const PlotRect plot = section_plot_rect(scene, section, frame.fitted);
    if (plot.width < 1 || plot.height < 1) {
        return false;
    }
    PlotLayers layers = section_plot_layers(view, section);
    float impedance_min = section.gmin, impedance_max = section.gmax;
    // A given range counts only when its maximum lies above its minimum; equal values keep the
    // section's own range. Layers and colour bar take the same numbers, otherwise the bar would
    // misstate the colours.
    if (display == DisplayType::impedance && options.impedance_max > options.impedance_min) {
        impedance_min = layers.gmin = options.impedance_min;
        impedance_max = layers.gmax = options.impedance_max;
    }
    layers.normaliser = options.amplitude_normaliser;
    layers.label_font = frame.style.tick;

    // The page is painted white first, since the plot content paints only its own rectangle and
    // the margins would stay blank. Saving and restoring keeps the caller's source colour.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_restore(cr);

    // Content goes first, so that the frame's lines end up on top of it.
    draw_plot_content(cr, scene, layers, plot);
    draw_section_frame(cr, scene, plot, display, section.shown_rows, static_cast<int>(section.grid.cols), frame.style);
    double legend_x = 0.0, legend_width = 0.0;
    if (display == DisplayType::impedance) {
        draw_section_colour_bar(cr, scene, plot, display, impedance_min, impedance_max, 0.0f, "Impedance (kg/m\u00B2s)",
                                frame.style);
    } else if (colour_bar) {
        const float gain = layers.gain;
        // The amplitude at which the colours saturate: normalisation is v / normaliser * gain,
        // clipped at 1, so a normaliser of 0.5 with a gain of 2 saturates at 0.25. Without a given
        // normaliser the section's own value is used.
        const float limit = options.amplitude_normaliser > 0.0f
                                ? (gain > 0.0f ? options.amplitude_normaliser / gain : options.amplitude_normaliser)
                                : section_saturation_amplitude(scene, section);
        draw_section_colour_bar(cr, scene, plot, display, section.gmin, section.gmax, limit, "Amplitude (relative)",
                                frame.style);
    } else if (options.legend && layer_legend_box(plot, static_cast<int>(width), legend_x, legend_width)) {
        draw_layer_legend(cr, layer_legend_entries(scene.model, view, !view.seismic_view_requested), legend_x, plot.top,
                          legend_width, plot.height);
    }
    cairo_save(cr);
    set_source_rgb_byte(cr, 30, 30, 30);
    draw_text(cr, "Distance (m)", frame.caption, plot.left + plot.width / 2.0,
              plot.top + plot.height + frame.caption_gap, HAlign::centre, VAlign::top);
    cairo_restore(cr);
    return true;
}

bool draw_figure_on(cairo_surface_t* surface, const FigureCanvas& canvas, SectionScene& scene,
                    const FigureOptions& options) {
    cairo_t* cr = cairo_create(surface);
    // From here on drawing is in figure pixels; at a scale of 3.125 one of them covers 3.125
    // device pixels.
    cairo_scale(cr, canvas.device_scale, canvas.device_scale);
    const bool drawn = draw_figure(cr, canvas.width, canvas.height, scene, options);
    // Gives up only the context; the surface still belongs to the caller, who finishes and
    // destroys it.
    cairo_destroy(cr);
    return drawn;
}

std::string write_figure(const std::string& path, const FigureSize& size, SectionScene& scene,
                         const FigureOptions& options) {
    FigureFormat format = FigureFormat::png;
    // Name and size are checked before a file is opened, so a bad request leaves nothing on disk.
    if (!figure_format_of(path, format)) {
        return "The figure file name must end in .png, .svg or .pdf: " + path;
    }
    FigureCanvas canvas;
    const std::string size_error = figure_canvas(size, format, canvas);
    if (!size_error.empty()) {
        return size_error;
    }

    // Written next to the target, hence on the same file system, so that the final rename can
    // replace an older figure in one step. Until then that figure stays as it was.
    const std::string partial = path + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) {
        return "Cannot write the figure " + path + ": " + system_reason(errno);
    }
    bool drawn = false;
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (format == FigureFormat::png) {
        // The format has no alpha channel, and figure_canvas has rounded the sides to whole
        // pixels, so the casts lose nothing.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(canvas.device_width),
                                                              static_cast<int>(canvas.device_height));
        status = cairo_surface_status(surface);
        if (status == CAIRO_STATUS_SUCCESS) {
            drawn = draw_figure_on(surface, canvas, scene, options);
            if (drawn) {
                // The file carries its resolution, so that a page layout places it at its size.
                std::string png;
                // The PNG is collected in memory because the resolution chunk has to go in behind
                // the header before anything reaches the file.
                status = cairo_surface_write_to_png_stream(surface, append_to_string, &png);
                // The scale leads back to the resolution asked for: 96 * 3.125 = 300. A figure
                // sized in pixels gets 96.
                png = with_png_resolution(png, kPixelsPerInch * canvas.device_scale);
                if (status == CAIRO_STATUS_SUCCESS && std::fwrite(png.data(), 1, png.size(), file) != png.size()) {
                    status = CAIRO_STATUS_WRITE_ERROR;
                }
            }
        }
        cairo_surface_destroy(surface);
    } else if (format == FigureFormat::pdf) {
        cairo_surface_t* surface =
            cairo_pdf_surface_create_for_stream(write_to_file, file, canvas.device_width, canvas.device_height);
        drawn = draw_figure_on(surface, canvas, scene, options);
        // Cairo writes the rest of the document when the surface is finished, so this must come
        // before the status is read and before the file is closed.
        cairo_surface_finish(surface);
        status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
    } else {
        // Text goes in as text elements, not as cairo's glyph outlines: recorded while drawing, added
        // to the document at its end.
        std::string document;
        // Both recorders are filled through pointers during drawing, so they are declared ahead of
        // the context and outlive it.
        std::vector<RecordedText> texts;
        RecordedShapes shapes;
        cairo_surface_t* surface =
            cairo_svg_surface_create_for_stream(append_to_string, &document, canvas.device_width, canvas.device_height);
        // The context is made here instead of in draw_figure_on, since the recorders must be
        // attached before the first text or element is drawn.
        cairo_t* cr = cairo_create(surface);
        record_text_on(cr, &texts);
        record_shapes_on(cr, &shapes);
        cairo_scale(cr, canvas.device_scale, canvas.device_scale);
        drawn = draw_figure(cr, canvas.width, canvas.height, scene, options);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        // The closing tag exists only once the surface has been finished. A document without it is
        // treated as a write error below.
        const std::size_t end = document.rfind("</svg>");
        if (status == CAIRO_STATUS_SUCCESS && end != std::string::npos) {
            // Inserting the texts shifts the closing tag, which does no harm: place_svg_shapes
            // searches the document anew.
            document.insert(end, svg_text_elements(texts));
            place_svg_shapes(document, shapes);
            if (std::fwrite(document.data(), 1, document.size(), file) != document.size()) {
                status = CAIRO_STATUS_WRITE_ERROR;
            }
        } else if (status == CAIRO_STATUS_SUCCESS) {
            status = CAIRO_STATUS_WRITE_ERROR;
        }
    }
    // Kept now because fclose may change errno.
    const int write_errno = errno;
    // Buffered data may reach the disk only at the close, so its result counts as part of the
    // write.
    const bool closed = std::fclose(file) == 0;
    std::string error;
    // Tested first, because a surface on which nothing was drawn can still report success. The
    // reason is looked up only now, by loading the section again.
    if (!drawn) {
        const std::string why = figure_blocker(scene);
        error = "The figure " + path +
                " was not written: " + (why.empty() ? std::string("the figure is too small for its section") : why);
    } else if (status != CAIRO_STATUS_SUCCESS || !closed) {
        error = "Cannot write the figure " + path + ": " +
                (status == CAIRO_STATUS_WRITE_ERROR || !closed ? system_reason(write_errno)
                                                               : std::string(cairo_status_to_string(status)));
    } else if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "Cannot write the figure " + path + ": " + system_reason(errno);
    }
    if (!error.empty()) {
        // Whatever went wrong, no partial file stays behind; after a successful rename there is
        // none left to remove.
        std::remove(partial.c_str());
    }
    return error;
}

// Converts between pixels and millimetres by way of inches: 960 pixels at 96 per inch are 254 mm,
// and 85 mm at 300 per inch are 1003.9 pixels. Nothing is rounded. Equal units, or a resolution
// that is not positive, return the value as it is.
double figure_length_in_unit(double value, bool from_mm, bool to_mm, double pixels_per_inch) {
    if (from_mm == to_mm || !(pixels_per_inch > 0.0)) {
        return value;
    }
    return to_mm ? value / pixels_per_inch * kMmPerInch : value / kMmPerInch * pixels_per_inch;
}

} // namespace tessik
