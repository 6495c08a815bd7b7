// The checks of the parameter file and of typed values against the programs' accepted ranges.
#include "viewer/shell/parameter_checks.h"

#include <fstream>

#include "exchange/number_text.h"
#include "exchange/parameter_ranges.h"
#include "exchange/text_util.h"

namespace tessik {

namespace {

// A "key = value" line: false for comments, blank lines and lines without "=".
bool split_parameter_line(const std::string& line, std::string& key, std::string& value) {
    const std::string text = trim_text(line);
    const std::size_t equals = text.find('=');
    if (text.empty() || text[0] == '#' || equals == std::string::npos) {
        return false;
    }
    key = trim_text(text.substr(0, equals));
    value = trim_text(text.substr(equals + 1));
    return true;
}

} // namespace

std::string parameter_value_refusal(const std::string& where, const std::string& key, double value,
                                    const std::string& text) {
    return check_parameter_value(where, key, value, text);
}

std::string check_parameter_file(const std::string& path) {
    std::ifstream in(path);
    std::string line, key, value;
    while (std::getline(in, line)) {
        if (!split_parameter_line(line, key, value) || find_parameter_range(key) == nullptr) {
            continue;
        }
        // The last line of a key is the one the programs use.
        if (find_parameter_text(path, key) != value) {
            continue;
        }
        const std::string refusal = check_parameter_text(path, key, value);
        if (!refusal.empty()) {
            return refusal;
        }
    }
    return "";
}

std::string parameter_file_text(const std::string& path, const std::string& key) {
    return find_parameter_text(path, key);
}

} // namespace tessik
