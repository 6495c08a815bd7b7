// Model pictures: the discs of a model as filled circles on a cairo image surface, saved as PNG.
#include "tools/models/model_pictures.h"

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace tessik {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Horizontal and vertical extent of the discs, m.
struct DiscExtent {
    // The limits start inverted, so the first disc replaces them all, and a model without discs
    // keeps min_x > max_x, which is what empty() tests.
    double min_x = 1e30, max_x = -1e30;
    double min_y = 1e30, max_y = -1e30;
    bool empty() const { return min_x > max_x; }
};

// Covers both lists, so the main discs and the footwall share one frame and one scale.
DiscExtent disc_extent(const ExampleModel& model) {
    DiscExtent e;
    for (const std::vector<ModelElement>* list : {&model.main, &model.footwall}) {
        for (const ModelElement& d : *list) {
            e.min_x = std::min(e.min_x, d.x - d.radius);
            e.max_x = std::max(e.max_x, d.x + d.radius);
            e.min_y = std::min(e.min_y, d.y - d.radius);
            e.max_y = std::max(e.max_y, d.y + d.radius);
        }
    }
    return e;
}

struct Rgb {
    double r, g, b; // 0 ... 1
};

// The viewer's stratigraphic palette for layers of 1 or more; grey for walls and layer 0, near
// black for the rigid block.
Rgb layer_rgb(int layer) {
    // Tested before the sign check, so the block keeps its own colour whatever the sign of its
    // layer number.
    if (layer == kRigidBlockLayer) {
        return {32 / 255.0, 35 / 255.0, 40 / 255.0};
    }
    if (layer <= 0) {
        return {150 / 255.0, 150 / 255.0, 160 / 255.0};
    }
    static const int table[10][3] = {{186, 78, 64},  {58, 122, 184}, {68, 148, 92},  {206, 148, 44}, {126, 86, 168},
                                     {46, 146, 142}, {198, 102, 58}, {74, 108, 168}, {142, 152, 58}, {176, 74, 122}};
    const int f = layer - 1;
    // Steps of 3 through 10 rows reach each row once before repeating and keep neighbouring layers
    // apart in the table: layers 1 to 5 take rows 0, 3, 6, 9 and 2.
    const int* base = table[(3 * f) % 10];
    const double shade[4] = {1.0, 0.84, 1.12, 0.92};
    // Odd layers are lightened and even ones darkened, and the shade changes after ten layers, so
    // colours repeat only after 40. Layer 1 has red 186 * 1.05, rounded to 195; layer 11 uses the
    // same row with 0.84 more, giving 164.
    const double factor = (layer % 2 == 1 ? 1.05 : 0.95) * shade[(f / 10) % 4];
    double c[3];
    for (int k = 0; k < 3; ++k) {
        // The present table stays within the limits (the largest value is 198 * 1.05 * 1.12, about
        // 233); they matter when rows or shades are changed.
        c[k] = std::clamp(std::round(base[k] * factor), 20.0, 238.0) / 255.0;
    }
    return {c[0], c[1], c[2]};
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// The path comes first because the caller prints the result straight after "cannot write".
std::string failure(const std::string& path, cairo_status_t status) {
    return path + ": " + cairo_status_to_string(status);
}

} // namespace

PictureSize model_picture_size(const ExampleModel& model, int width) {
    const DiscExtent e = disc_extent(model);
    if (e.empty() || width <= 0) {
        return PictureSize{};
    }
    const double scale = width / (e.max_x - e.min_x);
    // The extra pixel makes up for the fraction cut off by the cast: discs spanning 12000 m by
    // 3000 m at width 2400 have a scale of 0.2 and a height of 601.
    return PictureSize{width, static_cast<int>((e.max_y - e.min_y) * scale) + 1};
}

std::string write_model_png(const ExampleModel& model, int width, const std::string& path) {
    const PictureSize size = model_picture_size(model, width);
    if (size.width == 0) {
        return path + ": the model has no elements";
    }
    const DiscExtent e = disc_extent(model);
    // Must be the same scale as in model_picture_size, or the discs would not fit the surface.
    const double scale = width / (e.max_x - e.min_x);

    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return failure(path, cairo_surface_status(surface.get()));
    }
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
    cairo_paint(cr.get());
    // Discs a little smaller than their radius, so that touching neighbours stay apart.
    for (const std::vector<ModelElement>* list : {&model.footwall, &model.main}) {
        // The footwall list is drawn first, so main discs cover it where they overlap.
        for (const ModelElement& d : *list) {
            const Rgb c = layer_rgb(d.layer);
            const double cx = (d.x - e.min_x) * scale;
            // Image rows count downwards while model y points up, hence the distance from max_y.
            const double cy = (e.max_y - d.y) * scale;
            // At least 0.7 pixels, so that small discs stay visible in a wide model; a 20 m radius
            // at scale 0.2 gives 3.68.
            const double r = std::max(0.7, d.radius * scale * 0.92);
            cairo_set_source_rgb(cr.get(), c.r, c.g, c.b);
            cairo_new_path(cr.get());
            cairo_arc(cr.get(), cx, cy, r, 0.0, kTwoPi);
            cairo_fill(cr.get());
        }
    }
    // A cairo context keeps its first error and ignores later drawing, so one check after the loop
    // covers the whole picture.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        return failure(path, cairo_status(cr.get()));
    }
    cairo_surface_flush(surface.get());
    // Cleared so that a nonzero value afterwards comes from the write; the system's reason is then
    // preferred to cairo's general write error. errno is per thread, so pictures written in
    // parallel do not mix their reasons.
    errno = 0;
    const cairo_status_t written = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (written == CAIRO_STATUS_WRITE_ERROR && errno != 0) {
        return path + ": " + std::strerror(errno);
    }
    if (written != CAIRO_STATUS_SUCCESS) {
        return failure(path, written);
    }
    return std::string();
}

} // namespace tessik
