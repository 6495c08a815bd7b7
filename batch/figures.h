// Figures of one increment: the structural model and the seismic products.
#pragma once

#include <string>
#include <vector>

#include "batch/options.h"
#include "exchange/element_model.h"
#include "exchange/seismic_parameters.h"
#include "model/dem_model.h"
#include "model/layer_table.h"

namespace tessik {

// The colour scale of an increment's figures: the seismic normalisers (98th-percentile |amplitude|
// of each section, 0 when the increment lacks it) and the impedance range. A sequence draws all its
// increments with the scale that holds each of them (common_figure_scale), so that panels compare.
struct FigureScale {
    float stack = 0.0f;
    float migrated = 0.0f;
    float psf = 0.0f;
    float impedance_min = 0.0f; // kg/(m^2 s); equal ends: no impedance
    float impedance_max = 0.0f;
};

// The name of the file beside the figures that keeps an increment's own scale.
inline constexpr const char* kFigureScaleName = "colour_scale.txt";

// What the figures of an increment are drawn from.
struct FigureScene {
    const DemModel& model;
    const SeismicParameters& params;
    const StructureLimits& limits;
    const LayerTable& layers;
    std::string work_dir;               // directory holding the increment's seismicprocessing/
    ImagingRoutes imaging;              // which seismic products the increment has
    const FigureScale* scale = nullptr; // the colours of a sequence; nullptr: the increment's own
    std::string depth_caption;          // the depth axis's caption ("": the display's own)
};

// The increment's own scale, measured as the figures measure it.
FigureScale measure_figure_scale(const FigureScene& scene);

// The scale that holds every one of scales: the largest normalisers, the widest impedance range.
FigureScale common_figure_scale(const std::vector<FigureScale>& scales);

// The scale as text (exact floats) and back; false when text is not such a scale.
std::string figure_scale_text(const FigureScale& scale);
[[nodiscard]] bool read_figure_scale(const std::string& text, FigureScale& scale);

// The depth caption of a sequence's figures: depth below the datum at elevation (m, y up).
std::string datum_depth_caption(double elevation);

inline constexpr int kFigureWidth = 1400; // pixels
inline constexpr int kFigureHeight = 800;

// Writes dir/<display>.<ext> for every display of the increment's products (the migrated section
// with pspi, the PSF-simulated section with psf) in every chosen format ("" or the failure).
[[nodiscard]] std::string write_increment_figures(const FigureScene& scene, const FigureFormats& formats,
                                                  const std::string& dir);

} // namespace tessik
