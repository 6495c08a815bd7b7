// The tessik Python module: the libraries of the programs over numpy arrays. Every step takes the
// path the batch takes (the same parameter and layer texts, the same element and grid rounding), so
// a script gives the batch's bytes; grids come back as arrays that view the C++ memory of a record.
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <omp.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/increments.h"
#include "batch/options.h"
#include "depthmig/conditioning.h"
#include "depthmig/driver.h"
#include "depthmig/parameter_checks.h"
#include "depthmig/parameters.h"
#include "exchange/element_model.h"
#include "exchange/grid_files.h"
#include "exchange/number_text.h"
#include "exchange/parameter_ranges.h"
#include "exchange/result_files.h"
#include "exchange/seismic_parameters.h"
#include "exchange/text_util.h"
#include "exports/segy_writer.h"
#include "model/dem_model.h"
#include "model/layer_table.h"
#include "model/particle_formats.h"
#include "psf/driver.h"
#include "psf/parameters.h"
#include "rastermodel/gridding_params.h"
#include "rastermodel/gridding_run.h"
#include "rastermodel/input_checks.h"

namespace py = pybind11;

namespace tessik {
namespace {

// A file that cannot be opened, read or written: OSError in Python.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The programs' messages start with "Error: "; an exception carries the rest.
std::string without_error_prefix(const std::string& message) {
    // The comparison is cut to the message's own length, so an empty or short message simply
    // differs from the prefix and is returned whole. "Error: DX is bad" becomes "DX is bad", and a
    // message without the prefix passes through unchanged.
    const std::string prefix = "Error: ";
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

// Being noreturn lets value-returning functions such as program_params_of end on a call to it. It
// builds a plain C++ exception and calls nothing in Python, so it can also be thrown while the GIL
// is released, as element_table_of does.
[[noreturn]] void refuse(const std::string& message) { throw py::value_error(without_error_prefix(message)); }

// Runs OpenMP work with a team of threads (0: the OpenMP default) on this thread only.
class ThreadTeam {
public:
    // The current team size is saved before anything can throw. A negative count throws before the
    // setting is changed, so it does not matter that the destructor does not run for a half-built
    // object.
    explicit ThreadTeam(int threads) : saved_(omp_get_max_threads()) {
        if (threads < 0) {
            throw py::value_error("threads must be 0 (the OpenMP default) or more, not " + std::to_string(threads));
        }
        // With 0 the setting is left alone, so the work runs with whatever team size this thread
        // already had.
        if (threads > 0) {
            omp_set_num_threads(threads);
        }
    }
    // Restoring in the destructor also covers work that ends in an exception, so one call's
    // threads argument does not leak into the caller's later OpenMP work.
    ~ThreadTeam() { omp_set_num_threads(saved_); }
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;

private:
    // Team size on entry. The class is not copyable because a second owner would restore the same
    // number again at some later point.
    int saved_;
};

// A 2-D array of rows x cols doubles at data, kept alive by owner (the Python object of its record).
py::array grid_view(const py::object& owner, double* data, std::size_t rows, std::size_t cols) {
    // The strides are in bytes: for 3 rows x 4 columns they are 32 and 8. Passing owner as the
    // array's base makes numpy refer to data instead of copying it, and holds the record alive for
    // as long as the array exists. The memory must therefore stay in place: do not resize or move
    // from a grid that may already have been handed out.
    return py::array_t<double>({rows, cols}, {cols * sizeof(double), sizeof(double)}, data, owner);
}

// Takes the grid by mutable reference because the array is writable: assigning to its elements in
// Python changes the record itself.
py::array grid_view(const py::object& owner, Grid<double>& g) {
    return grid_view(owner, g.values.data(), g.rows, g.cols);
}

// Any array-like of numbers as a C-contiguous 2-D array of doubles (converted when needed).
py::array_t<double, py::array::c_style> as_grid_array(const py::handle& obj, const char* name) {
    // ensure returns an empty handle on failure instead of throwing, which leaves room for the
    // message below. An array that already has this type and layout is used as it is; others are
    // converted into a new one, so the result may or may not share the caller's memory and has to
    // be treated as read-only.
    auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(obj);
    if (!a) {
        // No Python error may stay pending when the C++ exception below is raised in its place.
        PyErr_Clear();
        throw py::value_error(std::string(name) + ": not an array of numbers (" +
                              std::string(py::str(py::type::handle_of(obj).attr("__name__"))) + ")");
    }
    // Zero rows or columns are refused here, so the code that takes the result can count on at
    // least one cell.
    if (a.ndim() != 2 || a.shape(0) < 1 || a.shape(1) < 1) {
        // The shape is spelt as Python prints a tuple: "(5,)" for one dimension, "(2, 3, 4)" for
        // three and "()" for a scalar.
        std::string shape = "(";
        for (py::ssize_t i = 0; i < a.ndim(); ++i) {
            shape += (i ? ", " : "") + std::to_string(a.shape(i));
        }
        shape += a.ndim() == 1 ? ",)" : ")";
        throw py::value_error(std::string(name) + ": a 2-D array of rows x columns with at least one of each is " +
                              "needed, not one of shape " + shape);
    }
    // Each dimension is held to 4294967295 for all callers; write_segy_file narrows the result
    // further, to the range of int.
    const auto limit = static_cast<py::ssize_t>(std::numeric_limits<uint32_t>::max());
    if (a.shape(0) > limit || a.shape(1) > limit) {
        throw py::value_error(std::string(name) + ": too many rows or columns");
    }
    return a;
}

// Makes an owned copy, so that later stages can round it in place or run without the GIL while the
// caller's array stays as it was. It reads a Python object, so it must be called with the GIL
// held.
Grid<double> grid_from(const py::handle& obj, const char* name) {
    const auto a = as_grid_array(obj, name);
    Grid<double> g(static_cast<std::size_t>(a.shape(0)), static_cast<std::size_t>(a.shape(1)));
    // One block copy is enough because as_grid_array guarantees rows stored one after another
    // without gaps, the same order that grid_view assumes for Grid.
    std::memcpy(g.values.data(), a.data(), g.values.size() * sizeof(double));
    return g;
}

// A one-dimensional array of n values of T (converted when needed); n < 0: any length.
template <typename T>
py::array_t<T, py::array::c_style> as_column(const py::handle& obj, const char* name, py::ssize_t n) {
    // forcecast applies numpy's own casting rules, so a float array given for an int32 column is
    // truncated: 2.7 becomes 2.
    auto a = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(obj);
    if (!a) {
        PyErr_Clear();
        throw py::value_error(std::string(name) + ": not an array of numbers");
    }
    if (a.ndim() != 1) {
        throw py::value_error(std::string(name) + ": a 1-D array is needed, not one of " + std::to_string(a.ndim()) +
                              " dimensions");
    }
    // n is the length of the column converted first, which the callers pass for each of the
    // others. Equal lengths are what allow them to index all the columns with one counter.
    if (n >= 0 && a.shape(0) != n) {
        throw py::value_error(std::string(name) + ": " + std::to_string(a.shape(0)) +
                              " values, but the first array has " + std::to_string(n));
    }
    return a;
}

// ---- parameters ------------------------------------------------------------------------------

// One key of the parameter file as a Python attribute.
struct ParameterKey {
    // Spelling of the key in the parameter file, and also the name of the Python attribute and
    // keyword.
    const char* key;
    // Each entry reaches its field by one route: real, integer, word, or single for DT. The
    // pointers not in use are null, so code that handles an entry must test word and single before
    // it falls back to real or integer.
    double SeismicParameters::*real; // or nullptr
    int32_t SeismicParameters::*integer;
    // The field behind a switch is still a double reached through real; this mark only changes how
    // it is converted to and from Python.
    bool flag;                               // a 0/1 switch shown as a bool
    bool single;                             // DT: kept as a 32-bit float
    const char* doc;                         // the field's meaning
    bool optional = false;                   // an end of the survey line: None (kNoSurveyLine) when not given
    bool SeismicParameters::*word = nullptr; // lateral_fft: "smooth" when true, "exact" when false
};

// The one table behind the attributes, the keyword constructor, the checks on reading, keys() and
// the repr. A new key needs an entry here to appear in any of them, and the order here is the
// order in which keys() and the repr list them.
const std::vector<ParameterKey>& parameter_keys() {
    using P = SeismicParameters;
    // Static, so the entries keep their addresses for the life of the process. The property
    // getters and setters made in the module body hold pointers to them.
    static const std::vector<ParameterKey> keys = {
        {"DX", &P::DX, nullptr, false, false, "horizontal bin size: cell width and trace spacing, m"},
        {"DZ", &P::DZ, nullptr, false, false, "vertical depth step, m"},
        {"V", &P::V, nullptr, false, false, "horizontal correlation length of the velocity error, cells"},
        {"AP", &P::AP, nullptr, false, false, "vertical correlation length of the velocity error, cells"},
        {"f0", &P::f0, nullptr, false, false, "dominant frequency of the Ricker wavelet, Hz"},
        {"n_ref", nullptr, &P::n_ref, false, false, "reference velocities of the PSPI migration"},
        {"pad_x", nullptr, &P::pad_x, false, false, "zero traces added left and right"},
        {"nt", nullptr, &P::nt, false, false, "time samples of the stack"},
        {"noise_db", &P::noise_db, nullptr, false, false, "signal-to-noise ratio of the velocity error, dB"},
        {"add_noise", &P::add_noise, nullptr, true, false, "perturb the migration velocity"},
        {"noise_db2", &P::noise_db2, nullptr, false, false, "signal-to-noise ratio of the ambient noise, dB"},
        {"add_noise2", &P::add_noise2, nullptr, true, false, "add ambient noise to the stack"},
        {"pad_vel", &P::pad_vel, nullptr, false, false, "overburden padding velocity, m/s"},
        {"pad_dens", &P::pad_dens, nullptr, false, false, "overburden padding density, kg/m3"},
        {"bottom_vel", &P::bottom_vel, nullptr, false, false, "basement padding velocity, m/s"},
        {"bottom_dens", &P::bottom_dens, nullptr, false, false, "basement padding density, kg/m3"},
        {"DT", nullptr, nullptr, false, true, "time sampling interval of the stack, s"},
        {"psf_max_dip", &P::psf_max_dip, nullptr, false, false, "PSF imaging: steepest illuminated dip, degrees"},
        {"psf_dip_taper", &P::psf_dip_taper, nullptr, false, false,
         "PSF imaging: cosine taper beyond the steepest dip, degrees"},
        {"psf_incidence", &P::psf_incidence, nullptr, false, false,
         "PSF imaging: incidence (half-opening) angle, degrees"},
        {"psf_n_vel", nullptr, &P::psf_n_vel, false, false, "PSF imaging: reference velocities"},
        {"psf_line_start", &P::psf_line_start, nullptr, false, false,
         "PSF imaging: left end of the survey line at the surface, m (None: no line; give both ends or neither)", true},
        {"psf_line_end", &P::psf_line_end, nullptr, false, false,
         "PSF imaging: right end of the survey line, m (None: no line)", true},
        {"model_n_ref", nullptr, &P::model_n_ref, false, false,
         "reference velocities of the exploding-reflector modelling (1: split-step)"},
        {"lateral_fft", nullptr, nullptr, false, false,
         "padded width of the lateral transforms: 'exact', or 'smooth' (rounded up to a fast FFT length)", false,
         &P::smooth_lateral_fft},
    };
    return keys;
}

// Gives any key as a double for the numeric checks. The order of the tests matters: lateral_fft
// and DT have neither a real nor an integer pointer, so they must be dealt with before the last
// line follows one of the two.
double key_value(const SeismicParameters& p, const ParameterKey& k) {
    if (k.word != nullptr) {
        return p.*k.word ? 1.0 : 0.0;
    }
    if (k.single) {
        // Widening the float keeps its rounding: a DT of 0.001 comes back as
        // 0.0010000000474974513.
        return static_cast<double>(p.DT);
    }
    return k.real != nullptr ? p.*k.real : static_cast<double>(p.*k.integer);
}

// The key's value as it is read back from the file's text.
std::string key_text(const SeismicParameters& p, const ParameterKey& k) {
    if (k.word != nullptr) {
        return p.*k.word ? kLateralFftSmooth : kLateralFftExact;
    }
    return general_text(key_value(p, k));
}

// An end that is not given is stored as the kNoSurveyLine marker, not in a separate flag. The
// pointer real is followed for optional entries, so an optional entry must have one.
bool key_given(const SeismicParameters& p, const ParameterKey& k) { return !k.optional || p.*k.real != kNoSurveyLine; }

// Whether the processing uses the key under these switches (the noise keys only with their noise,
// an end of the survey line only when given).
bool key_in_use(const SeismicParameters& p, const ParameterKey& k) {
    // The marker is not a real position, so an end without a value must not reach the range
    // checks.
    if (!key_given(p, k)) {
        return false;
    }
    const std::string key = k.key;
    // With add_noise at 0, a file holding an out-of-range V, AP or noise_db is still accepted by
    // read_parameters, since nothing will use those values.
    if (key == "V" || key == "AP" || key == "noise_db") {
        return p.add_noise != 0.0;
    }
    if (key == "noise_db2") {
        return p.add_noise2 != 0.0;
    }
    return true;
}

// The key as a Python value: bool for a switch, int, float, or None for an end of no line.
py::object key_object(const SeismicParameters& p, const ParameterKey& k) {
    if (k.word != nullptr) {
        return py::str(key_text(p, k));
    }
    if (k.flag) {
        return py::bool_(p.*k.real != 0.0);
    }
    if (!key_given(p, k)) {
        return py::none();
    }
    if (k.integer != nullptr) {
        return py::int_(p.*k.integer);
    }
    return py::float_(key_value(p, k));
}

// Checks first and stores last, so a refused value leaves the parameters as they were. It serves
// both the keyword constructor and the attribute setters, which gives the two the same rules and
// messages.
void set_key(SeismicParameters& p, const ParameterKey& k, const py::object& value) {
    // None clears an end of the survey line. It has to be caught before the conversion to a
    // number, which would refuse it.
    if (k.optional && value.is_none()) {
        p.*k.real = kNoSurveyLine;
        return;
    }
    if (k.flag) {
        // Switches skip the range check because the conversion can yield only 0.0 or 1.0.
        p.*k.real = value.cast<bool>() ? 1.0 : 0.0;
        return;
    }
    if (k.word != nullptr) {
        // A value that is not a string is turned into its Python text, so the refusal can quote
        // what was given instead of failing on its type.
        const std::string text =
            py::isinstance<py::str>(value) ? value.cast<std::string>() : std::string(py::str(value));
        const std::string refusal = check_parameter_word("tessik.Parameters", k.key, text);
        if (!refusal.empty()) {
            refuse(refusal);
        }
        // The check has let through an accepted word, so one comparison is enough to choose
        // between the two.
        p.*k.word = text == kLateralFftSmooth;
        return;
    }
    double v = 0.0;
    try {
        // Accepts what Python can turn into a float, including integers and numpy scalars. The
        // type error from a failed conversion is replaced by a ValueError that names the key.
        v = value.cast<double>();
    } catch (const py::cast_error&) {
        throw py::value_error(std::string("tessik.Parameters: ") + k.key + " must be a number, not " +
                              std::string(py::str(py::type::handle_of(value).attr("__name__"))));
    }
    // The value's own Python text goes with the number, so a message can show what the user typed
    // and not a reformatted double.
    const std::string text = std::string(py::str(value));
    const std::string refusal = check_parameter_value("tessik.Parameters", k.key, v, text);
    if (!refusal.empty()) {
        refuse(refusal);
    }
    // DT has no member pointer in the table, so it is stored by name.
    if (k.single) {
        p.DT = static_cast<float>(v);
    } else if (k.real != nullptr) {
        p.*k.real = v;
    } else {
        // The cast does no checking of its own; whatever reaches it has passed
        // check_parameter_value, which saw both the full double and its text.
        p.*k.integer = static_cast<int32_t>(v);
    }
}

// Reads the whole file onto the defaults, then checks the keys that are in use. The checks look up
// each key's text in the file again, so a refusal can quote the file as it is written.
SeismicParameters read_parameters(const std::string& path) {
    SeismicParameters p;
    // Cleared so that a code left by some earlier call is not reported as the reason. If the read
    // fails without setting one, the message falls back to "No such file or directory".
    errno = 0;
    if (!read_seismic_parameters(p, path)) {
        throw FileError(path + ": cannot be read: " + std::strerror(errno != 0 ? errno : ENOENT));
    }
    for (const ParameterKey& k : parameter_keys()) {
        if (!key_in_use(p, k)) {
            continue;
        }
        // Empty text means the file has nothing for this key, so the value now in p, shown by
        // key_text, is checked instead.
        std::string text = find_parameter_text(path, k.key);
        const std::string refusal =
            k.word != nullptr
                ? check_parameter_word(path, k.key, text.empty() ? key_text(p, k) : text)
                : check_parameter_value(path, k.key, key_value(p, k), text.empty() ? key_text(p, k) : text);
        if (!refusal.empty()) {
            refuse(refusal);
        }
    }
    return p;
}

// The gridding program's reading of the parameter file the batch writes for these parameters.
GriddingParams gridding_params_of(const SeismicParameters& p) {
    GriddingParams g;
    // Going through the text gives the numbers exactly as a program reading the file would see
    // them, including any digits lost in writing. Using the fields of p directly could make a
    // script's grids differ from the batch's.
    std::istringstream lines(seismic_parameters_text(p));
    std::string line;
    while (std::getline(lines, line)) {
        apply_gridding_line(g, line);
    }
    // The file name passed here stands in the refusal where the batch would name its parameter
    // file, although no file is written.
    const std::string refusal = check_gridding_params(g, kSeismicParametersName);
    if (!refusal.empty()) {
        refuse(refusal);
    }
    return g;
}

// A program's reading and checks of the parameter file the batch writes for these parameters;
// its refusals become ValueError.
template <typename Take>
auto program_params_of(const SeismicParameters& p, Take take) {
    // The text is parsed once into a map, and take then does the reading and checking that belong
    // to one program. The return type follows from take, so the same wrapper serves both parameter
    // types.
    const ParameterMap map = key_values_of_text(seismic_parameters_text(p));
    try {
        return take(map);
    } catch (const std::invalid_argument& e) {
        refuse(e.what());
    } catch (const std::out_of_range& e) {
        refuse(e.what());
    }
}

// The migration program's reading and checks of the same file.
MigrationParameters migration_params_of(const SeismicParameters& p) {
    return program_params_of(p, [](const ParameterMap& map) {
        MigrationParameters m = take_migration_parameters(map);
        // The ranges are checked with the map at hand, which still holds the text of each key, and
        // before the normalising step changes the structure. Keep normalise last, so the checks
        // judge what was given.
        check_parameter_ranges(m, map, kSeismicParametersName);
        check_migration_parameters(m);
        normalise_migration_parameters(m);
        return m;
    });
}

// The PSF imaging program's.
PsfParameters psf_params_of(const SeismicParameters& p) {
    return program_params_of(p, [](const ParameterMap& map) {
        PsfParameters psf = take_psf_parameters(map);
        check_psf_parameters(psf, map, kSeismicParametersName);
        return psf;
    });
}

// ---- records ----------------------------------------------------------------------------------

// The layer table as a Python object (a vector alone would be converted to a list).
struct Layers {
    LayerTable rows;
};

// One snapshot of a particle or model results file.
struct Particles {
    // The arrays x, y, radius and layer view this model's elements, so its element vector must not
    // be resized once the object has reached Python.
    DemModel model;
    int increment = 1;
    std::string path;
};

// The grids of one gridding run.
struct Grids {
    // Holds all the grids of the run; the Python arrays point into it, so it is filled once in
    // grid_particles and not replaced afterwards.
    GriddingResults r;
    double dx = 0.0, dz = 0.0;
};

// The modelled stack and the smoothed velocity it was modelled in.
struct Stack {
    Grid<double> stack;
    Grid<double> velocity;
    double dx = 0.0, dz = 0.0, dt = 0.0;
};

// The depth image and the velocity it was migrated with.
struct Migration {
    Grid<double> image;
    Grid<double> velocity;
    double dx = 0.0, dz = 0.0;
    // This count and the floor below are copied from the migration's results, so a script can tell
    // whether the velocity error produced values that had to be raised.
    uint64_t nonpositive_velocity_cells = 0;
    double velocity_floor = 0.0;
};

// The PSF-simulated image, the PSF of the median velocity and the resolution figures.
struct PsfImage {
    Grid<double> image;
    Grid<double> psf;
    ResolutionFigures figures;
    // Made once, in psf_image_of, while the parameters it needs are still at hand; the record
    // itself does not keep them.
    std::vector<std::string> report; // the figures as the program logs them
    double dx = 0.0, dz = 0.0;
};

// The outputs cut to the displayed depth.
struct Crops {
    Grid<double> impedance;
    Grid<double> velocity;
    double dx = 0.0, dz = 0.0;
};

// Turns the loose Python arguments into the import settings and refuses unknown names, before any
// file is touched. A layer column or plane of None leaves the default of ParticleImport in force.
ParticleImport particle_import(const std::string& format, const py::object& layer_column, const py::object& plane,
                               double length_scale, bool flip_vertical) {
    ParticleImport import;
    if (!parse_dem_format(format, import.format)) {
        throw py::value_error("format: " + format + " is not one of auto, results, lammps, yade, mercury, columns");
    }
    if (!plane.is_none()) {
        const std::string text = plane.cast<std::string>();
        if (!parse_section_plane(text, import.plane)) {
            throw py::value_error("plane: " + text + " is not one of xy, xz, yz, auto");
        }
    }
    // Both tests are written as negations so that NaN, which fails every comparison, is refused
    // along with zero, negative and infinite scales.
    if (!(length_scale > 0.0) || !(length_scale < std::numeric_limits<double>::infinity())) {
        throw py::value_error("length_scale: " + general_text(length_scale) + " is not a finite number above zero");
    }
    import.length_scale = length_scale;
    import.flip_vertical = flip_vertical;
    if (!layer_column.is_none()) {
        import.layer_column = layer_column.cast<std::string>();
    }
    return import;
}

// Run before the file is parsed, so that a file that cannot be opened gives OSError. Faults found
// later, in the contents, are reported by read_snapshots as ValueError.
void check_readable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FileError(path + ": cannot be read: " + std::strerror(errno != 0 ? errno : ENOENT));
    }
}

// Every snapshot of the file, numbered as the batch numbers its increments.
std::vector<std::shared_ptr<Particles>> read_snapshots(const std::string& path, const ParticleImport& import) {
    check_readable(path);
    std::vector<std::shared_ptr<Particles>> out;
    // Nothing below touches a Python object: the records are plain C++ until particles_object
    // wraps them. The exceptions thrown here are C++ objects too, and unwinding takes the GIL back
    // before pybind11 translates them.
    py::gil_scoped_release unlocked;
    // One file may yield several inputs, one for each snapshot. The first one that carries an
    // error ends the whole read, so a caller does not get a partial list.
    for (const IncrementInput& input : collect_increments({path}, import)) {
        if (!input.error.empty()) {
            throw py::value_error(input.path + ": " + input.error);
        }
        auto p = std::make_shared<Particles>();
        ParticleImport snapshot_import = import;
        // The format settled for this input replaces the requested one, so a request for "auto" is
        // not worked out afresh for each snapshot.
        snapshot_import.format = input.format;
        const std::string error = load_snapshot(p->model, input.path, snapshot_import, input.snapshot);
        if (!error.empty()) {
            throw py::value_error(error);
        }
        p->increment = input.number;
        p->path = input.path;
        out.push_back(std::move(p));
    }
    return out;
}

// Returns the last snapshot, with all of them, itself included, in its increments attribute. A
// file with one snapshot thus gives an object whose increments list has one entry. Needs the GIL,
// unlike read_snapshots.
py::object particles_object(std::vector<std::shared_ptr<Particles>> snapshots) {
    if (snapshots.empty()) {
        throw py::value_error("the file holds no snapshot");
    }
    py::list all;
    for (const auto& s : snapshots) {
        all.append(py::cast(s));
    }
    // This is the same Python object as the last list entry, not a second wrapper. The list and
    // the object refer to each other, and the attribute can be set only because the class is
    // declared with dynamic_attr, which also lets Python's garbage collector free such a cycle.
    py::object last = all[all.size() - 1];
    last.attr("increments") = all;
    return last;
}

// The element table that the gridding program reads from the batch's element model file.
ElementTable element_table_of(const Particles& particles, const Layers& layers) {
    // The export refuses a table whose values no element may carry.
    for (std::size_t i = 0; i < layers.rows.size(); ++i) {
        const LayerProperty& row = layers.rows[i];
        const std::string where =
            "tessik.LayerTable: row " + std::to_string(i) + ": layer " + std::to_string(row.layer);
        std::string bad = check_parameter_value(where, "velocity", row.vp, general_text(row.vp));
        if (bad.empty()) {
            bad = check_parameter_value(where, "density", row.density, general_text(row.density));
        }
        if (!bad.empty()) {
            refuse(bad);
        }
    }
    StructureLimits limits;
    // Elements and layer properties are joined into records, written as the element model text and
    // parsed back. The detour through text rounds the values as the batch's file does, which
    // direct use of the records would not.
    const std::vector<ElementRecord> records = element_records(particles.model, layer_slots_of(layers.rows), limits);
    ElementTable table;
    std::string refusal;
    // An empty refusal still means failure, so a general message takes its place.
    if (!read_element_table_text(element_model_text(particles.increment + 1, records), table, &refusal)) {
        refuse(refusal.empty() ? "Failed to load valid element data." : refusal);
    }
    return table;
}

std::shared_ptr<Grids> grid_particles(const Particles& particles, const Layers& layers, const SeismicParameters& params,
                                      int threads) {
    // Parameters are read and checked first, so a bad key is reported before the elements are
    // converted.
    const GriddingParams gp = gridding_params_of(params);
    auto grids = std::make_shared<Grids>();
    // The spacings come from the values read back from the text, so they are the ones the grids
    // were made with.
    grids->dx = gp.DX;
    grids->dz = gp.DZ;
    std::string error;
    {
        // The inner block limits both guards: the team size is restored first and then the GIL is
        // taken back, in the reverse order of their construction.
        py::gil_scoped_release unlocked;
        ThreadTeam team(threads);
        const ElementTable table = element_table_of(particles, layers);
        // Gridding starts only when the table has passed; otherwise the check's message falls
        // through to the refusal after the block.
        error = check_element_values(table, kElementModelName);
        if (error.empty()) {
            error = grid_element_table(table, gp, grids->r);
        }
    }
    if (!error.empty()) {
        refuse(error);
    }
    return grids;
}

// Runs the migration program's stages without the GIL on a team of threads; its exceptions become
// ValueError with the program's message.
template <typename Work>
void run_stages(int threads, Work work) {
    std::string error;
    {
        py::gil_scoped_release unlocked;
        // The team is created inside the try, so a negative thread count is reported in the same
        // way as a failure of the stages.
        try {
            ThreadTeam team(threads);
            work();
        } catch (const std::bad_alloc&) {
            error = "bad allocation";
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    // The refusal is thrown after the block, with the GIL held again and the old team size
    // restored.
    if (!error.empty()) {
        refuse(error);
    }
}

// The program's memory checks for the working arrays of this velocity grid.
void check_migration_sizes(const MigrationParameters& mp, const Grid<double>& velocity) {
    check_working_size(mp, velocity.rows, velocity.cols, std::max(omp_get_max_threads(), 1), machine_memory_bytes());
    check_filter_sizes(mp, velocity.rows, velocity.cols, machine_memory_bytes());
}

// The velocity and impedance that the migration and the PSF imaging read from the text matrices
// the gridding writes: converted from the arrays, then (without the GIL) rounded and checked.
struct InputGrids {
    Grid<double> velocity;
    Grid<double> impedance;
};

// Copies both arrays, so the rounding that follows does not reach the caller's data. Needs the
// GIL, and is therefore called before run_stages.
InputGrids input_grids_from(const py::handle& velocity, const py::handle& impedance) {
    return {grid_from(velocity, "velocity"), grid_from(impedance, "impedance")};
}

// Rounding comes first so that the check judges the values that the stages will use. It changes
// the grids in place.
void round_and_check(InputGrids& g) {
    round_as_text_matrix(g.velocity.values.data(), g.velocity.values.size());
    round_as_text_matrix(g.impedance.values.data(), g.impedance.values.size());
    check_input_grids(g.velocity, g.impedance);
}

std::shared_ptr<Stack> model_stack(const py::handle& velocity_in, const py::handle& impedance_in,
                                   const SeismicParameters& params, int threads) {
    // Parameter refusals come before the two array copies, which may be large.
    const MigrationParameters mp = migration_params_of(params);
    InputGrids in = input_grids_from(velocity_in, impedance_in);
    auto out = std::make_shared<Stack>();
    out->dx = mp.DX;
    out->dz = mp.DZ;
    out->dt = mp.DT;
    run_stages(threads, [&] {
        // The order matters: the grids are rounded and checked first, the memory needs are then
        // judged from their size, and only after that do the stages allocate their working arrays.
        round_and_check(in);
        check_migration_sizes(mp, in.velocity);
        ModelledStack m = model_stack_stages(mp, in.velocity, in.impedance);
        // Moving the grids into the record avoids a copy; the arrays that Python later sees point
        // at this same memory.
        out->stack = std::move(m.stack);
        out->velocity = std::move(m.velocity_smoothed);
    });
    return out;
}

// Takes the stack and velocity as they are, without the text rounding that model_stack applies to
// its inputs. Results pass through r, whose velocity is both an input and, after the stages, the
// velocity reported in the record.
std::shared_ptr<Migration> migrate(const py::handle& stack_in, const py::handle& velocity_in,
                                   const SeismicParameters& params, int threads) {
    const MigrationParameters mp = migration_params_of(params);
    MigrationResults r;
    r.stack = grid_from(stack_in, "stack");
    r.velocity_smoothed = grid_from(velocity_in, "velocity");
    // Each trace needs a velocity column, so a stack of 400 traces with 380 velocity columns is
    // refused. Extra velocity columns are let through.
    if (r.velocity_smoothed.cols < r.stack.cols) {
        throw py::value_error("velocity has " + std::to_string(r.velocity_smoothed.cols) +
                              " columns, fewer than the stack's " + std::to_string(r.stack.cols) + " traces");
    }
    auto out = std::make_shared<Migration>();
    out->dx = mp.DX;
    out->dz = mp.DZ;
    run_stages(threads, [&] {
        // The check takes a velocity and an impedance; there is no impedance in this step, so the
        // velocity fills both places.
        check_input_grids(r.velocity_smoothed, r.velocity_smoothed);
        check_migration_sizes(mp, r.velocity_smoothed);
        migrate_stack_stages(mp, r);
        // r is filled by the stages just above, so its grids may be taken only now. The two
        // figures below are separate members and are not affected by the moves.
        out->image = std::move(r.migrated);
        out->velocity = std::move(r.velocity_smoothed);
        out->nonpositive_velocity_cells = r.nonpositive_velocity_cells;
        out->velocity_floor = r.velocity_floor;
    });
    return out;
}

// Follows the same path as model_stack, with the PSF program's own parameter checks and memory
// estimate. It works from velocity and impedance directly and needs no modelled stack.
std::shared_ptr<PsfImage> psf_image_of(const py::handle& velocity_in, const py::handle& impedance_in,
                                       const SeismicParameters& params, int threads) {
    const PsfParameters pp = psf_params_of(params);
    InputGrids in = input_grids_from(velocity_in, impedance_in);
    auto out = std::make_shared<PsfImage>();
    out->dx = pp.DX;
    out->dz = pp.DZ;
    run_stages(threads, [&] {
        round_and_check(in);
        // Like the migration's size check, this one reads the team size in force and so belongs
        // inside run_stages.
        check_psf_working_size(pp, in.velocity.rows, in.velocity.cols, std::max(omp_get_max_threads(), 1));
        PsfResults r = run_psf_stages(pp, in.velocity, in.impedance);
        out->image = std::move(r.image);
        out->psf = std::move(r.psf);
        out->figures = r.figures;
        // Written from the figures already copied into the record, so the printed lines and the
        // numeric attributes describe the same run.
        out->report = resolution_lines(out->figures, pp);
    });
    return out;
}

// Cuts impedance and migration velocity to the same depth. The impedance is rounded as a text
// matrix first, while the grids of the migration record are used as they stand and are not
// changed.
std::shared_ptr<Crops> crop(const Migration& migration, const py::handle& impedance_in,
                            const SeismicParameters& params) {
    Grid<double> impedance = grid_from(impedance_in, "impedance");
    round_as_text_matrix(impedance.values.data(), impedance.values.size());
    auto out = std::make_shared<Crops>();
    out->dx = params.DX;
    out->dz = params.DZ;
    // From here to the return there is only C++ work; the migration argument is kept alive by the
    // caller during the call.
    py::gil_scoped_release unlocked;
    CroppedOutputs c = crop_outputs(params.DZ, migration.image, impedance, migration.velocity);
    out->impedance = std::move(c.impedance);
    out->velocity = std::move(c.velocity);
    return out;
}

// Finds the export whose file name carries this kind, so the accepted names follow the table of
// result files. The reference returned points into the list given by segy_exports(), which must
// therefore outlive the call.
const SegyExport& segy_export_of(const std::string& kind) {
    for (const SegyExport& e : segy_exports()) {
        std::string name = result_grid_files(e.grid).segy_name; // "tessik_<kind>.segy"
        // For "tessik_stack.segy" this leaves "stack.segy", and the next line cuts it to "stack".
        // A name without an underscore would be kept whole, since npos + 1 wraps to 0.
        name = name.substr(name.find('_') + 1);
        name = name.substr(0, name.rfind('.'));
        if (name == kind) {
            return e;
        }
    }
    throw py::value_error("kind: " + kind + " is not one of migrated, stack, impedance, smoothedvel");
}

void write_segy_file(const std::string& path, const py::handle& array, const std::string& kind,
                     const SeismicParameters& params, const std::string& layout_name, const std::string& format,
                     const std::string& model, int increment, double first_x) {
    // The three names are settled before the array is converted or a file is opened, so a misspelt
    // kind, layout or format leaves nothing on disk.
    const SegyExport& e = segy_export_of(kind);
    SegyLayout layout;
    if (!parse_segy_layout(layout_name, layout)) {
        throw py::value_error("layout: " + layout_name + " is not one of specified, standard");
    }
    SegyFormat segy_format = SegyFormat::ieee;
    if (format == "ibm") {
        segy_format = SegyFormat::ibm;
    } else if (format != "ieee") {
        throw py::value_error("format: " + format + " is not one of ieee, ibm");
    }
    const auto a = as_grid_array(array, "array");
    // as_grid_array allows dimensions up to the unsigned 32-bit limit, but the casts below need
    // them to fit an int.
    const auto limit = static_cast<py::ssize_t>(std::numeric_limits<int>::max());
    if (a.shape(0) > limit || a.shape(1) > limit) {
        throw py::value_error("array: too many rows or columns for a SEG-Y file");
    }
    const int rows = static_cast<int>(a.shape(0));
    const int cols = static_cast<int>(a.shape(1));
    SegyDescription about;
    about.model = model;
    about.increment = increment;
    about.first_x = first_x;
    std::string error;
    std::string shown;
    {
        py::gil_scoped_release unlocked;
        // Samples are rounded to floats as the binary grids hold them.
        Grid<float> samples(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols));
        // One flat index serves both sides because the converted array and the Grid store rows in
        // the same order without gaps. Reading through the raw pointer makes no Python call, so it
        // may be done without the GIL, and the local a keeps the memory alive.
        for (std::size_t i = 0; i < samples.values.size(); ++i) {
            samples.values[i] = round_to_float(a.data()[i]);
        }
        error = write_segy(path, segy_export_section(e, samples, params, segy_format, layout, about), &shown);
    }
    if (!error.empty()) {
        // Sorts failures into two Python types. A file that could not be opened, or an error that
        // does not come from segyio, becomes OSError; any other segyio error becomes ValueError.
        if (shown.find("Could not open file") != std::string::npos || error.find("segyio error") == std::string::npos) {
            throw FileError(error);
        }
        throw py::value_error(error);
    }
}

// ---- the batch --------------------------------------------------------------------------------

// A FILE whose lines go to a callback (the batch's progress lines).
struct LineSink {
    std::function<void(const std::string&)> line;
    // Text received since the last line end. Writes can break a line anywhere, so the start of a
    // line waits here for the rest.
    std::string pending;
};

// Called by stdio when the stream is flushed. If "a\rb" arrives and then "c\n", the callback gets
// "a" and then "bc".
ssize_t sink_write(void* cookie, const char* data, size_t size) {
    auto* sink = static_cast<LineSink*>(cookie);
    sink->pending.append(data, size);
    std::size_t end;
    // A carriage return ends a line as well, so progress text that rewrites itself in a terminal
    // arrives as separate lines. The pair "\r\n" yields an empty piece between the two characters,
    // which is dropped below.
    while ((end = sink->pending.find_first_of("\r\n")) != std::string::npos) {
        const std::string text = sink->pending.substr(0, end);
        // The line is removed before the callback runs, so pending already holds only what is
        // still to be handled.
        sink->pending.erase(0, end + 1);
        // The callback may be unset, as it is for the batch's output when no progress function was
        // given; the text is then discarded.
        if (!text.empty() && sink->line) {
            sink->line(text);
        }
    }
    // Reports all bytes as taken, because stdio treats a smaller count as a write error.
    return static_cast<ssize_t>(size);
}

// The stream keeps the address of sink, so the sink must stay in place until the stream is closed.
// Returns null when the stream cannot be made.
std::FILE* open_sink(LineSink& sink) {
    cookie_io_functions_t io{};
    io.write = sink_write;
    std::FILE* f = fopencookie(&sink, "w", io);
    if (f != nullptr) {
        // Line buffering hands over each line when its newline is written; with full buffering,
        // progress would arrive in late bursts.
        setvbuf(f, nullptr, _IOLBF, 0);
    }
    return f;
}

// Runs tessikbatch on its command line in this process; returns (exit code, its error lines).
std::pair<int, std::string> run_batch_line(const std::vector<std::string>& args, const py::object& progress) {
    // A command line that does not parse, or one asking for help or version, raises ValueError. A
    // run that fails does not raise: its exit code and error lines are returned for the caller to
    // judge.
    const ParsedCommandLine parsed = parse_command_line(args);
    if (parsed.action == ParsedCommandLine::Action::usage_error) {
        throw py::value_error(parsed.error);
    }
    if (parsed.action != ParsedCommandLine::Action::run) {
        throw py::value_error("help and version are not options of a run");
    }
    std::string errors;
    LineSink out_sink;
    LineSink err_sink;
    // Touches only a C++ string, so unlike the progress callback it does not need the GIL.
    err_sink.line = [&errors](const std::string& text) { errors += text + "\n"; };
    std::vector<std::string> lines;
    // Holds the first exception from the Python callback until the batch has ended, when it can be
    // raised in the caller.
    std::exception_ptr callback_failure;
    if (!progress.is_none()) {
        out_sink.line = [&](const std::string& text) {
            // run_batch runs with the GIL released, so each call into Python has to take it first.
            // Holding it also guards callback_failure, should lines come from more than one
            // thread.
            py::gil_scoped_acquire locked;
            // After a failure the remaining lines are dropped, and the batch itself runs on to its
            // end.
            if (callback_failure) {
                return;
            }
            try {
                progress(text);
            } catch (...) {
                callback_failure = std::current_exception();
            }
        };
    }
    std::FILE* out = open_sink(out_sink);
    std::FILE* err = open_sink(err_sink);
    if (out == nullptr || err == nullptr) {
        throw std::bad_alloc();
    }
    int code = 0;
    {
        py::gil_scoped_release unlocked;
        code = run_batch(parsed.options, Cluster{}, out, err);
        // Closing flushes text still in the stream buffers through the sinks. It has to happen
        // before errors is read, while the sinks still exist, and with the GIL free for the
        // progress callback to take.
        std::fclose(out);
        std::fclose(err);
    }
    // Raised only after the GIL is held again, since the stored exception may be a Python one. The
    // exit code and error lines are then not returned.
    if (callback_failure) {
        std::rethrow_exception(callback_failure);
    }
    return {code, errors};
}

// A read-only attribute of a record: one of its grids as an array viewing the record.
template <typename Record, typename Class>
void def_grid(Class& cls, const char* name, Grid<double> Record::*member, const char* doc) {
    // The getter takes the Python object itself, not a Record&, because that object has to become
    // the array's base. The cast yields a reference to the record inside it, so no grid is copied.
    cls.def_property_readonly(
        name, [member](py::object self) { return grid_view(self, self.cast<Record&>().*member); }, doc);
}

const char* kModuleDoc = R"(Synthetic seismic from DEM particle models, in Python.

The same libraries as tessikbatch: read a model, grid it, model the zero-offset stack, migrate
it and write SEG-Y files, with grids as numpy arrays that view the C++ memory.)";

} // namespace
} // namespace tessik

PYBIND11_MODULE(_tessik, m) {
    using namespace tessik;
    m.doc() = kModuleDoc;
    // pybind11 tries the translator registered last first, so FileError becomes OSError here
    // before the built-in rule for runtime_error could make it a RuntimeError. Exceptions not
    // named below leave the lambda and go on to the next translator.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) {
                std::rethrow_exception(p);
            }
        } catch (const FileError& e) {
            PyErr_SetString(PyExc_OSError, e.what());
        } catch (const std::bad_alloc&) {
            PyErr_SetString(PyExc_MemoryError, "out of memory");
        }
    });

    // -- Parameters
    auto params = py::class_<SeismicParameters>(m, "Parameters", R"(The keys of the parameter file.

Parameters() holds the viewer's defaults; each key is an attribute: the 17 keys of every run and
the PSF imaging's psf_ keys (written to the file only when one differs from its default; the
survey line's ends are None when there is no line). A value outside the range the programs accept
raises ValueError with the programs' message.)");
    params.def(py::init<>(), "The viewer's default parameters.");
    // Keywords are applied one by one through set_key, so each is checked as an attribute
    // assignment would be. With Parameters(DX=10.0) the other fields keep their defaults.
    params.def(py::init([](const py::kwargs& kw) {
                   SeismicParameters p;
                   for (const auto& [key, value] : kw) {
                       const std::string name = py::str(key);
                       bool found = false;
                       for (const ParameterKey& k : parameter_keys()) {
                           if (name == k.key) {
                               set_key(p, k, py::reinterpret_borrow<py::object>(value));
                               found = true;
                           }
                       }
                       // An unknown keyword raises TypeError, the type Python itself uses for an
                       // unexpected argument, so a misspelt key is not ignored.
                       if (!found) {
                           throw py::type_error("Parameters: no key " + name);
                       }
                   }
                   return p;
               }),
               "The defaults with the given keys replaced, e.g. Parameters(DX=10.0, nt=800).");
    for (const ParameterKey& key : parameter_keys()) {
        // The lambdas keep this pointer for the life of the module. It stays valid because key is
        // a reference into the static table; a loop over copies would leave it dangling.
        const ParameterKey* k = &key;
        params.def_property(
            key.key, [k](const SeismicParameters& p) { return key_object(p, *k); },
            [k](SeismicParameters& p, const py::object& v) { set_key(p, *k, v); }, key.doc);
    }
    params.def_static("read", &read_parameters, py::arg("path"),
                      "Reads a parameter file by the viewer's rules onto the defaults. OSError when it cannot be "
                      "read; ValueError naming the file and key when a used value is outside its range.");
    params.def(
        "write",
        [](const SeismicParameters& p, const std::string& path) {
            const std::string error = write_seismic_parameters(p, path);
            if (!error.empty()) {
                throw FileError(error);
            }
        },
        py::arg("path"), "Writes the parameter file as the viewer does (OSError when it cannot be written).");
    params.def("text", &seismic_parameters_text, "The exact text of the parameter file.");
    params.def(
        "keys",
        [](const SeismicParameters&) {
            std::vector<std::string> names;
            for (const ParameterKey& k : parameter_keys()) {
                names.push_back(k.key);
            }
            return names;
        },
        "The key names in file order.");
    params.def(
        "__copy__", [](const SeismicParameters& p) { return p; }, "A copy.");
    params.def(
        "__eq__",
        [](const SeismicParameters& a, const SeismicParameters& b) {
            // Comparing the texts means that two numbers differing only beyond the digits written
            // to the file count as equal.
            return seismic_parameters_text(a) == seismic_parameters_text(b);
        },
        "Equal when the files would be equal.");
    params.def("__repr__", [](const SeismicParameters& p) {
        std::string text = "tessik.Parameters(";
        for (const ParameterKey& k : parameter_keys()) {
            // The first key is recognised by its address in the table, so no comma comes before
            // it. Switches, words and missing line ends use Python's repr, giving forms such as
            // add_noise=False or psf_line_start=None; numbers use the text form, which spares DT
            // the long tail of a widened float.
            text += std::string(&k == &parameter_keys().front() ? "" : ", ") + k.key + "=" +
                    (k.flag || k.word != nullptr || !key_given(p, k) ? std::string(py::repr(key_object(p, k)))
                                                                     : key_text(p, k));
        }
        return text + ")";
    });

    // -- LayerTable
    auto layers = py::class_<Layers, std::shared_ptr<Layers>>(m, "LayerTable", R"(The layer property table.

Rows of layer number, Vp (m/s) and density (kg/m3); layer, vp and density are numpy arrays that
view the rows (writing into them changes the table).)");
    layers.def(py::init([] { return std::make_shared<Layers>(Layers{default_layer_table()}); }),
               "The 50 default rows.");
    layers.def(py::init([](const py::handle& layer, const py::handle& vp, const py::handle& density) {
                   // The first column sets the length, and vp and density must match it. The rows
                   // are copied, so later changes to the arrays given do not reach the table.
                   const auto l = as_column<int32_t>(layer, "layer", -1);
                   const auto v = as_column<double>(vp, "vp", l.shape(0));
                   const auto d = as_column<double>(density, "density", l.shape(0));
                   auto table = std::make_shared<Layers>();
                   for (py::ssize_t i = 0; i < l.shape(0); ++i) {
                       table->rows.push_back({l.data()[i], v.data()[i], d.data()[i]});
                   }
                   return table;
               }),
               py::arg("layer"), py::arg("vp"), py::arg("density"), "A table of the given rows.");
    layers.def_static(
        "default", [] { return std::make_shared<Layers>(Layers{default_layer_table()}); }, "The 50 default rows.");
    layers.def_static(
        "read",
        [](const std::string& path) {
            auto table = std::make_shared<Layers>();
            // Tells a file that could not be read from one whose rows were refused. The two become
            // OSError and ValueError, so missing is tested first.
            bool missing = false;
            const std::string error = read_layer_table(path, table->rows, &missing);
            if (missing) {
                throw FileError(error);
            }
            if (!error.empty()) {
                refuse(error);
            }
            return table;
        },
        py::arg("path"),
        "Reads a layer table file: OSError when it cannot be read, ValueError naming the line of a refused row.");
    layers.def(
        "write",
        [](const Layers& t, const std::string& path) {
            const std::string error = save_layer_table(t.rows, path);
            if (!error.empty()) {
                throw FileError(error);
            }
        },
        py::arg("path"), "Writes the table file (OSError when it cannot be written).");
    layers.def(
        "text", [](const Layers& t) { return layer_table_text(t.rows); }, "The exact text of the table file.");
    layers.def("__len__", [](const Layers& t) { return t.rows.size(); });
    // Builds a getter for one field of the rows. The rows are structs in one vector, so the array
    // steps by the size of a whole LayerProperty from one value to the next instead of copying a
    // column. The views depend on the vector keeping its place, and no method bound here changes
    // its length.
    const auto layer_field = [](auto member) {
        return [member](py::object self) {
            auto& t = self.cast<Layers&>().rows;
            using Field = std::remove_reference_t<decltype(LayerProperty{}.*member)>;
            // front() may not be called on an empty vector, so an empty table passes a null
            // pointer with length 0 and gives an empty array.
            Field* first = t.empty() ? nullptr : &(t.front().*member);
            return py::array_t<Field>({t.size()}, {sizeof(LayerProperty)}, first, self);
        };
    };
    layers.def_property_readonly("layer", layer_field(&LayerProperty::layer), "Layer numbers (int32 view).");
    layers.def_property_readonly("vp", layer_field(&LayerProperty::vp), "P-wave velocities, m/s (view).");
    layers.def_property_readonly("density", layer_field(&LayerProperty::density), "Densities, kg/m3 (view).");

    // -- Particles
    auto particles = py::class_<Particles, std::shared_ptr<Particles>>(m, "Particles", py::dynamic_attr(),
                                                                       R"(One snapshot of a DEM model.

x, y, radius and layer are numpy views of the elements (y positive downwards, as the viewer keeps
it); footwall elements of a model results file are kept beside them and gridded too.)");
    particles.def(py::init([](const py::handle& x, const py::handle& y, const py::handle& radius,
                              const py::handle& layer, int increment) {
                      const auto xs = as_column<double>(x, "x", -1);
                      const auto ys = as_column<double>(y, "y", xs.shape(0));
                      const auto rs = as_column<double>(radius, "radius", xs.shape(0));
                      const auto ls = as_column<int32_t>(layer, "layer", xs.shape(0));
                      // Starts with one blank element because the model counts its elements from
                      // 1; the getters below skip this slot. Without it the first particle given
                      // would be lost from the views.
                      std::vector<DemElement> elements(1);
                      for (py::ssize_t i = 0; i < xs.shape(0); ++i) {
                          elements.push_back({xs.data()[i], ys.data()[i], rs.data()[i], ls.data()[i]});
                      }
                      auto p = std::make_shared<Particles>();
                      install_particle_elements(p->model, elements);
                      p->increment = increment;
                      return p;
                  }),
                  py::arg("x"), py::arg("y"), py::arg("radius"), py::arg("layer"), py::arg("increment") = 1,
                  "Elements from arrays of equal length (y positive downwards).");
    const auto element_field = [](auto member) {
        return [member](py::object self) {
            auto& p = self.cast<Particles&>();
            using Field = std::remove_reference_t<decltype(DemElement{}.*member)>;
            // Slot 0 of main is not an element, so three particles mean a vector of four entries
            // and n = 3.
            const std::size_t n = p.model.main.size() - 1;
            // With no elements the pointer falls back to slot 0, which exists, instead of naming
            // slot 1 beyond the end. The array then has length 0, so the slot is not read.
            Field* first = &(p.model.main[n > 0 ? 1 : 0].*member);
            return py::array_t<Field>({n}, {sizeof(DemElement)}, first, self);
        };
    };
    particles.def_property_readonly("x", element_field(&DemElement::x), "Centres across, m (view).");
    particles.def_property_readonly("y", element_field(&DemElement::y), "Centres, m, positive downwards (view).");
    particles.def_property_readonly("radius", element_field(&DemElement::radius), "Radii, m (view).");
    particles.def_property_readonly("layer", element_field(&DemElement::layer_id), "Layer numbers (int32 view).");
    particles.def_readwrite("increment", &Particles::increment, "Increment number, as the batch numbers it.");
    particles.def_readonly("path", &Particles::path, "The file it was read from.");
    particles.def_property_readonly(
        "has_footwall", [](const Particles& p) { return p.model.has_footwall; }, "A footwall companion was read.");
    // Returns the figure stored in the model, so it does not follow values written into the radius
    // view.
    particles.def_property_readonly(
        "mean_radius", [](const Particles& p) { return p.model.mean_radius; }, "Mean radius of the elements, m.");
    particles.def("__len__", [](const Particles& p) { return main_count(p.model); });
    particles.def("__repr__", [](const Particles& p) {
        return "<tessik.Particles increment " + std::to_string(p.increment) + ", " +
               std::to_string(main_count(p.model)) + " elements>";
    });

    m.def(
        "_read_particles",
        [](const std::string& path, const std::string& format, const py::object& layer_column, const py::object& plane,
           double length_scale, bool flip_vertical) {
            // The inner call runs first, so a wrong format, plane or scale is refused before the
            // file is opened.
            return particles_object(
                read_snapshots(path, particle_import(format, layer_column, plane, length_scale, flip_vertical)));
        },
        py::arg("path"), py::arg("format") = "auto", py::arg("layer_column") = py::none(),
        py::arg("plane") = py::none(), py::arg("length_scale") = 1.0, py::arg("flip_vertical") = false);

    // -- Grids
    auto grids = py::class_<Grids, std::shared_ptr<Grids>>(m, "Grids", R"(The grids of one gridding run.

Each grid is a 2-D numpy array (rows down, columns across) that views this record's memory; the
record stays alive while any of its arrays does.)");
    // The grids sit one level down, in the record's r, so def_grid, which takes members of the
    // record itself, does not fit. The lifetime rule is the same: the Python object is the array's
    // base.
    const auto depth_grid = [](Grid<double> GriddingResults::*member) {
        return [member](py::object self) { return grid_view(self, self.cast<Grids&>().r.*member); };
    };
    grids.def_property_readonly("velocity", depth_grid(&GriddingResults::velocity), "Smoothed velocity, m/s.");
    grids.def_property_readonly("density", depth_grid(&GriddingResults::density), "Smoothed density, kg/m3.");
    grids.def_property_readonly("impedance", depth_grid(&GriddingResults::impedance), "Smoothed impedance.");
    grids.def_property_readonly("reflectivity", depth_grid(&GriddingResults::reflectivity),
                                "Reflection coefficients between vertically adjacent cells.");
    grids.def_property_readonly("convolved", depth_grid(&GriddingResults::convolved),
                                "Reflectivity convolved with the Ricker wavelet.");
    grids.def_property_readonly("raw_impedance", depth_grid(&GriddingResults::raw_impedance),
                                "Impedance before smoothing, lowest row first.");
    grids.def_property_readonly("smoothed_impedance", depth_grid(&GriddingResults::smoothed_impedance),
                                "Smoothed impedance, lowest row first.");
    grids.def_readonly("dx", &Grids::dx, "Cell width, m.");
    grids.def_readonly("dz", &Grids::dz, "Cell height, m.");
    grids.def_property_readonly(
        "origin", [](const Grids& g) { return py::make_tuple(g.r.xmin, g.r.ytop); },
        "(x, y) of the top-left corner of cell (0, 0), m (y positive upwards).");

    m.def("_grid", &grid_particles, py::arg("particles"), py::arg("layers"), py::arg("params"), py::arg("threads") = 0);

    // -- Stack, Migration, Crops
    auto stack = py::class_<Stack, std::shared_ptr<Stack>>(m, "Stack", "The modelled zero-offset stack.");
    def_grid(stack, "stack", &Stack::stack,
             "nt x traces: wavelet, edge taper and ambient noise (when add_noise2) applied.");
    def_grid(stack, "velocity", &Stack::velocity,
             "The velocity smoothed laterally, the migration's velocity before any error, m/s.");
    stack.def_readonly("dx", &Stack::dx, "Trace spacing, m.");
    stack.def_readonly("dz", &Stack::dz, "Depth step of the velocity, m.");
    stack.def_readonly("dt", &Stack::dt, "Time sampling interval, s.");
    m.def("_model_stack", &model_stack, py::arg("velocity"), py::arg("impedance"), py::arg("params"),
          py::arg("threads") = 0);

    auto migration = py::class_<Migration, std::shared_ptr<Migration>>(m, "Migration", "The depth-migrated image.");
    def_grid(migration, "image", &Migration::image, "Depth rows x traces, normalised.");
    def_grid(migration, "velocity", &Migration::velocity,
             "The velocity it was migrated with (perturbed when add_noise), m/s.");
    migration.def_readonly("dx", &Migration::dx, "Trace spacing, m.");
    migration.def_readonly("dz", &Migration::dz, "Depth step, m.");
    migration.def_readonly("nonpositive_velocity_cells", &Migration::nonpositive_velocity_cells,
                           "Perturbed velocity cells that were not positive (raised to velocity_floor).");
    migration.def_readonly("velocity_floor", &Migration::velocity_floor, "Velocity they were raised to, m/s.");
    m.def("_migrate", &migrate, py::arg("stack"), py::arg("velocity"), py::arg("params"), py::arg("threads") = 0);

    auto psf = py::class_<PsfImage, std::shared_ptr<PsfImage>>(m, "PsfImage", R"(The PSF-simulated section.

image and psf are 2-D arrays viewing this record; the figures are those of the median velocity.)");
    def_grid(psf, "image", &PsfImage::image,
             "Depth rows x columns of the velocity grid, normalised like the migrated image.");
    def_grid(psf, "psf", &PsfImage::psf,
             "The PSF of the median velocity: odd rows and columns, centred on (rows // 2, cols // 2), peak 1.");
    psf.def_readonly("dx", &PsfImage::dx, "Column spacing of the image and the PSF, m.");
    psf.def_readonly("dz", &PsfImage::dz, "Row spacing, m.");
    // Makes a getter for one of the figures. It returns a plain number, so unlike the grid getters
    // it does not need the Python object as an owner.
    const auto figure = [](double ResolutionFigures::*member) {
        return [member](const PsfImage& p) { return p.figures.*member; };
    };
    psf.def_property_readonly("median_velocity", figure(&ResolutionFigures::velocity),
                              "Median velocity of the grid, m/s: the figures are its.");
    psf.def_property_readonly("tuning_thickness", figure(&ResolutionFigures::tuning_thickness),
                              "v sqrt(6) / (4 pi f0 cos(incidence)), m.");
    psf.def_property_readonly("lateral_width", figure(&ResolutionFigures::lateral_width),
                              "PSF width at half maximum along its middle row, m (negative: wider than the window).");
    psf.def_property_readonly(
        "vertical_width", figure(&ResolutionFigures::vertical_width),
        "PSF width at half maximum along its middle column, m (negative: wider than the window).");
    psf.def_property_readonly("dip_low", figure(&ResolutionFigures::dip_low), "Lowest illuminated dip, degrees.");
    psf.def_property_readonly("dip_high", figure(&ResolutionFigures::dip_high), "Highest illuminated dip, degrees.");
    psf.def_readonly("report", &PsfImage::report, "The figures as the PSF imaging program prints them.");
    m.def("_psf_image", &psf_image_of, py::arg("velocity"), py::arg("impedance"), py::arg("params"),
          py::arg("threads") = 0);

    auto crops = py::class_<Crops, std::shared_ptr<Crops>>(m, "Crops", "The outputs cut to 3500 m depth.");
    def_grid(crops, "impedance", &Crops::impedance, "Impedance, cut to the displayed depth.");
    def_grid(crops, "velocity", &Crops::velocity, "Migration velocity, cut to the displayed depth, m/s.");
    crops.def_readonly("dx", &Crops::dx, "Trace spacing, m.");
    crops.def_readonly("dz", &Crops::dz, "Depth step, m.");
    m.def("_crop", &crop, py::arg("migration"), py::arg("impedance"), py::arg("params"));

    m.def("_write_segy", &write_segy_file, py::arg("path"), py::arg("array"), py::arg("kind"), py::arg("params"),
          py::arg("layout"), py::arg("format"), py::arg("model"), py::arg("increment"), py::arg("first_x") = 0.0);
    m.def("_run_batch", &run_batch_line, py::arg("args"), py::arg("progress") = py::none());
    m.def(
        "_text_matrix",
        [](const py::handle& array) {
            const auto a = as_grid_array(array, "array");
            std::string text;
            for (py::ssize_t r = 0; r < a.shape(0); ++r) {
                // The row start is found by plain arithmetic, which relies on the gap-free layout
                // from as_grid_array: in a 3 x 4 array, row 2 starts at value 8.
                append_text_grid_row(text, a.data() + r * a.shape(1), static_cast<long>(a.shape(1)));
            }
            // Given as bytes, not str, so a script can write or compare the text without any
            // decoding or newline conversion.
            return py::bytes(text);
        },
        py::arg("array"));
    m.attr("__version__") = TESSIK_VERSION;
}
