// The view settings file of the platform layer on GLib's key files (no display needed): where it
// lies, a round trip, a file that is not a key file, a folder that cannot be made.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "viewer/platform/settings_file.h"

using namespace tessik;

TEST(PlatformSettingsFile, LiesInTheUserConfigurationFolderGivenByTheEnvironment) {
    TempWorkDir dir(false);
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1), 0);
    // GLib reads the variable once, at the first question: this is the only test that asks.
    EXPECT_EQ(view_settings_path(), dir.path + "/tessikseis/view.ini");
}

TEST(PlatformSettingsFile, WrittenTextsReadBackInOrderAndTheFolderIsMade) {
    TempWorkDir dir(false);
    const std::string path = dir.file("made/tessikseis/view.ini");
    ViewState view;
    view.gain = 2.5;
    view.segy_format = SegyFormat::ibm;
    const std::vector<SettingText> texts = settings_to_texts(view, WindowPlace{10, 20, 800, 600});
    ASSERT_EQ(write_settings_file(path, texts), "");
    std::string error = "junk";
    const std::vector<SettingText> back = read_settings_file(path, error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(back.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back[i].group, texts[i].group);
        EXPECT_EQ(back[i].key, texts[i].key);
        EXPECT_EQ(back[i].value, texts[i].value);
    }
    // Saved through a temporary file that was renamed: nothing else is left in the folder.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("made/tessikseis"))) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(PlatformSettingsFile, MissingAndBrokenFiles) {
    TempWorkDir dir(false);
    std::string error = "junk";
    EXPECT_TRUE(read_settings_file(dir.file("none.ini"), error).empty());
    EXPECT_EQ(error, "") << "a missing file is a first start, not a fault";
    dir.write("broken.ini", "this is not a key file\n[view]\ngain=2\n");
    EXPECT_TRUE(read_settings_file(dir.file("broken.ini"), error).empty());
    EXPECT_NE(error, "");
    // A folder in the way of the file's folder.
    dir.write("blocked", "a file");
    EXPECT_NE(write_settings_file(dir.file("blocked/tessikseis/view.ini"), {{"view", "gain", "2"}}), "");
}

TEST(PlatformSettingsFile, StoreRewritesOnlyWhatChanged) {
    TempWorkDir dir(false);
    SettingsStore store;
    store.path = dir.file("cfg/view.ini");
    dir.write("cfg/view.ini", "[view]\ngain=3\noverlay_alpha=999\n");
    ViewState view;
    WindowPlace place;
    store.load(view, place); // the bad alpha gives one stderr line and keeps its default
    EXPECT_DOUBLE_EQ(view.gain, 3.0);
    EXPECT_EQ(view.overlay_alpha, 155);
    store.save_if_changed(view, place);
    EXPECT_NE(dir.read("cfg/view.ini").find("overlay_alpha=155"), std::string::npos) << "the bad key is mended";
    dir.write("cfg/view.ini", "[view]\ngain=9\n"); // changed behind the store's back
    store.save_if_changed(view, place);
    EXPECT_EQ(dir.read("cfg/view.ini"), "[view]\ngain=9\n") << "nothing changed in the view: no write";
    view.gain = 1.5;
    store.save_if_changed(view, place);
    EXPECT_NE(dir.read("cfg/view.ini").find("gain=1.5"), std::string::npos);
}
