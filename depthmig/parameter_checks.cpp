// The migration's parameters checked once at entry against the ranges shared with the other programs.
#include "depthmig/parameter_checks.h"

#include <stdexcept>
#include <vector>

#include "exchange/parameter_ranges.h"
#include "exchange/text_util.h"

namespace tessik {

// Gathers the values a run will use and refuses the first that lies outside the shared table, so
// the order of the list decides which key is named. Settings of a noise stage join only when that
// stage is switched on; an odd value for an unused stage passes. Numbers come from p, while the
// map supplies the lateral_fft word and the text quoted in a refusal.
void check_parameter_ranges(const MigrationParameters& p, const ParameterMap& map, const std::string& path) {
    struct Used {
        const char* key;
        double value;
    };
    std::vector<Used> used = {{"DX", p.DX},
                              {"DZ", p.DZ},
                              {"f0", p.f0},
                              {"n_ref", double(p.n_ref)},
                              {"pad_x", double(p.pad_x)},
                              {"nt", double(p.nt)},
                              {"DT", p.DT},
                              {"model_n_ref", double(p.model_n_ref)}};
    if (p.add_noise) {
        used.insert(used.end(), {{"V", p.V}, {"AP", p.AP}, {"noise_db", p.noise_db}});
    }
    if (p.add_noise2) {
        used.push_back({"noise_db2", p.noise_db2});
    }
    // Judged as text, because p keeps only a flag in which an unknown word would look the same as
    // exact.
    const auto fft = map.find("lateral_fft");
    if (fft != map.end()) {
        const std::string refusal = check_parameter_word(path, "lateral_fft", fft->second);
        if (!refusal.empty()) {
            throw std::invalid_argument(refusal);
        }
    }
    for (const Used& u : used) {
        const ParameterRange* range = find_parameter_range(u.key);
        if (range != nullptr && !value_in_range(*range, u.value)) {
            const auto it = map.find(u.key);
            // Quotes what the user typed; a default has no text in the map, so its number is
            // formatted instead.
            const std::string text = it != map.end() ? it->second : general_text(u.value);
            throw std::invalid_argument(range_refusal(*range, path, text));
        }
    }
}

} // namespace tessik
