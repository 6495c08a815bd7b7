// Wiggle and variable-area traces: the thinning rule, per-trace polylines built in parallel, and
// their fill and stroke with cairo.
#include "render/trace_display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/colour_maps.h"
#include "render/draw_helpers.h"
#include "render/plot_raster.h"

namespace tessik {

const char* const kTraceStyleNames[kTraceStyleCount] = {"Colour density", "Wiggle", "Variable area",
                                                        "Colour with wiggles"};

namespace {

// Pixels between neighbouring grid rows or traces: the raster's span (at least 1) over the
// sample count less one; a single sample spans the plot.
double sample_step_px(int pixels, float zoom, int samples) {
    // The floor of one pixel keeps the step above zero, since callers divide by it. For example,
    // 801 pixels at zoom 1 with 101 samples give 800 / 100 = 8.
    const double span = std::max(1.0f, static_cast<float>(pixels - 1) * zoom);
    return samples > 1 ? span / (samples - 1) : span;
}

// A lone sample sits in the middle of the span; otherwise the first sample lies at its start.
double first_sample_offset(int pixels, float zoom, int samples) {
    return samples > 1 ? 0.0 : sample_step_px(pixels, zoom, samples) / 2.0;
}

// Grid rows whose segments can reach the plot's rows.
void visible_rows(const TraceView& view, int& first, int& last) {
    // Inverts the row mapping with a margin of a pixel and a further row at both ends, so that
    // segments crossing the plot's edge keep their outer end. With a step of 4, a height of 101
    // and pan_y of -100, lo is 24.75 and hi 50.5, which gives rows 23 to 52. Clamping happens
    // before the cast, so far-off positions cannot overflow int.
    const double step = sample_step_px(view.height, view.zoom, view.rows);
    const double lo = (-1.0 - view.pan_y) / step, hi = (view.height + 1.0 - view.pan_y) / step;
    first = static_cast<int>(std::max(0.0, std::min(static_cast<double>(view.rows - 1), std::floor(lo) - 1.0)));
    last = static_cast<int>(std::max(0.0, std::min(static_cast<double>(view.rows - 1), std::ceil(hi) + 1.0)));
}

// Cairo stores a path as header elements followed by their points, and the length counts the
// header too: one point makes 2, and a close without points makes 1.
void append_point(std::vector<cairo_path_data_t>& path, cairo_path_data_type_t type, double x, double y) {
    cairo_path_data_t header, point;
    header.header.type = type;
    header.header.length = 2;
    point.point.x = x;
    point.point.y = y;
    path.push_back(header);
    path.push_back(point);
}

void append_close(std::vector<cairo_path_data_t>& path) {
    cairo_path_data_t header;
    header.header.type = CAIRO_PATH_CLOSE_PATH;
    header.header.length = 1;
    path.push_back(header);
}

// Excursion of a sample in pixels: one spacing at normaliser / gain, clipped at two spacings.
inline double excursion(float value, float scale, double spacing) {
    float s = value * scale;
    // NaN is the one value unequal to itself. Without this test the clamp below would turn it into
    // a full negative excursion instead of a point on the zero line.
    if (!(s == s)) {
        s = 0.0f;
    }
    s = std::min(kMaxExcursionSpacings, std::max(-kMaxExcursionSpacings, s));
    return static_cast<double>(s) * spacing;
}

// The wiggle of one trace as a polyline, and its positive lobes as one closed polygon running
// along the curve where it lies right of the zero line (zero crossings interpolated) and back
// along the zero line.
void build_trace_paths(const float* grid, const TraceView& view, int trace, int first, int last, float scale,
                       double spacing, bool lobes, std::vector<cairo_path_data_t>& line,
                       std::vector<cairo_path_data_t>& fill) {
    line.clear();
    fill.clear();
    const double x0 = trace_pixel_x(view, trace);
    const float* column = grid + trace;
    const long stride = view.cols;
    double prev_e = 0.0, prev_y = 0.0;
    bool any_positive = false;
    for (int r = first; r <= last; ++r) {
        const double y = sample_pixel_y(view, r);
        const double e = excursion(column[static_cast<long>(r) * stride], scale, spacing);
        append_point(line, r == first ? CAIRO_PATH_MOVE_TO : CAIRO_PATH_LINE_TO, x0 + e, y);
        if (lobes) {
            // The polygon starts on the zero line even when the first sample is positive, so its
            // top edge runs straight out to the curve.
            if (r == first) {
                append_point(fill, CAIRO_PATH_MOVE_TO, x0, y);
            } else if ((prev_e > 0.0) != (e > 0.0)) {
                // One excursion is positive and the other is not, so the divisor cannot be zero.
                // From 6 to -2, t is 6 / 8 = 0.75, three quarters of the way to the new row.
                const double t = prev_e / (prev_e - e);
                append_point(fill, CAIRO_PATH_LINE_TO, x0, prev_y + t * (y - prev_y));
            }
            // Samples that are not positive stay on the zero line, so the stretch between two
            // lobes encloses no area and one polygon can hold all lobes of the trace.
            append_point(fill, CAIRO_PATH_LINE_TO, e > 0.0 ? x0 + e : x0, y);
            any_positive = any_positive || e > 0.0;
        }
        prev_e = e;
        prev_y = y;
    }
    if (lobes) {
        // A trace without a positive sample leaves its fill empty, which append_all skips.
        if (any_positive) {
            append_point(fill, CAIRO_PATH_LINE_TO, x0, prev_y);
            append_close(fill);
        } else {
            fill.clear();
        }
    }
}

void append_all(cairo_t* cr, const std::vector<std::vector<cairo_path_data_t>>& parts) {
    std::size_t total = 0;
    for (const auto& p : parts) {
        total += p.size();
    }
    if (total == 0) {
        return;
    }
    std::vector<cairo_path_data_t> data(total);
    std::size_t at = 0;
    for (const auto& p : parts) {
        // An empty vector may have a null data pointer, which memcpy must not receive.
        if (p.empty()) {
            continue;
        }
        std::memcpy(data.data() + at, p.data(), p.size() * sizeof(cairo_path_data_t));
        at += p.size();
    }
    cairo_path_t path;
    path.status = CAIRO_STATUS_SUCCESS;
    path.data = data.data();
    // num_data counts array elements, headers as well as points, not segments. Cairo copies the
    // elements into its current path, so the local buffer may go away afterwards.
    path.num_data = static_cast<int>(total);
    cairo_append_path(cr, &path);
}

} // namespace

double trace_pixel_x(const TraceView& view, int trace) {
    return view.pan_x + first_sample_offset(view.width, view.zoom, view.cols) +
           trace * sample_step_px(view.width, view.zoom, view.cols) + 0.5;
}

double sample_pixel_y(const TraceView& view, int row) {
    return view.pan_y + first_sample_offset(view.height, view.zoom, view.rows) +
           row * sample_step_px(view.height, view.zoom, view.rows) + 0.5;
}

TraceSelection select_traces(const TraceView& view, float min_spacing_px) {
    TraceSelection sel;
    if (view.cols < 1 || view.width < 1 || view.height < 1) {
        return sel;
    }
    const double trace_px = sample_step_px(view.width, view.zoom, view.cols);
    // With traces 2.5 pixels apart and a minimum of 7, the quotient 2.8 rounds up to step 3, a
    // spacing of 7.5. The loop below makes up for a quotient that rounding left one step short.
    int step = std::max(1, static_cast<int>(std::ceil(min_spacing_px / trace_px)));
    while (step * trace_px < min_spacing_px && step < view.cols) {
        ++step;
    }
    sel.step = step;
    sel.trace_px = static_cast<float>(trace_px);
    const double spacing = step * trace_px;
    sel.spacing_px = static_cast<float>(spacing);
    // Traces whose clipped excursion can reach a pixel of the plot.
    const double reach = kMaxExcursionSpacings * spacing + 1.0;
    const double x_first = trace_pixel_x(view, 0);
    // Solves trace_pixel_x for the trace index at which the zero line lies reach pixels outside
    // the left and right edges.
    const double lo = (-reach - x_first) / trace_px, hi = (view.width + reach - x_first) / trace_px;
    // With every trace out of reach the list stays empty, though step and spacing are already
    // filled in.
    if (hi < 0.0 || lo > view.cols - 1) {
        return sel;
    }
    const int c_lo = static_cast<int>(std::max(0.0, std::ceil(lo)));
    const int c_hi = static_cast<int>(std::min(static_cast<double>(view.cols - 1), std::floor(hi)));
    // Rounds c_lo up to a multiple of step: 10 with step 3 becomes 12. Counting from trace 0
    // instead of the first visible one keeps the same traces selected while the view pans.
    for (int c = (c_lo + step - 1) / step * step; c <= c_hi; c += step) {
        sel.traces.push_back(c);
    }
    return sel;
}

// Uses the same default spacing as layout_traces, so the result is a trace the display draws,
// possibly one whose zero line lies outside the plot. On a tie the lower trace wins.
int nearest_drawn_trace(const TraceView& view, double x) {
    const TraceSelection sel = select_traces(view);
    int best = -1;
    double best_distance = 0.0;
    for (int trace : sel.traces) {
        const double d = std::fabs(trace_pixel_x(view, trace) - x);
        if (best < 0 || d < best_distance) {
            best = trace;
            best_distance = d;
        }
    }
    return best;
}

// The top byte of the result does not matter to drawing: one draw_traces sets it to opaque and the
// other masks it off.
std::uint32_t lobe_fill_colour(SeismicColourMap colour_map, bool in_map_colour) {
    return in_map_colour ? seismic_colour(1.0f, colour_map) : 0x000000u;
}

namespace {

// What both drawing paths need of a trace display: the traces drawn, the visible rows, the
// amplitude scale and the trace spacing.
struct TraceLayout {
    TraceSelection sel;
    int first = 0; // visible rows
    int last = 0;
    float scale = 1.0f;   // gain / normaliser
    double spacing = 1.0; // pixels between drawn traces
    bool lobes = false;   // variable area: positive lobes filled
};

// False when there is nothing to draw (a style without traces, no grid or no trace in view).
bool layout_traces(const float* grid, const TraceView& view, const TracePaint& paint, TraceLayout& layout) {
    if (!style_draws_traces(paint.style) || !grid || view.rows < 1 || view.cols < 1) {
        return false;
    }
    layout.sel = select_traces(view);
    if (layout.sel.traces.empty()) {
        return false;
    }
    // visible_rows needs at least one row and a positive height. The test above ensures the first,
    // and a non-empty selection the second.
    visible_rows(view, layout.first, layout.last);
    // A zero, tiny, negative or NaN normaliser fails the comparison and is replaced, so the
    // division stays finite for a finite gain. With gain 2 and normaliser 500 the scale is 0.004,
    // and a sample of 250 swings one spacing.
    const float normaliser = paint.normaliser > 1e-30f ? paint.normaliser : 1e-5f;
    layout.scale = paint.gain / normaliser;
    layout.spacing = layout.sel.spacing_px;
    layout.lobes = paint.style == TraceStyle::variable_area;
    return true;
}

} // namespace

void draw_traces(cairo_t* cr, const float* grid, const TraceView& view, const TracePaint& paint) {
    TraceLayout layout;
    if (!layout_traces(grid, view, paint, layout)) {
        return;
    }
    const TraceSelection& sel = layout.sel;
    const int first = layout.first, last = layout.last;
    const float scale = layout.scale;
    const double spacing = layout.spacing;
    const bool lobes = layout.lobes;

    const int n = static_cast<int>(sel.traces.size());
    // Both outer vectors have their full size before the loop, and iteration i writes just its own
    // two buffers, so the threads need no lock. The cairo calls follow on one thread, because a
    // context cannot be shared.
    std::vector<std::vector<cairo_path_data_t>> lines(static_cast<std::size_t>(n));
    std::vector<std::vector<cairo_path_data_t>> fills(static_cast<std::size_t>(n));
    const int threads = paint_threads();
#pragma omp parallel for num_threads(threads) schedule(dynamic, 8)
    for (int i = 0; i < n; ++i) {
        build_trace_paths(grid, view, sel.traces[static_cast<std::size_t>(i)], first, last, scale, spacing, lobes,
                          lines[static_cast<std::size_t>(i)], fills[static_cast<std::size_t>(i)]);
    }

    cairo_save(cr);
    // The current path is not part of the saved state, so anything left in it would otherwise join
    // the clip rectangle.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0.0, 0.0, view.width, view.height);
    cairo_clip(cr);
    // A lobe can reach two spacings, across its neighbours' zero lines, so filling it after the
    // strokes would hide their curves.
    if (lobes) {
        set_source_argb(cr, 0xFF000000u | paint.fill_rgb);
        append_all(cr, fills);
        // Lobes of neighbouring traces may overlap within this single path. They all run down the
        // curve and back up the zero line, so their windings add up; the even-odd rule would leave
        // holes in the overlaps.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    set_source_argb(cr, 0xFF000000u | paint.line_rgb);
    cairo_set_line_width(cr, paint.line_width);
    // Bevel joins cut off the long spikes that mitred corners would grow at sharp peaks.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    append_all(cr, lines);
    cairo_stroke(cr);
    cairo_restore(cr);
}

namespace {

// src over dst with coverage a in 0..256.
inline std::uint32_t blend(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
    // The weights add up to 256, so red and blue can share one multiplication: blue's product
    // stays below red's bits and the sum fits in 32 bits. A weight of 256 returns src exactly.
    const std::uint32_t na = 256u - a;
    const std::uint32_t rb = (((src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * na) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((src & 0x00FF00u) * a + (dst & 0x00FF00u) * na) >> 8) & 0x00FF00u;
    return rb | g;
}

// The span [a, b) of one pixel row in colour, each pixel weighted by the part of it covered.
void draw_span(std::uint32_t* row, int width, double a, double b, std::uint32_t colour) {
    // Written as a negated comparison so that a NaN end is rejected along with an empty span.
    if (!(b > a) || b <= 0.0 || a >= width) {
        return;
    }
    a = std::max(0.0, a);
    b = std::min(static_cast<double>(width), b);
    // j1 is the last pixel touched: b = 5.0 ends in pixel 4 and b = 5.2 in pixel 5.
    const int j0 = static_cast<int>(a), j1 = std::min(width - 1, static_cast<int>(std::ceil(b)) - 1);
    for (int j = j0; j <= j1; ++j) {
        // The span from 2.25 to 4.5 covers 0.75 of pixel 2, all of pixel 3 and half of pixel 4,
        // giving blend weights of 192 and 128 at the ends.
        const double cover = std::min(b, j + 1.0) - std::max(a, static_cast<double>(j));
        if (cover >= 0.999) {
            row[j] = colour;
        } else if (cover > 0.0) {
            row[j] = blend(row[j], colour, static_cast<std::uint32_t>(cover * 256.0 + 0.5));
        }
    }
}

} // namespace

void draw_traces(PlotRaster& raster, const float* grid, const TraceView& view, const TracePaint& paint) {
    TraceLayout layout;
    if (!raster.surface || !layout_traces(grid, view, paint, layout)) {
        return;
    }
    const TraceSelection& sel = layout.sel;
    const int first = layout.first, last = layout.last;
    const float scale = layout.scale;
    const double spacing = layout.spacing;
    const bool lobes = layout.lobes;
    const int n = static_cast<int>(sel.traces.size());
    const int nr = last - first + 1;

    // Excursions of the visible rows, trace by trace, and each trace's zero line.
    std::vector<double> ex(static_cast<std::size_t>(n) * nr);
    std::vector<double> x0(static_cast<std::size_t>(n));
    const int threads = paint_threads();
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int k = 0; k < n; ++k) {
        const int trace = sel.traces[static_cast<std::size_t>(k)];
        x0[static_cast<std::size_t>(k)] = trace_pixel_x(view, trace);
        // Each trace owns nr consecutive values, and e[0] belongs to row first, not row 0, so
        // every later read subtracts first.
        double* e = ex.data() + static_cast<std::size_t>(k) * nr;
        for (int r = first; r <= last; ++r) {
            e[r - first] = excursion(grid[static_cast<long>(r) * view.cols + trace], scale, spacing);
        }
    }

    const double row_step = sample_step_px(view.height, view.zoom, view.rows);
    const double y_row0 = sample_pixel_y(view, 0);
    const double half_line = paint.line_width / 2.0;
    const std::uint32_t line_colour = paint.line_rgb & 0x00FFFFFFu;
    const std::uint32_t fill_colour = paint.fill_rgb & 0x00FFFFFFu;
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards.
    // In between, each iteration writes one pixel row and only reads ex and x0, so rows can be
    // painted in any order.
    cairo_surface_flush(raster.surface);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int y = 0; y < raster.height; ++y) {
        // Row positions of the pixel row's top, centre and bottom, limited to the trace's rows.
        const double p_top = std::max(static_cast<double>(first), (y - y_row0) / row_step);
        // With a row step of 4 and row 0 at 0.5, pixel row 8 spans sample positions 1.875 to
        // 2.125. Pixel rows wholly above or below the visible samples end up with p_top > p_bot
        // and are left untouched.
        const double p_bot = std::min(static_cast<double>(last), (y + 1.0 - y_row0) / row_step);
        if (p_top > p_bot) {
            continue;
        }
        const double p_mid = std::min(p_bot, std::max(p_top, (y + 0.5 - y_row0) / row_step));
        auto at = [&](const double* e, double p) {
            int r0 = static_cast<int>(std::floor(p));
            // Keeps r0 at last - 1 at most, so that p == last interpolates with f = 1 and lands on
            // the last sample. With a single visible row the sample itself is returned.
            r0 = std::min(std::max(r0, first), std::max(first, last - 1));
            const double f = p - r0;
            const double a = e[r0 - first];
            return r0 + 1 <= last ? a + (e[r0 + 1 - first] - a) * f : a;
        };
        std::uint32_t* row = raster.pixels + static_cast<long>(y) * raster.stride_words;
        // The smaller width keeps writes inside the raster as well as inside the plot.
        const int width = std::min(raster.width, view.width);
        if (lobes) {
            for (int k = 0; k < n; ++k) {
                const double* e = ex.data() + static_cast<std::size_t>(k) * nr;
                const double c = at(e, p_mid);
                if (c > 0.0) {
                    draw_span(row, width, x0[static_cast<std::size_t>(k)], x0[static_cast<std::size_t>(k)] + c,
                              fill_colour);
                }
            }
        }
        // Whole sample rows inside the pixel row. For positions 4.2 to 7.8 these are 5, 6 and 7,
        // whose peaks the two end values alone would miss; for 1.2 to 1.4 the range is empty and
        // the loop does not run.
        const int r_in0 = static_cast<int>(std::ceil(p_top)), r_in1 = static_cast<int>(std::floor(p_bot));
        for (int k = 0; k < n; ++k) {
            const double* e = ex.data() + static_cast<std::size_t>(k) * nr;
            double lo = at(e, p_top), hi = lo;
            const double b = at(e, p_bot);
            lo = std::min(lo, b);
            hi = std::max(hi, b);
            for (int r = r_in0; r <= r_in1; ++r) {
                lo = std::min(lo, e[r - first]);
                hi = std::max(hi, e[r - first]);
            }
            const double xk = x0[static_cast<std::size_t>(k)];
            // Where the curve is vertical lo equals hi, and the widening alone gives the line its
            // thickness: a zero line at 24.5 with line width 1 and no excursion covers exactly
            // pixel 24.
            draw_span(row, width, xk + lo - half_line, xk + hi + half_line, line_colour);
        }
    }
    cairo_surface_mark_dirty(raster.surface);
}

// Takes just the size of the plot, so the resulting coordinates count from the plot's own top left
// corner.
TraceView section_trace_view(const ViewState& view, int rows, int cols, const PlotRect& plot) {
    TraceView t;
    t.rows = rows;
    t.cols = cols;
    t.width = plot.width;
    t.height = plot.height;
    t.zoom = view.zoom;
    t.pan_x = view.pan_x;
    t.pan_y = view.pan_y;
    return t;
}

} // namespace tessik
