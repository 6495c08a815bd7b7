// Plot rectangle, element mapping and the file-stamped grid cache of the section display.
#include "viewer/display/display_scene.h"

#include <sys/stat.h>

#include "exchange/grid_files.h"

long read_cached_float_grid(CachedGridFile& cache, const std::string& path, std::size_t count) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        cache = CachedGridFile{};
        cache.path = path;
        cache.requested = count;
        cache.values.assign(count, 0.0f);
        return -1;
    }
    const long long size = static_cast<long long>(info.st_size);
    // Nanoseconds are kept so that a file rewritten with the same size within one second can still
    // be told apart.
    const long long mtime = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    if (cache.path == path && cache.file_size == size && cache.mtime_ns == mtime &&
        cache.requested == count && cache.floats_read >= 0)
        return cache.floats_read;
    cache.path = path;
    cache.file_size = size;
    cache.mtime_ns = mtime;
    cache.requested = count;
    cache.floats_read = read_float_grid(path, count, cache.values);
    if (cache.floats_read < 0) {
        // No real file has size -1, so the next call cannot match the cache and tries the read
        // again.
        cache.file_size = -1;
        cache.values.assign(count, 0.0f);
    }
    return cache.floats_read;
}

std::string processing_path(const SectionScene& scene, const char* name) {
    return scene.work_dir + "/seismicprocessing/" + name;
}

// Margins are 140 pixels left and right, 60 above and 40 below: a 1000 x 700 client gives a 720 x
// 600 plot. Clients up to 280 wide or 100 high give zero or negative sides, which callers must
// check.
PlotRect compute_plot_rect(int client_width, int client_height) {
    PlotRect plot;
    plot.left = 140;
    plot.top = 60;
    plot.width = client_width - 280;
    plot.height = client_height - 100;
    return plot;
}

void store_plot_rect(ViewState& view, const PlotRect& plot) {
    view.plot_left = plot.left;
    view.plot_top = plot.top;
    view.plot_width = plot.width;
    view.plot_height = plot.height;
}

// The scales are pixels per metre: 720 pixels over 200 columns of 12.5 m give 0.288 at zoom 1.
// Extents below 1 mm count as 1 m, which keeps the divisions finite.
ElementMapping element_mapping(const SectionScene& scene, int cols, const PlotRect& plot) {
    ElementMapping map;
    float width_m = static_cast<float>(cols) * static_cast<float>(scene.params.DX);
    if (width_m < 0.001f) width_m = 1.0f;
    float height_m = static_cast<float>(scene.limits.max_structure_y) -
                     static_cast<float>(scene.limits.min_structure_y);
    if (height_m < 0.001f) height_m = 1.0f;
    map.scale_x = static_cast<float>(plot.width) / width_m * scene.view.zoom;
    map.scale_y = static_cast<float>(plot.height) / height_m * scene.view.zoom;
    map.min_x = static_cast<float>(scene.limits.min_structure_x);
    map.max_y = static_cast<float>(scene.limits.max_structure_y);
    map.pan_x = static_cast<float>(scene.view.pan_x);
    map.pan_y = static_cast<float>(scene.view.pan_y);
    return map;
}

// The result is relative to the plot's corner, not the window's, with y downwards: a point at
// max_y lands on pan_y.
PixelPoint element_to_pixel(const ElementMapping& map, const DemElement& element) {
    // The model keeps y negated; the file's upward y is -element.y.
    const float x = static_cast<float>(element.x);
    const float y = static_cast<float>(-element.y);
    return {(x - map.min_x) * map.scale_x + map.pan_x, (map.max_y - y) * map.scale_y + map.pan_y};
}
