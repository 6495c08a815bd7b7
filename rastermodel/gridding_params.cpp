// rastermodel's reading of the parameter file: key = value lines, longest numeric prefixes, flag words.
#include "rastermodel/gridding_params.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "exchange/number_text.h"
#include "exchange/parameter_ranges.h"
#include "exchange/text_util.h"

namespace tessik {

namespace {

// Bytes of the line buffer the parameter file is read through.
constexpr int kLineBufferSize = 512;

} // namespace

bool parse_flag_word(const std::string& value) { return classify_flag_word(value) != FlagWord::no; }

void apply_gridding_line(GriddingParams& params, const std::string& line) {
    std::string key;
    std::string value;
    if (!split_key_value(line, key, value)) {
        return;
    }
    if (key == "add_noise") {
        params.add_noise = parse_flag_word(value);
        return;
    }
    struct RealKey {
        const char* name;
        double GriddingParams::*field;
    };
    static const RealKey real_keys[] = {
        {"DX", &GriddingParams::DX},
        {"DZ", &GriddingParams::DZ},
        {"V", &GriddingParams::V},
        {"AP", &GriddingParams::AP},
        {"f0", &GriddingParams::f0},
        {"n_ref", &GriddingParams::n_ref},
        {"noise_db", &GriddingParams::noise_db},
        {"pad_vel", &GriddingParams::pad_vel},
        {"pad_dens", &GriddingParams::pad_dens},
        {"bottom_vel", &GriddingParams::bottom_vel},
        {"bottom_dens", &GriddingParams::bottom_dens},
        {"wavelet_vel", &GriddingParams::wavelet_vel},
    };
    for (const RealKey& k : real_keys) {
        if (key == k.name) {
            params.*k.field = parse_c_double(value.c_str());
            return;
        }
    }
}

bool read_gridding_params(const std::string& path, GriddingParams& params, std::string* open_error) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (open_error != nullptr) {
        open_error->clear();
    }
    if (file == nullptr) {
        if (open_error != nullptr) {
            *open_error = std::strerror(errno);
        }
        return false;
    }
    GriddingParams read = params;
    // A line buffer of 512 bytes: a line of more than 511 characters arrives in pieces, each
    // taken as a line of its own.
    char line[kLineBufferSize];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        apply_gridding_line(read, line);
    }
    std::fclose(file);
    params = read;
    return true;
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
    for (const auto& u : used) {
        const ParameterRange* range = find_parameter_range(u.key);
        if (range != nullptr && !value_in_range(*range, u.value)) {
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
