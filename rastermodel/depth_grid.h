// The flat row-major grid of doubles that rastermodel's steps pass along.
#pragma once

#include <cstddef>
#include <vector>

namespace tessik {

// nz rows by nx columns of doubles, index row * nx + column.
struct DepthGrid {
    std::size_t nz = 0;         // rows
    std::size_t nx = 0;         // columns
    std::vector<double> values; // nz * nx values, row-major
};

// A grid of nz x nx cells, every value set to fill.
inline DepthGrid make_depth_grid(std::size_t nz, std::size_t nx, double fill = 0.0) {
    return DepthGrid{nz, nx, std::vector<double>(nz * nx, fill)};
}

} // namespace tessik
