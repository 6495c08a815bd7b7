// Fitted and true-scale plot rectangles.
#include "render/plot_scale.h"

#include <algorithm>
#include <cmath>

namespace tessik {

// Turns the section's size in metres into a plot rectangle and pixels-per-metre scales. plot_scale
// takes the two lengths that section_extent_m produces; the floor of 1 there keeps a flat or empty
// section from causing a division by zero.
void section_extent_m(const SectionScene& scene, int cols, double& width_m, double& height_m) {
    // Single precision, as the element mapping computes them.
    float w = static_cast<float>(cols) * static_cast<float>(scene.params.DX);
    float h = static_cast<float>(scene.limits.max_structure_y) - static_cast<float>(scene.limits.min_structure_y);
    width_m = w < 0.001f ? 1.0 : static_cast<double>(w);
    height_m = h < 0.001f ? 1.0 : static_cast<double>(h);
}

PlotScale plot_scale(const PlotRect& fitted, double width_m, double height_m, PlotScaleMode mode) {
    PlotScale out;
    out.plot = fitted;
    // Written as negated comparisons so that a NaN length is refused too; the caller then gets the
    // fitted rectangle with unit scales.
    if (!(width_m > 0.0) || !(height_m > 0.0) || fitted.width < 1 || fitted.height < 1) {
        return out;
    }
    if (mode == PlotScaleMode::true_scale) {
        // The tighter axis decides: 3000 m by 3000 m in 800 by 400 pixels gives min(0.267, 0.133),
        // so the plot becomes 400 by 400.
        const double s = std::min(fitted.width / width_m, fitted.height / height_m);
        out.plot.width = std::clamp(static_cast<int>(std::lround(width_m * s)), 1, fitted.width);
        out.plot.height = std::clamp(static_cast<int>(std::lround(height_m * s)), 1, fitted.height);
    }
    out.scale_x = out.plot.width / width_m;
    out.scale_y = out.plot.height / height_m;
    out.exaggeration = out.scale_y / out.scale_x;
    return out;
}

} // namespace tessik
