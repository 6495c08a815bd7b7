// The well-log strip: painting its tracks, the pointer readout and the strip's commands.
#include "render/well_log.h"

#include <algorithm>
#include <cmath>

#include "render/colour_maps.h"
#include "render/draw_helpers.h"
#include "render/text_draw.h"

namespace tessik {

namespace {

const FontSpec kHeaderFont{"Segoe UI", 9.0, false, true};
const FontSpec kTickFont{"Segoe UI", 7.5, false, false};
const FontSpec kAxisFont{"Segoe UI", 7.5, false, true};
const FontSpec kLabelFont{"Segoe UI", 8.0, false, true};
const FontSpec kReadoutFont{"Segoe UI", 8.5, false, true};

} // namespace

namespace {

// The tracks stand side by side with 35 pixels before, between and after them, under a 40 pixel
// head for titles and ticks. Track 0 is the layer column, 1 is Vp, 2 is density, and 3, the
// amplitude, exists only when tracks is 4.
struct StripLayout {
    int tracks = 3;
    double w = 0.0; // track width, pixels
    double H = 0.0; // strip height, pixels
    double h = 0.0; // row height, pixels
    // Left edge of track k: with w = 220, track 0 starts at 35 and track 1 at 290.
    double x(int k) const { return 35.0 + k * (w + 35.0); }
    // Top edge of row j, not its centre; the curves join these top edges.
    double y(int j) const { return 40.0 + j * h; }
};

void draw_track_frames(cairo_t* cr, const StripLayout& layout) {
    // Starts at 1 because the layer column gets its own darker frame from draw_strat_frame.
    for (int k = 1; k < layout.tracks; ++k) {
        cairo_set_line_width(cr, 1.0);
        set_source_rgb_byte(cr, 100, 100, 100, 200);
        cairo_rectangle(cr, layout.x(k), 40.0, layout.w, layout.H);
        cairo_stroke(cr);
    }
}

void draw_strat_frame(cairo_t* cr, const StripLayout& layout) {
    cairo_set_line_width(cr, 1.3);
    set_source_rgb_byte(cr, 45, 52, 64);
    cairo_rectangle(cr, layout.x(0), 40.0, layout.w, layout.H);
    cairo_stroke(cr);
}

// One property curve: solid inside the model, dashed through the padding.
void draw_property_curve(cairo_t* cr, const WellLogColumn& column, const StripLayout& layout, int track, bool density) {
    const std::vector<WellLogSample>& s = column.samples;
    const double xk = layout.x(track);
    const TrackScale rho = density_track_scale(column);
    // Maps a value linearly onto the track. Vp uses the fixed span 1500 to 5000, so 3250 lands in
    // the middle; the header ticks repeat these numbers and must change with them. The density
    // span is at least 2000 wide, so the division never meets zero.
    auto value_x = [&](double v) {
        return density ? (v - rho.lo) / (rho.hi - rho.lo) * layout.w + xk : (v - 1500.0) / 3500.0 * layout.w + xk;
    };
    // Faults (code -1) carry the value of the nearest earlier layer sample.
    std::vector<double> values(s.size());
    double carried = 0.0;
    bool have_carried = false;
    for (std::size_t j = 0; j < s.size(); ++j) {
        const double own = density ? s[j].density : s[j].vp;
        if (s[j].code >= 1) {
            carried = own;
            have_carried = true;
        }
        // A fault above the first layer sample has nothing to carry and keeps its own value.
        // Without the carrying, each thin fault would put a spike into the curve.
        values[j] = (s[j].code == -1 && have_carried) ? carried : own;
    }
    bool any_solid = false;
    double first_x = 0.0, first_y = 0.0, last_x = 0.0, last_y = 0.0;
    for (std::size_t j = 1; j < s.size(); ++j) {
        const bool pad_prev = s[j - 1].code == kWellLogPadCode;
        const bool pad_this = s[j].code == kWellLogPadCode;
        const double x0 = value_x(values[j - 1]), x1 = value_x(values[j]);
        const double y0 = layout.y(static_cast<int>(j - 1)), y1 = layout.y(static_cast<int>(j));
        // A segment is drawn only when both its ends are of the same kind. The one that joins
        // padding to the model is left out, so the jump between their values does not show as a
        // line.
        if (!pad_prev && !pad_this) {
            cairo_set_dash(cr, nullptr, 0, 0.0);
            cairo_set_line_width(cr, 2.0);
            if (density) {
                set_source_rgb_byte(cr, 0, 150, 0);
            } else {
                set_source_rgb_byte(cr, 0, 100, 200);
            }
            stroke_line(cr, x0, y0, x1, y1);
            // Remembers where the solid part begins; its end is updated with each solid segment.
            // Padding in between does not reset them, so they span the whole solid part.
            if (!any_solid) {
                first_x = x0;
                first_y = y0;
            }
            last_x = x1;
            last_y = y1;
            any_solid = true;
        } else if (pad_prev && pad_this) {
            const double dash[2] = {4.5, 1.5};
            cairo_set_dash(cr, dash, 2, 0.0);
            cairo_set_line_width(cr, 1.5);
            if (density) {
                set_source_rgb_byte(cr, 160, 100, 100, 200);
            } else {
                set_source_rgb_byte(cr, 100, 130, 160, 200);
            }
            stroke_line(cr, x0, y0, x1, y1);
        }
    }
    // The dash pattern stays in the cairo context, so it is cleared here for the closing lines and
    // for whatever is drawn next.
    cairo_set_dash(cr, nullptr, 0, 0.0);
    if (any_solid) {
        cairo_set_line_width(cr, 2.0);
        if (density) {
            set_source_rgb_byte(cr, 0, 150, 0);
        } else {
            set_source_rgb_byte(cr, 0, 100, 200);
        }
        // Horizontal lines tie the first and last solid points to the track's left edge, closing
        // the curve at the top and bottom of the model.
        stroke_line(cr, xk, first_y, first_x, first_y);
        stroke_line(cr, xk, last_y, last_x, last_y);
    }
}

void draw_amplitude_track(cairo_t* cr, const WellLogColumn& column, const StripLayout& layout, double gain) {
    const std::vector<WellLogSample>& s = column.samples;
    const double xk = layout.x(3);
    const double m = xk + layout.w / 2.0;
    // Together with the gain in the next line this gives the smaller of gain and 1. A gain of 0.5
    // halves the wiggle, while a gain of 4 leaves it as at 1, so the largest sample stays within
    // 0.4 track widths of the midline.
    const double k = gain > 1.0 ? 1.0 / gain : 1.0;
    const double scale = 0.4 * layout.w * gain * k / column.amax;
    for (std::size_t j = 1; j < s.size(); ++j) {
        const double xp = s[j - 1].amplitude * scale + m, xc = s[j].amplitude * scale + m;
        const double y0 = layout.y(static_cast<int>(j - 1)), y1 = layout.y(static_cast<int>(j));
        cairo_set_line_width(cr, 1.0);
        set_source_rgb_byte(cr, 50, 50, 50);
        stroke_line(cr, xp, y0, xc, y1);
        // The lobe between two samples is a quadrilateral on the midline with its outer corners
        // clamped to the positive side. Where the sign changes, from m + 10 to m - 10 say, it
        // shrinks to a triangle ending on the midline at the second sample, and the negative lobe
        // below starts as its counterpart.
        cairo_move_to(cr, m, y0);
        cairo_line_to(cr, std::max(xp, m), y0);
        cairo_line_to(cr, std::max(xc, m), y1);
        cairo_line_to(cr, m, y1);
        cairo_close_path(cr);
        set_source_rgb_byte(cr, 220, 50, 50, 180);
        cairo_fill(cr);
        cairo_move_to(cr, m, y0);
        cairo_line_to(cr, std::min(xp, m), y0);
        cairo_line_to(cr, std::min(xc, m), y1);
        cairo_line_to(cr, m, y1);
        cairo_close_path(cr);
        set_source_rgb_byte(cr, 50, 100, 220, 180);
        cairo_fill(cr);
    }
}

void draw_layer_labels(cairo_t* cr, const WellLogColumn& column, const StripLayout& layout) {
    const std::vector<WellLogSample>& s = column.samples;
    std::size_t a = 0;
    while (a < s.size()) {
        // Finds the run of equal codes from a up to, but not including, b, so that a layer gets
        // one label however many rows it has.
        std::size_t b = a + 1;
        while (b < s.size() && s[b].code == s[a].code) {
            ++b;
        }
        const int v = s[a].code;
        const double ya = 40.0 + a * layout.h;
        const double r = b * layout.h - a * layout.h;
        // A label needs room: layers thinner than about a line of text stay unlabelled, while
        // faults, which are usually thin, are named from 4 pixels on. Other codes below 1 get no
        // label.
        if ((v >= 1 && r > 14.0) || (v == -1 && r > 4.0)) {
            set_source_rgb_byte(cr, 25, 30, 40);
            // Centres the text on the run, taking it as about 12 pixels tall: a run from 140 to
            // 160 puts the text at 144. The short line below marks the run's top edge.
            draw_text(cr, v == -1 ? std::string("F") : format_text("L%d", v), kLabelFont, 7.0, ya + r / 2.0 - 6.0);
            cairo_set_line_width(cr, 1.2);
            set_source_rgb_byte(cr, 50, 55, 65);
            stroke_line(cr, 31.0, ya, 35.0, ya);
        }
        a = b;
    }
}

void draw_depth_ticks(cairo_t* cr, const WellLogColumn& column, const StripLayout& layout, double dz) {
    const double x = layout.w + 35.0;
    const double D = column.rows * dz;
    // The negated test also catches a NaN, and the upper bound keeps the loop below to some
    // 200,000 steps when the row count or spacing is absurd.
    if (!(D > 0.0) || D > 1e7) {
        return;
    }
    for (double d = 0.0; d <= D; d += 50.0) {
        // Depth counts from the top of the strip: with 2000 m over 400 pixels, the 250 m tick lies
        // at 90.
        const double y = d / D * layout.H + 40.0;
        if (y < 40.0 || y > 40.0 + layout.H) {
            continue;
        }
        const double rem = std::fmod(d, 250.0);
        // Every 250 m is a long, labelled tick. The second test also accepts a depth just below a
        // multiple, where the remainder would be close to 250 instead of 0.
        const bool major = rem < 0.1 || std::fabs(d - 250.0 * std::round(d / 250.0)) < 0.1;
        if (major) {
            cairo_set_line_width(cr, 1.3);
            set_source_rgb_byte(cr, 35, 40, 50);
            stroke_line(cr, x, y, x + 7.0, y);
            set_source_rgb_byte(cr, 20, 24, 32);
            draw_text(cr, format_text("%.0f m", d), kAxisFont, x + 9.0, y - 5.5);
        } else {
            cairo_set_line_width(cr, 1.0);
            set_source_rgb_byte(cr, 95, 100, 110);
            stroke_line(cr, x, y, x + 3.5, y);
        }
    }
}

void draw_headers(cairo_t* cr, const StripLayout& layout, const WellLogColumn& column) {
    set_source_rgb_byte(cr, 25, 30, 40);
    draw_text(cr, "Strat/Layers", kHeaderFont, 35.0, 18.0);
    static const char* const titles[4] = {nullptr, "Vp (m/s)", "Density (kg/m\u00b3)",
                                          "Depth-Migrated Amplitude (normalised)"};
    // The density track is labelled in the unit of its curve and readout.
    const TrackScale rho = density_track_scale(column);
    // These strings must live as long as the ticks table, which holds only pointers into them.
    const std::string rho_ticks[3] = {format_text("%.0f", rho.lo), format_text("%.0f", (rho.lo + rho.hi) / 2.0),
                                      format_text("%.0f", rho.hi)};
    const char* const ticks[4][3] = {{nullptr, nullptr, nullptr},
                                     {"1500", "3250", "5000"},
                                     {rho_ticks[0].c_str(), rho_ticks[1].c_str(), rho_ticks[2].c_str()},
                                     {"-1", "0", "+1"}};
    for (int k = 1; k < layout.tracks; ++k) {
        const double xk = layout.x(k);
        set_source_rgb_byte(cr, 25, 30, 40);
        // A title wider than its track and the gap after it is drawn smaller, not cut.
        FontSpec header = kHeaderFont;
        double tw = 0.0, th = 0.0;
        measure_text(cr, titles[k], header, tw, th);
        const double room = layout.w + 30.0;
        if (tw > room && room > 0.0) {
            // Scales the font by the overshoot: a title 200 pixels wide with room for 150 goes
            // from size 9 to 6.75.
            header.size *= room / tw;
        }
        draw_text(cr, titles[k], header, xk, 18.0);
        cairo_set_line_width(cr, 1.0);
        set_source_rgb_byte(cr, 70, 75, 85, 220);
        for (double tx : {xk, xk + layout.w / 2.0, xk + layout.w}) {
            stroke_line(cr, tx, 40.0, tx, 37.0);
        }
        set_source_rgb_byte(cr, 70, 75, 85);
        draw_text(cr, ticks[k][0], kTickFont, xk - 4.0, 28.0);
        draw_text(cr, ticks[k][1], kTickFont, xk + layout.w / 2.0 - 10.0, 28.0);
        draw_text(cr, ticks[k][2], kTickFont, xk + layout.w - 18.0, 28.0);
    }
}

void draw_depth_readout(cairo_t* cr, const WellLogColumn& column, const StripLayout& layout, const SectionScene& scene,
                        int client_height) {
    const float depth = scene.view.well_log_depth;
    // The pointer depth is outside the column before the first move and after the marker is
    // switched off, if the range starts above -1; nothing is drawn then.
    if (!(column.e_lo <= depth && depth <= column.e_hi) || column.samples.empty()) {
        return;
    }
    const float range = column.e_hi - column.e_lo;
    // The stored depth grows downwards from e_lo at the top, the same mapping as in
    // move_well_log_pointer, whereas the samples start with the highest elevation. The fraction
    // therefore serves directly as a position in the sample list: 401 samples and 0.5 give sample
    // 200.
    const float f = range != 0.0f ? (depth - column.e_lo) / range : 0.0f;
    const double y = f * layout.H + 40.0;
    const double right = 35.0 + 3.0 * (layout.w + 35.0) + layout.w;
    const double dash[2] = {7.5, 2.5};
    cairo_set_dash(cr, dash, 2, 0.0);
    cairo_set_line_width(cr, 2.5);
    set_source_rgb_byte(cr, 220, 20, 60);
    stroke_line(cr, 35.0, y, right, y);
    cairo_set_dash(cr, nullptr, 0, 0.0);

    const int n = static_cast<int>(column.samples.size());
    const int s = std::clamp(static_cast<int>(static_cast<float>(n - 1) * f), 0, n - 1);
    const WellLogSample& sample = column.samples[static_cast<std::size_t>(s)];
    const std::string text =
        format_text(" Depth: %.1f m | Layer: L%d | Vp: %.0f m/s | Dens: %.0f kg/m\u00b3 | Amp: %.3f ",
                    scene.limits.max_structure_y - static_cast<double>(sample.elevation), sample.code, sample.vp,
                    sample.density, static_cast<double>(sample.amplitude));
    // The bar takes 20 of the 30 pixels that paint_well_log leaves free below the tracks.
    const double bar_y = client_height - 25.0;
    set_source_rgb_byte(cr, 30, 30, 30, 220);
    cairo_rectangle(cr, 35.0, bar_y, right - 35.0, 20.0);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    draw_text(cr, text, kReadoutFont, 35.0, bar_y + 10.0, HAlign::left, VAlign::middle);
}

} // namespace

// The curve and the header ticks both call this for the same column, which keeps them in
// agreement.
TrackScale density_track_scale(const WellLogColumn& column) {
    TrackScale scale{1000.0, 3000.0};
    for (const WellLogSample& sample : column.samples) {
        // One such value would stretch the span until the rest of the curve is flat, so it does
        // not count.
        if (!std::isfinite(sample.density) || std::fabs(sample.density) > 1e7) {
            continue;
        }
        // Rounds outwards to the next 500: a density of 820 lowers the start to 500, and 3120
        // raises the end to 3500.
        scale.lo = std::min(scale.lo, std::floor(sample.density / 500.0) * 500.0);
        scale.hi = std::max(scale.hi, std::ceil(sample.density / 500.0) * 500.0);
    }
    return scale;
}

void paint_well_log(cairo_t* cr, int width, int height, SectionScene& scene, WellLogGeometry& geometry) {
    cairo_save(cr);
    set_source_rgb_byte(cr, 246, 247, 249);
    cairo_paint(cr);
    const WellLogColumn column = sample_well_log(scene);
    StripLayout layout;
    layout.tracks = column.amplitude_shown ? 4 : 3;
    // One gap more than there are tracks: a width of 800 with three tracks gives (800 - 140) / 3 =
    // 220 pixels each.
    layout.w = (width - (layout.tracks + 1) * 35.0) / layout.tracks;
    layout.H = height - 70.0;
    // The geometry is stored before the early return, so pointer input also learns of a strip too
    // small to draw and ignores moves over it.
    geometry.top = 40.0f;
    geometry.height = static_cast<float>(layout.H);
    geometry.e_lo = column.e_lo;
    geometry.e_hi = column.e_hi;
    geometry.range = column.e_hi - column.e_lo;
    if (column.samples.empty() || layout.w <= 0.0 || layout.H <= 0.0) {
        cairo_restore(cr);
        return;
    }
    layout.h = layout.H / static_cast<double>(column.samples.size());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);

    for (std::size_t j = 0; j < column.samples.size(); ++j) {
        set_source_argb(cr, layer_colour(column.samples[j].code, 255, scene.view.dem_colour_scheme));
        // Each row is one pixel taller than its share, so that no background shows through at
        // fractional edges; the next row covers the excess.
        cairo_rectangle(cr, 35.0, layout.y(static_cast<int>(j)), layout.w, layout.h + 1.0);
        cairo_fill(cr);
    }
    draw_strat_frame(cr, layout);
    draw_track_frames(cr, layout);
    draw_property_curve(cr, column, layout, 1, false);
    draw_property_curve(cr, column, layout, 2, true);
    if (column.amplitude_shown) {
        draw_amplitude_track(cr, column, layout, scene.view.gain);
    }
    draw_strat_frame(cr, layout);
    draw_layer_labels(cr, column, layout);
    draw_depth_ticks(cr, column, layout, scene.params.DZ);
    draw_headers(cr, layout, column);
    draw_depth_readout(cr, column, layout, scene, height);
    cairo_restore(cr);
}

void resize_well_log(WellLogGeometry& geometry, int client_height) {
    geometry.height = static_cast<float>(client_height - 45);
}

WellLogRepaint move_well_log_pointer(ViewState& view, const WellLogGeometry& geometry, int y) {
    WellLogRepaint repaint;
    const int top = static_cast<int>(geometry.top);
    const int bottom = static_cast<int>(geometry.top + geometry.height);
    if (y < top || y > bottom || !(geometry.height > 0.0f)) {
        return repaint;
    }
    const float d =
        geometry.e_lo + (static_cast<float>(y) - geometry.top) / geometry.height * (geometry.e_hi - geometry.e_lo);
    // The comparison is with the last accepted depth, so slow moves add up until they exceed 3.5
    // m. With 1000 m over 400 pixels a pixel is 2.5 m, and every second one triggers a repaint.
    if (std::fabs(d - view.well_log_depth) > 3.5f) {
        view.well_log_depth = d;
        repaint.strip = true;
        // The section needs repainting only when it shows the marker, which is never the case on
        // the stack display.
        repaint.main_window = view.display_type != DisplayType::stack && view.show_depth_on_trace;
    }
    return repaint;
}

void toggle_depth_on_trace(ViewState& view) {
    // Switching off also forgets the pointer depth, returning it to its initial value; switching
    // on keeps the present one, so the marker can appear without a new pointer move.
    if (view.show_depth_on_trace) {
        view.well_log_depth = -1.0f;
    }
    view.show_depth_on_trace = !view.show_depth_on_trace;
}

std::string well_log_title(int trace) { return format_text("Well Log & Amplitude View (Trace %d)", trace); }

} // namespace tessik
