// The plain-text record of the settings that produced a run's results.
#pragma once

#include <string>
#include <vector>

#include "exchange/segy_layout.h"
#include "exchange/seismic_parameters.h"
#include "model/layer_table.h"

namespace tessik {

inline constexpr const char* kParameterSummaryPath = "./Segyoutput/seismic_parameters_summary.txt";

// The view settings the summary reports.
struct SummarySettings {
    SegyFormat segy_format = SegyFormat::ieee; // IEEE (code 5) or IBM (code 1) samples
    bool high_precision = false;
    double stack_cutoff_ms = 2500.0;
    double mean_radius = 10.0; // m
    int element_count = 0;     // main elements of the model
    // The grid's frame when the increments of a sequence share one (stated only then).
    bool shared_frame = false;
    double datum_elevation = 0.0; // model elevation (y up) of depth 0, the centre of the top row, m
    double first_trace_x = 0.0;   // model x of the first trace, the centre of the first column, m
    // The run imaged with the PSF: the summary closes with the PSF settings and these figures (the
    // resolution figures as the PSF imaging logged them, one a line without its line end).
    bool psf_imaged = false;
    std::vector<std::string> psf_figures;
};

// The whole text ("." decimal point; the superscript three is the byte 0xB3). A run that imaged
// with the PSF gains a section after the closing rule; without it the text ends at that rule.
std::string format_parameter_summary(const SeismicParameters& params, const SummarySettings& settings,
                                     const LayerTable& table);

// Writes it to path, creating the directory ./Segyoutput when it is missing. "" or "<path>: <reason>".
[[nodiscard]] std::string write_parameter_summary(const SeismicParameters& params, const SummarySettings& settings,
                                                  const LayerTable& table,
                                                  const std::string& path = kParameterSummaryPath);

} // namespace tessik
