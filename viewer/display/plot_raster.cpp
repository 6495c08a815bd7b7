// The plot raster surface and the parallel seismic and impedance rasters.
#include "viewer/display/plot_raster.h"

#include <algorithm>
#include <vector>

#include "viewer/display/colour_maps.h"

// Owns the RGB24 image surface a plot is painted into and fills it from sample grids.
// create_plot_raster has to succeed first, since the other functions write through the pixel
// pointer and row stride it stores. fill_raster can then lay a background, which stays visible
// where compute_seismic_raster skips pixels outside the grid; compute_impedance_raster writes
// every pixel. Both turn pixel positions into fractional grid positions, blend four samples with
// bilinear and look up a colour. OpenMP threads share the rows, and each row is written by one
// thread.
PlotRaster::~PlotRaster() {
    if (surface) cairo_surface_destroy(surface);
}

bool create_plot_raster(PlotRaster& raster, int width, int height) {
    // The old surface goes first and the fields are cleared before the size check, so a failed
    // call leaves an empty raster and no dangling pointer.
    if (raster.surface) cairo_surface_destroy(raster.surface);
    raster.surface = nullptr;
    raster.pixels = nullptr;
    raster.width = raster.height = raster.stride_words = 0;
    if (width < 1 || height < 1) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface, not null, and that is released here too.
        cairo_surface_destroy(surface);
        return false;
    }
    raster.surface = surface;
    raster.pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    raster.width = width;
    raster.height = height;
    // Cairo gives the stride in bytes and may pad rows, so stepping from row to row must use
    // stride_words, not width.
    raster.stride_words = cairo_image_surface_get_stride(surface) / 4;
    return raster.pixels != nullptr;
}

void fill_raster(PlotRaster& raster, std::uint32_t pixel) {
    // Cairo needs the flush before its pixels are touched directly and the dirty mark afterwards,
    // or it may work from outdated contents.
    cairo_surface_flush(raster.surface);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < raster.height; ++y) {
        std::uint32_t* row = raster.pixels + static_cast<long>(y) * raster.stride_words;
        std::fill(row, row + raster.width, pixel);
    }
    cairo_surface_mark_dirty(raster.surface);
}

namespace {

inline float bilinear(const float* grid, int rows, int cols, int r0, int c0, float fr, float fc) {
    const int r1 = r0 + 1 < rows ? r0 + 1 : r0;
    const int c1 = c0 + 1 < cols ? c0 + 1 : c0;
    const float* a = grid + static_cast<long>(r0) * cols;
    const float* b = grid + static_cast<long>(r1) * cols;
    return (1.0f - fr) * ((1.0f - fc) * a[c0] + fc * a[c1]) + fr * ((1.0f - fc) * b[c0] + fc * b[c1]);
}

} // namespace

void compute_seismic_raster(PlotRaster& raster, const float* grid, int rows, int cols,
                            float normaliser, float gain, int colour_map, const RasterView& view) {
    if (!raster.surface || !grid || rows < 1 || cols < 1) return;
    cairo_surface_flush(raster.surface);
    // The lower bound of 1 keeps a raster one pixel high or wide from dividing by zero.
    const float den_y = std::max(1.0f, static_cast<float>(raster.height - 1) * view.zoom);
    const float den_x = std::max(1.0f, static_cast<float>(raster.width - 1) * view.zoom);
    const float row_span = static_cast<float>(rows - 1);
    const float col_span = static_cast<float>(cols - 1);
    const int width = raster.width;

    // Column positions are the same on every row: computed once.
    std::vector<int> col0(static_cast<std::size_t>(width));
    std::vector<float> colf(static_cast<std::size_t>(width));
    for (int j = 0; j < width; ++j) {
        const float pos = static_cast<float>(j - view.pan_x) / den_x * col_span;
        // Truncation toward zero: a position just left of column 0 still shows column 0, with
        // the edge sample repeated rather than extrapolated.
        const int c0 = static_cast<int>(pos);
        col0[static_cast<std::size_t>(j)] = c0;
        // With 101 pixels, zoom 1, pan 10 and 5 columns, pixel 35 lands on 25 / 100 * 4 = 1.0.
        // Pixel 0 lands on -0.4, which truncates to column 0, and its negative fraction is raised
        // to 0.
        colf[static_cast<std::size_t>(j)] = std::max(0.0f, pos - static_cast<float>(c0));
    }
    // Positions never decrease with j, so columns outside the grid lie only at the two ends.
    // Trimming them once spares the inner loop a range test; if none remain, the loop runs zero
    // times.
    int first = 0;
    while (first < width && (col0[static_cast<std::size_t>(first)] < 0)) ++first;
    int last = width;
    while (last > first && col0[static_cast<std::size_t>(last - 1)] >= cols) --last;

#pragma omp parallel for schedule(static)
    for (int i = 0; i < raster.height; ++i) {
        const float pos = static_cast<float>(i - view.pan_y) / den_y * row_span;
        const int r0 = static_cast<int>(pos);
        // Rows outside the grid keep what the raster already held.
        if (r0 < 0 || r0 >= rows) continue;
        const float fr = std::max(0.0f, pos - static_cast<float>(r0));
        std::uint32_t* out = raster.pixels + static_cast<long>(i) * raster.stride_words;
        for (int j = first; j < last; ++j) {
            const int c0 = col0[static_cast<std::size_t>(j)];
            const float value = bilinear(grid, rows, cols, r0, c0, fr, colf[static_cast<std::size_t>(j)]);
            out[j] = seismic_colour(normalise_amplitude(value, normaliser, gain), colour_map);
        }
    }
    cairo_surface_mark_dirty(raster.surface);
}

void compute_impedance_raster(PlotRaster& raster, const float* grid, int rows, int cols,
                              float gmin, float gmax, const ImpedanceGeometry& geometry,
                              const RasterView& view) {
    if (!raster.surface || !grid || rows < 1 || cols < 1) return;
    cairo_surface_flush(raster.surface);
    const float den_y = std::max(1.0f, static_cast<float>(raster.height - 1) * view.zoom);
    const float den_x = std::max(1.0f, static_cast<float>(raster.width - 1) * view.zoom);
    const double range = geometry.structure_range;
    // Row 0 lies at depth 0 and the last row at (rows - 1) * DZ. A single row or a DZ that is not
    // positive falls back to the structure range, making the depth ratio 1.
    double depth = (rows >= 2 && geometry.DZ > 0.0) ? (rows - 1) * geometry.DZ : range;
    if (depth < 0.001) depth = range;
    double full_width = cols * geometry.DX;
    if (full_width < 0.001) full_width = 1.0;
    double last_width = (cols > 1 && geometry.DX > 0.0) ? (cols - 1) * geometry.DX : cols * geometry.DX;
    if (last_width < 0.001) last_width = cols * geometry.DX;
    // If the range is 100 and the samples reach 50, the ratio is 2, so everything below half
    // height repeats the last row.
    const float depth_ratio = static_cast<float>(range / depth);
    // Ten columns with DX 2 give 20 / 18, which turns g * 9 into g * 10: each column gets a tenth
    // of the width, and positions beyond 9 stay on the last column.
    const float width_ratio = static_cast<float>(full_width / last_width);
    float span = gmax - gmin;
    // A flat grid would otherwise divide by zero.
    if (span <= 1e-5f) span = 1.0f;
    const float row_max = static_cast<float>(rows - 1);
    const float col_max = static_cast<float>(cols - 1);
    const int width = raster.width;

    std::vector<int> col0(static_cast<std::size_t>(width));
    std::vector<float> colf(static_cast<std::size_t>(width));
    for (int k = 0; k < width; ++k) {
        const float g = static_cast<float>(k - view.pan_x) / den_x;
        // Clamping, unlike the seismic raster's skipping, extends the edge samples over panned-out
        // areas and keeps c0 a valid index.
        const float pos = std::clamp(g * width_ratio * col_max, 0.0f, col_max);
        const int c0 = static_cast<int>(pos);
        col0[static_cast<std::size_t>(k)] = c0;
        colf[static_cast<std::size_t>(k)] = pos - static_cast<float>(c0);
    }

#pragma omp parallel for schedule(static)
    for (int i = 0; i < raster.height; ++i) {
        const float f = static_cast<float>(i - view.pan_y) / den_y;
        const float pos = std::clamp(row_max * (f * depth_ratio), 0.0f, row_max);
        const int r0 = static_cast<int>(pos);
        const float fr = pos - static_cast<float>(r0);
        std::uint32_t* out = raster.pixels + static_cast<long>(i) * raster.stride_words;
        for (int k = 0; k < width; ++k) {
            const float value = bilinear(grid, rows, cols, r0, col0[static_cast<std::size_t>(k)], fr,
                                         colf[static_cast<std::size_t>(k)]);
            float u = (value - gmin) / span;
            u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
            out[k] = impedance_colour(u);
        }
    }
    cairo_surface_mark_dirty(raster.surface);
}
