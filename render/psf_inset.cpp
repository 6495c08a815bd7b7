// The PSF inset: its image, its figures and the box around them.
#include "render/psf_inset.h"

#include <algorithm>
#include <cmath>

#include "render/draw_helpers.h"
#include "render/text_draw.h"

namespace tessik {

namespace {

// Lays out and paints a small framed box with the PSF image above its text lines. The text is
// measured and the image sized first, because the box follows from both and its fit in the plot is
// settled before anything is painted. Painting then runs from back to front: white ground,
// samples, text, frame.
constexpr int kPad = 6;    // box edge to contents, pixels
constexpr int kMargin = 8; // plot corner to box

} // namespace

PlotRect draw_psf_inset(cairo_t* cr, const Grid<float>& psf, const std::vector<std::string>& figures,
                        const PlotRect& plot, SeismicColourMap colour_map) {
    if (psf.rows == 0 || psf.cols == 0 || psf.values.size() != psf.rows * psf.cols) {
        return PlotRect{};
    }
    const double longest = static_cast<double>(std::max(psf.rows, psf.cols));
    // Whole pixels per sample for a small PSF, so every sample shows as a square of its own.
    const double per_sample =
        longest <= kPsfInsetImage ? std::floor(kPsfInsetImage / longest) : kPsfInsetImage / longest;
    // With 31 columns and 21 rows, floor(121 / 31) gives 3 pixels per sample and an image of 93 by
    // 63. With 242 columns the scale is 0.5 and the image is 121 wide.
    const int image_w = static_cast<int>(std::lround(static_cast<double>(psf.cols) * per_sample));
    const int image_h = static_cast<int>(std::lround(static_cast<double>(psf.rows) * per_sample));

    double text_w = 0.0, line_h = 0.0;
    for (const std::string& line : figures) {
        double w = 0.0, h = 0.0;
        measure_text(cr, line, kDefaultFont, w, h);
        text_w = std::max(text_w, w);
        line_h = std::max(line_h, h);
    }
    const int text_h = static_cast<int>(std::ceil(line_h * static_cast<double>(figures.size())));
    PlotRect box;
    box.width = std::max(image_w, static_cast<int>(std::ceil(text_w))) + 2 * kPad;
    box.height = image_h + (figures.empty() ? 0 : kPad + text_h) + 2 * kPad;
    // The margin is required on both sides, and returning here leaves the context untouched
    // because only measuring has happened so far.
    if (box.width + 2 * kMargin > plot.width || box.height + 2 * kMargin > plot.height) {
        return PlotRect{};
    }
    box.left = plot.left + plot.width - kMargin - box.width;
    box.top = plot.top + kMargin;

    cairo_save(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_rectangle(cr, box.left, box.top, box.width, box.height);
    cairo_fill(cr);

    float peak = 0.0f;
    for (float v : psf.values) {
        peak = std::max(peak, std::fabs(v));
    }
    const double image_left = box.left + (box.width - image_w) / 2;
    const double image_top = box.top + kPad;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (std::size_t r = 0; r < psf.rows; ++r) {
        // Neighbouring samples round the same edge expression, so their rectangles meet without
        // gap or overlap. Below one pixel per sample some edges coincide, and those empty
        // rectangles are skipped.
        const double y0 = std::round(image_top + static_cast<double>(r) * per_sample);
        const double y1 = std::round(image_top + static_cast<double>(r + 1) * per_sample);
        for (std::size_t c = 0; c < psf.cols; ++c) {
            const double x0 = std::round(image_left + static_cast<double>(c) * per_sample);
            const double x1 = std::round(image_left + static_cast<double>(c + 1) * per_sample);
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            // An all-zero PSF has no peak to scale by, so its samples take the map's colour for 0.
            const float s = peak > 0.0f ? normalise_amplitude(psf.values[r * psf.cols + c], peak, 1.0f) : 0.0f;
            const std::uint32_t rgb = seismic_colour(s, colour_map);
            set_source_rgb_byte(cr, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            cairo_fill(cr);
        }
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);

    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    double y = image_top + image_h + kPad;
    for (const std::string& line : figures) {
        draw_text(cr, line, kDefaultFont, box.left + kPad, y, HAlign::left, VAlign::top);
        y += line_h;
    }
    cairo_set_line_width(cr, 1.0);
    // The half-pixel inset puts the one-pixel line exactly on the box's outermost pixels, inside
    // the returned rectangle.
    cairo_rectangle(cr, box.left + 0.5, box.top + 0.5, box.width - 1, box.height - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
    return box;
}

} // namespace tessik
