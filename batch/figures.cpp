// The figures of an increment come from the display library's figure renderer, the one that draws
// the viewer's Save Figure files: the same frame, axes, colour bar and legend as on screen. Each job
// thread draws into surfaces of its own; pango gives every thread its own default font map, so
// increments draw side by side.
#include "batch/figures.h"

#include <filesystem>
#include <system_error>

#include "render/view_state.h"
#include "render/display_scene.h"
#include "render/figure.h"

namespace tessik {

namespace {

struct DisplayFigure {
    DisplayType display_type;
    const char* name;
};

const DisplayFigure kDisplays[] = {
    {DisplayType::structural, "structural_model"}, {DisplayType::impedance, "impedance_model"},
    {DisplayType::stack, "zero_offset_stack"},     {DisplayType::migrated, "depth_migrated_section"},
    {DisplayType::psf, "psf_simulated_section"},
};

[[nodiscard]] std::string write_display(const FigureScene& figure, DisplayType display_type, const std::string& path) {
    ViewState view;
    view.display_type = display_type;
    view.results_valid = true;
    view.seismic_view_requested = display_type != DisplayType::structural;
    DisplayCache cache;
    FileCache files;
    SectionScene scene{view, figure.model, figure.params, figure.limits, figure.layers, cache, files, figure.work_dir};
    FigureSize size;
    size.width = kFigureWidth;
    size.height = kFigureHeight;
    return write_figure(path, size, scene, FigureOptions{});
}

} // namespace

std::string write_increment_figures(const FigureScene& scene, const FigureFormats& formats, const std::string& dir) {
    if (!formats.png && !formats.svg && !formats.pdf) {
        return "";
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return dir + ": cannot be created: " + ec.message();
    }
    for (const DisplayFigure& d : kDisplays) {
        // The impedance, the stack and the migrated section are the migration program's outputs.
        const bool from_migration = d.display_type != DisplayType::structural && d.display_type != DisplayType::psf;
        if ((from_migration && !scene.imaging.pspi) || (d.display_type == DisplayType::psf && !scene.imaging.psf)) {
            continue;
        }
        const std::string base = dir + "/" + d.name;
        std::string error;
        if (formats.png) {
            error = write_display(scene, d.display_type, base + ".png");
        }
        if (error.empty() && formats.svg) {
            error = write_display(scene, d.display_type, base + ".svg");
        }
        if (error.empty() && formats.pdf) {
            error = write_display(scene, d.display_type, base + ".pdf");
        }
        if (!error.empty()) {
            return error;
        }
    }
    return "";
}

} // namespace tessik
