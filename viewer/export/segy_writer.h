// SEG-Y files of the result grids: a 3200-byte text header, a 400-byte binary header and one
// 240-byte header plus samples per trace, big-endian, with IEEE (code 5) or IBM (code 1) samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/result_files.h"
#include "exchange/seismic_parameters.h"

enum class SegyDomain { depth, time };

// The IBM hexadecimal float bits of an IEEE single (truncating; zero gives 0).
std::uint32_t ieee_to_ibm(float value);

// The 3200-byte text header.
std::string segy_text_header(int traces, int samples, SegyDomain domain, int format_code);

// Writes the grid (samples rows of traces values, row-major) to path. x and y give each trace's
// position (empty: trace i at i * 15 m, y 0). Returns "" on success, else "<path>: <reason>".
std::string write_segy(const std::string& path, const float* grid, int samples, int traces, float step,
                       SegyDomain domain, const std::vector<float>& x, const std::vector<float>& y,
                       int format_code);

// One export of the run: the result grid (its binary, dimension and SEG-Y file names come from the
// result-file table) and its domain.
struct SegyExport {
    ResultGrid grid;
    SegyDomain domain;
};
const std::vector<SegyExport>& segy_exports();

// Writes the four SEG-Y files below root ("." for the working directory), creating Segyoutput/.
// An export whose dimension or grid file is missing or short is skipped with a line on stderr.
// Returns the messages of the files that could not be written (each also printed on stderr).
std::vector<std::string> export_segy_results(const SeismicParameters& params, int format_code,
                                             const std::string& root = ".");

// Creates root/Segyoutput when missing; "" or the reason.
std::string ensure_segy_output_dir(const std::string& root = ".");
