// The plot raster: a 32-bit 0x00RRGGBB cairo image surface and the per-pixel section rasters
// computed into it in parallel over pixel rows.
#pragma once

#include <cstdint>
#include <vector>

#include <cairo.h>

#include "exchange/grid.h"
#include "render/colour_maps.h"

namespace tessik {

// Threads of the display's parallel loops: the OpenMP count, at most 8 and leaving one processor
// to the rest of the desktop, so a paint does not wait for a thread that another program holds.
int paint_threads();

// Owns a CAIRO_FORMAT_RGB24 image surface; pixel (x, y) is pixels[y * stride_words + x].
struct PlotRaster {
    cairo_surface_t* surface = nullptr;
    std::uint32_t* pixels = nullptr;
    int width = 0;        // pixels
    int height = 0;       // pixels
    int stride_words = 0; // 32-bit words per row (cairo's stride / 4)

    PlotRaster() = default;
    PlotRaster(const PlotRaster&) = delete;
    PlotRaster& operator=(const PlotRaster&) = delete;
    ~PlotRaster();
};

// Creates the surface; false (raster left empty) when the size is not positive or cairo fails.
[[nodiscard]] bool create_plot_raster(PlotRaster& raster, int width, int height);

inline std::uint32_t& raster_pixel(PlotRaster& raster, int x, int y) {
    return raster.pixels[static_cast<long>(y) * raster.stride_words + x];
}

// One colour in every pixel (the floor a computed raster cannot beat).
void fill_raster(PlotRaster& raster, std::uint32_t pixel);

// Zoom and pan of the plot.
struct RasterView {
    float zoom = 1.0f; // 0.9..15
    int pan_x = 0;     // pixels
    int pan_y = 0;
};

// Seismic raster of the samples of grid (the rows to draw): bilinear samples, normalised, gained and
// coloured; pixels outside the grid are left as they are (white after a white fill).
void compute_seismic_raster(PlotRaster& raster, GridView<float> grid, float normaliser, float gain,
                            SeismicColourMap colour_map, const RasterView& view);

// Geometry of the impedance raster: grid spacings and the structure height, m.
struct ImpedanceGeometry {
    double DX = 15.0;
    double DZ = 15.0;
    double structure_range = 1.0; // max_structure_y - min_structure_y
};

// Impedance raster: bilinear samples between gmin and gmax; positions are clamped, so a pan beyond
// the grid repeats its edge samples.
void compute_impedance_raster(PlotRaster& raster, GridView<float> grid, float gmin, float gmax,
                              const ImpedanceGeometry& geometry, const RasterView& view);

} // namespace tessik
