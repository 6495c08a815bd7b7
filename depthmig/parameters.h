// The migration program's parameters: the key = value reader, the conversions and the checks.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "depthmig/wave_geometry.h"

namespace tessik {

// Trimmed key text to trimmed value text, case-sensitive; a later line replaces an earlier one.
using ParameterMap = std::map<std::string, std::string>;

// The values the migration takes from the parameter file, with its own defaults for absent keys.
struct MigrationParameters {
    double DX = 15.0;                // trace spacing, m
    double DZ = 15.0;                // depth step, m
    double V = 3000.0;               // horizontal correlation length of the velocity error, cells
    double AP = 90.0;                // vertical correlation length of the velocity error, cells
    double f0 = 20.0;                // dominant frequency, Hz
    int32_t n_ref = 5;               // reference velocities per depth step
    int32_t pad_x = 150;             // padding traces on each side
    int32_t nt = 700;                // time samples of the stack
    double noise_db = 20.0;          // SNR of the velocity error, dB
    bool add_noise = true;           // perturb the migration velocity
    double noise_db2 = 20.0;         // SNR of the ambient noise, dB
    bool add_noise2 = true;          // add ambient noise to the stack
    double DT = 0.004;               // time sampling interval, s
    int32_t model_n_ref = 1;         // reference velocities of the modelling (1: split-step)
    bool smooth_lateral_fft = false; // lateral_fft = smooth
};

// Removes leading and trailing space, tab, carriage return and line feed.
std::string trim_blanks(const std::string& text);

// Reads key = value lines; blank lines, "#" lines and lines without "=" are skipped.
// A file that cannot be read, or is no regular file of at most kMaxParameterFileBytes, gives an
// empty map, and *failure (when given) receives "<path>: <reason>" ("" after a read).
ParameterMap read_key_values(const std::string& path, std::string* failure = nullptr);

// The same reading of the text of a parameter file.
ParameterMap key_values_of_text(const std::string& text);

// True for "true", "1", "1.00", "t", "yes" and "y" in any letter case.
bool parse_flag(const std::string& text);

// Leading number of text in the C locale; throws std::invalid_argument("invalid stod argument")
// or std::out_of_range("stod argument out of range").
double convert_double(const std::string& text);

// Leading base-10 integer of text as a 32-bit signed value; throws "invalid stoi argument" or
// "stoi argument out of range".
int32_t convert_int(const std::string& text);

// The value of key converted by convert_double or convert_int, or fallback when the map lacks it.
double take_double(const ParameterMap& map, const char* key, double fallback);
int32_t take_int(const ParameterMap& map, const char* key, int32_t fallback);

// Takes every used key from the map in a fixed order (defaults for absent keys); conversion
// errors propagate. pad_vel and pad_dens are converted and discarded.
MigrationParameters take_migration_parameters(const ParameterMap& map);

// Lowest signal-to-noise ratio of the noise stages, dB.
inline constexpr double kLowestNoiseRatioDb = -200.0;

// Throws std::invalid_argument naming the first value the stages cannot work with
// (nt below 1, DT, DX or DZ not positive, DZ beyond the float range, pad_x negative, a value that
// is not finite, a ratio of added noise below kLowestNoiseRatioDb).
void check_migration_parameters(const MigrationParameters& params);

// The values that the stages trust, taken once after check_migration_parameters: fewer than one
// reference velocity means one (the row minimum), so n_ref becomes at least 1; pad_x, already
// refused when negative, is unchanged.
void normalise_migration_parameters(MigrationParameters& params);

// Two-way time, s, of the slowest column of the velocity grid from the surface to the bottom of its
// last row: max over columns of the sum of 2 DZ / v.
double deepest_two_way_time(const double* velocity, std::size_t rows, std::size_t cols, double DZ);

// Throws std::invalid_argument when the deepest two-way time exceeds the record (nt DT): later
// reflections would wrap round to early times; the message names the nt that would hold it.
void check_record_length(const MigrationParameters& params, double deepest_time);

// The sampling and padding of the modelling and the migration for nx traces: with lateral_fft =
// smooth, extra_x rounds nx + 2 pad_x up to smooth_fft_width.
WaveGeometry wave_geometry(const MigrationParameters& params, std::size_t nx = 0);

// The depthmig log line of the lateral transform width for nx traces.
std::string lateral_width_line(const MigrationParameters& params, std::size_t nx);

// One log line per key the stages use ("parameter <key> = <value> (from <path>)" or "(default of
// depthmig)"), with the values of p (checked and normalised) and their source in map.
std::string migration_parameter_log(const MigrationParameters& p, const ParameterMap& map, const std::string& path);

} // namespace tessik
