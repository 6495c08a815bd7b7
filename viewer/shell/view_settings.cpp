// The table of remembered view settings and its text forms.
#include "viewer/shell/view_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "exchange/number_text.h"

namespace tessik {

namespace {

// The record a field lives in: the view state or the window place.
template <class Owner>
Owner& owner_of(ViewState& view, WindowPlace& window);
// A row names the record it belongs to as a template argument, and these two specialisations turn
// that into the matching reference, so one lambda body serves both view and window fields. The
// primary template has no body, so an owner of a third type needs its own specialisation before a
// row can use it.
template <>
ViewState& owner_of<ViewState>(ViewState& view, WindowPlace&) {
    return view;
}
template <>
WindowPlace& owner_of<WindowPlace>(ViewState&, WindowPlace& window) {
    return window;
}
// The const form borrows the specialisations above by casting const away, then hands the result
// back as const. Nothing is written through it, so the row writers can take const records.
template <class Owner>
const Owner& owner_of(const ViewState& view, const WindowPlace& window) {
    return owner_of<Owner>(const_cast<ViewState&>(view), const_cast<WindowPlace&>(window));
}

// A whole decimal integer, nothing else around it.
[[nodiscard]] bool parse_integer(const std::string& text, long& value) {
    if (text.empty()) {
        return false;
    }
    // strtol reports overflow only through errno and never clears it, so a value left by an
    // earlier call would make a good number look out of range.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Refuses a number too large for long, a text with no digits, and trailing characters: "12px"
    // stops at "p" and fails. The output argument is set only after these tests, so it keeps its
    // value on failure.
    if (errno != 0 || end == text.c_str() || *end != '\0') {
        return false;
    }
    value = v;
    return true;
}

// A finite real number with "." as the decimal point, nothing else around it.
[[nodiscard]] bool parse_real(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    const char* end = nullptr;
    const double v = parse_c_double(text.c_str(), &end);
    // Infinity and NaN are refused here, so the range tests of the callers compare finite numbers
    // only.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

// Builds a row for a whole-number field with both bounds included. The accepted text is shown to
// the user when reading fails, so it has to be changed together with lo and hi.
template <class Owner, class Int>
SettingRow integer_row(const char* group, const char* key, Int Owner::*field, long lo, long hi, const char* accepted) {
    SettingRow row{group, key, accepted, nullptr, nullptr};
    // The lambdas outlive this call inside the table, so they capture the member pointer and the
    // bounds by value.
    row.write = [field](const ViewState& v, const WindowPlace& w) {
        return std::to_string(static_cast<long>(owner_of<Owner>(v, w).*field));
    };
    row.read = [field, lo, hi](const std::string& text, ViewState& v, WindowPlace& w) {
        long value = 0;
        // The range is tested while the value is still a long, before the cast to the field's type
        // could change it. With bounds 0 and 255, "256" is refused and the field keeps what it
        // held.
        if (!parse_integer(text, value) || value < lo || value > hi) {
            return false;
        }
        owner_of<Owner>(v, w).*field = static_cast<Int>(value);
        return true;
    };
    return row;
}

// The two words are matched exactly, so "True" or "1" is refused rather than read as false.
template <class Owner>
SettingRow flag_row(const char* group, const char* key, bool Owner::*field) {
    SettingRow row{group, key, "true or false", nullptr, nullptr};
    row.write = [field](const ViewState& v, const WindowPlace& w) {
        return std::string(owner_of<Owner>(v, w).*field ? "true" : "false");
    };
    row.read = [field](const std::string& text, ViewState& v, WindowPlace& w) {
        if (text != "true" && text != "false") {
            return false;
        }
        owner_of<Owner>(v, w).*field = text == "true";
        return true;
    };
    return row;
}

// A real number above lo (exclusive) and up to hi.
template <class Owner>
SettingRow real_row(const char* group, const char* key, double Owner::*field, double lo, double hi,
                    const char* accepted) {
    SettingRow row{group, key, accepted, nullptr, nullptr};
    row.write = [field](const ViewState& v, const WindowPlace& w) {
        return round_trip_text(owner_of<Owner>(v, w).*field);
    };
    row.read = [field, lo, hi](const std::string& text, ViewState& v, WindowPlace& w) {
        double value = 0.0;
        // The lower bound is excluded and the upper one included: for gain, with 0 and 1e6, "0"
        // fails and "1000000" passes.
        if (!parse_real(text, value) || !(value > lo) || value > hi) {
            return false;
        }
        owner_of<Owner>(v, w).*field = value;
        return true;
    };
    return row;
}

// One of a few named values; a field value without a name is written as the first name.
template <class Owner, class T>
SettingRow choice_row(const char* group, const char* key, T Owner::*field,
                      std::vector<std::pair<const char*, T>> choices, const char* accepted) {
    SettingRow row{group, key, accepted, nullptr, nullptr};
    // Each lambda keeps its own copy of the list, but the names in it are plain pointers, so they
    // must be string literals or live as long as the table.
    row.write = [field, choices](const ViewState& v, const WindowPlace& w) {
        for (const auto& [name, value] : choices) {
            if (owner_of<Owner>(v, w).*field == value) {
                return std::string(name);
            }
        }
        // Needs at least one choice in the list, since front() on an empty vector is undefined.
        return std::string(choices.front().first);
    };
    row.read = [field, choices](const std::string& text, ViewState& v, WindowPlace& w) {
        for (const auto& [name, value] : choices) {
            if (text == name) {
                owner_of<Owner>(v, w).*field = value;
                return true;
            }
        }
        return false;
    };
    return row;
}

// The particle choices of the load dialog.
void add_particle_rows(std::vector<SettingRow>& rows) {
    // These rows are written out by hand because their fields sit inside particle_import, and a
    // pointer to a member of ViewState cannot reach into a nested record.
    rows.push_back({"view", "particle_layer_column", "a column name without spaces, or nothing for the format's own",
                    [](const ViewState& v, const WindowPlace&) { return v.particle_import.layer_column; },
                    [](const std::string& text, ViewState& v, WindowPlace&) {
                        // An empty text contains no blank, so it passes and clears the column
                        // name.
                        if (text.find_first_of(" \t\r\n\v\f") != std::string::npos) {
                            return false;
                        }
                        v.particle_import.layer_column = text;
                        return true;
                    }});
    rows.push_back({"view", "particle_plane", "auto, xy, xz or yz",
                    [](const ViewState& v, const WindowPlace&) {
                        return std::string(section_plane_name(v.particle_import.plane));
                    },
                    [](const std::string& text, ViewState& v, WindowPlace&) {
                        return parse_section_plane(text, v.particle_import.plane);
                    }});
    rows.push_back(
        {"view", "particle_length_scale", "a number above zero",
         [](const ViewState& v, const WindowPlace&) { return round_trip_text(v.particle_import.length_scale); },
         [](const std::string& text, ViewState& v, WindowPlace&) {
             double value = 0.0;
             // No upper limit applies here beyond the number being finite.
             if (!parse_real(text, value) || !(value > 0.0)) {
                 return false;
             }
             v.particle_import.length_scale = value;
             return true;
         }});
    rows.push_back({"view", "particle_flip_vertical", "true or false",
                    [](const ViewState& v, const WindowPlace&) {
                        return std::string(v.particle_import.flip_vertical ? "true" : "false");
                    },
                    [](const std::string& text, ViewState& v, WindowPlace&) {
                        if (text != "true" && text != "false") {
                            return false;
                        }
                        v.particle_import.flip_vertical = text == "true";
                        return true;
                    }});
}

constexpr long kScreenLimit = 100000; // pixels; beyond any screen

// The row order is the order in which settings are written out. Group and key together identify a
// setting in saved text, so after a key is renamed the old entry no longer matches any row and is
// passed over without a message.
std::vector<SettingRow> build_rows() {
    std::vector<SettingRow> rows;
    rows.push_back(
        integer_row("view", "seismic_colour_map", &ViewState::seismic_colour_map, 0, 6, "a whole number 0..6"));
    rows.push_back(
        integer_row("view", "dem_colour_scheme", &ViewState::dem_colour_scheme, 0, 6, "a whole number 0..6"));
    rows.push_back(real_row("view", "gain", &ViewState::gain, 0.0, 1e6, "a positive number"));
    rows.push_back(flag_row("view", "dem_overlay", &ViewState::dem_overlay));
    rows.push_back(integer_row("view", "overlay_alpha", &ViewState::overlay_alpha, 0, 255, "a whole number 0..255"));
    rows.push_back(choice_row<ViewState, SegyFormat>("view", "segy_sample_format", &ViewState::segy_format,
                                                     {{"ieee", SegyFormat::ieee}, {"ibm", SegyFormat::ibm}},
                                                     "ieee or ibm"));
    rows.push_back(choice_row<ViewState, SegyLayout>(
        "view", "segy_layout", &ViewState::segy_layout,
        {{"specified", SegyLayout::specified}, {"standard", SegyLayout::standard}}, "specified or standard"));
    rows.push_back(choice_row<ViewState, TraceStyle>("view", "trace_style", &ViewState::trace_style,
                                                     {{"colour_density", TraceStyle::colour_density},
                                                      {"wiggle", TraceStyle::wiggle},
                                                      {"variable_area", TraceStyle::variable_area},
                                                      {"colour_wiggle", TraceStyle::colour_wiggle}},
                                                     "colour_density, wiggle, variable_area or colour_wiggle"));
    rows.push_back(flag_row("view", "lobes_in_map_colour", &ViewState::lobes_in_map_colour));
    rows.push_back(choice_row<ViewState, PlotScaleMode>(
        "view", "plot_scale", &ViewState::plot_scale_mode,
        {{"fitted", PlotScaleMode::fitted}, {"true_scale", PlotScaleMode::true_scale}}, "fitted or true_scale"));
    add_particle_rows(rows);
    // Positions may be negative, as on a screen placed left of or above the primary one; the sizes
    // below start at 100.
    rows.push_back(
        integer_row("window", "x", &WindowPlace::x, -kScreenLimit, kScreenLimit, "a whole number of pixels"));
    rows.push_back(
        integer_row("window", "y", &WindowPlace::y, -kScreenLimit, kScreenLimit, "a whole number of pixels"));
    rows.push_back(integer_row("window", "width", &WindowPlace::width, 100, kScreenLimit,
                               "a whole number of pixels, at least 100"));
    rows.push_back(integer_row("window", "height", &WindowPlace::height, 100, kScreenLimit,
                               "a whole number of pixels, at least 100"));
    return rows;
}

} // namespace

// The shortest text that reads back as exactly v.
std::string round_trip_text(double v) {
    // printf uses the decimal mark of the current locale, while parse_real expects a point, so the
    // guard has to cover the whole loop.
    ScopedCNumericLocale c_locale;
    char buffer[40];
    // Tries more digits until the text reads back as the same double; 17 significant digits are
    // enough for any finite one. 1.15 fails with one and two digits and stops at "1.15", while 100
    // stops at once as "1e+02". A value that is not finite never reads back, so the last attempt
    // is returned.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
        double back = 0.0;
        if (parse_real(buffer, back) && back == v) {
            break;
        }
    }
    return buffer;
}

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. Writing and reading both go through it, which keeps their keys in step.
const std::vector<SettingRow>& view_setting_rows() {
    static const std::vector<SettingRow> rows = build_rows();
    return rows;
}

std::vector<SettingText> settings_to_texts(const ViewState& view, const WindowPlace& window) {
    std::vector<SettingText> texts;
    for (const SettingRow& row : view_setting_rows()) {
        // An unknown window place is not remembered: the next start uses the work area.
        if (std::string(row.group) == "window" && !window.known()) {
            continue;
        }
        texts.push_back({row.group, row.key, row.write(view, window)});
    }
    return texts;
}

// Applies the texts in order, so the later of two valid entries for one key wins. Entries that
// match no row are skipped silently, and settings without an entry are not touched. The messages
// speak of the default staying, so the caller must pass records that still hold their defaults.
std::vector<std::string> settings_from_texts(const std::vector<SettingText>& texts, ViewState& view,
                                             WindowPlace& window) {
    std::vector<std::string> messages;
    for (const SettingText& text : texts) {
        for (const SettingRow& row : view_setting_rows()) {
            if (text.group != row.group || text.key != row.key) {
                continue;
            }
            if (!row.read(text.value, view, window)) {
                // For a gain of "0" this gives: [view] gain = "0" is not a positive number; the
                // default stays. The accepted texts are therefore phrased to follow "is not".
                messages.push_back("[" + text.group + "] " + text.key + " = \"" + text.value + "\" is not " +
                                   row.accepted + "; the default stays");
            }
            break;
        }
    }
    return messages;
}

} // namespace tessik
