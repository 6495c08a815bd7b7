// Status-bar readouts under the pointer and the trace keys of the well-log window. Dimension and
// grid files are cached and read again only when a file's size or modification time changes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "exchange/element_model.h"
#include "exchange/grid_files.h"
#include "exchange/seismic_parameters.h"
#include "viewer/display/display_scene.h"
#include "viewer/import/dem_model.h"
#include "viewer/shell/view_state.h"

// The identity of a file on disk at the time it was read.
struct FileStamp {
    bool exists = false;
    std::int64_t size = -1;       // bytes
    std::int64_t mtime_ns = -1;   // modification time, nanoseconds since the epoch
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && size == o.size && mtime_ns == o.mtime_ns;
    }
};

FileStamp stamp_file(const std::string& path);

// A dimension file read once and kept while the file is unchanged.
struct CachedDims {
    FileStamp stamp;
    bool ok = false;
    GridDims dims;
};

struct FileCache {
    std::map<std::string, CachedDims> dims;
    std::map<std::string, CachedGridFile> grids;
};

// The dimension file's two integers (0, 0 when missing), through the cache.
GridDims cached_dims(FileCache& cache, const std::string& path);

// A grid of count floats through the cache; true when the file gave all of them. values is then
// the cached vector.
bool cached_grid(FileCache& cache, const std::string& path, std::size_t count, const std::vector<float>** values);

// Everything the readouts read besides the files.
struct ReadoutInputs {
    const ViewState& view;
    const SeismicParameters& params;
    const StructureLimits& limits;
    const DemModel& model;
    std::string root = ".";      // directory holding seismicprocessing/
};

// The integer part of v, saturated to the int range; 0 when v is not finite (a DX or DZ of 0 in
// a hand-edited parameter file gives no traces instead of a wrapped count).
int whole_part(double v);
// v rounded to the nearest integer (halves away from zero), saturated and 0 when not finite.
int nearest_whole(double v);

// The four status-bar texts for a pointer inside the plot.
std::array<std::string, 4> compute_status_texts(FileCache& cache, const ReadoutInputs& in, int x, int y);

// The number of traces the trace keys step through.
int trace_key_count(FileCache& cache, const ViewState& view, const SeismicParameters& params,
                    const StructureLimits& limits, const std::string& root = ".");

// Left (right = false) or Right key: steps well_log_trace by 1, or 20 with Shift. True when it moved.
bool step_well_log_trace(ViewState& view, int trace_count, bool right, bool shift);
