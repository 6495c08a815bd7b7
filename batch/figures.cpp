// The figures draw the viewer's four displays as its main window paints them, into cairo surfaces
// of a fixed size. Each job thread draws into surfaces of its own; pango gives every thread its
// own default font map, so increments draw side by side.
#include "batch/figures.h"

#include <filesystem>
#include <system_error>

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include "viewer/display/display_scene.h"
#include "viewer/display/section_display.h"
#include "viewer/core/view_state.h"

namespace {

struct DisplayFigure {
    int display_type;
    const char* name;
};

const DisplayFigure kDisplays[] = {
    {1, "structural_model"},
    {2, "impedance_model"},
    {3, "zero_offset_stack"},
    {4, "depth_migrated_section"},
};

void paint_display(cairo_t* cr, const FigureScene& figure, int display_type) {
    ViewState view;
    view.display_type = static_cast<DisplayType>(display_type);
    view.results_valid = true;
    view.seismic_view_requested = display_type != 1;
    DisplayCache cache;
    FileCache files;
    SectionScene scene{view, figure.model, figure.params, figure.limits, figure.layers, cache, files, figure.work_dir};
    paint_main_window(cr, kFigureWidth, kFigureHeight, scene);
}

std::string status_text(const std::string& path, cairo_status_t status) {
    return path + ": " + cairo_status_to_string(status);
}

std::string write_png(const FigureScene& figure, int display_type, const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kFigureWidth, kFigureHeight);
    cairo_t* cr = cairo_create(surface);
    paint_display(cr, figure, display_type);
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? "" : status_text(path, status);
}

std::string write_vector(const FigureScene& figure, int display_type, const std::string& path, bool pdf) {
    cairo_surface_t* surface = pdf ? cairo_pdf_surface_create(path.c_str(), kFigureWidth, kFigureHeight)
                                   : cairo_svg_surface_create(path.c_str(), kFigureWidth, kFigureHeight);
    cairo_t* cr = cairo_create(surface);
    paint_display(cr, figure, display_type);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? "" : status_text(path, status);
}

} // namespace

std::string write_increment_figures(const FigureScene& scene, const FigureFormats& formats, const std::string& dir) {
    if (!formats.png && !formats.svg && !formats.pdf) return "";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return dir + ": cannot be created: " + ec.message();
    for (const DisplayFigure& d : kDisplays) {
        const std::string base = dir + "/" + d.name;
        std::string error;
        if (formats.png) error = write_png(scene, d.display_type, base + ".png");
        if (error.empty() && formats.svg) error = write_vector(scene, d.display_type, base + ".svg", false);
        if (error.empty() && formats.pdf) error = write_vector(scene, d.display_type, base + ".pdf", true);
        if (!error.empty()) return error;
    }
    return "";
}
