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
#include "render/plot_raster.h"
#include "render/trace_display.h"

namespace tessik {

inline constexpr const char* kNotProcessedText =
    "Changes detected in parameters or selected increment: The seismic processing pipeline has not "
    "yet been executed on the selected model geometry";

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

// The display grid of one paint as loaded (or reused) and measured: what the screen and the
// figures draw from.
struct LoadedSection {
    DisplayType display_type = DisplayType::structural; // the display shown (unknown types show 1)
    // The whole display grid as cached; the structural display has its size only (values nullptr).
    GridView<float> grid;
    int shown_rows = 0; // rows displayed (fewer on the stack past its cutoff)
    float gmin = 0.0f;  // minimum, maximum and 98th-percentile |amplitude| of the
    float gmax = 0.0f;  // displayed samples
    float normaliser = 1e-5f;
    std::string missing_file; // when loading failed: a result file that is missing or short
};

// Reads the display's size and grid (reusing the cache while valid), applies the stack cutoff
// and the migration mask and takes the statistics. False when nothing of the section can be drawn.
[[nodiscard]] bool load_section(SectionScene& scene, LoadedSection& section);

// The plot rectangle of a client area or figure of width x height: fitted, or at true scale
// (vertical exaggeration 1, not on the time axis of the stack) shrunk inside the fitted one.
PlotRect section_plot_rect(const SectionScene& scene, const LoadedSection& section, int width, int height);

// The frame of the section (title, border, ticks and labels, vertical caption) around plot.
void draw_section_frame(cairo_t* cr, const SectionScene& scene, const PlotRect& plot, DisplayType display_type,
                        int rows, int cols);

// The colour bar of displays 2 to 4 beside plot: labels +- amplitude_limit on displays 3 and 4,
// the impedance range on display 2; caption nullptr for "Impedance" or "Amplitude".
void draw_section_colour_bar(cairo_t* cr, const SectionScene& scene, const PlotRect& plot, DisplayType display_type,
                             float gmin, float gmax, float amplitude_limit, const char* caption = nullptr);

// The normaliser the seismic raster uses: the 98th-percentile |amplitude| of the whole grid.
float section_raster_normaliser(SectionScene& scene, const LoadedSection& section);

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
    SeismicColourMap colour_map = SeismicColourMap::red_white_black;
    float gmin = 0.0f; // impedance range of display 2
    float gmax = 0.0f;
    int percent = 50; // the divider, percent of the plot width (curtain) or height (shutter)
    bool shutter = false;
};

// The layers of the loaded section under the view's settings.
PlotLayers section_plot_layers(const ViewState& view, const LoadedSection& section);

// The one renderer of the plot, for the screen and for figures, in this order: the raster (the
// seismic one in the view's trace style, with its traces), the elements, the loupe (screen only),
// the divider, the trace markers, the exaggeration label and the inspected-element rings. cr's user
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

// The elements of visible_layers over the migrated section, at overlay_alpha.
void draw_dem_overlay(PlotRaster& raster, const SectionScene& scene, const ElementMapping& map);

// The mask rule in place: a sample keeps its value when at least two of four points around it
// lie in (or near) main elements of a visible layer.
void apply_migration_mask(std::vector<float>& grid, int rows, int cols, const DemModel& model,
                          const StructureLimits& limits, const SeismicParameters& params,
                          const std::vector<int>& visible_layers);

// The mask with its cache: built when the cache's mask_dirty is set, or it was built for another
// setting or size; else the cached masked image is copied into the grid.
void apply_cached_migration_mask(SectionScene& scene, std::vector<float>& grid, int rows, int cols);

// The magnifier around the loupe centre, from the raster as drawn so far (raster context).
void draw_loupe(cairo_t* raster_cr, PlotRaster& raster, const SectionScene& scene, const PlotRect& plot);

// "VE: %.2fx" in its box near the plot's lower right corner (raster context).
void draw_exaggeration_label(cairo_t* raster_cr, const PlotRect& plot, float exaggeration);

} // namespace tessik
