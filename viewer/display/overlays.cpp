// DEM overlay, migration layer mask and loupe.
#include "viewer/display/section_display.h"

// The overlay, mask and loupe functions have empty bodies, so a caller's grid, raster, scene and
// cairo context come back exactly as they were passed in.
void draw_dem_overlay(cairo_t*, const SectionScene&, const ElementMapping&) {}
void apply_migration_mask(std::vector<float>&, int, int, const DemModel&, const StructureLimits&,
                          const SeismicParameters&, const std::vector<int>&) {}
void apply_cached_migration_mask(SectionScene&, std::vector<float>&, int, int) {}
void draw_loupe(cairo_t*, PlotRaster&, const SectionScene&, const PlotRect&) {}
