// The parameter file ./seismicprocessing/seisparams.txt: the viewer's record, its writer and its reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessik {

inline constexpr const char* kSeismicParametersName = "seisparams.txt"; // in seismicprocessing/
inline constexpr const char* kSeismicParametersPath = "./seismicprocessing/seisparams.txt";

// "No survey line" for psf_line_start and psf_line_end: neither key is written.
inline constexpr double kNoSurveyLine = -1.0e300;

// The 17 keys of the parameter file, in the order they are written, with the viewer's defaults.
struct SeismicParameters {
    double DX = 15.0;            // horizontal bin size: cell width and trace spacing, m
    double DZ = 15.0;            // vertical depth step, m
    double V = 3.0;              // X correlation length of the velocity error, cells
    double AP = 1.0;             // Z correlation length of the velocity error, cells
    double f0 = 25.0;            // dominant frequency of the Ricker wavelet, Hz
    int32_t n_ref = 5;           // reference velocities of the PSPI migration
    int32_t pad_x = 150;         // zero traces added left and right
    int32_t nt = 1000;           // time samples of the stack
    double noise_db = 6.0;       // SNR of the velocity error, dB
    double add_noise = 0.0;      // flag: perturb the migration velocity
    double noise_db2 = 18.0;     // SNR of the ambient noise, dB
    double add_noise2 = 0.0;     // flag: add ambient noise to the stack
    double pad_vel = 2200.0;     // overburden padding velocity, m/s
    double pad_dens = 2000.0;    // overburden padding density, kg/m3
    double bottom_vel = 2300.0;  // basement padding velocity, m/s
    double bottom_dens = 2300.0; // basement padding density, kg/m3
    float DT = 0.004f;           // time sampling interval of the stack, s
    // The PSF imaging's keys, written after the 17 only when one differs from its default.
    double psf_max_dip = 45.0;             // steepest illuminated dip, degrees
    double psf_dip_taper = 5.0;            // cosine taper beyond it, degrees
    double psf_incidence = 0.0;            // incidence (half-opening) angle, degrees
    int32_t psf_n_vel = 5;                 // reference velocities of the PSF imaging
    double psf_line_start = kNoSurveyLine; // survey line's left end, m (kNoSurveyLine: no line)
    double psf_line_end = kNoSurveyLine;   // its right end, m
    // The modelling's keys, likewise written only when not default.
    int32_t model_n_ref = 1;         // reference velocities of the modelling (1: split-step)
    bool smooth_lateral_fft = false; // lateral_fft = smooth: padded width rounded to a fast FFT length
};

// True when the PSF keys all hold their defaults (the file then holds the 17 keys alone).
bool psf_parameters_default(const SeismicParameters& params);

// Writes the header and the 17 key lines (and the PSF keys, model_n_ref and lateral_fft when not
// default) with "." as the decimal point whatever the locale.
// Returns an empty string on success, else "<path>: <reason>"; nothing is written on failure.
[[nodiscard]] std::string write_seismic_parameters(const SeismicParameters& params,
                                                   const std::string& path = kSeismicParametersPath);

// Applies every recognised line of the file to params; false when the file cannot be opened or is
// no regular file of at most kMaxParameterFileBytes (params then stays as it was, and *error, when
// given, receives "<path>: <reason>").
[[nodiscard]] bool read_seismic_parameters(SeismicParameters& params, const std::string& path = kSeismicParametersPath,
                                           std::string* error = nullptr);

// One line per key of the file that the reader does not know (a key differing from a known one
// only in case counts as unknown: the reader ignores it and the default stays):
// "<path>:<line>: unknown key \"Dz\" is ignored, the default stays (did you mean \"DZ\"?)".
// Empty when every key is known or the file cannot be read.
std::vector<std::string> unknown_parameter_keys(const std::string& path);

// The exact text that write_seismic_parameters writes.
std::string seismic_parameters_text(const SeismicParameters& params);

// Applies one line by the viewer's reading rules (comment and blank lines, " %63[^= ] = %lf").
void apply_seismic_parameter_line(SeismicParameters& params, const char* line);

} // namespace tessik
