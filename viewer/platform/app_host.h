// The window host over the viewer's logic: every window event becomes one call of the logic.
#pragma once

#include "render/well_log.h"
#include "viewer/platform/gtk_platform.h"
#include "viewer/platform/settings_file.h"
#include "viewer/platform/window_host.h"
#include "viewer/shell/viewer_app.h"

namespace tessik {

class AppHost final : public WindowHost {
public:
    AppHost(ViewerApp& app, GtkPlatform& platform) : app_(app), platform_(platform) {}
    // The store that keeps the view settings; each command that changed one rewrites the file.
    void remember_settings_in(SettingsStore* store) { settings_ = store; }

    void paint_main(cairo_t* cr, int width, int height) override;
    void command(int id) override;
    bool request_close() override;
    void pointer_down(int x, int y, bool shift) override;
    void pointer_up(int x, int y) override;
    void pointer_double_click(int x, int y) override;
    void pointer_move(int x, int y) override;
    void pointer_wheel(int x, int y, int delta, bool ctrl, bool shift) override;
    void key_down(HostKey key, bool shift) override;
    std::vector<MenuItem> context_menu_at(int x, int y) override;

    void paint_well_log(cairo_t* cr, int width, int height) override;
    void well_log_resized(int width, int height) override;
    void well_log_pointer_move(int x, int y) override;
    std::vector<MenuItem> well_log_context_menu() override;
    void well_log_command(int id) override;
    void well_log_closed() override;

    std::vector<LayerRowText> layer_rows() override;
    bool layer_table_editing() override;
    std::optional<std::string> layer_begin_edit(int row, int column) override;
    LayerEditOutcome layer_commit(const std::string& typed) override;
    LayerEditOutcome layer_cancel() override;
    LayerEditOutcome layer_tab(const std::string& typed, bool backwards) override;

private:
    ViewerApp& app_;
    GtkPlatform& platform_;
    WellLogGeometry well_log_geometry_; // strip geometry of the well-log window
    std::string published_summary_;     // what the last paint published of itself
    SettingsStore* settings_ = nullptr;
};

} // namespace tessik
