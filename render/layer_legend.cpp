// The layer legend: entries from the model and the view, their layout and drawing.
#include "render/layer_legend.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "render/colour_maps.h"
#include "render/draw_helpers.h"
#include "render/text_draw.h"

namespace tessik {

namespace {

constexpr double kHeadingHeight = 20.0; // pixels
// Row heights are tried from kRowMax down to kRowMin in steps of one pixel.
constexpr double kRowMax = 16.0;
constexpr double kRowMin = 10.0;
// Least column width: a legend 100 pixels wide gets at most 2 columns.
constexpr double kColumnMin = 44.0;

const FontSpec kHeadingFont{"Sans", 11.0, true, true};

} // namespace

// A non-null name also puts a layer in the named group, which layer_legend_entries places last and
// layout_layer_legend sets below the columns.
const char* special_layer_name(int layer) {
    switch (layer) {
    case -15:
        return "box walls";
    case -14:
        return "pusher";
    case -1:
        return "rigid block";
    default:
        return nullptr;
    }
}

// Layers 1, 3, -14 and -1 come out as 3, 1, "-1 rigid block", "-14 pusher": numbered ones first,
// each group from high to low. The layout depends on this order.
std::vector<LegendEntry> layer_legend_entries(const DemModel& model, const ViewState& view, bool all_model_layers) {
    std::set<int> layers;
    auto add = [&](const std::vector<DemElement>& elements) {
        for (std::size_t i = 1; i < elements.size(); ++i) {
            const int id = elements[i].layer_id;
            // With all_model_layers, box walls and pusher still need to be in the visible list, as
            // their ids lie below -1.
            if (layer_listed(view.visible_layers, id) || (all_model_layers && id >= -1)) {
                layers.insert(id);
            }
        }
    };
    add(model.main);
    if (model.has_footwall) {
        add(model.footwall);
    }
    std::vector<LegendEntry> numbered, named;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        LegendEntry e;
        e.layer = *it;
        e.argb = layer_colour(*it, 255, view.dem_colour_scheme);
        const char* name = special_layer_name(*it);
        e.label = name ? format_text("%d %s", *it, name) : format_text("%d", *it);
        (name ? named : numbered).push_back(e);
    }
    numbered.insert(numbered.end(), named.begin(), named.end());
    return numbered;
}

// Picks the tallest row whose columns fit the width. For 20 numbered and 2 named entries in 100 by
// 180 pixels, rows of 16 to 14 need 3 columns; at 13, (160 - 26) / 13 leaves 10 per column, so 2
// suffice.
LegendLayout layout_layer_legend(const std::vector<LegendEntry>& entries, double x, double y, double width,
                                 double height) {
    LegendLayout out;
    out.title_y = y;
    std::size_t named = 0;
    for (const LegendEntry& e : entries) {
        named += special_layer_name(e.layer) ? 1 : 0;
    }
    const std::size_t numbered = entries.size() - named;
    const double available = std::max(0.0, height - kHeadingHeight);
    const int max_columns = std::max(1, static_cast<int>(width / kColumnMin));
    double row = kRowMax;
    int columns = 1;
    for (; row >= kRowMin; row -= 1.0) {
        // Each named entry takes a full row of its own, so those rows are set aside first.
        const int per_column = static_cast<int>((available - named * row) / row);
        if (per_column < 1) {
            continue;
        }
        columns = static_cast<int>((numbered + per_column - 1) / per_column);
        if (columns <= max_columns) {
            break;
        }
    }
    // When no height fits, the loop ends one step below kRowMin, so the row is put back to the
    // minimum.
    row = std::max(row, kRowMin);
    // With no numbered entries the count is 0; the clamp to 1 protects the divisions that follow.
    columns = std::clamp(columns, 1, max_columns);
    // Recomputed from the final column count, so 5 entries with room for 8 use 5 rows and the
    // named block follows directly.
    const std::size_t per_column = std::max<std::size_t>(1, (numbered + columns - 1) / columns);
    const double column_width = width / columns;
    const double size = std::max(6.0, row - 4.0);
    const double top = y + kHeadingHeight;
    std::size_t k = 0;
    for (const LegendEntry& e : entries) {
        LegendSlot slot;
        slot.size = size;
        if (!special_layer_name(e.layer)) {
            slot.x = x + static_cast<double>(k / per_column) * column_width;
            slot.y = top + static_cast<double>(k % per_column) * row;
        } else {
            slot.x = x;
            // k - numbered counts the named rows and relies on those entries coming last. The
            // extra half row sets them apart.
            slot.y = top + static_cast<double>(per_column) * row + static_cast<double>(k - numbered) * row + row / 2.0;
        }
        out.slots.push_back(slot);
        ++k;
    }
    return out;
}

void draw_layer_legend(cairo_t* cr, const std::vector<LegendEntry>& entries, double x, double y, double width,
                       double height) {
    // Without entries the heading is left out as well.
    if (entries.empty()) {
        return;
    }
    const LegendLayout layout = layout_layer_legend(entries, x, y, width, height);
    cairo_save(cr);
    set_source_rgb_byte(cr, 30, 30, 30);
    draw_text(cr, "Layers", kHeadingFont, x, layout.title_y);
    cairo_set_line_width(cr, 1.0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LegendSlot& s = layout.slots[i];
        cairo_rectangle(cr, s.x, s.y, s.size, s.size);
        // Alpha is forced to opaque whatever the entry's colour carries.
        set_source_argb(cr, entries[i].argb | 0xFF000000u);
        cairo_fill_preserve(cr);
        set_source_rgb_byte(cr, 30, 30, 30);
        cairo_stroke(cr);
        draw_text(cr, entries[i].label, kDefaultFont, s.x + s.size + 5.0, s.y + s.size / 2.0, HAlign::left,
                  VAlign::middle);
    }
    cairo_restore(cr);
}

} // namespace tessik
