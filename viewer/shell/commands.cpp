// The main menu, accelerators and context menu of the viewer as data.
#include "viewer/shell/commands.h"

#include <cctype>
#include <cmath>

#include "render/view_state.h"

namespace tessik {

namespace {

// An id without a table row gives "" rather than null, so the result can go straight into a
// std::string.
const char* label_of(int id) {
    const Command* c = find_command(id);
    return c ? c->label : "";
}

// The kind stays plain, and the helpers below change it for other items. label and accel become
// std::string, so neither may be null.
MenuItem item(int parent, int id, const char* label, const char* accel = "") {
    MenuItem m;
    m.id = id;
    m.parent = parent;
    m.label = label;
    m.accel_text = accel;
    return m;
}

// A command item with the label and accelerator text of its table row.
MenuItem command_item(int parent, int id) {
    // An id without a row yields an item with blank texts that still carries the id.
    const Command* c = find_command(id);
    return item(parent, id, c ? c->label : "", c ? c->accel_text : "");
}

// The main menu passes its start state here, the context menus the state of the view they are
// built for.
MenuItem check_item(int parent, int id, bool checked = false) {
    MenuItem m = command_item(parent, id);
    m.kind = MenuItemKind::check;
    m.checked = checked;
    return m;
}

// first and last are inclusive and must be the same for every item of a group, since they alone
// tell which items exclude each other.
MenuItem radio_item(int parent, int id, int first, int last, bool checked) {
    MenuItem m = command_item(parent, id);
    m.kind = MenuItemKind::radio;
    m.radio_first = first;
    m.radio_last = last;
    m.checked = checked;
    return m;
}

// The id stays 0, so a separator cannot be looked up or chosen as a command.
MenuItem separator(int parent) {
    MenuItem m;
    m.parent = parent;
    m.kind = MenuItemKind::separator;
    return m;
}

// Here id is one of the menu constants, not a command. Items pushed with that constant as their
// parent lie inside this submenu.
MenuItem submenu(int parent, int id, const char* label) {
    MenuItem m = item(parent, id, label);
    m.kind = MenuItemKind::submenu;
    return m;
}

// Entry 0 is example 1. The size 6 is repeated as the upper clamp in example_model_entry, so both
// change together.
const ExampleModelEntry kExamples[6] = {
    {"Reverse Fault", 65},
    {"Normal Faulting", 295},
    {"Synthetic, Antithetic+Growth", 263},
    {"Inverted Extensional Fault", 474},
    {"Caldera/Pipe", 317},
    {"Thrust Wedge", 475},
};

// Items appear in push order, and each submenu is pushed before its first child so that a parent
// exists when its children are reached.
std::vector<MenuItem> build_main_menu() {
    using namespace menu;
    std::vector<MenuItem> v;
    v.push_back(submenu(bar, file, "&File"));
    v.push_back(command_item(file, cmd::save_bitmap));
    v.push_back(command_item(file, cmd::save_figure));
    v.push_back(submenu(file, file_export, "Export"));
    v.push_back(command_item(file_export, cmd::export_netcdf));
    v.push_back(command_item(file_export, cmd::export_vtk));
    v.push_back(separator(file));
    v.push_back(command_item(file, cmd::exit));

    v.push_back(submenu(bar, app, "tessikseis"));
    v.push_back(command_item(app, cmd::about));
    v.push_back(command_item(app, cmd::technical_details));

    v.push_back(submenu(bar, workflow, "  Seismic Simulation Workflow"));
    v.push_back(command_item(workflow, cmd::load_user_model));
    v.push_back(submenu(workflow, examples, "Example tessikdesktop models.."));
    // The start mark falls on the third example: example_first + 2 is 32975, which is example 3 of
    // 1..6.
    for (int id = cmd::example_first; id <= cmd::example_last; ++id) {
        v.push_back(radio_item(examples, id, cmd::example_first, cmd::example_last, id == cmd::example_first + 2));
    }
    v.push_back(separator(workflow));
    v.push_back(command_item(workflow, cmd::parameters_dialog));
    v.push_back(check_item(workflow, cmd::layer_table, true));
    v.push_back(command_item(workflow, cmd::run_pipeline));
    v.push_back(separator(workflow));
    v.push_back(submenu(workflow, display_type, "Display Type"));
    // Display type 1 carries the start mark, the first id of the range.
    for (int id = cmd::display_first; id <= cmd::display_last; ++id) {
        v.push_back(radio_item(display_type, id, cmd::display_first, cmd::display_last, id == cmd::display_first));
    }
    v.push_back(command_item(workflow, cmd::display_dialog));
    v.push_back(command_item(workflow, cmd::psf_figures));
    v.push_back(check_item(workflow, cmd::show_loupe));
    v.push_back(submenu(workflow, curtain, "Enable Structural X-Ray Curtain"));
    v.push_back(check_item(curtain, cmd::curtain_horizontal));
    v.push_back(check_item(curtain, cmd::curtain_vertical));
    v.push_back(submenu(workflow, zoom, "Zoom"));
    v.push_back(command_item(zoom, cmd::zoom_in));
    v.push_back(command_item(zoom, cmd::zoom_out));
    v.push_back(command_item(zoom, cmd::reset_zoom));
    v.push_back(separator(workflow));
    v.push_back(command_item(workflow, cmd::requirements));
    v.push_back(command_item(workflow, cmd::quick_guide));

    v.push_back(submenu(bar, help, "Help"));
    v.push_back(command_item(help, cmd::basic_functionality));
    return v;
}

} // namespace

// Built on the first call and shared from then on. The list is const, so its check marks remain
// the start state and do not follow the view.
const std::vector<MenuItem>& main_menu_items() {
    static const std::vector<MenuItem> items = build_main_menu();
    return items;
}

// A linear search that returns the first row with the id. The pointer refers into the command
// table itself, so the caller does not own it.
const Command* find_command(int id) {
    for (const Command& c : command_table()) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

// Display types count from 1, hence the + 1: 32955 gives type 1 and 32957 gives type 3. The id is
// not range-checked, so pass only display_first..display_last.
DisplayType display_of_command(int command) { return static_cast<DisplayType>(command - cmd::display_first + 1); }

// The inverse of display_of_command: type 3 gives 32955 + 3 - 1 = 32957.
int display_command(DisplayType type) { return cmd::display_first + static_cast<int>(type) - 1; }

const std::vector<AcceleratorBinding>& accelerator_bindings() {
    static const std::vector<AcceleratorBinding> bindings = [] {
        std::vector<AcceleratorBinding> out;
        for (const Command& c : command_table()) {
            // An empty key means the row has no shortcut. Without this test such rows would bind
            // an empty key to their command.
            if (!c.accel.key.empty()) {
                out.push_back({c.accel, c.id});
            }
            if (!c.alias.key.empty()) {
                out.push_back({c.alias, c.id});
            }
        }
        return out;
    }();
    return bindings;
}

// Unlike the main menu this list is returned by value and reflects the view at the time of the
// call, so a later change of the view needs a new call.
std::vector<MenuItem> context_menu_items(const ViewState& view) {
    using namespace menu;
    std::vector<MenuItem> v;
    v.push_back(submenu(ctx_root, ctx_display_type, "Select Display Type"));
    for (int id = cmd::display_first; id <= cmd::display_last; ++id) {
        MenuItem m = radio_item(ctx_display_type, id, cmd::display_first, cmd::display_last,
                                view.display_type == display_of_command(id));
        // A row may carry a different label for this menu; otherwise the main menu's label stays.
        const Command* c = find_command(id);
        if (c && c->context_label) {
            m.label = c->context_label;
        }
        v.push_back(m);
    }

    v.push_back(submenu(ctx_root, ctx_colour_map, "Select Seismic Color Map"));
    // The offset within the id range is the enum value, so command 3502 stands for map value 2.
    // The order of SeismicColourMap and of the ids must stay in step, as it must for the DEM
    // schemes below.
    for (int i = 0; i <= cmd::colour_map_last - cmd::colour_map_first; ++i) {
        v.push_back(radio_item(ctx_colour_map, cmd::colour_map_first + i, cmd::colour_map_first, cmd::colour_map_last,
                               view.seismic_colour_map == static_cast<SeismicColourMap>(i)));
    }

    v.push_back(submenu(ctx_root, ctx_dem_scheme, "Select DEM Color Scheme"));
    for (int i = 0; i <= cmd::dem_scheme_last - cmd::dem_scheme_first; ++i) {
        v.push_back(radio_item(ctx_dem_scheme, cmd::dem_scheme_first + i, cmd::dem_scheme_first, cmd::dem_scheme_last,
                               view.dem_colour_scheme == static_cast<DemColourScheme>(i)));
    }

    // Gains and alphas are checked by closeness, so none or one of each group carries a mark.
    v.push_back(submenu(ctx_root, ctx_gain, "Set Seismic Gain"));
    // A gain of 1.5 marks command 3511, while 1.7 marks nothing. The tolerance of 0.01 absorbs
    // rounding and is far below the step of 0.5 between gains.
    for (int i = 0; i <= cmd::gain_last - cmd::gain_first; ++i) {
        v.push_back(check_item(ctx_gain, cmd::gain_first + i,
                               std::fabs(view.gain - gain_of_command(cmd::gain_first + i)) < 0.01));
    }

    v.push_back(submenu(ctx_root, ctx_alpha, "Set Overlay Alpha"));
    // An overlay alpha of 130 lies within 5 of 128 and marks that item; 140 marks none.
    for (int id = cmd::alpha_first; id < cmd::alpha_last; ++id) {
        v.push_back(check_item(ctx_alpha, id, std::abs(view.overlay_alpha - alpha_of_command(id)) <= 5));
    }
    // 250 is 255 - 5, the same closeness as above, with no upper side because 255 is the largest
    // alpha.
    v.push_back(check_item(ctx_alpha, cmd::alpha_last, view.overlay_alpha >= 250));

    v.push_back(separator(ctx_root));
    v.push_back(check_item(ctx_root, cmd::dem_overlay, view.dem_overlay));
    v.push_back(submenu(ctx_root, ctx_curtain, "Curtain / Shutter Mode"));
    // The three conditions exclude each other and cover every state, so exactly one of these items
    // is marked.
    v.push_back(check_item(ctx_curtain, cmd::curtain_off, !view.curtain_enabled));
    v.push_back(check_item(ctx_curtain, cmd::curtain_on_horizontal, view.curtain_enabled && !view.curtain_vertical));
    v.push_back(check_item(ctx_curtain, cmd::curtain_on_vertical, view.curtain_enabled && view.curtain_vertical));
    v.push_back(check_item(ctx_root, cmd::layer_mask, view.layer_mask));
    v.push_back(command_item(ctx_root, cmd::inspect_element));
    v.push_back(command_item(ctx_root, cmd::well_log));
    // The loupe state shows in the wording instead of a check mark, so the label is chosen here
    // and the item stays plain.
    v.push_back(item(ctx_root, cmd::toggle_loupe, view.loupe_enabled ? "Disable Loupe" : label_of(cmd::toggle_loupe)));
    v.push_back(command_item(ctx_root, cmd::reset_zoom));
    v.push_back(separator(ctx_root));
    v.push_back(command_item(ctx_root, cmd::quick_bitmap));
    return v;
}

std::vector<MenuItem> well_log_context_items(const ViewState& view) {
    return {check_item(menu::ctx_root, cmd::show_depth_on_trace, view.show_depth_on_trace)};
}

namespace {

// "&" marks the mnemonic only before a letter or digit; "& " (as in "Reset Zoom & Pan") and a
// trailing "&" are the ampersand itself, like "&&".
bool marks_mnemonic(const std::string& label, std::size_t at) {
    // The bound test comes first so that a trailing "&" never reads past the label. The cast is
    // needed because std::isalnum is undefined for negative char values.
    return at + 1 < label.size() && std::isalnum(static_cast<unsigned char>(label[at + 1]));
}

} // namespace

// "&File" becomes "_File" and "a_b" becomes "a__b"; the doubling keeps a real underscore from
// being read as a mnemonic mark.
std::string mnemonic_label(const std::string& label) {
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        const char c = label[i];
        if (c == '&') {
            // The pair is tested first and both characters are consumed. Otherwise the second "&"
            // of "&&File" would be taken as the mark of F.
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

// "&File" becomes "File" and "A && B" becomes "A & B". Underscores pass unchanged, since the
// result is not meant for mnemonic parsing.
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

// The index counts from 1 and is clamped, so 0 gives example 1 and 9 gives example 6. The
// reference points into the static table.
const ExampleModelEntry& example_model_entry(int index) {
    if (index < 1) {
        index = 1;
    }
    if (index > 6) {
        index = 6;
    }
    return kExamples[index - 1];
}

} // namespace tessik
