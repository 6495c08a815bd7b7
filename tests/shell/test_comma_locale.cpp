// Texts the viewer writes and shows keep "." as the decimal point under a locale that uses a comma.
#include "shell_fixture.h"
#include "tests/support/file_test_support.h"
#include "exports/parameter_summary.h"
#include "viewer/shell/dialogs.h"
#include "viewer/shell/readouts.h"

using namespace tessik;

// Formats and parses numbers in the parameter summary, the parameters dialog, the status line and
// the layer table while a comma locale is active, expecting a point each time. Start-up comes
// before the locale changes, and the edit of the layer table comes last because it replaces the
// 2200.00 checked earlier.
TEST_F(ShellTest, WritersAndReadoutsKeepThePointUnderACommaLocale) {
    start();
    CommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no comma locale can be built here";
    }

    SummarySettings settings;
    settings.mean_radius = 12.5;
    const std::string summary = format_parameter_summary(app.params, settings, app.layers);
    EXPECT_NE(summary.find("Sampling Interval (DT):      0.0040 s\n"), std::string::npos);
    EXPECT_NE(summary.find("Average DEM radius (m):      12.50\n"), std::string::npos);

    ParametersDialogState state;
    state.params.DX = 12.5;
    EXPECT_EQ(fill_parameters_dialog(state).texts.at(parameters_field::dx), "12.5");
    // Starts from the filled values, so dz is the only text that differs from the state.
    DialogFieldValues values = fill_parameters_dialog(state);
    values.texts[parameters_field::dz] = "7.25";
    EXPECT_EQ(read_parameters_dialog(values, state), "");
    EXPECT_DOUBLE_EQ(state.params.DZ, 7.25) << "typed texts read with the point too";

    EXPECT_EQ(layer_cell_text(app.layers, 0, 1), "2200.00");
    app.view.display_type = DisplayType::structural;
    const ReadoutInputs in{app.view, app.params, app.limits, app.model};
    EXPECT_EQ(compute_status_texts(app.files, in, 140, 60)[0], "X: 0.0 m  |  Depth: 0.0 m  |  Zoom: 1.00x");

    layer_table_start_edit(app, 0, 1, nullptr);
    layer_table_commit(app, platform, "2450.5");
    // The first 18 characters are exactly the first row with its tabs and line end, so the edited
    // 2450.50 is checked along with its untouched neighbour.
    EXPECT_EQ(dir.read("seismicprocessing/implayers.txt").substr(0, 18), "1\t2450.50\t2100.00\n");
}
