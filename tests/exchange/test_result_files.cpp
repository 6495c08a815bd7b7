// The result-file table and the path joiners: the names every program writes and reads.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exchange/result_files.h"

using namespace tessik;

// The working directory is put in front unchanged, so "." gives "./" paths, and it is passed
// without a closing slash. Without a file name, segy_output_path gives the folder itself.
TEST(ResultFiles, JoinsPathsBelowTheWorkingDirectory) {
    EXPECT_EQ(processing_path(".", "seisparams.txt"), "./seismicprocessing/seisparams.txt");
    EXPECT_EQ(processing_path("/tmp/w", "limits.txt"), "/tmp/w/seismicprocessing/limits.txt");
    EXPECT_EQ(segy_output_path("."), "./Segyoutput");
    EXPECT_EQ(segy_output_path("/tmp/w", "tessik_stack.segy"), "/tmp/w/Segyoutput/tessik_stack.segy");
}

// The names depthmig, rastermodel and psfimage write and the viewer reads, spelled out once here.
TEST(ResultFiles, NamesEveryResultGrid) {
    // An empty bin or segy entry means that the grid has no such file: cropped_impedance_dims has
    // a size file only, and several grids have no SEG-Y name. Changing a name in the table means
    // changing it here as well.
    const struct {
        ResultGrid grid;
        const char* bin;
        const char* dims;
        GridRows rows;
        const char* segy;
    } cases[] = {
        {ResultGrid::stack, "./seismicprocessing/stack.bin", "./seismicprocessing/stack_dim.txt", GridRows::time,
         "tessik_stack.segy"},
        {ResultGrid::migrated_image, "./seismicprocessing/migrated_image.bin", "./seismicprocessing/migrated_dim.txt",
         GridRows::depth, "tessik_migrated.segy"},
        {ResultGrid::cropped_impedance, "./seismicprocessing/velocity_crop.bin",
         "./seismicprocessing/velocity_crop_dim.txt", GridRows::depth, "tessik_impedance.segy"},
        {ResultGrid::velocity_smoothed, "./seismicprocessing/velocity_smoothed.bin",
         "./seismicprocessing/velocity_smoothed_dim.txt", GridRows::depth, "tessik_smoothedvel.segy"},
        {ResultGrid::cropped_impedance_dims, "", "./seismicprocessing/impedance2_dim.txt", GridRows::depth, ""},
        {ResultGrid::gridded_impedance, "./seismicprocessing/impedance.bin", "./seismicprocessing/seismic_dim2.txt",
         GridRows::depth, ""},
        {ResultGrid::gridded_reflectivity, "./seismicprocessing/reflect.bin", "./seismicprocessing/seismic_dim.txt",
         GridRows::depth, ""},
        {ResultGrid::psf_image, "./seismicprocessing/psf_image.bin", "./seismicprocessing/psf_image_dim.txt",
         GridRows::depth, "tessik_psf.segy"},
        {ResultGrid::psf, "./seismicprocessing/psf.bin", "./seismicprocessing/psf_dim.txt", GridRows::depth, ""},
        {ResultGrid::gridded_density, "./seismicprocessing/density.bin", "./seismicprocessing/density_dim.txt",
         GridRows::depth, ""},
    };
    // Collects the size-file names to show that no two grids share one; a shared name would let
    // one grid's dimensions replace another's.
    std::set<std::string> dims_names;
    for (const auto& c : cases) {
        const ResultGridFiles& row = result_grid_files(c.grid);
        // Shows that the lookup returned the row of the grid asked for, not a neighbour or a
        // fallback.
        EXPECT_EQ(row.grid, c.grid);
        // For a grid without values the path must be wholly empty, not the bare folder, so a
        // caller can test for it.
        EXPECT_EQ(result_grid_path(".", c.grid), c.bin);
        EXPECT_EQ(result_dims_path(".", c.grid), c.dims);
        EXPECT_EQ(row.rows, c.rows) << row.dims;
        // The names are C strings, so their contents are compared; EXPECT_EQ would compare
        // addresses.
        EXPECT_STREQ(row.segy_name, c.segy);
        EXPECT_STRNE(row.values, "");
        dims_names.insert(row.dims);
    }
    // The set drops duplicates, so it reaches the number of cases only if all the names differ.
    EXPECT_EQ(dims_names.size(), sizeof cases / sizeof cases[0]);
    // A row added to kResultGrids without a case above fails here, which keeps this list complete.
    EXPECT_EQ(sizeof kResultGrids / sizeof kResultGrids[0], sizeof cases / sizeof cases[0]);
}

// The increment is written without leading zeros, 7 as modelresults7.txt, so names sorted as text
// do not follow the increments. The folder constants carry no slash; the caller adds it.
TEST(ResultFiles, NamesTheModelResultsOfAnIncrement) {
    EXPECT_EQ(model_results_name(65), "modelresults65.txt");
    EXPECT_EQ(footwall_name(120), "footwall120.txt");
    EXPECT_EQ(std::string(kModelResultsFolder) + "/" + model_results_name(7), "modelresults/modelresults7.txt");
    EXPECT_STREQ(kFootwallFolder, "footwallposn");
}

TEST(ResultFiles, DisplayTypesDrawTheirGrids) {
    EXPECT_EQ(display_result_grid(DisplayType::structural), ResultGrid::cropped_impedance);
    EXPECT_EQ(display_result_grid(DisplayType::impedance), ResultGrid::cropped_impedance);
    EXPECT_EQ(display_result_grid(DisplayType::stack), ResultGrid::stack);
    EXPECT_EQ(display_result_grid(DisplayType::migrated), ResultGrid::migrated_image);
    // The value 0 must give a usable grid as well, the same one as the structural and impedance
    // displays.
    EXPECT_EQ(display_result_grid(static_cast<DisplayType>(0)), ResultGrid::cropped_impedance);
}

// Similar names need care: the reflectivity matrix is reflectivity.txt, while reflect.txt holds
// the convolved one. Likewise zp_matrixb.txt is the raw impedance and zp_matrix.txt the smoothed
// one.
TEST(ResultFiles, NamesEveryTextMatrix) {
    const struct {
        TextMatrix matrix;
        const char* name;
    } cases[] = {{TextMatrix::raw_impedance, "zp_matrixb.txt"},  {TextMatrix::smoothed_impedance, "zp_matrix.txt"},
                 {TextMatrix::impedance, "impedance.txt"},       {TextMatrix::velocity, "velocity.txt"},
                 {TextMatrix::reflectivity, "reflectivity.txt"}, {TextMatrix::convolved, "reflect.txt"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(text_matrix_name(c.matrix), c.name);
        EXPECT_EQ(text_matrix_path("/w", c.matrix), std::string("/w/seismicprocessing/") + c.name);
    }
}
