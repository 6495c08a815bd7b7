// Where the processing programs put their files and which grid each result file holds.
//
// Every program and viewer part names a result file through this header instead of spelling it:
//   processing_path(root, "seisparams.txt")            -> "<root>/seismicprocessing/seisparams.txt"
//   segy_output_path(root, "tessik_stack.segy")        -> "<root>/Segyoutput/tessik_stack.segy"
//   result_grid_path(root, ResultGrid::stack)          -> "<root>/seismicprocessing/stack.bin"
//   result_dims_path(root, ResultGrid::stack)          -> "<root>/seismicprocessing/stack_dim.txt"
//   result_grid_files(ResultGrid::stack).values        -> what the samples are, for comments and messages
//   display_result_grid(DisplayType::stack)            -> the grid a display draws
// root is the working directory ("." for the programs themselves); with "." the paths are exactly
// the "./seismicprocessing/..." texts the programs print in their messages.
#pragma once

#include <string>

#include "exchange/display_type.h"

namespace tessik {

inline constexpr const char* kProcessingFolder = "seismicprocessing"; // every processing file
inline constexpr const char* kSegyOutputFolder = "Segyoutput";        // SEG-Y files and the summary

// "<root>/seismicprocessing/<name>".
std::string processing_path(const std::string& root, const std::string& name);

// "<root>/Segyoutput/<name>"; "<root>/Segyoutput" (the folder itself) when name is empty.
std::string segy_output_path(const std::string& root, const std::string& name = std::string());

// The DEM application's files of one increment: the model results file and its footwall
// companion, which a user's run keeps in the folders modelresults/ and footwallposn/ side by side.
inline constexpr const char* kModelResultsFolder = "modelresults";
inline constexpr const char* kFootwallFolder = "footwallposn";

// "modelresults<increment>.txt".
std::string model_results_name(int increment);

// "footwall<increment>.txt".
std::string footwall_name(int increment);

// The binary result grids (raw little-endian floats, row-major, rows x cols from their dimension
// file).
enum class ResultGrid {
    stack,                  // depthmig: zero-offset stack
    migrated_image,         // depthmig: PSPI depth image
    cropped_impedance,      // depthmig: acoustic impedance cropped to the displayed depth (velocity_crop.bin)
    velocity_smoothed,      // depthmig: smoothed, optionally perturbed migration velocity, cropped
    cropped_impedance_dims, // depthmig: a second dimension file of the cropped impedance, no binary
    gridded_impedance,      // rastermodel: smoothed impedance at full depth
    gridded_reflectivity,   // rastermodel: reflectivity convolved with the wavelet
    psf_image,              // psfimage: PSF-simulated depth image
    psf,                    // psfimage: the PSF of the median velocity, centred
    gridded_density,        // rastermodel: smoothed density at full depth
};

// What the rows of a grid run along.
enum class GridRows { depth, time };

// One result grid's files and meaning.
struct ResultGridFiles {
    ResultGrid grid;
    const char* binary;    // binary grid file name in seismicprocessing/ ("" when none is written)
    const char* dims;      // dimension file name in seismicprocessing/
    const char* values;    // what the samples are, with their unit
    GridRows rows;         // depth rows (DZ apart) or time rows (DT apart)
    const char* segy_name; // the viewer's SEG-Y file in Segyoutput/ ("" when not exported)
};

// Every result grid, in the order of the enum.
inline constexpr ResultGridFiles kResultGrids[] = {
    {ResultGrid::stack, "stack.bin", "stack_dim.txt",
     "zero-offset stack amplitude (wavelet, edge taper, optional ambient noise), time rows from 0", GridRows::time,
     "tessik_stack.segy"},
    {ResultGrid::migrated_image, "migrated_image.bin", "migrated_dim.txt",
     "depth-migrated amplitude scaled by its 99th percentile of absolute amplitude (about 1 % of the samples lie "
     "beyond +-1), cropped to the displayed depth",
     GridRows::depth, "tessik_migrated.segy"},
    {ResultGrid::cropped_impedance, "velocity_crop.bin", "velocity_crop_dim.txt",
     "acoustic impedance, kg/m2/s, cropped to the displayed depth", GridRows::depth, "tessik_impedance.segy"},
    {ResultGrid::velocity_smoothed, "velocity_smoothed.bin", "velocity_smoothed_dim.txt",
     "laterally smoothed (optionally perturbed) migration velocity, m/s, cropped to the displayed depth",
     GridRows::depth, "tessik_smoothedvel.segy"},
    {ResultGrid::cropped_impedance_dims, "", "impedance2_dim.txt",
     "size of the cropped impedance (the grid itself is velocity_crop.bin)", GridRows::depth, ""},
    {ResultGrid::gridded_impedance, "impedance.bin", "seismic_dim2.txt",
     "smoothed acoustic impedance, kg/m2/s, top row first, full model depth", GridRows::depth, ""},
    {ResultGrid::gridded_reflectivity, "reflect.bin", "seismic_dim.txt",
     "reflectivity convolved with a Ricker wavelet, top row first, full model depth", GridRows::depth, ""},
    {ResultGrid::psf_image, "psf_image.bin", "psf_image_dim.txt",
     "PSF-simulated depth image normalised to a peak of 1, rows and columns of the velocity grid", GridRows::depth,
     "tessik_psf.segy"},
    {ResultGrid::psf, "psf.bin", "psf_dim.txt", "point-spread function of the median velocity, centred, peak 1",
     GridRows::depth, ""},
    {ResultGrid::gridded_density, "density.bin", "density_dim.txt",
     "smoothed density, kg/m3, top row first, full model depth", GridRows::depth, ""},
};

// The table row of grid.
const ResultGridFiles& result_grid_files(ResultGrid grid);

// "<root>/seismicprocessing/<binary name of grid>" ("" for a grid without a binary file).
std::string result_grid_path(const std::string& root, ResultGrid grid);

// "<root>/seismicprocessing/<dimension file name of grid>".
std::string result_dims_path(const std::string& root, ResultGrid grid);

// The grid a display draws and sizes itself by: the stack, the migrated image, the PSF image, or for
// the structural and impedance displays the cropped impedance.
ResultGrid display_result_grid(DisplayType display);

// The text matrices ("%.10e" values, one line per row) that rastermodel writes and depthmig reads.
enum class TextMatrix {
    raw_impedance,      // zp_matrixb.txt: velocity x density before smoothing, lowest row first
    smoothed_impedance, // zp_matrix.txt: smoothed velocity x smoothed density, lowest row first
    impedance,          // impedance.txt: the smoothed impedance, top row first (depthmig input)
    velocity,           // velocity.txt: the smoothed velocity, m/s, top row first (depthmig input)
    reflectivity,       // reflectivity.txt: coefficients between vertically adjacent cells
    convolved,          // reflect.txt: reflectivity convolved with the wavelet
};

// The file name of a text matrix in seismicprocessing/.
const char* text_matrix_name(TextMatrix matrix);

// "<root>/seismicprocessing/<name of matrix>".
std::string text_matrix_path(const std::string& root, TextMatrix matrix);

} // namespace tessik
