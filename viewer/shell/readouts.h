// Status-bar readouts under the pointer and the trace keys of the well-log window. Dimension and
// grid files are read through the display's file cache, again only when a file's size or
// modification time changes.
#pragma once

#include <array>
#include <string>

#include "exchange/element_model.h"
#include "exchange/seismic_parameters.h"
#include "render/display_scene.h"
#include "model/dem_model.h"
#include "render/view_state.h"

namespace tessik {

// Everything the readouts read besides the files.
struct ReadoutInputs {
    const ViewState& view;
    const SeismicParameters& params;
    const StructureLimits& limits;
    const DemModel& model;
    std::string root = "."; // directory holding seismicprocessing/
};

// The integer part of v, saturated to the int range; 0 when v is not finite (a DX or DZ of 0 in
// a hand-edited parameter file gives no traces instead of a wrapped count).
int whole_part(double v);
// v rounded to the nearest integer (halves away from zero), saturated and 0 when not finite.
int nearest_whole(double v);

// The four status-bar texts for a pointer inside the plot.
std::array<std::string, 4> compute_status_texts(FileCache& cache, const ReadoutInputs& in, int x, int y);

// The trace position (fractional; trace k lies at min_structure_x + k DX) under client column x,
// by the mapping of the axes and the readout.
double pointer_trace(FileCache& cache, const ReadoutInputs& in, int x);

// The number of traces the trace keys step through.
int trace_key_count(FileCache& cache, const ViewState& view, const SeismicParameters& params,
                    const StructureLimits& limits, const std::string& root = ".");

// Left (right = false) or Right key: steps well_log_trace by 1, or 20 with Shift. True when it moved.
bool step_well_log_trace(ViewState& view, int trace_count, bool right, bool shift);

} // namespace tessik
