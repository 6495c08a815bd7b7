// DEM overlay on the migrated section, the migration layer mask with its cache, the loupe and the
// well log's markers.
#include "render/overlays.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/colour_maps.h"
#include "render/draw_helpers.h"
#include "render/element_shapes.h"
#include "render/section_shapes.h"
#include "render/text_draw.h"

namespace tessik {

// Paints overlays on the migrated section and blanks its samples outside the visible layers.
// Masking starts in apply_cached_migration_mask, which rebuilds, copies or skips according to the
// scene's DisplayCache; a rebuild runs apply_migration_mask, where bin_elements sorts the elements
// into cells once and layer_at then looks up points from several threads. The loupe magnifies the
// raster's own pixels, so whatever it should show must be drawn before it. The trace and depth
// markers are placed from the view's zoom and pan, and each renderer has its own condition for the
// depth line.
void draw_dem_overlay(PlotRaster& raster, const SectionScene& scene, const ElementMapping& map) {
    draw_element_shapes(raster, overlay_shapes(scene, map));
}

namespace {

// Main elements of layer >= 1 binned by centre, so a point meets only the elements that can
// reach it (an element reaches sqrt(1.5) of its radius).
struct ElementBins {
    // Element y is negated for the bins, so y0 is the smallest -e.y.
    double x0 = 0.0, y0 = 0.0; // lower corner, m (upward y)
    double cell = 1.0;         // m
    // Zero means no usable element; start and items are then empty and must not be indexed.
    int nx = 0, ny = 0;
    // Cell c owns items[start[c]] up to, but not including, items[start[c + 1]].
    std::vector<int> start; // nx * ny + 1 offsets into items
    std::vector<int> items; // element indices, ascending within a cell
};

// A counting sort in three passes over the elements: bounds and reach, count per cell, then
// placing the indices. All three passes must skip the same elements, or the offsets and the size
// of items no longer agree.
ElementBins bin_elements(const DemModel& model) {
    ElementBins bins;
    double max_reach = 0.0;
    double lo_x = std::numeric_limits<double>::max(), lo_y = lo_x;
    double hi_x = -lo_x, hi_y = -lo_x;
    const int n = main_count(model);
    int used = 0;
    // Elements are numbered from 1, which leaves index 0 free to mean "none" in layer_at.
    for (int i = 1; i <= n; ++i) {
        const DemElement& e = model.main[static_cast<std::size_t>(i)];
        if (e.layer_id < 1 || !std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.radius)) {
            continue;
        }
        // The same reach as the 1.5 * radius * radius test in layer_at; the two have to change
        // together.
        max_reach = std::max(max_reach, std::sqrt(1.5) * std::fabs(e.radius));
        lo_x = std::min(lo_x, e.x);
        hi_x = std::max(hi_x, e.x);
        lo_y = std::min(lo_y, -e.y);
        hi_y = std::max(hi_y, -e.y);
        ++used;
    }
    if (used == 0) {
        return bins;
    }
    // A cell is at least as wide as the longest reach, so layer_at needs only the 3 x 3 cells
    // around a point. The floor keeps the divisions valid when every radius is 0.
    bins.cell = std::max(max_reach, 1e-3);
    // Keep the bin count sensible for odd models (a few huge or far-flung elements).
    while ((hi_x - lo_x) / bins.cell * ((hi_y - lo_y) / bins.cell) > 4.0e6) {
        // Doubling only enlarges the cell, so the reach rule still holds. An extent of 100000 by
        // 1000 m with 1 m cells gives 1e8, then 2.5e7, 6.25e6 and 1.56e6 at 8 m, where it stops.
        bins.cell *= 2.0;
    }
    bins.x0 = lo_x;
    bins.y0 = lo_y;
    // The extra cell takes elements on the upper edge: 10 m in 2 m cells gives 6 columns, and x =
    // 10 falls in column 5.
    bins.nx = static_cast<int>((hi_x - lo_x) / bins.cell) + 1;
    bins.ny = static_cast<int>((hi_y - lo_y) / bins.cell) + 1;
    std::vector<int> counts(static_cast<std::size_t>(bins.nx) * bins.ny + 1, 0);
    auto cell_of = [&](const DemElement& e) {
        // Positions are never below the lower corner, so the cast rounds down; the minimum guards
        // the upper edge.
        const int cx = std::min(bins.nx - 1, static_cast<int>((e.x - bins.x0) / bins.cell));
        const int cy = std::min(bins.ny - 1, static_cast<int>((-e.y - bins.y0) / bins.cell));
        return static_cast<std::size_t>(cy) * bins.nx + cx;
    };
    // Each element's cell is kept from the counting pass, so the placing pass uses exactly the
    // same one.
    std::vector<std::size_t> cells(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        const DemElement& e = model.main[static_cast<std::size_t>(i)];
        if (e.layer_id < 1 || !std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.radius)) {
            continue;
        }
        cells[static_cast<std::size_t>(i)] = cell_of(e);
        // Counted one place further on, so that the running sum turns counts[c] into the start of
        // cell c.
        ++counts[cells[static_cast<std::size_t>(i)] + 1];
    }
    for (std::size_t c = 1; c < counts.size(); ++c) {
        // Cells holding 2, 0 and 3 elements: {0, 2, 0, 3} becomes {0, 2, 2, 5}.
        counts[c] += counts[c - 1];
    }
    // Copied before the next loop, which uses counts as write positions and moves them on.
    bins.start = counts;
    bins.items.resize(static_cast<std::size_t>(used));
    for (int i = 1; i <= n; ++i) {
        const DemElement& e = model.main[static_cast<std::size_t>(i)];
        if (e.layer_id < 1 || !std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.radius)) {
            continue;
        }
        // Going through i upwards leaves the indices ascending within each cell.
        bins.items[static_cast<std::size_t>(counts[cells[static_cast<std::size_t>(i)]]++)] = i;
    }
    return bins;
}

// The layer of the nearest main element (layer >= 1) within sqrt(1.5) radius of (px, py), ties
// to the lower index; 0 when none.
int layer_at(const DemModel& model, const ElementBins& bins, double px, double py) {
    if (bins.nx == 0) {
        return 0;
    }
    // floor rather than a cast: a point just left of x0 must get cell -1, not be folded into cell
    // 0.
    const int cx = static_cast<int>(std::floor((px - bins.x0) / bins.cell));
    const int cy = static_cast<int>(std::floor((py - bins.y0) / bins.cell));
    double best = std::numeric_limits<double>::infinity();
    int best_index = 0;
    // The limits also deal with points outside the bins: cx = -1 still looks at column 0, while cx
    // = -3 gives an empty loop and so layer 0.
    for (int y = std::max(0, cy - 1); y <= std::min(bins.ny - 1, cy + 1); ++y) {
        for (int x = std::max(0, cx - 1); x <= std::min(bins.nx - 1, cx + 1); ++x) {
            const std::size_t cell = static_cast<std::size_t>(y) * bins.nx + x;
            for (int k = bins.start[cell]; k < bins.start[cell + 1]; ++k) {
                const int i = bins.items[static_cast<std::size_t>(k)];
                const DemElement& e = model.main[static_cast<std::size_t>(i)];
                const double dx = e.x - px, dy = -e.y - py;
                const double d2 = dx * dx + dy * dy;
                // Compared as squares, without a root: a radius of 10 accepts d2 up to 150, about
                // 12.2 m.
                if (d2 > 1.5 * e.radius * e.radius) {
                    continue;
                }
                // Cells are visited in row order, so a lower index can turn up later; the explicit
                // tie rule makes the result independent of the cell size.
                if (d2 < best || (d2 == best && i < best_index)) {
                    best = d2;
                    best_index = i;
                }
            }
        }
    }
    // Binned elements have layer 1 or higher, so 0 cannot be mistaken for a real layer.
    return best_index > 0 ? model.main[static_cast<std::size_t>(best_index)].layer_id : 0;
}

} // namespace

void apply_migration_mask(std::vector<float>& grid, int rows, int cols, const DemModel& model,
                          const StructureLimits& limits, const SeismicParameters& params,
                          const std::vector<int>& visible_layers) {
    if (rows < 1 || cols < 1 || grid.size() < static_cast<std::size_t>(rows) * cols) {
        return;
    }
    if (main_count(model) < 1) {
        return; // no elements: every point counts as visible
    }
    // If there are elements but none of layer 1 or higher, the bins are empty, layer_at returns 0
    // everywhere and every sample is zeroed.
    const ElementBins bins = bin_elements(model);
    const double dx = params.DX, dz = params.DZ;
    const double top = limits.max_structure_y, height = limits.max_structure_y - limits.min_structure_y;
    // In fractions of the sample spacing: the four points lie 0.3 of DX and DZ either side of the
    // sample.
    static const double offsets[2] = {-0.3, 0.3};
    const int threads = paint_threads();
#pragma omp parallel for num_threads(threads) schedule(dynamic, 10)
    // Each thread writes only the samples of its own columns and just reads the model and the
    // bins, so no locking is needed.
    for (int i = 0; i < cols; ++i) {
        const float x = static_cast<float>(i * dx + limits.min_structure_x);
        for (int j = 0; j < rows; ++j) {
            // Row 0 lies at max_structure_y and the last row at min_structure_y; a single row sits
            // at the top instead of dividing by zero.
            const double fraction = rows < 2 ? 0.0 : static_cast<double>(j) / (rows - 1);
            const float y = static_cast<float>(top - height * fraction);
            int visible = 0;
            for (double a : offsets) {
                for (double b : offsets) {
                    const int layer = layer_at(model, bins, x + a * dx, y + b * dz);
                    if (layer != 0 && layer_listed(visible_layers, layer)) {
                        ++visible;
                    }
                }
            }
            // One hit out of four is not enough: a sample that only touches a visible element with
            // one corner is blanked.
            if (visible < 2) {
                grid[static_cast<std::size_t>(j) * cols + i] = 0.0f;
            }
        }
    }
}

// The cache holds the masked samples themselves, not a yes/no mask. The stale test looks at sizes
// and flags only, so changed samples, elements or visible layers are noticed only through
// mask_dirty.
void apply_cached_migration_mask(SectionScene& scene, std::vector<float>& grid, int rows, int cols) {
    const ViewState& view = scene.view;
    DisplayCache& cache = scene.cache;
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    if (grid.size() < count) {
        return;
    }
    const bool stale = cache.mask_dirty || cache.mask_built_for != 1 || cache.masked_rows != rows ||
                       cache.masked_cols != cols || cache.masked.size() != count;
    // Compares addresses: the generation counters describe cache.grid alone, and any other grid
    // passed in must leave them untouched.
    const bool is_display_grid = &grid == &cache.grid;
    if (stale) {
        apply_migration_mask(grid, rows, cols, scene.model, scene.limits, scene.params, view.visible_layers);
        // Only the first count samples are cached; the grid may be longer.
        cache.masked.assign(grid.begin(), grid.begin() + static_cast<long>(count));
        cache.masked_rows = rows;
        cache.masked_cols = cols;
        ++cache.mask_builds;
        cache.mask_dirty = false;
        cache.mask_built_for = 1;
    } else if (is_display_grid && cache.masked_generation == cache.grid_generation) {
        return; // the display grid already holds the masked image
    } else {
        // masked holds exactly count samples here, and the check at the top ensured that the grid
        // has room for them.
        std::copy(cache.masked.begin(), cache.masked.end(), grid.begin());
    }
    if (is_display_grid) {
        // The grid's contents have changed, so its generation moves on, and masked_generation
        // follows: 7 becomes 8 in both. The next call then returns early, until the grid's
        // generation is raised again and the masked image has to be copied back.
        ++cache.grid_generation;
        cache.masked_generation = cache.grid_generation;
    }
}

void draw_loupe(cairo_t* cr, PlotRaster& raster, const SectionScene& scene, const PlotRect& plot) {
    const ViewState& view = scene.view;
    if (!view.loupe_enabled) {
        return;
    }
    const int x = scene.loupe_x, y = scene.loupe_y;
    if (x < plot.left || x >= plot.left + plot.width || y < plot.top || y >= plot.top + plot.height) {
        return;
    }
    // From here on in plot pixels, the coordinates of both the raster and its context.
    const int cx = x - plot.left, cy = y - plot.top;
    const int radius = view.loupe_radius;
    const float magnification = view.loupe_magnification > 0.0f ? view.loupe_magnification : 1.0f;
    // Side of the source square: radius 60 at magnification 2.5 takes 48 pixels. A strong
    // magnification can truncate it to 0, which the next check catches.
    const int side = static_cast<int>(2.0f * static_cast<float>(radius) / magnification);
    if (radius < 1 || side < 1) {
        return;
    }

    // The square as drawn so far, copied out first: the raster is both source and target.
    cairo_surface_flush(raster.surface);
    cairo_surface_t* patch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
    if (cairo_surface_status(patch) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(patch);
        return;
    }
    {
        cairo_t* pc = cairo_create(patch);
        // Where the square reaches beyond the raster nothing is copied, and this white remains.
        cairo_set_source_rgb(pc, 1.0, 1.0, 1.0);
        cairo_paint(pc);
        // Moves the centre to the middle of the patch: with cx = 100 and side = 48, patch column 0
        // shows raster column 76 and column 24 shows the centre.
        cairo_set_source_surface(pc, raster.surface, -(cx - side / 2), -(cy - side / 2));
        cairo_paint(pc);
        cairo_destroy(pc);
    }
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0.0, 2.0 * M_PI);
    cairo_clip(cr);
    cairo_translate(cr, cx - radius, cy - radius);
    // Taken from the truncated side, not from the magnification, so that the patch fills the
    // circle: radius 50 at 3 gives side 33 and scale 3.03.
    const double scale = 2.0 * radius / side;
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, patch, 0.0, 0.0);
    // The filter belongs to the source pattern, so it has to be set after the source; nearest
    // keeps the magnified pixels as sharp squares.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    // Drops the clip and the scale; otherwise the rim would be cut off at the circle and its line
    // widths magnified.
    cairo_restore(cr);
    cairo_surface_destroy(patch);

    cairo_save(cr);
    cairo_new_path(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 150.0 / 255.0);
    // Covers radius to radius + 2; the white ring drawn next reaches radius + 1.5, which leaves a
    // thin dark edge outside it.
    cairo_arc(cr, cx, cy, radius + 1.0, 0.0, 2.0 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3.0);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_arc(cr, cx, cy, radius, 0.0, 2.0 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1.0, 0.0, 0.0, 200.0 / 255.0);
    cairo_move_to(cr, cx - 6, cy);
    cairo_line_to(cr, cx + 6, cy);
    cairo_move_to(cr, cx, cy - 6);
    cairo_line_to(cr, cx, cy + 6);
    cairo_stroke(cr);
    cairo_restore(cr);
}

namespace {

const FontSpec kMarkerFont{"Segoe UI", 9.0, false, true};

} // namespace

void draw_trace_markers(cairo_t* cr, const SectionScene& scene, const PlotRect& plot, int cols,
                        MarkerRenderer renderer) {
    const ViewState& view = scene.view;
    const StructureLimits& limits = scene.limits;
    const float pw = static_cast<float>(plot.width), ph = static_cast<float>(plot.height);
    const bool trace_in_grid = view.well_log_trace >= 0 && view.well_log_trace < cols;
    const float fraction = cols > 1 ? static_cast<float>(view.well_log_trace) / static_cast<float>(cols - 1) : 0.0f;
    // Trace 50 of 101 in a plot 801 wide, at zoom 2 and pan -100: 0.5 * 800 * 2 - 100 = 700. It is
    // computed even when the trace marker is off, since the depth ring needs it.
    const float x = fraction * (pw - 1.0f) * view.zoom + static_cast<float>(view.pan_x);
    const bool x_inside = x >= 0.0f && x <= pw;
    const bool active = view.well_log_visible && trace_in_grid && x_inside;
    cairo_save(cr);
    if (active) {
        cairo_set_source_rgba(cr, 0.0, 1.0, 1.0, 45.0 / 255.0);
        cairo_rectangle(cr, x - 7.5, 0.0, 15.0, ph);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.0);
        set_source_rgb_byte(cr, 0, 200, 255, 100);
        stroke_line(cr, x - 7.5, 0.0, x - 7.5, ph);
        stroke_line(cr, x + 7.5, 0.0, x + 7.5, ph);
        cairo_set_line_width(cr, 3.0);
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 220.0 / 255.0);
        stroke_line(cr, x, 0.0, x, ph);
        const double dash[2] = {4.5, 1.5};
        cairo_set_dash(cr, dash, 2, 0.0);
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        stroke_line(cr, x, 0.0, x, ph);
        // Back to solid lines, or the label box and the depth line would be dashed too.
        cairo_set_dash(cr, nullptr, 0, 0.0);
        set_source_rgb_byte(cr, 0, 100, 160, 220);
        cairo_rectangle(cr, x - 50.0, 10.0, 100.0, 22.0);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_stroke(cr);
        // The fallback family may be wider than the one asked for: keep the text inside its box.
        const std::string label = format_text("Active Trace %d", view.well_log_trace);
        // A copy, so that shrinking one label does not alter the shared font.
        FontSpec font = kMarkerFont;
        double tw = 0.0, th = 0.0;
        measure_text(cr, label, font, tw, th);
        if (tw > 92.0) {
            // The text starts 4 pixels inside the 100 pixel box, leaving 92: a label measured at
            // 115 goes from size 9 to 7.2.
            font.size *= 92.0 / tw;
        }
        draw_text(cr, label, font, x - 46.0, 12.0);
    }

    bool depth_allowed = false;
    switch (renderer) {
    case MarkerRenderer::model:
        depth_allowed = active;
        break;
    case MarkerRenderer::seismic:
        // Unlike the model's rule, this one does not ask for the active trace to be in view.
        depth_allowed = view.display_type != DisplayType::stack && view.well_log_visible;
        break;
    case MarkerRenderer::curtain:
        depth_allowed = true;
        break;
    }
    const float depth = view.well_log_depth;
    const float min_y = static_cast<float>(limits.min_structure_y), max_y = static_cast<float>(limits.max_structure_y);
    // The last condition keeps the division below from being by zero when the structure has no
    // height.
    if (depth_allowed && view.show_depth_on_trace && min_y <= depth && depth <= max_y && max_y > min_y) {
        // min_structure_y maps to the top of the plot: depth 500 in 0 to 2000, with a plot 401
        // high at zoom 1 and no pan, gives y = 100.
        const float y = (depth - min_y) / (max_y - min_y) * (ph - 1.0f) * view.zoom + static_cast<float>(view.pan_y);
        if (y >= 0.0f && y <= ph) {
            cairo_set_line_width(cr, 3.5);
            cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
            stroke_line(cr, 0.0, y, pw, y);
            if (trace_in_grid && x_inside) {
                const double zoom = view.zoom;
                // Grows with the zoom but keeps a readable minimum: 12 at zoom 2, and 4 rather
                // than 3 at zoom 0.5.
                const double ring = std::max(4.0, 6.0 * zoom);
                const double pen = std::max(1.5, zoom);
                cairo_new_path(cr);
                cairo_arc(cr, x, y, ring, 0.0, 2.0 * M_PI);
                // Two pixels wider than the coloured stroke, which leaves a one pixel black edge
                // on either side of it.
                cairo_set_line_width(cr, pen + 2.0);
                cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
                cairo_stroke_preserve(cr);
                cairo_set_line_width(cr, pen);
                cairo_set_source_rgb(cr, 1.0, 0.0, 1.0);
                cairo_stroke(cr);
                cairo_new_path(cr);
                cairo_arc(cr, x, y, std::max(1.5, 2.0 * zoom), 0.0, 2.0 * M_PI);
                cairo_fill(cr);
            }
        }
    }
    cairo_restore(cr);
}

} // namespace tessik
