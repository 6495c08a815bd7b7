// CF NetCDF-4 files through libnetcdf's C interface.
#include "exports/netcdf_writer.h"

#include <hdf5.h>
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace tessik {

namespace {

// Recursive: a handle closed while a writer holds the lock takes it again.
std::recursive_mutex& netcdf_lock() {
    // A static local is initialised on first use, and only once even when threads race for it.
    // Every libnetcdf call here runs under this lock because the library is not thread-safe.
    static std::recursive_mutex lock;
    return lock;
}

// HDF5 prints its error stack on standard error from every thread that has not turned that off;
// libnetcdf turns it off only in the thread that first used it. The failures reach the caller as
// libnetcdf's status anyway.
void quiet_hdf5_errors() { H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); }

// A libnetcdf call that failed: what was being done and the library's reason.
struct NetcdfFailure {
    std::string message;
};

// Turns a status into an exception, so that the long sequences of library calls need no error
// branches. The exception is caught inside this file, in replace_with_dataset and
// write_netcdf_run, and becomes the returned message.
void check_nc(int status, const std::string& what) {
    if (status != NC_NOERR) {
        throw NetcdfFailure{what + ": " + nc_strerror(status)};
    }
}

// An open dataset, closed (without keeping it when still defining) when it goes out of scope.
struct NcHandle {
    // -1 means that no dataset is open, and the destructor then does nothing. Copying is deleted
    // because two handles with one id would close it twice.
    int id = -1;
    NcHandle() = default;
    NcHandle(const NcHandle&) = delete;
    NcHandle& operator=(const NcHandle&) = delete;
    ~NcHandle() {
        if (id >= 0) {
            // The lock is taken here because the sources of write_netcdf_run are destroyed after
            // the locked scopes have ended. On a failure inside replace_with_dataset the same
            // thread already holds it.
            std::lock_guard<std::recursive_mutex> hold(netcdf_lock());
            nc_abort(id);
        }
    }
    void close(const std::string& what) {
        const int status = nc_close(id);
        // The id is cleared before the check throws; otherwise the destructor would abort an id
        // that has already been handed to nc_close.
        id = -1;
        check_nc(status, what);
    }
};

const float kMissing = std::numeric_limits<float>::quiet_NaN();

void put_text(int ncid, int varid, const char* name, const std::string& text) {
    check_nc(nc_put_att_text(ncid, varid, name, text.size(), text.c_str()), std::string("attribute ") + name);
}

void put_double(int ncid, int varid, const char* name, double value) {
    check_nc(nc_put_att_double(ncid, varid, name, NC_DOUBLE, 1, &value), std::string("attribute ") + name);
}

// A float variable compressed losslessly; with missing values it carries _FillValue NaN, else no fill.
void define_float_storage(int ncid, int varid, bool has_missing) {
    // The arguments turn on byte shuffling and deflate at level 1, the fastest. Like the fill
    // setting, this has to be chosen before values are written to the variable.
    check_nc(nc_def_var_deflate(ncid, varid, 1, 1, 1), "compression");
    if (has_missing) {
        check_nc(nc_def_var_fill(ncid, varid, 0, &kMissing), "_FillValue");
    } else {
        // With no fill, the library does not write fill values first. That suits a variable whose
        // cells are all written afterwards.
        check_nc(nc_def_var_fill(ncid, varid, 1, nullptr), "fill mode");
    }
}

// Creates the dataset on the temporary file of out (or in place on a device).
void create_dataset(AtomicFile& out, NcHandle& nc) {
    const std::string& target = out.temp_path.empty() ? out.final_path : out.temp_path;
    check_nc(nc_create(target.c_str(), NC_CLOBBER | NC_NETCDF4, &nc.id), "cannot be created");
}

// Closes the dataset and renames the temporary file over the final one; on any failure the
// temporary file goes and the final file stays as it was.
template <class Write>
std::string replace_with_dataset(const std::string& path, Durability durability, Write write) {
    // Held from creation to the final rename, so two threads writing datasets take turns for the
    // whole file.
    std::lock_guard<std::recursive_mutex> hold(netcdf_lock());
    quiet_hdf5_errors();
    AtomicFile out;
    const std::string failure = open_atomic_file(path, durability, out);
    if (!failure.empty()) {
        return failure;
    }
    try {
        // The handle lives inside the try block, so unwinding closes the dataset before a catch
        // branch abandons the temporary file.
        NcHandle nc;
        create_dataset(out, nc);
        write(nc.id);
        // Closed explicitly, and before the commit: buffered data may reach the file only now, and
        // a failure must be reported while the old file is still in place. The destructor would
        // discard that status.
        nc.close("cannot be written");
    } catch (const NetcdfFailure& f) {
        abandon_atomic_file(out);
        return path + ": " + f.message;
    } catch (const std::bad_alloc&) {
        abandon_atomic_file(out);
        return path + ": not enough memory";
    }
    return commit_atomic_file(out);
}

void define_depth_coordinate(int ncid, int dim, const std::string& name, int& var) {
    // Coordinates are NC_DOUBLE or NC_INT, never NC_FLOAT. write_run relies on this: it takes
    // every float variable for a grid and every other one for a coordinate.
    check_nc(nc_def_var(ncid, name.c_str(), NC_DOUBLE, 1, &dim, &var), "variable " + name);
    put_text(ncid, var, "units", "m");
    put_text(ncid, var, "standard_name", "depth");
    put_text(ncid, var, "long_name", "depth below the datum (the top of the displayed structure)");
    put_text(ncid, var, "positive", "down");
    put_text(ncid, var, "axis", "Z");
}

void define_x_coordinate(int ncid, int dim, const std::string& name, int& var) {
    check_nc(nc_def_var(ncid, name.c_str(), NC_DOUBLE, 1, &dim, &var), "variable " + name);
    put_text(ncid, var, "units", "m");
    put_text(ncid, var, "standard_name", "projection_x_coordinate");
    put_text(ncid, var, "long_name", "horizontal position in model coordinates (min_structure_x + k DX)");
    put_text(ncid, var, "axis", "X");
}

void define_time_coordinate(int ncid, int dim, const std::string& name, int& var) {
    check_nc(nc_def_var(ncid, name.c_str(), NC_DOUBLE, 1, &dim, &var), "variable " + name);
    put_text(ncid, var, "units", "s");
    put_text(ncid, var, "long_name", "two-way travel time");
    put_text(ncid, var, "axis", "T");
}

void put_global_attributes(int ncid, const RunProducts& run) {
    put_text(ncid, NC_GLOBAL, "Conventions", kNetcdfConventions);
    // A negative increment stands for a model without an increment number, and the title then
    // leaves that part out.
    put_text(ncid, NC_GLOBAL, "title",
             "Synthetic seismic results of a DEM model" +
                 (run.about.increment >= 0 ? ", increment " + std::to_string(run.about.increment) : std::string()));
    put_text(ncid, NC_GLOBAL, "source", "tessikseis " TESSIK_VERSION);
    put_text(ncid, NC_GLOBAL, "program_version", TESSIK_VERSION);
    put_text(ncid, NC_GLOBAL, "model_file", run.about.model);
    check_nc(nc_put_att_int(ncid, NC_GLOBAL, "increment", NC_INT, 1, &run.about.increment), "attribute increment");
    put_double(ncid, NC_GLOBAL, "datum_elevation", datum_elevation(run));
    put_double(ncid, NC_GLOBAL, "min_structure_x", run.limits.min_structure_x);
    put_double(ncid, NC_GLOBAL, "max_structure_x", run.limits.max_structure_x);
    put_double(ncid, NC_GLOBAL, "min_structure_y", run.limits.min_structure_y);
    put_text(ncid, NC_GLOBAL, "comment",
             "depth is measured down from datum_elevation (m, model y positive upwards); x is model x; "
             "column k is SEG-Y trace k+1; param_* are the keys of seisparams.txt; layer_* the layer table "
             "(layer_vp in m s-1, layer_density in kg m-3)");
    // The prefix keeps parameter keys apart from the other global attributes: DX becomes
    // "param_DX".
    for (const auto& pair : run.parameters) {
        put_double(ncid, NC_GLOBAL, ("param_" + pair.first).c_str(), pair.second);
    }
    // Three parallel arrays stand in for a table: entry i of layer_number, layer_vp and
    // layer_density describes the same layer. With no layers, none of the three attributes is
    // written.
    std::vector<int> numbers;
    std::vector<double> vp, density;
    for (const LayerProperty& row : run.layers) {
        numbers.push_back(row.layer);
        vp.push_back(row.vp);
        density.push_back(row.density);
    }
    if (!numbers.empty()) {
        check_nc(nc_put_att_int(ncid, NC_GLOBAL, "layer_number", NC_INT, numbers.size(), numbers.data()),
                 "attribute layer_number");
        check_nc(nc_put_att_double(ncid, NC_GLOBAL, "layer_vp", NC_DOUBLE, vp.size(), vp.data()), "attribute layer_vp");
        check_nc(nc_put_att_double(ncid, NC_GLOBAL, "layer_density", NC_DOUBLE, density.size(), density.data()),
                 "attribute layer_density");
    }
}

// One dimension of the file with its coordinate variable.
struct AxisDef {
    std::string name;
    int size = 0;
    bool is_row = false;
    GridRows rows = GridRows::depth;
    // The ids stay -1 until write_results defines the dimension and its variables. A row axis
    // keeps trace_var at -1, which later tells the value loop that it has no trace numbers. The
    // field rows matters only when is_row is true.
    int dim = -1;
    int var = -1;
    int trace_var = -1; // the SEG-Y trace numbers beside x
};

// Works in two phases: first all dimensions, variables and attributes are defined, then the values
// are written after nc_enddef. The entries of vars follow the order of run.grids, so one index
// serves both.
void write_results(int ncid, const RunProducts& run) {
    std::vector<AxisDef> axes;
    auto add_axis = [&](const std::string& name, int size, bool is_row, GridRows rows) {
        // Grids may share an axis by using the same name. The first one fixes its size and kind,
        // so grids that share a name must agree on both.
        for (const AxisDef& a : axes) {
            if (a.name == name) {
                return;
            }
        }
        axes.push_back(AxisDef{name, size, is_row, rows});
    };
    // Row axes are collected before column axes, so the row dimensions come first in the file.
    for (const ProductGrid& g : run.grids) {
        add_axis(g.row_dim, g.rows, true, g.spec->rows);
    }
    for (const ProductGrid& g : run.grids) {
        add_axis(g.col_dim, g.cols, false, GridRows::depth);
    }
    for (AxisDef& a : axes) {
        check_nc(nc_def_dim(ncid, a.name.c_str(), static_cast<std::size_t>(a.size), &a.dim), "dimension " + a.name);
        if (!a.is_row) {
            define_x_coordinate(ncid, a.dim, a.name, a.var);
            // The suffix of the axis name carries over: "x" gets "trace" and "x2" gets "trace2".
            const std::string trace = a.name == "x" ? std::string("trace") : "trace" + a.name.substr(1);
            check_nc(nc_def_var(ncid, trace.c_str(), NC_INT, 1, &a.dim, &a.trace_var), "variable " + trace);
            put_text(ncid, a.trace_var, "long_name", "SEG-Y trace number of the column");
            put_text(ncid, a.trace_var, "units", "1");
        } else if (a.rows == GridRows::time) {
            define_time_coordinate(ncid, a.dim, a.name, a.var);
        } else {
            define_depth_coordinate(ncid, a.dim, a.name, a.var);
        }
    }
    auto dim_of = [&](const std::string& name) {
        for (const AxisDef& a : axes) {
            if (a.name == name) {
                return a.dim;
            }
        }
        // Not reached for the grids below, since the names of their rows and columns were all
        // added above.
        return -1;
    };
    std::vector<int> vars;
    for (const ProductGrid& g : run.grids) {
        // Rows come first because the last dimension varies fastest in the C interface. The values
        // of a grid must therefore lie row after row.
        const int dims[2] = {dim_of(g.row_dim), dim_of(g.col_dim)};
        int var = -1;
        check_nc(nc_def_var(ncid, g.spec->name, NC_FLOAT, 2, dims, &var), std::string("variable ") + g.spec->name);
        put_text(ncid, var, "units", g.spec->units);
        put_text(ncid, var, "long_name", g.spec->long_name);
        put_text(ncid, var, "source_file", g.spec->binary);
        // A grid with fewer values present than cells gets the NaN fill value. With 100 rows, 50
        // columns and 4990 present, it is marked as having missing cells.
        define_float_storage(ncid, var, g.present < static_cast<long>(static_cast<std::size_t>(g.rows) * g.cols));
        vars.push_back(var);
    }
    put_global_attributes(ncid, run);
    check_nc(nc_enddef(ncid), "definitions");

    for (const AxisDef& a : axes) {
        std::vector<double> values(static_cast<std::size_t>(a.size));
        for (int k = 0; k < a.size; ++k) {
            // A column axis takes x positions; a row axis takes times or depths according to its
            // kind.
            values[static_cast<std::size_t>(k)] =
                !a.is_row ? column_x(run, k) : (a.rows == GridRows::time ? row_time(run, k) : row_depth(run, k));
        }
        check_nc(nc_put_var_double(ncid, a.var, values.data()), "coordinate " + a.name);
        if (a.trace_var >= 0) {
            std::vector<int> traces(static_cast<std::size_t>(a.size));
            for (int k = 0; k < a.size; ++k) {
                // Trace numbers count from 1 while columns count from 0, so column 0 is trace 1.
                traces[static_cast<std::size_t>(k)] = k + 1;
            }
            check_nc(nc_put_var_int(ncid, a.trace_var, traces.data()), "trace numbers");
        }
    }
    for (std::size_t i = 0; i < run.grids.size(); ++i) {
        const ProductGrid& g = run.grids[i];
        const std::size_t count = static_cast<std::size_t>(g.rows) * static_cast<std::size_t>(g.cols);
        if (g.present < static_cast<long>(count)) {
            // The missing cells are the tail of the array, from index present on. They are
            // overwritten in a copy because run is const: with 4990 of 5000 present, the last 10
            // become NaN.
            std::vector<float> padded(g.values);
            std::fill(padded.begin() + g.present, padded.end(), kMissing);
            check_nc(nc_put_var_float(ncid, vars[i], padded.data()), std::string("values of ") + g.spec->name);
        } else {
            check_nc(nc_put_var_float(ncid, vars[i], g.values.data()), std::string("values of ") + g.spec->name);
        }
    }
}

// ---- The run file: the increments' files stacked along "increment".

struct SourceDim {
    std::string name;
    std::size_t size = 0;
};

struct SourceVar {
    std::string name;
    nc_type type = NC_NAT;
    std::vector<std::string> dims;
    bool has_fill = false;
};

// What one increment's file holds.
struct SourceLayout {
    std::vector<SourceDim> dims;
    std::vector<SourceVar> vars;
    std::string model;
};

// An absent attribute and one that cannot be read both give "", so a file without model_file can
// still be combined.
std::string attribute_text(int ncid, int varid, const char* name) {
    std::size_t length = 0;
    if (nc_inq_attlen(ncid, varid, name, &length) != NC_NOERR) {
        return "";
    }
    std::string text(length, '\0');
    if (length > 0 && nc_get_att_text(ncid, varid, name, &text[0]) != NC_NOERR) {
        return "";
    }
    return text;
}

SourceLayout read_layout(int ncid, const std::string& path) {
    SourceLayout layout;
    int ndims = 0, nvars = 0;
    check_nc(nc_inq_ndims(ncid, &ndims), path);
    check_nc(nc_inq_nvars(ncid, &nvars), path);
    for (int d = 0; d < ndims; ++d) {
        char name[NC_MAX_NAME + 1];
        std::size_t size = 0;
        check_nc(nc_inq_dim(ncid, d, name, &size), path);
        layout.dims.push_back(SourceDim{name, size});
    }
    for (int v = 0; v < nvars; ++v) {
        char name[NC_MAX_NAME + 1];
        nc_type type = NC_NAT;
        int nd = 0;
        int dimids[NC_MAX_VAR_DIMS];
        check_nc(nc_inq_var(ncid, v, name, &type, &nd, dimids, nullptr), path);
        SourceVar var{name, type, {}, false};
        for (int k = 0; k < nd; ++k) {
            char dim_name[NC_MAX_NAME + 1];
            check_nc(nc_inq_dimname(ncid, dimids[k], dim_name), path);
            // Dimensions are recorded by name because ids are private to each file: the same axis
            // may have different ids in two increments.
            var.dims.push_back(dim_name);
        }
        int fill_attr = 0;
        // define_float_storage writes this attribute only for a grid with missing cells, so its
        // presence tells write_run that the combined variable needs a fill value too.
        var.has_fill = nc_inq_attid(ncid, v, "_FillValue", &fill_attr) == NC_NOERR;
        layout.vars.push_back(var);
    }
    layout.model = attribute_text(ncid, NC_GLOBAL, "model_file");
    return layout;
}

// The pointer refers to an element of layout.dims and is valid only until that vector grows. The
// same holds for find_var and layout.vars.
const SourceDim* find_dim(const SourceLayout& layout, const std::string& name) {
    for (const SourceDim& d : layout.dims) {
        if (d.name == name) {
            return &d;
        }
    }
    return nullptr;
}

const SourceVar* find_var(const SourceLayout& layout, const std::string& name) {
    for (const SourceVar& v : layout.vars) {
        if (v.name == name) {
            return &v;
        }
    }
    return nullptr;
}

std::vector<double> read_doubles(int ncid, const std::string& name, std::size_t count, const std::string& path) {
    int var = -1;
    check_nc(nc_inq_varid(ncid, name.c_str(), &var), path + ": " + name);
    // The library converts while reading, so integer trace numbers arrive as doubles, which hold
    // every 32-bit integer exactly. The caller's count must match the size of the variable, since
    // the whole variable is read into this buffer.
    std::vector<double> values(count);
    check_nc(nc_get_var_double(ncid, var, values.data()), path + ": " + name);
    return values;
}

// Multiplies the sizes that the given layout records, so one variable can be measured against its
// own file or against the union. Each dimension name must exist in that layout, as the lookup is
// not tested. A variable without dimensions has size 1.
std::size_t var_size(const SourceLayout& layout, const SourceVar& var) {
    std::size_t n = 1;
    for (const std::string& d : var.dims) {
        n *= find_dim(layout, d)->size;
    }
    return n;
}

struct OpenSource {
    NcHandle nc;
    SourceLayout layout;
};

// Entry s of sources and of files describes the same increment, and it becomes slice s of the
// output. The slices thus follow the order of the list given, with no sorting by increment number.
// The sources must stay open throughout, since their values are read again at the end.
void write_run(int out, std::vector<OpenSource>& sources, const std::vector<NetcdfIncrementFile>& files) {
    // The union of dimensions and variables; one name has one size and one set of coordinates.
    SourceLayout all;
    std::vector<std::size_t> owner_of_var; // source holding each variable of all first
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const SourceLayout& layout = sources[s].layout;
        for (const SourceDim& d : layout.dims) {
            const SourceDim* known = find_dim(all, d.name);
            if (known == nullptr) {
                all.dims.push_back(d);
            } else if (known->size < d.size) {
                // The pointer from find_dim is const, so its offset is turned into an index to
                // change the entry. Widths of 400 and 420 give a dimension of 420.
                all.dims[static_cast<std::size_t>(known - all.dims.data())].size = d.size; // the largest
            }
        }
        for (const SourceVar& v : layout.vars) {
            const SourceVar* known = find_var(all, v.name);
            if (known == nullptr) {
                all.vars.push_back(v);
                // Pushed together with all.vars, so that index i means the same variable in both.
                owner_of_var.push_back(s);
            } else if (known->dims != v.dims || known->type != v.type) {
                throw NetcdfFailure{"increment " + std::to_string(files[s].increment) + ": variable " + v.name +
                                    " lies on other dimensions than in an earlier increment"};
            }
        }
    }
    // Coordinates (every variable that is not float) must agree across the increments: a shorter
    // axis is the start of the longest one, whose values the file keeps.
    std::vector<std::size_t> longest(all.vars.size());
    for (std::size_t i = 0; i < all.vars.size(); ++i) {
        const SourceVar& v = all.vars[i];
        if (v.type == NC_FLOAT) {
            continue;
        }
        std::vector<std::vector<double>> values(sources.size());
        // The owner is a sound starting point because it is known to hold the variable. The strict
        // comparison below keeps the earlier source when lengths are equal.
        std::size_t best = owner_of_var[i];
        for (std::size_t s = 0; s < sources.size(); ++s) {
            if (const SourceVar* there = find_var(sources[s].layout, v.name)) {
                values[s] = read_doubles(sources[s].nc.id, v.name, var_size(sources[s].layout, *there), files[s].path);
                if (values[s].size() > values[best].size()) {
                    best = s;
                }
            }
        }
        longest[i] = best;
        for (std::size_t s = 0; s < sources.size(); ++s) {
            // An empty entry means that the source lacks this variable. No other entry is longer
            // than the best one, so std::equal stays within it. Depths 0, 15, 30 agree with 0, 15,
            // 30, 45, while 0, 10, 20 do not; the comparison is exact, without tolerance.
            if (!values[s].empty() && !std::equal(values[s].begin(), values[s].end(), values[best].begin())) {
                throw NetcdfFailure{"increment " + std::to_string(files[s].increment) + ": coordinate " + v.name +
                                    " differs from increment " + std::to_string(files[best].increment) +
                                    " (the grids are framed differently and cannot share one file)"};
            }
        }
    }

    int increment_dim = -1;
    // The length is the number of sources, fixed at creation, not an unlimited dimension.
    check_nc(nc_def_dim(out, "increment", sources.size(), &increment_dim), "dimension increment");
    std::vector<int> dim_ids;
    for (const SourceDim& d : all.dims) {
        int id = -1;
        check_nc(nc_def_dim(out, d.name.c_str(), d.size, &id), "dimension " + d.name);
        dim_ids.push_back(id);
    }
    auto dim_id = [&](const std::string& name) {
        for (std::size_t k = 0; k < all.dims.size(); ++k) {
            if (all.dims[k].name == name) {
                return dim_ids[k];
            }
        }
        return -1;
    };
    int increment_var = -1, model_var = -1;
    check_nc(nc_def_var(out, "increment", NC_INT, 1, &increment_dim, &increment_var), "variable increment");
    put_text(out, increment_var, "long_name", "deformation increment of the model");
    put_text(out, increment_var, "units", "1");
    check_nc(nc_def_var(out, "model_file", NC_STRING, 1, &increment_dim, &model_var), "variable model_file");
    put_text(out, model_var, "long_name", "model results file of the increment");

    std::vector<int> out_vars(all.vars.size(), -1);
    for (std::size_t i = 0; i < all.vars.size(); ++i) {
        const SourceVar& v = all.vars[i];
        const OpenSource& owner = sources[owner_of_var[i]];
        int in_var = -1;
        check_nc(nc_inq_varid(owner.nc.id, v.name.c_str(), &in_var), v.name);
        std::vector<int> dims;
        bool missing = false;
        // Only grids gain the leading increment dimension, so (depth, x) becomes (increment,
        // depth, x). Coordinates are shared by all increments and are stored once.
        if (v.type == NC_FLOAT) {
            dims.push_back(increment_dim);
            for (const OpenSource& s : sources) {
                const SourceVar* there = find_var(s.layout, v.name);
                // Some cells will hold NaN if an increment lacks the variable, already has missing
                // cells, or has a smaller grid than the union. One such increment is enough, since
                // a variable has a single fill setting for all slices.
                missing =
                    missing || there == nullptr || there->has_fill || var_size(s.layout, *there) < var_size(all, v);
            }
        }
        for (const std::string& d : v.dims) {
            dims.push_back(dim_id(d));
        }
        check_nc(nc_def_var(out, v.name.c_str(), v.type, static_cast<int>(dims.size()), dims.data(), &out_vars[i]),
                 "variable " + v.name);
        int natts = 0;
        check_nc(nc_inq_varnatts(owner.nc.id, in_var, &natts), v.name);
        for (int a = 0; a < natts; ++a) {
            char name[NC_MAX_NAME + 1];
            check_nc(nc_inq_attname(owner.nc.id, in_var, a, name), v.name);
            // The fill value is left to define_float_storage below. Nothing is lost, because an
            // owner that carries it has already made missing true.
            if (std::string(name) != "_FillValue") {
                check_nc(nc_copy_att(owner.nc.id, in_var, name, out, out_vars[i]), v.name + " attribute " + name);
            }
        }
        if (v.type == NC_FLOAT) {
            define_float_storage(out, out_vars[i], missing);
        }
    }
    int natts = 0;
    // The shared attributes, such as the parameters and the layer table, come from the first
    // source alone. The increment and model_file attributes differ from slice to slice and have
    // become variables, and the title is written anew.
    check_nc(nc_inq_natts(sources[0].nc.id, &natts), "global attributes");
    for (int a = 0; a < natts; ++a) {
        char name[NC_MAX_NAME + 1];
        check_nc(nc_inq_attname(sources[0].nc.id, NC_GLOBAL, a, name), "global attributes");
        const std::string n = name;
        if (n != "increment" && n != "model_file" && n != "title") {
            check_nc(nc_copy_att(sources[0].nc.id, NC_GLOBAL, name, out, NC_GLOBAL), "attribute " + n);
        }
    }
    put_text(out, NC_GLOBAL, "title", "Synthetic seismic results of a DEM run, one increment after another");
    check_nc(nc_enddef(out), "definitions");

    for (std::size_t s = 0; s < sources.size(); ++s) {
        const std::size_t at = s;
        check_nc(nc_put_var1_int(out, increment_var, &at, &files[s].increment), "increment numbers");
        // nc_put_var1_string takes the address of a char pointer. The string belongs to the layout
        // in sources and so outlives the call.
        const char* model = sources[s].layout.model.c_str();
        check_nc(nc_put_var1_string(out, model_var, &at, &model), "model files");
    }
    for (std::size_t i = 0; i < all.vars.size(); ++i) {
        const SourceVar& v = all.vars[i];
        const std::size_t count = var_size(all, v);
        if (v.type != NC_FLOAT) {
            // Read from the source with the longest version, whose values were shown above to
            // begin with those of the other sources.
            const std::vector<double> values =
                read_doubles(sources[longest[i]].nc.id, v.name, count, files[longest[i]].path);
            check_nc(nc_put_var_double(out, out_vars[i], values.data()), "coordinate " + v.name);
            continue;
        }
        // The grids are (rows, cols); a smaller grid fills the top left of the slice, NaN around it.
        std::vector<float> slice(count), part;
        // The extra leading entry selects the increment. For slice 2 of a 100 by 420 grid, start
        // is {2, 0, 0} and edge is {1, 100, 420}.
        std::vector<std::size_t> start(v.dims.size() + 1, 0), edge(v.dims.size() + 1, 1);
        for (std::size_t k = 0; k < v.dims.size(); ++k) {
            edge[k + 1] = find_dim(all, v.dims[k])->size;
        }
        const std::size_t cols = v.dims.empty() ? 1 : edge.back();
        for (std::size_t s = 0; s < sources.size(); ++s) {
            // Refilled for each source; otherwise cells beyond a smaller grid would keep values of
            // the previous increment. A source without the variable leaves the slice entirely NaN.
            std::fill(slice.begin(), slice.end(), kMissing);
            int in_var = -1;
            const SourceVar* there = find_var(sources[s].layout, v.name);
            if (there != nullptr && nc_inq_varid(sources[s].nc.id, v.name.c_str(), &in_var) == NC_NOERR) {
                part.resize(var_size(sources[s].layout, *there));
                check_nc(nc_get_var_float(sources[s].nc.id, in_var, part.data()), files[s].path + ": " + v.name);
                const std::size_t part_cols =
                    there->dims.empty() ? 1 : find_dim(sources[s].layout, there->dims.back())->size;
                // Copies row by row because the row lengths may differ. With 400 columns in the
                // source and 420 in the slice, source row 1 starts at 400 and lands at 420,
                // leaving 20 NaN cells at the end of row 0. The test of part_cols comes first to
                // prevent a division by zero.
                for (std::size_t r = 0; part_cols > 0 && r < part.size() / part_cols; ++r) {
                    std::copy(part.begin() + static_cast<std::ptrdiff_t>(r * part_cols),
                              part.begin() + static_cast<std::ptrdiff_t>((r + 1) * part_cols),
                              slice.begin() + static_cast<std::ptrdiff_t>(r * cols));
                }
            }
            start[0] = s;
            check_nc(nc_put_vara_float(out, out_vars[i], start.data(), edge.data(), slice.data()),
                     "values of " + v.name);
        }
    }
}

} // namespace

std::string write_netcdf_results(const std::string& path, const RunProducts& run, Durability durability) {
    return replace_with_dataset(path, durability, [&](int ncid) { write_results(ncid, run); });
}

std::string write_netcdf_run(const std::string& path, const std::vector<NetcdfIncrementFile>& files,
                             Durability durability) {
    if (files.empty()) {
        return path + ": no increment to combine";
    }
    // Created at its full size, because NcHandle can be neither copied nor moved and the vector
    // could not grow afterwards.
    std::vector<OpenSource> sources(files.size());
    {
        std::lock_guard<std::recursive_mutex> hold(netcdf_lock());
        quiet_hdf5_errors();
        for (std::size_t s = 0; s < files.size(); ++s) {
            const int status = nc_open(files[s].path.c_str(), NC_NOWRITE, &sources[s].nc.id);
            if (status != NC_NOERR) {
                // Makes the destructor skip this entry, whatever nc_open left in the id. Sources
                // opened before it are closed by their own handles on this return, as on the one
                // after a failed read_layout.
                sources[s].nc.id = -1;
                return files[s].path + ": " + nc_strerror(status);
            }
            try {
                sources[s].layout = read_layout(sources[s].nc.id, files[s].path);
            } catch (const NetcdfFailure& f) {
                return f.message;
            }
        }
    }
    // The target is opened only after every increment has been opened and its layout read, so an
    // unreadable input leaves an existing file as it was.
    return replace_with_dataset(path, durability, [&](int out) { write_run(out, sources, files); });
}

} // namespace tessik
