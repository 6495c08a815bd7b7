// DEM overlay on the migrated section, the migration layer mask with its cache, and the loupe.
#include <algorithm>
#include <cmath>
#include <limits>

#include "render/colour_maps.h"
#include "render/draw_helpers.h"
#include "render/section_display.h"
#include "render/section_shapes.h"

namespace tessik {

void draw_dem_overlay(PlotRaster& raster, const SectionScene& scene, const ElementMapping& map) {
    draw_element_shapes(raster, overlay_shapes(scene, map));
}

namespace {

// Main elements of layer >= 1 binned by centre, so a point meets only the elements that can
// reach it (an element reaches sqrt(1.5) of its radius).
struct ElementBins {
    double x0 = 0.0, y0 = 0.0; // lower corner, m (upward y)
    double cell = 1.0;         // m
    int nx = 0, ny = 0;
    std::vector<int> start; // nx * ny + 1 offsets into items
    std::vector<int> items; // element indices, ascending within a cell
};

ElementBins bin_elements(const DemModel& model) {
    ElementBins bins;
    double max_reach = 0.0;
    double lo_x = std::numeric_limits<double>::max(), lo_y = lo_x;
    double hi_x = -lo_x, hi_y = -lo_x;
    const int n = main_count(model);
    int used = 0;
    for (int i = 1; i <= n; ++i) {
        const DemElement& e = model.main[static_cast<std::size_t>(i)];
        if (e.layer_id < 1 || !std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.radius)) {
            continue;
        }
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
    bins.cell = std::max(max_reach, 1e-3);
    // Keep the bin count sensible for odd models (a few huge or far-flung elements).
    while ((hi_x - lo_x) / bins.cell * ((hi_y - lo_y) / bins.cell) > 4.0e6) {
        bins.cell *= 2.0;
    }
    bins.x0 = lo_x;
    bins.y0 = lo_y;
    bins.nx = static_cast<int>((hi_x - lo_x) / bins.cell) + 1;
    bins.ny = static_cast<int>((hi_y - lo_y) / bins.cell) + 1;
    std::vector<int> counts(static_cast<std::size_t>(bins.nx) * bins.ny + 1, 0);
    auto cell_of = [&](const DemElement& e) {
        const int cx = std::min(bins.nx - 1, static_cast<int>((e.x - bins.x0) / bins.cell));
        const int cy = std::min(bins.ny - 1, static_cast<int>((-e.y - bins.y0) / bins.cell));
        return static_cast<std::size_t>(cy) * bins.nx + cx;
    };
    std::vector<std::size_t> cells(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        const DemElement& e = model.main[static_cast<std::size_t>(i)];
        if (e.layer_id < 1 || !std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.radius)) {
            continue;
        }
        cells[static_cast<std::size_t>(i)] = cell_of(e);
        ++counts[cells[static_cast<std::size_t>(i)] + 1];
    }
    for (std::size_t c = 1; c < counts.size(); ++c) {
        counts[c] += counts[c - 1];
    }
    bins.start = counts;
    bins.items.resize(static_cast<std::size_t>(used));
    for (int i = 1; i <= n; ++i) {
        const DemElement& e = model.main[static_cast<std::size_t>(i)];
        if (e.layer_id < 1 || !std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.radius)) {
            continue;
        }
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
    const int cx = static_cast<int>(std::floor((px - bins.x0) / bins.cell));
    const int cy = static_cast<int>(std::floor((py - bins.y0) / bins.cell));
    double best = std::numeric_limits<double>::infinity();
    int best_index = 0;
    for (int y = std::max(0, cy - 1); y <= std::min(bins.ny - 1, cy + 1); ++y) {
        for (int x = std::max(0, cx - 1); x <= std::min(bins.nx - 1, cx + 1); ++x) {
            const std::size_t cell = static_cast<std::size_t>(y) * bins.nx + x;
            for (int k = bins.start[cell]; k < bins.start[cell + 1]; ++k) {
                const int i = bins.items[static_cast<std::size_t>(k)];
                const DemElement& e = model.main[static_cast<std::size_t>(i)];
                const double dx = e.x - px, dy = -e.y - py;
                const double d2 = dx * dx + dy * dy;
                if (d2 > 1.5 * e.radius * e.radius) {
                    continue;
                }
                if (d2 < best || (d2 == best && i < best_index)) {
                    best = d2;
                    best_index = i;
                }
            }
        }
    }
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
    const ElementBins bins = bin_elements(model);
    const double dx = params.DX, dz = params.DZ;
    const double top = limits.max_structure_y, height = limits.max_structure_y - limits.min_structure_y;
    static const double offsets[2] = {-0.3, 0.3};
    const int threads = paint_threads();
#pragma omp parallel for num_threads(threads) schedule(dynamic, 10)
    for (int i = 0; i < cols; ++i) {
        const float x = static_cast<float>(i * dx + limits.min_structure_x);
        for (int j = 0; j < rows; ++j) {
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
            if (visible < 2) {
                grid[static_cast<std::size_t>(j) * cols + i] = 0.0f;
            }
        }
    }
}

void apply_cached_migration_mask(SectionScene& scene, std::vector<float>& grid, int rows, int cols) {
    const ViewState& view = scene.view;
    DisplayCache& cache = scene.cache;
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    if (grid.size() < count) {
        return;
    }
    const bool stale = cache.mask_dirty || cache.mask_built_for != 1 || cache.masked_rows != rows ||
                       cache.masked_cols != cols || cache.masked.size() != count;
    const bool is_display_grid = &grid == &cache.grid;
    if (stale) {
        apply_migration_mask(grid, rows, cols, scene.model, scene.limits, scene.params, view.visible_layers);
        cache.masked.assign(grid.begin(), grid.begin() + static_cast<long>(count));
        cache.masked_rows = rows;
        cache.masked_cols = cols;
        ++cache.mask_builds;
        cache.mask_dirty = false;
        cache.mask_built_for = 1;
    } else if (is_display_grid && cache.masked_generation == cache.grid_generation) {
        return; // the display grid already holds the masked image
    } else {
        std::copy(cache.masked.begin(), cache.masked.end(), grid.begin());
    }
    if (is_display_grid) {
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
    const int cx = x - plot.left, cy = y - plot.top;
    const int radius = view.loupe_radius;
    const float magnification = view.loupe_magnification > 0.0f ? view.loupe_magnification : 1.0f;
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
        cairo_set_source_rgb(pc, 1.0, 1.0, 1.0);
        cairo_paint(pc);
        cairo_set_source_surface(pc, raster.surface, -(cx - side / 2), -(cy - side / 2));
        cairo_paint(pc);
        cairo_destroy(pc);
    }
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0.0, 2.0 * M_PI);
    cairo_clip(cr);
    cairo_translate(cr, cx - radius, cy - radius);
    const double scale = 2.0 * radius / side;
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, patch, 0.0, 0.0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(patch);

    cairo_save(cr);
    cairo_new_path(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 150.0 / 255.0);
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

} // namespace tessik
