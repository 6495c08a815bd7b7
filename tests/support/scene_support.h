// Small model scenes for the drawing and viewer tests: elements placed in model coordinates and a
// plot of one pixel per metre.
#pragma once

#include <vector>

#include "exchange/element_model.h"
#include "model/dem_model.h"
#include "render/view_state.h"

namespace tessik {

// Adds an element at (x, up_y) with up_y the model's upward coordinate.
inline void add_element(std::vector<DemElement>& set, double x, double up_y, double radius, int layer) {
    DemElement e;
    e.x = x;
    e.y = -up_y;
    e.radius = radius;
    e.layer_id = layer;
    set.push_back(e);
}

// Plot 100 x 100 at (140, 60) over a 100 m x 100 m extent: one pixel per metre, zoom 1.
inline void square_view(StructureLimits& limits, ViewState& view) {
    limits = StructureLimits{100.0, 0.0, 0.0, 100.0};
    view.plot_left = 140;
    view.plot_top = 60;
    view.plot_width = 100;
    view.plot_height = 100;
}

} // namespace tessik
