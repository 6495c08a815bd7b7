// Figures of the section display for reports: the current display with its title, axes, captions
// and colour bar (or layer legend) drawn by the display's own frame code, on any cairo surface,
// and written as PNG, SVG or PDF.
#pragma once

#include <string>

#include <cairo.h>

#include "render/display_scene.h"

namespace tessik {

enum class FigureFormat { png, svg, pdf };

// The format a file name asks for by its extension (".png", ".svg", ".pdf", any case).
[[nodiscard]] bool figure_format_of(const std::string& path, FigureFormat& format);

// Size of a figure file: pixels, or millimetres; a PNG in millimetres has resolution pixels per
// inch. Vector files take pixels at 96 per inch.
struct FigureSize {
    double width = 1600.0; // pixels, or mm when millimetres
    double height = 1000.0;
    bool millimetres = false;
    double resolution = 300.0; // pixels per inch of a PNG sized in millimetres
};

// What a figure adds to the display as the view shows it (trace style, lobe colour and scale
// come from the view, as on screen).
struct FigureOptions {
    bool legend = true; // the layer legend of the structural display
    // Colours of another scale than the section's own, so that figures of several sections
    // compare: the seismic normaliser (positive: instead of the grid's 98th-percentile |amplitude|)
    // and the impedance range (when impedance_max > impedance_min).
    float amplitude_normaliser = 0.0f;
    float impedance_min = 0.0f;
    float impedance_max = 0.0f;
    std::string depth_caption; // the depth axis's caption ("": the display's own)
};

// The drawing space of one figure: width x height figure pixels (the layout unit of the frame,
// text sizes included), device_scale device units per figure pixel.
struct FigureCanvas {
    double width = 0.0; // figure pixels
    double height = 0.0;
    double device_width = 0.0; // pixels (PNG) or points (SVG, PDF)
    double device_height = 0.0;
    double device_scale = 1.0;
};

// The canvas of a figure file, or a message naming the bad value (empty when usable).
[[nodiscard]] std::string figure_canvas(const FigureSize& size, FigureFormat format, FigureCanvas& canvas);

// Draws the figure of the scene's current display in figure pixels onto cr, whose transformation
// maps them onto the surface: white ground, the section (grids as images at their own resolution,
// elements, traces and overlays as shapes; no loupe), frame, colour bar with units and the range
// that gain and clipping give the colours, or the layer legend, and the horizontal caption.
// Why the display cannot be drawn as a figure now, with what to do ("" when it can): stale results,
// a missing or short result file (named), or no section at all.
std::string figure_blocker(SectionScene& scene);

// False when the display has nothing to draw (no grid, or too small a canvas).
[[nodiscard]] bool draw_figure(cairo_t* cr, double width, double height, SectionScene& scene,
                               const FigureOptions& options);

// The same onto a surface of the canvas's device size.
[[nodiscard]] bool draw_figure_on(cairo_surface_t* surface, const FigureCanvas& canvas, SectionScene& scene,
                                  const FigureOptions& options);

// Writes the figure to path in the format its extension names. SVG keeps every text as a <text>
// element. The file is written beside the target and renamed over it when complete, so a failed
// write leaves an existing file as it was. Returns an empty string, or the message to show.
[[nodiscard]] std::string write_figure(const std::string& path, const FigureSize& size, SectionScene& scene,
                                       const FigureOptions& options);

// png with a pHYs chunk after its header giving pixels_per_inch (as pixels per metre, rounded);
// png unchanged when it does not start with a PNG header or the resolution is not positive.
std::string with_png_resolution(const std::string& png, double pixels_per_inch);

// A figure side of value in millimetres (from_mm) or pixels, in millimetres (to_mm) or pixels at
// pixels_per_inch (a PNG's resolution); value unchanged when the units agree or the resolution is
// not positive.
double figure_length_in_unit(double value, bool from_mm, bool to_mm, double pixels_per_inch);

} // namespace tessik
