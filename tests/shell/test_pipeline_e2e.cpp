// A whole processing run with the real gridding and migration programs on a small model.
#include <filesystem>

#include "shell_fixture.h"

TEST_F(ShellTest, RunWithTheRealProgramsMarksResultsCurrentAndExports) {
    SeismicParameters p;
    p.nt = 300;
    p.pad_x = 20;
    ASSERT_EQ(write_seismic_parameters(p), "");
    start();
    app.program_dir = TESSIK_PROGRAM_DIR; // the programs beside the viewer: none in the working directory
    const PipelineResult result = run_processing_pipeline(app, platform);
    ASSERT_EQ(result, PipelineResult::completed)
        << (platform.messages.empty() ? std::string() : platform.messages[0].text)
        << dir.read("seismicprocessing/rastermodel.log") << dir.read("seismicprocessing/depthmig.log");
    EXPECT_EQ(platform.started[0].front(), std::string(TESSIK_PROGRAM_DIR) + "/rastermodel");
    EXPECT_TRUE(app.view.results_valid);
    EXPECT_EQ(app.view.display_type, DisplayType::migrated);
    EXPECT_NE(platform.title.find("Seismic Processed & Ready"), std::string::npos);
    EXPECT_TRUE(platform.messages.empty());
    for (const char* f :
         {"tessik_migrated.segy", "tessik_stack.segy", "tessik_impedance.segy", "tessik_smoothedvel.segy"}) {
        const std::string path = dir.file(std::string("Segyoutput/") + f);
        ASSERT_TRUE(std::filesystem::exists(path)) << f;
        EXPECT_GT(std::filesystem::file_size(path), 3600u + 240u) << f;
    }
    const std::string summary = dir.read("Segyoutput/seismic_parameters_summary.txt");
    EXPECT_NE(summary.find("Number of Time Samples (nt): 300\n"), std::string::npos);
    EXPECT_NE(summary.find("Number of elements:          17\n"), std::string::npos);

    // The stack's readout now comes from the run's own files.
    app.view.display_type = DisplayType::stack;
    on_pointer_move(app, platform, 140 + 500, 60 + 10);
    EXPECT_EQ(platform.status[2], "Impedance: -");
    EXPECT_EQ(platform.status[0].find("X: "), 0u);
}

// A parameter file that names only pad_x: the stages take their own defaults for the rest, and the
// summary and the SEG-Y headers carry the values the stages used (depthmig's nt of 700), not the
// viewer's (1000).
TEST_F(ShellTest, RunSummaryCarriesTheValuesTheStagesUsed) {
    dir.write("seismicprocessing/seisparams.txt", "pad_x = 20\n");
    start();
    app.program_dir = TESSIK_PROGRAM_DIR;
    ASSERT_EQ(app.params.nt, 1000) << "the viewer's own default";
    ASSERT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed)
        << (platform.messages.empty() ? std::string() : platform.messages[0].text);
    const std::string summary = dir.read("Segyoutput/seismic_parameters_summary.txt");
    EXPECT_NE(summary.find("Number of Time Samples (nt): 700\n"), std::string::npos) << summary;
    const std::string stack = dir.read("Segyoutput/tessik_stack.segy");
    ASSERT_GT(stack.size(), 3600u);
    const int samples = (static_cast<unsigned char>(stack[3220]) << 8) | static_cast<unsigned char>(stack[3221]);
    EXPECT_EQ(samples, 700);
    EXPECT_NE(dir.read("seismicprocessing/depthmig.log").find("parameter nt = 700 (default of depthmig)\n"),
              std::string::npos);
}
