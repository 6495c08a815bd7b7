// The layer legend of the structural display: a swatch in the layer's colour under the chosen
// scheme and its number for each layer drawn, the special layers named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>

#include "render/display_scene.h"

namespace tessik {

struct LegendEntry {
    int layer = 0;
    std::uint32_t argb = 0; // layer_colour at full alpha
    std::string label;      // "24", or "-1 rigid block" for the special layers
};

// "box walls" (-15), "pusher" (-14), "rigid block" (-1), else nullptr.
const char* special_layer_name(int layer);

// The layers of the model's main and footwall elements that the display draws, numbered layers
// from the top of the stack (highest first), then layer 0 and the special layers. all_model_layers:
// the structural display, which draws every layer from -1 up besides the listed ones.
std::vector<LegendEntry> layer_legend_entries(const DemModel& model, const ViewState& view, bool all_model_layers);

// Where each entry's swatch goes in a box: numbered layers in as many columns as the height
// needs, the named layers one to a row below them.
struct LegendSlot {
    double x = 0.0; // swatch top left
    double y = 0.0;
    double size = 0.0; // swatch side
};

struct LegendLayout {
    double title_y = 0.0;          // top of the "Layers" heading
    std::vector<LegendSlot> slots; // one per entry, in order
};

LegendLayout layout_layer_legend(const std::vector<LegendEntry>& entries, double x, double y, double width,
                                 double height);

// Heading, swatches with a thin dark border, and labels right of them.
void draw_layer_legend(cairo_t* cr, const std::vector<LegendEntry>& entries, double x, double y, double width,
                       double height);

} // namespace tessik
