// Figures of one increment: the structural model and the seismic products.
#pragma once

#include <string>

#include "batch/options.h"
#include "exchange/element_model.h"
#include "exchange/seismic_parameters.h"
#include "model/dem_model.h"
#include "model/layer_table.h"

namespace tessik {

// What the figures of an increment are drawn from.
struct FigureScene {
    const DemModel& model;
    const SeismicParameters& params;
    const StructureLimits& limits;
    const LayerTable& layers;
    std::string work_dir;  // directory holding the increment's seismicprocessing/
    ImagingRoutes imaging; // which seismic products the increment has
};

inline constexpr int kFigureWidth = 1400; // pixels
inline constexpr int kFigureHeight = 800;

// Writes dir/<display>.<ext> for every display of the increment's products (the migrated section
// with pspi, the PSF-simulated section with psf) in every chosen format ("" or the failure).
[[nodiscard]] std::string write_increment_figures(const FigureScene& scene, const FigureFormats& formats,
                                                  const std::string& dir);

} // namespace tessik
