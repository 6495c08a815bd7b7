// The element shapes a section display draws over its raster, in drawing order: the structural
// model, the DEM overlay, or the model side of the curtain and shutter.
#pragma once

#include <vector>

#include "render/display_scene.h"
#include "render/element_shapes.h"

namespace tessik {

// Plot pixel of the curtain (across) or shutter (down) divider: its percentage of the plot,
// clamped to 0..100.
int curtain_divider_px(const ViewState& view, const PlotRect& plot);

// Displays 1 and 2: the footwall then the main elements (every layer from -1 up besides the
// listed ones on the structural display, at full alpha; the listed layers at overlay_alpha under
// the overlay; none on display 2 without the overlay).
std::vector<ElementShape> model_display_shapes(const SectionScene& scene, const ElementMapping& map);

// The DEM overlay of display 4: the main then the footwall elements of the listed layers.
std::vector<ElementShape> overlay_shapes(const SectionScene& scene, const ElementMapping& map);

// The curtain (across) or shutter (down) at divider pixel q: the main then the footwall elements
// whose centres lie on the model side, listed layers and layers from -1 up.
std::vector<ElementShape> divided_model_shapes(const SectionScene& scene, const ElementMapping& map, bool shutter,
                                               int q);

// The shapes the display draws: displays 1 and 2 the footwall then the main elements (every layer
// from -1 up besides the listed ones on the structural display, at full alpha; the listed layers
// at overlay_alpha under the overlay), display 4 the main then the footwall elements of the
// listed layers under the overlay, or with the curtain on the elements whose centres lie on the
// model side of the divider; display 3 none.
std::vector<ElementShape> section_element_shapes(const SectionScene& scene, const ElementMapping& map,
                                                 DisplayType display_type, const PlotRect& plot);

} // namespace tessik
