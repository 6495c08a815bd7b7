// Accepted parameter ranges and the checks of the parameter file and of typed values.
#include "viewer/shell/parameter_checks.h"

#include <cmath>
#include <fstream>

#include "exchange/number_text.h"
#include "exchange/text_util.h"

namespace {

// What the processing programs accept for a key: the gridding refuses a cell size or a frequency
// that is not positive, the migration a time step that is not positive, fewer than one sample or
// reference velocity and negative padding; a padding velocity or density that is not positive
// ends in a velocity grid the migration refuses.
struct AcceptedRange {
    const char* key;
    double lowest;
    double highest;
    bool integer;     // truncated toward zero before it is used
    const char* unit;
};

const AcceptedRange kAcceptedRanges[] = {
    {"DX", 1e-3, 1e5, false, "m"},             {"DZ", 1e-3, 1e5, false, "m"},
    {"V", 0.0, 1e4, false, "cells"},           {"AP", 0.0, 1e4, false, "cells"},
    {"f0", 0.01, 1e4, false, "Hz"},            {"n_ref", 1.0, 1000.0, true, ""},
    {"pad_x", 0.0, 1e5, true, ""},             {"nt", 1.0, 1e6, true, ""},
    {"noise_db", -200.0, 1000.0, false, "dB"}, {"noise_db2", -200.0, 1000.0, false, "dB"},
    {"pad_vel", 0.01, 1e5, false, "m/s"},      {"pad_dens", 0.001, 1e5, false, "kg/m3"},
    {"bottom_vel", 0.01, 1e5, false, "m/s"},   {"bottom_dens", 0.001, 1e5, false, "kg/m3"},
    {"DT", 1e-6, 10.0, false, "s"},
};

const AcceptedRange* accepted_range(const std::string& key) {
    for (const AcceptedRange& r : kAcceptedRanges)
        if (key == r.key) return &r;
    return nullptr;
}

// A "key = value" line: false for comments, blank lines and lines without "=".
bool split_parameter_line(const std::string& line, std::string& key, std::string& value) {
    const std::string text = trim_text(line);
    const std::size_t equals = text.find('=');
    if (text.empty() || text[0] == '#' || equals == std::string::npos) return false;
    key = trim_text(text.substr(0, equals));
    value = trim_text(text.substr(equals + 1));
    return true;
}

} // namespace

std::string parameter_value_refusal(const std::string& where, const std::string& key, double value,
                                    const std::string& text) {
    const AcceptedRange* range = accepted_range(key);
    if (range == nullptr) return "";
    const double used = range->integer && std::isfinite(value) ? std::trunc(value) : value;
    if (used >= range->lowest && used <= range->highest) return "";
    return where + ": " + text + " is refused: " + key + " must be " + (range->integer ? "a whole number" : "a number") +
           " from " + general_text(range->lowest) + " to " + general_text(range->highest) +
           (range->unit[0] ? std::string(" ") + range->unit : std::string()) + ".";
}

std::string check_parameter_file(const std::string& path) {
    std::ifstream in(path);
    std::string line, key, value;
    while (std::getline(in, line)) {
        if (!split_parameter_line(line, key, value) || accepted_range(key) == nullptr) continue;
        // The last line of a key is the one the programs use.
        if (parameter_file_text(path, key) != value) continue;
        const char* end = nullptr;
        const double number = parse_c_double(value.c_str(), &end);
        const std::string where = path + ": " + key + " = " + value;
        if (value.empty() || end != value.c_str() + value.size())
            return where + " is refused: the value of " + key + " is not a number.";
        const std::string refusal = parameter_value_refusal(path, key, number, key + " = " + value);
        if (!refusal.empty()) return refusal;
    }
    return "";
}

std::string parameter_file_text(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line, k, value, found;
    while (std::getline(in, line))
        if (split_parameter_line(line, k, value) && k == key) found = value;
    return found;
}
