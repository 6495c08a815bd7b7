// One increment's results gathered for the NetCDF and VTK exports: every result grid found in
// seismicprocessing/ with its size, meaning and unit, the axes shared with the SEG-Y files and the
// figures, the parameters, the layer table and the particles of the element model file.
//
// Axes: column k lies at model x = min_structure_x + k * DX (the figures' top axis; the SEG-Y
// trace k + 1 holds the same column), depth row j at j * DZ below the datum, the top of the
// displayed structure (max_structure_y of limits.txt, elevation positive upwards), and time row j
// at j * DT seconds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "exchange/element_model.h"
#include "exchange/result_files.h"
#include "exchange/seismic_parameters.h"
#include "model/layer_table.h"

namespace tessik {

// How a product's grid file holds its values.
enum class ProductSource {
    floats,     // raw little-endian floats, the size in the dimension file
    text_matrix // a text matrix ("%.10e" values, one line per row) that gives its own size
};

// One exported product: a result grid of the run.
struct ProductSpec {
    const char* name;      // variable and array name: "migrated_image"
    const char* binary;    // grid file in seismicprocessing/
    const char* dims;      // its dimension file ("" for a text matrix)
    const char* long_name; // what the values are
    const char* units;     // UDUNITS text: "m s-1", "1" for dimensionless
    GridRows rows;         // depth or time rows
    const char* row_dim;   // the row dimension it prefers: "depth", "model_depth" or "time"
    ProductSource source;
};

// The products in the order they are written (the cropped depth grids first).
const std::vector<ProductSpec>& product_specs();

// One grid as read: rows x cols float32 values exactly as in the binary file (a text matrix's
// values rounded once to float32), row-major.
struct ProductGrid {
    const ProductSpec* spec = nullptr;
    int rows = 0;
    int cols = 0;
    std::vector<float> values;
    long present = 0;    // values read from the file (all of them); the rest, if any, are missing
    std::string row_dim; // dimension names given by assign_grid_dimensions
    std::string col_dim;
};

// The particles of modeltoseismic.txt, every line of eight numbers in file order (the rigid
// footwall block of layer -1 included).
struct Particles {
    std::vector<double> x, y, radius, vp, density; // m, m (positive upwards), m, m/s, kg/m3
    std::vector<int> layer;
};

// Who made the results: the model results file and its increment (below 0 when not known).
struct RunDescription {
    std::string model;
    int increment = -1;
    bool has_limits = false; // limits holds the extents in full precision (else limits.txt is read)
    StructureLimits limits;
};

struct RunProducts {
    RunDescription about;
    std::vector<std::pair<std::string, double>> parameters; // every "key = value" of seisparams.txt
    SeismicParameters params;                               // the same file as the viewer reads it
    double DT = 0.0;                // DT of the file in double precision (params.DT is single), s
    LayerTable layers;              // implayers.txt (empty when missing)
    StructureLimits limits;         // limits.txt
    std::vector<ProductGrid> grids; // the products found, in product order
    Particles particles;
    std::vector<std::string> notes; // products left out or incomplete, one line each
};

// Reads the results below root ("." for the working directory). A product whose dimension or grid
// file is missing or invalid, or whose grid file holds another number of floats than its dimension
// file gives, is left out with a note naming the files. Fails (out untouched) when
// seisparams.txt or limits.txt cannot be read or no product is found. Returns "" or the reason.
std::string read_run_products(const std::string& root, const RunDescription& about, RunProducts& out);

// Gives every grid its row and column dimension: the product's preferred name ("depth" for the
// cropped grids, "model_depth" for the full-depth ones, "time"), so that every increment names its
// axes alike; a second row count under one name gets "<name>_<count>". Columns likewise ("x").
void assign_grid_dimensions(std::vector<ProductGrid>& grids);

// The size of a named dimension among the grids (0 when none uses it).
int dimension_size(const std::vector<ProductGrid>& grids, const std::string& name);

// Coordinates: x of column k, depth of row j below the datum, time of row j.
double column_x(const RunProducts& run, int k);
double row_depth(const RunProducts& run, int j);
double row_time(const RunProducts& run, int j);

// The elevation of depth 0 (max_structure_y), m.
double datum_elevation(const RunProducts& run);

// The step along a row dimension: DZ for depth rows, DT for time rows.
double row_step(const RunProducts& run, const ProductGrid& grid);

} // namespace tessik
