// One frame for every increment of a sequence: the union of the increments' extents, so that the
// grids share their top (the depth datum), left edge and width, and a reflector that does not move
// stays at the same sample and trace from increment to increment.
#pragma once

#include <string>
#include <vector>

#include "batch/increments.h"
#include "exchange/element_model.h"
#include "rastermodel/element_raster.h"

namespace tessik {

struct SequenceFrame {
    bool shared = false;    // false: each increment is gridded in its own frame
    ModelExtents extents;   // union of the element centres the gridding reads, m, y positive up
    StructureLimits limits; // union of the layered elements' limits with their margins, for the figures
};

// Reads every increment's model (inputs with an error and models that do not load are left out:
// they fail in their own turn) and unites their extents; shared stays false when none loads.
// import says how particle files are read (each increment's own format replaces its format).
SequenceFrame find_sequence_frame(const std::vector<IncrementInput>& increments, const ParticleImport& import);

// Where the grids of a shared frame lie in the model, m: depth 0 (the centre of the top row, the
// first sample) and the first trace (the centre of the first column).
struct SequenceDatum {
    double elevation = 0.0;     // y, positive up
    double first_trace_x = 0.0; // x
};

SequenceDatum sequence_datum(const SequenceFrame& frame, double dx, double dz);

// "each", or the frame's grid top, left edge and width in metres, for the settings record.
std::string sequence_frame_text(const SequenceFrame& frame);

} // namespace tessik
