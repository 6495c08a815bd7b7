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
