// Which elements each section display draws, and in which order.
#include "render/section_shapes.h"

#include <algorithm>

#include "render/colour_maps.h"
#include "render/draw_helpers.h"

namespace tessik {

namespace {

// Appends in element order, so a later call's shapes land after an earlier call's. Callers clamp
// alpha to 0..255 first, because the cast to a byte would wrap anything larger (256 becomes 0).
void add_listed(std::vector<ElementShape>& shapes, const SectionScene& scene, const ElementMapping& map,
                const std::vector<DemElement>& elements, int alpha, bool all_model_layers) {
    const ViewState& view = scene.view;
    // Starts at 1, so the element at index 0 is never drawn and an empty list adds nothing.
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const DemElement& e = elements[i];
        // With all_model_layers set, an unlisted layer 3 or -1 is drawn, but layer -2 still has to
        // be listed.
        if (!layer_listed(view.visible_layers, e.layer_id) && !(all_model_layers && e.layer_id >= -1)) {
            continue;
        }
        shapes.push_back(
            element_shape(map, e, layer_colour(e.layer_id, static_cast<std::uint8_t>(alpha), view.dem_colour_scheme)));
    }
}

void add_model_side(std::vector<ElementShape>& shapes, const SectionScene& scene, const ElementMapping& map,
                    const std::vector<DemElement>& elements, int alpha, bool shutter, int q) {
    const ViewState& view = scene.view;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const DemElement& e = elements[i];
        const PixelPoint c = element_to_pixel(map, e);
        // The centre alone decides, so an element straddling the divider is kept or dropped whole.
        // A centre exactly on q counts as model for the curtain but not for the shutter.
        const bool model_side = shutter ? c.y > static_cast<float>(q) : c.x <= static_cast<float>(q);
        if (!model_side) {
            continue;
        }
        if (!layer_listed(view.visible_layers, e.layer_id) && e.layer_id < -1) {
            continue;
        }
        shapes.push_back(
            element_shape(map, e, layer_colour(e.layer_id, static_cast<std::uint8_t>(alpha), view.dem_colour_scheme)));
    }
}

} // namespace

int curtain_divider_px(const ViewState& view, const PlotRect& plot) {
    const bool shutter = view.curtain_vertical;
    const int p = std::clamp(shutter ? view.curtain_pos_v : view.curtain_pos_h, 0, 100);
    // Truncates to a whole pixel: 50 percent of a width of 801 gives 400.
    return static_cast<int>(static_cast<float>(p) / 100.0f * static_cast<float>(shutter ? plot.height : plot.width));
}

std::vector<ElementShape> model_display_shapes(const SectionScene& scene, const ElementMapping& map) {
    const ViewState& view = scene.view;
    std::vector<ElementShape> shapes;
    if (view.seismic_view_requested && !view.dem_overlay) {
        return shapes;
    }
    // The view flag, not a display type, chooses between the opaque full model and the translucent
    // listed layers.
    const int a = view.seismic_view_requested ? std::clamp(view.overlay_alpha, 0, 255) : 255;
    const bool all = !view.seismic_view_requested;
    // Footwall goes in first so that the main elements are painted over it; overlay_shapes and
    // divided_model_shapes use the opposite order.
    if (scene.model.has_footwall) {
        add_listed(shapes, scene, map, scene.model.footwall, a, all);
    }
    add_listed(shapes, scene, map, scene.model.main, a, all);
    return shapes;
}

std::vector<ElementShape> overlay_shapes(const SectionScene& scene, const ElementMapping& map) {
    const int alpha = std::clamp(scene.view.overlay_alpha, 0, 255);
    std::vector<ElementShape> shapes;
    add_listed(shapes, scene, map, scene.model.main, alpha, false);
    if (scene.model.has_footwall) {
        add_listed(shapes, scene, map, scene.model.footwall, alpha, false);
    }
    return shapes;
}

std::vector<ElementShape> divided_model_shapes(const SectionScene& scene, const ElementMapping& map, bool shutter,
                                               int q) {
    // The divided model takes its opacity from the overlay setting even when dem_overlay is off.
    const int alpha = std::clamp(scene.view.overlay_alpha, 0, 255);
    std::vector<ElementShape> shapes;
    add_model_side(shapes, scene, map, scene.model.main, alpha, shutter, q);
    if (scene.model.has_footwall) {
        add_model_side(shapes, scene, map, scene.model.footwall, alpha, shutter, q);
    }
    return shapes;
}

std::vector<ElementShape> section_element_shapes(const SectionScene& scene, const ElementMapping& map,
                                                 DisplayType display_type, const PlotRect& plot) {
    const ViewState& view = scene.view;
    if (display_type == DisplayType::structural || display_type == DisplayType::impedance) {
        return model_display_shapes(scene, map);
    }
    // Tested before the overlay, so with both switched on only the model side of the divider is
    // returned, including unlisted layers from -1 up.
    if (is_depth_image(display_type) && view.curtain_enabled) {
        return divided_model_shapes(scene, map, view.curtain_vertical, curtain_divider_px(view, plot));
    }
    if (is_depth_image(display_type) && view.dem_overlay) {
        return overlay_shapes(scene, map);
    }
    return {};
}

} // namespace tessik
