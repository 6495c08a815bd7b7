// Status-bar readouts: model position, amplitude, impedance and layer under the pointer, and the
// trace keys. Files are read through a cache keyed by size and modification time.
#include "viewer/shell/readouts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "exchange/number_text.h"
#include "viewer/display/inspection.h"

namespace {

const char* dims_file_of(int display_type) {
    switch (display_type) {
    case 3: return "stack_dim.txt";
    case 4: return "migrated_dim.txt";
    default: return "velocity_crop_dim.txt";
    }
}

std::string processing_file(const std::string& root, const char* name) {
    return root + "/seismicprocessing/" + name;
}

int structure_columns(const StructureLimits& l, const SeismicParameters& p) {
    return whole_part((l.max_structure_x - l.min_structure_x) / p.DX);
}

int structure_rows(const StructureLimits& l, const SeismicParameters& p) {
    return whole_part((l.max_structure_y - l.min_structure_y) / p.DZ);
}

// Rows and columns of a display's grid with the defaults of missing or empty files.
GridDims display_grid_size(FileCache& cache, const std::string& path, const ReadoutInputs& in, bool keep_file_cols) {
    const GridDims file = cached_dims(cache, path);
    GridDims d;
    d.rows = file.rows >= 1 ? file.rows : in.params.nt;
    d.cols = file.cols >= 1 ? file.cols : structure_columns(in.limits, in.params);
    if (!in.view.results_valid) {
        d.rows = structure_rows(in.limits, in.params);
        if (!keep_file_cols) d.cols = structure_columns(in.limits, in.params);
    }
    return d;
}

// The value at index of a grid file of count floats, or 0 when the file is missing or short.
float grid_value(FileCache& cache, const std::string& path, std::size_t count, std::size_t index) {
    const std::vector<float>* values = nullptr;
    if (!cached_grid(cache, path, count, &values) || index >= values->size()) return 0.0f;
    return (*values)[index];
}

std::string format_text(const char* format, double a, double b, double c) {
    ScopedCNumericLocale c_numbers;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

} // namespace

int whole_part(double v) {
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(v);
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(t);
}

int nearest_whole(double v) { return std::isfinite(v) ? whole_part(std::round(v)) : 0; }

FileStamp stamp_file(const std::string& path) {
    struct stat info {};
    FileStamp s;
    if (stat(path.c_str(), &info) != 0) return s;
    s.exists = true;
    s.size = static_cast<std::int64_t>(info.st_size);
    s.mtime_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return s;
}

GridDims cached_dims(FileCache& cache, const std::string& path) {
    const FileStamp now = stamp_file(path);
    CachedDims& entry = cache.dims[path];
    if (!(entry.stamp == now) || !now.exists) {
        entry.stamp = now;
        entry.dims = GridDims{};
        entry.ok = now.exists && read_grid_dims(path, entry.dims);
        if (!entry.ok) entry.dims = GridDims{};
    }
    return entry.dims;
}

bool cached_grid(FileCache& cache, const std::string& path, std::size_t count, const std::vector<float>** values) {
    CachedGridFile& entry = cache.grids[path];
    // A file too short for the grid can never give a complete read: skip it without allocating
    // room for a size that a damaged dimension file may have made huge.
    const FileStamp stamp = stamp_file(path);
    if (!stamp.exists || static_cast<std::uint64_t>(stamp.size) / sizeof(float) < count) {
        static const std::vector<float> none;
        *values = &none;
        return false;
    }
    const long got = read_cached_float_grid(entry, path, count);
    *values = &entry.values;
    return got >= 0 && static_cast<std::size_t>(got) >= count;
}

std::array<std::string, 4> compute_status_texts(FileCache& cache, const ReadoutInputs& in, int x, int y) {
    const ViewState& v = in.view;
    const SeismicParameters& p = in.params;
    const StructureLimits& l = in.limits;
    const int type = v.display_type;

    const GridDims grid = display_grid_size(cache, processing_file(in.root, dims_file_of(type)), in, false);
    const GridDims imp = display_grid_size(cache, processing_file(in.root, "velocity_crop_dim.txt"), in, true);
    const int rows = grid.rows;
    const int cols = grid.cols;
    const int nv = imp.rows;
    const int mv = imp.cols;

    // Horizontal position.
    const double x0 = l.min_structure_x;
    double x1 = x0 + cols * p.DX;
    if (x1 - x0 < 0.001) x1 = x0 + 1.0;
    const double s = v.plot_width / (x1 - x0) * static_cast<double>(v.zoom);
    const double model_x = std::fabs(s) <= 1e-6 ? x0 : ((x - v.plot_left) - v.pan_x) / s + x0;

    // Vertical position.
    const double f = ((y - v.plot_top) - v.pan_y) /
                     std::max(1.0, (v.plot_height - 1) * static_cast<double>(v.zoom));
    // The sampling interval in milliseconds, formed in single precision as DT is stored.
    const double dt_ms = static_cast<double>(p.DT * 1000.0f);
    int usable = rows;
    if (type == 3 && p.DT > 0.0f) {
        const double cutoff_rows = std::trunc(v.stack_cutoff_ms / dt_ms);
        if (cutoff_rows > 0 && cutoff_rows < usable) usable = static_cast<int>(cutoff_rows);
    }
    const double frac = (usable < 2 || v.plot_height < 2 || v.zoom == 0.0f) ? 0.0 : (usable - 1) * f;
    double height = l.max_structure_y - l.min_structure_y;
    if (height < 0.001) height = 1.0;
    const double depth = std::max(0.0, f * height);
    const double twt = frac * dt_ms;

    // Amplitude of the stack or the migrated image.
    double amplitude = 0.0;
    if (type == 3 || type == 4) {
        const double column = (model_x - x0) / p.DX;
        const long j = std::isfinite(column) ? whole_part(column) : -1; // no column without a bin size
        const long i = nearest_whole(frac);
        if (j >= 0 && j < cols && i >= 0 && i < rows) {
            const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
            const char* file = type == 3 ? "stack.bin" : "migrated_image.bin";
            amplitude = grid_value(cache, processing_file(in.root, file), count,
                                   static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                                       static_cast<std::size_t>(j));
        }
    }

    // Impedance of the cropped impedance grid.
    double impedance = 0.0;
    if (type == 2 || type == 4) {
        double vext = (nv >= 2 && p.DZ > 0) ? (nv - 1) * p.DZ : height;
        if (vext < 0.001) vext = height;
        double hext = (mv > 1 && p.DX > 0) ? (mv - 1) * p.DX : x1 - x0;
        if (hext < 0.001) hext = x1 - x0;
        const long col = nearest_whole((model_x - x0) / hext * (mv - 1));
        const long row = nearest_whole((nv - 1) * depth / vext);
        if (nv > 0 && mv > 0 && col >= 0 && col < mv && row >= 0 && row < nv) {
            const std::size_t count = static_cast<std::size_t>(nv) * static_cast<std::size_t>(mv);
            impedance = grid_value(cache, processing_file(in.root, "velocity_crop.bin"), count,
                                   static_cast<std::size_t>(row) * static_cast<std::size_t>(mv) +
                                       static_cast<std::size_t>(col));
        }
    }

    // Layer of the nearest element.
    bool have_layer = false;
    int layer = 0;
    if (type != 3 && main_count(in.model) > 0) {
        const NearestElement near = find_nearest_element(in.model, l, v, model_x, y);
        const std::vector<DemElement>& set = near.set == 1 ? in.model.footwall : in.model.main;
        if (near.index >= 1 && near.index < static_cast<int>(set.size())) {
            have_layer = true;
            layer = set[static_cast<std::size_t>(near.index)].layer_id;
        }
    }

    std::array<std::string, 4> texts;
    texts[0] = type == 3 ? format_text("X: %.1f m  |  TWT: %.1f ms  |  Zoom: %.2fx", model_x, twt, v.zoom)
                         : format_text("X: %.1f m  |  Depth: %.1f m  |  Zoom: %.2fx", model_x, depth, v.zoom);
    texts[1] = (type == 1 || type == 2) ? "Amplitude: -" : format_text("Amplitude: %.2e", amplitude, 0, 0);
    texts[2] = (type == 2 || type == 4) ? format_text("Impedance: %.1e", impedance, 0, 0) : "Impedance: -";
    texts[3] = (type == 3 || !have_layer) ? "Layer ID: -" : "Layer ID: " + std::to_string(layer);
    return texts;
}

int trace_key_count(FileCache& cache, const ViewState& view, const SeismicParameters& params,
                    const StructureLimits& limits, const std::string& root) {
    const GridDims dims = cached_dims(cache, processing_file(root, "migrated_dim.txt"));
    if (dims.cols >= 1 && view.results_valid) return dims.cols;
    return nearest_whole((limits.max_structure_x - limits.min_structure_x) / params.DX);
}

bool step_well_log_trace(ViewState& view, int trace_count, bool right, bool shift) {
    const int step = shift ? 20 : 1;
    if (!right) {
        if (view.well_log_trace < 1) return false;
        view.well_log_trace = std::max(0, view.well_log_trace - step);
        return true;
    }
    if (view.well_log_trace >= trace_count - 1) return false;
    view.well_log_trace = std::min(trace_count - 1, view.well_log_trace + step);
    return true;
}
