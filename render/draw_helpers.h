// Small cairo helpers shared by the section renderers, the overlays and the well-log strip.
#pragma once

#include <cstdint>

#include <cairo.h>

#include "render/display_scene.h"
#include "render/element_shapes.h"

namespace tessik {

// Source colour from 0x00RRGGBB and an alpha byte, or from a packed 0xAARRGGBB word.
void set_source_rgb_byte(cairo_t* cr, int r, int g, int b, int alpha = 255);
void set_source_argb(cairo_t* cr, std::uint32_t argb);

// Strokes the straight line from (x0, y0) to (x1, y1) with the current source and line width.
void stroke_line(cairo_t* cr, double x0, double y0, double x1, double y1);

// A crisp 1-pixel line between the centres of window pixels (x0, y0) and (x1, y1).
inline void hairline(cairo_t* cr, double x0, double y0, double x1, double y1) {
    stroke_line(cr, x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5);
}

// Adds the ellipse inscribed in (x, y, w, h) to the path.
void add_ellipse(cairo_t* cr, double x, double y, double w, double h);

// The shape of one element under the mapping: radii at least 2 pixels.
ElementShape element_shape(const ElementMapping& map, const DemElement& element, std::uint32_t argb);

// Fits a shape to a page of width x height pixels before it is drawn as a path: false when it
// lies wholly outside the page (a pixel of outline around it included) or its centre or radii are
// not finite; otherwise radii beyond a few page sizes are capped there, so that the time a path
// takes is bounded by the page and not by the values (an element of radius 1e30 would otherwise
// be split into countless arc pieces). Shapes of any sensible size are left exactly as they are.
bool fit_shape_to_page(ElementShape& shape, double width, double height);

// Whether layer is one of the listed layers.
bool layer_listed(const std::vector<int>& layers, int layer);

} // namespace tessik
