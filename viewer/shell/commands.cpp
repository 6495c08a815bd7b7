// The main menu, accelerators and context menu of the viewer as data.
#include "viewer/shell/commands.h"

#include <cctype>
#include <cmath>

#include "viewer/shell/view_state.h"

namespace {

MenuItem item(int parent, int id, const char* label, const char* accel = "") {
    MenuItem m;
    m.id = id;
    m.parent = parent;
    m.label = label;
    m.accel_text = accel;
    return m;
}

MenuItem check_item(int parent, int id, const char* label, const char* accel = "", bool checked = false) {
    MenuItem m = item(parent, id, label, accel);
    m.kind = MenuItemKind::check;
    m.checked = checked;
    return m;
}

MenuItem radio_item(int parent, int id, const char* label, int first, int last, bool checked) {
    MenuItem m = item(parent, id, label);
    m.kind = MenuItemKind::radio;
    m.radio_first = first;
    m.radio_last = last;
    m.checked = checked;
    return m;
}

MenuItem separator(int parent) {
    MenuItem m;
    m.parent = parent;
    m.kind = MenuItemKind::separator;
    return m;
}

MenuItem submenu(int parent, int id, const char* label) {
    MenuItem m = item(parent, id, label);
    m.kind = MenuItemKind::submenu;
    return m;
}

const ExampleModelEntry kExamples[6] = {
    {"Reverse Fault", 65},
    {"Normal Faulting", 295},
    {"Synthetic, Antithetic+Growth", 263},
    {"Inverted Extensional Fault", 474},
    {"Caldera/Pipe", 317},
    {"Thrust Wedge", 475},
};

const char* const kSeismicMapNames[7] = {"Red-White-Blue", "Blue-Cyan-White-Orange-Red", "Turbo", "Greyscale",
                                         "Viridis", "Red-White-Black", "Vik-style"};
const char* const kDemSchemeNames[7] = {"Geologic (Stratigraphic)", "Vivid Signal", "High Contrast", "Earth Tones",
                                        "Monochrome Slate", "Color Blind Friendly", "Yellow Rose-Coral Blue"};

std::vector<MenuItem> build_main_menu() {
    using namespace menu;
    std::vector<MenuItem> v;
    v.push_back(submenu(bar, file, "&File"));
    v.push_back(item(file, cmd::save_bitmap, "Save Display as Bitmap (bmp)"));
    v.push_back(separator(file));
    v.push_back(item(file, cmd::exit, "Exit", "Alt+F4"));

    v.push_back(submenu(bar, app, "tessikseis"));
    v.push_back(item(app, cmd::about, "About"));
    v.push_back(item(app, cmd::technical_details, "Technical, Geeky, Details"));

    v.push_back(submenu(bar, workflow, "  Seismic Simulation Workflow"));
    v.push_back(item(workflow, cmd::load_user_model, "Load tessikdesktop output file(s)"));
    v.push_back(submenu(workflow, examples, "Example tessikdesktop models.."));
    for (int i = 0; i < 6; ++i)
        v.push_back(radio_item(examples, cmd::example_first + i, kExamples[i].menu_text, cmd::example_first,
                               cmd::example_last, i == 2));
    v.push_back(separator(workflow));
    v.push_back(item(workflow, cmd::parameters_dialog, "Seismic Processing Parameters"));
    v.push_back(check_item(workflow, cmd::layer_table, "Show Vp and Density Table", "", true));
    v.push_back(item(workflow, cmd::run_pipeline, "Run Seismic Processing Pipeline", "Ctrl+R"));
    v.push_back(separator(workflow));
    v.push_back(submenu(workflow, display_type, "Display Type"));
    const char* const display_names[4] = {"Structural Model (DEM)", "Impedance Model", "Zero-Offset Stack  Section",
                                          "Depth-Migrated Section"};
    for (int i = 0; i < 4; ++i)
        v.push_back(radio_item(display_type, cmd::display_first + i, display_names[i], cmd::display_first,
                               cmd::display_last, i == 0));
    v.push_back(item(workflow, cmd::display_dialog, "Colour Map, Gain, DEM Overlay && Transparency"));
    v.push_back(check_item(workflow, cmd::show_loupe, "Show Loupe", "Ctrl+Shift+ L"));
    v.push_back(submenu(workflow, curtain, "Enable Structural X-Ray Curtain"));
    v.push_back(check_item(curtain, cmd::curtain_horizontal, "Horizontal"));
    v.push_back(check_item(curtain, cmd::curtain_vertical, "Vertical"));
    v.push_back(separator(workflow));
    v.push_back(item(workflow, cmd::requirements, "Seismic Simulation System Requirements"));
    v.push_back(item(workflow, cmd::quick_guide, "Seismic Workflow Quick Guide"));

    v.push_back(submenu(bar, help, "Help"));
    v.push_back(item(help, cmd::basic_functionality, "Basic Functionality"));
    return v;
}

} // namespace

const std::vector<MenuItem>& main_menu_items() {
    static const std::vector<MenuItem> items = build_main_menu();
    return items;
}

const std::vector<AcceleratorBinding>& accelerator_bindings() {
    static const std::vector<AcceleratorBinding> bindings = {
        {{"r", true, false, false}, cmd::run_pipeline},
        {{"l", true, true, false}, cmd::show_loupe},
        {{"F4", false, false, true}, cmd::exit},
        {{"3", false, false, true}, cmd::about},
    };
    return bindings;
}

std::vector<MenuItem> context_menu_items(const ViewState& view) {
    using namespace menu;
    std::vector<MenuItem> v;
    v.push_back(submenu(ctx_root, ctx_display_type, "Select Display Type"));
    const char* const display_names[4] = {"Structural Model (DEM)", "Impedance Model", "Zero-Offset Stack Section",
                                          "Depth-Migrated Section"};
    for (int i = 0; i < 4; ++i)
        v.push_back(radio_item(ctx_display_type, cmd::display_first + i, display_names[i], cmd::display_first,
                               cmd::display_last, view.display_type == i + 1));

    v.push_back(submenu(ctx_root, ctx_colour_map, "Select Seismic Color Map"));
    for (int i = 0; i < 7; ++i)
        v.push_back(radio_item(ctx_colour_map, cmd::colour_map_first + i, kSeismicMapNames[i],
                               cmd::colour_map_first, cmd::colour_map_last, view.seismic_colour_map == i));

    v.push_back(submenu(ctx_root, ctx_dem_scheme, "Select DEM Color Scheme"));
    for (int i = 0; i < 7; ++i)
        v.push_back(radio_item(ctx_dem_scheme, cmd::dem_scheme_first + i, kDemSchemeNames[i],
                               cmd::dem_scheme_first, cmd::dem_scheme_last, view.dem_colour_scheme == i));

    // Gains and alphas are checked by closeness, so none or one of each group carries a mark.
    v.push_back(submenu(ctx_root, ctx_gain, "Set Seismic Gain"));
    const char* const gain_labels[5] = {"Gain: 1.0", "Gain: 1.5", "Gain: 2.0", "Gain: 2.5", "Gain: 3.0"};
    const double gains[5] = {1.0, 1.5, 2.0, 2.5, 3.0};
    for (int i = 0; i < 5; ++i)
        v.push_back(check_item(ctx_gain, cmd::gain_first + i, gain_labels[i], "",
                               std::fabs(view.gain - gains[i]) < 0.01));

    v.push_back(submenu(ctx_root, ctx_alpha, "Set Overlay Alpha"));
    const char* const alpha_labels[4] = {"Overlay Alpha: 25% (64)", "Overlay Alpha: 50% (128)",
                                         "Overlay Alpha: 75% (192)", "Overlay Alpha: 100% (255)"};
    const int alphas[3] = {64, 128, 192};
    for (int i = 0; i < 3; ++i)
        v.push_back(check_item(ctx_alpha, cmd::alpha_first + i, alpha_labels[i], "",
                               std::abs(view.overlay_alpha - alphas[i]) <= 5));
    v.push_back(check_item(ctx_alpha, cmd::alpha_last, alpha_labels[3], "", view.overlay_alpha >= 250));

    v.push_back(separator(ctx_root));
    v.push_back(check_item(ctx_root, cmd::dem_overlay, "DEM Overlay", "", view.dem_overlay));
    v.push_back(submenu(ctx_root, ctx_curtain, "Curtain / Shutter Mode"));
    v.push_back(check_item(ctx_curtain, cmd::curtain_off, "Off", "", !view.curtain_enabled));
    v.push_back(check_item(ctx_curtain, cmd::curtain_on_horizontal, "Horizontal Curtain", "",
                           view.curtain_enabled && !view.curtain_vertical));
    v.push_back(check_item(ctx_curtain, cmd::curtain_on_vertical, "Vertical Shutter", "",
                           view.curtain_enabled && view.curtain_vertical));
    v.push_back(check_item(ctx_root, cmd::layer_mask, "Migration Layer Mask", "", view.layer_mask));
    v.push_back(item(ctx_root, cmd::inspect_element, "Inspect Nearest Element Properties..."));
    v.push_back(item(ctx_root, cmd::well_log, "View Single Trace Well Log Strip..."));
    v.push_back(item(ctx_root, cmd::toggle_loupe, view.loupe_enabled ? "Disable Loupe" : "Enable Loupe"));
    v.push_back(item(ctx_root, cmd::reset_zoom, "Reset Zoom & Pan"));
    v.push_back(separator(ctx_root));
    v.push_back(item(ctx_root, cmd::quick_bitmap, "Quick Export Bitmap..."));
    return v;
}

namespace {

// "&" marks the mnemonic only before a letter or digit; "& " (as in "Reset Zoom & Pan") and a
// trailing "&" are the ampersand itself, like "&&".
bool marks_mnemonic(const std::string& label, std::size_t at) {
    return at + 1 < label.size() && std::isalnum(static_cast<unsigned char>(label[at + 1]));
}

} // namespace

std::string mnemonic_label(const std::string& label) {
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        const char c = label[i];
        if (c == '&') {
            if (i + 1 < label.size() && label[i + 1] == '&') {
                out += '&';
                ++i;
            } else if (marks_mnemonic(label, i)) {
                out += '_';
            } else {
                out += '&';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

std::string plain_label(const std::string& label) {
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&') {
            if (i + 1 < label.size() && label[i + 1] == '&') {
                out += '&';
                ++i;
            } else if (!marks_mnemonic(label, i)) {
                out += '&';
            }
        } else {
            out += label[i];
        }
    }
    return out;
}

const ExampleModelEntry& example_model_entry(int index) {
    if (index < 1) index = 1;
    if (index > 6) index = 6;
    return kExamples[index - 1];
}
