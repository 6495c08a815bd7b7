// The one table of accepted parameter values, its messages and the finite-grid check.
#include "exchange/parameter_ranges.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <limits>

#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "exchange/text_util.h"

namespace tessik {

namespace {

// Velocities (m/s) and densities (kg/m3) multiply into impedances; with both at most 1e5 an
// impedance stays below 1e10, far inside the single-precision range of the binary grids, and
// their ratios (reflection coefficients, slownesses) stay finite.
constexpr double kLowestVelocity = 0.01;
constexpr double kHighestVelocity = 1.0e5;
constexpr double kLowestDensity = 0.001;
constexpr double kHighestDensity = 1.0e5;

// Shared by the rows of pad_vel, bottom_vel, wavelet_vel and velocity; range_refusal puts it in
// parentheses at the end of the message.
const char* const kVelocityWhy =
    "a velocity must be positive, and at most 1e5 m/s so that impedances and slownesses stay finite";
const char* const kDensityWhy = "a density must be positive, and at most 1e5 kg/m3 so that impedances stay finite";

} // namespace

// The table is built on the first call and lives until the program ends, so references to it and
// pointers into it stay valid. Nothing changes it afterwards. A key must be listed once only,
// because the look-up stops at the first match.
const std::vector<ParameterRange>& parameter_ranges() {
    static const std::vector<ParameterRange> ranges = {
        {"DX", 0.001, 1.0e5, false, "m",
         "the cell width divides the section into columns and the wavenumbers of the transforms; "
         "outside 1 mm to 100 km they leave the single-precision range"},
        {"DZ", 0.001, 1.0e5, false, "m",
         "the depth step sets the rows and multiplies the single-precision phases of every depth step"},
        {"V", 0.0, 1.0e4, false, "cells",
         "a correlation length longer than any grid only costs filter time; 0 means no correlation"},
        {"AP", 0.0, 1.0e4, false, "cells",
         "a correlation length longer than any grid only costs filter time; 0 means no correlation"},
        {"f0", 0.01, 1.0e4, false, "Hz",
         "the Ricker wavelet's argument (pi f0 t)^2 and its delay 2 / f0 must stay finite"},
        {"n_ref", 1.0, 1000.0, true, "",
         "each reference velocity costs one more transform per depth step; at least one is needed"},
        {"pad_x", 0.0, 1.0e5, true, "", "the padded traces are transformed at every depth step and time sample"},
        {"nt", 1.0, 1.0e6, true, "", "the stack holds nt samples per padded trace"},
        {"noise_db", -200.0, 1000.0, false, "dB", "below -200 dB the noise overflows the single-precision transforms"},
        {"noise_db2", -200.0, 1000.0, false, "dB", "below -200 dB the noise overflows the single-precision transforms"},
        {"pad_vel", kLowestVelocity, kHighestVelocity, false, "m/s", kVelocityWhy},
        {"pad_dens", kLowestDensity, kHighestDensity, false, "kg/m3", kDensityWhy},
        {"bottom_vel", kLowestVelocity, kHighestVelocity, false, "m/s", kVelocityWhy},
        {"bottom_dens", kLowestDensity, kHighestDensity, false, "kg/m3", kDensityWhy},
        {"DT", 1.0e-6, 10.0, false, "s",
         "the wavelet holds 0.1 s of samples at DT, and DT divides the frequencies of the transforms"},
        {"psf_max_dip", 0.1, 90.0, false, "degrees", "the steepest dip the survey illuminates; 90 lights every dip"},
        {"psf_dip_taper", 0.0, 45.0, false, "degrees", "the cosine taper beyond the steepest dip; 0 cuts it sharply"},
        {"psf_incidence", 0.0, 80.0, false, "degrees",
         "the wavelet stretches by 1 / cos(incidence), beyond 80 degrees more than the grids hold"},
        {"psf_n_vel", 1.0, 100.0, true, "", "each reference velocity costs one more transform of the section"},
        {"psf_line_start", -1.0e7, 1.0e7, false, "m", "the survey line's ends lie within 10000 km of the section"},
        {"psf_line_end", -1.0e7, 1.0e7, false, "m", "the survey line's ends lie within 10000 km of the section"},
        {"model_n_ref", 1.0, 1000.0, true, "",
         "each reference velocity of the modelling costs one more transform per depth step; 1 is split-step"},
        {"wavelet_vel", kLowestVelocity, kHighestVelocity, false, "m/s", kVelocityWhy},
        {"velocity", kLowestVelocity, kHighestVelocity, false, "m/s", kVelocityWhy},
        {"density", kLowestDensity, kHighestDensity, false, "kg/m3", kDensityWhy},
    };
    return ranges;
}

// Scans the table for an exact, case-sensitive match: "DX" is found, "dx" is not. The pointer
// refers to the static table, so callers neither free it nor outlive it.
const ParameterRange* find_parameter_range(const std::string& key) {
    for (const ParameterRange& range : parameter_ranges()) {
        if (key == range.key) {
            return &range;
        }
    }
    return nullptr;
}

bool value_in_range(const ParameterRange& range, double value) {
    // An integer key is judged by the value it has after truncation. For n_ref (1 to 1000), 1000.9
    // becomes 1000 and passes, while 0.9 becomes 0 and fails; for pad_x, -0.5 becomes zero and
    // passes.
    const double used = range.integer && std::isfinite(value) ? std::trunc(value) : value;
    // Both comparisons are false for NaN, and the finite bounds shut out the infinities, so no
    // separate test is needed.
    return used >= range.lowest && used <= range.highest;
}

std::string range_refusal(const ParameterRange& range, const std::string& where, const std::string& text) {
    // Empty text is replaced by "(no number)", so that the message does not show a gap after the
    // equals sign.
    std::string message = where + ": " + range.key + " = " + (text.empty() ? std::string("(no number)") : text) +
                          " is refused: " + range.key + " must be " + (range.integer ? "a whole number" : "a number") +
                          " from " + general_text(range.lowest) + " to " + general_text(range.highest);
    // Counts such as nt have an empty unit, and the message then goes straight on to the reason.
    if (range.unit[0] != '\0') {
        message += std::string(" ") + range.unit;
    }
    return message + " (" + range.why + ")";
}

std::string check_parameter_value(const std::string& where, const std::string& key, double value,
                                  const std::string& text) {
    const ParameterRange* range = find_parameter_range(key);
    // A key without a range passes with whatever value it has, NaN included; this function does
    // not report unknown keys.
    if (range == nullptr || value_in_range(*range, value)) {
        return std::string();
    }
    return range_refusal(*range, where, text);
}

std::string check_parameter_text(const std::string& where, const std::string& key, const std::string& text) {
    const std::string stripped = trim_text(text);
    const char* end = nullptr;
    const double value = parse_c_double(stripped.c_str(), &end);
    // Here "whole" means that the number takes up the entire stripped text, not that it is an
    // integer. "12.5" ends at the terminator and passes, while "12.5abc" leaves characters over
    // and is refused, even though its leading number would lie in range.
    const bool whole_number = !stripped.empty() && end == stripped.c_str() + stripped.size();
    const ParameterRange* range = find_parameter_range(key);
    // Text that is no number is refused even for a key without a range; having no table row only
    // changes the wording, since there are no bounds to quote.
    if (!whole_number) {
        if (range != nullptr) {
            return range_refusal(*range, where, stripped);
        }
        return where + ": " + key + " = " + stripped + " is refused: it is not a number";
    }
    return check_parameter_value(where, key, value, stripped);
}

std::string check_parameter_word(const std::string& where, const std::string& key, const std::string& text) {
    // Every key but lateral_fft passes unchecked. The word is compared as it stands, so "Exact" or
    // a word with blanks around it is refused.
    if (key != "lateral_fft" || text == kLateralFftExact || text == kLateralFftSmooth) {
        return std::string();
    }
    return where + ": " + key + " = " + (text.empty() ? std::string("(no word)") : text) + " is refused: " + key +
           " must be " + kLateralFftExact + " or " + kLateralFftSmooth +
           " (smooth rounds the padded width up to a length whose factors are 2, 3, 5 and 7)";
}

std::string find_parameter_text(const std::string& path, const std::string& key) {
    std::string text;
    read_regular_file(path, kMaxParameterFileBytes, text);
    std::istringstream in(text);
    std::string found;
    std::string line;
    std::string line_key;
    std::string line_value;
    while (std::getline(in, line)) {
        if (split_key_value(line, line_key, line_value) && line_key == key) {
            // There is no early exit: a later line with the same key overwrites the earlier one,
            // so with "nt = 500" followed by "nt = 700" the result is "700". The comparison is
            // with the key that split_key_value delivers.
            found = line_value;
        }
    }
    return found;
}

std::string check_finite_grid(const std::string& name, GridView<double> grid, bool single_precision) {
    const double* values = grid.values;
    const std::size_t cols = grid.cols;
    // The limit follows the type the grid will be stored in: 1e39 is an ordinary double but
    // exceeds the largest float, about 3.4e38, so it is refused only when single_precision is set.
    const double largest =
        single_precision ? double(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
    const std::size_t count = grid.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Written as a negated "at most" because NaN fails every comparison; a plain "greater
        // than" would let it through. The infinities exceed either limit.
        if (!(std::fabs(values[i]) <= largest)) {
            // Stops at the first offending value in row-major order. With 4 columns, index 9 is
            // reported as row 2, column 1. The single-precision wording is added only when the
            // value itself is finite and merely too large for a float.
            return name + ": the value " + general_text(values[i]) + " at row " + std::to_string(i / cols) +
                   ", column " + std::to_string(i % cols) + " (counted from 0 at the top left) is not finite" +
                   (std::isfinite(values[i]) ? std::string(" as a single-precision float") : std::string()) +
                   "; the grid is not written";
        }
    }
    return std::string();
}

// Divides by 20, not 10, because the ratio is one of powers while the error is an amplitude: 0 dB
// gives 100 %, 40 dB gives 1 %.
double velocity_error_rms_percent(double noise_db) { return 100.0 * std::pow(10.0, -noise_db / 20.0); }

std::string velocity_error_warning(double noise_db) {
    const double percent = velocity_error_rms_percent(noise_db);
    // An error of exactly the limit gives no warning, and neither does a NaN.
    if (!(percent > kVelocityErrorWarnPercent)) {
        return "";
    }
    char text[240];
    const ScopedCNumericLocale c_numbers;
    // The suggested value is the limit turned back into dB and rounded up to a whole number: 20
    // log10(100 / 25) is about 12.04, so 13 dB is named, which means about 22 % and stays under
    // the limit. Rounding down to 12 dB would give just over 25 % and warn again.
    std::snprintf(text, sizeof text,
                  "Velocity error: %g dB is an RMS error of %.0f %% of the velocity; above %.0f %% the migrated "
                  "reflectors fade (use %g dB or more; %g dB is %.0f %%).",
                  noise_db, percent, kVelocityErrorWarnPercent,
                  std::ceil(20.0 * std::log10(100.0 / kVelocityErrorWarnPercent)), kVelocityErrorStartDb,
                  velocity_error_rms_percent(kVelocityErrorStartDb));
    return text;
}

} // namespace tessik
