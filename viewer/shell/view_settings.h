// The view settings kept between sessions: one table maps each remembered field of the view state
// (and the main window's place) to a group and key of the user's settings file, with its text form
// and the values it accepts. The file itself is read and written by the window layer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "render/view_state.h"

namespace tessik {

// The main window's size and place on the screen, pixels; known once a width and height were read
// or measured.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool known() const { return width > 0 && height > 0; }
};

// One key of the settings file with its value, as text.
struct SettingText {
    std::string group;
    std::string key;
    std::string value;
};

// One remembered field: its key, its text form and what it accepts. read returns false for a value
// it refuses and then leaves the field as it was.
struct SettingRow {
    const char* group; // "view" or "window"
    const char* key;
    const char* accepted; // what a good value looks like, for the message about a bad one
    std::function<std::string(const ViewState&, const WindowPlace&)> write;
    std::function<bool(const std::string&, ViewState&, WindowPlace&)> read;
};

// The shortest text that reads back as exactly v ("0.001", "2.5e-07").
std::string round_trip_text(double v);

// The table, in file order.
const std::vector<SettingRow>& view_setting_rows();

// Every row's key and value for the given state.
std::vector<SettingText> settings_to_texts(const ViewState& view, const WindowPlace& window);

// Applies every text whose group and key have a row. A value a row refuses keeps the field's
// present value and gives one message line naming the key, the text and what is accepted; keys
// without a row are skipped without a word (a later version may have written them).
[[nodiscard]] std::vector<std::string> settings_from_texts(const std::vector<SettingText>& texts, ViewState& view,
                                                           WindowPlace& window);

} // namespace tessik
