// What a paint of the section display reads and keeps: the file and grid caches, the plot
// rectangle and the element mapping, and the scene record that bundles the viewer's records for one
// paint.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "exchange/element_model.h"
#include "exchange/grid_files.h"
#include "exchange/seismic_parameters.h"
#include "model/dem_model.h"
#include "model/layer_table.h"
#include "render/view_state.h"

namespace tessik {

// The identity of a file on disk at the time it was read.
struct FileStamp {
    bool exists = false;
    std::int64_t size = -1;     // bytes
    std::int64_t mtime_ns = -1; // modification time, nanoseconds since the epoch
    bool operator==(const FileStamp& o) const { return exists == o.exists && size == o.size && mtime_ns == o.mtime_ns; }
};

FileStamp stamp_file(const std::string& path);

// A binary float grid file cached by its size and modification time: re-read only when the file
// changes, so the values shown always equal the file's.
struct CachedGridFile {
    std::string path;          // file the values came from
    long long file_size = -1;  // bytes, -1 when never read
    long long mtime_ns = 0;    // modification time, ns since the epoch
    std::size_t requested = 0; // floats asked for at the last read
    long floats_read = -1;     // floats the last read delivered (-1: the file could not be opened)
    std::vector<float> values; // requested floats, zero past floats_read
};

// Reads up to count floats of path into cache unless the cached copy is still that of the file.
// Returns the number of floats the file delivered, -1 when it cannot be opened.
long read_cached_float_grid(CachedGridFile& cache, const std::string& path, std::size_t count);

// A dimension file read once and kept while the file is unchanged.
struct CachedDims {
    FileStamp stamp;
    bool ok = false;
    GridDims dims;
};

// The result files read by the display, the well-log strip and the readouts, each kept while its
// size and modification time stay the same.
struct FileCache {
    std::map<std::string, CachedDims> dims;
    std::map<std::string, CachedGridFile> grids;
};

// The dimension file's two integers (0, 0 when missing), through the cache.
GridDims cached_dims(FileCache& cache, const std::string& path);

// A grid of count floats through the cache; true when the file gave all of them. values is then
// the cached vector.
[[nodiscard]] bool cached_grid(FileCache& cache, const std::string& path, std::size_t count,
                               const std::vector<float>** values);

// The display grid kept between paints, with what it is valid for.
struct DisplayCache {
    bool section_data_valid = false; // grid may be reused for the current display
    bool mask_dirty = true;          // the masked migration image must be rebuilt
    int mask_built_for = -1;         // layer_mask (1 on) the mask cache was built for
    std::vector<float> grid;         // display grid, rows x cols row-major as last loaded
    int grid_rows = 0;               // rows of the loaded grid (before the stack cutoff)
    int grid_cols = 0;
    DisplayType grid_display_type = DisplayType::structural; // display the grid was loaded for
    std::vector<float> masked;                               // migrated image after the layer mask, same layout
    int masked_rows = 0;
    int masked_cols = 0;
    int mask_builds = 0;              // times the mask rule ran (a cache that works keeps this low)
    unsigned masked_generation = ~0u; // grid_generation at which grid last received the mask
    unsigned grid_generation = 0;     // changes whenever the values of grid change
    unsigned stats_generation = ~0u;  // grid_generation the statistics below belong to
    int stats_rows = -1;              // displayed rows the statistics were taken over
    float stats_min = 0.0f;           // minimum of the displayed samples
    float stats_max = 0.0f;           // maximum of the displayed samples
    float stats_normaliser = 1e-5f;   // 98th-percentile |amplitude| of the displayed samples
    unsigned whole_generation = ~0u;  // grid_generation whole_normaliser belongs to
    float whole_normaliser = 1e-5f;   // 98th-percentile |amplitude| of the whole grid
};

// What changed since the cache was filled.
enum class DisplayChange {
    grid,          // another display or other results: the grid is read again at the next paint
    mask,          // other elements: the migration mask is built again
    grid_and_mask, // a finished run or a newly loaded model: both
};

// The one place the display cache is made stale.
void invalidate_display_cache(DisplayCache& cache, DisplayChange change);

// Everything one paint of the main window or the well-log strip reads.
struct SectionScene {
    const ViewState& view;
    const DemModel& model;
    const SeismicParameters& params;
    const StructureLimits& limits;
    const LayerTable& layers;
    DisplayCache& cache;
    FileCache& files;
    std::string work_dir = "."; // directory holding seismicprocessing/
    int loupe_x = -1;           // latest pointer position, client pixels (the loupe centre)
    int loupe_y = -1;
};

// The plot rectangle inside a client area of width x height pixels.
struct PlotRect {
    int left = 0; // client pixels
    int top = 0;
    int width = 0; // pixels; not positive when the client area is too small
    int height = 0;
};

PlotRect compute_plot_rect(int client_width, int client_height);

// Element centres and radii to plot pixels (relative to the plot rectangle): the horizontal
// scale follows the grid width cols * DX, the vertical one the structure extent.
struct ElementMapping {
    float scale_x = 1.0f; // pixels per metre
    float scale_y = 1.0f; // pixels per metre
    float min_x = 0.0f;   // min_structure_x, m
    float max_y = 0.0f;   // max_structure_y, m
    float pan_x = 0.0f;   // pixels
    float pan_y = 0.0f;
};

ElementMapping element_mapping(const SectionScene& scene, int cols, const PlotRect& plot);

struct PixelPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A DemElement (y stored negated) to plot pixels.
PixelPoint element_to_pixel(const ElementMapping& map, const DemElement& element);

} // namespace tessik
