// The element shapes drawn straight into the plot raster: antialiased filled ellipses with their
// outline, in parallel over bands of rows.
#include "render/element_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/row_kernel_clones.h"

namespace tessik {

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
