// Wiggle and variable-area traces of a seismic section: which traces the plot width can show and
// their polylines and filled positive lobes, drawn with cairo over (or instead of) the colour raster.
#pragma once

#include <cstdint>
#include <vector>

#include <cairo.h>

#include "render/display_scene.h"
#include "render/view_state.h"

namespace tessik {

struct PlotRaster;

inline constexpr int kTraceStyleCount = 4;
// Names of the styles, by value.
extern const char* const kTraceStyleNames[kTraceStyleCount];

// Whether a style draws the colour raster, and whether it draws traces.
inline bool style_draws_raster(TraceStyle style) {
    return style == TraceStyle::colour_density || style == TraceStyle::colour_wiggle;
}
inline bool style_draws_traces(TraceStyle style) { return style != TraceStyle::colour_density; }

// The section under the plot, mapped as the seismic raster maps it: trace c at pixel column
// pan_x + c * ((width - 1) * zoom) / (cols - 1), row r at pan_y + r * ((height - 1) * zoom) / (rows - 1).
struct TraceView {
    int rows = 0;  // displayed rows: the first rows of the grid
    int cols = 0;  // traces, also the grid's row length
    int width = 0; // plot pixels
    int height = 0;
    float zoom = 1.0f;
    int pan_x = 0; // pixels
    int pan_y = 0;
};

// The traces drawn: every step-th grid trace counted from trace 0, the exact samples of each.
struct TraceSelection {
    std::vector<int> traces; // grid columns, ascending, whose excursion can reach the plot
    int step = 1;            // grid traces per drawn trace
    float trace_px = 0.0f;   // pixels between neighbouring grid traces
    float spacing_px = 0.0f; // pixels between drawn traces: one full excursion
};

// Drawn traces stay this far apart at least: closer lines of one pixel read as a moire.
inline constexpr float kMinTraceSpacingPx = 7.0f;
inline constexpr float kMaxExcursionSpacings = 2.0f; // larger excursions are clipped

// The thinning rule: the smallest step that keeps drawn traces at least min_spacing_px apart,
// and the traces of that step within two spacings of the plot.
TraceSelection select_traces(const TraceView& view, float min_spacing_px = kMinTraceSpacingPx);

// The drawn trace whose zero line lies nearest to plot column x (pixels from the plot's left), -1
// when none is drawn.
int nearest_drawn_trace(const TraceView& view, double x);

// Pixel column of a trace's zero line and pixel row of a sample (plot pixels, pixel centres).
double trace_pixel_x(const TraceView& view, int trace);
double sample_pixel_y(const TraceView& view, int row);

// How the traces are drawn. An amplitude of normaliser / gain swings one spacing.
struct TracePaint {
    TraceStyle style = TraceStyle::wiggle;
    float gain = 1.0f;
    float normaliser = 1.0f;            // the raster's normaliser (98th percentile of the grid)
    std::uint32_t line_rgb = 0x000000u; // 0x00RRGGBB
    std::uint32_t fill_rgb = 0x000000u; // positive lobes of the variable-area style
    double line_width = 1.0;            // in the units of cr
};

// The fill of the positive lobes: the colour map's positive end, or black.
std::uint32_t lobe_fill_colour(SeismicColourMap colour_map, bool in_map_colour);

// Draws the selected traces of grid (rows x cols row-major, row stride view.cols) onto cr, whose
// user space is plot pixels with (0, 0) at the plot's top left; clipped to the plot. Colour
// density draws nothing. Polylines are built in parallel, one buffer per trace, then filled and
// stroked as one path each.
void draw_traces(cairo_t* cr, const float* grid, const TraceView& view, const TracePaint& paint);

// The same traces straight into the plot raster, in parallel over pixel rows (the screen's path):
// per pixel row the fill runs from the zero line to the curve at the row's centre, and the line
// covers the curve's horizontal extent within the row widened by the line width, with
// area-coverage weights at the ends. Fills of all traces come before their lines, as in the cairo
// path.
void draw_traces(PlotRaster& raster, const float* grid, const TraceView& view, const TracePaint& paint);

// The traces of the section as its seismic raster maps them under the view's zoom and pan.
TraceView section_trace_view(const ViewState& view, int rows, int cols, const PlotRect& plot);

} // namespace tessik
