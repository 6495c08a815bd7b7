// The NetCDF and VTK files of a batch run: each increment's tessik_results.nc and tessik_*.vti /
// tessik_particles.vtp in its own folder, and the run's tessik_run.pvd (and, on request,
// tessik_run.nc with an increment dimension) in OUT/.
#pragma once

#include <string>
#include <vector>

#include "batch/increment_record.h"
#include "batch/options.h"
#include "exchange/element_model.h"

namespace tessik {

inline constexpr const char* kIncrementNetcdfName = "tessik_results.nc";
inline constexpr const char* kIncrementVtkStem = "tessik"; // tessik_depth.vti, tessik_particles.vtp, ...
inline constexpr const char* kRunPvdName = "tessik_run.pvd";
inline constexpr const char* kRunNetcdfName = "tessik_run.nc";

// Writes the chosen formats of one increment from its working directory work (grids still in
// seismicprocessing/) into work itself. Products left out go to notes. Returns "" or the reason.
[[nodiscard]] std::string write_increment_exports(const ExportFormats& formats, const std::string& work,
                                                  const std::string& model, int increment,
                                                  const StructureLimits& limits, std::vector<std::string>& notes);

// After the increments: the .pvd over every increment whose folder holds VTK files, and the
// combined NetCDF file when asked. Returns the failures, "<path>: <reason>" each.
[[nodiscard]] std::vector<std::string> write_run_exports(const std::string& out_dir, const ExportFormats& formats,
                                                         bool netcdf_combined,
                                                         const std::vector<IncrementRecord>& records);

} // namespace tessik
