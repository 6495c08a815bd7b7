// The parameters dialog and the display dialog: layouts, texts shown, reading back and Cancel.
#include "viewer/shell/dialogs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "exchange/number_text.h"
#include "exchange/text_util.h"
#include "exchange/parameter_ranges.h"
#include "viewer/shell/view_settings.h"

namespace tessik {

namespace {

using Kind = DialogControl::Kind;

// The order of the controls carries meaning: label_of takes the last group or heading before a
// field as its section. Moving a field past a heading changes the name used in refusal messages.
// Controls with id -1 are fixed texts and are never read back.
DialogLayout build_parameters_layout() {
    DialogLayout d;
    d.id = DialogId::parameters;
    d.title = "Seismic Processing Parameters";
    d.width_du = 487;
    d.height_du = 351;
    d.controls = {
        {-1, Kind::group, "2D Seismic Survey Geometry and Parameters"},
        {-1, Kind::text,
         "Irregularly-spaced discrete elements are mapped onto the grid (dx \xC3\x97 dz) required by the "
         "forward modeling and PSPI migration engines."},
        {parameters_field::dx, Kind::edit, "Horizontal Bin Size dx (m)"},
        {parameters_field::dz, Kind::edit, "Vertical Depth Step dz (m)"},
        {parameters_field::nt, Kind::edit, "Number of time samples (nt)"},
        {parameters_field::dt, Kind::edit, "Temporal Sampling  Interval (s)"},
        {parameters_field::mean_radius, Kind::readonly_edit, "DEM av. radius (m)"},
        {-1, Kind::heading, "Overburden Padding Grid Cells (water or sediment)"},
        {parameters_field::pad_dens, Kind::edit, "Density"},
        {parameters_field::pad_vel, Kind::edit, "Velocity"},
        {-1, Kind::heading, "Basement Padding Grid Cells"},
        {parameters_field::bottom_dens, Kind::edit, "Density"},
        {parameters_field::bottom_vel, Kind::edit, "Velocity"},
        {-1, Kind::group, "Synthetic Forward Modelling Properties"},
        {-1, Kind::text,
         " Uses the Exploding Reflector Model (ERM) at half-velocity (V/2)  to simulate two-way "
         "post-stack time data before PSPI depth migration."},
        {parameters_field::f0, Kind::edit, "Dominant Frequency (Hz) of the Ricker wavelet"},
        {parameters_field::add_noise2, Kind::check, "Add Ambient Noise"},
        {parameters_field::noise_db2, Kind::edit, "Target Model SNR (dB)"},
        {parameters_field::model_n_ref, Kind::edit, "Reference velocities of the modelling (1 = split-step)"},
        {-1, Kind::group, "PSPI Migration Parameters"},
        {parameters_field::pad_x, Kind::edit,
         "Number of zero-padded spatial traces added to the left and right borders of the 2D seismic and velocity "
         "grids "},
        {parameters_field::n_ref, Kind::edit, "Number of reference velocities during  PSPI depth migration "},
        {parameters_field::smooth_lateral_fft, Kind::check, "Round the padded width to a fast FFT length"},
        {-1, Kind::group,
         "Perturb the migration velocity model  with correlated Gaussian noise at the chosen SNR and X/Z "
         "correlation lengths"},
        {parameters_field::add_noise, Kind::check, "Add Structured Velocity Error"},
        {parameters_field::corr_x, Kind::edit, "X correlation length (cells)"},
        {parameters_field::corr_z, Kind::edit, "Z correlation length (cells)"},
        {parameters_field::noise_db, Kind::edit, "Target Model SNR (dB)"},
        {parameters_field::velocity_error_rms, Kind::readonly_edit, "RMS velocity error it means"},
        {parameters_field::high_precision, Kind::disabled_check, "Use Higher Numerical Precision/Fidelity"},
        {-1, Kind::group, "PSF Imaging (simulated survey illumination)"},
        {parameters_field::psf_max_dip, Kind::edit, "Steepest illuminated dip (degrees)"},
        {parameters_field::psf_dip_taper, Kind::edit, "Dip taper (degrees)"},
        {parameters_field::psf_incidence, Kind::edit, "Incidence angle (degrees)"},
        {parameters_field::psf_n_vel, Kind::edit, "Number of reference velocities of the PSF imaging"},
        {parameters_field::psf_line_start, Kind::edit, "Survey line start (m, empty: no line)"},
        {parameters_field::psf_line_end, Kind::edit, "Survey line end (m, empty: no line)"},
        {kDialogOk, Kind::button, "OK"},
        {kDialogCancel, Kind::button, "Cancel"},
    };
    return d;
}

// The radio buttons of each choice stand in the order of the enum values they set, because
// fill_display_dialog and read_display_dialog convert between button index and enum value.
DialogLayout build_display_layout() {
    DialogLayout d;
    d.id = DialogId::display;
    d.title = "Colour Map, SEGY and DEM Overlay Dialog";
    d.width_du = 339;
    d.height_du = 267;
    d.controls = {{-1, Kind::group, "Seismic Display Colour Map"}};
    const char* const maps[7] = {
        "(Red-White-Blue)", "(Blue-Cyan-White-Orange-Red)", "(Turbo)", "(Greyscale)", "(Viridis)", "(Red-White-Black)",
        "(Vik-style)"};
    // Label i belongs to SeismicColourMap value i, so a new map has to be added at the same
    // position in the enum, in map_ids and in this list.
    for (int i = 0; i < 7; ++i) {
        d.controls.push_back({display_field::map_ids[i], Kind::radio, maps[i]});
    }
    const std::vector<DialogControl> rest = {
        {display_field::gain, Kind::edit, "Amplitude Gain"},
        {display_field::stack_cutoff, Kind::edit, "Stack display cutoff (ms)"},
        {display_field::dem_overlay, Kind::check, "Show DEM Overlay"},
        {display_field::layers, Kind::edit,
         "Comma-separated list of DEM layers visible on Impedance Model and Depth Migration Displays"},
        {display_field::alpha, Kind::edit, "Transparency (alpha 0-255)"},
        {-1, Kind::text, "For DEM overlay and Curtain modes"},
        {-1, Kind::text, "Default SEGY output data format is IEEE Floating Point"},
        {display_field::ibm_format, Kind::check, "Use legacy IBM floating-point format"},
        {-1, Kind::group, "SEGY Header Layout"},
        {display_field::segy_layout_ids[0], Kind::radio, "Specified"},
        {display_field::segy_layout_ids[1], Kind::radio, "Standard (revision 1)"},
        {-1, Kind::group, "Stack and Depth-Migrated Display Style"},
        {display_field::trace_style_ids[0], Kind::radio, "Colour density"},
        {display_field::trace_style_ids[1], Kind::radio, "Wiggle"},
        {display_field::trace_style_ids[2], Kind::radio, "Variable area"},
        {display_field::trace_style_ids[3], Kind::radio, "Colour with wiggles"},
        {display_field::lobes_in_map_colour, Kind::check,
         "Fill the lobes in the colour map's positive colour (else black)"},
        {-1, Kind::group, "Plot Scale"},
        {display_field::plot_scale_ids[0], Kind::radio, "Fitted to the window"},
        {display_field::plot_scale_ids[1], Kind::radio, "True scale (vertical exaggeration 1)"},
        {kDialogOk, Kind::button, "OK"},
        {kDialogCancel, Kind::button, "Cancel"},
        {display_field::apply, Kind::button, "Apply"},
    };
    // The seven map buttons must directly follow their group title, so the remaining controls are
    // appended only after the loop.
    d.controls.insert(d.controls.end(), rest.begin(), rest.end());
    return d;
}

// A field that is absent from values reads as an empty text, which the number checks then refuse
// like a field left blank.
std::string text_of(const DialogFieldValues& values, int id) {
    const auto it = values.texts.find(id);
    if (it == values.texts.end()) {
        return {};
    }
    // At most 79 characters of a field count. The checks and the conversions both read through
    // this function, so they judge and store the same text. The layer list can be longer and is
    // therefore read without it.
    return it->second.substr(0, 79);
}

// A missing check box counts as off. Where absence must instead leave a setting alone, the caller
// tests values.checks itself.
bool check_of(const DialogFieldValues& values, int id) {
    const auto it = values.checks.find(id);
    return it != values.checks.end() && it->second;
}

// The standard text-to-double conversion: 0 for a text that does not begin with a number.
double text_to_double(const std::string& text) { return parse_c_double(text.c_str()); }

// A whole number in base 10 after optional white space and sign; false when there are no digits
// or the number lies outside the 32-bit range.
[[nodiscard]] bool read_whole_number(const std::string& text, long* value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse a
    // good number.
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    // Where long has 64 bits, the INT limits catch what strtol accepts: 3000000000 is refused
    // here. Where it has 32 bits, ERANGE does that work. Text after the digits is not examined.
    if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    *value = v;
    return true;
}

// The standard text-to-integer conversion (0 for no number), saturated to the 32-bit range.
int text_to_int(const std::string& text) {
    char* end = nullptr;
    // strtoll returns 0 when there are no digits and its own limit on overflow, so clamping covers
    // both cases: 5000000000 becomes 2147483647.
    const long long v = std::strtoll(text.c_str(), &end, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The edit fields of the parameters dialog that are read back, with their parameter-file keys.
struct ParameterField {
    // The control id finds the text in DialogFieldValues and the label in the layout.
    int id;
    // The key selects the accepted range in check_parameter_value and the entry looked up in a
    // parameter file.
    const char* key;
};

// read_parameters_dialog checks the fields in this order, so with several bad fields the earliest
// row is the one reported. The read-only fields are left out, and the survey line has its own
// table because its fields may be empty. A new edit field needs a row here as well as its lines in
// the fill and read functions, or its text is stored unchecked.
const ParameterField kParameterFields[] = {
    {parameters_field::dx, "DX"},
    {parameters_field::dz, "DZ"},
    {parameters_field::nt, "nt"},
    {parameters_field::dt, "DT"},
    {parameters_field::pad_dens, "pad_dens"},
    {parameters_field::pad_vel, "pad_vel"},
    {parameters_field::bottom_dens, "bottom_dens"},
    {parameters_field::bottom_vel, "bottom_vel"},
    {parameters_field::f0, "f0"},
    {parameters_field::noise_db2, "noise_db2"},
    {parameters_field::pad_x, "pad_x"},
    {parameters_field::n_ref, "n_ref"},
    {parameters_field::model_n_ref, "model_n_ref"},
    {parameters_field::corr_x, "V"},
    {parameters_field::corr_z, "AP"},
    {parameters_field::noise_db, "noise_db"},
    {parameters_field::psf_max_dip, "psf_max_dip"},
    {parameters_field::psf_dip_taper, "psf_dip_taper"},
    {parameters_field::psf_incidence, "psf_incidence"},
    {parameters_field::psf_n_vel, "psf_n_vel"},
};

// The survey line's two fields: each empty (no line) or a number of the range table.
const ParameterField kLineFields[] = {
    {parameters_field::psf_line_start, "psf_line_start"},
    {parameters_field::psf_line_end, "psf_line_end"},
};

// Label of a parameters-dialog control, for the refusal message. A label the dialog shows more than once
// ("Density", "Velocity", "Target Model SNR (dB)") is followed by the heading or group it lies
// under, so the message names one field.
std::string label_of(int id) {
    // The layout is the one source of the labels, so a message always names a field as the dialog
    // shows it.
    const std::vector<DialogControl>& controls = parameters_dialog_layout().controls;
    std::string section;
    for (const DialogControl& c : controls) {
        // This runs before the id test so that section holds the nearest title above the control
        // when the match comes.
        if (c.kind == Kind::group || c.kind == Kind::heading) {
            section = trim_text(c.label);
        }
        if (c.id != id) {
            continue;
        }
        // Only controls with a real id are counted, so a fixed text that happens to equal the
        // label does not make it ambiguous.
        const int same = static_cast<int>(std::count_if(
            controls.begin(), controls.end(), [&](const DialogControl& o) { return o.id >= 0 && o.label == c.label; }));
        if (same > 1 && !section.empty()) {
            // The inner quotes fit the pair that the caller puts around the result. For pad_dens
            // the message then reads "Density" under "Overburden Padding Grid Cells (water or
            // sediment)".
            return trim_text(c.label) + "\" under \"" + section;
        }
        return trim_text(c.label);
    }
    // An id that the layout does not hold is still reported, by its number.
    return std::to_string(id);
}

// A flag of the parameter file is set when its value, truncated toward zero, is not 0 (a value
// from a hand-edited file may be huge or not a number; neither is 0).
bool flag_set(double value) { return std::trunc(value) != 0.0; }

// The refusal of one parameters-dialog field: "" when its text is one C-locale number (blanks
// around it allowed) inside the range the processing programs accept for its key.
[[nodiscard]] std::string parameter_field_refusal(const ParameterField& field, const std::string& text) {
    const std::string where = "\"" + label_of(field.id) + "\"";
    const std::string stripped = trim_text(text);
    const char* end = nullptr;
    const double value = parse_c_double(stripped.c_str(), &end);
    // The conversion stops at the first character that does not fit, so end must have reached the
    // end of the text. "12,5" stops at the comma and is refused instead of being read as 12.
    // stripped has to stay alive here because end points into it.
    if (stripped.empty() || end != stripped.c_str() + stripped.size()) {
        std::string message = where + ": \"" + stripped + "\" is not a number";
        // A comma most likely means a decimal comma, so the message adds how to write it.
        if (stripped.find(',') != std::string::npos) {
            message += " (write the decimal separator as a point: 12.5)";
        }
        return message + ".";
    }
    // The text is one number from here on; whether it suits the key is decided by the range check,
    // whose message is passed on unchanged.
    return check_parameter_value(where, field.key, value, stripped);
}

constexpr long kMaxRangeLength = 100000; // a range longer than this is taken for a typing error

// The one radio button of a choice that is on: its index; -1 when none or several are on, -2 when
// none of the buttons is in values.
template <std::size_t N>
int chosen_index(const DialogFieldValues& values, const int (&ids)[N]) {
    // present and on are counted apart so that a choice the dialog did not supply can be told from
    // one with no button pressed. The callers depend on it: check_display_dialog refuses only -1,
    // and read_display_dialog stores only results from 0 up.
    int chosen = -1, present = 0, on = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const auto it = values.checks.find(ids[i]);
        if (it == values.checks.end()) {
            continue;
        }
        ++present;
        if (it->second) {
            chosen = static_cast<int>(i);
            ++on;
        }
    }
    if (present == 0) {
        return -2;
    }
    // With several buttons on, chosen holds just the last of them, so it counts only when exactly
    // one is on.
    return on == 1 ? chosen : -1;
}

} // namespace

// Built on the first call and kept for the whole run, so references to its controls stay valid.
// label_of searches this same object.
const DialogLayout& parameters_dialog_layout() {
    static const DialogLayout layout = build_parameters_layout();
    return layout;
}

const DialogLayout& display_dialog_layout() {
    static const DialogLayout layout = build_display_layout();
    return layout;
}

// Writes the layers sorted, without duplicates and with neighbours joined: {5, 1, 2, 3, 5} becomes
// "1-3, 5". An empty list gives an empty text. parse_layer_list reads this notation back, negative
// numbers included.
std::string format_layer_list(const std::vector<int>& layers) {
    // The set both sorts and drops repeats; the run search below relies on the two.
    const std::set<int> distinct(layers.begin(), layers.end());
    std::string out;
    auto it = distinct.begin();
    while (it != distinct.end()) {
        const int first = *it;
        int last = first;
        auto next = std::next(it);
        // last moves along with next, so the run grows while each number is one above the previous
        // and ends at the first gap.
        while (next != distinct.end() && static_cast<long>(*next) == static_cast<long>(last) + 1) {
            last = *next;
            ++next;
        }
        if (!out.empty()) {
            out += ", ";
        }
        out += std::to_string(first);
        // A run of one is written as a single number; two neighbours already form a range, as in
        // "4-5".
        if (last != first) {
            out += "-" + std::to_string(last);
        }
        it = next;
    }
    return out;
}

// Pieces that cannot be read are skipped without a message: "1, x, 3-5" gives 1, 3, 4, 5. Order
// and repeats are kept as typed. An empty result means that no piece was usable.
std::vector<int> parse_layer_list(const std::string& text) {
    std::vector<int> out;
    std::size_t start = 0;
    // Only the first 255 characters count, and a number cut at that point is read as far as it
    // goes.
    const std::string limited = text.substr(0, 255);
    // The last piece has no comma and is taken to end at the text's size. start then becomes size
    // + 1, which ends the loop.
    while (start <= limited.size()) {
        std::size_t comma = limited.find(',', start);
        if (comma == std::string::npos) {
            comma = limited.size();
        }
        const std::string piece = trim_text(limited.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) {
            continue;
        }
        // The search starts at 1 so that a leading minus is a sign: "-3" is one number, while
        // "-3-5" runs from -3 to 5.
        const std::size_t dash = piece.find('-', 1);
        if (dash != std::string::npos) {
            long a = 0, b = 0;
            if (!read_whole_number(piece.substr(0, dash), &a) || !read_whole_number(piece.substr(dash + 1), &b)) {
                continue;
            }
            // A reversed range such as "5-3" is dropped rather than swapped. The length test lets
            // through at most 100000 numbers: "1-100000" passes and "0-100000" does not.
            if (b < a || b - a >= kMaxRangeLength) {
                continue;
            }
            for (long v = a; v <= b; ++v) {
                out.push_back(static_cast<int>(v));
            }
        } else {
            long v = 0;
            if (read_whole_number(piece, &v)) {
                out.push_back(static_cast<int>(v));
            }
        }
    }
    return out;
}

// Any number is brought into 0..255, so "300" gives 255 and "-5" gives 0. Digits too long for long
// long are saturated by strtoll and then clamped the same way.
int parse_alpha(const std::string& text) {
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // No digits at all, which includes an empty field, selects the default of 155 instead of an
    // invisible 0.
    if (end == text.c_str()) {
        return 155;
    }
    return static_cast<int>(std::clamp<long long>(v, 0, 255));
}

// Gives the read-only text that explains a signal-to-noise entry. It takes the text of the field
// rather than a stored number, so it can be worked out for an entry that has not been accepted
// yet.
std::string velocity_error_rms_text(const std::string& noise_db_text) {
    // An entry that would be refused has no meaningful percentage, so the field goes blank instead
    // of showing a number for half-typed text.
    if (!check_parameter_text("", "noise_db", noise_db_text).empty()) {
        return "";
    }
    const double percent = velocity_error_rms_percent(text_to_double(noise_db_text));
    char text[96];
    // snprintf writes the decimal separator of the current locale; the guard must exist before the
    // call so that the number has a point, like the other numbers of the dialog.
    const ScopedCNumericLocale c_numbers;
    // The 25 in the warning is written out, whereas the test uses kVelocityErrorWarnPercent, so a
    // change of the constant needs a change of this text.
    std::snprintf(text, sizeof text, "%.3g %% RMS of the velocity%s", percent,
                  percent > kVelocityErrorWarnPercent ? ": above 25 % the reflectors fade" : "");
    return text;
}

// The counterpart of read_parameters_dialog: each edit field is written here as the text that the
// other function parses. The state is only read.
DialogFieldValues fill_parameters_dialog(const ParametersDialogState& state) {
    const SeismicParameters& p = state.params;
    DialogFieldValues v;
    v.texts[parameters_field::dx] = general_text(p.DX);
    v.texts[parameters_field::dz] = general_text(p.DZ);
    v.texts[parameters_field::nt] = std::to_string(p.nt);
    v.texts[parameters_field::dt] = general_text(static_cast<double>(p.DT));
    v.texts[parameters_field::mean_radius] = general_text(state.mean_radius);
    v.texts[parameters_field::pad_dens] = general_text(p.pad_dens);
    v.texts[parameters_field::pad_vel] = general_text(p.pad_vel);
    v.texts[parameters_field::bottom_dens] = general_text(p.bottom_dens);
    v.texts[parameters_field::bottom_vel] = general_text(p.bottom_vel);
    v.texts[parameters_field::f0] = general_text(p.f0);
    v.texts[parameters_field::noise_db2] = general_text(p.noise_db2);
    v.texts[parameters_field::pad_x] = std::to_string(p.pad_x);
    v.texts[parameters_field::n_ref] = std::to_string(p.n_ref);
    v.texts[parameters_field::model_n_ref] = std::to_string(p.model_n_ref);
    v.texts[parameters_field::corr_x] = general_text(p.V);
    v.texts[parameters_field::corr_z] = general_text(p.AP);
    v.texts[parameters_field::noise_db] = general_text(p.noise_db);
    // Derived from the text just stored for noise_db, so this line has to follow that assignment.
    v.texts[parameters_field::velocity_error_rms] = velocity_error_rms_text(v.texts[parameters_field::noise_db]);
    v.texts[parameters_field::psf_max_dip] = general_text(p.psf_max_dip);
    v.texts[parameters_field::psf_dip_taper] = general_text(p.psf_dip_taper);
    v.texts[parameters_field::psf_incidence] = general_text(p.psf_incidence);
    v.texts[parameters_field::psf_n_vel] = std::to_string(p.psf_n_vel);
    // kNoSurveyLine marks an unset end and is shown as an empty field; read_parameters_dialog
    // turns an empty field back into it. Printing the marker would make it look like a position.
    v.texts[parameters_field::psf_line_start] =
        p.psf_line_start == kNoSurveyLine ? std::string() : general_text(p.psf_line_start);
    v.texts[parameters_field::psf_line_end] =
        p.psf_line_end == kNoSurveyLine ? std::string() : general_text(p.psf_line_end);
    v.checks[parameters_field::add_noise] = flag_set(p.add_noise);
    v.checks[parameters_field::add_noise2] = flag_set(p.add_noise2);
    v.checks[parameters_field::smooth_lateral_fft] = p.smooth_lateral_fft;
    v.checks[parameters_field::high_precision] = state.high_precision;
    return v;
}

// Belongs after fill_parameters_dialog, whose texts it overwrites. A file entry that the dialog
// would refuse is put into its field as it stands in the file, so that the user sees it and
// read_parameters_dialog names it if it is left unchanged.
void show_unusable_file_texts(DialogFieldValues& values, const std::string& path) {
    for (const ParameterField& field : kParameterFields) {
        const std::string text = find_parameter_text(path, field.key);
        // An empty text leaves the filled value alone, and so does one that passes the check.
        if (!text.empty() && !parameter_field_refusal(field, text).empty()) {
            values.texts[field.id] = text;
        }
    }
}

// Returns "" on success and otherwise the message to show. All checks come before the first
// assignment to state, so a refusal leaves the old parameters whole and the dialog can stay open
// for correction.
std::string read_parameters_dialog(const DialogFieldValues& values, ParametersDialogState& state) {
    // Every text must be one number that the processing programs accept for its key; the first
    // that is not is refused with the field's name, and nothing is stored.
    for (const ParameterField& field : kParameterFields) {
        const std::string refusal = parameter_field_refusal(field, text_of(values, field.id));
        if (!refusal.empty()) {
            return refusal;
        }
    }
    // Trimmed once here because emptiness decides between "no line" and a number; a field with
    // only blanks counts as empty.
    const std::string line_start = trim_text(text_of(values, parameters_field::psf_line_start));
    const std::string line_end = trim_text(text_of(values, parameters_field::psf_line_end));
    for (const ParameterField& field : kLineFields) {
        const std::string text = trim_text(text_of(values, field.id));
        // Empty is a valid entry for these two fields alone, so the number check is passed over
        // for it.
        const std::string refusal = text.empty() ? std::string() : parameter_field_refusal(field, text);
        if (!refusal.empty()) {
            return refusal;
        }
    }
    // Exactly one end is given. The message names the empty one, since that is the field to fill
    // in.
    if (line_start.empty() != line_end.empty()) {
        return "\"" + label_of(line_start.empty() ? parameters_field::psf_line_start : parameters_field::psf_line_end) +
               "\": a survey line needs both ends (leave both empty for no line).";
    }
    // Both texts are known to be numbers by now. Equal ends are refused too: a start of 500 and an
    // end of 500 would give a line without length.
    if (!line_start.empty() && !(text_to_double(line_start) < text_to_double(line_end))) {
        return "\"" + label_of(parameters_field::psf_line_start) + "\": " + line_start +
               " must be left of the survey line end " + line_end + ".";
    }
    // Work on a copy of the current parameters, so that members without a field in this dialog
    // keep their values.
    SeismicParameters p = state.params;
    p.DX = text_to_double(text_of(values, parameters_field::dx));
    p.DZ = text_to_double(text_of(values, parameters_field::dz));
    p.nt = text_to_int(text_of(values, parameters_field::nt));
    // The time step is kept in single precision, so the stored value is the nearest float to the
    // typed one.
    p.DT = static_cast<float>(text_to_double(text_of(values, parameters_field::dt)));
    p.pad_dens = text_to_double(text_of(values, parameters_field::pad_dens));
    p.pad_vel = text_to_double(text_of(values, parameters_field::pad_vel));
    p.bottom_dens = text_to_double(text_of(values, parameters_field::bottom_dens));
    p.bottom_vel = text_to_double(text_of(values, parameters_field::bottom_vel));
    p.f0 = text_to_double(text_of(values, parameters_field::f0));
    p.noise_db2 = text_to_double(text_of(values, parameters_field::noise_db2));
    p.pad_x = text_to_int(text_of(values, parameters_field::pad_x));
    p.n_ref = text_to_int(text_of(values, parameters_field::n_ref));
    p.model_n_ref = text_to_int(text_of(values, parameters_field::model_n_ref));
    p.V = text_to_double(text_of(values, parameters_field::corr_x));
    p.AP = text_to_double(text_of(values, parameters_field::corr_z));
    p.noise_db = text_to_double(text_of(values, parameters_field::noise_db));
    p.psf_max_dip = text_to_double(text_of(values, parameters_field::psf_max_dip));
    p.psf_dip_taper = text_to_double(text_of(values, parameters_field::psf_dip_taper));
    p.psf_incidence = text_to_double(text_of(values, parameters_field::psf_incidence));
    p.psf_n_vel = text_to_int(text_of(values, parameters_field::psf_n_vel));
    p.psf_line_start = line_start.empty() ? kNoSurveyLine : text_to_double(line_start);
    p.psf_line_end = line_end.empty() ? kNoSurveyLine : text_to_double(line_end);
    // The file stores these flags as numbers. Any value that flag_set took as set is written back
    // as exactly 1.
    p.add_noise = check_of(values, parameters_field::add_noise) ? 1.0 : 0.0;
    p.add_noise2 = check_of(values, parameters_field::add_noise2) ? 1.0 : 0.0;
    p.smooth_lateral_fft = check_of(values, parameters_field::smooth_lateral_fft);
    // The only places where state changes are this line and the next, reached after every field
    // was accepted.
    state.params = p;
    // The box is shown disabled but is still read, so values must contain it: if it is missing,
    // the setting is turned off.
    state.high_precision = check_of(values, parameters_field::high_precision);
    return "";
}

// With a memory it also records the settings that Cancel has to bring back. With a null memory
// only the texts and marks are produced, and a snapshot taken earlier stays as it was.
DialogFieldValues fill_display_dialog(const ViewState& view, DisplayDialogMemory* memory) {
    // These members must match those of restore_display_dialog; one missing here would be restored
    // to whatever the memory held before.
    if (memory) {
        memory->gain = view.gain;
        memory->seismic_colour_map = view.seismic_colour_map;
        memory->dem_overlay = view.dem_overlay;
        memory->stack_cutoff_ms = view.stack_cutoff_ms;
        memory->trace_style = view.trace_style;
        memory->lobes_in_map_colour = view.lobes_in_map_colour;
        memory->plot_scale_mode = view.plot_scale_mode;
    }
    DialogFieldValues v;
    v.texts[display_field::gain] = general_text(view.gain);
    v.texts[display_field::stack_cutoff] = general_text(view.stack_cutoff_ms);
    // One button per enum value is written, on or off, so exactly one is on as long as the view's
    // map lies within the count.
    for (int i = 0; i < kSeismicColourMapCount; ++i) {
        v.checks[display_field::map_ids[i]] = view.seismic_colour_map == static_cast<SeismicColourMap>(i);
    }
    v.checks[display_field::dem_overlay] = view.dem_overlay;
    v.checks[display_field::ibm_format] = view.segy_format == SegyFormat::ibm;
    for (int i = 0; i < 2; ++i) {
        // The index is the enum value. Every button gets an entry, which lets chosen_index see the
        // choice as present.
        v.checks[display_field::segy_layout_ids[i]] = static_cast<int>(view.segy_layout) == i;
    }
    for (int i = 0; i < 4; ++i) {
        v.checks[display_field::trace_style_ids[i]] = static_cast<int>(view.trace_style) == i;
    }
    v.checks[display_field::lobes_in_map_colour] = view.lobes_in_map_colour;
    for (int i = 0; i < 2; ++i) {
        v.checks[display_field::plot_scale_ids[i]] = static_cast<int>(view.plot_scale_mode) == i;
    }
    // Shown in the short notation, so layers 0, 1, 2, 3 and 7 appear as "0-3, 7" and more of them
    // fit into the length that is read back.
    v.texts[display_field::layers] = format_layer_list(view.visible_layers);
    v.texts[display_field::alpha] = std::to_string(static_cast<unsigned>(view.overlay_alpha));
    return v;
}

namespace {

// The gain and the stack cutoff: each one number; the gain above 0.
[[nodiscard]] std::string check_display_numbers(const DialogFieldValues& values) {
    // The labels repeat those of build_display_layout by hand, so a renamed field must be changed
    // in both places.
    const struct {
        int id;
        const char* label;
        bool positive; // must lie above 0
    } fields[] = {{display_field::gain, "Amplitude Gain", true},
                  {display_field::stack_cutoff, "Stack display cutoff (ms)", false}};
    for (const auto& f : fields) {
        const std::string text = trim_text(text_of(values, f.id));
        const char* end = nullptr;
        const double value = parse_c_double(text.c_str(), &end);
        const std::string where = std::string("\"") + f.label + "\": \"" + text + "\"";
        // The whole trimmed text has to be consumed; "1,5" or "2 x" is refused instead of being
        // cut to its first number.
        if (text.empty() || end != text.c_str() + text.size()) {
            std::string message = where + " is not a number";
            if (text.find(',') != std::string::npos) {
                message += " (write the decimal separator as a point: 1.5)";
            }
            return message + ".";
        }
        // The gain and the cutoff are kept in single precision.
        if (!std::isfinite(value) || std::fabs(value) > 1e30) {
            return where + " is not a finite number.";
        }
        // Only the gain has this limit; the cutoff may be zero or negative.
        if (f.positive && !(value > 0.0)) {
            return where + " is refused: the gain must be a number above 0.";
        }
    }
    return "";
}

} // namespace

// Converts and stores without refusing anything: a text that is not a number would become 0.
// check_display_dialog must therefore have returned "" for the same values first.
void read_display_dialog(const DialogFieldValues& values, ViewState& view) {
    // Going through float rounds the gain to the precision it is kept in, so 1.1 becomes the
    // nearest float, widened again.
    view.gain = static_cast<double>(static_cast<float>(text_to_double(text_of(values, display_field::gain))));
    view.stack_cutoff_ms =
        static_cast<double>(static_cast<float>(text_to_double(text_of(values, display_field::stack_cutoff))));
    // Read directly from values because text_of would cut the list at 79 characters, while
    // parse_layer_list accepts 255.
    const auto layers_it = values.texts.find(display_field::layers);
    const std::vector<int> layers =
        parse_layer_list(layers_it == values.texts.end() ? std::string() : layers_it->second);
    // A list with no usable number keeps the layers shown before, so clearing the field does not
    // hide them all.
    if (!layers.empty()) {
        view.visible_layers = layers;
    }
    view.overlay_alpha = parse_alpha(text_of(values, display_field::alpha));
    for (int i = 0; i < kSeismicColourMapCount; ++i) {
        // The first button that is on wins, and with none on the current map stays.
        if (check_of(values, display_field::map_ids[i])) {
            view.seismic_colour_map = static_cast<SeismicColourMap>(i);
            break;
        }
    }
    // Unlike the choices below, these two boxes are taken as off when they are missing from
    // values.
    view.dem_overlay = check_of(values, display_field::dem_overlay);
    view.segy_format = check_of(values, display_field::ibm_format) ? SegyFormat::ibm : SegyFormat::ieee;
    const int layout = chosen_index(values, display_field::segy_layout_ids);
    // A negative index means no clear choice, or buttons that were not supplied; either way the
    // view keeps its layout.
    if (layout >= 0) {
        view.segy_layout = layout == 1 ? SegyLayout::standard : SegyLayout::specified;
    }
    const int style = chosen_index(values, display_field::trace_style_ids);
    if (style >= 0) {
        // The cast relies on trace_style_ids standing in the order of the TraceStyle values 0 to
        // 3.
        view.trace_style = static_cast<TraceStyle>(style);
    }
    // Tested for presence first, so values without this box leave the setting untouched instead of
    // switching it off.
    if (values.checks.count(display_field::lobes_in_map_colour)) {
        view.lobes_in_map_colour = check_of(values, display_field::lobes_in_map_colour);
    }
    const int scale = chosen_index(values, display_field::plot_scale_ids);
    if (scale >= 0) {
        view.plot_scale_mode = scale == 1 ? PlotScaleMode::true_scale : PlotScaleMode::fitted;
    }
}

// Returns the first objection or "". The numbers are checked before the choices, and the view is
// not involved, so a refusal cannot leave it half changed.
std::string check_display_dialog(const DialogFieldValues& values) {
    const std::string numbers = check_display_numbers(values);
    if (!numbers.empty()) {
        return numbers;
    }
    const struct {
        int index;
        const char* name;
    } choices[] = {{chosen_index(values, display_field::segy_layout_ids), "SEGY Header Layout"},
                   {chosen_index(values, display_field::trace_style_ids), "Stack and Depth-Migrated Display Style"},
                   {chosen_index(values, display_field::plot_scale_ids), "Plot Scale"}};
    for (const auto& c : choices) {
        // Only -1 is an error. With -2 the choice was not part of the dialog, and
        // read_display_dialog will keep its setting.
        if (c.index == -1) {
            return std::string("Choose one option of \"") + c.name + "\".";
        }
    }
    return "";
}

// Puts back the members that fill_display_dialog saved. The visible layers, the overlay alpha and
// the SEGY settings are not among them and keep their present values.
void restore_display_dialog(const DisplayDialogMemory& memory, ViewState& view) {
    view.gain = memory.gain;
    view.seismic_colour_map = memory.seismic_colour_map;
    view.dem_overlay = memory.dem_overlay;
    view.stack_cutoff_ms = memory.stack_cutoff_ms;
    view.trace_style = memory.trace_style;
    view.lobes_in_map_colour = memory.lobes_in_map_colour;
    view.plot_scale_mode = memory.plot_scale_mode;
}

// Turns import settings into the texts and marks of a choice, in the form that
// read_model_file_choice accepts back.
ModelFileChoice model_file_choice(const ParticleImport& import) {
    ModelFileChoice choice;
    // An empty column name means that the file format decides, so the flag is derived from the
    // name instead of being stored beside it.
    choice.own_layer_column = !import.layer_column.empty();
    choice.layer_column = import.layer_column;
    choice.plane = section_plane_name(import.plane);
    // "1000" rather than "1e+03" where six digits hold the scale whole.
    choice.length_scale = general_text(import.length_scale);
    // The short text is parsed again to see whether it lost anything. 1234.5678 would be shortened
    // to six digits and come back different, so it is written in the longer form that restores the
    // value.
    if (parse_c_double(choice.length_scale.c_str()) != import.length_scale) {
        choice.length_scale = round_trip_text(import.length_scale);
    }
    choice.flip_vertical = import.flip_vertical;
    return choice;
}

// Returns "" and updates import, or returns a message and leaves import as it was.
std::string read_model_file_choice(const ModelFileChoice& choice, ParticleImport& import) {
    // The parse calls below write straight into their target, so they work on a copy; a bad length
    // scale then cannot leave an already changed plane behind.
    ParticleImport read = import;
    // Cleared first, so that without an own column the name is empty and the choice goes back to
    // the format, even if import held a name before.
    read.layer_column.clear();
    if (choice.own_layer_column) {
        read.layer_column = trim_text(choice.layer_column);
        if (read.layer_column.empty()) {
            return "The layer column has no name: type the name of the column holding the layer numbers, or "
                   "leave the layer column to the format (type, matId, xi or layer).";
        }
        // The name is already trimmed, so white space found here lies inside it, as in "layer no".
        if (read.layer_column.find_first_of(kCWhiteSpace) != std::string::npos) {
            return "The layer column \"" + read.layer_column + "\" holds white space: a column name is one word.";
        }
    }
    // The message quotes the text as typed, although the blanks around it are ignored when it is
    // parsed.
    if (!parse_section_plane(trim_text(choice.plane), read.plane)) {
        return "The section plane \"" + choice.plane + "\" is not auto, xy, xz or yz.";
    }
    if (!parse_length_scale(choice.length_scale, read.length_scale)) {
        return "The length scale \"" + choice.length_scale + "\" is not a number above zero.";
    }
    read.flip_vertical = choice.flip_vertical;
    import = read;
    return "";
}

} // namespace tessik
