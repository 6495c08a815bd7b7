// Plot rectangle, element mapping, the file-stamped caches of the result files and the display
// cache.
#include "render/display_scene.h"

#include <sys/stat.h>

#include "exchange/grid_files.h"

namespace tessik {

// Decides when result files on disk are read again, and turns element positions in metres into
// plot pixels. A file's size and modification time form its stamp; the dimension and grid readers
// compare it with the one kept in their cache entry and go back to the file when it differs. The
// display grid is made stale separately, through flags. For drawing, the plot rectangle comes
// first, then the mapping built from it, then one pixel point per element.
FileStamp stamp_file(const std::string& path) {
    struct stat info {};
    FileStamp s;
    if (stat(path.c_str(), &info) != 0) {
        return s;
    }
    s.exists = true;
    s.size = static_cast<std::int64_t>(info.st_size);
    s.mtime_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return s;
}

long read_cached_float_grid(CachedGridFile& cache, const std::string& path, std::size_t count) {
    const FileStamp stamp = stamp_file(path);
    if (!stamp.exists) {
        // A missing file drops the old stamp and values, so a file that appears later is read
        // afresh. The zeros let a caller index count floats despite the -1.
        cache = CachedGridFile{};
        cache.path = path;
        cache.requested = count;
        cache.values.assign(count, 0.0f);
        return -1;
    }
    const long long size = stamp.size;
    const long long mtime = stamp.mtime_ns;
    // A different count also forces a read, since values is sized for the count last asked for.
    if (cache.path == path && cache.file_size == size && cache.mtime_ns == mtime && cache.requested == count &&
        cache.floats_read >= 0) {
        return cache.floats_read;
    }
    cache.path = path;
    cache.file_size = size;
    cache.mtime_ns = mtime;
    cache.requested = count;
    std::size_t got = 0;
    cache.floats_read = read_float_grid(path, count, cache.values, got).empty() ? static_cast<long>(got) : -1;
    if (cache.floats_read < 0) {
        // No real file has size -1, so a failed read is tried again at the next call even if the
        // file has not changed.
        cache.file_size = -1;
        cache.values.assign(count, 0.0f);
    }
    return cache.floats_read;
}

GridDims cached_dims(FileCache& cache, const std::string& path) {
    const FileStamp now = stamp_file(path);
    CachedDims& entry = cache.dims[path];
    // Two stamps of a missing file compare equal, hence the extra test on exists. A file that is
    // there but cannot be parsed stays at 0 x 0 until its stamp changes.
    if (!(entry.stamp == now) || !now.exists) {
        entry.stamp = now;
        entry.dims = GridDims{};
        entry.ok = now.exists && read_grid_dims(path, entry.dims).empty();
        if (!entry.ok) {
            entry.dims = GridDims{};
        }
    }
    return entry.dims;
}

bool cached_grid(FileCache& cache, const std::string& path, std::size_t count, const std::vector<float>** values) {
    CachedGridFile& entry = cache.grids[path];
    // A file of another size than the grid is not the grid its dimension file describes (a run
    // cut between its renames, a damaged dimension file): skip it without allocating room for a
    // size that a damaged dimension file may have made huge.
    const FileStamp stamp = stamp_file(path);
    // The size must match exactly: 1000 floats need a file of 4000 bytes.
    if (!stamp.exists || static_cast<std::uint64_t>(stamp.size) != std::uint64_t(count) * sizeof(float)) {
        // Shared empty vector, so that *values points at something valid after a refusal too.
        static const std::vector<float> none;
        *values = &none;
        return false;
    }
    const long got = read_cached_float_grid(entry, path, count);
    *values = &entry.values;
    return got >= 0 && static_cast<std::size_t>(got) >= count;
}

void invalidate_display_cache(DisplayCache& cache, DisplayChange change) {
    if (change != DisplayChange::mask) {
        cache.section_data_valid = false;
    }
    if (change != DisplayChange::grid) {
        cache.mask_dirty = true;
    }
}

PlotRect compute_plot_rect(int client_width, int client_height) {
    PlotRect plot;
    plot.left = 140;
    plot.top = 60;
    // The plot leaves 140 pixels on both sides, 60 above and 40 below: a 1000 x 700 client area
    // gives 720 x 600.
    plot.width = client_width - 280;
    plot.height = client_height - 100;
    return plot;
}

ElementMapping element_mapping(const SectionScene& scene, int cols, const PlotRect& plot) {
    ElementMapping map;
    float width_m = static_cast<float>(cols) * static_cast<float>(scene.params.DX);
    // Zero columns or a flat structure would make the divisions below blow up, so such an extent
    // counts as 1 m.
    if (width_m < 0.001f) {
        width_m = 1.0f;
    }
    float height_m =
        static_cast<float>(scene.limits.max_structure_y) - static_cast<float>(scene.limits.min_structure_y);
    if (height_m < 0.001f) {
        height_m = 1.0f;
    }
    // Zoom enters the scales, while the pan is added after scaling and so stays in screen pixels
    // at any zoom.
    map.scale_x = static_cast<float>(plot.width) / width_m * scene.view.zoom;
    map.scale_y = static_cast<float>(plot.height) / height_m * scene.view.zoom;
    map.min_x = static_cast<float>(scene.limits.min_structure_x);
    map.max_y = static_cast<float>(scene.limits.max_structure_y);
    map.pan_x = static_cast<float>(scene.view.pan_x);
    map.pan_y = static_cast<float>(scene.view.pan_y);
    return map;
}

PixelPoint element_to_pixel(const ElementMapping& map, const DemElement& element) {
    // The model keeps y negated; the file's upward y is -element.y.
    const float x = static_cast<float>(element.x);
    const float y = static_cast<float>(-element.y);
    // Pixel rows grow downwards, so y is measured from max_y: an element at the top of the
    // structure lands on row pan_y.
    return {(x - map.min_x) * map.scale_x + map.pan_x, (map.max_y - y) * map.scale_y + map.pan_y};
}

} // namespace tessik
