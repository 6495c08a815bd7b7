// The accepted range of every parameter value, shared by the two processing programs and the
// viewer's parameters dialog, and the checks that the grids a program writes are finite.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "exchange/grid.h"

namespace tessik {

// One key's accepted values: a number from lowest to highest, both included.
struct ParameterRange {
    const char* key;  // key of the parameter file ("velocity" and "density": element columns)
    double lowest;    // smallest accepted value
    double highest;   // largest accepted value
    bool integer;     // the value is truncated to an integer before it is used
    const char* unit; // unit of the bounds, "" for counts
    const char* why;  // why values outside the range are refused
};

// Every range, in the order of the parameter file (the psf_ keys last), then wavelet_vel, velocity
// and density.
const std::vector<ParameterRange>& parameter_ranges();

// The range of key, or nullptr for a key without one (a flag or an unknown key).
const ParameterRange* find_parameter_range(const std::string& key);

// True when value lies in the range (false for NaN and the infinities).
bool value_in_range(const ParameterRange& range, double value);

// The refusal message: "<where>: <key> = <text> is refused: <key> must be ... (<why>)".
// where names the file (or the dialog field's place), text is what was found there.
std::string range_refusal(const ParameterRange& range, const std::string& where, const std::string& text);

// "" when value is accepted for key (or key has no range), else range_refusal(where, text).
[[nodiscard]] std::string check_parameter_value(const std::string& where, const std::string& key, double value,
                                                const std::string& text);

// For a dialog field: "" when all of text (blanks around it allowed) is one C-locale number that
// check_parameter_value accepts; else a message naming where, the key and the text.
[[nodiscard]] std::string check_parameter_text(const std::string& where, const std::string& key,
                                               const std::string& text);

// The words the lateral_fft key accepts: exact (the padded width as it is) and smooth (rounded up to
// the next length whose prime factors are 2, 3, 5 and 7).
inline constexpr const char* kLateralFftExact = "exact";
inline constexpr const char* kLateralFftSmooth = "smooth";

// "" when text is one of the words of key (lateral_fft), else "<where>: <key> = <text> is refused:
// <key> must be exact or smooth (...)"; "" for a key without words.
[[nodiscard]] std::string check_parameter_word(const std::string& where, const std::string& key,
                                               const std::string& text);

// The value text of the last "key = value" line of a parameter file (blanks stripped), for
// messages; "" when the file has no such line or cannot be read.
std::string find_parameter_text(const std::string& path, const std::string& key);

// "" when every value is finite (and, for a grid written as single-precision floats, inside the
// float range), else "<name>: the value <v> at row r, column c (counted from 0 at the top left)
// is not finite; the grid is not written".
[[nodiscard]] std::string check_finite_grid(const std::string& name, GridView<double> grid,
                                            bool single_precision = false);

// Limits on what an input file decides about memory: the cells of a grid read from a text matrix
// or from a binary grid of a dimension file's size (2^28, the most the viewer displays; 1 GiB of
// floats), and the elements of an element model file.
inline constexpr std::size_t kMaxGridCells = std::size_t(1) << 28;
inline constexpr std::size_t kMaxElements = std::size_t(1) << 25;

// The structured velocity error given as a signal-to-noise ratio of mean powers in dB is an RMS
// error of 100 * 10^(-dB / 20) per cent of the RMS velocity (6 dB: 50 %, 20 dB: 10 %).
double velocity_error_rms_percent(double noise_db);

// Above this RMS velocity error, per cent, the migrated reflectors fade; the viewer and depthmig
// warn.
inline constexpr double kVelocityErrorWarnPercent = 25.0;

// The velocity error's SNR the parameters dialog starts at when the parameter file has none of its
// own, dB: an RMS error of 5 %, a realistic migration velocity error. (At 10 % the start-up
// example's migrated image keeps a correlation of about 0.4 with the error-free one, at 5 % 0.7.)
inline constexpr double kVelocityErrorStartDb = 26.0;

// "" when the error of noise_db is at most kVelocityErrorWarnPercent, else a warning that names the
// dB value, the RMS per cent it means and a value to use.
std::string velocity_error_warning(double noise_db);

} // namespace tessik
