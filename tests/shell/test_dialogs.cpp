// The two settings dialogs: texts on opening, reading back, the layer list and alpha rules,
// Cancel's restore, the refusal of unusable parameters and a failed parameter-file write.
#include <filesystem>
#include <limits>

#include "exchange/parameter_ranges.h"
#include "shell_fixture.h"
#include "viewer/shell/parameter_checks.h"
#include "viewer/shell/dialogs.h"

using namespace tessik;

// The expected texts show three rules: the input is sorted, a repeated layer counts once ({4, 4,
// 5} gives "4-5"), and two neighbouring numbers already form a run. Layers four apart stay single.
// Negative layers keep their sign next to the dash of the run, so -3 and -2 come out as "-3--2".
TEST(LayerListText, FormatsRunsAscending) {
    const struct {
        std::vector<int> layers;
        const char* text;
    } cases[] = {
        {{-1, 24, 20, 16, 12, 8, 4, 1}, "-1, 1, 4, 8, 12, 16, 20, 24"},
        {{3, 1, 2, 7, 5, 6}, "1-3, 5-7"},
        {{}, ""},
        {{4, 4, 5}, "4-5"},
        {{-3, -2, 0}, "-3--2, 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_layer_list(c.layers), c.text);
    }
}

// Unlike the formatter, the parser keeps the order and the repeats of the text: "4\r\n, 4" gives 4
// twice. A dash at the start of a piece is a sign and a later one makes a range, so "-3-1" runs
// from -3 up to 1. A piece that cannot be used drops out whole while its neighbours survive: "2-x"
// does not leave a 2 behind, the descending "10-8" adds nothing, and a range of a billion layers
// is dropped rather than expanded or cut short.
TEST(LayerListText, ParsesPiecesRangesAndSkipsWhatIsNotANumber) {
    const struct {
        const char* text;
        std::vector<int> layers;
    } cases[] = {
        {" 2 ,5-7,,10-8, -3", {2, 5, 6, 7, -3}},
        {"1-3, 5-7", {1, 2, 3, 5, 6, 7}},
        {"\t4\r\n, 4", {4, 4}},
        {"-3-1", {-3, -2, -1, 0, 1}},
        {"word, 7, 2-x, 99999999999, 8", {7, 8}},
        {"", {}},
        {" , ,", {}},
        {"1-1000000000", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_layer_list(c.text), c.layers) << c.text;
    }
}

// Reading stops at the first character that is no digit, so " 77xyz" is 77, and 155 stands in when
// no number could be read at all. Too many digits for an int must still end at 255 and not fall
// back to 155 or wrap round.
TEST(AlphaText, NotANumberGives155AndRangeIsClamped) {
    const struct {
        const char* text;
        int alpha;
    } cases[] = {{"300", 255}, {"-5", 0}, {"abc", 155}, {"", 155}, {" 77xyz", 77}, {"99999999999999999999", 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(parse_alpha(c.text), c.alpha) << c.text;
    }
}

// Fields not set here show the defaults of a fresh state. The noise flags are doubles shown as
// check boxes, and the mean radius comes from the dialog state itself, not from its params.
TEST(ParametersDialog, ShowsGeneralAndIntegerTexts) {
    ParametersDialogState s;
    s.params.DX = 12.345;
    s.params.add_noise = 0.5;
    s.params.add_noise2 = 1.0;
    s.mean_radius = 14.25;
    const DialogFieldValues v = fill_parameters_dialog(s);
    EXPECT_EQ(v.texts.at(parameters_field::dx), "12.345");
    EXPECT_EQ(v.texts.at(parameters_field::dt), "0.004");
    EXPECT_EQ(v.texts.at(parameters_field::nt), "1000");
    EXPECT_EQ(v.texts.at(parameters_field::pad_vel), "2200");
    EXPECT_EQ(v.texts.at(parameters_field::mean_radius), "14.25");
    EXPECT_FALSE(v.checks.at(parameters_field::add_noise)) << "0.5 truncates to 0";
    EXPECT_TRUE(v.checks.at(parameters_field::add_noise2));
    EXPECT_FALSE(v.checks.at(parameters_field::high_precision));
}

TEST(ParametersDialog, ModellingReferencesAndRoundedWidthGoBothWays) {
    // Filling first gives every field a usable text, so the reading below can succeed or fail
    // through nothing but the two fields changed here.
    ParametersDialogState s;
    DialogFieldValues v = fill_parameters_dialog(s);
    EXPECT_EQ(v.texts.at(parameters_field::model_n_ref), "1");
    EXPECT_FALSE(v.checks.at(parameters_field::smooth_lateral_fft));
    v.texts[parameters_field::model_n_ref] = "5";
    v.checks[parameters_field::smooth_lateral_fft] = true;
    ASSERT_EQ(read_parameters_dialog(v, s), "");
    EXPECT_EQ(s.params.model_n_ref, 5);
    EXPECT_TRUE(s.params.smooth_lateral_fft);
    // Zero is a readable number but out of range, so the message has to name the field, and the 5
    // stored by the previous reading has to survive.
    v.texts[parameters_field::model_n_ref] = "0";
    EXPECT_NE(read_parameters_dialog(v, s).find("model_n_ref"), std::string::npos);
    EXPECT_EQ(s.params.model_n_ref, 5) << "a refusal stores nothing";
}

TEST(ParametersDialog, FlagBoxesCheckedWhenTheTruncatedValueIsNotZero) {
    // The box follows the value cut toward zero: -0.99 becomes 0 and stays unchecked, while 2.7
    // becomes 2 and is checked. For 1e300, infinity and NaN a plain cast to int would be undefined
    // behaviour in C++; the rule tested here is that they count as not zero.
    const struct {
        double flag;
        bool checked;
    } cases[] = {{0.0, false},
                 {0.5, false},
                 {-0.99, false},
                 {1.0, true},
                 {-1.0, true},
                 {2.7, true},
                 {1e300, true},
                 {std::numeric_limits<double>::infinity(), true},
                 {std::numeric_limits<double>::quiet_NaN(), true}};
    for (const auto& c : cases) {
        ParametersDialogState s;
        s.params.add_noise = c.flag;
        s.params.add_noise2 = c.flag;
        const DialogFieldValues v = fill_parameters_dialog(s);
        EXPECT_EQ(v.checks.at(parameters_field::add_noise), c.checked) << c.flag;
        EXPECT_EQ(v.checks.at(parameters_field::add_noise2), c.checked) << c.flag;
    }
}

TEST(ParametersDialog, RefusesUnusableValuesNamingTheField) {
    // Each row spoils one field of an otherwise default dialog. The third column is searched for
    // anywhere in the message, so a row may hold the label alone, the reason alone, or both. Rows
    // for a label that occurs twice need the heading too, since the bare label would not tell the
    // user which field is meant.
    const struct {
        int id;
        const char* text;
        const char* label;
    } cases[] = {
        {parameters_field::dx, "0", "Horizontal Bin Size dx (m)"},
        {parameters_field::dz, "-15", "Vertical Depth Step dz (m)"},
        {parameters_field::dt, "abc", "Temporal Sampling  Interval (s)"},
        {parameters_field::f0, "0", "Dominant Frequency (Hz) of the Ricker wavelet"},
        {parameters_field::nt, "0", "Number of time samples (nt)"},
        {parameters_field::n_ref, "-2", "Number of reference velocities during  PSPI depth migration"},
        {parameters_field::pad_x, "-1", "Number of zero-padded spatial traces"},
        {parameters_field::dt, "1e300", "Temporal Sampling  Interval (s)"},
        // Labels shown twice are named with their heading or group.
        {parameters_field::pad_vel, "inf", "\"Velocity\" under \"Overburden Padding Grid Cells (water or sediment)\""},
        {parameters_field::bottom_dens, "nan", "\"Density\" under \"Basement Padding Grid Cells\""},
        {parameters_field::noise_db2, "inf",
         "\"Target Model SNR (dB)\" under \"Synthetic Forward Modelling Properties\""},
        {parameters_field::noise_db, "-inf", "\"Target Model SNR (dB)\" under \"Perturb the migration velocity model"},
        // Texts that are not one number, and values the processing programs refuse.
        {parameters_field::dx, "abc", "\"Horizontal Bin Size dx (m)\": \"abc\" is not a number"},
        {parameters_field::dx, "12,5",
         "\"Horizontal Bin Size dx (m)\": \"12,5\" is not a number (write the decimal separator as a point"},
        {parameters_field::nt, "1000 samples", "\"Number of time samples (nt)\": \"1000 samples\" is not a number"},
        {parameters_field::noise_db, "garbage",
         "\"Target Model SNR (dB)\" under \"Perturb the migration velocity model"},
        {parameters_field::pad_vel, "0",
         "\"Velocity\" under \"Overburden Padding Grid Cells (water or sediment)\": pad_vel = 0 is refused: pad_vel "
         "must be a number from 0.01 to 100000 m/s"},
        {parameters_field::bottom_dens, "-2300", "bottom_dens must be a number from"},
        {parameters_field::n_ref, "5000", "n_ref = 5000 is refused: n_ref must be a whole number from 1 to 1000"},
        {parameters_field::psf_max_dip, "0", "psf_max_dip = 0 is refused: psf_max_dip must be a number from 0.1 to 90"},
        {parameters_field::psf_incidence, "85", "\"Incidence angle (degrees)\": psf_incidence = 85 is refused"},
        {parameters_field::psf_n_vel, "0", "psf_n_vel = 0 is refused"},
        {parameters_field::psf_dip_taper, "wide", "\"Dip taper (degrees)\": \"wide\" is not a number"},
        {parameters_field::psf_line_start, "100", "a survey line needs both ends"},
        {parameters_field::psf_line_end, "abc", "\"Survey line end (m, empty: no line)\": \"abc\" is not a number"},
    };
    for (const auto& c : cases) {
        // A fresh state per row keeps one refused text from hiding the next row's message.
        ParametersDialogState s;
        DialogFieldValues v = fill_parameters_dialog(s);
        v.texts[c.id] = c.text;
        const std::string message = read_parameters_dialog(v, s);
        EXPECT_NE(message.find(c.label), std::string::npos) << c.id << " " << c.text << ": " << message;
        EXPECT_DOUBLE_EQ(s.params.DX, 15.0) << "refused: nothing stored";
    }
    ParametersDialogState s;
    DialogFieldValues v = fill_parameters_dialog(s);
    // The accepted counterparts: the lower limit of a padding field, a number with blanks around
    // it, and a fraction in a whole-number field, where 999.9 is cut to 999 and not rounded to
    // 1000.
    v.texts[parameters_field::pad_x] = "0";
    v.texts[parameters_field::dx] = " 12.5 ";
    v.texts[parameters_field::nt] = "999.9";
    EXPECT_EQ(read_parameters_dialog(v, s), "") << "pad_x 0 is allowed, blanks around a number too";
    EXPECT_EQ(s.params.DX, 12.5);
    EXPECT_EQ(s.params.nt, 999) << "a whole-number field truncates as the programs do";
    EXPECT_EQ(s.params.psf_line_start, kNoSurveyLine) << "empty line fields: no survey line";

    // A survey line: both ends, the start left of the end; the dialog shows it back.
    v.texts[parameters_field::psf_line_start] = "3000";
    // The start text of 3000 stays in v, so the pair is now reversed and refused for its order,
    // although each end is a valid number by itself. Changing just the end to 6000.5 then makes
    // the line acceptable.
    v.texts[parameters_field::psf_line_end] = "1000";
    EXPECT_NE(read_parameters_dialog(v, s).find("3000 must be left of the survey line end 1000"), std::string::npos);
    v.texts[parameters_field::psf_line_end] = "6000.5";
    v.texts[parameters_field::psf_max_dip] = "30";
    ASSERT_EQ(read_parameters_dialog(v, s), "");
    EXPECT_EQ(s.params.psf_line_start, 3000.0);
    EXPECT_EQ(s.params.psf_line_end, 6000.5);
    EXPECT_EQ(s.params.psf_max_dip, 30.0);
    // Filling again from the stored parameters closes the circle: what was read must come back as
    // the same text, with the half metre kept.
    const DialogFieldValues shown = fill_parameters_dialog(s);
    EXPECT_EQ(shown.texts.at(parameters_field::psf_line_end), "6000.5");
    EXPECT_EQ(shown.texts.at(parameters_field::psf_n_vel), "5");
}

// Follows an accepted OK through its effects: the values in memory, the settings file, the
// exported model file, the validity of the results, the well log position and the window title.
TEST_F(ShellTest, ParametersDialogOkStoresWritesAndMakesResultsStale) {
    start();
    app.view.results_valid = true;
    // The script plays the user and runs when the command opens the dialog, so it has to be set
    // before handle_command. Its return value stands for how the dialog ended, here whatever ok
    // reports.
    platform.dialog_script = [](DialogId id, DialogLogic& logic) {
        EXPECT_EQ(id, DialogId::parameters);
        DialogFieldValues v = logic.fill();
        v.texts[parameters_field::dx] = "12.345";
        v.texts[parameters_field::nt] = "999.9";
        v.checks[parameters_field::add_noise] = true;
        return logic.ok(v);
    };
    // Deleting the file first makes its existence after the command proof of a new export.
    // std::filesystem::remove does not throw if the file is not there.
    std::filesystem::remove(dir.file("seismicprocessing/modeltoseismic.txt"));
    handle_command(app, platform, 32950);
    EXPECT_DOUBLE_EQ(app.params.DX, 12.345) << "kept unrounded in memory";
    EXPECT_EQ(app.params.nt, 999);
    EXPECT_EQ(app.params.add_noise, 1.0);
    EXPECT_FALSE(app.view.results_valid);
    // The trace position depends on DX and must follow the new value: 1500 / 12.345 / 2 is 60.75,
    // cut to 60. With the former spacing of 15 it would be 50.
    EXPECT_EQ(app.view.well_log_trace, static_cast<int>(1500.0 / 12.345 / 2.0));
    EXPECT_TRUE(std::filesystem::exists(dir.file("seismicprocessing/modeltoseismic.txt"))) << "re-exported";
    // The file holds two decimals, so it reads 12.35 while memory keeps 12.345. Comparisons with
    // the file therefore need the rounded text.
    const std::string file = dir.read("seismicprocessing/seisparams.txt");
    EXPECT_NE(file.find("DX = 12.35\n"), std::string::npos);
    EXPECT_NE(file.find("add_noise = 1.00\n"), std::string::npos);
    EXPECT_NE(platform.title.find("Model Modified"), std::string::npos);
}

TEST_F(ShellTest, ParametersDialogRefusalKeepsTheDialogOpenAndTheFileUntouched) {
    start();
    // Taken after start(), so that the comparison at the end covers what the dialog did and not
    // what starting up may have written.
    const std::string before = dir.read("seismicprocessing/seisparams.txt");
    int attempts = 0;
    platform.dialog_script = [&](DialogId, DialogLogic& logic) {
        DialogFieldValues v = logic.fill();
        v.texts[parameters_field::dz] = "0";
        ++attempts;
        if (logic.ok(v)) {
            return true; // refused: the dialog stays open and the user cancels
        }
        logic.cancel();
        return false;
    };
    // Set to true beforehand so that a refusal which wrongly marked the results stale would show.
    app.view.results_valid = true;
    handle_command(app, platform, 32950);
    EXPECT_EQ(attempts, 1);
    // ASSERT rather than EXPECT, because the next line indexes the list and would read past its
    // end if no message had come.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("Vertical Depth Step dz (m)"), std::string::npos);
    EXPECT_TRUE(app.view.results_valid);
    EXPECT_EQ(dir.read("seismicprocessing/seisparams.txt"), before);
}

TEST_F(ShellTest, ParametersFileThatCannotBeWrittenIsReported) {
    start();
    // A directory under the file's name makes opening it for writing fail without touching
    // permissions. The file has to go first, since the directory cannot be created while the name
    // is taken.
    std::filesystem::remove(dir.file("seismicprocessing/seisparams.txt"));
    std::filesystem::create_directory(dir.file("seismicprocessing/seisparams.txt"));
    platform.dialog_script = [](DialogId, DialogLogic& logic) { return logic.ok(logic.fill()); };
    handle_command(app, platform, 32950);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("seisparams.txt"), std::string::npos);
}

// The layers are given out of order to show that the dialog sorts and groups them for display. The
// memory passed along is what the opening hands over for a later Cancel.
TEST(DisplayDialog, OpeningShowsTheSettings) {
    ViewState view;
    view.segy_format = SegyFormat::ibm;
    view.visible_layers = {3, 1, 2, 7, 5, 6};
    DisplayDialogMemory memory;
    const DialogFieldValues v = fill_display_dialog(view, &memory);
    EXPECT_EQ(v.texts.at(display_field::gain), "1");
    EXPECT_EQ(v.texts.at(display_field::stack_cutoff), "2500");
    EXPECT_EQ(v.texts.at(display_field::layers), "1-3, 5-7");
    EXPECT_EQ(v.texts.at(display_field::alpha), "155");
    EXPECT_TRUE(v.checks.at(1039)) << "map 5, Red-White-Black";
    EXPECT_FALSE(v.checks.at(1013));
    EXPECT_TRUE(v.checks.at(display_field::ibm_format));
}

// Apply changes seven settings, then Cancel takes back gain, cutoff, colour map and DEM overlay.
// Number format, overlay alpha and layer list are not among the remembered ones and keep what
// Apply gave them.
TEST_F(ShellTest, DisplayDialogApplyThenCancelRestoresOnlyTheRememberedFour) {
    start();
    platform.dialog_script = [](DialogId id, DialogLogic& logic) {
        EXPECT_EQ(id, DialogId::display);
        DialogFieldValues v = logic.fill();
        v.texts[display_field::gain] = "2.2";
        v.texts[display_field::stack_cutoff] = "1800";
        v.texts[display_field::layers] = "";
        v.texts[display_field::alpha] = "300";
        v.checks[display_field::ibm_format] = true;
        v.checks[display_field::dem_overlay] = true;
        // The colour maps are separate check values, so the script clears the other six itself;
        // index 2 differs from the default map, which lets the restore be seen.
        for (int i = 0; i < 7; ++i) {
            v.checks[display_field::map_ids[i]] = i == 2;
        }
        logic.apply(v);
        logic.cancel();
        return false;
    };
    // Cleared before the command so that the flag found set at the end must come from the dialog.
    app.display.mask_dirty = false;
    handle_command(app, platform, 32963);
    EXPECT_DOUBLE_EQ(app.view.gain, 1.0);
    EXPECT_DOUBLE_EQ(app.view.stack_cutoff_ms, 2500.0);
    EXPECT_EQ(app.view.seismic_colour_map, SeismicColourMap::red_white_black);
    EXPECT_FALSE(app.view.dem_overlay);
    EXPECT_EQ(app.view.segy_format, SegyFormat::ibm) << "stays as applied";
    EXPECT_EQ(app.view.overlay_alpha, 255);
    EXPECT_EQ(app.view.visible_layers, (std::vector<int>{-1, 24, 20, 16, 12, 8, 4, 1})) << "empty text keeps the list";
    EXPECT_TRUE(app.display.mask_dirty);
}

TEST_F(ShellTest, DisplayDialogOkAppliesEverything) {
    start();
    platform.dialog_script = [](DialogId, DialogLogic& logic) {
        DialogFieldValues v = logic.fill();
        v.texts[display_field::gain] = "2.2";
        v.texts[display_field::layers] = "1-3";
        for (int i = 0; i < 7; ++i) {
            v.checks[display_field::map_ids[i]] = false; // none checked: unchanged
        }
        return logic.ok(v);
    };
    handle_command(app, platform, 32963);
    // The gain passes through a float: 2.2f widened to double is about 2.20000005, which
    // EXPECT_DOUBLE_EQ does not accept as equal to 2.2.
    EXPECT_DOUBLE_EQ(app.view.gain, static_cast<double>(2.2f)) << "through single precision";
    EXPECT_EQ(app.view.visible_layers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(app.view.seismic_colour_map, SeismicColourMap::red_white_black);
    EXPECT_EQ(app.view.segy_format, SegyFormat::ieee);
}

// A gain or cutoff that is not one number, or a gain that is not above 0, is refused with the
// field's name: OK keeps the dialog open, Apply applies nothing, and the view keeps its values.
TEST_F(ShellTest, DisplayDialogRefusesGainAndCutoffThatAreNotNumbers) {
    start();
    // The row "1e60" fits a double but exceeds the largest float, about 3.4e38, so it is refused
    // as not finite. An empty cutoff is refused as well, unlike an empty layer list, which leaves
    // the setting alone.
    const struct {
        int id;
        const char* text;
        const char* message;
    } cases[] = {
        {display_field::gain, "abc", "\"Amplitude Gain\": \"abc\" is not a number."},
        {display_field::gain, "1,5",
         "\"Amplitude Gain\": \"1,5\" is not a number (write the decimal separator as a point"},
        {display_field::gain, "0", "\"Amplitude Gain\": \"0\" is refused: the gain must be a number above 0."},
        {display_field::gain, "1e60", "\"Amplitude Gain\": \"1e60\" is not a finite number."},
        {display_field::stack_cutoff, "", "\"Stack display cutoff (ms)\": \"\" is not a number."},
        {display_field::stack_cutoff, "2000ms", "\"Stack display cutoff (ms)\": \"2000ms\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // One started application serves all rows, so the messages must be emptied for the count
        // of two to hold per row. The view needs no reset, as each refusal leaves it unchanged.
        platform.messages.clear();
        // Starts as true so that a script that did not run fails the check below.
        bool ok_result = true;
        platform.dialog_script = [&](DialogId, DialogLogic& logic) {
            DialogFieldValues v = logic.fill();
            v.texts[c.id] = c.text;
            // A valid change beside the bad text: a refusal must hold back the whole dialog, not
            // just the field at fault.
            v.checks[display_field::dem_overlay] = true;
            logic.apply(v);
            ok_result = logic.ok(v);
            logic.cancel();
            return false;
        };
        handle_command(app, platform, 32963);
        EXPECT_FALSE(ok_result);
        ASSERT_EQ(platform.messages.size(), 2u) << "Apply and OK each say why";
        // Position 0 means the message begins with the expected text, so a row may stop before the
        // end of a longer message.
        EXPECT_EQ(platform.messages[0].text.find(c.message), 0u) << platform.messages[0].text;
        EXPECT_DOUBLE_EQ(app.view.gain, 1.0);
        EXPECT_DOUBLE_EQ(app.view.stack_cutoff_ms, 2500.0);
        EXPECT_FALSE(app.view.dem_overlay) << "nothing of a refused Apply is applied";
    }
}

// A hand-edited parameter file with a value the programs refuse: the dialog shows the file's text
// for that field, OK refuses it until it is mended, and a run is not started.
TEST_F(ShellTest, UnusableFileValueIsShownInTheDialogAndStopsARun) {
    // Written before start(), which reads the file and records the problem. Two values are
    // unusable, and the start-up text begins with DZ, the earlier one.
    dir.write("seismicprocessing/seisparams.txt",
              "# Seismic Parameters Configuration\nDX = 15.00\nDZ = abc\npad_vel = 0\n");
    start();
    EXPECT_EQ(app.startup_problem.find("./seismicprocessing/seisparams.txt: DZ = abc is refused: DZ must be a number"),
              0u)
        << app.startup_problem;
    DialogFieldValues shown;
    // Sets up the script without running it; the dialog opens with the command further down. It
    // first presses OK on the fields as shown, which must fail, then corrects both bad texts and
    // presses OK again in the same dialog.
    platform.dialog_script = [&](DialogId, DialogLogic& logic) {
        shown = logic.fill();
        EXPECT_FALSE(logic.ok(shown));
        DialogFieldValues mended = shown;
        mended.texts[parameters_field::dz] = "15";
        mended.texts[parameters_field::pad_vel] = "1500";
        return logic.ok(mended);
    };
    // The run is tried while the file is still bad. It must stop before starting any process and
    // leave one message, which is why the dialog's own refusal is found at index 1 later.
    const PipelineResult refused = run_processing_pipeline(app, platform);
    EXPECT_EQ(refused, PipelineResult::params_refused);
    EXPECT_TRUE(platform.started.empty());
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("seisparams.txt: DZ = abc"), std::string::npos);

    handle_command(app, platform, 32950);
    EXPECT_EQ(shown.texts[parameters_field::dz], "abc");
    EXPECT_EQ(shown.texts[parameters_field::pad_vel], "0");
    EXPECT_EQ(shown.texts[parameters_field::dx], "15") << "usable values as the dialog writes them";
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_NE(platform.messages[1].text.find("\"Vertical Depth Step dz (m)\": \"abc\" is not a number"),
              std::string::npos);
    // The successful OK clears the recorded problem and rewrites the file, so checking it afresh
    // finds nothing.
    EXPECT_TRUE(app.startup_problem.empty());
    EXPECT_EQ(check_parameter_file(kSeismicParametersPath), "");
}

// What the start-up check names for each kind of unusable line, and what it lets through.
TEST(ParameterFileCheck, NamesTheFileTheKeyAndTheText) {
    TempWorkDir dir;
    // An empty problem means the file must pass. Other rows stop at the opening bracket, leaving
    // the rest of the message open. Limits appear in general number format, hence 1e+06 for nt.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"DZ = -3\n", "DZ = -3 is refused: DZ must be a number from 0.001 to 100000 m ("},
        {"DX = 12,5\n", "DX = 12,5 is refused: DX must be a number from 0.001 to 100000 m ("},
        {"nt = 0\n", "nt = 0 is refused: nt must be a whole number from 1 to 1e+06 ("},
        {"f0 = inf\n", "f0 = inf is refused: f0 must be a number from 0.01 to 10000 Hz ("},
        {"DX = 0\nDX = 10\n", ""},         // the last line of a key counts
        {"# DX = 0\nadd_noise = 7\n", ""}, // comments and flags pass
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("seisparams.txt");
        dir.write("seisparams.txt", c.text);
        const std::string problem = check_parameter_file(path);
        // Passing rows need their own comparison: an accepted file gives an empty string without
        // the path, so the prefix search in the other branch could not match.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.text;
        } else {
            EXPECT_EQ(problem.find(path + ": " + c.problem), 0u) << problem;
        }
    }
}

TEST(DialogLayouts, ControlIdsAndLabels) {
    // Counts edit controls alone, so a new text field in the dialog has to be added to this sum,
    // while check boxes and labels do not affect it.
    int edits = 0;
    for (const DialogControl& c : parameters_dialog_layout().controls) {
        if (c.kind == DialogControl::Kind::edit) {
            ++edits;
        }
    }
    EXPECT_EQ(edits, 22) << "15 of the migration route, model_n_ref, 6 of the PSF imaging";
    EXPECT_EQ(display_dialog_layout().title, "Colour Map, SEGY and DEM Overlay Dialog");
    EXPECT_EQ(parameters_dialog_layout().controls.back().label, "Cancel");
}

// The velocity error's dB shown with the RMS error it means; a file without a value of its own
// starts the dialog at a realistic error, one with a large error is warned about.
TEST_F(ShellTest, VelocityErrorShownAsRmsPercentWithARealisticStart) {
    // The percentage is 100 * 10^(-dB / 20): 20 dB gives 10, 26 dB gives 5.01 and 6 dB gives 50.1,
    // so a smaller dB means a larger error. The first row has no noise_db line, and the dialog
    // then starts at 26.
    const struct {
        const char* file_line; // the parameter file's noise_db line, "" none
        const char* shown_db;
        const char* shown_rms;
    } cases[] = {
        {"", "26", "5.01 % RMS of the velocity"},
        {"noise_db = 6.00\n", "6", "50.1 % RMS of the velocity: above 25 % the reflectors fade"},
        {"noise_db = 20.00\n", "20", "10 % RMS of the velocity"},
    };
    for (const auto& c : cases) {
        // The file is replaced and start() called again for each row, because the value has to
        // arrive by way of loading the file.
        dir.write("seismicprocessing/seisparams.txt",
                  std::string("# Seismic Parameters Configuration\nDX = 15.00\nDZ = 15.00\n") + c.file_line);
        start();
        DialogFieldValues shown;
        platform.dialog_script = [&](DialogId, DialogLogic& logic) {
            shown = logic.fill();
            logic.cancel();
            return false;
        };
        handle_command(app, platform, 32950);
        EXPECT_EQ(shown.texts[parameters_field::noise_db], c.shown_db) << c.file_line;
        EXPECT_EQ(shown.texts[parameters_field::velocity_error_rms], c.shown_rms) << c.file_line;
    }
    EXPECT_EQ(velocity_error_rms_text("abc"), "");
    // 12.1 dB lies just under the 25 % limit and gives no warning. The warning text rounds more
    // coarsely than the dialog field: 50 % against 50.1 % for the same 6 dB.
    EXPECT_EQ(velocity_error_warning(12.1), "") << "24.8 %";
    EXPECT_EQ(velocity_error_warning(6.0).find("Velocity error: 6 dB is an RMS error of 50 % of the velocity"), 0u);
}
