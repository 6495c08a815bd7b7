// Element extents, grid geometry, column envelopes, the box-and-distance rasterisation and cell values.
#include "rastermodel/element_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <unistd.h>

#include "exchange/text_util.h"

namespace tessik {

namespace {

// floor(value) clamped to 0 ... n - 1 (n >= 1); a value that is not a number gives 0.
std::size_t clamped_index(double value, std::size_t n) {
    // A floor at or below zero, or one that is not a number, fails this test and becomes 0.
    // Together with the upper test it keeps the final cast in range, since converting a negative
    // or oversized double to an unsigned integer is undefined. The upper test needs n >= 1,
    // because n - 1 would wrap at zero.
    const double index = std::floor(value);
    if (!(index > 0.0)) {
        return 0;
    }
    if (index >= static_cast<double>(n - 1)) {
        return n - 1;
    }
    return static_cast<std::size_t>(index);
}

// Cells of a grid side: floor(span / cell) + 1, at least 1.
double cells_across(double span_times_reciprocal) {
    // The extra cell gives a point on the far edge a column of its own: a span of 8 with cells of
    // 4 gives floor(2) + 1 = 3, and the far point falls at index 2. A span that is not a number
    // passes through unchanged and is refused later by check_grid_size.
    const double cells = std::floor(span_times_reciprocal) + 1.0;
    return cells < 1.0 ? 1.0 : cells;
}

} // namespace

ModelExtents compute_model_extents(const ElementTable& elements) {
    ModelExtents e;
    // An empty table leaves all extents at 0; the return also protects the reads of element 0 that
    // seed the minima and maxima below.
    if (elements.count == 0) {
        return e;
    }
    e.xmin = e.xmax = elements.x[0];
    e.ymin = e.ymax = elements.y[0];
    e.rmax = elements.radius[0];
    for (std::size_t k = 1; k < elements.count; ++k) {
        e.xmin = std::min(e.xmin, elements.x[k]);
        e.xmax = std::max(e.xmax, elements.x[k]);
        e.ymin = std::min(e.ymin, elements.y[k]);
        e.ymax = std::max(e.ymax, elements.y[k]);
        e.rmax = std::max(e.rmax, elements.radius[k]);
    }
    return e;
}

GridGeometry compute_grid_geometry(const ModelExtents& extents, double dx, double dz) {
    GridGeometry g;
    g.dx = dx;
    g.dz = dz;
    g.idx = 1.0 / dx;
    g.idz = 1.0 / dz;
    // The margins scale with the height of the element centres. For centres from 0 to 100 the grid
    // runs from -40 to 110, and a dz of 4 gives floor(37.5) + 1 = 38 rows. There is no margin in
    // x.
    const double height = extents.ymax - extents.ymin;
    g.xmin = extents.xmin;
    g.ybot = extents.ymin - 0.4 * height;
    g.ytop = extents.ymax + 0.1 * height;
    g.nx_cells = cells_across((extents.xmax - extents.xmin) * g.idx);
    g.nz_cells = cells_across((g.ytop - g.ybot) * g.idz);
    // Zero sizes mark the geometry as unchecked: the loops over cells do nothing until
    // check_grid_size sets the real counts.
    g.nx = 0;
    g.nz = 0;
    return g;
}

double physical_memory_bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1. The fallback is so large that in practice only the side limit
    // in check_grid_size still applies.
    if (pages <= 0 || page_size <= 0) {
        return 1e18;
    }
    // Multiplying as doubles avoids overflow where long has 32 bits.
    return static_cast<double>(pages) * static_cast<double>(page_size);
}

std::string check_grid_size(GridGeometry& g, double memory_bytes) {
    const double max_side = static_cast<double>(std::numeric_limits<int32_t>::max());
    // Worked out in double, so a huge grid gives a large figure instead of a wrapped integer. With
    // 8-byte doubles a cell takes 92 bytes, so 1000 x 1000 cells need 92,000,000.
    const double bytes = g.nx_cells * g.nz_cells * kBytesPerCell;
    // Written as a negated "fits" test so that a count that is not a number is refused too. The
    // casts and allocations below rely on this having passed.
    if (!(g.nx_cells <= max_side && g.nz_cells <= max_side && bytes <= memory_bytes)) {
        return "Error: the grid of " + general_text(g.nz_cells) + " rows x " + general_text(g.nx_cells) +
               " columns is too large: it needs " + general_text(bytes) + " bytes, the machine has " +
               general_text(memory_bytes);
    }
    g.nx = static_cast<std::size_t>(g.nx_cells);
    g.nz = static_cast<std::size_t>(g.nz_cells);
    g.xc.resize(g.nx);
    g.zc.resize(g.nz);
    for (std::size_t i = 0; i < g.nx; ++i) {
        // Centres sit half a cell in from the edge: with xmin 100 and dx 4 the first two are 102
        // and 106.
        g.xc[i] = (static_cast<double>(i) + 0.5) * g.dx + g.xmin;
    }
    for (std::size_t j = 0; j < g.nz; ++j) {
        g.zc[j] = (static_cast<double>(j) + 0.5) * g.dz + g.ybot;
    }
    return std::string();
}

ColumnEnvelopes compute_column_envelopes(const ElementTable& elements, const GridGeometry& g,
                                         const ModelExtents& extents) {
    const double inf = std::numeric_limits<double>::infinity();
    // The infinities are the neutral start for min and max, and they also mark the columns that no
    // element centre falls in.
    ColumnEnvelopes env{std::vector<double>(g.nx, inf), std::vector<double>(g.nx, -inf)};
    for (std::size_t k = 0; k < elements.count; ++k) {
        const double column = std::floor((elements.x[k] - g.xmin) * g.idx);
        // Elements outside the grid are skipped here, not clamped as in rasterise_elements. An
        // element counts only for the column holding its centre, even when its radius reaches into
        // neighbouring ones.
        if (!(column >= 0.0 && column < static_cast<double>(g.nx))) {
            continue;
        }
        const std::size_t i = static_cast<std::size_t>(column);
        env.low[i] = std::min(env.low[i], elements.y[k] - elements.radius[k]);
        env.high[i] = std::max(env.high[i], elements.y[k] + elements.radius[k]);
    }
    // Columns still at infinity take the model-wide limits, widened by the largest radius, so
    // fill_cell_values always compares against a column limit.
    for (std::size_t i = 0; i < g.nx; ++i) {
        if (std::isinf(env.low[i])) {
            env.low[i] = extents.ymin - extents.rmax;
        }
        if (std::isinf(env.high[i])) {
            env.high[i] = extents.ymax + extents.rmax;
        }
    }
    return env;
}

RasterSums rasterise_elements(const ElementTable& elements, const GridGeometry& g) {
    const std::size_t cells = g.nz * g.nx;
    RasterSums sums{std::vector<double>(cells, 0.0), std::vector<double>(cells, 0.0), std::vector<int32_t>(cells, 0)};
    for (std::size_t k = 0; k < elements.count; ++k) {
        const double x = elements.x[k];
        const double y = elements.y[k];
        const double r = elements.radius[k];
        const std::size_t i0 = clamped_index((x - r - g.xmin) * g.idx, g.nx);
        const std::size_t i1 = clamped_index((x + r - g.xmin) * g.idx, g.nx);
        const std::size_t j0 = clamped_index((y - r - g.ybot) * g.idz, g.nz);
        const std::size_t j1 = clamped_index((y + r - g.ybot) * g.idz, g.nz);
        // A negative radius can reverse the box; such an element adds nothing.
        if (i0 > i1) {
            continue;
        }
        // Squared distances spare a square root per cell. With 10 m cells, both grid edges at 0
        // and an element of radius 6 at (25, 25), the box covers columns and rows 1 to 3. Cells
        // beside the centre pass (100 <= 144) and the corners fail (200 > 144), so 5 of 9 are
        // marked.
        const double reach2 = (2.0 * r) * (2.0 * r);
        const double density = elements.density[k];
        const double velocity = elements.velocity[k];
        for (std::size_t j = j0; j <= j1; ++j) {
            const double dy = g.zc[j] - y;
            const std::size_t row = j * g.nx;
            for (std::size_t i = i0; i <= i1; ++i) {
                const double ddx = g.xc[i] - x;
                if (ddx * ddx + dy * dy <= reach2) {
                    // Overlapping elements add up here; fill_cell_values divides by the count, so
                    // the three arrays must be updated together.
                    sums.density[row + i] += density;
                    sums.velocity[row + i] += velocity;
                    sums.count[row + i] += 1;
                }
            }
        }
    }
    return sums;
}

void fill_cell_values(const RasterSums& sums, const ColumnEnvelopes& env, const GridGeometry& g,
                      const GriddingParams& params, Grid<double>& density, Grid<double>& velocity) {
    density = Grid<double>(g.nz, g.nx);
    velocity = Grid<double>(g.nz, g.nx);
    for (std::size_t j = 0; j < g.nz; ++j) {
        const double z = g.zc[j];
        for (std::size_t i = 0; i < g.nx; ++i) {
            const std::size_t cell = j * g.nx + i;
            // This value survives only where z is at or below low and also at or above high, which
            // cannot happen in a column whose low is less than its high.
            double d = 2000.0;
            double v = 2000.0;
            // The count test also guards the division. Two elements of density 2000 and 2600 give
            // 2300.
            if (sums.count[cell] >= 1) {
                d = sums.density[cell] / sums.count[cell];
                v = sums.velocity[cell] / sums.count[cell];
            } else if (z > env.low[i]) {
                // Tested before the basement, so gaps between elements take the padding as well:
                // with low 45 and high 55, an empty cell at 50 is padded and one at 40 gets the
                // basement values.
                d = params.pad_dens;
                v = params.pad_vel;
            } else if (z < env.high[i]) {
                d = params.bottom_dens;
                v = params.bottom_vel;
            }
            density.values[cell] = d;
            velocity.values[cell] = v;
        }
    }
}

Grid<double> multiply_grids(const Grid<double>& velocity, const Grid<double>& density) {
    // The shape comes from velocity alone; density must hold at least as many values, in the same
    // row-major order.
    Grid<double> product(velocity.rows, velocity.cols);
    for (std::size_t k = 0; k < product.values.size(); ++k) {
        product.values[k] = velocity.values[k] * density.values[k];
    }
    return product;
}

} // namespace tessik
