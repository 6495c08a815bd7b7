// The check of the parameter file against the programs' accepted ranges.
#include "viewer/shell/parameter_checks.h"

#include <sstream>
#include <map>
#include <utility>
#include <vector>

#include "exchange/file_io.h"
#include "exchange/parameter_ranges.h"
#include "exchange/text_util.h"

namespace tessik {

std::string check_parameter_file(const std::string& path) {
    // The "key = value" lines of keys with a range, and the last value of each key: the one the
    // programs use.
    std::string file_text;
    read_regular_file(path, kMaxParameterFileBytes, file_text);
    std::istringstream in(file_text);
    std::vector<std::pair<std::string, std::string>> lines;
    std::map<std::string, std::string> last_value;
    std::string line;
    std::string key, value;
    while (std::getline(in, line)) {
        if (split_key_value(line, key, value) && find_parameter_range(key) != nullptr) {
            last_value[key] = value;
            lines.emplace_back(key, value);
        }
    }
    for (const auto& [name, text] : lines) {
        if (text != last_value[name]) {
            continue;
        }
        const std::string refusal = check_parameter_text(path, name, text);
        if (!refusal.empty()) {
            return refusal;
        }
    }
    return "";
}

} // namespace tessik
