// One trace of the section sampled as a synthetic well: the layer, Vp and density of the element
// at each grid row and the migrated amplitude there.
#pragma once

#include <vector>

#include "render/display_scene.h"

namespace tessik {

inline constexpr int kWellLogPadCode = -10; // padding above or below the model
inline constexpr int kWellLogGapCode = -2;  // no element near the sample

// One grid row of the trace.
struct WellLogSample {
    float elevation = 0.0f; // m, the model's upward y
    int code = 0;           // layer id, kWellLogPadCode or kWellLogGapCode
    double vp = 0.0;        // m/s
    double density = 0.0;   // kg/m3
    float amplitude = 0.0f; // migrated amplitude
};

struct WellLogColumn {
    std::vector<WellLogSample> samples; // top to bottom
    float amax = 1e-5f;                 // largest |amplitude|, at least 1e-5
    int trace = 0;                      // trace sampled (well_log_trace clamped to the grid)
    int rows = 0;                       // grid rows and columns the strip uses
    int cols = 0;
    bool amplitude_shown = false; // the amplitude track is drawn
    float e_lo = 0.0f;            // elevation at the bottom of the strip, m
    float e_hi = 0.0f;            // elevation at the top, m
};

// Samples the trace (well_log_trace of the view when trace < 0) from the model, the layer table
// and, when results are current, the migrated image.
WellLogColumn sample_well_log(SectionScene& scene, int trace = -1);

} // namespace tessik
