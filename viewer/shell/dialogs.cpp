// The parameters dialog and the display dialog: layouts, texts shown, reading back and Cancel.
#include "viewer/shell/dialogs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

#include "exchange/number_text.h"

namespace {

using Kind = DialogControl::Kind;

DialogLayout build_parameters_layout() {
    DialogLayout d;
    d.id = kParametersDialog;
    d.title = "Seismic Processing Parameters";
    d.width_du = 487;
    d.height_du = 351;
    d.controls = {
        {-1, Kind::group, "2D Seismic Survey Geometry and Parameters"},
        {-1, Kind::text, "Irregularly-spaced discrete elements are mapped onto the grid (dx \xC3\x97 dz) required by the "
                         "forward modeling and PSPI migration engines."},
        {dlg171::dx, Kind::edit, "Horizontal Bin Size dx (m)"},
        {dlg171::dz, Kind::edit, "Vertical Depth Step dz (m)"},
        {dlg171::nt, Kind::edit, "Number of time samples (nt)"},
        {dlg171::dt, Kind::edit, "Temporal Sampling  Interval (s)"},
        {dlg171::mean_radius, Kind::readonly_edit, "DEM av. radius (m)"},
        {-1, Kind::heading, "Overburden Padding Grid Cells (water or sediment)"},
        {dlg171::pad_dens, Kind::edit, "Density"},
        {dlg171::pad_vel, Kind::edit, "Velocity"},
        {-1, Kind::heading, "Basement Padding Grid Cells"},
        {dlg171::bottom_dens, Kind::edit, "Density"},
        {dlg171::bottom_vel, Kind::edit, "Velocity"},
        {-1, Kind::group, "Synthetic Forward Modelling Properties"},
        {-1, Kind::text, " Uses the Exploding Reflector Model (ERM) at half-velocity (V/2)  to simulate two-way "
                         "post-stack time data before PSPI depth migration."},
        {dlg171::f0, Kind::edit, "Dominant Frequency (Hz) of the Ricker wavelet"},
        {dlg171::add_noise2, Kind::check, "Add Ambient Noise"},
        {dlg171::noise_db2, Kind::edit, "Target Model SNR (dB)"},
        {-1, Kind::group, "PSPI Migration Parameters"},
        {dlg171::pad_x, Kind::edit,
         "Number of zero-padded spatial traces added to the left and right borders of the 2D seismic and velocity "
         "grids "},
        {dlg171::n_ref, Kind::edit, "Number of reference velocities during  PSPI depth migration "},
        {-1, Kind::group,
         "Perturb the migration velocity model  with correlated Gaussian noise at the chosen SNR and X/Z "
         "correlation lengths"},
        {dlg171::add_noise, Kind::check, "Add Structured Velocity Error"},
        {dlg171::corr_x, Kind::edit, "X correlation length (cells)"},
        {dlg171::corr_z, Kind::edit, "Z correlation length (cells)"},
        {dlg171::noise_db, Kind::edit, "Target Model SNR (dB)"},
        {dlg171::high_precision, Kind::disabled_check, "Use Higher Numerical Precision/Fidelity"},
        {kDialogOk, Kind::button, "OK"},
        {kDialogCancel, Kind::button, "Cancel"},
    };
    return d;
}

DialogLayout build_display_layout() {
    DialogLayout d;
    d.id = kDisplayDialog;
    d.title = "Colour Map, SEGY and DEM Overlay Dialog";
    d.width_du = 339;
    d.height_du = 267;
    d.controls = {{-1, Kind::group, "Seismic Display Colour Map"}};
    const char* const maps[7] = {"(Red-White-Blue)", "(Blue-Cyan-White-Orange-Red)", "(Turbo)", "(Greyscale)",
                                 "(Viridis)", "(Red-White-Black)", "(Vik-style)"};
    for (int i = 0; i < 7; ++i) d.controls.push_back({dlg172::map_ids[i], Kind::radio, maps[i]});
    const std::vector<DialogControl> rest = {
        {dlg172::gain, Kind::edit, "Amplitude Gain"},
        {dlg172::stack_cutoff, Kind::edit, "Stack display cutoff (ms)"},
        {dlg172::dem_overlay, Kind::check, "Show DEM Overlay"},
        {dlg172::layers, Kind::edit,
         "Comma-separated list of DEM layers visible on Impedance Model and Depth Migration Displays"},
        {dlg172::alpha, Kind::edit, "Transparency (alpha 0-255)"},
        {-1, Kind::text, "For DEM overlay and Curtain modes"},
        {-1, Kind::text, "Default SEGY output data format is IEEE Floating Point"},
        {dlg172::ibm_format, Kind::check, "Use legacy IBM floating-point format"},
        {kDialogOk, Kind::button, "OK"},
        {kDialogCancel, Kind::button, "Cancel"},
        {dlg172::apply, Kind::button, "Apply"},
    };
    d.controls.insert(d.controls.end(), rest.begin(), rest.end());
    return d;
}

std::string general(double v) {
    std::string s;
    append_general(s, v);
    return s;
}

std::string text_of(const DialogFieldValues& values, int id) {
    const auto it = values.texts.find(id);
    if (it == values.texts.end()) return {};
    return it->second.substr(0, 79);
}

bool check_of(const DialogFieldValues& values, int id) {
    const auto it = values.checks.find(id);
    return it != values.checks.end() && it->second;
}

// The standard text-to-double conversion: 0 for a text that does not begin with a number.
double text_to_double(const std::string& text) { return parse_c_double(text.c_str()); }

// A whole number in base 10 after optional white space and sign; false when there are no digits
// or the number lies outside the 32-bit range.
bool read_whole_number(const std::string& text, long* value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *value = v;
    return true;
}

// The standard text-to-integer conversion (0 for no number), saturated to the 32-bit range.
int text_to_int(const std::string& text) {
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const std::size_t a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(blanks);
    return s.substr(a, b - a + 1);
}

// Label of a dialog-171 control, for the refusal message. A label the dialog shows more than once
// ("Density", "Velocity", "Target Model SNR (dB)") is followed by the heading or group it lies
// under, so the message names one field.
std::string label_of(int id) {
    const std::vector<DialogControl>& controls = parameters_dialog_layout().controls;
    std::string section;
    for (const DialogControl& c : controls) {
        if (c.kind == Kind::group || c.kind == Kind::heading) section = trim(c.label);
        if (c.id != id) continue;
        const int same = static_cast<int>(std::count_if(controls.begin(), controls.end(), [&](const DialogControl& o) {
            return o.id >= 0 && o.label == c.label;
        }));
        if (same > 1 && !section.empty()) return trim(c.label) + "\" under \"" + section;
        return trim(c.label);
    }
    return std::to_string(id);
}

// A flag of the parameter file is set when its value, truncated toward zero, is not 0 (a value
// from a hand-edited file may be huge or not a number; neither is 0).
bool flag_set(double value) { return std::trunc(value) != 0.0; }

constexpr long kMaxRangeLength = 100000; // a range longer than this is taken for a typing error

} // namespace

const DialogLayout& parameters_dialog_layout() {
    static const DialogLayout layout = build_parameters_layout();
    return layout;
}

const DialogLayout& display_dialog_layout() {
    static const DialogLayout layout = build_display_layout();
    return layout;
}

std::string format_layer_list(const std::vector<int>& layers) {
    const std::set<int> distinct(layers.begin(), layers.end());
    std::string out;
    auto it = distinct.begin();
    while (it != distinct.end()) {
        const int first = *it;
        int last = first;
        auto next = std::next(it);
        while (next != distinct.end() && static_cast<long>(*next) == static_cast<long>(last) + 1) {
            last = *next;
            ++next;
        }
        if (!out.empty()) out += ", ";
        out += std::to_string(first);
        if (last != first) out += "-" + std::to_string(last);
        it = next;
    }
    return out;
}

std::vector<int> parse_layer_list(const std::string& text) {
    std::vector<int> out;
    std::size_t start = 0;
    const std::string limited = text.substr(0, 255);
    while (start <= limited.size()) {
        std::size_t comma = limited.find(',', start);
        if (comma == std::string::npos) comma = limited.size();
        const std::string piece = trim(limited.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;
        const std::size_t dash = piece.find('-', 1);
        if (dash != std::string::npos) {
            long a = 0, b = 0;
            if (!read_whole_number(piece.substr(0, dash), &a) || !read_whole_number(piece.substr(dash + 1), &b))
                continue;
            if (b < a || b - a >= kMaxRangeLength) continue;
            for (long v = a; v <= b; ++v) out.push_back(static_cast<int>(v));
        } else {
            long v = 0;
            if (read_whole_number(piece, &v)) out.push_back(static_cast<int>(v));
        }
    }
    return out;
}

int parse_alpha(const std::string& text) {
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return 155;
    return static_cast<int>(std::clamp<long long>(v, 0, 255));
}

DialogFieldValues fill_parameters_dialog(const ParametersDialogState& state) {
    const SeismicParameters& p = state.params;
    DialogFieldValues v;
    v.texts[dlg171::dx] = general(p.DX);
    v.texts[dlg171::dz] = general(p.DZ);
    v.texts[dlg171::nt] = std::to_string(p.nt);
    v.texts[dlg171::dt] = general(static_cast<double>(p.DT));
    v.texts[dlg171::mean_radius] = general(state.mean_radius);
    v.texts[dlg171::pad_dens] = general(p.pad_dens);
    v.texts[dlg171::pad_vel] = general(p.pad_vel);
    v.texts[dlg171::bottom_dens] = general(p.bottom_dens);
    v.texts[dlg171::bottom_vel] = general(p.bottom_vel);
    v.texts[dlg171::f0] = general(p.f0);
    v.texts[dlg171::noise_db2] = general(p.noise_db2);
    v.texts[dlg171::pad_x] = std::to_string(p.pad_x);
    v.texts[dlg171::n_ref] = std::to_string(p.n_ref);
    v.texts[dlg171::corr_x] = general(p.V);
    v.texts[dlg171::corr_z] = general(p.AP);
    v.texts[dlg171::noise_db] = general(p.noise_db);
    v.checks[dlg171::add_noise] = flag_set(p.add_noise);
    v.checks[dlg171::add_noise2] = flag_set(p.add_noise2);
    v.checks[dlg171::high_precision] = state.high_precision;
    return v;
}

std::string read_parameters_dialog(const DialogFieldValues& values, ParametersDialogState& state) {
    SeismicParameters p = state.params;
    p.DX = text_to_double(text_of(values, dlg171::dx));
    p.DZ = text_to_double(text_of(values, dlg171::dz));
    p.nt = text_to_int(text_of(values, dlg171::nt));
    p.DT = static_cast<float>(text_to_double(text_of(values, dlg171::dt)));
    p.pad_dens = text_to_double(text_of(values, dlg171::pad_dens));
    p.pad_vel = text_to_double(text_of(values, dlg171::pad_vel));
    p.bottom_dens = text_to_double(text_of(values, dlg171::bottom_dens));
    p.bottom_vel = text_to_double(text_of(values, dlg171::bottom_vel));
    p.f0 = text_to_double(text_of(values, dlg171::f0));
    p.noise_db2 = text_to_double(text_of(values, dlg171::noise_db2));
    p.pad_x = text_to_int(text_of(values, dlg171::pad_x));
    p.n_ref = text_to_int(text_of(values, dlg171::n_ref));
    p.V = text_to_double(text_of(values, dlg171::corr_x));
    p.AP = text_to_double(text_of(values, dlg171::corr_z));
    p.noise_db = text_to_double(text_of(values, dlg171::noise_db));
    p.add_noise = check_of(values, dlg171::add_noise) ? 1.0 : 0.0;
    p.add_noise2 = check_of(values, dlg171::add_noise2) ? 1.0 : 0.0;

    // Values the gridding and the migration cannot work with are refused with the field's name.
    const struct {
        int id;
        double value;
    } reals[] = {{dlg171::dx, p.DX},         {dlg171::dz, p.DZ},         {dlg171::dt, p.DT},
                 {dlg171::f0, p.f0},         {dlg171::pad_dens, p.pad_dens}, {dlg171::pad_vel, p.pad_vel},
                 {dlg171::bottom_dens, p.bottom_dens}, {dlg171::bottom_vel, p.bottom_vel},
                 {dlg171::noise_db2, p.noise_db2}, {dlg171::corr_x, p.V}, {dlg171::corr_z, p.AP},
                 {dlg171::noise_db, p.noise_db}};
    for (const auto& r : reals)
        if (!std::isfinite(r.value)) return "\"" + label_of(r.id) + "\" must be a finite number.";
    for (int id : {dlg171::dx, dlg171::dz, dlg171::dt, dlg171::f0}) {
        double value = id == dlg171::dx ? p.DX : id == dlg171::dz ? p.DZ : id == dlg171::dt ? p.DT : p.f0;
        if (!(value > 0.0)) return "\"" + label_of(id) + "\" must be a number above 0.";
    }
    if (p.nt < 1) return "\"" + label_of(dlg171::nt) + "\" must be a whole number of at least 1.";
    if (p.n_ref < 1) return "\"" + label_of(dlg171::n_ref) + "\" must be a whole number of at least 1.";
    if (p.pad_x < 0) return "\"" + label_of(dlg171::pad_x) + "\" must be a whole number of 0 or more.";

    state.params = p;
    state.high_precision = check_of(values, dlg171::high_precision);
    return "";
}

DialogFieldValues fill_display_dialog(const ViewState& view, DisplayDialogMemory* memory) {
    if (memory) {
        memory->gain = view.gain;
        memory->seismic_colour_map = view.seismic_colour_map;
        memory->dem_overlay = view.dem_overlay;
        memory->stack_cutoff_ms = view.stack_cutoff_ms;
    }
    DialogFieldValues v;
    v.texts[dlg172::gain] = general(view.gain);
    v.texts[dlg172::stack_cutoff] = general(view.stack_cutoff_ms);
    for (int i = 0; i < 7; ++i) v.checks[dlg172::map_ids[i]] = view.seismic_colour_map == i;
    v.checks[dlg172::dem_overlay] = view.dem_overlay;
    v.checks[dlg172::ibm_format] = view.segy_format_code == 1;
    v.texts[dlg172::layers] = format_layer_list(view.visible_layers);
    v.texts[dlg172::alpha] = std::to_string(static_cast<unsigned>(view.overlay_alpha));
    return v;
}

void read_display_dialog(const DialogFieldValues& values, ViewState& view) {
    view.gain = static_cast<double>(static_cast<float>(text_to_double(text_of(values, dlg172::gain))));
    view.stack_cutoff_ms =
        static_cast<double>(static_cast<float>(text_to_double(text_of(values, dlg172::stack_cutoff))));
    const auto layers_it = values.texts.find(dlg172::layers);
    const std::vector<int> layers =
        parse_layer_list(layers_it == values.texts.end() ? std::string() : layers_it->second);
    if (!layers.empty()) view.visible_layers = layers;
    view.overlay_alpha = parse_alpha(text_of(values, dlg172::alpha));
    for (int i = 0; i < 7; ++i)
        if (check_of(values, dlg172::map_ids[i])) {
            view.seismic_colour_map = i;
            break;
        }
    view.dem_overlay = check_of(values, dlg172::dem_overlay);
    view.segy_format_code = check_of(values, dlg172::ibm_format) ? 1 : 5;
    view.mask_dirty = true;
    view.section_data_valid = false;
}

void restore_display_dialog(const DisplayDialogMemory& memory, ViewState& view) {
    view.gain = memory.gain;
    view.seismic_colour_map = memory.seismic_colour_map;
    view.dem_overlay = memory.dem_overlay;
    view.stack_cutoff_ms = memory.stack_cutoff_ms;
}
