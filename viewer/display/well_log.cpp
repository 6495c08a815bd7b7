// The well-log strip: sampling, painting, pointer readout and section markers.
#include "viewer/display/well_log.h"

#include "viewer/display/text_draw.h"

// Keeps the strip's plot height and the switch for showing the depth on the trace, and words the
// strip's title.
WellLogColumn sample_well_log(SectionScene&, int) { return {}; }
void paint_well_log(cairo_t*, int, int, SectionScene&, WellLogGeometry&) {}
void resize_well_log(WellLogGeometry& geometry, int client_height) {
    // A client height of 400 gives a plot height of 355.
    geometry.height = static_cast<float>(client_height - 45);
}
WellLogRepaint move_well_log_pointer(ViewState&, const WellLogGeometry&, int) { return {}; }
void toggle_depth_on_trace(ViewState& view) {
    // Switching off also resets the depth to -1, so the flag is tested before it is flipped.
    if (view.show_depth_on_trace) view.well_log_depth = -1.0f;
    view.show_depth_on_trace = !view.show_depth_on_trace;
}
std::string well_log_title(int trace) { return format_text("Well Log & Amplitude View (Trace %d)", trace); }
void draw_trace_markers(cairo_t*, const SectionScene&, const PlotRect&, int, MarkerRenderer) {}
