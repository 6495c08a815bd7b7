// The view settings file: a GLib key file in the user's configuration directory, read at start-up
// and rewritten whole (a temporary file renamed over the old one) when a setting changed.
#pragma once

#include <string>
#include <vector>

#include "viewer/shell/view_settings.h"

namespace tessik {

// $XDG_CONFIG_HOME/tessikseis/view.ini (GLib's user configuration directory).
std::string view_settings_path();

// Every key of the file with its value. A missing file gives no keys and no error; a file that is
// not a key file gives no keys and the reason in error.
[[nodiscard]] std::vector<SettingText> read_settings_file(const std::string& path, std::string& error);

// Writes the keys, creating the folder; "" on success, else the reason.
[[nodiscard]] std::string write_settings_file(const std::string& path, const std::vector<SettingText>& texts);

// The settings of one run: read once at start-up, written whenever they differ from what the file
// last held.
struct SettingsStore {
    std::string path;
    std::vector<SettingText> written; // what the file holds now, as far as this run knows
    bool have_written = false;

    // Reads the file into view and window; each refused key and an unreadable file give one line
    // on stderr.
    void load(ViewState& view, WindowPlace& window);
    // Rewrites the file when the settings differ from what it holds; a failure gives one line.
    void save_if_changed(const ViewState& view, const WindowPlace& window);
};

} // namespace tessik
