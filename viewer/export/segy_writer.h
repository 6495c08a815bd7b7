// SEG-Y files of the result grids: a 3200-byte text header, a 400-byte binary header and one
// 240-byte header plus samples per trace, big-endian, with IEEE (code 5) or IBM (code 1) samples,
// in the specified layout or the standard revision-1 layout (see segy_encoding.h).
#pragma once

#include <string>
#include <vector>

#include "exchange/result_files.h"
#include "exchange/seismic_parameters.h"
#include "viewer/export/segy_encoding.h"

// Writes the grid (samples rows of traces values, row-major) to path. x and y give each trace's
// position (empty: trace i at i * 15 m, y 0). A section whose header fields cannot be represented
// is refused before the file is opened (an existing file stays as it was). Returns "" on success,
// else "<path>: <reason>"; every failure is also printed on stderr.
std::string write_segy(const std::string& path, const float* grid, int samples, int traces, float step,
                       SegyDomain domain, const std::vector<float>& x, const std::vector<float>& y,
                       int format_code, SegyLayout layout = SegyLayout::specified,
                       const SegyDescription& about = {});

// One export of the run: the result grid (its binary, dimension and SEG-Y file names come from the
// result-file table), its domain and what the samples are.
struct SegyExport {
    ResultGrid grid;
    SegyDomain domain;
    const char* product;  // the standard layout's textual header: "DEPTH-MIGRATED IMAGE"
};
const std::vector<SegyExport>& segy_exports();

// Writes the four SEG-Y files below root ("." for the working directory), creating Segyoutput/.
// An export whose dimension or grid file is missing or short is skipped with a line on stderr.
// about gives the model and increment for the standard layout (product and DX are filled in).
// Returns the messages of the files that could not be written (each also printed on stderr).
std::vector<std::string> export_segy_results(const SeismicParameters& params, int format_code,
                                             const std::string& root = ".",
                                             SegyLayout layout = SegyLayout::specified,
                                             const SegyDescription& about = {});

// Creates root/Segyoutput when missing; "" or the reason.
std::string ensure_segy_output_dir(const std::string& root = ".");
