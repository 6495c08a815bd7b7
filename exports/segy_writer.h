// SEG-Y files of the result grids: a 3200-byte text header, a 400-byte binary header and one
// 240-byte header plus samples per trace, big-endian, with IEEE (code 5) or IBM (code 1) samples,
// in the specified layout or the standard revision-1 layout (see segy_encoding.h).
//
// Errors: a write returns "" on success, else "<path>: <reason>", and prints nothing; an export of
// several files collects them in its report for the caller to show.
#pragma once

#include <string>
#include <vector>

#include "exchange/result_files.h"
#include "exchange/seismic_parameters.h"
#include "exports/segy_encoding.h"

namespace tessik {

// Writes the section to path. A section whose header fields cannot be represented is refused
// before the file is opened (an existing file stays as it was). Returns "" on success, else
// "<path>: <reason>". Nothing is printed: shown (when given) receives the line for the user on
// standard error ("Error: <path>: <reason>", or "Error: Could not open file <path> for writing."
// when the file cannot be created), "" on success.
[[nodiscard]] std::string write_segy(const std::string& path, const SegySection& section, std::string* shown = nullptr);

// One export of the run: the result grid (its binary, dimension and SEG-Y file names come from the
// result-file table), its domain and what the samples are.
struct SegyExport {
    ResultGrid grid;
    SegyDomain domain;
    const char* product; // the standard layout's textual header: "DEPTH-MIGRATED IMAGE"
};
const std::vector<SegyExport>& segy_exports();

// Writes one export's grid (rows x cols floats) to path as the run's export does: traces DX apart,
// samples DT (time) or DZ (depth) apart, the product and DX in the standard layout's header.
// Returns "" or "<path>: <reason>" as write_segy does.
std::string write_segy_export(const SegyExport& e, const std::string& path, const float* values, int rows, int cols,
                              const SeismicParameters& params, int format_code,
                              SegyLayout layout = SegyLayout::specified, const SegyDescription& about = {},
                              std::string* shown = nullptr);

// The section of one export as the run writes it: traces DX apart, samples DT (time) or DZ
// (depth) apart, the product and DX in the standard layout's header.
SegySection segy_export_section(const SegyExport& e, GridView<float> grid, const SeismicParameters& params,
                                SegyFormat format, SegyLayout layout = SegyLayout::specified,
                                const SegyDescription& about = {});

// What the export of a run leaves for its caller to show.
struct SegyExportReport {
    std::vector<std::string> failures; // "<path>: <reason>" of each file that could not be written
    std::vector<std::string> notes;    // the lines for standard error, in order, without line ends:
                                       // "Error: ..." of each failure, "SEG-Y export of ... skipped: ..."
};

// Writes the four SEG-Y files below root ("." for the working directory), creating Segyoutput/.
// An export whose dimension or grid file is missing or short is skipped with a note.
// about gives the model and increment for the standard layout (product and DX are filled in) and
// the first trace's x for both layouts.
[[nodiscard]] SegyExportReport export_segy_results(const SeismicParameters& params, SegyFormat format,
                                                   const std::string& root = ".",
                                                   SegyLayout layout = SegyLayout::specified,
                                                   const SegyDescription& about = {});

// Creates root/Segyoutput when missing; "" or "<path>: <reason>".
[[nodiscard]] std::string ensure_segy_output_dir(const std::string& root = ".");

} // namespace tessik
