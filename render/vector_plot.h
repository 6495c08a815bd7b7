// The section's grids and elements drawn as vector content for figures: each grid as one image at
// its own resolution (each sample's colour over its cell), elements as ellipse paths. The screen
// draws the same layers into its plot raster instead (section_display.h, draw_plot_layers).
#pragma once

#include <vector>

#include <cairo.h>

#include "render/display_scene.h"
#include "render/element_shapes.h"

namespace tessik {

// The seismic raster as an image whose sample centres land where the screen raster puts the
// samples (zoom and pan of view); white outside the grid, as on screen. cr: plot pixels.
void draw_seismic_image(cairo_t* cr, GridView<float> grid, const PlotRect& plot, const ViewState& view,
                        float normaliser, float gain, SeismicColourMap colour_map);

// The impedance raster between gmin and gmax as an image: the last row and column reached where
// the screen reaches them, edge samples repeated beyond.
void draw_impedance_image(cairo_t* cr, const SectionScene& scene, GridView<float> grid, float gmin, float gmax,
                          const PlotRect& plot);

// Elements in device space for an SVG figure, which writes them as ellipse elements: cairo's
// own output (a fill and a stroke path of four curves each) would make a structural figure some
// 8 MB. The shapes take the place of a marker that cairo draws where they belong in the
// drawing order.
struct RecordedShapes {
    std::vector<ElementShape> shapes;      // centres and radii in device units
    double line_width = 1.0;               // device units
    double clip[4] = {0.0, 0.0, 0.0, 0.0}; // the plot in device units: left, top, right, bottom
    bool placed = false;                   // the marker is drawn (once per figure)
};

// The fill of the marker path as cairo's SVG surface writes it.
extern const char* const kShapeMarkerFill;

// While shapes is attached to cr, draw_vector_shapes records its shapes there and draws the marker
// instead (once); nullptr detaches.
void record_shapes_on(cairo_t* cr, RecordedShapes* shapes);

// Elements as filled ellipses with a 1-pixel black outline at the same alpha, as on screen,
// skipping those wholly outside the plot. cr: plot pixels.
void draw_vector_shapes(cairo_t* cr, const std::vector<ElementShape>& shapes, const PlotRect& plot);

} // namespace tessik
