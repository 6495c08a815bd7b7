// The well-log strip's sampling: one trace of the section through the model, the layer table
// and the migrated image.
#include "render/well_log_sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "exchange/grid_files.h"
#include "exchange/number_text.h"
#include "exchange/result_files.h"

namespace tessik {

namespace {

// Traces longer than this are not sampled (a corrupt dimension file, not a section).
constexpr int kMaxWellLogRows = 200000;
constexpr long long kMaxWellLogSamples = 1LL << 28;

// Elements that may matter for one trace, in index order: a point of the trace can lie inside,
// or be nearest within the acceptance distance of, only an element this close in x.
std::vector<int> trace_candidates(const std::vector<DemElement>& elements, double x_t, double reach,
                                  bool skip_pushers) {
    std::vector<int> out;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const DemElement& e = elements[i];
        if (e.layer_id == kBoxWallLayer || (skip_pushers && e.layer_id == kPusherLayer)) {
            continue;
        }
        if (std::fabs(e.x - x_t) <= reach) {
            out.push_back(static_cast<int>(i));
        }
    }
    return out;
}

double max_radius(const std::vector<DemElement>& elements) {
    double r = 0.0;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        r = std::max(r, std::fabs(elements[i].radius));
    }
    return r;
}

} // namespace

namespace {

// Rows and columns of the strip: the migrated image's while the results are current, else the
// structure extent at the grid spacings.
void well_log_size(SectionScene& scene, int& rows, int& cols) {
    const SeismicParameters& params = scene.params;
    const StructureLimits& limits = scene.limits;
    const GridDims dims = cached_dims(scene.files, result_dims_path(scene.work_dir, ResultGrid::migrated_image));
    rows = dims.rows;
    cols = dims.cols;
    const double extent_x = limits.max_structure_x - limits.min_structure_x;
    const double extent_y = limits.max_structure_y - limits.min_structure_y;
    const int extent_cols = params.DX > 0.0 ? truncate_to_int(extent_x / params.DX, OutOfIntRange::zero) : 0;
    const int extent_rows = params.DZ > 0.0 ? truncate_to_int(extent_y / params.DZ, OutOfIntRange::zero) : 0;
    if (rows < 1) {
        rows = params.nt;
    }
    if (cols < 1) {
        cols = extent_cols;
    }
    if (!scene.view.results_valid) {
        rows = extent_rows;
        cols = extent_cols;
    }
}

// The migrated amplitudes of trace t (zeros when the image is not shown or cannot be read);
// amax becomes their largest magnitude, at least 1e-5.
std::vector<float> trace_amplitudes(SectionScene& scene, WellLogColumn& column, int t) {
    const int rows = column.rows, cols = column.cols;
    std::vector<float> amplitudes(static_cast<std::size_t>(rows), 0.0f);
    if (!column.amplitude_shown || cols < 1 || static_cast<long long>(rows) * cols > kMaxWellLogSamples) {
        return amplitudes;
    }
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const std::vector<float>* image = nullptr;
    if (!cached_grid(scene.files, result_grid_path(scene.work_dir, ResultGrid::migrated_image), count, &image)) {
        return amplitudes;
    }
    float amax = 0.0f;
    for (int j = 0; j < rows; ++j) {
        amplitudes[static_cast<std::size_t>(j)] = (*image)[static_cast<std::size_t>(j) * cols + t];
        amax = std::max(amax, std::fabs(amplitudes[static_cast<std::size_t>(j)]));
    }
    column.amax = std::max(amax, 1e-5f);
    return amplitudes;
}

// The lowest and highest element centre of the model's own layers within two cells of the
// trace; the strip's range when there are none.
void trace_model_extent(const DemModel& model, double x_t, double dx, float e_lo, float e_hi, double& lo, double& hi) {
    lo = std::numeric_limits<double>::max();
    hi = -lo;
    bool any = false;
    auto widen = [&](const std::vector<DemElement>& elements) {
        for (std::size_t i = 1; i < elements.size(); ++i) {
            const DemElement& e = elements[i];
            if (e.layer_id < 1 || std::fabs(e.x - x_t) > 2.0 * dx) {
                continue;
            }
            lo = std::min(lo, -e.y);
            hi = std::max(hi, -e.y);
            any = true;
        }
    };
    widen(model.main);
    if (model.has_footwall) {
        widen(model.footwall);
    }
    if (!any) {
        lo = e_lo;
        hi = e_hi;
    }
}

// The elements near one trace, and the search for the element at a point of it.
struct TraceNeighbours {
    const DemModel& model;
    double x_t = 0.0;        // trace position, m
    double near_limit = 0.0; // the farthest an accepted nearest element may be, m
    std::vector<int> main;   // candidates, index order
    std::vector<int> footwall;
};

TraceNeighbours trace_neighbours(const DemModel& model, double x_t) {
    TraceNeighbours near{model, x_t, 2.0 * model.mean_radius, {}, {}};
    const double reach =
        std::max({max_radius(model.main), model.has_footwall ? max_radius(model.footwall) : 0.0, near.near_limit});
    near.main = trace_candidates(model.main, x_t, reach, true);
    if (model.has_footwall) {
        near.footwall = trace_candidates(model.footwall, x_t, reach, false);
    }
    return near;
}

// The element containing the point at elevation z of the trace (the first footwall one that does,
// else the first main one), else the nearest within the limit; found 0 when none.
void element_at(const TraceNeighbours& near, float z, int& found, int& found_set) {
    const DemModel& model = near.model;
    auto distance2 = [&](const DemElement& e) {
        const double dx = e.x - near.x_t, dy = -e.y - z;
        return dx * dx + dy * dy;
    };
    found = 0;
    found_set = 0;
    for (int i : near.main) {
        const DemElement& e = model.main[static_cast<std::size_t>(i)];
        if (distance2(e) <= e.radius * e.radius) {
            found = i;
            break;
        }
    }
    for (int i : near.footwall) {
        const DemElement& e = model.footwall[static_cast<std::size_t>(i)];
        if (distance2(e) <= e.radius * e.radius) {
            found = i;
            found_set = 1;
            break;
        }
    }
    if (found != 0) {
        return;
    }
    double best = std::numeric_limits<double>::infinity();
    for (int i : near.main) {
        const double d = std::sqrt(distance2(model.main[static_cast<std::size_t>(i)]));
        if (d < best) {
            best = d;
            found = i;
        }
    }
    for (int i : near.footwall) {
        const double d = std::sqrt(distance2(model.footwall[static_cast<std::size_t>(i)]));
        if (d < best) {
            best = d;
            found = i;
            found_set = 1;
        }
    }
    if (best > near.near_limit) {
        found = 0;
    }
}

// Layer code, Vp and density of one sample from the element found there.
void sample_properties(const SectionScene& scene, int found, int found_set, WellLogSample& s) {
    const SeismicParameters& params = scene.params;
    const DemModel& model = scene.model;
    if (found >= 1 && found <= main_count(model)) {
        const DemElement& e = found_set == 1 ? model.footwall[static_cast<std::size_t>(found)]
                                             : model.main[static_cast<std::size_t>(found)];
        s.code = e.layer_id;
        const LayerProperty* row = find_layer_row(scene.layers, e.layer_id);
        s.vp = row ? row->vp : params.pad_vel;
        s.density = row ? row->density : params.pad_dens;
    } else {
        s.code = kWellLogGapCode;
        s.vp = params.pad_vel;
        s.density = params.pad_dens;
    }
}

} // namespace

WellLogColumn sample_well_log(SectionScene& scene, int trace) {
    const ViewState& view = scene.view;
    const SeismicParameters& params = scene.params;
    const StructureLimits& limits = scene.limits;
    WellLogColumn column;

    int rows = 0, cols = 0;
    well_log_size(scene, rows, cols);
    column.rows = rows;
    column.cols = cols;
    if (rows < 1 || rows > kMaxWellLogRows) {
        return column;
    }
    const int t = std::clamp(trace < 0 ? view.well_log_trace : trace, 0, std::max(0, cols - 1));
    column.trace = t;

    column.amplitude_shown = view.results_valid && view.display_type != DisplayType::stack;
    const std::vector<float> amplitudes = trace_amplitudes(scene, column, t);

    float e_lo = static_cast<float>(limits.min_structure_y);
    float e_hi = static_cast<float>(limits.max_structure_y);
    if (!(e_hi - e_lo >= 1.0f)) {
        e_lo = 0.0f;
        e_hi = static_cast<float>(rows * params.DZ);
    }
    column.e_lo = e_lo;
    column.e_hi = e_hi;

    const double x_t = t * params.DX + limits.min_structure_x;
    double lo = 0.0, hi = 0.0;
    trace_model_extent(scene.model, x_t, params.DX, e_lo, e_hi, lo, hi);
    const TraceNeighbours near = trace_neighbours(scene.model, x_t);

    column.samples.resize(static_cast<std::size_t>(rows));
    for (int j = 0; j < rows; ++j) {
        WellLogSample& s = column.samples[static_cast<std::size_t>(j)];
        const float fraction = rows > 1 ? static_cast<float>(rows - j - 1) / static_cast<float>(rows - 1) : 1.0f;
        const float z = e_lo + fraction * (e_hi - e_lo);
        s.elevation = z;
        s.amplitude = amplitudes[static_cast<std::size_t>(j)];
        if (hi < z || lo > z) {
            s.code = kWellLogPadCode;
            s.vp = hi < z ? params.pad_vel : params.bottom_vel;
            s.density = hi < z ? params.pad_dens : params.bottom_dens;
            continue;
        }
        int found = 0, found_set = 0;
        element_at(near, z, found, found_set);
        sample_properties(scene, found, found_set, s);
    }
    return column;
}

} // namespace tessik
