// Cairo helpers: colours, ellipses and element shapes.
#include "render/draw_helpers.h"

#include <algorithm>
#include <cmath>

namespace tessik {

// Thin layer over cairo for colours, lines and ellipses, plus the step from a model element to a
// drawable shape. An element goes through the mapping in element_shape, and fit_shape_to_page then
// decides whether the shape is worth a path and limits its radii. The path helpers leave filling
// to the caller, whereas stroke_line strokes at once and thereby uses up the current path.
void set_source_rgb_byte(cairo_t* cr, int r, int g, int b, int alpha) {
    if (alpha >= 255) {
        cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
    } else {
        cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, alpha / 255.0);
    }
}

void set_source_argb(cairo_t* cr, std::uint32_t argb) {
    set_source_rgb_byte(cr, static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                        static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24));
}

void stroke_line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

void add_ellipse(cairo_t* cr, double x, double y, double w, double h) {
    if (w <= 0.0 || h <= 0.0) {
        return;
    }
    // Without a new sub-path cairo would join the current point to the start of the arc with a
    // line.
    cairo_new_sub_path(cr);
    if (w == h) {
        cairo_arc(cr, x + w / 2.0, y + h / 2.0, w / 2.0, 0.0, 2.0 * M_PI);
        return;
    }
    // The scale applies to the path only; restoring before the caller strokes keeps the pen
    // equally wide all round. The early return above also keeps a zero scale, which cairo rejects,
    // out of here.
    cairo_save(cr);
    cairo_translate(cr, x + w / 2.0, y + h / 2.0);
    cairo_scale(cr, w / 2.0, h / 2.0);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * M_PI);
    cairo_restore(cr);
}

ElementShape element_shape(const ElementMapping& map, const DemElement& element, std::uint32_t argb) {
    const PixelPoint c = element_to_pixel(map, element);
    const float radius = static_cast<float>(element.radius);
    ElementShape shape;
    shape.cx = c.x;
    shape.cy = c.y;
    // At 0.5 pixels per metre a radius of 3 m would be 1.5 pixels and is raised to 2.
    shape.rx = std::max(2.0f, radius * map.scale_x);
    shape.ry = std::max(2.0f, radius * map.scale_y);
    shape.argb = argb;
    return shape;
}

bool fit_shape_to_page(ElementShape& shape, double width, double height) {
    if (!std::isfinite(shape.cx) || !std::isfinite(shape.cy) || std::isnan(shape.rx) || std::isnan(shape.ry)) {
        return false;
    }
    // An infinite radius passes the test above and is capped here: a 1000 x 700 page gives a cap
    // of 4016 pixels.
    const float cap = static_cast<float>(4.0 * std::max(width, height) + 16.0);
    shape.rx = std::min(shape.rx, cap);
    shape.ry = std::min(shape.ry, cap);
    return !(shape.cx + shape.rx + 1.0f < 0.0f || shape.cx - shape.rx - 1.0f > static_cast<float>(width) ||
             shape.cy + shape.ry + 1.0f < 0.0f || shape.cy - shape.ry - 1.0f > static_cast<float>(height));
}

bool layer_listed(const std::vector<int>& layers, int layer) {
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

} // namespace tessik
