// The main window's client area: the section plot with its frame, colour bar, renderers and
// overlays (DEM overlay, migration layer mask, curtain, shutter, loupe).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <cairo.h>

#include "viewer/display/axis_ticks.h"
#include "viewer/display/display_scene.h"
#include "viewer/display/plot_raster.h"

inline constexpr const char* kNotProcessedText =
    "Changes detected in parameters or selected increment: The seismic processing pipeline has not "
    "yet been executed on the selected model geometry";

// Titles of the four display types (index display_type - 1).
extern const char* const kDisplayTitles[4];

// What one paint laid out and drew. The paint needs no window: cr may be any cairo context of a
// width x height surface.
struct SectionPaint {
    bool drawn = false;  // something of the section was drawn
    bool placed = false; // the section was laid out: plot is this paint's plot rectangle
    PlotRect plot;       // for the pointer input and the commands, when placed
    std::vector<AxisTick> vertical_ticks;   // depth or time axis as drawn, when drawn
    std::vector<AxisTick> horizontal_ticks; // top axis as drawn, when drawn
    std::string missing_file; // a seismic display's result file that is missing or short
};

// The line drawn in the plot instead of a section whose result file is missing or short.
std::string missing_result_text(const std::string& path);

// What the axes of a section with rows (displayed) x cols in plot read of the scene.
AxisInputs section_axis_inputs(const SectionScene& scene, const PlotRect& plot, DisplayType type, int rows,
                               int cols);

// Everything in the client area of width x height pixels (plot, frame, overlays, loupe): the
// section, or, on a seismic display whose results are stale, the centred notice.
SectionPaint paint_main_window(cairo_t* cr, int width, int height, SectionScene& scene);

// Loads the display grid, draws frame and colour bar and runs one renderer. drawn is false when
// nothing of the section could be drawn (no grid, or a client area too small).
SectionPaint paint_section(cairo_t* cr, int width, int height, SectionScene& scene);

// Displays 1 and 2: the impedance raster (display 2 only) and the elements.
void render_model_section(cairo_t* cr, SectionScene& scene, const float* grid, int rows, int cols,
                          const PlotRect& plot, float gmin, float gmax);

// Displays 3 and 4: the seismic raster and the overlays. grid_count is the whole grid, whose
// normaliser the raster uses; rows may be fewer than the grid holds (stack cutoff).
void render_seismic_section(cairo_t* cr, SectionScene& scene, const float* grid,
                            std::size_t grid_count, int rows, int cols, const PlotRect& plot,
                            float gain, int colour_map);

// Display 4 with the curtain on: the model left of a vertical divider at percent of the width.
void render_curtain_section(cairo_t* cr, SectionScene& scene, const float* grid,
                            std::size_t grid_count, int rows, int cols, const PlotRect& plot,
                            float gain, int colour_map, int percent);

// Display 4 with the shutter on: the model below a horizontal divider at percent of the height.
void render_shutter_section(cairo_t* cr, SectionScene& scene, const float* grid,
                            std::size_t grid_count, int rows, int cols, const PlotRect& plot,
                            float gain, int colour_map, int percent);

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
void draw_loupe(cairo_t* raster_cr, PlotRaster& raster, const SectionScene& scene,
                const PlotRect& plot);

// "VE: %.2fx" in its box near the plot's lower right corner (raster context).
void draw_exaggeration_label(cairo_t* raster_cr, const PlotRect& plot, float exaggeration);
