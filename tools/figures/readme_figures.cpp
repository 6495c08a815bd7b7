// Writes the README's figures: the structural model and the depth-migrated section of the default
// example in each trace style, and its PSF-simulated section at four steepest illuminated dips,
// through the viewer's figure writer, from a run of the build's gridding, migration and PSF imaging
// stages, run in process in a scratch directory. Usage: readme_figures <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "depthmig/driver.h"
#include "psf/driver.h"
#include "exchange/seismic_parameters.h"
#include "rastermodel/gridding_run.h"
#include "render/figure.h"
#include "render/trace_display.h"
#include "model/dem_model.h"
#include "model/layer_table.h"

using namespace tessik;

namespace {

// Selects modelresults263.txt as the input; the export below is given the number plus one, 264.
constexpr int kDefaultIncrement = 263; // the start-up example

// The gridding and migration stages in process on dir, their console lines kept in dir/stage.log.
[[nodiscard]] bool run_stages(const std::string& dir) {
    // Opening without append empties the log, so it starts with this run; the PSF runs later add
    // to it.
    std::ofstream log(dir + "/stage.log");
    // Migration starts only when gridding returned 0. The log serves as both the output and the
    // error stream of each stage.
    return run_rastermodel(dir, log, log) == 0 && run_depthmig(dir, log, log) == 0;
}

} // namespace

// Exit codes: 2 for wrong usage, 1 when the preparation or at least one figure failed, 0 when all
// figures were written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: readme_figures <output folder>\n");
        return 2;
    }
    const std::string out = argv[1];
    std::string dir = (std::filesystem::temp_directory_path() / "readme_figures_XXXXXX").string();
    // mkdtemp replaces the X's in place, so dir holds the real directory name only after this
    // call.
    if (!mkdtemp(dir.data())) {
        std::fprintf(stderr, "readme_figures: cannot create a scratch directory\n");
        return 1;
    }
    // The parameter, layer and model files are written into this folder, so it has to exist first.
    std::filesystem::create_directories(dir + "/seismicprocessing");
    std::filesystem::create_directories(out);

    DemModel model;
    const std::string model_path =
        std::string(FIGURES_EXAMPLES_DIR) + "/modelresults" + std::to_string(kDefaultIncrement) + ".txt";
    // An empty string means success. Each following step runs only while error is still empty, so
    // the first failure stops the chain and its message is the one printed.
    std::string error = load_model_file(model, model_path);
    SeismicParameters params;
    const std::string layer_path = dir + "/seismicprocessing/implayers.txt";
    StructureLimits limits;
    if (error.empty()) {
        error = write_seismic_parameters(params, dir + "/seismicprocessing/seisparams.txt");
    }
    if (error.empty()) {
        // Has to come before the export, which is given the path of this layer file.
        error = save_layer_table(default_layer_table(), layer_path);
    }
    if (error.empty()) {
        error =
            export_element_model(model, kDefaultIncrement + 1, limits, layer_path,
                                 dir + "/seismicprocessing/modeltoseismic.txt", dir + "/seismicprocessing/limits.txt");
    }
    if (error.empty() && !run_stages(dir)) {
        error = "rastermodel or depthmig failed, see " + dir + "/stage.log";
    }
    // Returning here leaves the scratch directory in place, so the stage.log named in the message
    // can still be read.
    if (!error.empty()) {
        std::fprintf(stderr, "readme_figures: %s\n", error.c_str());
        return 1;
    }

    const LayerTable layers = default_layer_table();
    struct Figure {
        std::string file;
        DisplayType display;
        TraceStyle style;
        double psf_max_dip; // the PSF imaging's steepest dip before this figure (0: no new run)
    };
    // Order matters for the PSF rows: each one reruns the imaging in the same directory just
    // before its figure is drawn. The other rows have dip 0 and share the single gridding and
    // migration run.
    const Figure figures[] = {
        {"structural-model.png", DisplayType::structural, TraceStyle::colour_density, 0.0},
        {"style-colour-density.png", DisplayType::migrated, TraceStyle::colour_density, 0.0},
        {"style-wiggle.png", DisplayType::migrated, TraceStyle::wiggle, 0.0},
        {"style-variable-area.png", DisplayType::migrated, TraceStyle::variable_area, 0.0},
        {"style-colour-wiggle.png", DisplayType::migrated, TraceStyle::colour_wiggle, 0.0},
        {"psf-dip-15.png", DisplayType::psf, TraceStyle::colour_density, 15.0},
        {"psf-dip-30.png", DisplayType::psf, TraceStyle::colour_density, 30.0},
        {"psf-dip-45.png", DisplayType::psf, TraceStyle::colour_density, 45.0},
        {"psf-dip-90.png", DisplayType::psf, TraceStyle::colour_density, 90.0},
    };
    int status = 0;
    for (const auto& f : figures) {
        if (f.psf_max_dip > 0.0) {
            // Works on a copy, so only the dip changes between runs and params keeps its original
            // values for the scene.
            SeismicParameters psf_params = params;
            psf_params.psf_max_dip = f.psf_max_dip;
            std::ofstream log(dir + "/stage.log", std::ios::app);
            if (!write_seismic_parameters(psf_params, dir + "/seismicprocessing/seisparams.txt").empty() ||
                run_psfimage(dir, log, log) != 0) {
                std::fprintf(stderr, "readme_figures: psfimage failed, see %s/stage.log\n", dir.c_str());
                status = 1;
                // Skips drawing, so an image left by the previous dip is not saved under this
                // figure's name. The remaining figures are still tried.
                continue;
            }
        }
        ViewState view;
        view.display_type = f.display;
        view.seismic_view_requested = is_seismic_display(f.display);
        view.results_valid = true;
        view.trace_style = f.style;
        // New caches for each figure, so nothing held from the 15 degree run can reach the 30
        // degree figure.
        DisplayCache cache;
        FileCache files;
        SectionScene scene{view, model, params, limits, layers, cache, files};
        scene.work_dir = dir;
        FigureSize size;
        size.width = 900;
        size.height = 420;
        const std::string path = out + "/" + f.file;
        // An empty message means the figure was written; its path then goes to standard output,
        // while failures go to standard error.
        const std::string message = write_figure(path, size, scene, FigureOptions{});
        if (!message.empty()) {
            std::fprintf(stderr, "readme_figures: %s\n", message.c_str());
            status = 1;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    std::error_code ignored;
    // The error_code overload does not report failure by throwing, and the result is ignored, so a
    // failed clean-up leaves the exit status unchanged.
    std::filesystem::remove_all(dir, ignored);
    return status;
}
