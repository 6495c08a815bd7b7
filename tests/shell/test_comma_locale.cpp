// Texts the viewer writes and shows keep "." as the decimal point under a locale that uses a comma.
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "shell_fixture.h"
#include "viewer/export/parameter_summary.h"
#include "viewer/shell/dialogs.h"
#include "viewer/shell/readouts.h"

namespace {

// Builds a German locale into dir (with the system's locale sources) and switches to it.
bool enter_comma_locale(const TempWorkDir& dir) {
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE") || !std::filesystem::exists("/usr/bin/localedef"))
        return false;
    const std::string target = dir.file("locales");
    const std::string command = "/usr/bin/localedef -i de_DE -f UTF-8 " + target + "/de_DE.UTF-8 >/dev/null 2>&1";
    std::filesystem::create_directories(target);
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(target + "/de_DE.UTF-8")) return false;
    setenv("LOCPATH", target.c_str(), 1);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) return false;
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    return std::string(probe) == "1,5";
}

} // namespace

TEST_F(ShellTest, WritersAndReadoutsKeepThePointUnderACommaLocale) {
    start();
    if (!enter_comma_locale(dir)) GTEST_SKIP() << "no comma locale can be built here";

    SummarySettings settings;
    settings.mean_radius = 12.5;
    const std::string summary = format_parameter_summary(app.params, settings, app.layers);
    EXPECT_NE(summary.find("Sampling Interval (DT):      0.0040 s\n"), std::string::npos);
    EXPECT_NE(summary.find("Average DEM radius (m):      12.50\n"), std::string::npos);

    ParametersDialogState state;
    state.params.DX = 12.5;
    EXPECT_EQ(fill_parameters_dialog(state).texts.at(dlg171::dx), "12.5");
    DialogFieldValues values = fill_parameters_dialog(state);
    values.texts[dlg171::dz] = "7.25";
    EXPECT_EQ(read_parameters_dialog(values, state), "");
    EXPECT_DOUBLE_EQ(state.params.DZ, 7.25) << "typed texts read with the point too";

    EXPECT_EQ(layer_cell_text(app.layers, 0, 1), "2200.00");
    app.view.display_type = 1;
    const ReadoutInputs in{app.view, app.params, app.limits, app.model};
    EXPECT_EQ(compute_status_texts(app.files, in, 140, 60)[0], "X: 0.0 m  |  Depth: 0.0 m  |  Zoom: 1.00x");

    layer_table_start_edit(app, 0, 1, nullptr);
    layer_table_commit(app, platform, "2450.5");
    EXPECT_EQ(dir.read("seismicprocessing/implayers.txt").substr(0, 18), "1\t2450.50\t2100.00\n");
    std::setlocale(LC_ALL, "C");
}
