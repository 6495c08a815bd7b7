// Driver: parameters, input checks, the PSF image and the PSF, the figures, the files, exit codes.
#include "psf/driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <stdexcept>

#include <omp.h>

#include "depthmig/conditioning.h"
#include "depthmig/driver.h"
#include "depthmig/text_grid.h"
#include "exchange/grid_files.h"
#include "exchange/parameter_log.h"
#include "exchange/parameter_ranges.h"
#include "exchange/result_files.h"
#include "exchange/seismic_parameters.h"
#include "exchange/text_util.h"

namespace tessik {

namespace {

using Clock = std::chrono::steady_clock;

// Odd size of at most n + 1 cells, so that the PSF has a middle cell.
std::size_t odd_size(std::size_t n) { return 2 * (n / 2) + 1; }

} // namespace

long double psf_working_bytes(const PsfParameters& p, uint64_t nz, uint64_t nx, int threads) {
    // The half spectrum of the section padded to twice its size holds about 2 nz nx wavenumbers:
    // the spectrum (complex floats), |k| and the cone's weight (and the dips with a line) in
    // doubles, and for each image made side by side a filtered copy, the response and the image;
    // per cell the inputs, the reflectivity and the image (and with a line the lit dips).
    const long double half = 2.0L * (long double)nz * (long double)nx;
    const long double cells = (long double)nz * (long double)nx;
    const long double team = std::max(threads, 1);
    return half * (8.0L + 8.0L * (p.has_line ? 3.0L : 2.0L)) + team * (half * 12.0L + cells * 8.0L) +
           cells * 8.0L * (4.0L + (p.has_line ? 2.0L : 0.0L));
}

void check_psf_working_size(const PsfParameters& p, uint64_t nz, uint64_t nx, int threads) {
    const long double bytes = psf_working_bytes(p, nz, nx, threads);
    if (bytes > machine_memory_bytes()) {
        char text[200];
        std::snprintf(text, sizeof text, "the transforms of %llu x %llu cells need %.0Lf bytes, more than the memory",
                      static_cast<unsigned long long>(nz), static_cast<unsigned long long>(nx), bytes);
        throw std::length_error(text);
    }
}

PsfResults run_psf_stages(const PsfParameters& p, const Grid<double>& velocity, const Grid<double>& impedance) {
    PsfResults r;
    const Grid<double> reflectivity = migration_reflectivity(median_filter_3x3(impedance));
    r.image = psf_image(reflectivity, velocity, p);
    normalise_image(r.image);
    const double v = median_value(velocity);
    r.psf = centred_psf(odd_size(velocity.rows), odd_size(velocity.cols), v, p);
    r.figures = resolution_figures(v, p);
    return r;
}

std::vector<std::string> write_psf_outputs(const PsfResults& r, const std::string& root) {
    return write_result_outputs(root, {{ResultGrid::psf_image, &r.image}, {ResultGrid::psf, &r.psf}},
                                {{ResultGrid::psf_image, &r.image}, {ResultGrid::psf, &r.psf}});
}

int run_psfimage(const std::string& root, std::ostream& out, std::ostream& err) {
    return run_reporting_errors(err, [&] {
        const auto start = Clock::now();
        out << "PSF imaging running (pocketfft double precision / OpenMP, max threads = " << omp_get_max_threads()
            << ")..." << std::endl;
        const std::string params_path = processing_path(root, kSeismicParametersName);
        const ParameterMap params_map = read_key_values(params_path);
        const PsfParameters params = take_psf_parameters(params_map);
        check_psf_parameters(params, params_map, params_path);
        const Grid<double> velocity = load_text_grid(text_matrix_path(root, TextMatrix::velocity));
        const Grid<double> impedance = load_text_grid(text_matrix_path(root, TextMatrix::impedance));
        if (velocity.rows == 0 || impedance.rows == 0) {
            err << "Error: Could not load velocity.txt or impedance.txt" << std::endl;
            return 1;
        }
        check_input_grids(velocity, impedance);
        check_psf_working_size(params, velocity.rows, velocity.cols, std::max(omp_get_max_threads(), 1));
        const PsfResults results = run_psf_stages(params, velocity, impedance);
        for (const std::string& line : resolution_lines(results.figures, params)) {
            out << line << std::endl;
        }
        const std::vector<std::string> failures = write_psf_outputs(results, root);
        if (!failures.empty()) {
            for (const std::string& failure : failures) {
                err << "Error: " << failure << std::endl;
            }
            return 1;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        out << kPsfClosingLine << " in " << general_text(seconds) << " s." << std::endl;
        return 0;
    });
}

} // namespace tessik
