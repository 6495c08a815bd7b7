// Status-bar readouts: model position, amplitude, impedance and layer under the pointer, and the
// trace keys. Files are read through a cache keyed by size and modification time.
#include "viewer/shell/readouts.h"

#include "render/trace_display.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "exchange/number_text.h"
#include "exchange/result_files.h"
#include "render/axis_ticks.h"
#include "render/inspection.h"
#include "render/trace_display.h"

namespace tessik {

namespace {

int structure_columns(const StructureLimits& l, const SeismicParameters& p) {
    return whole_part((l.max_structure_x - l.min_structure_x) / p.DX);
}

int structure_rows(const StructureLimits& l, const SeismicParameters& p) {
    return whole_part((l.max_structure_y - l.min_structure_y) / p.DZ);
}

// Rows and columns of a result grid with the defaults of missing or empty files.
GridDims display_grid_size(FileCache& cache, ResultGrid grid, const ReadoutInputs& in, bool keep_file_cols) {
    const GridDims file = cached_dims(cache, result_dims_path(in.root, grid));
    GridDims d;
    d.rows = file.rows >= 1 ? file.rows : in.params.nt;
    d.cols = file.cols >= 1 ? file.cols : structure_columns(in.limits, in.params);
    if (!in.view.results_valid) {
        d.rows = structure_rows(in.limits, in.params);
        if (!keep_file_cols) {
            d.cols = structure_columns(in.limits, in.params);
        }
    }
    return d;
}

// The value at row i, column j of a result grid of rows x cols, or 0 when the file is missing or
// short.
float grid_value(FileCache& cache, const ReadoutInputs& in, ResultGrid grid, long rows, long cols, long i, long j) {
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const std::size_t index =
        static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(j);
    const std::vector<float>* values = nullptr;
    if (!cached_grid(cache, result_grid_path(in.root, grid), count, &values) || index >= values->size()) {
        return 0.0f;
    }
    return (*values)[index];
}

std::string format_text(const char* format, double a, double b, double c) {
    ScopedCNumericLocale c_numbers;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// The pointer in model terms.
struct PointerPlace {
    double x0 = 0.0, x1 = 0.0; // horizontal extent of the displayed grid, m
    double model_x = 0.0;      // m
    double frac = 0.0;         // fractional grid row under the pointer
    double height = 1.0;       // vertical extent of the structure, m
    double depth = 0.0;        // m below the structure top
    double twt = 0.0;          // ms
};

PointerPlace pointer_place(const ReadoutInputs& in, int rows, int cols, int x, int y) {
    const ViewState& v = in.view;
    const SeismicParameters& p = in.params;
    const StructureLimits& l = in.limits;
    PointerPlace at;
    // Horizontal position.
    at.x0 = l.min_structure_x;
    at.x1 = at.x0 + cols * p.DX;
    if (at.x1 - at.x0 < 0.001) {
        at.x1 = at.x0 + 1.0;
    }
    // The same mapping as the raster and the top axis: trace k at x0 + k * DX.
    const HorizontalMapping map = horizontal_mapping(v.display_type, cols, p.DX, at.x0, v.plot_width, v.zoom, v.pan_x);
    at.model_x = model_x_at_pixel(map, x - v.plot_left);

    // Vertical position.
    const double f = ((y - v.plot_top) - v.pan_y) / std::max(1.0, (v.plot_height - 1) * static_cast<double>(v.zoom));
    // The sampling interval in milliseconds, formed in single precision as DT is stored.
    const double dt_ms = static_cast<double>(p.DT * 1000.0f);
    int usable = rows;
    if (v.display_type == DisplayType::stack && p.DT > 0.0f) {
        const double cutoff_rows = std::trunc(v.stack_cutoff_ms / dt_ms);
        if (cutoff_rows > 0 && cutoff_rows < usable) {
            usable = static_cast<int>(cutoff_rows);
        }
    }
    at.frac = (usable < 2 || v.plot_height < 2 || v.zoom == 0.0f) ? 0.0 : (usable - 1) * f;
    at.height = l.max_structure_y - l.min_structure_y;
    if (at.height < 0.001) {
        at.height = 1.0;
    }
    at.depth = std::max(0.0, f * at.height);
    at.twt = at.frac * dt_ms;
    return at;
}

// Amplitude of the stack or the migrated image under the pointer.
double amplitude_at(FileCache& cache, const ReadoutInputs& in, const PointerPlace& at, int rows, int cols) {
    // The trace nearest to the pointer: trace k lies at x0 + k * DX.
    const double column = (at.model_x - at.x0) / in.params.DX;
    const long j = std::isfinite(column) ? nearest_whole(column) : -1; // no column without a bin size
    const long i = nearest_whole(at.frac);
    if (j < 0 || j >= cols || i < 0 || i >= rows) {
        return 0.0;
    }
    return grid_value(cache, in, display_result_grid(in.view.display_type), rows, cols, i, j);
}

// Impedance of the cropped impedance grid (nv x mv) under the pointer.
double impedance_at(FileCache& cache, const ReadoutInputs& in, const PointerPlace& at, int nv, int mv) {
    const SeismicParameters& p = in.params;
    double vext = (nv >= 2 && p.DZ > 0) ? (nv - 1) * p.DZ : at.height;
    if (vext < 0.001) {
        vext = at.height;
    }
    double hext = (mv > 1 && p.DX > 0) ? (mv - 1) * p.DX : at.x1 - at.x0;
    if (hext < 0.001) {
        hext = at.x1 - at.x0;
    }
    const long col = nearest_whole((at.model_x - at.x0) / hext * (mv - 1));
    const long row = nearest_whole((nv - 1) * at.depth / vext);
    if (nv <= 0 || mv <= 0 || col < 0 || col >= mv || row < 0 || row >= nv) {
        return 0.0;
    }
    return grid_value(cache, in, ResultGrid::cropped_impedance, nv, mv, row, col);
}

// Layer of the nearest element; false when none is near.
bool layer_at(const ReadoutInputs& in, double model_x, int y, int& layer) {
    if (main_count(in.model) < 1) {
        return false;
    }
    const NearestElement near = find_nearest_element(in.model, in.limits, in.view, model_x, y);
    const std::vector<DemElement>& set = near.set == 1 ? in.model.footwall : in.model.main;
    if (near.index < 1 || near.index >= static_cast<int>(set.size())) {
        return false;
    }
    layer = set[static_cast<std::size_t>(near.index)].layer_id;
    return true;
}

} // namespace

int whole_part(double v) { return truncate_to_int(v, OutOfIntRange::saturate_finite); }

int nearest_whole(double v) { return whole_part(std::round(v)); }

std::array<std::string, 4> compute_status_texts(FileCache& cache, const ReadoutInputs& in, int x, int y) {
    const DisplayType type = in.view.display_type;
    const bool stack = type == DisplayType::stack;
    const bool seismic_values = stack || is_depth_image(type);
    const bool impedance_values = type == DisplayType::impedance || is_depth_image(type);

    const GridDims grid = display_grid_size(cache, display_result_grid(type), in, false);
    const GridDims imp = display_grid_size(cache, ResultGrid::cropped_impedance, in, true);
    const PointerPlace at = pointer_place(in, grid.rows, grid.cols, x, y);

    std::array<std::string, 4> texts;
    texts[0] = stack ? format_text("X: %.1f m  |  TWT: %.1f ms  |  Zoom: %.2fx", at.model_x, at.twt, in.view.zoom)
                     : format_text("X: %.1f m  |  Depth: %.1f m  |  Zoom: %.2fx", at.model_x, at.depth, in.view.zoom);
    // With traces drawn over the section, the trace shown nearest the pointer is named (1-based).
    if (seismic_values && style_draws_traces(in.view.trace_style) && grid.cols > 0) {
        TraceView tv;
        tv.rows = grid.rows;
        tv.cols = grid.cols;
        tv.width = in.view.plot_width;
        tv.height = in.view.plot_height;
        tv.zoom = in.view.zoom;
        tv.pan_x = in.view.pan_x;
        tv.pan_y = in.view.pan_y;
        const int trace = nearest_drawn_trace(tv, x - in.view.plot_left + 0.5);
        if (trace >= 0) {
            texts[0] += "  |  Trace: " + std::to_string(trace + 1);
        }
    }
    texts[1] = seismic_values ? format_text("Amplitude: %.2e", amplitude_at(cache, in, at, grid.rows, grid.cols), 0, 0)
                              : "Amplitude: -";
    texts[2] = impedance_values ? format_text("Impedance: %.1e kg/(m\u00b2\u00b7s)",
                                              impedance_at(cache, in, at, imp.rows, imp.cols), 0, 0)
                                : "Impedance: -";
    int layer = 0;
    texts[3] = (!stack && layer_at(in, at.model_x, y, layer)) ? "Layer ID: " + std::to_string(layer) : "Layer ID: -";
    return texts;
}

double pointer_trace(FileCache& cache, const ReadoutInputs& in, int x) {
    const GridDims grid = display_grid_size(cache, display_result_grid(in.view.display_type), in, false);
    const PointerPlace at = pointer_place(in, grid.rows, grid.cols, x, in.view.plot_top);
    return (at.model_x - at.x0) / in.params.DX;
}

int trace_key_count(FileCache& cache, const ViewState& view, const SeismicParameters& params,
                    const StructureLimits& limits, const std::string& root) {
    const GridDims dims = cached_dims(cache, result_dims_path(root, ResultGrid::migrated_image));
    if (dims.cols >= 1 && view.results_valid) {
        return dims.cols;
    }
    return nearest_whole((limits.max_structure_x - limits.min_structure_x) / params.DX);
}

bool step_well_log_trace(ViewState& view, int trace_count, bool right, bool shift) {
    const int step = shift ? 20 : 1;
    if (!right) {
        if (view.well_log_trace < 1) {
            return false;
        }
        view.well_log_trace = std::max(0, view.well_log_trace - step);
        return true;
    }
    if (view.well_log_trace >= trace_count - 1) {
        return false;
    }
    view.well_log_trace = std::min(trace_count - 1, view.well_log_trace + step);
    return true;
}

} // namespace tessik
