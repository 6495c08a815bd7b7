// The element shapes of the sections, drawn into the plot raster.
#pragma once

#include <cstdint>
#include <vector>

#include "render/plot_raster.h"

namespace tessik {

// One element shape in plot pixels: a filled ellipse in argb (0xAARRGGBB) with a 1-pixel outline
// of black at the same alpha.
struct ElementShape {
    float cx = 0.0f; // centre, pixels
    float cy = 0.0f;
    float rx = 2.0f; // radii, pixels
    float ry = 2.0f;
    std::uint32_t argb = 0;
};

// Draws the shapes in order, antialiased, straight into the raster (parallel over bands of rows,
// each band drawing every shape that reaches it in the given order).
void draw_element_shapes(PlotRaster& raster, const std::vector<ElementShape>& shapes);

} // namespace tessik
