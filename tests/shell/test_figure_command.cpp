// Save Figure against the recording platform (the proposal, the chosen size, the file written,
// the failures shown), the display dialog's style, scale and SEG-Y layout choices, and the SEG-Y
// layout and description a run passes to the export.
#include <cairo.h>

#include <filesystem>

#include "shell_fixture.h"
#include "viewer/shell/dialogs.h"

using namespace tessik;

namespace {

// Builds the answer that the recording platform's figure dialog gives. With mm left false the size
// counts pixels, so 640 x 400 comes out as a PNG of 640 x 400 pixels; the resolution is passed
// explicitly in just one failure case below.
FigureFileChoice choice(const std::string& path, double width, double height, bool mm = false, double dpi = 300.0) {
    FigureFileChoice c;
    c.path = path;
    c.width = width;
    c.height = height;
    c.millimetres = mm;
    c.resolution = dpi;
    return c;
}

// Reads the size back through cairo's own PNG decoder. Both values stay -1 when the file is
// missing or is no PNG, so a failed save shows up as a size mismatch in the caller and not as a
// leftover size from an earlier call.
void png_size(const std::string& path, int& width, int& height) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    width = height = -1;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        width = cairo_image_surface_get_width(image);
        height = cairo_image_surface_get_height(image);
    }
    // Cairo returns an error surface here, not null, when the file can't be read, so this call is
    // valid on both paths.
    cairo_surface_destroy(image);
}

// The same migration stage as the pipeline tests: a 3 x 4 result set.
const char* const kWritesResults =
    "cd seismicprocessing || exit 9\n"
    "for g in migrated_image:migrated stack:stack velocity_crop:velocity_crop velocity_smoothed:velocity_smoothed; do\n"
    "  printf '3 4\\n' > ${g#*:}_dim.txt\n"
    "  head -c 48 /dev/zero > ${g%:*}.bin\n"
    "done\n"
    "exit 0\n";

} // namespace

// Runs four saves through one app, and their order matters: the second dialog is expected to
// propose what was answered to the first, and figure_proposals is indexed by dialog.
TEST_F(ShellTest, SaveFigureWritesTheChosenFileAtTheChosenSize) {
    start();
    platform.figure_answer = choice(dir.file("structure.png"), 640, 400);
    handle_command(app, platform, cmd::save_figure);
    ASSERT_EQ(platform.figure_proposals.size(), 1u);
    // No figure has been saved yet, so the dialog starts from the default name and the default
    // width of 1600.
    EXPECT_EQ(platform.figure_proposals[0].path, "figure.png");
    EXPECT_DOUBLE_EQ(platform.figure_proposals[0].width, 1600.0);
    // The recorded call holds the title, the proposed name, the three patterns joined by
    // semicolons and then the same patterns one by one.
    EXPECT_TRUE(platform.called("save_figure_dialog Save Figure figure.png *.png;*.svg;*.pdf *.png *.svg *.pdf"));
    EXPECT_TRUE(platform.messages.empty());
    int w = 0, h = 0;
    png_size(dir.file("structure.png"), w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);

    // The next dialog proposes the last choice; a name without an extension becomes a PNG; a PDF
    // sized in millimetres.
    platform.figure_answer = choice(dir.file("plain"), 500, 300);
    handle_command(app, platform, cmd::save_figure);
    // Index 1 is the second dialog. It carries the path and the width 640 answered to the first
    // one, not the 500 that is being answered now.
    EXPECT_EQ(platform.figure_proposals[1].path, dir.file("structure.png"));
    EXPECT_DOUBLE_EQ(platform.figure_proposals[1].width, 640.0);
    png_size(dir.file("plain.png"), w, h);
    EXPECT_EQ(w, 500);
    platform.figure_answer = choice(dir.file("structure.pdf"), 160, 100, true);
    handle_command(app, platform, cmd::save_figure);
    // A PDF file begins with these five characters, which shows that the extension chose the
    // format.
    EXPECT_EQ(dir.read("structure.pdf").substr(0, 5), "%PDF-");
    EXPECT_TRUE(platform.messages.empty());

    // Cancel writes nothing and says nothing.
    platform.figure_answer.reset();
    // With the optional empty, the dialog returns no choice, which the command has to take as a
    // cancel and not as a failure.
    handle_command(app, platform, cmd::save_figure);
    EXPECT_TRUE(platform.messages.empty());
}

// Sends one bad save after another through the same app. The file kept.png is the target of three
// of the cases, so a command that opened its target before checking size, resolution or results
// would empty it and fail the last check of the loop.
TEST_F(ShellTest, SaveFigureFailuresAreShownAndKeepAnEarlierFile) {
    start();
    dir.write("kept.png", "earlier figure");
    const struct {
        const char* name;
        FigureFileChoice answer;
        bool stale_seismic;  // a seismic display whose results are stale
        const char* message; // part of the message shown
    } cases[] = {
        {"folder missing", choice(dir.file("no/such/dir/f.png"), 640, 400), false, "no/such/dir/f.png"},
        {"unknown extension", choice(dir.file("f.jpg"), 640, 400), false, ".png, .svg or .pdf"},
        {"size not usable", choice(dir.file("kept.png"), 0, 400), false, "not usable"},
        {"resolution not usable", choice(dir.file("kept.png"), 100, 60, true, 5), false, "resolution"},
        // Said before the dialog asks for a name, with what to do.
        {"stale results", choice(dir.file("kept.png"), 640, 400), true,
         "No figure can be saved now: the seismic results are not current: run the processing pipeline (Ctrl+R)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform.messages.clear();
        // The app is shared by the cases, so display type and request flag are set again in both
        // directions. results_valid is false throughout, yet the structural cases must still fail
        // for their own reason: stale results block a seismic display, not the structural one.
        app.view.display_type = c.stale_seismic ? DisplayType::migrated : DisplayType::structural;
        app.view.seismic_view_requested = c.stale_seismic;
        app.view.results_valid = false;
        platform.figure_answer = c.answer;
        handle_command(app, platform, cmd::save_figure);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].caption, "Save Figure");
        // Stale results are a state the user can put right by running the pipeline, so they come
        // as a warning; a save that was tried and failed comes as an error.
        EXPECT_EQ(platform.messages[0].icon, c.stale_seismic ? MessageIcon::warning : MessageIcon::error);
        EXPECT_NE(platform.messages[0].text.find(c.message), std::string::npos) << platform.messages[0].text;
        EXPECT_EQ(dir.read("kept.png"), "earlier figure");
    }
}

// Looks the command up in the menu table and in the accelerator table. Both flags start false, so
// a missing entry fails the test just as a wrong one does.
TEST(SaveFigureCommand, FileMenuItemAndCtrlS) {
    bool in_file_menu = false;
    for (const MenuItem& m : main_menu_items()) {
        if (m.id == cmd::save_figure) {
            in_file_menu = m.parent == menu::file && m.label == "Save Figure..." && m.accel_text == "Ctrl+S";
        }
    }
    EXPECT_TRUE(in_file_menu);
    bool bound = false;
    for (const AcceleratorBinding& a : accelerator_bindings()) {
        if (a.command == cmd::save_figure) {
            // The key name is the lower-case letter and Shift is a flag of its own, so
            // Ctrl+Shift+S would not pass.
            bound = a.accel.key == "s" && a.accel.ctrl && !a.accel.shift && !a.accel.alt;
        }
    }
    EXPECT_TRUE(bound);
}

// Takes a view through the dialog and back: fill gives the field values, check accepts them, read
// stores them in a view, and filling from that view must give the same checks again.
TEST(DisplayDialogChoices, ShownAndReadBack) {
    ViewState view;
    DialogFieldValues v = fill_display_dialog(view, nullptr);
    EXPECT_TRUE(v.checks.at(display_field::trace_style_ids[0])) << "colour density by default";
    EXPECT_TRUE(v.checks.at(display_field::plot_scale_ids[0])) << "fitted by default";
    EXPECT_TRUE(v.checks.at(display_field::segy_layout_ids[0])) << "the specified layout by default";
    EXPECT_FALSE(v.checks.at(display_field::lobes_in_map_colour));
    EXPECT_EQ(check_display_dialog(v), "");

    // The order has to match trace_style_ids, because button i is expected to select styles[i].
    const TraceStyle styles[] = {TraceStyle::colour_density, TraceStyle::wiggle, TraceStyle::variable_area,
                                 TraceStyle::colour_wiggle};
    // Varies the choices together so that four rounds reach each option. Round 3, for example,
    // sets colour wiggle, true scale (3 is odd), the standard layout (3 >= 2) and no lobes in map
    // colour. v is reused, so both the chosen and the unchosen buttons of a group are written in
    // each round.
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            v.checks[display_field::trace_style_ids[k]] = k == i;
        }
        v.checks[display_field::plot_scale_ids[0]] = i % 2 == 0;
        v.checks[display_field::plot_scale_ids[1]] = i % 2 == 1;
        v.checks[display_field::segy_layout_ids[0]] = i < 2;
        v.checks[display_field::segy_layout_ids[1]] = i >= 2;
        v.checks[display_field::lobes_in_map_colour] = i == 2;
        EXPECT_EQ(check_display_dialog(v), "");
        // A new view in each round starts from the defaults, so a value that was not read can't
        // pass as one left over from the round before.
        ViewState read;
        read_display_dialog(v, read);
        EXPECT_EQ(read.trace_style, styles[i]);
        EXPECT_EQ(read.plot_scale_mode, i % 2 ? PlotScaleMode::true_scale : PlotScaleMode::fitted);
        EXPECT_EQ(read.segy_layout, i >= 2 ? SegyLayout::standard : SegyLayout::specified);
        EXPECT_EQ(read.lobes_in_map_colour, i == 2);
        EXPECT_EQ(fill_display_dialog(read, nullptr).checks, v.checks) << "shown as read";
    }
}

// Breaks one group at a time while the others keep their valid defaults, so the message must name
// exactly the group that was broken.
TEST(DisplayDialogChoices, NoneOrTwoOfAChoiceAreRefused) {
    const struct {
        const int* ids;
        int count;
        const char* name;
    } groups[] = {
        {display_field::segy_layout_ids, 2, "SEGY Header Layout"},
        {display_field::trace_style_ids, 4, "Stack and Depth-Migrated Display Style"},
        {display_field::plot_scale_ids, 2, "Plot Scale"},
    };
    for (const auto& g : groups) {
        for (bool two : {false, true}) {
            DialogFieldValues v = fill_display_dialog(ViewState{}, nullptr);
            for (int k = 0; k < g.count; ++k) {
                // With two false all the buttons go off; with two true the first two go on, which
                // in a group of two means both.
                v.checks[g.ids[k]] = two && k < 2;
            }
            EXPECT_EQ(check_display_dialog(v), std::string("Choose one option of \"") + g.name + "\".");
        }
        // A dialog without the choice's buttons keeps the value.
        DialogFieldValues v = fill_display_dialog(ViewState{}, nullptr);
        for (int k = 0; k < g.count; ++k) {
            // Erasing the key differs from setting it to false: a group with all its buttons false
            // is refused, while an absent group passes the check and leaves the view's value
            // alone.
            v.checks.erase(g.ids[k]);
        }
        EXPECT_EQ(check_display_dialog(v), "");
        ViewState view;
        // These three values all differ from the defaults, so a reader that reset a missing group
        // would be noticed.
        view.trace_style = TraceStyle::wiggle;
        view.segy_layout = SegyLayout::standard;
        view.plot_scale_mode = PlotScaleMode::true_scale;
        read_display_dialog(v, view);
        // Compares the array addresses to find which field belongs to the group under test.
        const bool kept = g.ids == display_field::segy_layout_ids   ? view.segy_layout == SegyLayout::standard
                          : g.ids == display_field::trace_style_ids ? view.trace_style == TraceStyle::wiggle
                                                                    : view.plot_scale_mode == PlotScaleMode::true_scale;
        EXPECT_TRUE(kept) << g.name;
    }
}

TEST_F(ShellTest, DisplayDialogRefusalKeepsTheViewAndCancelRestoresTheStyle) {
    start();
    // Starts true so that the later check for false also proves that the script ran and that OK
    // was refused.
    bool accepted = true;
    // The script plays the user inside the dialog call, and its locals are captured by reference,
    // so they must live until handle_command returns.
    platform.dialog_script = [&](DialogId, DialogLogic& logic) {
        DialogFieldValues v = logic.fill();
        v.texts[display_field::gain] = "2.5";
        v.checks[display_field::trace_style_ids[1]] = true; // colour density stays on too
        accepted = logic.ok(v);
        logic.apply(v);
        logic.cancel();
        return false;
    };
    handle_command(app, platform, cmd::display_dialog);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(platform.messages.size(), 2u) << "OK and Apply both refused";
    EXPECT_EQ(platform.messages[0].caption, "Colour Map, SEGY and DEM Overlay Dialog");
    // The refusal covers the whole dialog: the gain of 2.5 typed beside the double choice is not
    // stored either.
    EXPECT_DOUBLE_EQ(app.view.gain, 1.0);
    EXPECT_EQ(app.view.trace_style, TraceStyle::colour_density);

    // Apply of a wiggle display at true scale, then Cancel: both return to what opening showed.
    platform.messages.clear();
    platform.dialog_script = [](DialogId, DialogLogic& logic) {
        DialogFieldValues v = logic.fill();
        for (int k = 0; k < 4; ++k) {
            // Leaves button 1, the wiggle style, as the single choice, so that this time the check
            // passes and Apply takes effect.
            v.checks[display_field::trace_style_ids[k]] = k == 1;
        }
        v.checks[display_field::plot_scale_ids[0]] = false;
        v.checks[display_field::plot_scale_ids[1]] = true;
        logic.apply(v);
        logic.cancel();
        return false;
    };
    handle_command(app, platform, cmd::display_dialog);
    EXPECT_TRUE(platform.messages.empty());
    // Without this check the two below would also pass if Apply had done nothing, since Cancel
    // ends at the same default values.
    EXPECT_TRUE(platform.called("invalidate 1")) << "the applied style was painted";
    EXPECT_EQ(app.view.trace_style, TraceStyle::colour_density);
    EXPECT_EQ(app.view.plot_scale_mode, PlotScaleMode::fitted);
}

TEST_F(ShellTest, RunWritesTheChosenSegyLayout) {
    start();
    write_stage("rastermodel", "exit 0\n");
    // The stage script writes four zero-filled grids: 3 x 4 samples of 4 bytes make the 48 bytes
    // of each .bin file, and the text before and after the colon names the grid and its dimension
    // file.
    write_stage("depthmig", kWritesResults);
    // Byte 3501 (1-based) of a file holds the high byte of the revision: 1 in the standard layout.
    for (SegyLayout layout : {SegyLayout::specified, SegyLayout::standard}) {
        app.view.segy_layout = layout;
        ASSERT_EQ(run_processing_pipeline(app, platform), PipelineResult::completed);
        const std::string file = dir.read("Segyoutput/tessik_migrated.segy");
        // A SEG-Y file opens with a 3200-byte textual and a 400-byte binary header, so more than
        // 3600 bytes means that trace data follows. The assertion also keeps the index 3500 below
        // in range.
        ASSERT_GT(file.size(), 3600u);
        EXPECT_EQ(static_cast<unsigned char>(file[3500]), layout == SegyLayout::standard ? 1u : 0u);
        // The standard layout's textual header is EBCDIC ("C" is 0xC3), the specified one ASCII.
        const unsigned first_byte = layout == SegyLayout::standard ? 0xC3u : static_cast<unsigned>('C');
        // The cast matters where char is signed: there 0xC3 would read as -61 and never equal the
        // unsigned value.
        EXPECT_EQ(static_cast<unsigned char>(file[0]), first_byte);
    }
}

TEST_F(ShellTest, SegyDescriptionNamesTheRunsModelAndIncrement) {
    start();
    SegyDescription about = run_segy_description(app);
    EXPECT_EQ(about.model, "./seismicprocessing/modelresults263.txt");
    EXPECT_EQ(about.increment, 263);
    // An increment is read from a name of the form modelresults, digits, .txt and nothing else:
    // modelresults120.txt gives 120, while a letter after the digits, no digits or a further
    // suffix gives -1.
    const struct {
        const char* path;
        int increment;
    } user_files[] = {
        {"/data/run1/modelresults120.txt", 120}, {"modelresults7.txt", 7},       {"/data/run1/final.txt", -1},
        {"/data/modelresults12b.txt", -1},       {"/data/modelresults.txt", -1}, {"/data/modelresults12.txt.bak", -1},
    };
    // This flag makes the description name the user's model in place of the default one with
    // increment 263.
    app.view.user_model_loaded = true;
    for (const auto& u : user_files) {
        app.user_model_path = u.path;
        about = run_segy_description(app);
        // The path is passed on unchanged, even when no increment can be read from it.
        EXPECT_EQ(about.model, u.path);
        EXPECT_EQ(about.increment, u.increment) << u.path;
    }
}

TEST_F(ShellTest, TrueScalePlotIsThePointerInputsPlot) {
    start();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1400, 800);
    cairo_t* cr = cairo_create(surface);
    // Painting stores the plot rectangle in the view, and the pointer functions test against that
    // rectangle. This is why the test paints again after the scale mode changes, before it asks
    // for a menu.
    paint(app, cr, 1400, 800);
    EXPECT_EQ(app.view.plot_height, 700) << "fitted";
    // Lies 300 pixels below the plot's top: inside the fitted plot of 700, but below the
    // true-scale one, which is under 200 high.
    const int below_true_scale = app.view.plot_top + 300;
    EXPECT_TRUE(context_menu_request(app, 300, below_true_scale).has_value());
    app.view.plot_scale_mode = PlotScaleMode::true_scale;
    paint(app, cr, 1400, 800);
    EXPECT_EQ(app.view.plot_width, 1120);
    // At one scale for both axes, 1120 pixels for 1500 m give about 0.75 pixels per metre, so 140
    // m take roughly 105 pixels.
    EXPECT_LT(app.view.plot_height, 200) << "a section some 1500 m wide and 140 m high";
    EXPECT_FALSE(context_menu_request(app, 300, below_true_scale).has_value()) << "outside the plot now";
    EXPECT_TRUE(context_menu_request(app, 300, app.view.plot_top + 10).has_value());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// With a result file missing, Save Figure names the file and asks for no name.
TEST_F(ShellTest, SaveFigureNamesAMissingResultBeforeAskingForAName) {
    // The view claims current results, so the command gets past the stale-results refusal and must
    // find out from the files themselves.
    start();
    app.view.display_type = DisplayType::migrated;
    app.view.seismic_view_requested = true;
    app.view.results_valid = true; // but no result files in the working directory
    platform.figure_answer = choice(dir.file("f.png"), 640, 400);
    handle_command(app, platform, cmd::save_figure);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("migrated"), std::string::npos) << platform.messages[0].text;
    EXPECT_NE(platform.messages[0].text.find("is missing or short"), std::string::npos) << platform.messages[0].text;
    EXPECT_TRUE(platform.figure_proposals.empty()) << "no dialog";
    EXPECT_FALSE(std::filesystem::exists(dir.file("f.png")));
}
