// The PSF imaging's keys taken from the parameter file and checked against the shared range table.
#include "psf/parameters.h"

#include <stdexcept>
#include <vector>

#include "exchange/parameter_ranges.h"
#include "exchange/text_util.h"

namespace tessik {

// Fills the parameter record from the key map and then vets it, in two steps that share the map.
// The first starts from the struct's defaults and overwrites what the map supplies; the second
// needs the converted values and the map as well, since it quotes the given text and has to tell a
// missing key from one set to 0. Giving either end of the survey line switches the line on, so a
// lone end reaches the check and is refused there instead of being ignored.
PsfParameters take_psf_parameters(const ParameterMap& map) {
    PsfParameters p;
    p.DX = take_double(map, "DX", p.DX);
    p.DZ = take_double(map, "DZ", p.DZ);
    p.f0 = take_double(map, "f0", p.f0);
    p.max_dip = take_double(map, "psf_max_dip", p.max_dip);
    p.dip_taper = take_double(map, "psf_dip_taper", p.dip_taper);
    p.incidence = take_double(map, "psf_incidence", p.incidence);
    p.n_vel = take_int(map, "psf_n_vel", p.n_vel);
    const bool has_start = map.count("psf_line_start") != 0;
    const bool has_end = map.count("psf_line_end") != 0;
    p.line_start = take_double(map, "psf_line_start", 0.0);
    p.line_end = take_double(map, "psf_line_end", 0.0);
    p.has_line = has_start || has_end;
    return p;
}

void check_psf_parameters(const PsfParameters& p, const ParameterMap& map, const std::string& path) {
    struct Used {
        const char* key;
        double value;
    };
    // The table's order decides which refusal is reported, because the loop below throws at the
    // first one.
    std::vector<Used> used = {{"DX", p.DX},
                              {"DZ", p.DZ},
                              {"f0", p.f0},
                              {"psf_max_dip", p.max_dip},
                              {"psf_dip_taper", p.dip_taper},
                              {"psf_incidence", p.incidence},
                              {"psf_n_vel", double(p.n_vel)}};
    // Without a line both ends hold a placeholder 0.0, which must not be judged against the range
    // table.
    if (p.has_line) {
        used.insert(used.end(), {{"psf_line_start", p.line_start}, {"psf_line_end", p.line_end}});
    }
    for (const Used& u : used) {
        const auto it = map.find(u.key);
        // An absent key has no text to quote, so its default value is formatted instead.
        const std::string text = it != map.end() ? it->second : general_text(u.value);
        const std::string refusal = check_parameter_value(path, u.key, u.value, text);
        if (!refusal.empty()) {
            throw std::invalid_argument(refusal);
        }
    }
    // Presence is tested before order: psf_line_start = 100 alone leaves line_end at 0.0 and would
    // otherwise be blamed on the order. It also guarantees that the at() calls below find their
    // keys.
    if (p.has_line) {
        const bool has_start = map.count("psf_line_start") != 0;
        const bool has_end = map.count("psf_line_end") != 0;
        if (!has_start || !has_end) {
            throw std::invalid_argument(path + ": " + (has_start ? "psf_line_start" : "psf_line_end") +
                                        " is given without " + (has_start ? "psf_line_end" : "psf_line_start") +
                                        "; a survey line needs both ends (leave both out for no line)");
        }
        // The negated less-than refuses equal ends and NaN as well as reversed ends.
        if (!(p.line_start < p.line_end)) {
            throw std::invalid_argument(path + ": psf_line_start = " + map.at("psf_line_start") +
                                        " is refused: it must be left of psf_line_end = " + map.at("psf_line_end") +
                                        " (the survey line runs from its start to its end, in metres)");
        }
    }
}

} // namespace tessik
