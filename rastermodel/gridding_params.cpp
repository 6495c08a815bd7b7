// rastermodel's reading of the parameter file: key = value lines, longest numeric prefixes, flag words.
#include "rastermodel/gridding_params.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "exchange/parameter_log.h"
#include "exchange/parameter_ranges.h"
#include "exchange/text_util.h"

namespace tessik {

namespace {

// Bytes of the line buffer the parameter file is read through.
constexpr int kLineBufferSize = 512;

// The numeric keys, and whether the gridding uses them (the others are read and left alone).
struct GriddingKey {
    const char* name;
    // A pointer to member lets one table drive both the parsing and the log, so neither needs a
    // branch per key.
    double GriddingParams::*field;
    bool used;
};

// The order here is the order of the log lines. A key marked true also needs an entry in
// check_gridding_params, which keeps its own list.
const GriddingKey kGriddingKeys[] = {
    {"DX", &GriddingParams::DX, true},
    {"DZ", &GriddingParams::DZ, true},
    {"V", &GriddingParams::V, false},
    {"AP", &GriddingParams::AP, false},
    {"f0", &GriddingParams::f0, true},
    {"n_ref", &GriddingParams::n_ref, false},
    {"noise_db", &GriddingParams::noise_db, false},
    {"pad_vel", &GriddingParams::pad_vel, true},
    {"pad_dens", &GriddingParams::pad_dens, true},
    {"bottom_vel", &GriddingParams::bottom_vel, true},
    {"bottom_dens", &GriddingParams::bottom_dens, true},
    {"wavelet_vel", &GriddingParams::wavelet_vel, true},
};

} // namespace

// Every class other than FlagWord::no counts as true.
bool parse_flag_word(const std::string& value) { return classify_flag_word(value) != FlagWord::no; }

// Returns the name of the key it stored, or an empty string when the line does not split or the
// key is unknown. Key names must match exactly, including case.
std::string apply_gridding_line(GriddingParams& params, const std::string& line) {
    std::string key;
    std::string value;
    if (!split_key_value(line, key, value)) {
        return std::string();
    }
    // Handled apart from the table, whose entries can point only at double fields.
    if (key == "add_noise") {
        params.add_noise = parse_flag_word(value);
        return key;
    }
    for (const GriddingKey& k : kGriddingKeys) {
        if (key == k.name) {
            params.*k.field = parse_c_double(value.c_str());
            return key;
        }
    }
    return std::string();
}

bool read_gridding_params(const std::string& path, GriddingParams& params, std::string* open_error,
                          std::set<std::string>* keys_found) {
    FileHandle file;
    const std::string refusal = open_regular_file(path, kMaxParameterFileBytes, file);
    if (open_error != nullptr) {
        *open_error = refusal.empty() ? std::string() : file_error_reason(refusal, path);
    }
    // On refusal the function leaves before touching params or keys_found, so the caller's values
    // stay as they were.
    if (!refusal.empty()) {
        return false;
    }
    // Working on a copy of the caller's values means that keys absent from the file keep what
    // params held on entry.
    GriddingParams read = params;
    std::set<std::string> found;
    // A line buffer of 512 bytes: a line of more than 511 characters arrives in pieces, each
    // taken as a line of its own.
    char line[kLineBufferSize];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        // Lines are applied in file order, so the last of several lines with the same key wins,
        // while the set holds that key once.
        const std::string key = apply_gridding_line(read, line);
        if (!key.empty()) {
            found.insert(key);
        }
    }
    params = read;
    if (keys_found != nullptr) {
        *keys_found = found;
    }
    return true;
}

// keys_found should come from the read that filled params, since it alone decides whether a value
// is logged as coming from the file or as a default. A file value equal to the default is still
// logged as from the file. add_noise is not in the table and so gets no line.
std::string gridding_parameter_log(const GriddingParams& params, const std::set<std::string>& keys_found,
                                   const std::string& path) {
    std::string log;
    for (const GriddingKey& k : kGriddingKeys) {
        if (k.used) {
            const ParameterSource source =
                keys_found.count(k.name) != 0 ? ParameterSource::file : ParameterSource::default_value;
            log += parameter_log_line(k.name, params.*k.field, source, path, "rastermodel");
        }
    }
    return log;
}

std::string check_gridding_params(const GriddingParams& params, const std::string& path) {
    const struct {
        const char* key;
        double value;
    } used[] = {
        {"DX", params.DX},
        {"DZ", params.DZ},
        {"f0", params.f0},
        {"pad_vel", params.pad_vel},
        {"pad_dens", params.pad_dens},
        {"bottom_vel", params.bottom_vel},
        {"bottom_dens", params.bottom_dens},
        {"wavelet_vel", params.wavelet_vel},
    };
    // The first value out of range ends the check, so one message is returned even if several are
    // wrong; an empty string means that none was refused. A key with no registered range is
    // accepted as it is.
    for (const auto& u : used) {
        const ParameterRange* range = find_parameter_range(u.key);
        if (range != nullptr && !value_in_range(*range, u.value)) {
            // The message quotes the text found in the file where there is some, and otherwise
            // formats the number in use, as for a value the file does not set.
            std::string text = find_parameter_text(path, u.key);
            if (text.empty()) {
                text = general_text(u.value);
            }
            return "Error: " + range_refusal(*range, path, text);
        }
    }
    return std::string();
}

} // namespace tessik
