// The main window's client area: the section plot with its frame, colour bar, renderers and
// overlays (DEM overlay, migration layer mask, curtain, shutter, loupe).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <cairo.h>

#include "exchange/grid.h"

#include "render/axis_ticks.h"
#include "render/display_scene.h"
#include "render/overlays.h"
#include "render/section_grid.h"
#include "render/plot_raster.h"
#include "render/text_draw.h"
#include "render/trace_display.h"

namespace tessik {

// The frame's title font on screen.
inline constexpr FontSpec kFrameTitleFont{"Arial", 18.0, true, true};

inline constexpr const char* kNotProcessedText =
    "Changes detected in parameters or selected increment: The seismic processing pipeline has not "
    "yet been executed on the selected model geometry\n"
    "Press Ctrl+R (Run Seismic Processing Pipeline) to compute the seismic results.";

// Titles of the five display types (index display_type - 1).
extern const char* const kDisplayTitles[5];

// What one paint laid out and drew. The paint needs no window: cr may be any cairo context of a
// width x height surface.
struct SectionPaint {
    bool drawn = false;                     // something of the section was drawn
    bool placed = false;                    // the section was laid out: plot is this paint's plot rectangle
    PlotRect plot;                          // for the pointer input and the commands, when placed
    std::vector<AxisTick> vertical_ticks;   // depth or time axis as drawn, when drawn
    std::vector<AxisTick> horizontal_ticks; // top axis as drawn, when drawn
    std::string missing_file;               // a seismic display's result file that is missing or short
};

// The line drawn in the plot instead of a section whose result file is missing or short.
std::string missing_result_text(const std::string& path);

// What the axes of a section with rows (displayed) x cols in plot read of the scene.
AxisInputs section_axis_inputs(const SectionScene& scene, const PlotRect& plot, DisplayType type, int rows, int cols);

// Everything in the client area of width x height pixels (plot, frame, overlays, loupe): the
// section, or, on a seismic display whose results are stale, the centred notice.
SectionPaint paint_main_window(cairo_t* cr, int width, int height, SectionScene& scene);

// The plot rectangle of a client area or figure of width x height: fitted, or at true scale
// (vertical exaggeration 1, not on the time axis of the stack) shrunk inside the fitted one.
PlotRect section_plot_rect(const SectionScene& scene, const LoadedSection& section, int width, int height);
// The same inside a given fitted rectangle (a figure's frame).
PlotRect section_plot_rect(const SectionScene& scene, const LoadedSection& section, const PlotRect& fitted);

// The type and spacing of the frame's texts: the screen's by default; figures size theirs from
// their physical size.
struct FrameStyle {
    FontSpec tick = kDefaultFont;     // tick and colour-bar labels
    FontSpec title = kFrameTitleFont; // title, vertical caption, colour-bar caption
    double tick_length = 5.0;         // pixels
    double label_lift = 6.0;          // a label's top above the height it labels, pixels
    double title_gap = 22.0;          // title baseline above the plot, pixels
    double caption_x = 45.0;          // the vertical caption's x, pixels from the left edge
    double bar_gap = 30.0;            // colour bar left of the plot's right edge, pixels
    double bar_label_gap = 8.0;       // labels right of the 18-pixel bar, pixels
    double bar_caption_dx = 77.0;     // the bar's caption right of the bar's left edge, pixels
    double label_char_width = 7.0;    // the axes' estimate of a label character's width, pixels
    // The depth axis's caption instead of "Depth (m)" (nullptr: that one).
    const char* depth_caption = nullptr;
};

// The frame of the section (title, border, ticks and labels, vertical caption) around plot.
void draw_section_frame(cairo_t* cr, const SectionScene& scene, const PlotRect& plot, DisplayType display_type,
                        int rows, int cols, const FrameStyle& style = FrameStyle{});

// The colour bar of displays 2 to 4 beside plot: labels +- amplitude_limit on displays 3 and 4,
// the impedance range on display 2; caption nullptr for "Impedance" or "Amplitude".
void draw_section_colour_bar(cairo_t* cr, const SectionScene& scene, const PlotRect& plot, DisplayType display_type,
                             float gmin, float gmax, float amplitude_limit, const char* caption = nullptr,
                             const FrameStyle& style = FrameStyle{});

// Where the structural display's layer legend goes beside plot in a client area or figure
// width pixels wide; false when the right margin is too narrow for it.
bool layer_legend_box(const PlotRect& plot, int width, double& x, double& box_width);

// Loads the display grid, draws frame and colour bar (the structural display: its layer legend when
// the right margin holds it) and runs the renderer. drawn is false when
// nothing of the section could be drawn (no grid, or a client area too small).
SectionPaint paint_section(cairo_t* cr, int width, int height, SectionScene& scene);

// What the plot of one display draws: the model (displays 1 and 2), the seismic section with its
// overlay (3 and 4), or display 4 divided by the curtain or shutter.
struct PlotLayers {
    enum class Kind { model, seismic, divided };
    Kind kind = Kind::model;
    // The whole grid, whose normaliser the seismic raster uses; values nullptr on the structural
    // display, which draws the model over the grid's size.
    GridView<float> grid;
    int shown_rows = 0; // rows drawn (the stack's cutoff applied)
    float gain = 1.0f;  // seismic gain and colour map
    // Positive: the seismic colours' normaliser instead of the grid's own (figures that compare).
    float normaliser = 0.0f;
    SeismicColourMap colour_map = SeismicColourMap::red_white_black;
    float gmin = 0.0f; // impedance range of display 2
    float gmax = 0.0f;
    int percent = 50; // the divider, percent of the plot width (curtain) or height (shutter)
    bool shutter = false;
    FontSpec label_font = kDefaultFont; // the exaggeration label's; its box grows with the font's size
};

// The layers of the loaded section under the view's settings.
PlotLayers section_plot_layers(const ViewState& view, const LoadedSection& section);

// The one renderer of the plot, for the screen and for figures, in this order: the raster (the
// seismic one in the view's trace style, with its traces), the elements, the loupe (screen only),
// the divider, the trace markers (screen only), the exaggeration label and the inspected-element rings. cr's user
// space is plot pixels. raster: the screen's plot raster that cr draws on, into which grids,
// traces and elements are computed pixel by pixel; nullptr: vector drawing on cr (grids as images
// at their own resolution, traces and elements as paths), as the figure files are drawn.
void draw_plot_layers(cairo_t* cr, PlotRaster* raster, SectionScene& scene, const PlotRect& plot,
                      const PlotLayers& layers);

// Displays 3 and 4: the seismic raster and the overlays. grid is the whole grid, whose normaliser
// the raster uses; shown_rows may be fewer than the grid holds (stack cutoff).
void render_seismic_section(cairo_t* cr, SectionScene& scene, GridView<float> grid, int shown_rows,
                            const PlotRect& plot, float gain, SeismicColourMap colour_map);

// Display 4 with the curtain on: the model left of a vertical divider at percent of the width.
void render_curtain_section(cairo_t* cr, SectionScene& scene, GridView<float> grid, int shown_rows,
                            const PlotRect& plot, float gain, SeismicColourMap colour_map, int percent);

// Display 4 with the shutter on: the model below a horizontal divider at percent of the height.
void render_shutter_section(cairo_t* cr, SectionScene& scene, GridView<float> grid, int shown_rows,
                            const PlotRect& plot, float gain, SeismicColourMap colour_map, int percent);

// "VE: %.2fx" in its box near the plot's lower right corner (raster context); the box and its
// margins scale with font (the screen's at kDefaultFont).
void draw_exaggeration_label(cairo_t* raster_cr, const PlotRect& plot, float exaggeration, const FontSpec& font);

} // namespace tessik
