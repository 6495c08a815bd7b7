// The PSF imaging program's parameters: the keys it takes from the parameter file and their checks.
#pragma once

#include <cstdint>
#include <string>

#include "depthmig/parameters.h"

namespace tessik {

// The values the PSF imaging takes from the parameter file; absent keys keep these defaults
// (DX, DZ and f0 the migration program's, so both routes image the same grids alike).
struct PsfParameters {
    double DX = 15.0;        // trace spacing, m
    double DZ = 15.0;        // depth step, m
    double f0 = 20.0;        // peak frequency of the Ricker wavelet, Hz
    double max_dip = 45.0;   // psf_max_dip: steepest illuminated dip, degrees
    double dip_taper = 5.0;  // psf_dip_taper: cosine taper beyond the steepest dip, degrees
    double incidence = 0.0;  // psf_incidence: incidence (half-opening) angle, degrees
    int32_t n_vel = 5;       // psf_n_vel: reference velocities spanning the grid's range
    bool has_line = false;   // a survey line is given (psf_line_start and psf_line_end)
    double line_start = 0.0; // psf_line_start: left end of the survey line at the surface, m
    double line_end = 0.0;   // psf_line_end: right end, m
};

// Takes DX, DZ, f0 and the psf_ keys from the map (defaults for absent keys); conversion errors
// propagate as in the migration program ("invalid stod argument", ...).
PsfParameters take_psf_parameters(const ParameterMap& map);

// Throws std::invalid_argument with the range table's refusal of the first key outside its range
// (naming path, the key and its text in map), or when only one end of the survey line is given or
// its start is not left of its end.
void check_psf_parameters(const PsfParameters& params, const ParameterMap& map, const std::string& path);

} // namespace tessik
