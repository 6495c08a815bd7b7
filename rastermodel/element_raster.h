// Grid geometry of an element model and the rasterisation of its circular elements onto depth cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exchange/element_model.h"
#include "exchange/grid.h"
#include "rastermodel/gridding_params.h"

namespace tessik {

// Extents of the element centres and the largest radius, m (y positive upwards).
struct ModelExtents {
    double xmin = 0.0, xmax = 0.0;
    double ymin = 0.0, ymax = 0.0;
    double rmax = 0.0;
};

// The cell grid: row 0 is the lowest row, rows grow upwards until the flip.
struct GridGeometry {
    double nx_cells = 1.0;                     // columns as computed, before any limit (may be huge or not finite)
    double nz_cells = 1.0;                     // rows as computed, before any limit
    std::size_t nx = 1;                        // columns (valid once the size has been checked)
    std::size_t nz = 1;                        // rows
    double dx = 15.0, dz = 15.0;               // cell size, m
    double idx = 1.0 / 15.0, idz = 1.0 / 15.0; // reciprocals used for every division by a cell size
    double xmin = 0.0;                         // x of column 0's left edge (the leftmost element centre), m
    double ybot = 0.0;                         // y of row 0's lower edge, m
    double ytop = 0.0;                         // top of the grid, m
    std::vector<double> xc;                    // cell-centre x per column, m
    std::vector<double> zc;                    // cell-centre y per row, m
};

// Running sums of the elements that mark each cell.
struct RasterSums {
    std::vector<double> density;  // nz * nx sums, kg/m3
    std::vector<double> velocity; // nz * nx sums, m/s
    std::vector<int32_t> count;   // nz * nx coverage counts
};

// The lowest element bottom and highest element top per column, m.
struct ColumnEnvelopes {
    std::vector<double> low;
    std::vector<double> high;
};

ModelExtents compute_model_extents(const ElementTable& elements);

// Rows and columns (nx_cells, nz_cells) and the edges; the sizes are checked by check_grid_size.
GridGeometry compute_grid_geometry(const ModelExtents& extents, double dx, double dz);

// Bytes that a run needs per cell of the grid.
inline constexpr double kBytesPerCell = 11 * sizeof(double) + sizeof(int32_t);

// "" when the grid fits (each size a 32-bit count, all grids within memory_bytes), else a one-line
// message with the size. On success sets nx and nz and fills the cell centres.
[[nodiscard]] std::string check_grid_size(GridGeometry& geometry, double memory_bytes);

// The machine's physical memory in bytes (a large figure when it cannot be told).
double physical_memory_bytes();

ColumnEnvelopes compute_column_envelopes(const ElementTable& elements, const GridGeometry& geometry,
                                         const ModelExtents& extents);

// Adds every element to the cells of its box (one radius around its centre, widened to whole
// cells, clamped to the grid) whose centres lie within twice its radius.
RasterSums rasterise_elements(const ElementTable& elements, const GridGeometry& geometry);

// Averages of the covering elements; empty cells take the padding above the lowest element bottom
// of their column, the basement below the highest top, else 2000. density and velocity are nz x nx.
void fill_cell_values(const RasterSums& sums, const ColumnEnvelopes& envelopes, const GridGeometry& geometry,
                      const GriddingParams& params, Grid<double>& density, Grid<double>& velocity);

// Cellwise velocity x density.
Grid<double> multiply_grids(const Grid<double>& velocity, const Grid<double>& density);

} // namespace tessik
