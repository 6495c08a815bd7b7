// The section's grids and elements drawn as vector content: each grid as one image at its own
// resolution, elements as ellipse paths (or recorded for an SVG writer).
#include "render/vector_plot.h"

#include <algorithm>
#include <cmath>

#include "render/colour_maps.h"
#include "render/draw_helpers.h"
#include "render/trace_display.h"

namespace tessik {

const char* const kShapeMarkerFill = "rgb(0.392157%,0.784314%,1.176471%)"; // as cairo writes the marker

namespace {

constexpr int kMaxImageSide = 32767; // cairo's largest image surface

const cairo_user_data_key_t kShapeRecorderKey{};
constexpr double kMarkerRgb[3] = {1.0 / 255.0, 2.0 / 255.0, 3.0 / 255.0};

// A cairo image of the grid, one pixel per sample, pixel (c, r) = sample (r, c).
struct GridImage {
    cairo_surface_t* surface = nullptr;
    GridImage() = default;
    GridImage(const GridImage&) = delete;
    GridImage& operator=(const GridImage&) = delete;
    ~GridImage() {
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }
};

template <typename Colour>
[[nodiscard]] bool build_grid_image(GridImage& image, const float* grid, int rows, int cols, const Colour& colour) {
    if (!grid || rows < 1 || cols < 1 || rows > kMaxImageSide || cols > kMaxImageSide) {
        return false;
    }
    image.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols, rows);
    if (cairo_surface_status(image.surface) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    unsigned char* data = cairo_image_surface_get_data(image.surface);
    const int stride = cairo_image_surface_get_stride(image.surface);
    const int threads = paint_threads();
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int r = 0; r < rows; ++r) {
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<long>(r) * stride);
        const float* in = grid + static_cast<long>(r) * cols;
        for (int c = 0; c < cols; ++c) {
            out[c] = colour(in[c]);
        }
    }
    cairo_surface_mark_dirty(image.surface);
    return true;
}

// Paints the grid image so that the centre of sample (r, c) lands where the screen raster puts
// the sample: pixel centre x0 + c * kx across, y0 + r * ky down (plot pixels). Each sample keeps
// its own colour over its cell: a smoothing filter would blend colours, not amplitudes, and on
// the diverging maps the white of a zero crossing between a red and a black sample would turn
// dark red. The viewer of a vector file is told the same (no interpolation).
void paint_grid_image(cairo_t* cr, const GridImage& image, double x0, double kx, double y0, double ky,
                      cairo_extend_t extend) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface);
    cairo_matrix_t m;
    // Pattern space from plot pixels: u = (x - x0) / kx + 0.5.
    cairo_matrix_init(&m, 1.0 / kx, 0.0, 0.0, 1.0 / ky, 0.5 - x0 / kx, 0.5 - y0 / ky);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, extend);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
}

} // namespace

void draw_seismic_image(cairo_t* cr, GridView<float> view_of_grid, const PlotRect& plot, const ViewState& view,
                        float normaliser, float gain, SeismicColourMap map) {
    const float* grid = view_of_grid.values;
    const int rows = static_cast<int>(view_of_grid.rows);
    const int cols = static_cast<int>(view_of_grid.cols);
    GridImage image;
    if (!build_grid_image(image, grid, rows, cols,
                          [&](float v) { return seismic_colour(normalise_amplitude(v, normaliser, gain), map); })) {
        return;
    }
    const TraceView t = section_trace_view(view, rows, cols, plot);
    const double kx =
        cols > 1 ? trace_pixel_x(t, 1) - trace_pixel_x(t, 0) : std::max(1.0f, (plot.width - 1) * view.zoom);
    const double ky =
        rows > 1 ? sample_pixel_y(t, 1) - sample_pixel_y(t, 0) : std::max(1.0f, (plot.height - 1) * view.zoom);
    paint_grid_image(cr, image, trace_pixel_x(t, 0), kx, sample_pixel_y(t, 0), ky, CAIRO_EXTEND_NONE);
}

void draw_impedance_image(cairo_t* cr, const SectionScene& scene, GridView<float> view_of_grid, float gmin, float gmax,
                          const PlotRect& plot) {
    const float* grid = view_of_grid.values;
    const int rows = static_cast<int>(view_of_grid.rows);
    const int cols = static_cast<int>(view_of_grid.cols);
    const ViewState& view = scene.view;
    float span = gmax - gmin;
    if (span <= 1e-5f) {
        span = 1.0f;
    }
    const float lo = gmin;
    GridImage image;
    if (!build_grid_image(image, grid, rows, cols, [&](float v) {
            float u = (v - lo) / span;
            if (!(u == u)) {
                u = 0.0f;
            }
            return impedance_colour(std::min(1.0f, std::max(0.0f, u)));
        })) {
        return;
    }
    const double range = scene.limits.max_structure_y - scene.limits.min_structure_y;
    double depth = (rows >= 2 && scene.params.DZ > 0.0) ? (rows - 1) * static_cast<double>(scene.params.DZ) : range;
    if (depth < 0.001) {
        depth = range;
    }
    double full_width = cols * static_cast<double>(scene.params.DX);
    if (full_width < 0.001) {
        full_width = 1.0;
    }
    double last_width =
        (cols > 1 && scene.params.DX > 0.0) ? (cols - 1) * static_cast<double>(scene.params.DX) : full_width;
    if (last_width < 0.001) {
        last_width = full_width;
    }
    const double den_y = std::max(1.0, (plot.height - 1.0) * view.zoom);
    const double den_x = std::max(1.0, (plot.width - 1.0) * view.zoom);
    const double depth_ratio = range / depth, width_ratio = full_width / last_width;
    const double ky = rows > 1 && depth_ratio > 0.0 ? den_y / (depth_ratio * (rows - 1)) : den_y;
    const double kx = cols > 1 && width_ratio > 0.0 ? den_x / (width_ratio * (cols - 1)) : den_x;
    paint_grid_image(cr, image, view.pan_x + 0.5, kx, view.pan_y + 0.5, ky, CAIRO_EXTEND_PAD);
}

void record_shapes_on(cairo_t* cr, RecordedShapes* shapes) {
    cairo_set_user_data(cr, &kShapeRecorderKey, shapes, nullptr);
}

void draw_vector_shapes(cairo_t* cr, const std::vector<ElementShape>& shapes, const PlotRect& plot) {
    auto* recorder = static_cast<RecordedShapes*>(cairo_get_user_data(cr, &kShapeRecorderKey));
    if (recorder && !recorder->placed) {
        double unit = 1.0, zero = 0.0;
        cairo_user_to_device_distance(cr, &unit, &zero);
        recorder->line_width = unit;
        double left = 0.0, top = 0.0, right = plot.width, bottom = plot.height;
        cairo_user_to_device(cr, &left, &top);
        cairo_user_to_device(cr, &right, &bottom);
        recorder->clip[0] = left;
        recorder->clip[1] = top;
        recorder->clip[2] = right;
        recorder->clip[3] = bottom;
        for (ElementShape s : shapes) {
            if (!fit_shape_to_page(s, plot.width, plot.height)) {
                continue;
            }
            double x = s.cx, y = s.cy;
            cairo_user_to_device(cr, &x, &y);
            ElementShape d = s;
            d.cx = static_cast<float>(x);
            d.cy = static_cast<float>(y);
            d.rx = static_cast<float>(s.rx * unit);
            d.ry = static_cast<float>(s.ry * unit);
            recorder->shapes.push_back(d);
        }
        cairo_save(cr);
        cairo_rectangle(cr, 0.0, 0.0, 1.0, 1.0);
        cairo_set_source_rgb(cr, kMarkerRgb[0], kMarkerRgb[1], kMarkerRgb[2]);
        cairo_fill(cr);
        cairo_restore(cr);
        recorder->placed = true;
        return;
    }
    cairo_save(cr);
    cairo_set_line_width(cr, 1.0);
    for (ElementShape s : shapes) {
        if (!fit_shape_to_page(s, plot.width, plot.height)) {
            continue;
        }
        cairo_new_path(cr);
        add_ellipse(cr, s.cx - s.rx, s.cy - s.ry, 2.0 * s.rx, 2.0 * s.ry);
        set_source_argb(cr, s.argb);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, static_cast<double>(s.argb >> 24) / 255.0);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

} // namespace tessik
