// The gridding driver: reads, grids and smooths the model, derives reflectivity and writes the outputs.
#include "rastermodel/gridding_run.h"

#include <chrono>
#include <new>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/element_model.h"
#include "exchange/grid_files.h"
#include "exchange/number_text.h"
#include "exchange/result_files.h"
#include "exchange/seismic_parameters.h"
#include "exchange/text_util.h"
#include "rastermodel/element_raster.h"
#include "rastermodel/gridding_params.h"
#include "rastermodel/input_checks.h"
#include "rastermodel/reflectivity.h"
#include "rastermodel/smoothing.h"

namespace tessik {

namespace {

// Width of the Gaussian that follows the median filter, cells.
constexpr double kSmoothingSigma = 1.5;

using Clock = std::chrono::steady_clock;

// The steady clock never runs backwards, so a phase cannot come out negative if the system time is
// changed during a run.
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Times are added rather than assigned because density and velocity both pass through here, so the
// PhaseTimes handed in should start at zero for a run. With a sigma of 1.5 cells the Gaussian uses
// 11 weights per direction.
void smooth_grid(Grid<double>& grid, PhaseTimes& times) {
    Clock::time_point start = Clock::now();
    // The median goes first so that an isolated extreme cell is dropped; after the Gaussian it
    // would already be spread over its neighbours.
    grid = median_filter_5x5(grid);
    times.median += seconds_since(start);
    start = Clock::now();
    gaussian_smooth_clamped(grid, kSmoothingSigma);
    times.gaussian += seconds_since(start);
}

// Builds the grids of a checked geometry; may throw std::bad_alloc.
GriddingResults build_grids(const ElementTable& elements, const GridGeometry& geometry, const ModelExtents& extents,
                            const GriddingParams& params, PhaseTimes& times) {
    GriddingResults results;
    Clock::time_point start = Clock::now();
    Grid<double> density;
    Grid<double> velocity;
    {
        // The envelopes and sums are needed only to fill the two grids; the block ends their
        // lifetime before the products and filters allocate theirs.
        const ColumnEnvelopes envelopes = compute_column_envelopes(elements, geometry, extents);
        const RasterSums sums = rasterise_elements(elements, geometry);
        fill_cell_values(sums, envelopes, geometry, params, density, velocity);
    }
    // Must come before the smoothing, which overwrites density and velocity in place.
    results.raw_impedance = multiply_grids(velocity, density);
    times.rasterising = seconds_since(start);

    smooth_grid(density, times);
    smooth_grid(velocity, times);
    // Formed from the two smoothed grids, which is not the same as smoothing the raw product.
    // Averaging two cells of 2000 x 2000 and 3000 x 3000 gives 2500 x 2500 = 6.25 million this
    // way, against 6.5 million for the mean of the products.
    results.smoothed_impedance = multiply_grids(velocity, density);

    start = Clock::now();
    // The flip has to precede the reflectivity: compute_reflectivity takes row r as the upper cell
    // and row r + 1 as the lower one, so a grid with its lowest row first would give every
    // coefficient the opposite sign.
    results.impedance = flip_rows(results.smoothed_impedance);
    results.velocity = flip_rows(velocity);
    results.density = flip_rows(density);
    results.reflectivity = compute_reflectivity(results.impedance);
    // With the default parameters dt = 30 / 3000 = 0.01 s and t0 = 2 / 20 = 0.1 s, so the shift is
    // 10 samples.
    const WaveletTiming timing = compute_wavelet_timing(params.DZ, params.wavelet_vel, params.f0);
    // One sample per grid row, because convolve_columns indexes the wavelet up to the row count of
    // the reflectivity.
    const std::vector<double> wavelet = ricker_wavelet(geometry.nz, timing.dt, timing.t0, params.f0);
    results.convolved = convolve_columns(results.reflectivity, wavelet, timing.shift);
    times.convolution = seconds_since(start);
    return results;
}

// Writes a text matrix; false (and the path with the reason on err) when it could not be written.
bool write_text_output(const std::string& path, const Grid<double>& grid, std::ostream& err) {
    std::string failure;
    try {
        // A failed allocation is turned into an ordinary message for this file, so the caller can
        // still go on to the remaining outputs.
        failure = write_text_grid(path, grid);
    } catch (const std::bad_alloc&) {
        failure = path + ": out of memory while writing";
    }
    if (!failure.empty()) {
        err << failure << '\n';
    }
    return failure.empty();
}

// Writes a binary grid and its dimension file; prints every file that could not be written on err.
bool write_binary_output(const std::string& root, ResultGrid which, const Grid<double>& grid, std::ostream& err) {
    const std::string failures = write_float_grid(result_grid_path(root, which), result_dims_path(root, which), grid);
    if (!failures.empty()) {
        err << failures << '\n';
    }
    return failures.empty();
}

// Writes every output in order; false when any could not be written.
bool write_outputs(const std::string& root, const GriddingResults& r, std::ostream& err) {
    // The grids are held by reference, so the table copies none of them; its order is also the
    // order in which the text files are checked and written.
    const struct {
        TextMatrix matrix;
        const Grid<double>& grid;
    } text_outputs[] = {
        {TextMatrix::raw_impedance, r.raw_impedance}, {TextMatrix::smoothed_impedance, r.smoothed_impedance},
        {TextMatrix::impedance, r.impedance},         {TextMatrix::velocity, r.velocity},
        {TextMatrix::reflectivity, r.reflectivity},   {TextMatrix::convolved, r.convolved},
    };
    // A grid that is not finite fails the run before any output is replaced. The impedance and the
    // convolved reflectivity are also written as 32-bit floats, the density only so.
    std::vector<NamedGrid> checked;
    for (const auto& output : text_outputs) {
        const bool as_floats = output.matrix == TextMatrix::impedance || output.matrix == TextMatrix::convolved;
        checked.push_back({text_matrix_name(output.matrix), &output.grid, as_floats});
    }
    // Density has no entry in the text table, so it is added by hand; without this line its binary
    // file would be written unchecked.
    checked.push_back({result_grid_files(ResultGrid::gridded_density).binary, &r.density, true});
    const std::string not_finite = check_output_grids(checked);
    if (!not_finite.empty()) {
        err << not_finite << '\n';
        return false;
    }
    bool ok = true;
    // The &= evaluates its right side even when ok is already false, so one failed file does not
    // stop the others and each failure gets its own message. A short-circuiting && would skip the
    // rest.
    for (const auto& output : text_outputs) {
        ok &= write_text_output(text_matrix_path(root, output.matrix), output.grid, err);
    }
    ok &= write_binary_output(root, ResultGrid::gridded_impedance, r.impedance, err);
    // The binary reflectivity file receives the convolved grid; the bare coefficients go only to
    // their text matrix.
    ok &= write_binary_output(root, ResultGrid::gridded_reflectivity, r.convolved, err);
    ok &= write_binary_output(root, ResultGrid::gridded_density, r.density, err);
    return ok;
}

std::string times_line(const PhaseTimes& t) {
    const struct {
        const char* name;
        double seconds;
    } phases[] = {{"loading", t.loading},   {"rasterising", t.rasterising}, {"median", t.median},
                  {"gaussian", t.gaussian}, {"convolution", t.convolution}, {"writing", t.writing}};
    std::string line = "Times (s):";
    for (const auto& phase : phases) {
        // The heading "Times (s):" is exactly 10 characters long, so the first phase gets a plain
        // space and later ones a comma. If the heading changes, this number must change with it.
        line += line.size() > 10 ? ", " : " ";
        line += phase.name;
        line += ' ';
        append_fixed(line, phase.seconds, 3);
    }
    return line + '\n';
}

// The whole run; exceptions other than a failed allocation do not arise.
int run_gridding(const std::string& root, std::ostream& out, std::ostream& err, PhaseTimes* times_out,
                 const ModelExtents* frame) {
    PhaseTimes times;
    Clock::time_point start = Clock::now();
    GriddingParams params;
    std::string open_error;
    const std::string params_path = processing_path(root, kSeismicParametersName);
    std::set<std::string> keys_found;
    // Not fatal: a failed read leaves params at the defaults and the run carries on with them.
    if (!read_gridding_params(params_path, params, &open_error, &keys_found)) {
        err << "Warning: could not open seisparams.txt, using defaults: " << open_error << '\n';
    }
    // Runs on defaults and file values alike, and before the log, so a refused parameter set is
    // not listed as the one in use.
    const std::string bad_parameter = check_gridding_params(params, params_path);
    if (!bad_parameter.empty()) {
        err << bad_parameter << '\n';
        return 1;
    }
    out << gridding_parameter_log(params, keys_found, params_path);
    ElementTable elements;
    const std::string elements_path = processing_path(root, kElementModelName);
    std::string refusal;
    if (!read_element_table(elements_path, elements, &open_error, &refusal)) {
        if (!open_error.empty()) {
            err << "Error opening modeltoseismic.txt: " << open_error << '\n';
        }
        if (!refusal.empty()) {
            err << "Error: " << refusal << '\n';
        }
        err << "Failed to load valid element data.\n";
        return 1;
    }
    // grid_element_table relies on elements and parameters that have already been checked, so both
    // checks must stay ahead of it.
    const std::string bad_element = check_element_values(elements, elements_path);
    if (!bad_element.empty()) {
        err << bad_element << '\n';
        return 1;
    }
    // Covers everything since the parameter file was opened, including the checks of parameters
    // and elements.
    times.loading = seconds_since(start);
    out << "Loaded " << std::to_string(elements.count) << " elements\n";

    GriddingResults results;
    // Fills the rasterising, median, gaussian and convolution times through the pointer; a refusal
    // here ends the run before any output file is touched.
    const std::string grid_error = grid_element_table(elements, params, results, &out, &times, frame);
    if (!grid_error.empty()) {
        err << grid_error << '\n';
        return 1;
    }

    start = Clock::now();
    const bool written = write_outputs(root, results, err);
    times.writing = seconds_since(start);
    // Printed even when an output failed, so a run that ends with status 1 at this stage still
    // reports its times.
    out << times_line(times);
    // Reached only when the grids were built; the earlier returns leave the caller's times as they
    // were.
    if (times_out != nullptr) {
        *times_out = times;
    }
    return written ? 0 : 1;
}

} // namespace

std::string grid_element_table(const ElementTable& elements, const GriddingParams& params, GriddingResults& results,
                               std::ostream* out, PhaseTimes* times, const ModelExtents* frame) {
    PhaseTimes own_times;
    // Binding to a local when no times are wanted spares build_grids and smooth_grid a null test.
    PhaseTimes& t = times != nullptr ? *times : own_times;
    const ModelExtents extents = compute_model_extents(elements);
    // A given frame changes only the geometry; the column envelopes are still computed from the
    // elements' own extents.
    GridGeometry geometry = compute_grid_geometry(frame != nullptr ? *frame : extents, params.DX, params.DZ);
    // Has to come before build_grids, so that an oversized grid is refused by its dimensions
    // before its memory is requested.
    const std::string bad_size = check_grid_size(geometry, physical_memory_bytes());
    if (!bad_size.empty()) {
        return bad_size;
    }
    if (out != nullptr) {
        *out << "Grid: " << std::to_string(geometry.nz) << " rows (nz) x " << std::to_string(geometry.nx)
             << " columns (nx), cells " << general_text(params.DX) << " m x " << general_text(params.DZ) << " m\n";
        // Flushed so that the grid size is visible while the long computation runs.
        out->flush();
    }
    try {
        // The assignment happens only after build_grids has returned, so an exception inside it
        // leaves the caller's results as they were.
        results = build_grids(elements, geometry, extents, params, t);
    } catch (const std::bad_alloc&) {
        return "Error: out of memory for the grids of " + std::to_string(geometry.nz) + " rows x " +
               std::to_string(geometry.nx) + " columns";
    }
    results.xmin = geometry.xmin;
    results.ytop = geometry.ytop;
    return "";
}

int run_rastermodel(const std::string& root, std::ostream& out, std::ostream& err, PhaseTimes* times_out,
                    const ModelExtents* frame) {
    try {
        // A failed allocation while building grids or writing a text matrix is already reported
        // closer to its cause; this handler takes those from the other steps, such as reading the
        // files.
        return run_gridding(root, out, err, times_out, frame);
    } catch (const std::bad_alloc&) {
        err << "Error: out of memory\n";
        return 1;
    }
}

} // namespace tessik
