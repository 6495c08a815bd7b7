// The point-spread function of the last PSF imaging as an inset in the corner of the PSF-simulated
// section, with its resolution figures under it.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "exchange/grid.h"
#include "render/colour_maps.h"
#include "render/display_scene.h"

namespace tessik {

// Largest side of the PSF image in the inset, pixels.
inline constexpr int kPsfInsetImage = 121;

// Draws the inset in the top right corner of plot: a framed white box holding the PSF (its samples
// scaled by its peak, under the colour map, a whole number of pixels per sample where the PSF is
// smaller than kPsfInsetImage) and one line per figure below it. Returns the box; nothing is drawn
// (an empty box) for a PSF without samples or a plot too small to hold the box.
PlotRect draw_psf_inset(cairo_t* cr, const Grid<float>& psf, const std::vector<std::string>& figures,
                        const PlotRect& plot, SeismicColourMap colour_map);

} // namespace tessik
