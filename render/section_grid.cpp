// The display grid of the main window and the figures: its size, the grid read once into the
// display cache and reused while valid, the stack cutoff, the migration mask and the statistics.
#include "render/section_grid.h"

#include <algorithm>
#include <new>

#include "exchange/grid_files.h"
#include "exchange/result_files.h"
#include "render/colour_maps.h"
#include "render/overlays.h"

namespace tessik {

namespace {

// Larger grids than this are refused rather than allocated (1 GiB of floats).
constexpr long long kMaxDisplaySamples = 1LL << 28;

// Rows and columns of the structure extent at the grid spacings; 0 when unusable.
void extent_size(const SectionScene& scene, int& rows, int& cols) {
    rows = cols = 0;
    const double dx = scene.params.DX, dz = scene.params.DZ;
    const double w = scene.limits.max_structure_x - scene.limits.min_structure_x;
    const double h = scene.limits.max_structure_y - scene.limits.min_structure_y;
    if (!(dx > 0.0) || !(dz > 0.0) || !(w >= 0.0) || !(h >= 0.0)) {
        return;
    }
    const double c = w / dx, r = h / dz;
    if (c < 1e9) {
        cols = static_cast<int>(c);
    }
    if (r < 1e9) {
        rows = static_cast<int>(r);
    }
}

void grid_statistics(SectionScene& scene, int rows, int cols) {
    DisplayCache& cache = scene.cache;
    if (cache.stats_generation == cache.grid_generation && cache.stats_rows == rows) {
        return;
    }
    const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const float* g = cache.grid.data();
    float lo = g[0], hi = g[0];
    for (std::size_t i = 1; i < n; ++i) {
        lo = std::min(lo, g[i]);
        hi = std::max(hi, g[i]);
    }
    cache.stats_min = lo;
    cache.stats_max = hi;
    cache.stats_normaliser = amplitude_normaliser(g, n);
    cache.stats_generation = cache.grid_generation;
    cache.stats_rows = rows;
}

// The display's grid size: its dimension file, or, for the structural display and while the
// results are stale, the structure extent. False when there is no usable size.
[[nodiscard]] bool section_size(SectionScene& scene, DisplayType type, int& rows, int& cols) {
    const ViewState& view = scene.view;
    const ResultGrid grid = display_result_grid(type);
    const GridDims dims = cached_dims(scene.files, result_dims_path(scene.work_dir, grid));
    rows = dims.rows;
    cols = dims.cols;
    const bool structural = type == DisplayType::structural;
    // The structural display needs no grid: without a usable dimension file it still shows the
    // model, sized by the structure extent.
    if ((rows < 1 || cols < 1) && !structural) {
        return false;
    }
    if (!view.results_valid || structural) {
        int extent_rows = 0, extent_cols = 0;
        extent_size(scene, extent_rows, extent_cols);
        if (!view.results_valid || rows < 1 || cols < 1) {
            rows = extent_rows;
            cols = extent_cols;
        }
    }
    if (rows < 1 || cols < 1) {
        return false;
    }
    return static_cast<long long>(rows) * cols <= kMaxDisplaySamples;
}

// Reads the display grid of rows x cols into the cache unless the cached one may be reused.
// False when the grid file cannot be read.
[[nodiscard]] bool load_section_grid(SectionScene& scene, DisplayType type, int rows, int cols) {
    const ViewState& view = scene.view;
    DisplayCache& cache = scene.cache;
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    bool reuse = cache.section_data_valid && cache.grid.size() == count && cache.grid_display_type == type;
    // A grid that already went through the mask is read afresh when the mask is off now or
    // must be rebuilt, so no sample stays blanked by an earlier setting.
    if (cache.masked_generation == cache.grid_generation) {
        const bool want_mask = type == DisplayType::migrated && view.layer_mask;
        const bool mask_stale =
            cache.mask_dirty || cache.mask_built_for != 1 || cache.masked_rows != rows || cache.masked_cols != cols;
        if (!want_mask || mask_stale) {
            reuse = false;
        }
    }
    if (reuse) {
        return true;
    }
    try {
        const std::string path = result_grid_path(scene.work_dir, display_result_grid(type));
        std::size_t floats_read = 0; // a short file is drawn with zeros past its end
        if (!read_float_grid(path, count, cache.grid, floats_read).empty()) {
            cache.section_data_valid = false;
            return false;
        }
    } catch (const std::bad_alloc&) {
        cache.grid.clear();
        cache.section_data_valid = false;
        return false;
    }
    cache.grid_rows = rows;
    cache.grid_cols = cols;
    cache.grid_display_type = type;
    ++cache.grid_generation;
    cache.section_data_valid = true;
    return true;
}

// The stack display shows two-way times up to the cutoff only.
int shown_section_rows(const SectionScene& scene, DisplayType type, int rows) {
    if (type != DisplayType::stack || !(scene.params.DT > 0.0f)) {
        return rows;
    }
    const float cutoff = static_cast<float>(scene.view.stack_cutoff_ms) / (scene.params.DT * 1000.0f);
    if (!(cutoff > 0.0f && cutoff < 2e9f)) {
        return rows;
    }
    const int cutoff_rows = static_cast<int>(cutoff);
    return cutoff_rows > 0 ? std::min(rows, cutoff_rows) : rows;
}

// The result file a seismic display cannot draw from: its dimension file when that gives no
// size, else its grid file when that is missing, else the refusal naming both when the grid
// holds another number of floats than rows x cols; "" when both are usable.
[[nodiscard]] std::string unusable_result_file(SectionScene& scene, DisplayType type, int rows, int cols) {
    const ResultGrid grid = display_result_grid(type);
    const std::string dims_path = result_dims_path(scene.work_dir, grid);
    const GridDims dims = cached_dims(scene.files, dims_path);
    if (dims.rows < 1 || dims.cols < 1) {
        return dims_path;
    }
    const std::string grid_path = result_grid_path(scene.work_dir, grid);
    const FileStamp stamp = stamp_file(grid_path);
    const long long needed = static_cast<long long>(rows) * cols * static_cast<long long>(sizeof(float));
    if (!stamp.exists) {
        return grid_path;
    }
    if (stamp.size != needed) {
        return check_grid_pair(grid_path, dims_path, dims); // the pair disagrees: both named
    }
    return std::string();
}

} // namespace

DisplayType shown_display_type(const ViewState& view) {
    const int n = static_cast<int>(view.display_type);
    return n >= 1 && n <= 5 ? view.display_type : DisplayType::structural;
}

float cached_grid_normaliser(SectionScene& scene, const float* grid, std::size_t count) {
    DisplayCache& cache = scene.cache;
    const bool cached_grid = grid == cache.grid.data() && count == cache.grid.size();
    if (!cached_grid) {
        return amplitude_normaliser(grid, count);
    }
    if (cache.whole_generation != cache.grid_generation) {
        cache.whole_normaliser = amplitude_normaliser(grid, count);
        cache.whole_generation = cache.grid_generation;
    }
    return cache.whole_normaliser;
}

bool load_section(SectionScene& scene, LoadedSection& section) {
    const DisplayType type = shown_display_type(scene.view);
    const bool structural = type == DisplayType::structural;
    int rows = 0, cols = 0;
    section.missing_file.clear();
    if (!section_size(scene, type, rows, cols)) {
        if (!structural && scene.view.results_valid) {
            section.missing_file = unusable_result_file(scene, type, 0, 0);
        }
        return false;
    }
    if (!structural && scene.view.results_valid) {
        // A missing or short result file is named instead of drawing zeros.
        section.missing_file = unusable_result_file(scene, type, rows, cols);
        if (!section.missing_file.empty()) {
            return false;
        }
    }
    if (!structural && !load_section_grid(scene, type, rows, cols)) {
        section.missing_file = result_grid_path(scene.work_dir, display_result_grid(type));
        return false;
    }

    const int shown_rows = shown_section_rows(scene, type, rows);
    if (type == DisplayType::migrated && scene.view.layer_mask) {
        apply_cached_migration_mask(scene, scene.cache.grid, rows, cols);
    }
    if (!structural) {
        grid_statistics(scene, shown_rows, cols);
    }

    section.display_type = type;
    section.grid = GridView<float>(structural ? nullptr : scene.cache.grid.data(), static_cast<std::size_t>(rows),
                                   static_cast<std::size_t>(cols));
    section.shown_rows = shown_rows;
    section.gmin = structural ? 0.0f : scene.cache.stats_min;
    section.gmax = structural ? 0.0f : scene.cache.stats_max;
    section.normaliser = structural ? 1e-5f : scene.cache.stats_normaliser;
    return true;
}

float section_raster_normaliser(SectionScene& scene, const LoadedSection& section) {
    if (!section.grid.values || section.grid.size() == 0) {
        return 1e-5f;
    }
    return cached_grid_normaliser(scene, section.grid.values, section.grid.size());
}

float section_saturation_amplitude(SectionScene& scene, const LoadedSection& section) {
    const float gain = static_cast<float>(scene.view.gain);
    const float normaliser = section_raster_normaliser(scene, section);
    return gain > 0.0f ? normaliser / gain : normaliser;
}

} // namespace tessik
