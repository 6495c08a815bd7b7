// The plot raster surface, the parallel seismic and impedance rasters, and the element shapes.
#include "render/plot_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <omp.h>

#include "render/colour_kernels.h"

namespace tessik {

int paint_threads() {
    const int processors = omp_get_num_procs();
    const int limit = std::max(1, std::min(8, processors > 1 ? processors - 1 : 1));
    return std::max(1, std::min(omp_get_max_threads(), limit));
}

PlotRaster::~PlotRaster() {
    if (surface) {
        cairo_surface_destroy(surface);
    }
}

bool create_plot_raster(PlotRaster& raster, int width, int height) {
    if (raster.surface) {
        cairo_surface_destroy(raster.surface);
    }
    raster.surface = nullptr;
    raster.pixels = nullptr;
    raster.width = raster.height = raster.stride_words = 0;
    if (width < 1 || height < 1) {
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    raster.surface = surface;
    raster.pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    raster.width = width;
    raster.height = height;
    raster.stride_words = cairo_image_surface_get_stride(surface) / 4;
    return raster.pixels != nullptr;
}

void fill_raster(PlotRaster& raster, std::uint32_t pixel) {
    if (!raster.surface) {
        return;
    }
    cairo_surface_flush(raster.surface);
    const int threads = paint_threads();
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int y = 0; y < raster.height; ++y) {
        std::uint32_t* row = raster.pixels + static_cast<long>(y) * raster.stride_words;
        std::fill(row, row + raster.width, pixel);
    }
    cairo_surface_mark_dirty(raster.surface);
}

namespace {

// Column of each pixel: the grid column c0 and the weight fc of column c0 + 1 (the last column
// repeats itself).
struct ColumnMap {
    std::vector<int> c0, c1;
    std::vector<float> fc;
    int first = 0; // pixels [first, last) lie inside the grid
    int last = 0;
};

// Pixel rows of a raster: grid row r0, weight fr of row r0 + 1, or r0 < 0 outside the grid.
struct RowMap {
    std::vector<int> r0, r1;
    std::vector<float> fr;
};

// The per-row pixel loops, also built for AVX2 where the processor has it (picked at load time;
// the same operations in the same order, so the pixels do not depend on the choice).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ROW_KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ROW_KERNEL_CLONES
#endif

// One grid row across the pixel columns [first, last).
ROW_KERNEL_CLONES void interpolate_row(const float* g, const int* c0, const int* c1, const float* fc, float* out,
                                       int first, int last) {
    for (int j = first; j < last; ++j) {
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
    int row[2] = {-1, -1};        // grid row each slot holds
};

// Grid row r interpolated, computed into the slot that does not hold row keep when missing.
const float* interpolated_row(RowPair& pair, int r, int keep, const float* grid, int cols, const ColumnMap& cmap) {
    if (pair.row[0] == r) {
        return pair.values[0].data();
    }
    if (pair.row[1] == r) {
        return pair.values[1].data();
    }
    const int slot = pair.row[0] == keep ? 1 : 0;
    interpolate_row(grid + static_cast<long>(r) * cols, cmap.c0.data(), cmap.c1.data(), cmap.fc.data(),
                    pair.values[slot].data(), cmap.first, cmap.last);
    pair.row[slot] = r;
    return pair.values[slot].data();
}

using SeismicRowKernel = void (*)(const float* a, const float* b, std::uint32_t* out, int first, int last, float fr,
                                  float normaliser, float gain);

// The row loops with explicit 8-lane vectors: the same operations as the scalar rules of
// colour_kernels.h (the not-a-number test and the clips as masks, truncation by conversion),
// without the compiler's merged selection masks, which cost about as much as the colour itself.
// The last few pixels of a row take the scalar rule.
// The helpers are always inlined into the row loops (each built for its own instruction set), so
// the compiler's note about passing 32-byte vectors between differently built functions does not
// apply (it is raised at the end of the file, hence no pop).
#pragma GCC diagnostic ignored "-Wpsabi"
#define VECTOR_INLINE inline __attribute__((always_inline))
typedef float Float8 __attribute__((vector_size(32)));
typedef int Int8 __attribute__((vector_size(32)));

VECTOR_INLINE Float8 broadcast(float v) { return Float8{} + v; }
VECTOR_INLINE Int8 broadcast(int v) { return Int8{} + v; }

// colour_kernel::normalise on 8 samples.
VECTOR_INLINE Float8 normalise8(Float8 value, float normaliser, float gain) {
    Float8 s = value / normaliser * gain;
    s = reinterpret_cast<Float8>(reinterpret_cast<Int8>(s) & (s == s)); // not a number: 0
    s = s > broadcast(1.0f) ? broadcast(1.0f) : s;
    return s < broadcast(-1.0f) ? broadcast(-1.0f) : s;
}

VECTOR_INLINE Float8 magnitude8(Float8 s) {
    return reinterpret_cast<Float8>(reinterpret_cast<Int8>(s) & broadcast(0x7FFFFFFF));
}

VECTOR_INLINE Int8 truncate8(Float8 v) { return __builtin_convertvector(v, Int8); }

VECTOR_INLINE Int8 pack8(Int8 r, Int8 g, Int8 b) { return (r << 16) | (g << 8) | b; }

VECTOR_INLINE Int8 red_white_blue8(Float8 s) {
    const Int8 neg = s < broadcast(0.0f);
    const Int8 k = truncate8(255.0f * (broadcast(1.0f) - magnitude8(s)));
    return pack8(neg ? k : broadcast(255), k, neg ? broadcast(255) : k);
}

VECTOR_INLINE Int8 red_white_black8(Float8 s) {
    const Int8 neg = s < broadcast(0.0f);
    const Int8 k = truncate8(255.0f * (broadcast(1.0f) - magnitude8(s)));
    return pack8(neg ? k : broadcast(255), k, k);
}

VECTOR_INLINE Int8 greyscale8(Float8 s) {
    Float8 u = (s + 1.0f) / 2.0f;
    u = u < broadcast(0.0f) ? broadcast(0.0f) : u;
    u = u > broadcast(1.0f) ? broadcast(1.0f) : u;
    const Int8 g = truncate8(255.0f * u);
    return pack8(g, g, g);
}

VECTOR_INLINE Int8 vik8(Float8 s) {
    const Int8 neg = s < broadcast(0.0f);
    const Float8 v = magnitude8(s);
    const Int8 up = truncate8(230.0f + 25.0f * v);
    const Int8 down = truncate8(230.0f - 130.0f * v);
    const Int8 mid = truncate8(230.0f - 80.0f * v);
    return pack8(neg ? down : up, neg ? mid : down, neg ? up : down);
}

#define DEFINE_SEISMIC_ROW8(name, colour8, colour)                                                                 \
    ROW_KERNEL_CLONES void name(const float* a, const float* b, std::uint32_t* out, int first, int last, float fr, \
                                float normaliser, float gain) {                                                    \
        const Float8 wa = broadcast(1.0f - fr), wb = broadcast(fr);                                                \
        int j = first;                                                                                             \
        for (; j + 8 <= last; j += 8) {                                                                            \
            Float8 va, vb;                                                                                         \
            std::memcpy(&va, a + j, sizeof va);                                                                    \
            std::memcpy(&vb, b + j, sizeof vb);                                                                    \
            const Int8 pixel = colour8(normalise8(wa * va + wb * vb, normaliser, gain));                           \
            std::memcpy(out + j, &pixel, sizeof pixel);                                                            \
        }                                                                                                          \
        for (; j < last; ++j) {                                                                                    \
            const float value = (1.0f - fr) * a[j] + fr * b[j];                                                    \
            out[j] = colour(colour_kernel::normalise(value, normaliser, gain));                                    \
        }                                                                                                          \
    }

DEFINE_SEISMIC_ROW8(row_red_white_blue, red_white_blue8, colour_kernel::red_white_blue_of_clipped)
DEFINE_SEISMIC_ROW8(row_greyscale, greyscale8, colour_kernel::greyscale_of_clipped)
DEFINE_SEISMIC_ROW8(row_red_white_black, red_white_black8, colour_kernel::red_white_black_of_clipped)
DEFINE_SEISMIC_ROW8(row_vik, vik8, colour_kernel::vik_of_clipped)

VECTOR_INLINE Float8 clip01_8(Float8 v) {
    v = v < broadcast(0.0f) ? broadcast(0.0f) : v;
    return v > broadcast(1.0f) ? broadcast(1.0f) : v;
}

VECTOR_INLINE Int8 blue_cyan_white_orange_red8(Float8 s) {
    const Int8 neg = s < broadcast(0.0f);
    const Float8 q = 2.0f * magnitude8(s);
    const Int8 low = q <= 1.0f;
    const Int8 fall = truncate8(255.0f * (1.0f - q));
    const Int8 g_pos_low = truncate8(255.0f * (1.0f - q / 2.0f));
    const Int8 g_pos_high = truncate8(127.0f * (2.0f - q));
    const Int8 g_neg_high = truncate8(255.0f * (2.0f - q));
    const Int8 g_pos = low ? g_pos_low : g_pos_high;
    const Int8 low_fall = low ? fall : broadcast(0);
    const Int8 g_neg = low ? broadcast(255) : g_neg_high;
    return pack8(neg ? low_fall : broadcast(255), neg ? g_neg : g_pos, neg ? broadcast(255) : low_fall);
}

VECTOR_INLINE Int8 turbo8(Float8 s) {
    const Float8 u = clip01_8((s + 1.0f) / 2.0f);
    const Float8 u2 = u * u, u3 = u2 * u, u4 = u3 * u, u5 = u4 * u;
    const Float8 r = 0.13572139f + 4.6153927f * u - 42.660324f * u2 + 132.13109f * u3 - 152.9424f * u4 + 59.28638f * u5;
    const Float8 g =
        0.09140261f + 2.1941884f * u + 4.8429666f * u2 - 14.185034f * u3 + 4.2772985f * u4 + 2.829566f * u5;
    const Float8 b = 0.1066733f + 12.641946f * u - 60.582047f * u2 + 110.36277f * u3 - 89.90311f * u4 + 27.34825f * u5;
    return pack8(truncate8(255.0f * clip01_8(r)), truncate8(255.0f * clip01_8(g)), truncate8(255.0f * clip01_8(b)));
}

// colour_kernel::by_segment on 8 lanes.
VECTOR_INLINE Float8 by_segment8(Int8 s0, Int8 s1, Int8 s2, float v0, float v1, float v2, float v3) {
    Float8 v = broadcast(v3);
    v = s2 ? broadcast(v2) : v;
    v = s1 ? broadcast(v1) : v;
    return s0 ? broadcast(v0) : v;
}

VECTOR_INLINE Int8 viridis8(Float8 s) {
    const Float8 u = clip01_8((s + 1.0f) / 2.0f);
    const Int8 s0 = u <= 0.25f, s1 = u <= 0.5f, s2 = u <= 0.75f;
    const Float8 start = by_segment8(s0, s1, s2, 0.0f, 0.25f, 0.5f, 0.75f);
    const Float8 t = (u - start) / 0.25f;
    const Float8 ar = by_segment8(s0, s1, s2, 68.0f, 59.0f, 33.0f, 94.0f);
    const Float8 ag = by_segment8(s0, s1, s2, 1.0f, 82.0f, 145.0f, 201.0f);
    const Float8 ab = by_segment8(s0, s1, s2, 84.0f, 139.0f, 140.0f, 98.0f);
    const Float8 br = by_segment8(s0, s1, s2, 59.0f, 33.0f, 94.0f, 253.0f);
    const Float8 bg = by_segment8(s0, s1, s2, 82.0f, 145.0f, 201.0f, 231.0f);
    const Float8 bb = by_segment8(s0, s1, s2, 139.0f, 140.0f, 98.0f, 37.0f);
    return pack8(truncate8(ar + t * (br - ar)), truncate8(ag + t * (bg - ag)), truncate8(ab + t * (bb - ab)));
}

DEFINE_SEISMIC_ROW8(row_blue_cyan_white_orange_red, blue_cyan_white_orange_red8,
                    colour_kernel::blue_cyan_white_orange_red_of_clipped)
DEFINE_SEISMIC_ROW8(row_turbo, turbo8, colour_kernel::turbo_of_clipped)
DEFINE_SEISMIC_ROW8(row_viridis, viridis8, colour_kernel::viridis_of_clipped)

// colour_kernel::impedance(colour_kernel::impedance_fraction(value, lo, span)) on 8 samples.
VECTOR_INLINE Int8 impedance8(Float8 value, float lo, float span) {
    const Float8 zero = broadcast(0.0f), one = broadcast(1.0f);
    Float8 u = (value - lo) / span;
    u = reinterpret_cast<Float8>(reinterpret_cast<Int8>(u) & (u == u)); // not a number: 0
    u = u < zero ? zero : u;
    u = u > one ? one : u;
    const Int8 b0 = u < 0.125f, b1 = u < 0.375f, b2 = u < 0.625f, b3 = u < 0.875f;
    const Float8 blue_rise = 0.5f + 0.5f * u / 0.125f;
    const Float8 green_rise = (u - 0.125f) / 0.25f;
    const Float8 red_rise = (u - 0.375f) / 0.25f;
    const Float8 green_fall = 1.0f - (u - 0.625f) / 0.25f;
    const Float8 red_fall = 1.0f - 0.5f * (u - 0.875f) / 0.125f;
    Float8 r = red_fall, g = zero, b = zero;
    r = b3 ? one : r;
    g = b3 ? green_fall : g;
    r = b2 ? red_rise : r;
    g = b2 ? one : g;
    b = b2 ? 1.0f - red_rise : b;
    r = b1 ? zero : r;
    g = b1 ? green_rise : g;
    b = b1 ? one : b;
    g = b0 ? zero : g;
    b = b0 ? blue_rise : b;
    return pack8(truncate8(255.0f * r), truncate8(255.0f * g), truncate8(255.0f * b));
}

ROW_KERNEL_CLONES void impedance_row(const float* a, const float* b, std::uint32_t* out, int width, float fr, float lo,
                                     float span) {
    const Float8 wa = broadcast(1.0f - fr), wb = broadcast(fr);
    int k = 0;
    for (; k + 8 <= width; k += 8) {
        Float8 va, vb;
        std::memcpy(&va, a + k, sizeof va);
        std::memcpy(&vb, b + k, sizeof vb);
        const Int8 pixel = impedance8(wa * va + wb * vb, lo, span);
        std::memcpy(out + k, &pixel, sizeof pixel);
    }
    for (; k < width; ++k) {
        const float value = (1.0f - fr) * a[k] + fr * b[k];
        out[k] = colour_kernel::impedance(colour_kernel::impedance_fraction(value, lo, span));
    }
}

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
        RowPair pair;
        pair.values[0].resize(static_cast<std::size_t>(raster.width));
        pair.values[1].resize(static_cast<std::size_t>(raster.width));
#pragma omp for schedule(static)
        for (int i = 0; i < height; ++i) {
            const int r0 = rmap.r0[static_cast<std::size_t>(i)];
            if (r0 < 0) {
                continue;
            }
            const int r1 = rmap.r1[static_cast<std::size_t>(i)];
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
    if (!raster.surface || !grid || rows < 1 || cols < 1) {
        return;
    }
    cairo_surface_flush(raster.surface);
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
    cmap.first = width;
    cmap.last = 0;
    for (int j = 0; j < width; ++j) {
        const float pos = static_cast<float>(j - view.pan_x) / den_x * col_span;
        if (!(pos > -1.0f) || !(pos < static_cast<float>(cols))) {
            continue;
        }
        const int c0 = static_cast<int>(pos);
        cmap.c0[static_cast<std::size_t>(j)] = c0;
        cmap.c1[static_cast<std::size_t>(j)] = c0 + 1 < cols ? c0 + 1 : c0;
        cmap.fc[static_cast<std::size_t>(j)] = std::max(0.0f, pos - static_cast<float>(c0));
        cmap.first = std::min(cmap.first, j);
        cmap.last = j + 1;
    }
    RowMap rmap;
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
        rmap.r1[static_cast<std::size_t>(i)] = r0 + 1 < rows ? r0 + 1 : r0;
        rmap.fr[static_cast<std::size_t>(i)] = std::max(0.0f, pos - static_cast<float>(r0));
    }
    if (cmap.first < cmap.last) {
        const SeismicRowKernel kernel = seismic_row_kernel(colour_map);
        const int first = cmap.first, last = cmap.last;
        raster_rows(raster, grid, cols, rmap, cmap, [&](const float* a, const float* b, std::uint32_t* out, float fr) {
            kernel(a, b, out, first, last, fr, normaliser, gain);
        });
    }
    cairo_surface_mark_dirty(raster.surface);
}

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
    double depth = (rows >= 2 && geometry.DZ > 0.0) ? (rows - 1) * geometry.DZ : range;
    if (depth < 0.001) {
        depth = range;
    }
    double full_width = cols * geometry.DX;
    if (full_width < 0.001) {
        full_width = 1.0;
    }
    double last_width = (cols > 1 && geometry.DX > 0.0) ? (cols - 1) * geometry.DX : cols * geometry.DX;
    if (last_width < 0.001) {
        last_width = cols * geometry.DX;
    }
    const float depth_ratio = static_cast<float>(range / depth);
    const float width_ratio = static_cast<float>(full_width / last_width);
    float span = gmax - gmin;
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
    cmap.first = 0;
    cmap.last = width;
    for (int k = 0; k < width; ++k) {
        const float g = static_cast<float>(k - view.pan_x) / den_x;
        float pos = g * width_ratio * col_max;
        pos = pos >= 0.0f ? (pos <= col_max ? pos : col_max) : 0.0f;
        const int c0 = static_cast<int>(pos);
        cmap.c0[static_cast<std::size_t>(k)] = c0;
        cmap.c1[static_cast<std::size_t>(k)] = c0 + 1 < cols ? c0 + 1 : c0;
        cmap.fc[static_cast<std::size_t>(k)] = pos - static_cast<float>(c0);
    }
    RowMap rmap;
    rmap.r0.resize(static_cast<std::size_t>(raster.height));
    rmap.r1.resize(static_cast<std::size_t>(raster.height));
    rmap.fr.resize(static_cast<std::size_t>(raster.height));
    for (int i = 0; i < raster.height; ++i) {
        const float f = static_cast<float>(i - view.pan_y) / den_y;
        float pos = row_max * (f * depth_ratio);
        pos = pos >= 0.0f ? (pos <= row_max ? pos : row_max) : 0.0f;
        const int r0 = static_cast<int>(pos);
        rmap.r0[static_cast<std::size_t>(i)] = r0;
        rmap.r1[static_cast<std::size_t>(i)] = r0 + 1 < rows ? r0 + 1 : r0;
        rmap.fr[static_cast<std::size_t>(i)] = pos - static_cast<float>(r0);
    }
    raster_rows(raster, grid, cols, rmap, cmap, [&](const float* a, const float* b, std::uint32_t* out, float fr) {
        impedance_row(a, b, out, width, fr, gmin, span);
    });
    cairo_surface_mark_dirty(raster.surface);
}

namespace {

constexpr int kBandRows = 16;

// src over dst with weight a in 0..256 (256: src exactly), red and blue in one word.
inline std::uint32_t blend_pixel(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
    const std::uint32_t na = 256u - a;
    const std::uint32_t rb = (((src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * na) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((src & 0x00FF00u) * a + (dst & 0x00FF00u) * na) >> 8) & 0x00FF00u;
    return rb | g;
}

// 1 / sqrt(x) to about 1e-5 relative (two Newton steps from the bit-pattern estimate): ample
// for antialiasing weights, and cheaper than a square root and a division.
inline float inverse_sqrt(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5f3759dfu - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    const float half = 0.5f * x;
    y = y * (1.5f - half * y * y);
    return y * (1.5f - half * y * y);
}

// A pixel coordinate as an int, limited to [-1, limit] first so that shapes far outside the
// raster (or of absurd size) convert safely.
inline int pixel_index(float v, int limit) {
    const float lo = -1.0f, hi = static_cast<float>(limit);
    return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
}

inline std::uint32_t weight_of(float w) { return static_cast<std::uint32_t>(w * 256.0f + 0.5f); }

// What the rim pixels of one row of a shape need.
struct RimShape {
    float cx;   // centre x, pixels
    float irx2; // 1 / rx^2
    float qy;   // py^2 / ry^2 of the row
    float gy;   // py / ry^2 of the row
    std::uint32_t colour;
    float alpha; // 0..1
};

// Pixels [x_begin, x_end) of a row near the boundary: the fill by area coverage, then the pen,
// from the signed distance to the ellipse. Weights of zero leave a pixel as it is, so the loop
// runs without branches.
ROW_KERNEL_CLONES void draw_rim_span(std::uint32_t* row, int x_begin, int x_end, const RimShape& r) {
    for (int x = x_begin; x < x_end; ++x) {
        const float px = static_cast<float>(x) + 0.5f - r.cx;
        const float f = px * px * r.irx2 + r.qy - 1.0f;
        const float gx = px * r.irx2;
        const float g2 = gx * gx + r.gy * r.gy;
        // Signed distance in pixels, negative inside: f / |grad f| with |grad f| = 2 sqrt(g2).
        float d = 0.5f * f * inverse_sqrt(g2 > 1e-12f ? g2 : 1e-12f);
        d = g2 > 1e-12f ? d : -1e6f;
        const float fill = std::min(1.0f, std::max(0.0f, 0.5f - d));
        const float line = std::max(0.0f, 1.0f - std::fabs(d));
        std::uint32_t p = blend_pixel(row[x], r.colour, weight_of(fill * r.alpha));
        p = blend_pixel(p, 0u, weight_of(line * r.alpha));
        row[x] = p;
    }
}

// One shape clipped to the rows [y_begin, y_end): fill by area coverage, then the outline of a
// 1-pixel pen centred on the boundary, from the signed distance to the ellipse. Each row visits
// only the pixels within reach of the ellipse; pixels well inside take the fill alone.
void draw_shape_rows(PlotRaster& raster, const ElementShape& s, int y_begin, int y_end) {
    const float alpha = static_cast<float>(s.argb >> 24) / 255.0f;
    if (alpha <= 0.0f) {
        return;
    }
    const std::uint32_t colour = s.argb & 0x00FFFFFFu;
    const std::uint32_t full = weight_of(alpha);
    const float outer_x = s.rx + 1.5f, outer_y = s.ry + 1.5f;
    const float inner_x = s.rx - 1.0f, inner_y = s.ry - 1.0f;
    const int y0 = std::max(y_begin, pixel_index(std::floor(s.cy - outer_y), raster.height));
    const int y1 = std::min(y_end - 1, pixel_index(std::ceil(s.cy + outer_y), raster.height));
    const float irx2 = 1.0f / (s.rx * s.rx), iry2 = 1.0f / (s.ry * s.ry);
    for (int y = y0; y <= y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f - s.cy;
        const float t = 1.0f - (py * py) / (outer_y * outer_y);
        if (t <= 0.0f) {
            continue;
        }
        const float half = outer_x * std::sqrt(t) + 0.5f;
        const int x0 = std::max(0, pixel_index(std::floor(s.cx - half), raster.width));
        const int x1 = std::min(raster.width - 1, pixel_index(std::ceil(s.cx + half), raster.width));
        if (x0 > x1) {
            continue;
        }
        std::uint32_t* row = raster.pixels + static_cast<long>(y) * raster.stride_words;
        const float qy = py * py * iry2, gy = py * iry2;
        // Interior span: pixels inside the ellipse shrunk by a pixel, clear of the outline.
        int i0 = x1 + 1, i1 = x1;
        const float ay = std::fabs(py) + 0.5f;
        if (inner_x > 0.5f && inner_y > 0.5f && ay < inner_y) {
            const float inner_half = inner_x * std::sqrt(1.0f - (ay * ay) / (inner_y * inner_y)) - 0.5f;
            if (inner_half > 0.0f) {
                i0 = std::max(x0, pixel_index(std::ceil(s.cx - inner_half - 0.5f), raster.width));
                i1 = std::min(x1, pixel_index(std::floor(s.cx + inner_half - 0.5f), raster.width));
                if (i0 > i1) {
                    i0 = x1 + 1;
                    i1 = x1;
                }
            }
        }
        const RimShape rim{s.cx, irx2, qy, gy, colour, alpha};
        draw_rim_span(row, x0, std::min(i0, x1 + 1), rim);
        if (full >= 256u) {
            for (int x = i0; x <= i1; ++x) {
                row[x] = colour;
            }
        } else {
            for (int x = i0; x <= i1; ++x) {
                row[x] = blend_pixel(row[x], colour, full);
            }
        }
        draw_rim_span(row, std::max(i1 + 1, i0), x1 + 1, rim);
    }
}

} // namespace

void draw_element_shapes(PlotRaster& raster, const std::vector<ElementShape>& shapes) {
    if (!raster.surface || shapes.empty()) {
        return;
    }
    cairo_surface_flush(raster.surface);
    const int bands = (raster.height + kBandRows - 1) / kBandRows;
    // Shapes of each band, in drawing order.
    std::vector<std::vector<int>> band_shapes(static_cast<std::size_t>(bands));
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        const ElementShape& s = shapes[k];
        const float top = s.cy - s.ry - 1.5f, bottom = s.cy + s.ry + 1.5f;
        if (!(bottom >= 0.0f) || !(top < static_cast<float>(raster.height))) {
            continue;
        }
        if (!(s.cx + s.rx + 1.5f >= 0.0f) || !(s.cx - s.rx - 1.5f < static_cast<float>(raster.width))) {
            continue;
        }
        const int b0 = std::max(0, pixel_index(top, raster.height) / kBandRows);
        const int b1 = std::min(bands - 1, pixel_index(bottom, raster.height) / kBandRows);
        for (int b = b0; b <= b1; ++b) {
            band_shapes[static_cast<std::size_t>(b)].push_back(static_cast<int>(k));
        }
    }
    const int threads = paint_threads();
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int b = 0; b < bands; ++b) {
        const int y_begin = b * kBandRows, y_end = std::min(raster.height, y_begin + kBandRows);
        for (int k : band_shapes[static_cast<std::size_t>(b)]) {
            draw_shape_rows(raster, shapes[static_cast<std::size_t>(k)], y_begin, y_end);
        }
    }
    cairo_surface_mark_dirty(raster.surface);
}

} // namespace tessik
