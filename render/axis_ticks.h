// The tick marks and texts of the section's axes, and the horizontal mapping between plot pixels
// and model x that the axes, the raster and the status-bar readout share. Pure functions: the
// paint draws what they return and the tests read it.
#pragma once

#include <string>
#include <vector>

#include "render/view_state.h"

namespace tessik {

// The unit of acoustic impedance in the colour bar and the status-bar readout.
inline constexpr const char* kImpedanceUnit = "kg/(m\u00b2\u00b7s)";
inline constexpr const char* kImpedanceCaption = "Impedance, kg/(m\u00b2\u00b7s)";

// Trace k of a displayed grid lies at model x = min_x + k * DX. On the seismic displays the
// raster puts the first trace at pixel column 0 and the last at plot_width - 1 (times the zoom,
// plus the pan); on the structural and impedance displays the grid spans cols * DX across the
// plot width, as the elements do.
struct HorizontalMapping {
    double min_x = 0.0;            // model x of trace 0 (min_structure_x), m
    double pixels_per_metre = 0.0; // zoom included
    int pan_x = 0;                 // pixels
};

HorizontalMapping horizontal_mapping(DisplayType type, int cols, double DX, double min_x, int plot_width, float zoom,
                                     int pan_x);

// Model x at a pixel column relative to the plot's left edge (min_x when the scale is degenerate).
double model_x_at_pixel(const HorizontalMapping& map, double pixel);

// One tick: its client pixel along the axis (y for the vertical axes, x for the top axis) and
// its label.
struct AxisTick {
    int pixel = 0;
    std::string text;
};

// What the axes of one paint need.
struct AxisInputs {
    DisplayType type = DisplayType::structural;
    int plot_left = 0, plot_top = 0, plot_width = 0, plot_height = 0; // client pixels
    float zoom = 1.0f;
    int pan_x = 0, pan_y = 0;      // pixels
    int rows = 0;                  // displayed rows (after the stack cutoff)
    int cols = 0;                  // traces
    double DX = 0.0;               // m
    float DT = 0.0f;               // s
    double min_x = 0.0;            // min_structure_x, m
    double structure_range = 0.0;  // max_structure_y - min_structure_y, m
    double label_char_width = 7.0; // room a label character takes, pixels (an upper bound for digits)
};

// Depth axis (displays 1, 2, 4): "%.0f m" or "%.1f m" at round steps, no two labels closer than
// 14 pixels, only depths inside the plot's vertical extent.
std::vector<AxisTick> depth_axis_ticks(const AxisInputs& in);

// The least of 1, 2 or 5 times a power of ten that is at least raw (1 for a raw that is not
// positive): the spacing of the axes' ticks.
double round_step(double raw);

// Time axis of the stack: "<t> ms" at round times (round_step of a twentieth of the visible
// times, no two labels closer than 14 pixels), each where the raster draws that time; only times
// of the section inside the plot's vertical extent.
std::vector<AxisTick> time_axis_ticks(const AxisInputs& in);

// Top axis: "<x> m" at round model x (round_step of a tenth of the visible width, widened until
// the labels do not touch), each where the raster draws that x; only x of the section inside the
// plot.
std::vector<AxisTick> distance_axis_ticks(const AxisInputs& in);

// The vertical axis of the display type (time for the stack, else depth).
std::vector<AxisTick> vertical_axis_ticks(const AxisInputs& in);

} // namespace tessik
