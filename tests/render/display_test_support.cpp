// Scratch directories, scenes and client surfaces for the display tests.
#include "display_test_support.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

// The TempDir base is built first, so path is already set when the subdirectory is made.
ScratchDir::ScratchDir() { std::filesystem::create_directories(path + "/seismicprocessing"); }

void ScratchDir::write_dims(const char* name, int rows, int cols) const {
    std::FILE* f = std::fopen((path + "/seismicprocessing/" + name).c_str(), "w");
    if (!f) {
        throw std::runtime_error("cannot write dims");
    }
    // Rows come first, then a blank line, then columns: 40 by 60 is written as "40", an empty line
    // and "60".
    std::fprintf(f, "%d\n\n%d\n", rows, cols);
    std::fclose(f);
}

void ScratchDir::write_grid(const char* name, const std::vector<float>& values) const {
    std::FILE* f = std::fopen((path + "/seismicprocessing/" + name).c_str(), "wb");
    if (!f) {
        throw std::runtime_error("cannot write grid");
    }
    // Raw floats in host byte order with no header; the shape lives only in the separate dims
    // file, so the caller must keep the two consistent.
    std::fwrite(values.data(), sizeof(float), values.size(), f);
    std::fclose(f);
}

ClientSurface::ClientSurface(int width, int height) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cr = cairo_create(surface);
}

ClientSurface::~ClientSurface() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

std::uint32_t ClientSurface::pixel(int x, int y) {
    // Completes any pending drawing so that the memory read below is current.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels; the
    // mask drops RGB24's unused top byte. Coordinates must lie inside the surface.
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<long>(y) * stride)[x] & 0x00FFFFFFu;
}
