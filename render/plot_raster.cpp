// The plot raster surface and the parallel seismic and impedance rasters.
#include "render/plot_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <omp.h>

#include "render/colour_kernels.h"
#include "render/colour_lanes.h"
#include "render/row_kernel_clones.h"

namespace tessik {

// Turns grids of samples into pixels written directly into a cairo image surface.
// create_plot_raster has to succeed first; the painting functions return at once without a surface
// and put a flush before and a mark-dirty after their own writes. The seismic and impedance
// rasters first work out which grid columns and rows each pixel blends, then raster_rows shares
// the pixel rows among threads, each with its own pair of interpolated grid rows. The seismic
// raster leaves pixels outside the grid as they were, so a background must be filled in
// beforehand, while the impedance raster covers every pixel. The thread count here leaves one
// processor free and stops at 8: 4 processors give at most 3 threads, 16 at most 8.
int paint_threads() {
    const int processors = omp_get_num_procs();
    const int limit = std::max(1, std::min(8, processors > 1 ? processors - 1 : 1));
    return std::max(1, std::min(omp_get_max_threads(), limit));
}

// The raster owns its surface, and pixels points into that surface's memory, so neither may be
// used after this.
PlotRaster::~PlotRaster() {
    if (surface) {
        cairo_surface_destroy(surface);
    }
}

// Replaces any earlier surface, so pixel pointers taken before the call become invalid.
bool create_plot_raster(PlotRaster& raster, int width, int height) {
    if (raster.surface) {
        cairo_surface_destroy(raster.surface);
    }
    // Cleared before the size check, so that a failed call leaves an empty raster and not a
    // pointer to the destroyed surface.
    raster.surface = nullptr;
    raster.pixels = nullptr;
    raster.width = raster.height = raster.stride_words = 0;
    if (width < 1 || height < 1) {
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // On failure cairo returns a surface in an error state instead of null, so the status has to
    // be asked for.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    raster.surface = surface;
    raster.pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    raster.width = width;
    raster.height = height;
    // The stride is in bytes and a pixel takes 4. Rows may be padded, so rows must be stepped by
    // stride_words, not by width.
    raster.stride_words = cairo_image_surface_get_stride(surface) / 4;
    return raster.pixels != nullptr;
}

void fill_raster(PlotRaster& raster, std::uint32_t pixel) {
    if (!raster.surface) {
        return;
    }
    // Cairo must finish any pending drawing before the pixels are written behind its back.
    cairo_surface_flush(raster.surface);
    const int threads = paint_threads();
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int y = 0; y < raster.height; ++y) {
        std::uint32_t* row = raster.pixels + static_cast<long>(y) * raster.stride_words;
        std::fill(row, row + raster.width, pixel);
    }
    // Tells cairo that the pixels changed outside its own calls, so that it does not use an
    // outdated copy.
    cairo_surface_mark_dirty(raster.surface);
}

namespace {

// Column of each pixel: the grid column c0 and the weight fc of column c0 + 1 (the last column
// repeats itself).
struct ColumnMap {
    // c1 is c0 + 1, or c0 itself in the last column, so both are valid indices for every pixel in
    // [first, last).
    std::vector<int> c0, c1;
    std::vector<float> fc;
    // An empty range, first >= last, means that no pixel column meets the grid.
    int first = 0; // pixels [first, last) lie inside the grid
    int last = 0;
};

// Pixel rows of a raster: grid row r0, weight fr of row r0 + 1, or r0 < 0 outside the grid.
struct RowMap {
    // With r0 < 0 the other two entries have no meaning and are not read.
    std::vector<int> r0, r1;
    std::vector<float> fr;
};

// One grid row across the pixel columns [first, last).
ROW_KERNEL_CLONES void interpolate_row(const float* g, const int* c0, const int* c1, const float* fc, float* out,
                                       int first, int last) {
    for (int j = first; j < last; ++j) {
        // Samples 10 and 20 with weight 0.25 give 12.5. Entries of out beyond [first, last) are
        // not written, so later steps must stay within the same range.
        out[j] = (1.0f - fc[j]) * g[c0[j]] + fc[j] * g[c1[j]];
    }
}

// Grid rows interpolated across the pixel columns, two at a time, for the pixel rows of one
// thread: the bilinear value (1 - fr) * ((1 - fc) g00 + fc g01) + fr * ((1 - fc) g10 + fc g11)
// of a pixel is then a blend of two contiguous rows, with the same arithmetic as the formula.
// A thread walks its pixel rows downwards, so each grid row is interpolated about once, and the
// two rows stay in the processor's nearest cache.
struct RowPair {
    std::vector<float> values[2]; // width values each
    // -1 matches no grid row, so both slots count as empty at first.
    int row[2] = {-1, -1};        // grid row each slot holds
};

// Grid row r interpolated, computed into the slot that does not hold row keep when missing.
const float* interpolated_row(RowPair& pair, int r, int keep, const float* grid, int cols, const ColumnMap& cmap) {
    // Called twice per pixel row, for r0 with r1 as keep and then the other way round. After rows
    // 4 and 5, a pixel row that needs 5 and 6 finds 5 in place and computes 6 over row 4.
    if (pair.row[0] == r) {
        return pair.values[0].data();
    }
    if (pair.row[1] == r) {
        return pair.values[1].data();
    }
    // The kept slot must survive: the caller may still hold a pointer to it from the first of its
    // two calls. In a fresh pair the first row goes to slot 0 and the second to slot 1.
    const int slot = pair.row[0] == keep ? 1 : 0;
    interpolate_row(grid + static_cast<long>(r) * cols, cmap.c0.data(), cmap.c1.data(), cmap.fc.data(),
                    pair.values[slot].data(), cmap.first, cmap.last);
    pair.row[slot] = r;
    return pair.values[slot].data();
}

using SeismicRowKernel = void (*)(const float* a, const float* b, std::uint32_t* out, int first, int last, float fr,
                                  float normaliser, float gain);

// The row loops on 8 lanes; the last few pixels of a row take the scalar rule.
#define DEFINE_SEISMIC_ROW8(name, colour8, colour)                                                                 \
    ROW_KERNEL_CLONES void name(const float* a, const float* b, std::uint32_t* out, int first, int last, float fr, \
                                float normaliser, float gain) {                                                    \
        const colour_lane::Float8 wa = colour_lane::broadcast(1.0f - fr), wb = colour_lane::broadcast(fr);         \
        int j = first;                                                                                             \
        for (; j + 8 <= last; j += 8) {                                                                            \
            colour_lane::Float8 va, vb;                                                                            \
            std::memcpy(&va, a + j, sizeof va);                                                                    \
            std::memcpy(&vb, b + j, sizeof vb);                                                                    \
            const colour_lane::Int8 pixel = colour8(colour_lane::normalise8(wa * va + wb * vb, normaliser, gain)); \
            std::memcpy(out + j, &pixel, sizeof pixel);                                                            \
        }                                                                                                          \
        for (; j < last; ++j) {                                                                                    \
            const float value = (1.0f - fr) * a[j] + fr * b[j];                                                    \
            out[j] = colour(colour_kernel::normalise(value, normaliser, gain));                                    \
        }                                                                                                          \
    }

// Each line pairs an 8-lane colour function with its scalar counterpart. Both must follow the same
// map, or up to seven pixels at the right end of a row would differ in colour from the rest.
DEFINE_SEISMIC_ROW8(row_red_white_blue, colour_lane::red_white_blue8, colour_kernel::red_white_blue_of_clipped)
DEFINE_SEISMIC_ROW8(row_greyscale, colour_lane::greyscale8, colour_kernel::greyscale_of_clipped)
DEFINE_SEISMIC_ROW8(row_red_white_black, colour_lane::red_white_black8, colour_kernel::red_white_black_of_clipped)
DEFINE_SEISMIC_ROW8(row_vik, colour_lane::vik8, colour_kernel::vik_of_clipped)

DEFINE_SEISMIC_ROW8(row_blue_cyan_white_orange_red, colour_lane::blue_cyan_white_orange_red8,
                    colour_kernel::blue_cyan_white_orange_red_of_clipped)
DEFINE_SEISMIC_ROW8(row_turbo, colour_lane::turbo8, colour_kernel::turbo_of_clipped)
DEFINE_SEISMIC_ROW8(row_viridis, colour_lane::viridis8, colour_kernel::viridis_of_clipped)

ROW_KERNEL_CLONES void impedance_row(const float* a, const float* b, std::uint32_t* out, int width, float fr, float lo,
                                     float span) {
    // Starts at pixel 0 without a first and last, because the impedance columns are clamped and
    // every pixel has a sample.
    const colour_lane::Float8 wa = colour_lane::broadcast(1.0f - fr), wb = colour_lane::broadcast(fr);
    int k = 0;
    // A width of 1003 is painted as 125 groups of 8, and the loop below takes the remaining 3
    // pixels.
    for (; k + 8 <= width; k += 8) {
        colour_lane::Float8 va, vb;
        // memcpy loads the lanes without requiring the row to be aligned to their size.
        std::memcpy(&va, a + k, sizeof va);
        std::memcpy(&vb, b + k, sizeof vb);
        const colour_lane::Int8 pixel = colour_lane::impedance8(wa * va + wb * vb, lo, span);
        std::memcpy(out + k, &pixel, sizeof pixel);
    }
    for (; k < width; ++k) {
        // The same blend as in the lanes, so that the tail continues the row without a visible
        // step.
        const float value = (1.0f - fr) * a[k] + fr * b[k];
        out[k] = colour_kernel::impedance(colour_kernel::impedance_fraction(value, lo, span));
    }
}

// Chosen once per raster, which keeps the choice of colour map out of the pixel loops.
SeismicRowKernel seismic_row_kernel(SeismicColourMap colour_map) {
    switch (colour_map) {
    case SeismicColourMap::red_white_blue:
        return row_red_white_blue;
    case SeismicColourMap::blue_cyan_white_orange_red:
        return row_blue_cyan_white_orange_red;
    case SeismicColourMap::turbo:
        return row_turbo;
    case SeismicColourMap::greyscale:
        return row_greyscale;
    case SeismicColourMap::red_white_black:
        return row_red_white_black;
    case SeismicColourMap::vik:
        return row_vik;
    default:
        // Also the answer for any value not listed above.
        return row_viridis;
    }
}

// The pixel rows of a raster in one parallel pass (static division: each thread a contiguous
// block of rows, so its grid rows arrive in order). Rows with r0 < 0 lie outside the grid.
template <typename RowFunction>
void raster_rows(PlotRaster& raster, const float* grid, int cols, const RowMap& rmap, const ColumnMap& cmap,
                 const RowFunction& row_function) {
    const int height = raster.height;
    const int threads = paint_threads();
#pragma omp parallel num_threads(threads)
    {
        // Declared inside the parallel region, so each thread has its own pair; a shared one would
        // be overwritten while another thread reads it.
        RowPair pair;
        pair.values[0].resize(static_cast<std::size_t>(raster.width));
        pair.values[1].resize(static_cast<std::size_t>(raster.width));
#pragma omp for schedule(static)
        for (int i = 0; i < height; ++i) {
            const int r0 = rmap.r0[static_cast<std::size_t>(i)];
            if (r0 < 0) {
                // The pixels of this row keep what was drawn before.
                continue;
            }
            const int r1 = rmap.r1[static_cast<std::size_t>(i)];
            // Each call names the other row as the one to keep, so a is still intact when b is
            // computed. In the last grid row r0 equals r1, and both pointers lead to the same
            // slot.
            const float* a = interpolated_row(pair, r0, r1, grid, cols, cmap);
            const float* b = interpolated_row(pair, r1, r0, grid, cols, cmap);
            row_function(a, b, raster.pixels + static_cast<long>(i) * raster.stride_words,
                         rmap.fr[static_cast<std::size_t>(i)]);
        }
    }
}

} // namespace

void compute_seismic_raster(PlotRaster& raster, GridView<float> view_of_grid, float normaliser, float gain,
                            SeismicColourMap colour_map, const RasterView& view) {
    const float* grid = view_of_grid.values;
    const int rows = static_cast<int>(view_of_grid.rows);
    const int cols = static_cast<int>(view_of_grid.cols);
    // Returns without touching the raster, so the earlier picture stays.
    if (!raster.surface || !grid || rows < 1 || cols < 1) {
        return;
    }
    cairo_surface_flush(raster.surface);
    // At least 1, so that a raster one pixel high, or a very small zoom, does not divide by zero.
    const float den_y = std::max(1.0f, static_cast<float>(raster.height - 1) * view.zoom);
    const float den_x = std::max(1.0f, static_cast<float>(raster.width - 1) * view.zoom);
    const float row_span = static_cast<float>(rows - 1);
    const float col_span = static_cast<float>(cols - 1);
    const int width = raster.width;

    // Truncation toward zero: a position just before row or column 0 still shows it, with the
    // edge sample repeated rather than extrapolated; positions from -1 on lie outside.
    ColumnMap cmap;
    cmap.c0.assign(static_cast<std::size_t>(width), 0);
    cmap.c1.assign(static_cast<std::size_t>(width), 0);
    cmap.fc.assign(static_cast<std::size_t>(width), 0.0f);
    // Starts as an empty range, which stays empty if no column lies inside the grid.
    cmap.first = width;
    cmap.last = 0;
    for (int j = 0; j < width; ++j) {
        // With 801 pixels, 101 columns, zoom 1 and no pan, pixel 404 falls at 50.5: columns 50 and
        // 51, half each. A grid of one column has span 0 and fills the whole width.
        const float pos = static_cast<float>(j - view.pan_x) / den_x * col_span;
        // Written as negations so that a position that is not a number is rejected as well.
        if (!(pos > -1.0f) || !(pos < static_cast<float>(cols))) {
            continue;
        }
        const int c0 = static_cast<int>(pos);
        cmap.c0[static_cast<std::size_t>(j)] = c0;
        // Positions between the last column and cols are still accepted; they blend the last
        // column with itself.
        cmap.c1[static_cast<std::size_t>(j)] = c0 + 1 < cols ? c0 + 1 : c0;
        cmap.fc[static_cast<std::size_t>(j)] = std::max(0.0f, pos - static_cast<float>(c0));
        // Positions grow with j, so the accepted pixels form one unbroken run and two bounds
        // describe them.
        cmap.first = std::min(cmap.first, j);
        cmap.last = j + 1;
    }
    RowMap rmap;
    // Rows count as outside until the loop below finds a position for them.
    rmap.r0.assign(static_cast<std::size_t>(raster.height), -1);
    rmap.r1.assign(static_cast<std::size_t>(raster.height), 0);
    rmap.fr.assign(static_cast<std::size_t>(raster.height), 0.0f);
    for (int i = 0; i < raster.height; ++i) {
        const float pos = static_cast<float>(i - view.pan_y) / den_y * row_span;
        if (!(pos > -1.0f) || !(pos < static_cast<float>(rows))) {
            continue;
        }
        const int r0 = static_cast<int>(pos);
        rmap.r0[static_cast<std::size_t>(i)] = r0;
        // The same rule as for the columns: the last grid row is blended with itself.
        rmap.r1[static_cast<std::size_t>(i)] = r0 + 1 < rows ? r0 + 1 : r0;
        rmap.fr[static_cast<std::size_t>(i)] = std::max(0.0f, pos - static_cast<float>(r0));
    }
    // With the grid panned out of view sideways there is nothing to paint, and the threads are not
    // started.
    if (cmap.first < cmap.last) {
        const SeismicRowKernel kernel = seismic_row_kernel(colour_map);
        const int first = cmap.first, last = cmap.last;
        raster_rows(raster, grid, cols, rmap, cmap, [&](const float* a, const float* b, std::uint32_t* out, float fr) {
            // The same range that interpolate_row filled; outside it the values in a and b are not
            // samples of this row.
            kernel(a, b, out, first, last, fr, normaliser, gain);
        });
    }
    cairo_surface_mark_dirty(raster.surface);
}

// Positions follow from the true depth and width of the grid, so it need not span the plot exactly
// as the seismic raster does.
void compute_impedance_raster(PlotRaster& raster, GridView<float> view_of_grid, float gmin, float gmax,
                              const ImpedanceGeometry& geometry, const RasterView& view) {
    const float* grid = view_of_grid.values;
    const int rows = static_cast<int>(view_of_grid.rows);
    const int cols = static_cast<int>(view_of_grid.cols);
    if (!raster.surface || !grid || rows < 1 || cols < 1) {
        return;
    }
    cairo_surface_flush(raster.surface);
    const float den_y = std::max(1.0f, static_cast<float>(raster.height - 1) * view.zoom);
    const float den_x = std::max(1.0f, static_cast<float>(raster.width - 1) * view.zoom);
    const double range = geometry.structure_range;
    // The depth covered by the samples, from the first row to the last; without a usable spacing
    // the structure's own range stands in.
    double depth = (rows >= 2 && geometry.DZ > 0.0) ? (rows - 1) * geometry.DZ : range;
    if (depth < 0.001) {
        depth = range;
    }
    double full_width = cols * geometry.DX;
    if (full_width < 0.001) {
        full_width = 1.0;
    }
    // The distance from the first column's sample to the last one's, which is one DX less than
    // full_width; a single column uses its full width.
    double last_width = (cols > 1 && geometry.DX > 0.0) ? (cols - 1) * geometry.DX : cols * geometry.DX;
    if (last_width < 0.001) {
        last_width = cols * geometry.DX;
    }
    // Says how far the plot reaches beyond the samples: a range of 1000 with 101 rows at 5 m gives
    // 2, so the last row is reached halfway down and repeated below.
    const float depth_ratio = static_cast<float>(range / depth);
    // Five columns of 10 m give 50 / 40 = 1.25: the last column is reached at 0.8 of the width and
    // fills the rest.
    const float width_ratio = static_cast<float>(full_width / last_width);
    float span = gmax - gmin;
    // A flat or reversed range takes a span of 1 instead of one near zero or negative.
    if (span <= 1e-5f) {
        span = 1.0f;
    }
    const float row_max = static_cast<float>(rows - 1);
    const float col_max = static_cast<float>(cols - 1);
    const int width = raster.width;

    // Positions are clamped to the grid: panning beyond it repeats the edge samples.
    ColumnMap cmap;
    cmap.c0.resize(static_cast<std::size_t>(width));
    cmap.c1.resize(static_cast<std::size_t>(width));
    cmap.fc.resize(static_cast<std::size_t>(width));
    // Every pixel column has a position here, unlike in the seismic raster.
    cmap.first = 0;
    cmap.last = width;
    for (int k = 0; k < width; ++k) {
        const float g = static_cast<float>(k - view.pan_x) / den_x;
        float pos = g * width_ratio * col_max;
        // A position that is not a number fails the first comparison and becomes 0, so the cast
        // below gets a valid value.
        pos = pos >= 0.0f ? (pos <= col_max ? pos : col_max) : 0.0f;
        const int c0 = static_cast<int>(pos);
        cmap.c0[static_cast<std::size_t>(k)] = c0;
        cmap.c1[static_cast<std::size_t>(k)] = c0 + 1 < cols ? c0 + 1 : c0;
        // No lower limit is needed, since pos is not negative; at the last column the weight is 0.
        cmap.fc[static_cast<std::size_t>(k)] = pos - static_cast<float>(c0);
    }
    RowMap rmap;
    rmap.r0.resize(static_cast<std::size_t>(raster.height));
    rmap.r1.resize(static_cast<std::size_t>(raster.height));
    rmap.fr.resize(static_cast<std::size_t>(raster.height));
    for (int i = 0; i < raster.height; ++i) {
        const float f = static_cast<float>(i - view.pan_y) / den_y;
        // The plot fraction is stretched by the depth ratio before it is turned into rows, and
        // then clamped in the same way as the columns.
        float pos = row_max * (f * depth_ratio);
        pos = pos >= 0.0f ? (pos <= row_max ? pos : row_max) : 0.0f;
        const int r0 = static_cast<int>(pos);
        // Never negative after the clamp, so raster_rows skips no row and the whole raster is
        // overwritten.
        rmap.r0[static_cast<std::size_t>(i)] = r0;
        rmap.r1[static_cast<std::size_t>(i)] = r0 + 1 < rows ? r0 + 1 : r0;
        rmap.fr[static_cast<std::size_t>(i)] = pos - static_cast<float>(r0);
    }
    raster_rows(raster, grid, cols, rmap, cmap, [&](const float* a, const float* b, std::uint32_t* out, float fr) {
        // gmin is the low end of the colour scale, and span was adjusted above, so gmax itself is
        // no longer used here.
        impedance_row(a, b, out, width, fr, gmin, span);
    });
    cairo_surface_mark_dirty(raster.surface);
}

} // namespace tessik
