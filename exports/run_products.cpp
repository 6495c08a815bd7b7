// Gathers one increment's result grids, parameters, layer table and particles for the exports.
#include "exports/run_products.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "exchange/file_io.h"
#include "exchange/grid_files.h"
#include "exchange/parameter_ranges.h"

namespace tessik {

namespace {

const char* binary_of(ResultGrid grid) { return result_grid_files(grid).binary; }
const char* dims_of(ResultGrid grid) { return result_grid_files(grid).dims; }

// Every "key = value" line of the parameter file, by the viewer's reading pattern, in file order;
// a key given twice keeps its last value at its first place.
bool read_parameter_pairs(const std::string& path, std::vector<std::pair<std::string, double>>& pairs) {
    // Opens the file under the kMaxParameterFileBytes limit. The return value tells only whether
    // the file could be opened; a file without a usable line still gives true and leaves pairs as
    // it was.
    FileHandle file;
    if (!open_regular_file(path, kMaxParameterFileBytes, file).empty()) {
        return false;
    }
    char line[512];
    while (std::fgets(line, sizeof line, file.get())) {
        char key[64];
        double value = 0.0;
        // Both conversions must succeed, so a line whose value is text, such as "lateral_fft =
        // smooth", yields 1 and is skipped. The key ends at the first blank or "=", holds at most
        // 63 characters, and text after the number is ignored.
        if (line[0] == '#' || std::sscanf(line, " %63[^= ] = %lf", key, &value) != 2) {
            continue;
        }
        bool known = false;
        // A linear search over a vector keeps the file order, which a map would sort away. "DX =
        // 5", "DZ = 2", "DX = 4" ends as DX 4, DZ 2.
        for (auto& pair : pairs) {
            if (pair.first == key) {
                pair.second = value;
                known = true;
            }
        }
        if (!known) {
            pairs.emplace_back(key, value);
        }
    }
    return true;
}

// The four "<name> %g" lines of limits.txt; false unless all four are there.
bool read_limits_file(const std::string& path, StructureLimits& limits) {
    FileHandle file;
    if (!open_regular_file(path, kMaxParameterFileBytes, file).empty()) {
        return false;
    }
    std::map<std::string, double> found;
    char name[64];
    double value = 0.0;
    // Reading stops at the first pair that is not a name and a number, so names after it count as
    // absent. The order of the names does not matter, and a repeated name keeps its last value.
    while (std::fscanf(file.get(), " %63s %lf", name, &value) == 2) {
        found[name] = value;
    }
    const char* names[] = {"max_structure_y", "min_structure_y", "min_structure_x", "max_structure_x"};
    // All four are checked before the first assignment, so limits is untouched when this returns
    // false. An infinite or NaN limit counts as absent, since the x axis and the datum are
    // computed from these values.
    for (const char* n : names) {
        if (!found.count(n) || !std::isfinite(found[n])) {
            return false;
        }
    }
    limits.max_structure_y = found["max_structure_y"];
    limits.min_structure_y = found["min_structure_y"];
    limits.min_structure_x = found["min_structure_x"];
    limits.max_structure_x = found["max_structure_x"];
    return true;
}

// Every line of eight numbers after the two header lines (negative layers kept).
void read_particles(const std::string& path, Particles& p) {
    FileHandle file;
    // Particles are optional: when the file cannot be opened the vectors stay empty and the caller
    // gets no message.
    if (!open_regular_file(path, kMaxElementModelBytes, file).empty()) {
        return;
    }
    char line[1024];
    int line_number = 0;
    while (std::fgets(line, sizeof line, file.get())) {
        if (++line_number <= 2) {
            continue;
        }
        double v[8];
        if (std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                        &v[7]) != 8) {
            continue;
        }
        bool finite = true;
        for (double d : v) {
            finite = finite && std::isfinite(d);
        }
        // The layer is converted to int below, and a double outside the int range has no defined
        // conversion. The bound of 2.0e9 lies just inside the limit of 2147483647 for a 32-bit
        // int.
        if (!finite || std::fabs(v[4]) > 2.0e9) {
            continue;
        }
        // The six vectors run in parallel: index i is the same particle in each, so a line must
        // append to all of them or to none. Columns 0 and 5 are checked for being finite but not
        // kept.
        p.x.push_back(v[1]);
        p.y.push_back(v[2]);
        p.radius.push_back(v[3]);
        p.layer.push_back(static_cast<int>(v[4]));
        p.density.push_back(v[6]);
        p.vp.push_back(v[7]);
    }
}

// Reads a text matrix: every line with something on it is a row, every row as long as the first.
// Returns "" or why the matrix cannot be exported (grid untouched).
std::string read_text_matrix(const std::string& path, ProductGrid& grid) {
    FileHandle file;
    std::string error = open_regular_file(path, kMaxTextGridBytes, file);
    if (!error.empty()) {
        return error;
    }
    std::vector<float> values;
    int rows = 0;
    std::size_t cols = 0;
    std::string line;
    while (read_whole_line(file.get(), line)) {
        // Values of all rows go into one row-major vector; the growth since this mark is the
        // length of the current row.
        const std::size_t before = values.size();
        const char* p = line.c_str();
        for (;;) {
            while (is_blank(*p)) {
                ++p;
            }
            if (*p == '\0') {
                break;
            }
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            // Refuses three cases: no number at p, a number with something stuck to it ("1.5abc"
            // stops at "a"), and the "nan" or "inf" that strtod accepts. One bad value refuses the
            // whole matrix, because skipping it would shift the rest of its row.
            if (end == p || !(is_blank(*end) || *end == '\0') || !std::isfinite(v)) {
                return path + ": row " + std::to_string(rows + 1) + " holds a value that is not a finite number";
            }
            values.push_back(static_cast<float>(v));
            p = end;
        }
        const std::size_t n = values.size() - before;
        // Blank lines are not counted, so the row numbers in the messages count rows with values
        // and can be lower than the line number in the file.
        if (n == 0) {
            continue;
        }
        // The first row fixes the width. With rows "1 2 3" and "4 5" the second is refused as "row
        // 2 holds 2 values, row 1 3".
        if (rows == 0) {
            cols = n;
        } else if (n != cols) {
            return path + ": row " + std::to_string(rows + 1) + " holds " + std::to_string(n) + " values, row 1 " +
                   std::to_string(cols);
        }
        ++rows;
        if (values.size() > kMaxGridCells) {
            return path + ": more cells than a grid may have";
        }
    }
    // The loop also ends on a read error, and without this check the rows read so far would pass
    // for a complete matrix. EIO stands in when errno holds no reason.
    if (std::ferror(file.get()) != 0) {
        return describe_file_error(path, errno != 0 ? errno : EIO);
    }
    if (rows == 0) {
        return path + ": holds no value";
    }
    // The grid is filled only after every check has passed. The count for present has to be taken
    // before the move, which gives the vector away.
    grid.rows = rows;
    grid.cols = static_cast<int>(cols);
    grid.present = static_cast<long>(values.size());
    grid.values = std::move(values);
    return "";
}

// Reads one product; false (with a note) when it cannot be exported.
bool read_product(const std::string& root, const ProductSpec& spec, ProductGrid& grid, std::string& note) {
    const std::string grid_path = processing_path(root, spec.binary);
    struct stat info {};
    if (stat(grid_path.c_str(), &info) != 0) {
        return false; // a product this run did not make: no variable, no note
    }
    // A text matrix has no dimension file (its dims entry is empty); its shape comes from counting
    // rows and columns, so this branch returns before dims is used.
    if (spec.source == ProductSource::text_matrix) {
        const std::string error = read_text_matrix(grid_path, grid);
        if (!error.empty()) {
            note = std::string(spec.name) + " left out: " + error;
            return false;
        }
        grid.spec = &spec;
        return true;
    }
    const std::string dims_path = processing_path(root, spec.dims);
    GridDims dims;
    if (!read_grid_dims(dims_path, dims).empty() || dims.rows < 1 || dims.cols < 1) {
        note = std::string(spec.name) + " left out: dimension file " + dims_path + " is missing or invalid";
        return false;
    }
    // Multiplied as size_t, since two valid int dimensions can overflow int: 50000 x 50000 is
    // 2.5e9. The limit is tested before the grid itself is read.
    const std::size_t count = static_cast<std::size_t>(dims.rows) * static_cast<std::size_t>(dims.cols);
    if (count > kMaxGridCells) {
        note = std::string(spec.name) + " left out: " + dims_path + " asks for more cells than a grid may have";
        return false;
    }
    // A grid shorter or longer than its dimension file is of another run or cut: left out whole,
    // as the SEG-Y export and the viewer leave it.
    Grid<float> read;
    const std::string read_error = read_grid_pair(grid_path, dims_path, read);
    if (!read_error.empty()) {
        note = std::string(spec.name) + " left out: " + read_error;
        return false;
    }
    grid.values = std::move(read.values);
    // Points into the static table of product_specs, so the pointer stays valid after the grid is
    // moved into the run.
    grid.spec = &spec;
    grid.rows = dims.rows;
    grid.cols = dims.cols;
    grid.present = static_cast<long>(count);
    return true;
}

} // namespace

// The table of exportable products, built once on the first call. Its order is the order of the
// grids in a run and decides which grid gets a plain dimension name in assign_grid_dimensions.
// Grids keep pointers to its elements, so it must not change after it is built.
const std::vector<ProductSpec>& product_specs() {
    constexpr ProductSource floats = ProductSource::floats;
    static const std::vector<ProductSpec> specs = {
        {"migrated_image", binary_of(ResultGrid::migrated_image), dims_of(ResultGrid::migrated_image),
         "depth-migrated (PSPI) image scaled by its 99th percentile of absolute amplitude", "1", GridRows::depth,
         "depth", floats},
        {"psf_image", binary_of(ResultGrid::psf_image), dims_of(ResultGrid::psf_image),
         "PSF-simulated section, normalised to a peak of 1", "1", GridRows::depth, "depth", floats},
        {"impedance", binary_of(ResultGrid::cropped_impedance), dims_of(ResultGrid::cropped_impedance),
         "acoustic impedance", "kg m-2 s-1", GridRows::depth, "depth", floats},
        {"migration_velocity", binary_of(ResultGrid::velocity_smoothed), dims_of(ResultGrid::velocity_smoothed),
         "laterally smoothed (with add_noise perturbed) migration velocity", "m s-1", GridRows::depth, "depth", floats},
        {"model_impedance", binary_of(ResultGrid::gridded_impedance), dims_of(ResultGrid::gridded_impedance),
         "smoothed acoustic impedance of the gridded model, full model depth", "kg m-2 s-1", GridRows::depth,
         "model_depth", floats},
        {"velocity", text_matrix_name(TextMatrix::velocity), "",
         "smoothed P-wave velocity of the gridded model, full model depth", "m s-1", GridRows::depth, "model_depth",
         ProductSource::text_matrix},
        {"density", binary_of(ResultGrid::gridded_density), dims_of(ResultGrid::gridded_density),
         "smoothed density of the gridded model, full model depth", "kg m-3", GridRows::depth, "model_depth", floats},
        {"reflectivity", binary_of(ResultGrid::gridded_reflectivity), dims_of(ResultGrid::gridded_reflectivity),
         "reflectivity convolved with a Ricker wavelet, full model depth", "1", GridRows::depth, "model_depth", floats},
        {"stack", binary_of(ResultGrid::stack), dims_of(ResultGrid::stack),
         "zero-offset stack amplitude (exploding reflector)", "1", GridRows::time, "time", floats},
    };
    return specs;
}

// Parameters, limits and at least one grid are required, and lacking one ends the call with a
// reason. An unreadable layer table or a refused product only adds a note. Everything is gathered
// in a local run and moved to out at the end, so out is unchanged on failure.
std::string read_run_products(const std::string& root, const RunDescription& about, RunProducts& out) {
    RunProducts run;
    run.about = about;
    const std::string params_path = processing_path(root, kSeismicParametersName);
    // The file is read twice: as plain pairs, which keep every numeric key for the export, and as
    // the typed settings that the axis functions use.
    if (!read_parameter_pairs(params_path, run.parameters) || !read_seismic_parameters(run.params, params_path)) {
        return describe_file_error(params_path, errno != 0 ? errno : ENOENT);
    }
    // The value from the pairs, read as a double, takes precedence for the time axis; the typed
    // one remains when the file has no DT line.
    run.DT = run.params.DT;
    for (const auto& pair : run.parameters) {
        if (pair.first == "DT") {
            run.DT = pair.second;
        }
    }
    // Limits given by the caller win, and the limits file is then not opened.
    if (about.has_limits) {
        run.limits = about.limits;
    } else if (!read_limits_file(processing_path(root, kLimitsName), run.limits)) {
        return processing_path(root, kLimitsName) + ": missing or incomplete (the element model was not exported)";
    }
    const std::string layers_path = processing_path(root, "implayers.txt");
    if (!load_layer_table(run.layers, layers_path)) {
        run.notes.push_back(layers_path + ": cannot be read; the layer properties are left out");
    }
    for (const ProductSpec& spec : product_specs()) {
        ProductGrid grid;
        std::string note;
        if (read_product(root, spec, grid, note)) {
            run.grids.push_back(std::move(grid));
        }
        // The note is empty both for a product that was read and for one the run did not make;
        // only a product that exists but was refused leaves a message.
        if (!note.empty()) {
            run.notes.push_back(note);
        }
    }
    if (run.grids.empty()) {
        return processing_path(root, "") + ": holds no result grid (run the processing first)";
    }
    // Has to follow the loop, because the names depend on the sizes and order of the grids that
    // were actually read.
    assign_grid_dimensions(run.grids);
    read_particles(processing_path(root, kElementModelName), run.particles);
    out = std::move(run);
    return "";
}

// Gives each grid the names of its row and column dimensions so that equal names mean equal sizes.
// Grids of 100, 80 and 80 rows that all prefer "depth" get "depth", "depth_80" and "depth_80".
// Each grid's spec must be set beforehand.
void assign_grid_dimensions(std::vector<ProductGrid>& grids) {
    // name -> size, in the order handed out.
    std::vector<std::pair<std::string, int>> given;
    auto name_for = [&](const std::string& preferred, int size) {
        for (const auto& g : given) {
            // Reuses a name only when the size matches and it is the preferred name or one derived
            // from it with "_". Equal sizes alone are not enough: a time axis and a depth axis of
            // 500 rows stay separate.
            if (g.second == size && (g.first == preferred || g.first.rfind(preferred + "_", 0) == 0)) {
                return g.first;
            }
        }
        bool taken = false;
        for (const auto& g : given) {
            taken = taken || g.first == preferred;
        }
        const std::string name = taken ? preferred + "_" + std::to_string(size) : preferred;
        given.emplace_back(name, size);
        return name;
    };
    for (ProductGrid& g : grids) {
        const std::string preferred = g.spec->row_dim;
        g.row_dim = name_for(preferred, g.rows);
        g.col_dim = name_for("x", g.cols);
    }
}

// The first match is enough, since assign_grid_dimensions, which must have run before, gives a
// name to one size only. Returns 0 when no grid uses the name.
int dimension_size(const std::vector<ProductGrid>& grids, const std::string& name) {
    for (const ProductGrid& g : grids) {
        if (g.row_dim == name) {
            return g.rows;
        }
        if (g.col_dim == name) {
            return g.cols;
        }
    }
    return 0;
}

// Column 0 lies exactly at min_structure_x. With a minimum of -500 and a DX of 10, column 3 is at
// -470.
double column_x(const RunProducts& run, int k) { return run.limits.min_structure_x + k * run.params.DX; }

double row_depth(const RunProducts& run, int j) { return j * run.params.DZ; }

double row_time(const RunProducts& run, int j) { return j * run.DT; }

// Depth 0, the first row, lies at this model elevation; a row's elevation is this value minus its
// row_depth.
double datum_elevation(const RunProducts& run) { return run.limits.max_structure_y; }

// The spacing is in seconds for a time grid and in metres otherwise, as chosen by the spec, which
// must be set.
double row_step(const RunProducts& run, const ProductGrid& grid) {
    return grid.spec->rows == GridRows::time ? run.DT : run.params.DZ;
}

} // namespace tessik
