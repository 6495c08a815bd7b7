// The figures of an increment come from the display library's figure renderer, the one that draws
// the viewer's Save Figure files: the same frame, axes, colour bar and legend as on screen. Each job
// thread draws into surfaces of its own; pango gives every thread its own default font map, so
// increments draw side by side.
#include "batch/figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "render/view_state.h"
#include "render/display_scene.h"
#include "render/figure.h"
#include "render/section_grid.h"
#include "render/text_draw.h"

namespace tessik {

namespace {

struct DisplayFigure {
    DisplayType display_type;
    const char* name;
};

// Both measuring and drawing walk this table in order and let has_display drop the rows an
// increment lacks. The name becomes the file's base name, so the stack drawn as PNG is
// dir/zero_offset_stack.png.
const DisplayFigure kDisplays[] = {
    {DisplayType::structural, "structural_model"}, {DisplayType::impedance, "impedance_model"},
    {DisplayType::stack, "zero_offset_stack"},     {DisplayType::migrated, "depth_migrated_section"},
    {DisplayType::psf, "psf_simulated_section"},
};

// A display of the increment as the figures see it: the view's defaults on its results.
struct DisplayOfFigure {
    // view, cache and files stand before scene because members are initialised in declaration
    // order and scene is built from all three.
    ViewState view;
    DisplayCache cache;
    FileCache files;
    SectionScene scene;
    DisplayOfFigure(const FigureScene& figure, DisplayType display_type)
        : scene{view, figure.model, figure.params, figure.limits, figure.layers, cache, files, figure.work_dir} {
        view.display_type = display_type;
        view.results_valid = true;
        view.seismic_view_requested = display_type != DisplayType::structural;
    }
};

// Goes by the imaging routes alone and does not look for result files. With pspi off and psf on,
// the increment has two displays: structural and psf.
bool has_display(const FigureScene& scene, DisplayType display_type) {
    // The impedance, the stack and the migrated section are the migration program's outputs.
    if (display_type == DisplayType::psf) {
        return scene.imaging.psf;
    }
    return display_type == DisplayType::structural || scene.imaging.pspi;
}

float scale_normaliser(const FigureScale& scale, DisplayType display_type) {
    switch (display_type) {
    case DisplayType::stack:
        return scale.stack;
    case DisplayType::migrated:
        return scale.migrated;
    case DisplayType::psf:
        return scale.psf;
    default:
        // Structural and impedance displays have no amplitude normaliser; the impedance range
        // travels separately in the options.
        return 0.0f;
    }
}

// Builds a new display for each file, so no view state or cache carries over between formats,
// displays or job threads.
[[nodiscard]] std::string write_display(const FigureScene& figure, DisplayType display_type, const std::string& path) {
    DisplayOfFigure display(figure, display_type);
    FigureSize size;
    size.width = kFigureWidth;
    size.height = kFigureHeight;
    FigureOptions options;
    // Without a sequence scale the normaliser and the impedance range keep the defaults of
    // FigureOptions.
    if (figure.scale) {
        options.amplitude_normaliser = scale_normaliser(*figure.scale, display_type);
        options.impedance_min = figure.scale->impedance_min;
        options.impedance_max = figure.scale->impedance_max;
    }
    options.depth_caption = figure.depth_caption;
    return write_figure(path, size, display.scene, options);
}

} // namespace

// Products that are absent or cannot be loaded leave their fields at 0, which common_figure_scale
// treats as contributing nothing.
FigureScale measure_figure_scale(const FigureScene& figure) {
    FigureScale scale;
    for (const DisplayFigure& d : kDisplays) {
        if (d.display_type == DisplayType::structural || !has_display(figure, d.display_type)) {
            continue;
        }
        DisplayOfFigure display(figure, d.display_type);
        LoadedSection section;
        if (!load_section(display.scene, section)) {
            continue; // the figure itself reports the missing result
        }
        // Impedance is coloured by its range, so it leaves the loop before a normaliser is
        // computed.
        if (d.display_type == DisplayType::impedance) {
            scale.impedance_min = section.gmin;
            scale.impedance_max = section.gmax;
            continue;
        }
        // The conditional below selects the field to assign to. Its last branch can only mean psf,
        // since structural and impedance have already left the loop.
        const float normaliser = section_raster_normaliser(display.scene, section);
        (d.display_type == DisplayType::stack      ? scale.stack
         : d.display_type == DisplayType::migrated ? scale.migrated
                                                   : scale.psf) = normaliser;
    }
    return scale;
}

FigureScale common_figure_scale(const std::vector<FigureScale>& scales) {
    FigureScale common;
    // False until a first real range is found. That range is taken as it is, because a minimum
    // folded from the initial 0 would stay at 0: 4e6..9e6 and 3e6..8e6 must give 3e6..9e6, not
    // 0..9e6.
    bool impedance = false;
    for (const FigureScale& s : scales) {
        common.stack = std::max(common.stack, s.stack);
        common.migrated = std::max(common.migrated, s.migrated);
        common.psf = std::max(common.psf, s.psf);
        if (s.impedance_max > s.impedance_min) {
            common.impedance_min = impedance ? std::min(common.impedance_min, s.impedance_min) : s.impedance_min;
            common.impedance_max = impedance ? std::max(common.impedance_max, s.impedance_max) : s.impedance_max;
            impedance = true;
        }
    }
    return common;
}

namespace {

// Paired by index with scale_fields, so both must keep the same order. Renaming or reordering keys
// makes read_figure_scale reject scale files already written.
const char* const kScaleKeys[] = {"stack_normaliser", "migrated_normaliser", "psf_normaliser", "impedance_min",
                                  "impedance_max"};

// The pointers lead into s and are valid only while it lives.
std::array<float*, 5> scale_fields(FigureScale& s) {
    return {&s.stack, &s.migrated, &s.psf, &s.impedance_min, &s.impedance_max};
}

} // namespace

std::string figure_scale_text(const FigureScale& scale) {
    // scale_fields needs a modifiable object, hence the copy of the const argument.
    FigureScale copy = scale;
    const std::array<float*, 5> fields = scale_fields(copy);
    std::string text;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // Nine significant digits are enough for a float to survive the trip through text: 0.1f is
        // written as 0.100000001 and reads back as the same float.
        text += format_text("%s = %.9g\n", kScaleKeys[k], static_cast<double>(*fields[k]));
    }
    return text;
}

// Parses into a local and assigns scale only after all five lines pass, so a false return leaves
// the caller's value untouched. Text after the fifth line is ignored.
bool read_figure_scale(const std::string& text, FigureScale& scale) {
    FigureScale read;
    const std::array<float*, 5> fields = scale_fields(read);
    std::istringstream lines(text);
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::string key = std::string(kScaleKeys[k]) + " = ";
        // rfind with position 0 tests for a prefix. A missing line, another order or different
        // spacing around the equals sign fails here.
        if (!std::getline(lines, line) || line.rfind(key, 0) != 0) {
            return false;
        }
        const char* start = line.c_str() + key.size();
        char* end = nullptr;
        *fields[k] = std::strtof(start, &end);
        // Rejects a line with no number, one with trailing characters such as "1.5x", and inf or
        // nan; a value too large for a float becomes inf and is refused too.
        if (end == start || *end != '\0' || !std::isfinite(*fields[k])) {
            return false;
        }
    }
    scale = read;
    return true;
}

std::string datum_depth_caption(double elevation) {
    return format_text("Depth (m) below the datum at %.2f m", elevation);
}

// With no format chosen it returns before creating dir. The first failure ends the work, and files
// written before it stay in place.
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
        if (!has_display(scene, d.display_type)) {
            continue;
        }
        const std::string base = dir + "/" + d.name;
        std::string error;
        if (formats.png) {
            error = write_display(scene, d.display_type, base + ".png");
        }
        // Testing error first keeps a later format's success from overwriting an earlier failure.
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
