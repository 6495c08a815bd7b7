// The two settings dialogs by control id: their layout as data, the texts shown on opening, the
// reading back on OK and Apply, and Cancel.
#pragma once

#include <string>
#include <vector>

#include "exchange/seismic_parameters.h"
#include "viewer/core/platform.h"
#include "render/view_state.h"

namespace tessik {

inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

// Control ids of the parameters dialog.
namespace parameters_field {
inline constexpr int dx = 1012;
inline constexpr int dz = 1016;
inline constexpr int nt = 1022;
inline constexpr int dt = 1028;
inline constexpr int mean_radius = 1027; // read-only
inline constexpr int pad_dens = 1020;
inline constexpr int pad_vel = 1026;
inline constexpr int bottom_dens = 1029;
inline constexpr int bottom_vel = 1030;
inline constexpr int f0 = 1019;
inline constexpr int add_noise2 = 1039; // check box
inline constexpr int noise_db2 = 1031;
inline constexpr int pad_x = 1018;
inline constexpr int n_ref = 1017;
inline constexpr int add_noise = 1036; // check box
inline constexpr int corr_x = 1024;    // V
inline constexpr int corr_z = 1025;    // AP
inline constexpr int noise_db = 1021;
inline constexpr int velocity_error_rms = 1041; // read-only: the RMS error noise_db means
inline constexpr int high_precision = 1035;     // check box, disabled
inline constexpr int psf_max_dip = 1060;
inline constexpr int psf_dip_taper = 1061;
inline constexpr int psf_incidence = 1062;
inline constexpr int psf_n_vel = 1063;
inline constexpr int psf_line_start = 1064; // empty: no survey line
inline constexpr int psf_line_end = 1065;
inline constexpr int model_n_ref = 1042;
inline constexpr int smooth_lateral_fft = 1043; // check box
} // namespace parameters_field

// Control ids of the display dialog.
namespace display_field {
inline constexpr int map_ids[kSeismicColourMapCount] = {1013, 1037, 1038, 1044,
                                                        1045, 1039, 1143}; // radio buttons, map 0..6
inline constexpr int gain = 1012;
inline constexpr int stack_cutoff = 1018;
inline constexpr int dem_overlay = 1035; // check box
inline constexpr int layers = 1016;      // Ctrl+A selects all
inline constexpr int alpha = 1017;
inline constexpr int ibm_format = 1036;                             // check box
inline constexpr int segy_layout_ids[2] = {1150, 1151};             // radio buttons: specified, standard (revision 1)
inline constexpr int trace_style_ids[4] = {1152, 1153, 1154, 1155}; // radio buttons, by TraceStyle value
inline constexpr int lobes_in_map_colour = 1156;                    // check box
inline constexpr int plot_scale_ids[2] = {1157, 1158};              // radio buttons: fitted, true scale
inline constexpr int apply = 1144;
} // namespace display_field

// One control of a dialog as the window layer lays it out.
struct DialogControl {
    enum class Kind { group, heading, text, edit, readonly_edit, check, disabled_check, radio, button };
    int id = -1; // control id; -1 for groups, headings and texts
    Kind kind = Kind::text;
    std::string label; // exact label; for a group its caption
};

struct DialogLayout {
    DialogId id = DialogId::parameters;
    std::string title;
    int width_du = 0; // dialog units
    int height_du = 0;
    std::vector<DialogControl> controls; // top to bottom; a group opens a new frame
};

const DialogLayout& parameters_dialog_layout();

// What the velocity error's dB text means, for the read-only field beside it: "50 % RMS of the
// velocity", with a warning above 25 %; "" for a text that is not a number.
std::string velocity_error_rms_text(const std::string& noise_db_text);
const DialogLayout& display_dialog_layout();

// The layer list as shown: ascending distinct numbers, runs of two or more written "a-b", ", ".
std::string format_layer_list(const std::vector<int>& layers);
// The layer list as typed: pieces between commas, "a-b" ranges, single numbers; unreadable
// pieces are skipped.
std::vector<int> parse_layer_list(const std::string& text);
// The alpha text: 155 when it is not a number, else clamped to 0..255.
int parse_alpha(const std::string& text);

// What the parameters dialog changes: the parameters and the precision flag.
struct ParametersDialogState {
    SeismicParameters params;
    bool high_precision = false;
    double mean_radius = 10.0; // shown only
};

DialogFieldValues fill_parameters_dialog(const ParametersDialogState& state);
// Replaces the text of every field whose value in the parameter file at path cannot be used
// ("abc", "-3") by the file's text, so the dialog shows what the file holds.
void show_unusable_file_texts(DialogFieldValues& values, const std::string& path);
// Reads the fields into state. Refuses (returns the message naming the field, state untouched) a
// text that is not one number ("12,5", "abc") and a value the processing programs refuse for its
// key (a DX of 0, an overburden velocity of 0, nt below 1, ...). Returns "" when accepted.
[[nodiscard]] std::string read_parameters_dialog(const DialogFieldValues& values, ParametersDialogState& state);

// The display dialog: the values Cancel restores.
struct DisplayDialogMemory {
    double gain = 1.0;
    SeismicColourMap seismic_colour_map = SeismicColourMap::red_white_black;
    bool dem_overlay = false;
    double stack_cutoff_ms = 2500.0;
    TraceStyle trace_style = TraceStyle::colour_density;
    bool lobes_in_map_colour = false;
    PlotScaleMode plot_scale_mode = PlotScaleMode::fitted;
};

DialogFieldValues fill_display_dialog(const ViewState& view, DisplayDialogMemory* memory);
// "" when the gain is one number above 0, the stack cutoff one number, and every choice of the
// dialog (SEG-Y layout, display style, plot scale) has one button on, else the message naming the
// field or the choice. A choice whose buttons are all missing from values keeps its value and is
// not refused.
[[nodiscard]] std::string check_display_dialog(const DialogFieldValues& values);
// Apply and OK: reads every field into view; the caller makes the display cache stale.
void read_display_dialog(const DialogFieldValues& values, ViewState& view);
// Cancel: restores the remembered values.
void restore_display_dialog(const DisplayDialogMemory& memory, ViewState& view);

// The load dialog's particle choices as shown for import (its path left empty).
ModelFileChoice model_file_choice(const ParticleImport& import);
// Reads the choices into import (the format untouched). Refuses (returns the message, import
// untouched) a layer column asked for without a name or with white space in it, a plane other than
// auto, xy, xz or yz, and a length scale that is not one finite number above zero. "" when accepted.
[[nodiscard]] std::string read_model_file_choice(const ModelFileChoice& choice, ParticleImport& import);

} // namespace tessik
