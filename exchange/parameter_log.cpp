// Parameter lines of the stages' logs: written with exact numbers, read back by the viewer's rules.
#include "exchange/parameter_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "exchange/number_text.h"

namespace tessik {

namespace {

// Turns parameter values into log lines and recovers them from a log's text. The number overload
// of parameter_log_line goes through exact_number_text to the text overload, which builds the
// line; apply_parameter_log cuts off prefix and source and hands the rest to
// apply_seismic_parameter_line. Writer and reader share this prefix, so they change together. The
// PSF log is split into lines the same way, but keeps only its inner ones.
constexpr const char* kLinePrefix = "parameter ";

} // namespace

std::string exact_number_text(double value) {
    ScopedCNumericLocale c_numbers;
    char text[40];
    // 0.1 already reads back at 15 digits as "0.1", while 0.1 + 0.2 needs all 17:
    // "0.30000000000000004". NaN never compares equal, so it leaves the loop with the 17-digit
    // text.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

std::string parameter_log_line(const char* key, double value, ParameterSource source, const std::string& path,
                               const char* program) {
    return parameter_log_line(key, exact_number_text(value), source, path, program);
}

std::string parameter_log_line(const char* key, const std::string& value_text, ParameterSource source,
                               const std::string& path, const char* program) {
    std::string line = std::string(kLinePrefix) + key + " = " + value_text;
    line += source == ParameterSource::file ? " (from " + path + ")\n" : std::string(" (default of ") + program + ")\n";
    return line;
}

int apply_parameter_log(SeismicParameters& params, const std::string& log_text) {
    int found = 0;
    std::size_t start = 0;
    const std::size_t prefix = std::strlen(kLinePrefix);
    while (start < log_text.size()) {
        std::size_t end = log_text.find('\n', start);
        if (end == std::string::npos) {
            end = log_text.size();
        }
        if (log_text.compare(start, prefix, kLinePrefix) == 0) {
            // The matched prefix holds no line feed, so end lies at or beyond start + prefix and
            // the length cannot wrap below zero.
            std::string line = log_text.substr(start + prefix, end - start - prefix);
            // The source in parentheses after the value is not part of it (a word value would not
            // read with it).
            const std::size_t source = line.rfind(" (");
            if (source != std::string::npos) {
                line.erase(source);
            }
            if (line.find(" = ") != std::string::npos) {
                apply_seismic_parameter_line(params, line.c_str());
                // Counts lines of the right form, including those whose key is passed over.
                ++found;
            }
        }
        start = end + 1;
    }
    return found;
}

std::string unread_parameters_warning(const std::string& failure, const char* program) {
    return "Warning: " + failure + "; using the defaults of " + program + " for every key\n";
}

std::vector<std::string> psf_logged_figures(const std::string& log_text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log_text.size()) {
        std::size_t end = log_text.find('\n', start);
        if (end == std::string::npos) {
            end = log_text.size();
        }
        std::string line = log_text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    // An opening and a closing line alone hold no figures. The closing text must begin the very
    // last line, so a log that continues after it gives none.
    if (lines.size() <= 2 || lines.back().rfind(kPsfClosingLine, 0) != 0) {
        return {};
    }
    return std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
}

} // namespace tessik
