// Nearest-element search, the inspection text and the inspected-element rings.
#include "render/inspection.h"

#include <algorithm>
#include <cmath>

#include "render/text_draw.h"

namespace tessik {

namespace {

// Anything under 0.001, including the negative extent of swapped limits, becomes 1, so the scale
// formulas that divide by this result never divide by zero.
float extent_or_one(double hi, double lo) {
    const float e = static_cast<float>(hi) - static_cast<float>(lo);
    return e < 0.001f ? 1.0f : e;
}

} // namespace

// Distances are compared in plot pixels, so an element's reach follows the current zoom. An empty
// main set ends the search at once, even when the model has a footwall.
NearestElement find_nearest_element(const DemModel& model, const StructureLimits& limits, const ViewState& view,
                                    double x_model, int pointer_y) {
    NearestElement answer;
    if (main_count(model) < 1) {
        return answer;
    }
    const float min_x = static_cast<float>(limits.min_structure_x);
    const float max_y = static_cast<float>(limits.max_structure_y);
    // Pixels per model unit: a plot 1000 pixels wide over an extent of 500 at zoom 2 gives 4.
    const float sx =
        static_cast<float>(view.plot_width) / extent_or_one(limits.max_structure_x, limits.min_structure_x) * view.zoom;
    const float sy = static_cast<float>(view.plot_height) /
                     extent_or_one(limits.max_structure_y, limits.min_structure_y) * view.zoom;
    const float pan_x = static_cast<float>(view.pan_x), pan_y = static_cast<float>(view.pan_y);
    // Takes the model x back to a plot pixel, the reverse of pointer_model_x. The pointer's y is
    // still in pixels and only loses the plot's top offset.
    const float px = (static_cast<float>(x_model) - min_x) * sx + pan_x;
    const float py = static_cast<float>(pointer_y - view.plot_top);
    float best = 1e15f;
    int best_index = kNoElement, best_set = 0;
    auto search = [&](const std::vector<DemElement>& elements, bool skip_pushers, int set) {
        // Element indices are 1-based, so slot 0 is passed over.
        for (std::size_t i = 1; i < elements.size(); ++i) {
            const DemElement& e = elements[i];
            // Box walls are passed over in both sets, the pusher layer only in the main set, which
            // is searched with skip_pushers on.
            if (e.layer_id == kBoxWallLayer || (skip_pushers && e.layer_id == kPusherLayer)) {
                continue;
            }
            const float dx = ((static_cast<float>(e.x) - min_x) * sx + pan_x) - px;
            // Heights are stored negated in e.y, while pixels grow downwards: with a top limit of
            // 100, an e.y of -80 lies 20 units below the top.
            const float dy = ((max_y - static_cast<float>(-e.y)) * sy + pan_y) - py;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The reach uses the vertical scale alone. A drawn radius of 1 pixel counts as 2 and
            // reaches 3 pixels; one of 10 reaches 15. The strict comparison keeps the earlier
            // element on a tie, so a main element wins over a footwall element at equal distance.
            if (d <= 1.5f * std::max(2.0f, static_cast<float>(e.radius) * sy) && d < best) {
                best = d;
                best_index = static_cast<int>(i);
                best_set = set;
            }
        }
    };
    search(model.main, true, 0);
    if (model.has_footwall) {
        search(model.footwall, false, 1);
    }
    answer.index = best_index;
    answer.set = best_set;
    return answer;
}

// Undoes the horizontal mapping of find_nearest_element and must stay in step with it. With the
// plot's left at 50, pan 10, scale 0.5 and a left limit of 0, client x 260 gives (260 - 50 - 10) /
// 0.5 = 400.
double pointer_model_x(const StructureLimits& limits, const ViewState& view, int client_x) {
    const float min_x = static_cast<float>(limits.min_structure_x);
    const float scale =
        static_cast<float>(view.plot_width) / extent_or_one(limits.max_structure_x, limits.min_structure_x) * view.zoom;
    // A scale this close to zero, as from a plot of no width, cannot be inverted; the left limit
    // is returned instead.
    if (std::fabs(scale) <= 1e-6f) {
        return min_x;
    }
    return static_cast<float>((client_x - view.plot_left) - view.pan_x) / scale + min_x;
}

std::string inspection_text(const DemModel& model, const StructureLimits& limits, const LayerTable& layers, int index,
                            int set) {
    const std::vector<DemElement>& elements = set == 1 ? model.footwall : model.main;
    // Slot 0, kNoElement and indices past the end of the chosen set all give an empty text.
    if (index < 1 || static_cast<std::size_t>(index) >= elements.size()) {
        return std::string();
    }
    const DemElement& e = elements[static_cast<std::size_t>(index)];
    const double depth = limits.max_structure_y - (-e.y);
    // Velocity and density come from the layer's row, so a layer without one gets the shorter text
    // that omits both.
    const LayerProperty* row = find_layer_row(layers, e.layer_id);
    std::string text = row ? format_text(
                                 "Element Index: %d\nLayer ID: %d\nX Position: %.2f m\nDepth: %.2f m\nRadius: "
                                 "%.2f m\nVp: %.2f m/s\nDensity: %.2f kg/m\u00b3",
                                 index, e.layer_id, e.x, depth, e.radius, row->vp, row->density)
                           : format_text(
                                 "Element Index: %d\nLayer ID: %d (Boundary/Hidden)\nX Position: %.2f m\nDepth: "
                                 "%.2f m\nRadius: %.2f m",
                                 index, e.layer_id, e.x, depth, e.radius);
    // The box holds at most 383 characters; cut at a character boundary.
    std::size_t chars = 0, cut = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the
    // superscript three counts once for its two bytes. The loop stops at the first byte of
    // character 384, which keeps character 383 whole; a shorter text is left as it is.
    for (; cut < text.size(); ++cut) {
        if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80) {
            if (chars == 383) {
                break;
            }
            ++chars;
        }
    }
    text.resize(cut);
    return text;
}

ElementInspection inspect_element_at(const SectionScene& scene, int context_x, int context_y) {
    ElementInspection found;
    const double x_model = pointer_model_x(scene.limits, scene.view, context_x);
    const NearestElement near = find_nearest_element(scene.model, scene.limits, scene.view, x_model, context_y);
    // The main count bounds the index for a footwall hit too. draw_inspected_rings applies the
    // same bound, so the two agree on which indices count.
    if (near.index < 1 || near.index > main_count(scene.model)) {
        return found;
    }
    found.element = near;
    found.text = inspection_text(scene.model, scene.limits, scene.layers, near.index, near.set);
    return found;
}

void draw_inspected_rings(cairo_t* cr, const SectionScene& scene, const ElementMapping& map) {
    const ViewState& view = scene.view;
    const int index = view.inspected_element;
    if (index < 1 || index > main_count(scene.model)) {
        return;
    }
    const std::vector<DemElement>& elements = view.inspected_set == 1 ? scene.model.footwall : scene.model.main;
    // The check against the main count does not cover a footwall set that is shorter, so the
    // chosen set's own size is tested before indexing.
    if (static_cast<std::size_t>(index) >= elements.size()) {
        return;
    }
    const DemElement& e = elements[static_cast<std::size_t>(index)];
    const PixelPoint c = element_to_pixel(map, e);
    // Radii far beyond any screen are capped there: a path's cost grows with its radius.
    constexpr float kLargestRing = 1.0e5f;
    // The floor of 5 pixels keeps tiny elements findable and the factors given to cairo_scale
    // above zero, since a zero scale puts a cairo context into an error state.
    const double rx = std::min(kLargestRing, std::max(5.0f, static_cast<float>(e.radius) * map.scale_x));
    const double ry = std::min(kLargestRing, std::max(5.0f, static_cast<float>(e.radius) * map.scale_y));
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || std::isnan(rx) || std::isnan(ry)) {
        return;
    }
    // Only the path is built under the scaled matrix. The path survives cairo_restore, so the
    // later stroke uses an unscaled pen and the line is equally thick all round.
    auto ellipse = [&](double x, double y, double w, double h) {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_translate(cr, x + w / 2.0, y + h / 2.0);
        cairo_scale(cr, w / 2.0, h / 2.0);
        cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * M_PI);
        cairo_restore(cr);
    };
    cairo_save(cr);
    // The 4 pixel margin keeps the rings apart: the yellow line covers 2.5 to 5.5 pixels outside
    // the element's radius, the cyan one 1 pixel either side of it.
    ellipse(c.x - rx - 4.0, c.y - ry - 4.0, 2.0 * rx + 8.0, 2.0 * ry + 8.0);
    cairo_set_line_width(cr, 3.0);
    cairo_set_source_rgb(cr, 1.0, 1.0, 0.0);
    cairo_stroke(cr);
    ellipse(c.x - rx, c.y - ry, 2.0 * rx, 2.0 * ry);
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgb(cr, 0.0, 1.0, 1.0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace tessik
