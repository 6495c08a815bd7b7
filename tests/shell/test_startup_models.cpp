// Start-up steps, the example and user model commands, the well-log window commands and the
// trace keys.
#include <filesystem>

#include "shell_fixture.h"

// A missing file is a failure, returned as false, unlike an unknown key, which only brings a
// warning. Reading the captured text also ends the capture, which must happen before another one
// can begin.
TEST(Startup, MissingParameterFileEndsWithAMessageOnStderr) {
    TempWorkDir dir;
    ViewerApp app;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_startup_parameters(app));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("./seismicprocessing/seisparams.txt"), std::string::npos);
    EXPECT_NE(err.find("make run"), std::string::npos);
}

// A key the reader ignores is named on stderr with its line and the key it was likely meant as.
TEST(Startup, UnknownParameterKeyIsNamedOnStderr) {
    TempWorkDir dir;
    dir.write("seismicprocessing/seisparams.txt", "# Seismic Parameters Configuration\nDz = 10.00\n");
    ViewerApp app;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(load_startup_parameters(app));
    // The whole text is compared, so a second warning or any other output on stderr would fail the
    // test too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tessikseis: warning: ./seismicprocessing/seisparams.txt:2: unknown key \"Dz\" is ignored, the "
              "default stays (did you mean \"DZ\"?)\n");
    EXPECT_EQ(app.params.DZ, SeismicParameters{}.DZ);
}

TEST(Startup, SecondInstanceWritesTheLogLine) {
    TempWorkDir dir;
    // The whole log is compared with one line, and 1 is the result the caller gets for the denied
    // launch.
    EXPECT_EQ(deny_second_instance(), 1);
    EXPECT_EQ(dir.read("tessiklog.txt"), "Application launch denied, already running\n");
}

TEST_F(ShellTest, StartupCreatesTheLayerTableAndExportsTheExample) {
    // The start-up runs in three steps: parameters, main window, model. The layer table and the
    // menu marks are checked after the second, before any model has been read.
    ASSERT_TRUE(load_startup_parameters(app));
    init_main_window(app, platform);
    EXPECT_EQ(app.layers.size(), 50u);
    const std::string table = dir.read("seismicprocessing/implayers.txt");
    // Each of these rows is 18 characters long, so 36 characters hold exactly the first two
    // layers.
    EXPECT_EQ(table.substr(0, 36), "1\t2200.00\t2100.00\n2\t2800.00\t2350.00\n");
    EXPECT_TRUE(platform.layer_window_visible);
    EXPECT_TRUE(platform.called("check 32962 1"));
    EXPECT_TRUE(platform.called("radio 32955-32959 32955"));
    // The examples are numbered from 1 beginning at command 32973, so 32975 is example 3, the one
    // loaded at start-up.
    EXPECT_TRUE(platform.called("radio 32973-32978 32975"));
    EXPECT_EQ(platform.title,
              "tessikseis v. " TESSIK_VERSION " \xE2\x80\x94 [Status: Model Modified / Processing Required]");

    load_startup_model(app, platform);
    EXPECT_EQ(main_count(app.model), 17);
    EXPECT_TRUE(std::filesystem::exists(dir.file("seismicprocessing/modeltoseismic.txt")));
    // The number in the first line tells which example was exported: 264 for example 3, and 66 for
    // example 1 in a later test.
    EXPECT_EQ(dir.read("seismicprocessing/modeltoseismic.txt").substr(0, 27), "model_increment_number_264\n");
    EXPECT_DOUBLE_EQ(app.limits.min_structure_x, 0.0);
    EXPECT_DOUBLE_EQ(app.limits.max_structure_x, 1500.0);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ShellTest, StartupKeepsAnExistingLayerTable) {
    // Two rows in descending layer order show that an existing table is neither filled up to 50
    // rows nor sorted.
    dir.write("seismicprocessing/implayers.txt", "5\t3000.00\t2400.00\n3\t2500.00\t2200.00\n");
    start();
    ASSERT_EQ(app.layers.size(), 2u);
    EXPECT_EQ(app.layers[0].layer, 5);
}

TEST_F(ShellTest, SameExampleAgainKeepsResultsDifferentOneMakesThemStale) {
    start();
    app.view.results_valid = true;
    app.view.display_type = DisplayType::migrated;
    app.view.seismic_view_requested = true;
    // The flag is cleared and the exported file removed first, so that both can only come back
    // through the command itself.
    app.display.mask_dirty = false;
    std::filesystem::remove(dir.file("seismicprocessing/modeltoseismic.txt"));
    // This is the example already loaded: the model is read and exported again, but results
    // computed from it still fit and stay current.
    handle_command(app, platform, 32975);
    EXPECT_TRUE(std::filesystem::exists(dir.file("seismicprocessing/modeltoseismic.txt"))) << "re-exported";
    EXPECT_TRUE(app.view.results_valid);
    EXPECT_EQ(app.view.display_type, DisplayType::migrated);
    EXPECT_TRUE(app.display.mask_dirty) << "a model was read: the layer mask is built again";

    // Another example makes the results stale, so the view has to fall back to the structural
    // display and drop the request for a seismic one.
    handle_command(app, platform, 32973);
    EXPECT_EQ(app.view.example_model, 1);
    EXPECT_FALSE(app.view.results_valid);
    EXPECT_FALSE(app.view.seismic_view_requested);
    EXPECT_EQ(app.view.display_type, DisplayType::structural);
    // 1500 m at 15 m a trace gives 100 traces, and the log starts in the middle of them.
    EXPECT_EQ(app.view.well_log_trace, 50) << "half of 1500 m / 15 m";
    EXPECT_TRUE(platform.called("radio 32973-32978 32973"));
    EXPECT_TRUE(platform.called("radio 32955-32959 32955"));
    EXPECT_EQ(dir.read("seismicprocessing/modeltoseismic.txt").substr(0, 26), "model_increment_number_66\n");
    EXPECT_NE(platform.title.find("Model Modified"), std::string::npos);
}

TEST_F(ShellTest, MissingExampleKeepsTheModelAndSaysWhy) {
    start();
    // The failed load must leave the example index, the elements and the menu mark as they were,
    // so that all three still agree on example 3.
    handle_command(app, platform, 32978); // modelresults475.txt does not exist here
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("modelresults475.txt"), std::string::npos);
    EXPECT_EQ(app.view.example_model, 3);
    EXPECT_EQ(main_count(app.model), 17);
    EXPECT_EQ(platform.checked_radio[1], 32975) << "the menu marks the example that stays loaded";
}

TEST_F(ShellTest, UserModelLoadAndCancel) {
    start();
    app.view.zoom = 2.0f;
    app.view.pan_x = 33;
    app.view.pan_y = 12;
    // An empty answer stands for a cancelled dialog. The zoom set above shows that cancelling does
    // not reset the view either.
    platform.open_answer.reset();
    handle_command(app, platform, 32981);
    EXPECT_FALSE(app.view.user_model_loaded) << "cancelled";
    EXPECT_EQ(app.view.zoom, 2.0f);
    EXPECT_TRUE(platform.called("open_dialog Select a tessikdesktop Model Results Text File modelresults*.txt"));

    dir.write("run1/modelresults/modelresults120.txt", small_model_text(200.0));
    // Nothing but the model file's path is handed over. The footwall file is found from it, in the
    // neighbouring folder footwallposn and by the same number, 120.
    dir.write("run1/footwallposn/footwall120.txt", "1\n500.0 -10.0 20.0 -1\n");
    platform.open_answer = dir.file("run1/modelresults/modelresults120.txt");
    // The results are marked current and the stack is shown, so that the checks below can see the
    // load undo both.
    app.view.results_valid = true;
    app.view.display_type = DisplayType::stack;
    handle_command(app, platform, 32981);
    EXPECT_TRUE(app.view.user_model_loaded);
    EXPECT_TRUE(app.model.has_footwall);
    EXPECT_FALSE(app.view.results_valid);
    EXPECT_EQ(app.view.display_type, DisplayType::structural);
    EXPECT_EQ(app.view.zoom, 1.0f);
    EXPECT_EQ(app.view.pan_y, 0);
    EXPECT_EQ(app.view.pan_x, 33) << "pan_x keeps its value";
    EXPECT_DOUBLE_EQ(app.limits.min_structure_x, 200.0);
    EXPECT_TRUE(platform.called("front"));
    EXPECT_EQ(platform.checked_radio[1], kNoRadioItem) << "the examples menu marks none";

    // A later example choice clears the user model even when the index is the same.
    app.view.results_valid = true;
    // Example 3 was loaded before the user model, so comparing the index alone would take this for
    // no change and leave the results current.
    handle_command(app, platform, 32975);
    EXPECT_FALSE(app.view.user_model_loaded);
    EXPECT_EQ(platform.checked_radio[1], 32975);
    EXPECT_FALSE(app.view.results_valid);
    EXPECT_FALSE(app.model.has_footwall);
}

namespace {

// A column file in kilometres with its layers in a column of its own name and depth downwards.
const char* const kKilometreColumns = "x,y,radius,group\n0.1,0.05,0.02,2\n0.3,0.1,0.02,3\n0.5,0.05,0.02,2\n";

// The scale is passed as text, just as it would be typed, so that entries which are no usable
// number can reach the check in the load command. The plane and the vertical flip are the same for
// all callers.
ModelFileChoice particle_choice(const std::string& path, bool own_column, const char* column, const char* scale) {
    ModelFileChoice c;
    c.path = path;
    c.own_layer_column = own_column;
    c.layer_column = column;
    c.plane = "xy";
    c.length_scale = scale;
    c.flip_vertical = true;
    return c;
}

} // namespace

TEST_F(ShellTest, LoadDialogReadsParticleFilesWithItsChoicesAndRefusesBadOnes) {
    start();
    dir.write("km/particles.csv", kKilometreColumns);
    const std::string path = dir.file("km/particles.csv");
    platform.model_answers_given = true;
    // The answers are used up one per dialog. Each refused entry brings a message and opens the
    // dialog again within the same command, so a single command goes through all four. "nan" needs
    // a check of its own kind, since it compares false with 0 in either direction, and a name of
    // blanks counts as no name.
    platform.model_answers = {particle_choice(path, true, "group", "0"),     // refused: scale
                              particle_choice(path, true, "group", "nan"),   // refused: scale
                              particle_choice(path, true, "  ", "1000"),     // refused: no column name
                              particle_choice(path, true, "group", "1000")}; // read
    handle_command(app, platform, 32981);
    ASSERT_EQ(platform.messages.size(), 3u);
    EXPECT_NE(platform.messages[0].text.find("length scale \"0\""), std::string::npos) << platform.messages[0].text;
    EXPECT_NE(platform.messages[1].text.find("length scale \"nan\""), std::string::npos);
    EXPECT_NE(platform.messages[2].text.find("layer column has no name"), std::string::npos);
    // One proposal is recorded for each dialog opened: three refused and the one that was read.
    ASSERT_EQ(platform.model_proposals.size(), 4u);
    EXPECT_EQ(platform.model_proposals[0].length_scale, "1") << "the first dialog shows the defaults";
    EXPECT_EQ(platform.model_proposals[1].length_scale, "0") << "a refused dialog opens again on what was typed";
    EXPECT_EQ(platform.model_proposals[1].path, path);

    ASSERT_TRUE(app.view.user_model_loaded);
    ASSERT_EQ(main_count(app.model), 3);
    // Elements count from 1: index 2 is the second data row, 0.3, 0.1, 0.02, 3. Scaled by 1000 it
    // gives x 300, y 100 and radius 20, while the layer number is not scaled.
    EXPECT_DOUBLE_EQ(app.model.main[2].x, 300.0) << "kilometres to metres";
    EXPECT_DOUBLE_EQ(app.model.main[2].y, 100.0) << "100 m down";
    EXPECT_DOUBLE_EQ(app.model.main[2].radius, 20.0);
    EXPECT_EQ(app.model.main[2].layer_id, 3) << "the layer from the column chosen";
    // The choices are remembered in the view once a file has been read with them, the scale now as
    // a number instead of text.
    EXPECT_EQ(app.view.particle_import.layer_column, "group");
    EXPECT_EQ(app.view.particle_import.plane, SectionPlane::xy);
    EXPECT_EQ(app.view.particle_import.length_scale, 1000.0);
    EXPECT_TRUE(app.view.particle_import.flip_vertical);

    // The next dialog opens on the choices remembered; a file they do not fit keeps them and the model.
    dir.write("km/other.csv", "x,y,radius\n0,0,1\n");
    // The three earlier messages are dropped so that the count below covers this command alone.
    // The proposals pile up over both commands, which is why the last one is looked at.
    platform.messages.clear();
    platform.model_answers = {particle_choice(dir.file("km/other.csv"), true, "group", "1")};
    handle_command(app, platform, 32981);
    EXPECT_EQ(platform.model_proposals.back().layer_column, "group");
    EXPECT_EQ(platform.model_proposals.back().length_scale, "1000");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("\"group\" is missing"), std::string::npos) << platform.messages[0].text;
    // The scale of 1 typed for the failed file has not replaced the remembered 1000.
    EXPECT_EQ(app.view.particle_import.length_scale, 1000.0);
    EXPECT_DOUBLE_EQ(app.model.main[2].x, 300.0);
}

TEST_F(ShellTest, UnreadableUserModelKeepsThePreviousModel) {
    start();
    // The first line announces five elements but one row follows, so the reading fails part way.
    // The 17 elements of the start-up example must survive that.
    dir.write("bad/modelresults9.txt", "5\n1 2 3 1\n");
    platform.open_answer = dir.file("bad/modelresults9.txt");
    handle_command(app, platform, 32981);
    EXPECT_FALSE(app.view.user_model_loaded);
    EXPECT_EQ(main_count(app.model), 17);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("modelresults9.txt"), std::string::npos);
}

TEST_F(ShellTest, ElementExportThatCannotBeWrittenIsReported) {
    start();
    std::filesystem::remove(dir.file("seismicprocessing/modeltoseismic.txt"));
    // A directory of the same name makes opening the file for writing fail, whatever the
    // permissions of the user running the test.
    std::filesystem::create_directory(dir.file("seismicprocessing/modeltoseismic.txt"));
    const StructureLimits before = app.limits;
    handle_command(app, platform, 32973);
    ASSERT_FALSE(platform.messages.empty());
    EXPECT_NE(platform.messages.back().text.find("modeltoseismic.txt"), std::string::npos);
    EXPECT_DOUBLE_EQ(app.limits.min_structure_x, before.min_structure_x) << "the previous limits stay";
}

TEST_F(ShellTest, WellLogOpensAtTheContextPointWithClampedTrace) {
    start();
    // 1500 m over a 1000-pixel plot: 1.5 m a pixel; 100 traces.
    const struct {
        // A pixel is 1.5 m and a trace 15 m: 300 pixels are 450 m, hence trace 30. The left edge
        // gives trace 0 and is raised to 2, and 999 pixels give 1498.5 m, close to trace 100, and
        // are lowered to 97. 20 pixels are 30 m, which is trace 2 without any clamping.
        int cx;
        int trace;
    } cases[] = {{140 + 300, 30}, {140, 2}, {140 + 999, 97}, {140 + 20, 2}};
    for (const auto& c : cases) {
        // The request stores the point, and the command that follows has no position of its own,
        // so the order of the two calls matters.
        context_menu_request(app, c.cx, 100);
        handle_command(app, platform, 3008);
        EXPECT_EQ(app.view.well_log_trace, c.trace) << c.cx;
    }
    EXPECT_TRUE(platform.called("well_log_show Well Log & Amplitude View (Trace 30) 200 200 600 600"));
    EXPECT_TRUE(app.view.well_log_visible);
}

TEST_F(ShellTest, WellLogRefreshClampsAndResizes) {
    start();
    platform.well_log_present = true;
    // Trace 500 lies far beyond the last of the 100 traces, numbered 0 to 99, so the refresh has
    // to pull it back to 99.
    app.view.well_log_trace = 500;
    handle_command(app, platform, 3512); // gain refreshes the well log
    EXPECT_EQ(app.view.well_log_trace, 99);
    EXPECT_EQ(platform.well_log_width, 600);
    EXPECT_EQ(platform.well_log_title_text, "Well Log & Amplitude View (Trace 99)");

    // The file gives rows before columns: 40 columns leave 39 as the last trace. It counts only
    // once the results are marked current, and the window then grows from 600 x 600 to 750 x 650.
    dir.write("seismicprocessing/migrated_dim.txt", "10 40\n");
    app.view.results_valid = true;
    handle_command(app, platform, 3511);
    EXPECT_EQ(app.view.well_log_trace, 39) << "the migrated grid's columns once results are current";
    EXPECT_EQ(platform.well_log_width, 750);
    EXPECT_EQ(platform.well_log_height, 650);
}

TEST_F(ShellTest, TraceKeys) {
    start();
    platform.well_log_present = true;
    // A plain key moves by 1 trace and Shift by 20, both kept within 0 to n - 1: from 95, Shift
    // and right would reach 115 and stop at 99.
    const int n = 100; // 1500 m / 15 m, results not current
    const struct {
        int from;
        TraceKey key;
        bool shift;
        int to;
        bool moved;
    } cases[] = {
        {n - 5, TraceKey::right, true, n - 1, true}, {7, TraceKey::left, true, 0, true},
        {0, TraceKey::left, false, 0, false},        {n - 1, TraceKey::right, false, n - 1, false},
        {10, TraceKey::right, false, 11, true},      {30, TraceKey::left, true, 10, true},
    };
    for (const auto& c : cases) {
        app.view.well_log_trace = c.from;
        // The calls of the previous case are cleared, so that a repaint found below belongs to
        // this key. A key that cannot move the trace must not ask for one.
        platform.calls.clear();
        on_trace_key(app, platform, c.key, c.shift);
        EXPECT_EQ(app.view.well_log_trace, c.to) << c.from;
        EXPECT_EQ(platform.called("invalidate 0"), c.moved) << c.from;
        if (c.moved) {
            EXPECT_TRUE(
                platform.called("well_log_title Well Log & Amplitude View (Trace " + std::to_string(c.to) + ")"));
        }
    }
    // With current results the migrated grid's column count bounds the trace.
    dir.write("seismicprocessing/migrated_dim.txt", "10 40\n");
    app.view.results_valid = true;
    app.view.well_log_trace = 35;
    // 35 + 20 is 55, past the last of the 40 columns, so the trace stops at 39.
    on_trace_key(app, platform, TraceKey::right, true);
    EXPECT_EQ(app.view.well_log_trace, 39);
}

TEST_F(ShellTest, SnapshotWritesTheBitmapOrReportsWhy) {
    start();
    // An empty answer is a cancelled dialog, after which the picture must not even be taken.
    platform.save_answer.reset();
    handle_command(app, platform, 32831);
    EXPECT_TRUE(platform.called("save_dialog Select Output Bmp File savedincrements increment.bmp bmp"));
    EXPECT_FALSE(platform.called("snapshot")) << "cancelled";

    platform.save_answer = dir.file("shot.bmp");
    handle_command(app, platform, 3007);
    // The size is 54 bytes of bitmap headers and 4 rows of 4 pixels at 3 bytes, 102 in all. A row
    // of 12 bytes is already a multiple of 4 and needs no padding.
    EXPECT_EQ(dir.read("shot.bmp").size(), 54u + 4u * 4u * 3u);
    EXPECT_TRUE(platform.messages.empty());

    // The folder does not exist, so the picture is taken but cannot be written, and the message
    // has to name the path.
    platform.save_answer = dir.file("no_such_folder/shot.bmp");
    handle_command(app, platform, 32831);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("no_such_folder/shot.bmp"), std::string::npos);

    // Now taking the picture itself fails; this must be reported as well, and no empty file may be
    // left behind.
    platform.snapshot_ok = false;
    platform.save_answer = dir.file("shot2.bmp");
    handle_command(app, platform, 32831);
    EXPECT_EQ(platform.messages.back().caption, "Failed");
    EXPECT_FALSE(std::filesystem::exists(dir.file("shot2.bmp")));
}

TEST_F(ShellTest, InspectionAtTheContextPoint) {
    start();
    // 200 pixels at 1.5 m are x = 300 m, and 367 pixels down at 0.3 m from the top at 110 m come
    // to about y = 0, the centre of disc 3.
    context_menu_request(app, 140 + 200, 60 + 367); // over disc 3, layer 1
    handle_command(app, platform, 3004);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].caption, "DEM Element Properties");
    EXPECT_NE(platform.messages[0].text.find("Layer ID: 1"), std::string::npos);
    // -1 stands for no element. The index has to be cleared after the message box, or the ring
    // would stay on the display.
    EXPECT_EQ(app.view.inspected_element, -1) << "the ring goes when the box closes";

    context_menu_request(app, 140 + 5, 60 + 1); // top left corner, beyond every disc's reach
    handle_command(app, platform, 3004);
    // A miss still brings a message, with a caption of its own, so the command never ends without
    // an answer.
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(platform.messages[1].caption, "Inspection Warning");
}
