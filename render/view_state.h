// The record of display settings and result status that every drawing reads. Header only: the
// viewer's shell and the batch write it, the renderers read it.
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/display_type.h"
#include "exchange/element_model.h"
#include "exchange/segy_layout.h"
#include "model/particle_formats.h"
#include "render/colour_maps.h"

namespace tessik {

// How the stack and the migrated section show their amplitudes.
enum class TraceStyle {
    colour_density = 0, // the colour raster alone
    wiggle = 1,         // traces as lines on white
    variable_area = 2,  // lines with the positive lobes filled, on white
    colour_wiggle = 3,  // the colour raster with lines over it
};

// The plot's scale: fitted to the plot rectangle (each axis its own scale), or true scale (one
// scale for both axes, vertical exaggeration 1) in a rectangle shrunk to fit.
enum class PlotScaleMode { fitted = 0, true_scale = 1 };

struct ViewState {
    DisplayType display_type = DisplayType::structural;
    SeismicColourMap seismic_colour_map = SeismicColourMap::red_white_black;
    DemColourScheme dem_colour_scheme = DemColourScheme::geologic;
    double gain = 1.0;       // seismic amplitude gain
    int overlay_alpha = 155; // 0..255, DEM overlay and curtain modes
    bool dem_overlay = false;
    bool curtain_enabled = false;
    bool curtain_vertical = false; // false: horizontal curtain, true: vertical shutter
    int curtain_pos_h = 50;        // percent of the plot width
    int curtain_pos_v = 50;        // percent of the plot height
    bool layer_mask = false;       // migration layer mask on displays 2 and 4
    std::vector<int> visible_layers{kRigidBlockLayer, 24, 20, 16, 12, 8, 4, 1};
    bool loupe_enabled = false;
    float loupe_magnification = 2.5f; // 1..8
    int loupe_radius = 100;           // pixels, 40..200
    float zoom = 1.0f;                // 0.9..15
    int pan_x = 0;                    // pixels, inside the plot rectangle
    int pan_y = 0;
    double stack_cutoff_ms = 2500.0;                     // stack display shows two-way times up to this
    int well_log_trace = 0;                              // trace of the well-log window
    int example_model = 3;                               // 1..6
    SegyFormat segy_format = SegyFormat::ieee;           // IEEE (code 5) or IBM (code 1) samples
    SegyLayout segy_layout = SegyLayout::specified;      // header layout of the SEG-Y files of a run
    TraceStyle trace_style = TraceStyle::colour_density; // the stack and the migrated section
    bool lobes_in_map_colour = false; // variable-area lobes in the colour map's positive colour, else black
    PlotScaleMode plot_scale_mode = PlotScaleMode::fitted; // the depth displays' scale
    bool high_precision = false;
    bool results_valid = false;          // result grids belong to the current model and parameters
    bool seismic_view_requested = false; // a display 2, 3 or 4 was asked for since the last model change
    bool user_model_loaded = false;
    ParticleImport particle_import; // how the load dialog reads particle files (the format by content)

    // Overlays.
    int inspected_element = -1;       // element ringed while its inspection box is open
    int inspected_set = 0;            // 0 main elements, 1 footwall elements
    bool show_depth_on_trace = false; // well-log depth marker in the section
    float well_log_depth = -1.0f;     // pointer position in the well-log strip, elevation scale
    bool well_log_visible = false;    // the well-log window exists and is visible

    // Plot rectangle of the last paint, client pixels (the shell stores what the paint returns).
    int plot_left = 0;
    int plot_top = 0;
    int plot_width = 0;
    int plot_height = 0;
};

} // namespace tessik
