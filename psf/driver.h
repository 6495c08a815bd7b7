// The PSF imaging program's driver: inputs, the image, the PSF, the resolution figures and the files.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "exchange/grid.h"
#include "psf/parameters.h"
#include "psf/psf_filter.h"

namespace tessik {

// What the program writes.
struct PsfResults {
    Grid<double> image;        // velocity rows x columns, normalised like the migrated image
    Grid<double> psf;          // centred PSF of the median velocity, odd sizes, peak 1
    ResolutionFigures figures; // at the median velocity
};

// Bytes of the largest arrays the imaging holds at one time for an nz x nx section on threads.
long double psf_working_bytes(const PsfParameters& params, uint64_t nz, uint64_t nx, int threads);

// Throws std::length_error with the byte count when those arrays exceed the machine's memory.
void check_psf_working_size(const PsfParameters& params, uint64_t nz, uint64_t nx, int threads);

// The image of the impedance's reflectivity (3 x 3 median filter, then vertical differences, as
// the migration program derives it), the PSF and the figures, for checked parameters.
PsfResults run_psf_stages(const PsfParameters& params, const Grid<double>& velocity, const Grid<double>& impedance);

// Writes psf_image_dim.txt, psf_dim.txt, psf_image.bin and psf.bin below root/seismicprocessing/,
// each replaced whole; returns "<path>: <reason>" for each file not written (a grid that is not
// finite is named and nothing is written).
std::vector<std::string> write_psf_outputs(const PsfResults& results, const std::string& root);

// The whole program in the working directory root: returns the exit code (0 or 1). Progress and
// the resolution figures go to out, errors to err.
int run_psfimage(const std::string& root, std::ostream& out, std::ostream& err);

} // namespace tessik
