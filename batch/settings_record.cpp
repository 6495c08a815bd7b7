// The settings record: items "== <name>" followed by their text, compared item by item.
#include "batch/settings_record.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

#include "exchange/segy_layout.h"

namespace tessik {

namespace {

using Items = std::vector<std::pair<std::string, std::string>>; // name, text with its line ends

// The names whose flag is set, joined by commas; "none" when there are none.
std::string chosen_names(std::initializer_list<std::pair<bool, const char*>> items) {
    // The comma goes in only once text holds a name, so png and pdf without svg give "png,pdf".
    std::string text;
    for (const auto& [on, name] : items) {
        if (on) {
            text += (text.empty() ? "" : ",") + std::string(name);
        }
    }
    return text.empty() ? "none" : text;
}

// The options that change how particle files become models.
std::string import_text(const ParticleImport& import) {
    char scale[64];
    // Seventeen significant digits tell any two different doubles apart, so even the smallest
    // change of scale alters the record.
    std::snprintf(scale, sizeof scale, "%.17g", import.length_scale);
    return std::string("format ") + dem_format_name(import.format) + "\nplane " + section_plane_name(import.plane) +
           "\nlength scale " + scale + "\nflip vertical " + (import.flip_vertical ? "yes" : "no") + "\nlayer column " +
           import.layer_column + "\n";
}

// Each fixed item ends its value with a line end, while the parameter and layer texts go in
// unaltered, so a changed comment or space in them also counts as a difference.
Items settings_items(const RunSettings& s) {
    return {
        {"version", std::string("tessikbatch ") + TESSIK_VERSION + "\n"},
        {"segy-format", std::string(s.segy_format == SegyFormat::ibm ? "ibm" : "ieee") + "\n"},
        {"segy-layout", std::string(segy_layout_name(s.segy_layout)) + "\n"},
        {"figures", chosen_names({{s.figures.png, "png"}, {s.figures.svg, "svg"}, {s.figures.pdf, "pdf"}}) + "\n"},
        {"export",
         chosen_names({{s.exports.segy, "segy"}, {s.exports.netcdf, "netcdf"}, {s.exports.vtk, "vtk"}}) + "\n"},
        {"imaging", chosen_names({{s.imaging.pspi, "pspi"}, {s.imaging.psf, "psf"}}) + "\n"},
        {"keep-grids", std::string(s.keep_grids ? "yes" : "no") + "\n"},
        {"frame", s.frame_text + "\n"},
        {"particle import", import_text(s.import)},
        {"parameters", s.params_text},
        {"layer table", s.layers_text},
    };
}

Items parse_items(const std::string& text) {
    Items items;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The line keeps its '\n', so values are rebuilt byte for byte; a last line without one
        // runs to the end of the text.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        if (line.compare(0, 3, "== ") == 0) {
            // The count drops the three header characters and the line end: in "== frame\n" the
            // last kept index is 7, and 7 - 2 = 5 characters from index 3 give "frame".
            items.emplace_back(line.substr(3, line.find_last_not_of("\r\n") - 2), "");
        } else if (!items.empty()) {
            // Lines ahead of the first header belong to no item and are dropped.
            items.back().second += line;
        }
        at = end;
    }
    return items;
}

} // namespace

std::string settings_record_text(const RunSettings& settings) {
    std::string text;
    for (const auto& [name, value] : settings_items(settings)) {
        text += "== " + name + "\n" + value;
        // A value without a final line end would otherwise run into the next "== " header, which
        // parse_items finds only at the start of a line.
        if (!value.empty() && value.back() != '\n') {
            text += "\n";
        }
    }
    return text;
}

std::string settings_difference(const std::string& stored, const std::string& current) {
    if (stored == current) {
        return "";
    }
    const Items was = parse_items(stored);
    std::string names;
    // Items are matched by name and value, not by position, and only the current record's names
    // can be listed.
    for (const auto& [name, value] : parse_items(current)) {
        bool same = false;
        for (const auto& [old_name, old_value] : was) {
            same = same || (old_name == name && old_value == value);
        }
        if (!same) {
            names += (names.empty() ? "" : ", ") + name;
        }
    }
    // The texts differ here even if no name was collected, as when the stored record has an extra
    // item, so the result must not be empty.
    return names.empty() ? "settings record differs" : "settings changed: " + names;
}

std::string increment_settings_change(const RunSettings& settings, int number) {
    // Binary mode keeps the line ends as stored, since the comparison is by bytes.
    std::ifstream in(settings.out_dir + "/" + increment_dir_name(number) + "/" + kSettingsRecordName, std::ios::binary);
    if (!in) {
        return "no settings record from the earlier run";
    }
    std::ostringstream stored;
    stored << in.rdbuf();
    // settings.record_text must be filled before this call; an empty stored file makes every
    // current item count as changed.
    return settings_difference(stored.str(), settings.record_text);
}

} // namespace tessik
