// The well-log strip: one trace of the section as a synthetic well (layer column, Vp and density
// curves, migrated amplitude wiggle), its pointer readout and the markers it puts in the section.
#pragma once

#include <string>
#include <vector>

#include <cairo.h>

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

// Strip geometry of one well-log window: overwritten by every paint, used by the pointer input.
struct WellLogGeometry {
    float top = 35.0f;     // client pixels
    float height = 400.0f; // client pixels
    float e_lo = 0.0f;     // m
    float e_hi = 2000.0f;  // m
    float range = 0.0f;    // e_hi - e_lo, m
};

// The value span of a property track, pixels from its left to its right edge.
struct TrackScale {
    double lo = 0.0;
    double hi = 1.0;
};

// The density track runs from 1000 to 3000 kg/m3, widened in steps of 500 kg/m3 to hold every
// density of the column.
TrackScale density_track_scale(const WellLogColumn& column);

// Samples the trace (well_log_trace of the view when trace < 0) from the model, the layer table
// and, when results are current, the migrated image.
WellLogColumn sample_well_log(SectionScene& scene, int trace = -1);

// The whole client area of the well-log window.
void paint_well_log(cairo_t* cr, int width, int height, SectionScene& scene, WellLogGeometry& geometry);

// The strip's client area was resized.
void resize_well_log(WellLogGeometry& geometry, int client_height);

// What a pointer move over the strip asks to repaint.
struct WellLogRepaint {
    bool strip = false;
    bool main_window = false;
};

// Pointer move at client y over the strip: moves the depth marker once it moved far enough.
WellLogRepaint move_well_log_pointer(ViewState& view, const WellLogGeometry& geometry, int y);

// The strip's context-menu item "Show Depth on Active Trace": the depth marker on or off.
void toggle_depth_on_trace(ViewState& view);

// "Well Log & Amplitude View (Trace %d)".
std::string well_log_title(int trace);

// Which renderer draws the markers: each has its own rule for the depth marker.
enum class MarkerRenderer { model, seismic, curtain };

// Active-trace and depth markers in the section (raster context, plot pixels); cols are the
// columns of the displayed grid.
void draw_trace_markers(cairo_t* raster_cr, const SectionScene& scene, const PlotRect& plot, int cols,
                        MarkerRenderer renderer);

} // namespace tessik
