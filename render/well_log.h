// The well-log strip: one trace of the section as a synthetic well (layer column, Vp and density
// curves, migrated amplitude wiggle) painted in its window, and its pointer readout. The markers
// it puts in the section are among the overlays (overlays.h).
#pragma once

#include <string>

#include <cairo.h>

#include "render/display_scene.h"
#include "render/well_log_sampling.h"

namespace tessik {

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

} // namespace tessik
