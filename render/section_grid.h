// The display grid of the main window and the figures: loaded from the result files into the
// display cache (reused while valid), cut at the stack cutoff, masked, and measured.
#pragma once

#include <cstddef>
#include <string>

#include "exchange/grid.h"
#include "render/display_scene.h"

namespace tessik {

// The display a view shows: its display type, or the structural display for an unknown type.
DisplayType shown_display_type(const ViewState& view);

// The display grid of one paint as loaded (or reused) and measured: what the screen and the
// figures draw from.
struct LoadedSection {
    DisplayType display_type = DisplayType::structural; // the display shown (unknown types show 1)
    // The whole display grid as cached; the structural display has its size only (values nullptr).
    GridView<float> grid;
    int shown_rows = 0; // rows displayed (fewer on the stack past its cutoff)
    float gmin = 0.0f;  // minimum, maximum and 98th-percentile |amplitude| of the
    float gmax = 0.0f;  // displayed samples
    float normaliser = 1e-5f;
    std::string missing_file; // when loading failed: a result file that is missing or short
};

// Reads the display's size and grid (reusing the cache while valid), applies the stack cutoff
// and the migration mask and takes the statistics. False when nothing of the section can be drawn.
[[nodiscard]] bool load_section(SectionScene& scene, LoadedSection& section);

// The normaliser the seismic raster uses: the 98th-percentile |amplitude| of the whole grid.
float section_raster_normaliser(SectionScene& scene, const LoadedSection& section);

// The amplitude at which the seismic colours saturate: the raster's normaliser divided by the
// view's gain. The colour bar's ends read it, on screen and in figures alike.
float section_saturation_amplitude(SectionScene& scene, const LoadedSection& section);

// The normaliser of a whole grid (98th-percentile |amplitude|), remembered for the cached display
// grid.
float cached_grid_normaliser(SectionScene& scene, const float* grid, std::size_t count);

} // namespace tessik
