// Driver: parameters, input checks, the nine stages, the output files, timing and exit codes.
#include "depthmig/driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

#include <omp.h>
#include <unistd.h>

#include "depthmig/modelling.h"
#include "depthmig/noise.h"
#include "depthmig/parameter_checks.h"
#include "depthmig/pspi.h"
#include "depthmig/smoothing.h"
#include "depthmig/text_grid.h"
#include "depthmig/wave_geometry.h"
#include "exchange/grid_files.h"
#include "exchange/parameter_log.h"
#include "exchange/parameter_ranges.h"
#include "exchange/result_files.h"
#include "exchange/seismic_parameters.h"
#include "exchange/text_util.h"

namespace tessik {

namespace {

using Clock = std::chrono::steady_clock;

std::string size_text(const Grid<double>& g) { return std::to_string(g.rows) + " x " + std::to_string(g.cols); }

// Finds the first cell that fails the test, row by row.
template <typename Bad>
bool find_bad_cell(const Grid<double>& g, Bad bad, std::size_t& row, std::size_t& col) {
    // Stops at the first hit; row and col are written only then, so the caller may use them only
    // when the result is true.
    for (std::size_t i = 0; i < g.values.size(); ++i) {
        if (bad(g.values[i])) {
            // The values lie row after row: with 5 columns, index 13 is row 2, column 3.
            row = i / g.cols;
            col = i % g.cols;
            return true;
        }
    }
    return false;
}

// Runs one stage and records its wall time.
template <typename Stage>
void timed(std::vector<StageTime>* times, const char* name, Stage stage) {
    const auto start = Clock::now();
    // The stage runs whether or not times are wanted. If it throws, no entry is recorded and the
    // exception goes on to the caller.
    stage();
    if (times != nullptr) {
        times->push_back({name, std::chrono::duration<double>(Clock::now() - start).count()});
    }
}

const char* openmp_version() {
#if _OPENMP >= 202011
    // The branches run from the newest value down, because a newer compiler also satisfies the
    // older comparisons.
    return "OpenMP 5.1";
#elif _OPENMP >= 201811
    return "OpenMP 5.0";
#elif _OPENMP >= 201511
    return "OpenMP 4.5";
#else
    return "OpenMP";
#endif
}

} // namespace

// Throws std::invalid_argument on the first problem found, with the sizes compared before any
// cell. Later steps rely on this: run_depthmig passes only the velocity's size to the memory
// checks.
void check_input_grids(const Grid<double>& velocity, const Grid<double>& impedance) {
    if (velocity.rows != impedance.rows || velocity.cols != impedance.cols) {
        throw std::invalid_argument("velocity.txt is " + size_text(velocity) + " but impedance.txt is " +
                                    size_text(impedance) + " (rows x columns); both must have the same size");
    }
    std::size_t row = 0;
    std::size_t col = 0;
    // The kernels work in single precision: a velocity beyond the float range becomes infinite, and
    // one below the slowness floor of the migration (0.002 m/s) overflows the modelling's phases.
    const double largest = std::numeric_limits<float>::max();
    const double slowest = 0.002;
    // The condition is the negation of the accepted range, so NaN, for which every comparison is
    // false, counts as bad too.
    if (find_bad_cell(
            velocity, [&](double v) { return !(v >= slowest && v <= largest); }, row, col)) {
        // The message adds the accepted range only for a positive finite value: 0.001 is told the
        // limits, while 0, -5 or NaN is told only that a positive number is needed.
        const double v = velocity.values[row * velocity.cols + col];
        throw std::invalid_argument(
            "velocity.txt holds " + general_text(v) + " m/s at row " + std::to_string(row) + ", column " +
            std::to_string(col) + " (counted from 0 at the top left); every velocity must be a positive number" +
            (v > 0.0 && std::isfinite(v) ? " from " + general_text(slowest) + " to " + general_text(largest) + " m/s"
                                         : std::string()));
    }
    // Only the magnitude is limited here, so zero and negative impedances pass, unlike velocities.
    if (find_bad_cell(
            impedance, [&](double v) { return !(std::fabs(v) <= largest); }, row, col)) {
        const double v = impedance.values[row * impedance.cols + col];
        throw std::invalid_argument(
            "impedance.txt holds " + general_text(v) + " at row " + std::to_string(row) + ", column " +
            std::to_string(col) + " (counted from 0 at the top left); every impedance must be a finite number" +
            (std::isfinite(v) ? " of at most " + general_text(largest) + " in magnitude" : std::string()));
    }
}

// Estimates the peak memory of the stages before anything is allocated. The arithmetic is in long
// double because products of large 64-bit counts could wrap to a small number and pass the check.
long double working_bytes(const MigrationParameters& p, uint64_t nz, uint64_t nx, int threads) {
    const long double nt = p.nt;
    const long double rows = (long double)nz;
    const long double nxp =
        (long double)nx + 2.0L * (long double)p.pad_x + (long double)wave_geometry(p, std::size_t(nx)).extra_x;
    // A real trace of nt samples has nt / 2 + 1 independent frequencies: 1000 samples give 501,
    // which make 32 blocks of 16 rows below.
    const long double nspec = (long double)(uint64_t(p.nt) / 2 + 1);
    const long double team = std::max(threads, 1);
    // Migration: padded stack, spectrum, padded velocity, depth tables (four per trace), one image
    // per block of 16 frequency rows and the image, and per thread the sum and one part of the
    // reference wavefields, the group, the phase buffers and a transform work array of up to 16
    // rows side by side.
    const long double blocks = std::ceil(nspec / 16.0L);
    // This part grows with the thread count: 2 x 128 + 640 = 896 bytes per padded trace and
    // thread.
    const long double per_thread = team * (2.0L * 128.0L + 640.0L) * nxp;
    // Single-precision values count 4 bytes and complex ones 8. A change to the arrays held by the
    // migration has to be carried over here, or the check no longer matches what the stages
    // allocate.
    const long double migration = nt * nxp * 4.0L + nspec * nxp * 8.0L + rows * nxp * 4.0L * 5.0L +
                                  (blocks + 1.0L) * rows * nxp * 4.0L + per_thread;
    // Modelling: padded velocity, source and slownesses, its wavefield and the time traces; with
    // several reference velocities also the depth tables and the per-thread buffers.
    const long double modelling = rows * nxp * 4.0L * 3.0L + nspec * nxp * 8.0L + nt * nxp * 4.0L +
                                  (p.model_n_ref > 1 ? rows * nxp * 4.0L * 4.0L + per_thread : 0.0L);
    // The stack and the grids of the noise stages in double precision stay alive beside either.
    const long double stack_grids = 4.0L * nt * (long double)nx * 8.0L;
    // Modelling has finished before migration starts, so the larger of the two counts, not their
    // sum. With nt = 1000 and 500 traces the added stack grids come to 4 x 1000 x 500 x 8 = 16 MB.
    return std::max(migration, modelling) + stack_grids;
}

void check_working_size(const MigrationParameters& p, uint64_t nz, uint64_t nx, int threads, long double limit_bytes) {
    const long double nxp = (long double)nx + 2.0L * (long double)p.pad_x;
    const long double bytes = working_bytes(p, nz, nx, threads);
    // The padded width must also fit a 32-bit count, whatever the memory limit is.
    const bool fits_counts = nxp <= (long double)std::numeric_limits<uint32_t>::max();
    if (!fits_counts || bytes > limit_bytes) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "the wavefields of nt = %d time samples by %.0Lf padded traces (n_ref = %d) need %.0Lf bytes, "
                      "more than the %.0Lf bytes of memory",
                      p.nt, nxp, p.n_ref, bytes, limit_bytes);
        throw std::length_error(text);
    }
}

// Covers the buffers whose length depends on a parameter rather than on the grid, which
// working_bytes leaves out. Throws std::length_error at the first one that is too large.
void check_filter_sizes(const MigrationParameters& p, uint64_t nz, uint64_t nx, long double limit_bytes) {
    char text[400];
    // The wavelet holds a sample every DT seconds over its window.
    const long double wavelet_bytes = (2.0L * wavelet_half_window(p.f0) / (long double)p.DT + 2.0L) * 8.0L;
    // With f0 = 25 and DT = 0.001 the estimate is (0.1 / 0.001 + 2) x 8 = 816 bytes. Written as a
    // negated comparison so that a NaN estimate is refused along with one that is too large.
    if (!(wavelet_bytes <= limit_bytes)) {
        std::snprintf(text, sizeof text,
                      "the wavelet of DT = %g s needs %.0Lf bytes, more than the %.0Lf bytes of memory", p.DT,
                      wavelet_bytes, limit_bytes);
        throw std::length_error(text);
    }
    // A Gaussian filter of sigma cells holds 2 ceil(4 sigma) + 1 weights and as many reflected indices
    // beside the samples of one line.
    const auto check_filter = [&](const char* what, double sigma, uint64_t length) {
        // A zero, negative or NaN sigma has no filter length to estimate, so it is passed over
        // here.
        if (!(sigma > 0.0)) {
            return;
        }
        // For sigma = 2.5, half is 10: 21 weights and, on a line of 500 cells, 520 indices,
        // together 4328 bytes.
        const long double half = std::ceil(4.0L * (long double)sigma);
        const long double bytes = (2.0L * half + 1.0L) * 8.0L + ((long double)length + 2.0L * half) * 8.0L;
        if (!(bytes <= limit_bytes)) {
            std::snprintf(text, sizeof text,
                          "the Gaussian filter of %s = %g cells needs %.0Lf bytes, more than the %.0Lf bytes of memory",
                          what, sigma, bytes, limit_bytes);
            throw std::length_error(text);
        }
    };
    // AP is checked against the length of a depth column and V against that of a row of traces.
    // Both matter only when the velocity error is switched on.
    if (p.add_noise) {
        check_filter("AP", p.AP, nz);
        check_filter("V", p.V, nx);
    }
    if (p.add_noise2 && p.f0 > 0.0) {
        // This sigma is in time samples: f0 = 25 and DT = 0.001 give 10. The test on f0 above
        // keeps the division from meeting zero.
        check_filter("0.25 / (f0 DT)", 0.25 / (p.f0 * p.DT), uint64_t(p.nt));
    }
}

long double machine_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) {
        // sysconf returns -1 when it cannot tell. The largest long double then stands for no known
        // limit, so the size checks do not refuse a run for lack of this figure.
        return std::numeric_limits<long double>::max();
    }
    // This is the installed physical memory, not the part that is free at the moment.
    return (long double)pages * (long double)page_size;
}

// Turns the two input grids into a zero-offset style stack and also returns the smoothed velocity,
// which the migration needs again. Reflectivity and smoothing are independent of each other, but
// both must be ready before modelling.
ModelledStack model_stack_stages(const MigrationParameters& p, const Grid<double>& velocity,
                                 const Grid<double>& impedance, std::vector<StageTime>* times) {
    ModelledStack m;
    const WaveGeometry geometry = wave_geometry(p, velocity.cols);
    Grid<double> reflectivity;
    // The median comes first because differencing would turn a single odd cell into a strong pair
    // of false reflections.
    timed(times, "reflectivity", [&] { reflectivity = migration_reflectivity(median_filter_3x3(impedance)); });
    timed(times, "velocity smoothing", [&] { m.velocity_smoothed = smooth_horizontal(velocity, 2.0); });
    timed(times, "modelling", [&] {
        m.stack = model_exploding_reflector(reflectivity, m.velocity_smoothed, geometry, uint32_t(p.nt),
                                            uint32_t(p.model_n_ref));
    });
    timed(times, "wavelet and edge taper", [&] {
        // The wavelet is convolved down each trace, while the taper after it scales whole traces.
        convolve_traces(m.stack, stack_wavelet(p.f0, p.DT));
        edge_taper_traces(m.stack);
    });
    // Added after the taper, so the noise itself is not weakened towards the edges.
    if (p.add_noise2) {
        timed(times, "ambient noise", [&] { m.stack = add_ambient_noise(m.stack, p.DT, p.f0, p.noise_db2, 3.0, 101); });
    }
    return m;
}

// Expects r.stack and r.velocity_smoothed to be filled already, and fills r.migrated. With
// add_noise set it also replaces r.velocity_smoothed, so a second call on the same results would
// add the error on top of the first.
void migrate_stack_stages(const MigrationParameters& p, MigrationResults& r, std::vector<StageTime>* times) {
    const WaveGeometry geometry = wave_geometry(p, r.stack.cols);
    if (p.add_noise) {
        timed(times, "velocity error", [&] {
            // The floor is taken from the velocity before the error is added; computed one line
            // later, it would depend on the perturbed values it is meant to correct.
            r.velocity_floor = perturbed_velocity_floor(r.velocity_smoothed);
            r.velocity_smoothed = add_velocity_error(r.velocity_smoothed, p.noise_db, p.AP, p.V);
            // Runs before the migration, so that the migration sees the raised cells; the count
            // feeds nonpositive_velocity_warning.
            r.nonpositive_velocity_cells = raise_nonpositive_velocities(r.velocity_smoothed, r.velocity_floor);
        });
    }
    // The stack was modelled with the unperturbed velocity, so any velocity error acts on the
    // migration alone and shows up in the image.
    timed(times, "migration",
          [&] { r.migrated = migrate_pspi(r.stack, r.velocity_smoothed, geometry, uint32_t(p.n_ref), p.f0); });
    timed(times, "normalisation", [&] { normalise_image(r.migrated); });
}

MigrationResults run_migration_stages(const MigrationParameters& p, const Grid<double>& velocity,
                                      const Grid<double>& impedance, std::vector<StageTime>* times) {
    MigrationResults r;
    ModelledStack m = model_stack_stages(p, velocity, impedance, times);
    // Moved rather than copied, which keeps a single copy of each large grid alive; m is not read
    // after this.
    r.stack = std::move(m.stack);
    r.velocity_smoothed = std::move(m.velocity_smoothed);
    migrate_stack_stages(p, r, times);
    // Comes last because the number of rows follows the migrated image. The velocity crop
    // therefore includes any added error, while the impedance is the caller's unfiltered grid.
    timed(times, "crops", [&] { r.crops = crop_outputs(p.DZ, r.migrated, impedance, r.velocity_smoothed); });
    return r;
}

std::string write_grid_bin(const std::string& path, const Grid<double>& grid) {
    return write_binary_floats(path, grid);
}

// Returns one text per failure and an empty list on success. The committed callback, if given, is
// called with the path of each file once it has been written.
std::vector<std::string> write_result_outputs(const std::string& root, const std::vector<ResultOutput>& dims,
                                              const std::vector<ResultOutput>& bins,
                                              const std::function<void(const std::string&)>& committed) {
    // A grid that is not finite fails the run before any output is replaced.
    for (const auto& [grid, values] : bins) {
        // This loop goes through all grids before the first write, so a bad last grid cannot leave
        // new files of the earlier ones behind.
        const std::string not_finite = check_finite_grid(result_grid_files(grid).binary, *values, true);
        if (!not_finite.empty()) {
            return {not_finite};
        }
    }
    std::vector<std::string> failures;
    const auto commit = [&](const std::string& path, const std::string& failure) {
        if (!failure.empty()) {
            failures.push_back(failure);
            return false;
        }
        // An empty std::function throws when called, hence the test.
        if (committed) {
            committed(path);
        }
        return true;
    };
    const auto write_dims = [&](const ResultOutput& d) {
        const std::string path = result_dims_path(root, d.first);
        commit(path, write_grid_dims(path, d.second->rows, d.second->cols));
    };
    // Each grid takes its place before the dimension files that describe it, so that a run cut
    // between two renames leaves at most the grid in hand beside an older dimension file (which
    // every reader refuses), and a grid that could not be written keeps its old dimension files.
    for (const auto& [grid, g] : bins) {
        const std::string path = result_grid_path(root, grid);
        if (!commit(path, write_grid_bin(path, *g))) {
            // Goes on with the next grid, so one failed write does not keep the others from being
            // written, and the returned list can name several failures.
            continue;
        }
        for (const ResultOutput& d : dims) {
            // Matched by the address of the grid, not by its name, so one binary can have several
            // dimension files: the cropped impedance has two.
            if (d.second == g) {
                write_dims(d);
            }
        }
    }
    // A dimension file of a grid written without a binary of its own.
    for (const ResultOutput& d : dims) {
        // A grid whose binary failed above still counts as having one, so its dimension file is
        // not replaced here either.
        const bool of_a_binary =
            std::any_of(bins.begin(), bins.end(), [&](const ResultOutput& b) { return b.second == d.second; });
        if (!of_a_binary) {
            write_dims(d);
        }
    }
    return failures;
}

std::vector<std::string> write_migration_outputs(const MigrationResults& r, const std::string& root,
                                                 const std::function<void(const std::string&)>& committed) {
    // The second list sets the writing order, from the cropped impedance to the migrated image.
    // Its pointers lead into r, so the pairing of dimension files with binaries works only if both
    // lists name the same members. The smoothed velocity is written as its crop, not at full
    // depth.
    return write_result_outputs(root,
                                {{ResultGrid::stack, &r.stack},
                                 {ResultGrid::migrated_image, &r.migrated},
                                 {ResultGrid::cropped_impedance, &r.crops.impedance},
                                 {ResultGrid::cropped_impedance_dims, &r.crops.impedance},
                                 {ResultGrid::velocity_smoothed, &r.crops.velocity}},
                                {{ResultGrid::cropped_impedance, &r.crops.impedance},
                                 {ResultGrid::velocity_smoothed, &r.crops.velocity},
                                 {ResultGrid::stack, &r.stack},
                                 {ResultGrid::migrated_image, &r.migrated}},
                                committed);
}

// Returns the body's own exit code, or 1 after printing the exception. The refusals thrown by the
// size and grid checks end here.
int run_reporting_errors(std::ostream& err, const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // Must be caught before std::exception, its base class, which would otherwise take it and
        // print a library-dependent text.
        err << "Error: bad allocation" << std::endl;
    } catch (const std::exception& e) {
        err << "Error: " << e.what() << std::endl;
    }
    return 1;
}

std::string nonpositive_velocity_warning(const MigrationResults& r) {
    if (r.nonpositive_velocity_cells == 0) {
        return std::string();
    }
    // A nonzero count means the grid has cells, so the division is sound: 50 of 20000 cells print
    // as 0.25 %.
    const double share = 100.0 * double(r.nonpositive_velocity_cells) / double(r.velocity_smoothed.values.size());
    char text[160];
    std::snprintf(text, sizeof text,
                  "Warning: %.3g %% of the perturbed velocity cells were not positive; raised to %.1f m/s", share,
                  r.velocity_floor);
    return text;
}

std::string banner_line() {
    return std::string("Migration pipeline running (pocketfft single precision / ") + openmp_version() +
           ", max threads = " + std::to_string(omp_get_max_threads()) + ")...";
}

// Runs from parameters to output files and returns 0 on success or 1 on failure. The checks come
// before the costly stages, so a refused run leaves the earlier result files as they were.
int run_depthmig(const std::string& root, std::ostream& out, std::ostream& err) {
    return run_reporting_errors(err, [&] {
        const auto start = Clock::now();
        out << banner_line() << std::endl;
        const std::string params_path = processing_path(root, kSeismicParametersName);
        std::string unread;
        const ParameterMap params_map = read_key_values(params_path, &unread);
        if (!unread.empty()) {
            err << unread_parameters_warning(unread, "depthmig") << std::flush;
        }
        MigrationParameters params = take_migration_parameters(params_map);
        // The checks see the values as they were given. Normalising follows them, and the log
        // after that shows the values the run will use.
        check_parameter_ranges(params, params_map, params_path);
        check_migration_parameters(params);
        normalise_migration_parameters(params);
        out << migration_parameter_log(params, params_map, params_path) << std::flush;
        std::string velocity_failure;
        std::string impedance_failure;
        // Both files are read before either is judged, so the user learns of two failures in one
        // run.
        const Grid<double> velocity = load_text_grid(text_matrix_path(root, TextMatrix::velocity), &velocity_failure);
        const Grid<double> impedance =
            load_text_grid(text_matrix_path(root, TextMatrix::impedance), &impedance_failure);
        // A grid without rows marks a failed load; the specific reasons are printed before the
        // general line.
        if (velocity.rows == 0 || impedance.rows == 0) {
            for (const std::string& failure : {velocity_failure, impedance_failure}) {
                if (!failure.empty()) {
                    err << "Error: " << failure << std::endl;
                }
            }
            err << "Error: Could not load velocity.txt or impedance.txt" << std::endl;
            return 1;
        }
        // Has to precede the checks below, which take the velocity's size as the size of both
        // grids and use its values.
        check_input_grids(velocity, impedance);
        check_record_length(params,
                            deepest_two_way_time(velocity.values.data(), velocity.rows, velocity.cols, params.DZ));
        // The last checks before the stages allocate their wavefields; the thread count matters
        // because each thread has buffers of its own.
        check_working_size(params, velocity.rows, velocity.cols, std::max(omp_get_max_threads(), 1),
                           machine_memory_bytes());
        check_filter_sizes(params, velocity.rows, velocity.cols, machine_memory_bytes());
        // The exact width (nx + 2 pad_x) keeps the two lines of old; a rounded one is named.
        if (params.smooth_lateral_fft) {
            out << lateral_width_line(params, velocity.cols) << std::endl;
        }
        const MigrationResults results = run_migration_stages(params, velocity, impedance);
        const std::string warning = nonpositive_velocity_warning(results);
        // Only a warning, so it goes to the normal output and the run carries on with the raised
        // velocities.
        if (!warning.empty()) {
            out << warning << std::endl;
        }
        const std::vector<std::string> failures = write_migration_outputs(results, root);
        if (!failures.empty()) {
            for (const std::string& failure : failures) {
                err << "Error: " << failure << std::endl;
            }
            return 1;
        }
        const auto stop = Clock::now();
        // Covers the whole run, including reading the inputs and writing the results, not just the
        // stages.
        const double seconds =
            double(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count()) * 1e-9;
        out << "Migration complete in " << general_text(seconds) << " s." << std::endl;
        return 0;
    });
}

} // namespace tessik
