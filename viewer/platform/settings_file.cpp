// The view settings file on GLib's key files.
#include "viewer/platform/settings_file.h"

#include <cstdio>

#include <glib.h>

#include "exchange/file_io.h"

namespace tessik {

namespace {

// Compares position by position, so the same entries in another order count as different. The
// comparison therefore relies on settings_to_texts listing its entries in a steady order; a
// reordered list would cost one needless rewrite.
bool same_texts(const std::vector<SettingText>& a, const std::vector<SettingText>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].group != b[i].group || a[i].key != b[i].key || a[i].value != b[i].value) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string view_settings_path() {
    // GLib allocates the joined path, so it is copied into the string before it is freed. The
    // configuration folder's name stays GLib's own and must not be freed here.
    gchar* path = g_build_filename(g_get_user_config_dir(), "tessikseis", "view.ini", nullptr);
    std::string result = path;
    g_free(path);
    return result;
}

std::vector<SettingText> read_settings_file(const std::string& path, std::string& error) {
    error.clear();
    std::vector<SettingText> texts;
    // Read through the bounded reader first: a pipe, a device or a folder in the file's place is
    // refused at once instead of being waited on.
    bool missing = false;
    std::string bytes;
    const std::string refusal = read_regular_file(path, kMaxParameterFileBytes, bytes, &missing);
    // Tested before the refusal, so that a run without a settings file yet stays quiet whatever
    // text the reader returned with it.
    if (missing) {
        return texts;
    }
    if (!refusal.empty()) {
        error = file_error_reason(refusal, path); // the caller names the file itself
        return texts;
    }
    GKeyFile* file = g_key_file_new();
    GError* failure = nullptr;
    // Parses the bytes already in memory, so the path is not opened a second time and the size
    // limit of the read above holds for what is parsed.
    if (!g_key_file_load_from_data(file, bytes.data(), bytes.size(), G_KEY_FILE_NONE, &failure)) {
        error = failure != nullptr ? failure->message : "cannot be read";
        if (failure != nullptr) {
            g_error_free(failure);
        }
        g_key_file_free(file);
        return texts;
    }
    // Both lists end in a null pointer and belong to this function; g_strfreev frees the strings
    // together with the array. The loops also test the list itself, because a failed call for the
    // keys gives null.
    gchar** groups = g_key_file_get_groups(file, nullptr);
    for (gchar** group = groups; group != nullptr && *group != nullptr; ++group) {
        gchar** keys = g_key_file_get_keys(file, *group, nullptr, nullptr);
        for (gchar** key = keys; key != nullptr && *key != nullptr; ++key) {
            // Takes the raw text with its escapes untouched. write_settings_file puts it back with
            // the matching raw setter, so a value survives reading and writing unchanged.
            gchar* value = g_key_file_get_value(file, *group, *key, nullptr);
            if (value != nullptr) {
                texts.push_back({*group, *key, value});
            }
            g_free(value);
        }
        g_strfreev(keys);
    }
    g_strfreev(groups);
    g_key_file_free(file);
    return texts;
}

std::string write_settings_file(const std::string& path, const std::vector<SettingText>& texts) {
    gchar* folder = g_path_get_dirname(path.c_str());
    // Also gives 0 when the folder is already there; the owner-only mode applies just to folders
    // created by this call.
    const bool made = g_mkdir_with_parents(folder, 0700) == 0;
    g_free(folder);
    if (!made) {
        return "its folder cannot be created";
    }
    GKeyFile* file = g_key_file_new();
    g_key_file_set_comment(file, nullptr, nullptr, " tessikseis view settings, rewritten by the viewer", nullptr);
    for (const SettingText& text : texts) {
        // Creates the group when it is new. If a group and key pair occurs twice in texts, the
        // later value replaces the earlier one.
        g_key_file_set_value(file, text.group.c_str(), text.key.c_str(), text.value.c_str());
    }
    GError* failure = nullptr;
    // Saved through a temporary file in the same folder that replaces the old file in one rename.
    std::string error;
    if (!g_key_file_save_to_file(file, path.c_str(), &failure)) {
        error = failure != nullptr ? failure->message : "cannot be written";
        if (failure != nullptr) {
            g_error_free(failure);
        }
    }
    g_key_file_free(file);
    return error;
}

void SettingsStore::load(ViewState& view, WindowPlace& window) {
    std::string error;
    const std::vector<SettingText> texts = read_settings_file(path, error);
    // On an unreadable file view and window are left exactly as the caller passed them in, so they
    // must hold the defaults beforehand.
    if (!error.empty()) {
        std::fprintf(stderr, "tessikseis: %s: %s; the default view settings are used\n", path.c_str(), error.c_str());
        return;
    }
    for (const std::string& message : settings_from_texts(texts, view, window)) {
        std::fprintf(stderr, "tessikseis: %s: %s\n", path.c_str(), message.c_str());
    }
    // The file as read counts as unwritten: the first change rewrites it without the refused keys.
}

void SettingsStore::save_if_changed(const ViewState& view, const WindowPlace& window) {
    const std::vector<SettingText> texts = settings_to_texts(view, window);
    // Until one save has succeeded have_written is false and this test cannot skip, so the first
    // call writes in any case.
    if (have_written && same_texts(texts, written)) {
        return;
    }
    const std::string error = write_settings_file(path, texts);
    if (!error.empty()) {
        std::fprintf(stderr, "tessikseis: the view settings could not be saved to %s: %s\n", path.c_str(),
                     error.c_str());
        return;
    }
    // Remembered only after a successful write. After a failure the old list stays, so the next
    // call tries again.
    written = texts;
    have_written = true;
}

} // namespace tessik
