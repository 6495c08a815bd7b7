// The plot's scale: fitted to the plot rectangle (each axis its own scale, today's display), or
// true scale (one scale for both axes, vertical exaggeration 1) in a rectangle shrunk to fit.
#pragma once

#include "render/display_scene.h"

namespace tessik {

struct PlotScale {
    PlotRect plot;        // where the section is drawn
    double scale_x = 1.0; // pixels per metre at zoom 1
    double scale_y = 1.0;
    double exaggeration = 1.0; // scale_y / scale_x
};

// The section's extent in metres as the element mapping measures it: cols * DX across and the
// structure's height down, each replaced by 1 below 0.001.
void section_extent_m(const SectionScene& scene, int cols, double& width_m, double& height_m);

// Fitted: the section fills the fitted rectangle. True scale: the largest rectangle of the
// section's proportions inside it, at the same top left, so title, axes and colour bar follow it;
// its sides are whole pixels, so the exaggeration is 1 to within a pixel of the shorter side.
PlotScale plot_scale(const PlotRect& fitted, double width_m, double height_m, PlotScaleMode mode);

} // namespace tessik
