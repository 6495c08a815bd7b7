// Element inspection: the nearest-element search under the pointer, the properties text of the
// context menu's inspection command and the rings around the inspected element.
#pragma once

#include <string>

#include <cairo.h>

#include "render/display_scene.h"

namespace tessik {

inline constexpr int kNoElement = -999;

inline constexpr const char* kNoElementText = "No valid DEM element found near this location.";
inline constexpr const char* kNoElementCaption = "Inspection Warning";
inline constexpr const char* kElementCaption = "DEM Element Properties";

struct NearestElement {
    int index = kNoElement; // 1-based index in its set, kNoElement when none qualifies
    int set = 0;            // 0 main elements, 1 footwall elements
};

// The element nearest to model x and the pointer's client y, within 1.5 times its drawn radius
// (at least 2 pixels); walls and pushers are skipped.
NearestElement find_nearest_element(const DemModel& model, const StructureLimits& limits, const ViewState& view,
                                    double x_model, int pointer_y);

// Model x under a client x, from the plot rectangle, zoom and pan of the view.
double pointer_model_x(const StructureLimits& limits, const ViewState& view, int client_x);

// The properties text of element index of a set (its layer looked up in the table).
std::string inspection_text(const DemModel& model, const StructureLimits& limits, const LayerTable& layers, int index,
                            int set);

// The element at a context point in client pixels with its properties text; element.index is
// kNoElement (and text empty) when no element within the main count is near.
struct ElementInspection {
    NearestElement element;
    std::string text;
};
ElementInspection inspect_element_at(const SectionScene& scene, int context_x, int context_y);

// Yellow and cyan rings around the inspected element (raster context, plot pixels).
void draw_inspected_rings(cairo_t* raster_cr, const SectionScene& scene, const ElementMapping& map);

} // namespace tessik
