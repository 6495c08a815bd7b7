// CF-1.8 NetCDF-4 files of the results: one file per increment with every product on its depth or
// time and x axes, and one file of a whole run with an increment dimension in front.
//
//   RunProducts run;  read_run_products(".", about, run);
//   write_netcdf_results("results.nc", run);                     // xarray.open_dataset("results.nc")
//   write_netcdf_run("run.nc", {{263, "a/results.nc"}, {264, "b/results.nc"}});
//
// The values are the float32 samples of the binary grids, unchanged (lossless deflate). A variable
// carries _FillValue (NaN) only where values are missing: the tail of a short grid file, or in the
// run file around a smaller grid and in an increment that lacks the product. Files are replaced whole (a temporary beside the
// file, renamed over it); on failure the previous file stays. libnetcdf is not thread-safe, so the
// writers take one process-wide lock.
#pragma once

#include <string>
#include <vector>

#include "exchange/atomic_file.h"
#include "exports/run_products.h"

namespace tessik {

inline constexpr const char* kNetcdfConventions = "CF-1.8";

// Writes run to path. Returns "" or "<path>: <reason>".
std::string write_netcdf_results(const std::string& path, const RunProducts& run,
                                 Durability durability = Durability::renamed);

// One increment's file for write_netcdf_run.
struct NetcdfIncrementFile {
    int increment = -1;
    std::string path;
};

// Writes one file holding every increment's file along a leading "increment" dimension (in the
// order given). Each axis is as long as the longest increment's; a grid that is smaller (a model
// that grew) fills the top left of its slice and _FillValue (NaN) the rest, as does a product that
// an increment lacks. The axes must agree where they overlap (a shorter axis is the start of the
// longest): grids of another frame (x origin, DX, DZ or DT) are refused with a message naming the
// increments. Returns "" or the reason.
std::string write_netcdf_run(const std::string& path, const std::vector<NetcdfIncrementFile>& files,
                             Durability durability = Durability::renamed);

} // namespace tessik
