// The lines in which each stage logs the parameter values it works with, and their reading back.
//
// A stage prints one line per key it uses, before it starts:
//   "parameter nt = 700 (default of depthmig)"
//   "parameter DX = 12.5 (from ./seismicprocessing/seisparams.txt)"
// The value is the shortest text that reads back as the same double, so that the viewer can take
// the values a run used from the stages' logs.
#pragma once

#include <string>
#include <vector>

#include "exchange/seismic_parameters.h"

namespace tessik {

// Where a stage's value of a key came from.
enum class ParameterSource { file, default_value };

// "parameter <key> = <value> (from <path>)" or "... (default of <program>)", with a line feed.
std::string parameter_log_line(const char* key, double value, ParameterSource source, const std::string& path,
                               const char* program);

// The same line for a key whose value is a word ("parameter lateral_fft = exact (default of depthmig)").
std::string parameter_log_line(const char* key, const std::string& value_text, ParameterSource source,
                               const std::string& path, const char* program);

// The shortest C-locale text of value that strtod reads back as value ("%.15g" to "%.17g").
std::string exact_number_text(double value);

// Applies each "parameter <key> = <value> (...)" line of a stage's log to params, by the viewer's
// reading of a parameter line (keys outside the parameter file's 17 are passed over). Returns the
// number of parameter lines found.
int apply_parameter_log(SeismicParameters& params, const std::string& log_text);

// The warning of a stage whose parameter file could not be read: "Warning: <failure>; using the
// defaults of <program> for every key", with a line feed.
std::string unread_parameters_warning(const std::string& failure, const char* program);

// The PSF imaging's log opens with one line, then gives its resolution figures one a line, and
// closes with a line that starts with this text once its outputs are written.
inline constexpr const char* kPsfClosingLine = "PSF imaging complete";

// The resolution figures of a PSF imaging log (the lines between its first and its closing line,
// without line ends); none when the log does not close so (the imaging failed or is still running).
std::vector<std::string> psf_logged_figures(const std::string& log_text);

} // namespace tessik
