// The overlays of the section: the DEM overlay on the migrated section, the migration layer mask
// with its cache, the loupe and the well log's active-trace and depth markers.
#pragma once

#include <vector>

#include <cairo.h>

#include "render/display_scene.h"
#include "render/plot_raster.h"

namespace tessik {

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

// Which renderer draws the markers: each has its own rule for the depth marker.
enum class MarkerRenderer { model, seismic, curtain };

// Active-trace and depth markers in the section (raster context, plot pixels); cols are the
// columns of the displayed grid.
void draw_trace_markers(cairo_t* raster_cr, const SectionScene& scene, const PlotRect& plot, int cols,
                        MarkerRenderer renderer);

} // namespace tessik
