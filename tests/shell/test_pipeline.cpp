// The processing run against small stage programs of the working directory: phase texts, live
// waiting, the stopped run on a failing or missing stage, the success path and closing mid-run.
#include <algorithm>
#include <filesystem>

#include <cairo.h>

#include "shell_fixture.h"
#include "viewer/shell/dialogs.h"

namespace {

// A migration stage that leaves a 3 x 4 result set behind, as the real one would.
const char* const kWritesResults =
    "cd seismicprocessing || exit 9\n"
    "for g in migrated_image:migrated stack:stack velocity_crop:velocity_crop velocity_smoothed:velocity_smoothed; do\n"
    "  printf '3 4\\n' > ${g#*:}_dim.txt\n"
    "  head -c 48 /dev/zero > ${g%:*}.bin\n"
    "done\n"
    "echo migrated\n"
    "exit 0\n";

} // namespace

// The commands are plain data, so nothing is started here. The bool argument chooses between the
// stage program (false) and a python3 script (true), and the last argument names the directory
// searched when the working directory has no program. TEST is used without the fixture, so the
// test makes its own working directory and platform.
TEST(StageCommands, ArgumentVectorsAndLogs) {
    TempWorkDir dir;
    RecordingPlatform platform;
    StageCommand g = gridding_stage_command(platform, false, "/opt/tessik/bin");
    // With the program in neither place the command still names ./rastermodel, so a later start
    // failure can report the path expected in the working directory.
    EXPECT_EQ(g.argv, (std::vector<std::string>{"./rastermodel"})) << "nothing beside the viewer either";
    EXPECT_EQ(g.log_path, "./seismicprocessing/rastermodel.log");
    const StageCommand m = migration_stage_command(platform, true, "");
    EXPECT_EQ(m.argv, (std::vector<std::string>{"python3", "./seismicprocessing/run.py"}));
    // The log name follows the stage and not the way it is run: the script variant logs to
    // depthmig.log as well, so code that reads the log needs no second case.
    EXPECT_EQ(m.log_path, "./seismicprocessing/depthmig.log");
    EXPECT_EQ(gridding_stage_command(platform, true, "").argv[1], "./seismicprocessing/run2.py");

    // Without a program in the working directory, the one beside the viewer is used.
    dir.write("bin/rastermodel", "#!/bin/sh\n");
    // The file is given the owner's execute permission, so it stands for a program that can be run
    // and not just for a file of that name.
    std::filesystem::permissions(dir.file("bin/rastermodel"), std::filesystem::perms::owner_all);
    g = gridding_stage_command(platform, false, dir.file("bin"));
    EXPECT_EQ(g.argv.front(), dir.file("bin/rastermodel"));
    dir.write("rastermodel", "#!/bin/sh\n");
    std::filesystem::permissions(dir.file("rastermodel"), std::filesystem::perms::owner_all);
    // Both copies exist now and the one in the working directory wins, which lets a user's own
    // stage program take the place of the installed one. Reversing the search order would fail
    // here while the check above still passed.
    EXPECT_EQ(gridding_stage_command(platform, false, dir.file("bin")).argv.front(), "./rastermodel");
}

// The full success path, and the reference for the failure tests below, which check that the same
// effects do not appear. No psfimage is written here although the third stage is expected to run
// as ./psfimage; a test that needs that stage to fail writes its own.
TEST_F(ShellTest, SuccessfulRunShowsEveryPhaseMarksResultsAndExports) {
    start();
    // The text goes to standard error, so the exact comparison of rastermodel.log further down
    // shows that this stream reaches the log too, without additions from the viewer.
    write_stage("rastermodel", "echo gridding >&2\nexit 0\n");
    write_stage("depthmig", kWritesResults);
    // Starting from another display type makes the switch to migrated at the end of the run
    // visible; if the view already showed migrated, the later check would prove nothing.
    app.view.display_type = DisplayType::impedance;
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);

    // The whole list is compared, so a phase text that is missing, repeated or out of order fails
    // the test, not just a wrong one.
    EXPECT_EQ(platform.progress_texts, (std::vector<std::string>{phase::gridding, phase::pre_start, phase::pre_done,
                                                                 phase::mig_start, phase::mig_done, phase::psf_start,
                                                                 phase::psf_done, phase::finishing, phase::success}));
    EXPECT_TRUE(platform.called("progress 10 Phase 1"));
    EXPECT_TRUE(platform.called("progress 100 Processing workflow finished successfully!"));
    // Time on the platform's clock less the time spent waiting for children is what the run itself
    // adds. For example, 500 ms on the clock with 400 ms of waiting leaves 100 ms, which is within
    // the limit of 200.
    EXPECT_LE(platform.clock_ms - platform.child_wait_ms, 200u)
        << "no fixed pauses: the run is its stages and at most 0.2 s";
    // A lower bound and not an exact count, because events are also handled while a stage runs and
    // that number depends on how long the stage takes.
    EXPECT_GE(platform.pumps, 7) << "events handled after each phase text";
    // ASSERT and not EXPECT: the next three lines index the list and must not run when it is
    // shorter.
    ASSERT_EQ(platform.started.size(), 3u);
    EXPECT_EQ(platform.started[0], (std::vector<std::string>{"./rastermodel"}));
    EXPECT_EQ(platform.started[1], (std::vector<std::string>{"./depthmig"}));
    EXPECT_EQ(platform.started[2], (std::vector<std::string>{"./psfimage"}));
    EXPECT_NE(dir.read("seismicprocessing/psfimage.log").find("Tuning thickness"), std::string::npos);
    EXPECT_EQ(dir.read("seismicprocessing/rastermodel.log"), "gridding\n");

    EXPECT_TRUE(app.view.results_valid);
    EXPECT_TRUE(app.view.seismic_view_requested);
    EXPECT_EQ(app.view.display_type, DisplayType::migrated);
    // The stages have just rewritten the result files, so section data read before the run no
    // longer matches them and must not stay marked as valid.
    EXPECT_FALSE(app.display.section_data_valid);
    EXPECT_FALSE(app.running);
    // The radio mark of the display group has to move with the display type that the run set, or
    // the menu and the plot would disagree.
    EXPECT_TRUE(platform.called("radio 32955-32959 32958"));
    EXPECT_TRUE(platform.workflow_enabled);
    // The enabled state at the end would look the same if the workflow had never been disabled, so
    // the recorded call is needed to prove that it was off during the run.
    EXPECT_TRUE(platform.called("workflow 0"));
    EXPECT_FALSE(platform.progress_shown);
    // The three escaped bytes are the UTF-8 form of the long dash in the title. The version macro
    // is joined in as a string literal, so the expected title follows the build.
    EXPECT_EQ(platform.title, "tessikseis v. " TESSIK_VERSION " \xE2\x80\x94 [Status: Seismic Processed & Ready]");
    for (const char* f : {"tessik_migrated.segy", "tessik_stack.segy", "tessik_impedance.segy",
                          "tessik_smoothedvel.segy", "tessik_psf.segy", "seismic_parameters_summary.txt"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("Segyoutput/") + f))) << f;
    }
    // A SEG-Y file starts with 3200 bytes of text header and 400 of binary header, then each trace
    // has a 240-byte header and its samples. The 3 x 4 result set gives 4 traces of 3 four-byte
    // samples, so 3600 + 4 * (240 + 12) = 4608 bytes.
    EXPECT_EQ(dir.read("Segyoutput/tessik_migrated.segy").size(), 3600u + 4 * (240 + 12));
    // The summary closes with the PSF section and the figures the PSF imaging logged.
    const std::string summary = dir.read("Segyoutput/seismic_parameters_summary.txt");
    // The newlines around the heading make it match only as a whole line. The position is kept so
    // that the next search starts there and finds the logged figures inside or after this section,
    // not earlier in the summary.
    const std::size_t psf_section = summary.find("\n6. PSF IMAGING SPECIFIC PARAMETERS\n");
    ASSERT_NE(psf_section, std::string::npos) << summary;
    EXPECT_NE(summary.find("\nTuning thickness", psf_section), std::string::npos) << summary;
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("seismicprocessing/modeltoseismic.txt")));

    // OK in the parameters dialog afterwards, even without changes, makes the results stale.
    platform.dialog_script = [](DialogId, DialogLogic& logic) { return logic.ok(logic.fill()); };
    handle_command(app, platform, 32950);
    EXPECT_NE(platform.title.find("Model Modified / Processing Required"), std::string::npos);
}

// A non-zero exit code in the second stage ends the run. The user gets one message with the stage,
// its code and the last line it logged, and the window goes back to its idle state with the
// display as it was.
TEST_F(ShellTest, FailingMigrationStopsTheRunWithItsCodeAndLastLine) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", "echo 'Error: inputs of different sizes: 10 x 20 and 10 x 21' >&2\nexit 3\n");
    app.view.display_type = DisplayType::impedance;
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::stage_failed);
    // Exactly one message is expected, so a failure is not reported a second time by later steps.
    // ASSERT also protects the indexing below.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("The migration stage (./depthmig) failed with exit code: 3"),
              std::string::npos)
        << "the stage is named beside its exit code";
    EXPECT_NE(platform.messages[0].text.find("Error: inputs of different sizes: 10 x 20 and 10 x 21"),
              std::string::npos);
    EXPECT_EQ(platform.messages[0].text.find("Python"), std::string::npos) << "no script of another system";
    // The last phase text is the one that announced the failing stage, which shows that nothing
    // after it was reached.
    EXPECT_EQ(platform.progress_texts.back(), phase::mig_start) << "no phase 5, no success text";
    EXPECT_FALSE(app.view.results_valid);
    EXPECT_EQ(app.view.display_type, DisplayType::impedance) << "display type unchanged";
    EXPECT_FALSE(platform.progress_shown);
    EXPECT_TRUE(platform.workflow_enabled);
    EXPECT_FALSE(app.running);
    // The export directory must not even be created: files made from an incomplete run could be
    // mistaken for results.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Segyoutput")));
    // The wait cursor has to be taken back on the failure path as well, or the window would look
    // busy after the run had ended.
    EXPECT_TRUE(platform.called("wait_cursor 0"));
}

// At this point the migration has already left a complete set of grids on disk. The run still
// counts as failed: the results are not marked valid, the display does not switch and nothing is
// exported.
TEST_F(ShellTest, FailingPsfImagingStopsTheRunWithItsCodeAndLastLine) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    // This script takes the place of the psfimage program that a successful run uses, so only the
    // third stage fails.
    write_stage("psfimage", "echo 'Error: seisparams.txt: psf_n_vel = 0 is refused' >&2\nexit 1\n");
    app.view.display_type = DisplayType::impedance;
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::stage_failed);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("The PSF imaging stage (./psfimage) failed with exit code: 1"),
              std::string::npos)
        << platform.messages[0].text;
    EXPECT_NE(platform.messages[0].text.find("psf_n_vel = 0 is refused"), std::string::npos);
    EXPECT_EQ(platform.progress_texts.back(), phase::psf_start);
    EXPECT_FALSE(app.view.results_valid);
    EXPECT_EQ(app.view.display_type, DisplayType::impedance);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Segyoutput")));
}

// The migration script written here would succeed if it ran. A single started program therefore
// shows that the run stopped because of the gridding failure and not because the next stage was
// unable to run.
TEST_F(ShellTest, FailingGriddingStopsBeforeMigration) {
    start();
    write_stage("rastermodel", "echo 'DX must be positive' >&2\nexit 1\n");
    write_stage("depthmig", kWritesResults);
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::stage_failed);
    EXPECT_EQ(platform.started.size(), 1u) << "the migration stage does not start";
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("gridding stage"), std::string::npos);
    EXPECT_NE(platform.messages[0].text.find("exit code: 1"), std::string::npos);
    EXPECT_NE(platform.messages[0].text.find("DX must be positive"), std::string::npos);
    EXPECT_FALSE(app.view.results_valid);
    EXPECT_TRUE(platform.workflow_enabled);
}

// No stage program is written, so the lookup for the first stage finds nothing to run. This takes
// the same result value as a stage that exits with an error, but the message says that the program
// could not be started and names its path.
TEST_F(ShellTest, MissingStageProgramsAreReportedNotPassedOff) {
    start();
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::stage_failed);
    EXPECT_TRUE(platform.started.empty()) << "a program that is not there is not started";
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("could not be started"), std::string::npos);
    EXPECT_NE(platform.messages[0].text.find("./rastermodel"), std::string::npos);
    // Earlier phase texts are allowed, since the first one may show before the program is looked
    // up. Only the success text is ruled out.
    for (const std::string& t : platform.progress_texts) {
        EXPECT_NE(t, phase::success);
    }
    EXPECT_FALSE(app.view.results_valid);
    EXPECT_TRUE(platform.workflow_enabled);
}

// The migration stage deletes the parameter file and still exits with 0, so no exit code reveals
// the problem. The run has to notice the missing file itself, and it returns a result of its own
// so that the caller can tell this from a failed stage.
TEST_F(ShellTest, ParameterFileGoneAfterTheRun) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", "rm seismicprocessing/seisparams.txt\nexit 0\n");
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::params_missing);
    EXPECT_FALSE(app.view.results_valid);
    EXPECT_TRUE(platform.workflow_enabled);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("seisparams.txt"), std::string::npos);
}

// The user can edit the layer table while a stage runs, because events are handled during the
// wait. The run then completes and shows its section, but that section belongs to the old model,
// so finishing must not mark the results as current.
TEST_F(ShellTest, LayerEditDuringTheRunKeepsResultsStale) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    bool edited = false;
    platform.on_pump = [&] {
        // Pumps also happen between stages, so the edit waits for one at which a child is running.
        // The flag limits it to a single edit, as the hook is called at every pump.
        if (edited || !app.current_child.started) {
            return;
        }
        // Set before the edit starts, so that a pump caused by the edit itself would return at the
        // check above and not begin a second one.
        edited = true;
        layer_table_start_edit(app, 0, 1, nullptr);
        layer_table_commit(app, platform, "2500");
    };
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    EXPECT_TRUE(edited);
    EXPECT_FALSE(app.view.results_valid);
    EXPECT_EQ(app.view.display_type, DisplayType::migrated);
    EXPECT_NE(platform.title.find("Model Modified"), std::string::npos);
}

// With the user's consent the running stage is terminated, no further stage starts and the window
// closes once the run has unwound. The run reports closed and not stage_failed, although its stage
// did not finish normally.
TEST_F(ShellTest, ClosingDuringARunEndsTheStageWhenTheUserAgrees) {
    start();
    // With exec the shell is replaced by sleep, so the process that gets terminated is the
    // sleeping one. Without it the shell could end and leave a sleep behind for up to 30 seconds.
    write_stage("rastermodel", "exec sleep 30\n");
    platform.on_pump = [&] {
        if (app.current_child.started && !app.close_requested) {
            // request_close returns false even though the user agrees: the window cannot go while
            // the run is still on the call stack, so the request is recorded and carried out when
            // the run ends. The check on close_requested keeps later pumps from asking again.
            EXPECT_FALSE(request_close(app, platform));
        }
    };
    platform.yes_no_answer = true;
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::closed);
    EXPECT_TRUE(platform.called("ask"));
    EXPECT_TRUE(platform.called("terminate"));
    EXPECT_TRUE(platform.closed);
    EXPECT_EQ(platform.started.size(), 1u);
    EXPECT_FALSE(app.running);
}

// The counterpart of the test above: a refused close leaves the run untouched and it completes all
// its stages.
TEST_F(ShellTest, ClosingDuringARunIsRefusedWhenTheUserSaysNo) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    int asked = 0;
    platform.yes_no_answer = false;
    platform.on_pump = [&] {
        // Asking at the first pump only is enough here, because a refusal leaves nothing behind
        // and each further pump would put the question again.
        if (asked == 0) {
            ++asked;
            EXPECT_FALSE(request_close(app, platform));
        }
    };
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    EXPECT_FALSE(platform.closed);
    // The platform would still answer no, so a true result shows that the question is not asked at
    // all when nothing is running.
    EXPECT_TRUE(request_close(app, platform)) << "no run: close at once";
}

// The run command is sent again at every pump, that is, many times within one run. If any of them
// got through, a nested run would start stages of its own and the count would exceed three.
TEST_F(ShellTest, SecondRunCommandDuringARunDoesNothing) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    platform.on_pump = [&] { handle_command(app, platform, 32949); };
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    EXPECT_EQ(platform.started.size(), 3u) << "each stage once";
}

// The figures come from the log of the last imaging and are shown only when that log reports
// completion. The case without a log has to come first, since the later cases write the file and
// nothing removes it.
TEST_F(ShellTest, PsfFiguresCommandShowsTheFiguresOfTheLastImaging) {
    start();
    const struct {
        const char* log; // psfimage.log, nullptr: none
        const char* shown;
    } cases[] = {
        {nullptr, "No PSF imaging has finished yet"},
        {"PSF imaging running (...)...\nError: seisparams.txt: psf_n_vel = 0 is refused\n",
         "No PSF imaging has finished yet"},
        {"PSF imaging running (...)...\r\nTuning thickness v sqrt(6) / (4 pi f0 cos(incidence)): 21.1 m\r\n"
         "PSF width at half maximum: lateral 31.2 m, vertical 14.6 m\r\nPSF imaging complete in 0.1 s.\r\n",
         ":\n\nTuning thickness v sqrt(6) / (4 pi f0 cos(incidence)): 21.1 m\nPSF width at half maximum: lateral "
         "31.2 m, vertical 14.6 m\n"},
    };
    // Messages are cleared for each case so that the count of one refers to this command alone.
    // The last case also shows that the carriage returns of the log are dropped and that the line
    // before the figures is left out: the expected text begins with the colon and blank line that
    // introduce them.
    for (const auto& c : cases) {
        if (c.log != nullptr) {
            dir.write("seismicprocessing/psfimage.log", c.log);
        }
        platform.messages.clear();
        handle_command(app, platform, 32960);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_NE(platform.messages[0].text.find(c.shown), std::string::npos) << platform.messages[0].text;
    }
}

// Read from the end, the line of two spaces and the empty line are skipped, and "second" loses its
// carriage return. A missing file gives an empty string and no error, so a failure message can be
// built even for a stage that left no log.
TEST(LastLogLine, SkipsTrailingEmptyLines) {
    TempWorkDir dir;
    dir.write("a.log", "first\nsecond\r\n\n  \n");
    EXPECT_EQ(last_log_line(dir.file("a.log")), "second");
    EXPECT_EQ(last_log_line(dir.file("missing.log")), "");
}

// A failed export does not fail the run: the grids are good and stay valid, the remaining files
// are still written, and all the files that could not be written are named in a single message.
TEST_F(ShellTest, ExportsThatCannotBeWrittenAreReportedAfterTheRun) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    // Something in the way of two of the result files: they cannot be created.
    std::filesystem::create_directories(dir.file("Segyoutput/tessik_stack.segy"));
    // A directory under the file's name makes opening it for writing fail whatever rights the user
    // has, which a read-only file would not do for root.
    std::filesystem::create_directories(dir.file("Segyoutput/seismic_parameters_summary.txt"));
    // Capturing has to start before the run and ends with GetCapturedStderr, so what is read back
    // is just what the run printed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("tessik_stack.segy"), std::string::npos);
    EXPECT_NE(platform.messages[0].text.find("seismic_parameters_summary.txt"), std::string::npos);
    EXPECT_NE(err.find("Error: Could not open file ./Segyoutput/tessik_stack.segy for writing."), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.file("Segyoutput/tessik_migrated.segy"))) << "the others are written";
    EXPECT_TRUE(app.view.results_valid) << "the grids themselves are current";
}

// A re-run after a good run: the title says processing is under way from the start of the run
// until its end, never "Ready" in between; a run that then fails leaves it saying the results are
// not current.
TEST_F(ShellTest, TitleDuringAndAfterRuns) {
    // The three titles are written out in full, since the same status can apply to several app
    // states and the exact wording is what the user sees.
    const std::string ready = "tessikseis v. " TESSIK_VERSION " \xE2\x80\x94 [Status: Seismic Processed & Ready]";
    const std::string running = "tessikseis v. " TESSIK_VERSION " \xE2\x80\x94 [Status: Seismic Processing Under Way]";
    const std::string stale =
        "tessikseis v. " TESSIK_VERSION " \xE2\x80\x94 [Status: Model Modified / Processing Required]";
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    // The first run is there to bring the title to ready; only from that state can the second run
    // show that the title leaves it again.
    ASSERT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    ASSERT_EQ(platform.title, ready);

    // The stage sees the title the window shows while it runs.
    write_stage("depthmig", kWritesResults);
    // Dropping the calls of the first run makes the first title found below the first one the
    // second run set.
    platform.calls.clear();
    ASSERT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    std::vector<std::string> titles;
    for (const std::string& c : platform.calls) {
        // rfind with position 0 tests for a prefix without searching the rest of the string. The
        // prefix has six characters, so substr(6) is the bare title.
        if (c.rfind("title ", 0) == 0) {
            titles.push_back(c.substr(6));
        }
    }
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles.front(), running);
    EXPECT_EQ(titles.back(), ready);
    const std::size_t first_progress = std::find_if(platform.calls.begin(), platform.calls.end(),
                                                    [](const std::string& c) { return c.rfind("progress ", 0) == 0; }) -
                                       platform.calls.begin();
    const std::size_t first_title = std::find_if(platform.calls.begin(), platform.calls.end(),
                                                 [](const std::string& c) { return c.rfind("title ", 0) == 0; }) -
                                    platform.calls.begin();
    // Both positions are indexes into the same call log, so comparing them compares the order in
    // which the window was updated.
    EXPECT_LT(first_title, first_progress) << "the title changes before the first phase shows";

    write_stage("depthmig", "exit 4\n");
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::stage_failed);
    EXPECT_FALSE(app.view.results_valid) << "the earlier results were partly overwritten";
    EXPECT_EQ(platform.title, stale);
}

// A displayed result file that vanished after the run: the paint names it and the title no longer
// calls the results ready.
TEST_F(ShellTest, MissingResultFileTakesReadyOutOfTheTitle) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    ASSERT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    std::filesystem::remove(dir.file("seismicprocessing/migrated_image.bin"));
    // An image surface in memory lets the real paint code run without a window.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 400);
    cairo_t* cr = cairo_create(surface);
    paint(app, cr, 800, 400);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_EQ(app.missing_result, "./seismicprocessing/migrated_image.bin");
    EXPECT_EQ(window_title(app),
              "tessikseis v. " TESSIK_VERSION " \xE2\x80\x94 [Status: Result Files Missing / Processing Required]");
}

// The migration's one warning line about raised velocities (as depthmig writes it) becomes a
// sentence with the share; logs without it, or with other warnings, give none.
TEST(VelocityFloorNotice, ShareReadFromTheMigrationLog) {
    TempWorkDir dir;
    const struct {
        const char* log;
        const char* notice;
    } cases[] = {
        {"PSPI migration...\nWarning: 3.21 % of the perturbed velocity cells were not positive; raised to 1100.0 m/s\n"
         "Done\n",
         "Velocity error: 3.21 % of the perturbed migration velocities were not positive and were raised to 1100.0 m/s "
         "(half the smallest unperturbed velocity)."},
        {"Warning: 0.00375 % of the perturbed velocity cells were not positive; raised to 750.0 m/s\r\n",
         "Velocity error: 0.00375 % of the perturbed migration velocities were not positive and were raised to 750.0 "
         "m/s (half the smallest unperturbed velocity)."},
        {"Done\n", ""},
        {"Warning: the stack is empty\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file, so no case can pick up the warning of the one
        // before.
        dir.write("depthmig.log", c.log);
        EXPECT_EQ(velocity_floor_notice(dir.file("depthmig.log")), c.notice) << c.log;
    }
    EXPECT_EQ(velocity_floor_notice(dir.file("missing.log")), "");
}

// Pixels of a painted client area other than white and the window's grey inside box.
int dark_pixels_in(cairo_surface_t* surface, const PlotRect& box) {
    // Cairo may hold back drawing, so the surface has to be flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // A row can be longer than four bytes times the width, so row addresses must be computed with
    // the stride. The loops do not clip: box has to lie within the surface.
    const int stride = cairo_image_surface_get_stride(surface);
    int dark = 0;
    for (int y = box.top; y < box.top + box.height; ++y) {
        for (int x = box.left; x < box.left + box.width; ++x) {
            // An RGB24 pixel is a 32-bit word whose top byte is unused and has no defined value.
            // The mask removes it, or equal colours could compare as different.
            const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu;
            dark += p != 0xFFFFFFu && p != 0xDCDCDCu;
        }
    }
    return dark;
}

// The messages the last paint of width x height drew lie whole inside the client area above the
// status bar, and inside the plot when a section was drawn; their text shows.
void expect_messages_above_the_status_bar(ViewerApp& app, int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    paint(app, cr, width, height);
    const PlotRect plot = compute_plot_rect(width, height);
    // Inside a helper an ASSERT leaves only the helper, so a caller that loops over window sizes
    // goes on with the next one. It also guards the access to the first box.
    ASSERT_EQ(app.message_boxes.size(), 1u);
    const PlotRect& box = app.message_boxes[0];
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.left + box.width, width);
    EXPECT_GE(box.top, plot.top);
    EXPECT_LE(box.top + box.height, plot.top + plot.height) << "inside the plot";
    EXPECT_LE(box.top + box.height, height - kStatusBarHeight) << "above the status bar";
    // A box in the right place could still be empty; more than 50 pixels that are neither white
    // nor grey show that text was drawn in it.
    EXPECT_GT(dark_pixels_in(surface, box), 50);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// After a run whose migration raised velocities the window says so at the foot of the plot; a
// change that makes the results stale takes the notice away.
TEST_F(ShellTest, RunWithRaisedVelocitiesShowsTheShareInThePlot) {
    start();
    write_stage("rastermodel", "exit 0\n");
    // The warning is put in front of the normal migration script, so the stage logs it and still
    // leaves a complete result set with exit code 0.
    write_stage("depthmig", std::string("echo 'Warning: 3.21 % of the perturbed velocity cells were not positive; "
                                        "raised to 1100.0 m/s'\n") +
                                kWritesResults);
    ASSERT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    EXPECT_NE(app.run_notice.find("3.21 % of the perturbed migration velocities"), std::string::npos);
    EXPECT_TRUE(platform.messages.empty()) << "no box in the way";
    // Two window sizes are tried because the plot, and with it the foot where the notice sits, is
    // computed from the client area.
    for (const auto& [width, height] : {std::pair{1280, 600}, std::pair{1366, 700}}) {
        expect_messages_above_the_status_bar(app, width, height);
    }
    mark_results_stale(app);
    EXPECT_TRUE(app.run_notice.empty());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 600);
    cairo_t* cr = cairo_create(surface);
    // The boxes of the earlier paints must not linger: a paint without a message leaves the list
    // empty.
    paint(app, cr, 1280, 600);
    EXPECT_TRUE(app.message_boxes.empty());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The start-up message about an unusable parameter file shows whole, its last line too, above
// the status bar.
TEST_F(ShellTest, ParameterFileMessageShowsAboveTheStatusBar) {
    // The file has to be in place before start, which is when the parameters are loaded and the
    // problem is noted. The negative DZ is what makes it unusable.
    dir.write("seismicprocessing/seisparams.txt", "# Seismic Parameters Configuration\nDX = 15.00\nDZ = -3\n");
    start();
    ASSERT_FALSE(app.startup_problem.empty());
    for (const auto& [width, height] : {std::pair{1280, 600}, std::pair{1366, 700}}) {
        expect_messages_above_the_status_bar(app, width, height);
    }
}

// A SEG-Y layout or sample format chosen in the display dialog while the results are current is
// written at once: the files on disk follow the choice (and stay as applied after Cancel).
TEST_F(ShellTest, SegyChoiceInTheDisplayDialogRewritesTheFiles) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    ASSERT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    const std::string path = "Segyoutput/tessik_migrated.segy";
    // The revision is a big-endian 16-bit value at byte offset 3500: the bytes 1 and 0 give
    // 0x0100. The casts stop a char above 127 from being sign-extended, and a missing or short
    // file gives -1, which no expected value equals.
    auto revision = [&] {
        const std::string b = dir.read(path);
        return b.size() > 3502 ? (std::uint8_t(b[3500]) << 8) | std::uint8_t(b[3501]) : -1;
    };
    // The sample format code sits at offset 3224 in the same byte order: 5 stands for IEEE floats
    // and 1 for IBM floats.
    auto format = [&] {
        const std::string b = dir.read(path);
        return b.size() > 3226 ? (std::uint8_t(b[3224]) << 8) | std::uint8_t(b[3225]) : -1;
    };
    EXPECT_EQ(revision(), 0) << "the specified layout";
    EXPECT_EQ(format(), 5);
    platform.dialog_script = [&](DialogId, DialogLogic& logic) {
        DialogFieldValues v = logic.fill();
        v.checks[display_field::segy_layout_ids[0]] = false;
        v.checks[display_field::segy_layout_ids[1]] = true;
        v.checks[display_field::ibm_format] = true;
        logic.apply(v);
        // Cancelling after Apply shows that it does not undo what was applied. Returning false
        // ends the dialog as not confirmed, so the rewrite can only have come from Apply.
        logic.cancel();
        return false;
    };
    handle_command(app, platform, 32963);
    EXPECT_EQ(revision(), 0x0100) << "the standard layout, revision 1";
    EXPECT_EQ(format(), 1) << "IBM floats";
}

// Results a completed run left are current at the next start while what produced them (the model
// file, the parameter file, the layer table) is unchanged; any change, or a missing result, makes
// them stale as before.
TEST_F(ShellTest, UnchangedResultsAreCurrentAtTheNextStart) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    ASSERT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    // Each call builds a new app and platform and goes through the start-up steps in order, so the
    // answer rests on the files on disk alone. The app that made the results keeps its state and
    // is not consulted.
    auto next_start = [&] {
        ViewerApp again;
        RecordingPlatform shown;
        EXPECT_TRUE(load_startup_parameters(again));
        init_main_window(again, shown);
        load_startup_model(again, shown);
        return again.view.results_valid;
    };
    EXPECT_TRUE(next_start());
    // One change for each kind of input or output that is checked. The first adds just an empty
    // line to the parameter file and alters no value, so any difference in the file counts.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"parameters",
         [&] { dir.write("seismicprocessing/seisparams.txt", dir.read("seismicprocessing/seisparams.txt") + "\n"); }},
        {"layer table", [&] { dir.write("seismicprocessing/implayers.txt", "1\t2000\t2000\n"); }},
        {"result file", [&] { std::filesystem::remove(dir.file("seismicprocessing/stack.bin")); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // The change of the previous case left the results stale, so a new run restores a current
        // state first. The check after it confirms that state, and then the change under test is
        // the only thing that can turn the answer.
        ASSERT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
        ASSERT_TRUE(next_start());
        c.change();
        EXPECT_FALSE(next_start());
    }
    // A run that fails leaves no record: its partial results are not called current.
    write_stage("depthmig", "exit 3\n");
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::stage_failed);
    EXPECT_FALSE(next_start());
}

// The run reads the particle file again, and it has to do so with the choices made when the file
// was loaded. Falling back to defaults would leave the coordinates unscaled or the layers wrong.
TEST_F(ShellTest, RunReloadsAParticleFileWithTheLoadDialogsChoices) {
    start();
    dir.write("km/particles.csv", "x,y,radius,group\n0.1,0.05,0.02,2\n0.3,0.1,0.02,3\n");
    ModelFileChoice choice;
    choice.path = dir.file("km/particles.csv");
    choice.own_layer_column = true;
    choice.layer_column = "group";
    // The file gives its coordinates in kilometres, so the factor 1000 turns the x of 0.3 in the
    // second row into 300 m.
    choice.length_scale = "1000";
    platform.model_answers_given = true;
    platform.model_answers = {choice};
    handle_command(app, platform, 32981);
    ASSERT_TRUE(app.view.user_model_loaded);
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    EXPECT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    // The text after the stream operator is evaluated only when the check fails, that is, when
    // there is a message, so indexing the list is fine here.
    EXPECT_TRUE(platform.messages.empty()) << platform.messages[0].text;
    ASSERT_EQ(main_count(app.model), 2);
    // The particles are counted from 1: index 2 is the second and last row of the file, with group
    // 3 as its layer.
    EXPECT_DOUBLE_EQ(app.model.main[2].x, 300.0) << "read again in metres";
    EXPECT_EQ(app.model.main[2].layer_id, 3);
}

// The fifth display carries the PSF of the run in its top right corner with the figures logged.
TEST_F(ShellTest, PsfSectionShowsThePsfInsetWithItsFigures) {
    start();
    write_stage("rastermodel", "exit 0\n");
    write_stage("depthmig", kWritesResults);
    ASSERT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
    // The PSF file is replaced after the run by one with a single known peak, so that the colour
    // at one pixel can be predicted. Element 7 is the centre whichever dimension runs fastest: 1 *
    // 5 + 2 and 2 * 3 + 1 both give 7.
    std::vector<float> psf(15, 0.0f);
    psf[7] = 1.0f; // the peak in the middle of the 3 x 5 PSF
    dir.write("seismicprocessing/psf.bin", std::string(reinterpret_cast<const char*>(psf.data()), 60));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 600);
    cairo_t* cr = cairo_create(surface);
    // The order matters: psf comes last, so the box and the pixels examined below belong to the
    // display that has the inset. The migrated paint first shows that the other display leaves the
    // width at 0.
    for (const DisplayType type : {DisplayType::migrated, DisplayType::psf}) {
        app.view.display_type = type;
        paint(app, cr, 1280, 600);
        EXPECT_EQ(app.psf_inset.width > 0, type == DisplayType::psf) << static_cast<int>(type);
    }
    const PlotRect& box = app.psf_inset;
    // The inset keeps 8 pixels from the right and the top edge of the plot, measured on the plot
    // position that the last paint stored in the view.
    EXPECT_EQ(box.left + box.width, app.view.plot_left + app.view.plot_width - 8);
    EXPECT_EQ(box.top, app.view.plot_top + 8);
    EXPECT_GT(box.height, 72 + 20) << "the image and a line of figures";
    // The peak sample: the middle of the 120 x 72 image centred 6 pixels below the box's top.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int x = box.left + box.width / 2, y = box.top + 6 + 36;
    const std::uint32_t p =
        *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + x * 4) & 0xFFFFFFu;
    // The peak has to come out in the colour of amplitude 1 under the colour map currently chosen,
    // so the test does not depend on which map that is.
    EXPECT_EQ(p, seismic_colour(1.0f, app.view.seismic_colour_map));
    // The area starts below the image, 6 + 72 + 6 = 84 pixels under the box's top, and with a
    // height of box.height - 90 it ends 6 pixels above the box's bottom. The image and the frame
    // are thus left out of the count.
    EXPECT_GT(dark_pixels_in(surface, PlotRect{box.left, box.top + 6 + 72 + 6, box.width, box.height - 90}), 50)
        << "the figures under the image";

    // Only the file with the sizes is removed and psf.bin stays. Without its sizes the data cannot
    // be laid out as an image, so the next paint has to reset the inset and not keep the one from
    // before.
    std::remove("seismicprocessing/psf_dim.txt");
    paint(app, cr, 1280, 600);
    EXPECT_EQ(app.psf_inset.width, 0) << "no inset without the PSF's sizes";
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
