// The five displays of a run's results, shared by the drawing code and the result files that name
// the grid each display draws.
#pragma once

namespace tessik {

// The five displays, numbered as in the menus.
enum class DisplayType { structural = 1, impedance = 2, stack = 3, migrated = 4, psf = 5 };

// The depth images of the two imaging routes (the migrated and the PSF-simulated section), which
// draw, compare and read out alike.
inline bool is_depth_image(DisplayType type) { return type == DisplayType::migrated || type == DisplayType::psf; }

// Seismic displays draw a result grid of the pipeline; the structural one draws the model alone.
inline bool is_seismic_display(DisplayType type) { return type != DisplayType::structural; }

} // namespace tessik
