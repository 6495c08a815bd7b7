// The table of remembered view settings: every row round-trips, bad values are refused one by one
// and keep the field, unknown keys are skipped.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/file_test_support.h"
#include "viewer/shell/view_settings.h"

using namespace tessik;

namespace {

// Looks a text up by key alone, ignoring its group, and returns the first match. A missing key
// gives "(none)", so the comparison in the test fails with a readable value.
std::string value_of(const std::vector<SettingText>& texts, const std::string& key) {
    for (const SettingText& t : texts) {
        if (t.key == key) {
            return t.value;
        }
    }
    return "(none)";
}

// A view whose settings move away from their defaults, so that a field lost on the way out or back
// shows up. For example, overlay_alpha is 64 here where a fresh ViewState has 155, and
// length_scale is 0.001 where it has 1.0.
ViewState changed_view() {
    ViewState v;
    v.seismic_colour_map = SeismicColourMap::turbo;
    v.dem_colour_scheme = DemColourScheme::yellow_rose_coral_blue;
    // Widening 2.2f gives about 2.2000000477, not the double nearest 2.2. Writing it as "2.2"
    // would therefore read back as a different number, which makes this value a test of the
    // written precision.
    v.gain = static_cast<double>(2.2f); // the display dialog stores gains through single precision
    v.dem_overlay = true;
    v.overlay_alpha = 64;
    v.segy_format = SegyFormat::ibm;
    v.segy_layout = SegyLayout::standard;
    v.trace_style = TraceStyle::variable_area;
    v.lobes_in_map_colour = true;
    v.plot_scale_mode = PlotScaleMode::true_scale;
    v.particle_import.layer_column = "matId";
    v.particle_import.plane = SectionPlane::yz;
    v.particle_import.length_scale = 0.001;
    v.particle_import.flip_vertical = true;
    return v;
}

} // namespace

TEST(ViewSettings, EveryRowRoundTripsThroughItsText) {
    const ViewState v = changed_view();
    // The negative x checks that a sign survives the round trip.
    const WindowPlace w{-20, 35, 1024, 700};
    const std::vector<SettingText> texts = settings_to_texts(v, w);
    // One text per table row holds only because this window place is known; for an unknown place
    // the window rows are left out.
    EXPECT_EQ(texts.size(), view_setting_rows().size());
    std::set<std::string> keys;
    for (const SettingText& t : texts) {
        // insert().second is false for a repeated entry. Group and key are joined because a key
        // needs to be unique only within its group.
        EXPECT_TRUE(keys.insert(t.group + "/" + t.key).second) << t.key;
    }
    EXPECT_EQ(value_of(texts, "segy_sample_format"), "ibm");
    EXPECT_EQ(value_of(texts, "dem_overlay"), "true");
    EXPECT_EQ(value_of(texts, "segy_layout"), "standard");
    EXPECT_EQ(value_of(texts, "trace_style"), "variable_area");
    EXPECT_EQ(value_of(texts, "plot_scale"), "true_scale");
    EXPECT_EQ(value_of(texts, "x"), "-20");
    EXPECT_EQ(value_of(texts, "particle_layer_column"), "matId");
    EXPECT_EQ(value_of(texts, "particle_plane"), "yz");
    EXPECT_EQ(value_of(texts, "particle_length_scale"), "0.001");
    EXPECT_EQ(value_of(texts, "particle_flip_vertical"), "true");

    // Both targets start from defaults, so the changed values found below can only have come from
    // the texts.
    ViewState back;
    WindowPlace place;
    EXPECT_TRUE(settings_from_texts(texts, back, place).empty());
    EXPECT_EQ(back.seismic_colour_map, SeismicColourMap::turbo);
    EXPECT_EQ(back.dem_colour_scheme, DemColourScheme::yellow_rose_coral_blue);
    // Exact equality is intended: EXPECT_DOUBLE_EQ would accept a neighbouring double and hide a
    // lost last digit.
    EXPECT_EQ(back.gain, v.gain) << "the gain comes back bit for bit";
    EXPECT_TRUE(back.dem_overlay);
    EXPECT_EQ(back.overlay_alpha, 64);
    EXPECT_EQ(back.segy_format, SegyFormat::ibm);
    EXPECT_EQ(back.segy_layout, SegyLayout::standard);
    EXPECT_EQ(back.trace_style, TraceStyle::variable_area);
    EXPECT_TRUE(back.lobes_in_map_colour);
    EXPECT_EQ(back.plot_scale_mode, PlotScaleMode::true_scale);
    EXPECT_EQ(back.particle_import.layer_column, "matId");
    EXPECT_EQ(back.particle_import.plane, SectionPlane::yz);
    EXPECT_EQ(back.particle_import.length_scale, 0.001);
    EXPECT_TRUE(back.particle_import.flip_vertical);
    EXPECT_EQ(place.x, -20);
    EXPECT_EQ(place.y, 35);
    EXPECT_EQ(place.width, 1024);
    EXPECT_EQ(place.height, 700);
    // Writing the restored state again and comparing it text by text also covers rows that have no
    // check of their own above.
    EXPECT_EQ(settings_to_texts(back, place).size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(settings_to_texts(back, place)[i].value, texts[i].value);
    }
    EXPECT_EQ(value_of(settings_to_texts(ViewState{}, w), "gain"), "1") << "the shortest text that reads back";
}

TEST(ViewSettings, BadValuesAreRefusedOneByOneAndKeepTheField) {
    // Each row is refused for its own reason. "2x" and "12 " start with a valid number but have
    // characters left over, "inf" is above zero yet not finite, "1,5" uses a decimal comma, and
    // the twenty-digit height does not fit even an unsigned 64-bit integer. Names must match
    // exactly, so "IEEE" and "mat Id" fail too.
    const struct {
        const char* group;
        const char* key;
        const char* value;
    } bad[] = {
        {"view", "seismic_colour_map", "7"},
        {"view", "seismic_colour_map", "-1"},
        {"view", "seismic_colour_map", "2x"},
        {"view", "seismic_colour_map", ""},
        {"view", "dem_colour_scheme", "1.5"},
        {"view", "gain", "0"},
        {"view", "gain", "-2"},
        {"view", "gain", "abc"},
        {"view", "gain", "nan"},
        {"view", "gain", "inf"},
        {"view", "gain", "1,5"},
        {"view", "dem_overlay", "yes"},
        {"view", "overlay_alpha", "256"},
        {"view", "segy_sample_format", "5"},
        {"view", "segy_sample_format", "IEEE"},
        {"view", "segy_layout", "rev1"},
        {"view", "trace_style", "wiggles"},
        {"view", "plot_scale", "1"},
        {"view", "particle_layer_column", "mat Id"},
        {"view", "particle_plane", "zx"},
        {"view", "particle_length_scale", "0"},
        {"view", "particle_length_scale", "inf"},
        {"view", "particle_flip_vertical", "1"},
        {"window", "width", "99"},
        {"window", "height", "99999999999999999999"},
        {"window", "x", "12 "},
    };
    const ViewState defaults;
    for (const auto& b : bad) {
        // Fresh targets for each row, so a field changed by one bad value cannot be blamed on the
        // next.
        ViewState v;
        WindowPlace w;
        const std::vector<std::string> messages = settings_from_texts({{b.group, b.key, b.value}}, v, w);
        // An ASSERT, because messages[0] is read next and must exist. It ends the whole test at
        // the first row that gives no message or several.
        ASSERT_EQ(messages.size(), 1u) << b.key << " = " << b.value;
        EXPECT_NE(messages[0].find(b.key), std::string::npos) << messages[0];
        // The refused value has to appear in quotes, so even the empty colour map value is visible
        // in its message as "".
        EXPECT_NE(messages[0].find(std::string("\"") + b.value + "\""), std::string::npos) << messages[0];
        EXPECT_EQ(v.seismic_colour_map, defaults.seismic_colour_map) << b.key;
        EXPECT_EQ(v.dem_colour_scheme, defaults.dem_colour_scheme) << b.key;
        EXPECT_EQ(v.gain, defaults.gain) << b.key;
        EXPECT_EQ(v.dem_overlay, defaults.dem_overlay) << b.key;
        EXPECT_EQ(v.overlay_alpha, defaults.overlay_alpha) << b.key;
        EXPECT_EQ(v.segy_format, defaults.segy_format) << b.key;
        EXPECT_EQ(v.particle_import.layer_column, "") << b.key;
        EXPECT_EQ(v.particle_import.plane, SectionPlane::automatic) << b.key;
        EXPECT_EQ(v.particle_import.length_scale, 1.0) << b.key;
        EXPECT_FALSE(v.particle_import.flip_vertical) << b.key;
        // The place starts unknown and must stay so after a refused width or height.
        EXPECT_FALSE(w.known()) << b.key;
        EXPECT_EQ(w.x, 0) << b.key;
    }
}

TEST(ViewSettings, APartialFileKeepsTheGoodKeysAndSkipsUnknownOnes) {
    ViewState v;
    WindowPlace w;
    // Of these five texts, two are applied (gain and width), one is refused with a message
    // ("many"), and two are skipped silently: an unknown key and a known key in an unknown group.
    // That leaves exactly one message.
    const std::vector<std::string> messages = settings_from_texts({{"view", "gain", "2.5"},
                                                                   {"view", "overlay_alpha", "many"},
                                                                   {"view", "wiggle_colour", "blue"},
                                                                   {"other", "gain", "3"},
                                                                   {"window", "width", "800"}},
                                                                  v, w);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("overlay_alpha"), std::string::npos);
    // The text from group "other" comes later, so matching by key alone would leave 3 here.
    EXPECT_DOUBLE_EQ(v.gain, 2.5) << "a key of another group is not this one";
    // 155 is the default, kept because "many" was refused.
    EXPECT_EQ(v.overlay_alpha, 155);
    EXPECT_EQ(w.width, 800);
    EXPECT_FALSE(w.known()) << "a width without a height places nothing";
}

TEST(ViewSettings, AnUnknownWindowPlaceIsNotWritten) {
    // A default WindowPlace is not known, so the view rows are written but no window row.
    for (const SettingText& t : settings_to_texts(ViewState{}, WindowPlace{})) {
        EXPECT_NE(t.group, "window") << t.key;
    }
}

TEST(ViewSettings, TextsKeepThePointUnderACommaLocale) {
    // Must be constructed before the conversions below, and it restores the previous locale when
    // the test ends. Under it printf-style output would give "2,5", and strtod would stop at the
    // point in "1.5".
    CommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no comma locale can be built here";
    }
    ViewState v;
    v.gain = 2.5;
    EXPECT_EQ(value_of(settings_to_texts(v, WindowPlace{}), "gain"), "2.5");
    ViewState back;
    WindowPlace w;
    // Reading is tested from a literal rather than from the text written above, so matching comma
    // errors in writer and reader cannot cancel out.
    EXPECT_TRUE(settings_from_texts({{"view", "gain", "1.5"}}, back, w).empty());
    EXPECT_DOUBLE_EQ(back.gain, 1.5);
}
