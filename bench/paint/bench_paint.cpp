// bench_paint: times the section display at 1920 x 1080 (raster alone, whole paint, and the
// one-colour fill a raster cannot beat) for every display type; prints figures, never fails.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <omp.h>

#if defined(BENCH_STAGES)
#include "depthmig/driver.h"
#include "rastermodel/gridding_run.h"
#endif
#include "exchange/grid_files.h"
#include "exchange/seismic_parameters.h"
#include "render/colour_maps.h"
#include "render/figure.h"
#include "render/plot_raster.h"
#include "render/section_display.h"
#include "render/trace_display.h"
#include "model/dem_model.h"
#include "model/layer_table.h"
#include "tests/support/temp_dir.h"

using namespace tessik;

namespace {

// Prepares one temporary working directory with parameters, a layer table, the exported elements
// and the section grids, then times painting from it into an off-screen cairo surface. The steps
// build on one another: the export receives the limits that size the synthesised grids, and the
// grids must be on disk before the first paint loads them. Each display case paints with its own
// view and caches, and the raster timing that follows reuses the grid its paint left in the cache.
// The later sections read the migrated grid back from disk and time the mask, the trace styles and
// the figure files on 4 threads.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDefaultIncrement = 263; // the start-up example

// Calls run once untimed and then repeats times, so whatever run changes outside itself happens
// repeats + 1 times. The sorted times are indexed at size / 2: 21 repeats give index 10, the true
// median, while an even count gives the upper of the two middle values. repeats must be at least
// 1, since an empty list has no element 0.
double median_ms(const std::function<void()>& run, int repeats) {
    run(); // warm caches and fonts
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A layered model of discs in hexagonal packing with one normal fault: the size of an example.
DemModel synthesise_model() {
    DemModel model;
    const double r = 16.0, width = 10000.0, height = 2200.0;
    // Rows r * sqrt(3) = 27.7 apart with odd rows shifted by r put neighbouring centres 2r = 32
    // apart within a row and between rows, so discs of radius r would just touch. This gives 79
    // rows of 312 discs, 24648 elements.
    const double dy = r * std::sqrt(3.0);
    int row = 0;
    for (double y = r; y < height; y += dy, ++row) {
        for (double x = r + (row % 2) * r; x < width; x += 2.0 * r) {
            // The fault leans with depth: at y = 1000 it lies at x = 5300. Discs beyond it are
            // stored 120 higher, because y counts downwards here and e.y upwards.
            const double throw_m = x > 5000.0 + 0.3 * y ? 120.0 : 0.0;
            DemElement e;
            e.x = x;
            e.y = -(y - throw_m);
            // The factor runs from 0.8 to 1.0, so radii vary between 12.8 and 16 and never exceed
            // the packing radius. It depends on position alone, which makes every run build the
            // same model.
            e.radius = r * (0.9 + 0.1 * std::sin(x * 0.37 + y * 0.11));
            // The layer comes from y before the throw is applied, so the layers are offset across
            // the fault. Each is 2200 / 24 = 91.7 thick: y = 1000 gives 10.9, cut to 10, hence
            // layer 11. As y stays below height, the ids stay within 1 to 24.
            e.layer_id = 1 + static_cast<int>(y / (height / 24.0));
            model.main.push_back(e);
        }
    }
    model.mean_radius = r;
    return model;
}

#if defined(BENCH_STAGES)
// The gridding and migration stages in process on dir, their console lines kept in dir/bench_stage.log.
bool run_stages(const std::string& dir) {
    std::ofstream log(dir + "/bench_stage.log");
    // The && keeps the migration from starting unless the gridding returned 0.
    return run_rastermodel(dir, log, log) == 0 && run_depthmig(dir, log, log) == 0;
}
#endif

// Evaluates value(r, c) for each cell in row-major order and writes the binary grid and its
// dimension file side by side under seismicprocessing. A failed write ends the whole program with
// status 1, so callers have nothing to check.
void write_floats(const std::string& dir, const char* bin, const char* dim, int rows, int cols,
                  const std::function<double(int, int)>& value) {
    // The cast comes before the product so that it is formed in size_t and not in int.
    std::vector<double> g(static_cast<std::size_t>(rows) * cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            g[static_cast<std::size_t>(r) * cols + c] = value(r, c);
        }
    }
    const std::string failure = write_float_grid(dir + "/seismicprocessing/" + bin, dir + "/seismicprocessing/" + dim,
                                                 GridView<double>(g.data(), rows, cols));
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_paint: %s\n", failure.c_str());
        std::exit(1);
    }
}

// Grids of the sizes the programs would write: impedance and image cropped to 3500 m, the stack
// of nt samples, with dipping reflections.
void synthesise_grids(const std::string& dir, const SeismicParameters& p, const StructureLimits& limits) {
    // The width comes from the limits handed to the export, so this has to run after it. The
    // division is cut to whole columns, as the depth is to whole rows below.
    const int cols = static_cast<int>((limits.max_structure_x - limits.min_structure_x) / p.DX);
    const int rows = static_cast<int>(3500.0 / p.DZ);
    // A sine whose envelope falls from 1 to exp(-0.8) = 0.45 and starts again every 40 units of t,
    // so strong and weak reflections alternate down the section.
    auto wave = [](double t) { return std::sin(t) * std::exp(-0.02 * std::fabs(std::fmod(t, 40.0))); };
    // Despite its name this file holds impedance: the values lie around 4.0e6, the size of 2000
    // m/s times 2000 kg/m3, with a slow rise by row and a ripple of 5.0e5.
    write_floats(dir, "velocity_crop.bin", "velocity_crop_dim.txt", rows, cols,
                 [&](int r, int c) { return 4.0e6 + 2.0e3 * r + 5.0e5 * std::sin(0.01 * c + 0.2 * r); });
    // A reflection follows constant t. Here it moves up one row for every 30 traces (0.3 against
    // 0.01), and in the migrated image below it moves down one row for every 45 (0.9 against
    // 0.02).
    write_floats(dir, "stack.bin", "stack_dim.txt", p.nt, cols, [&](int r, int c) { return wave(0.3 * r + 0.01 * c); });
    write_floats(dir, "migrated_image.bin", "migrated_dim.txt", rows, cols,
                 [&](int r, int c) { return wave(0.9 * r - 0.02 * c); });
}

// The case table fills this by position. Five bools stand in a row, so reordering them or
// inserting one still compiles but silently changes what the cases switch on; new members belong
// at the end, with a default.
struct BenchCase {
    const char* name;
    DisplayType display_type;
    bool curtain = false;
    bool vertical = false;
    bool overlay = false;
    bool mask = false;
    bool loupe = false;
    float zoom = 1.0f; // about the plot centre
    TraceStyle style = TraceStyle::colour_density;
};

} // namespace

// Returns 1 when the parameters cannot be written, a raster cannot be created or the migrated grid
// cannot be read back. A model that does not load or a stage that fails only switches the run to
// synthesised input.
int main(int argc, char** argv) {
    const TempDir scratch;
    const std::string& dir = scratch.path;
    // The parameter, layer, export and grid files are all written inside this subdirectory, so it
    // is made before any of them.
    std::filesystem::create_directories(dir + "/seismicprocessing");

    // The model: a file named on the command line, the generated default example, or a
    // synthesised one of the same size.
    DemModel model;
    std::string model_source = "synthesised layered model with a fault";
    std::string model_path = argc > 1 ? argv[1] : "";
#ifdef BENCH_EXAMPLES_DIR
    if (model_path.empty()) {
        model_path = std::string(BENCH_EXAMPLES_DIR) + "/modelresults" + std::to_string(kDefaultIncrement) + ".txt";
    }
#endif
    // The loader returns an empty string on success. When it fails, even for a file named on the
    // command line, the assignment below replaces whatever the attempt left in model, and the
    // printed source shows which model was timed.
    if (!model_path.empty() && load_model_file(model, model_path).empty()) {
        model_source = model_path;
    } else {
        model = synthesise_model();
    }

    SeismicParameters params;
    const std::string params_error = write_seismic_parameters(params, dir + "/seismicprocessing/seisparams.txt");
    if (!params_error.empty()) {
        std::fprintf(stderr, "bench_paint: %s\n", params_error.c_str());
        return 1;
    }
    const std::string layer_path = dir + "/seismicprocessing/implayers.txt";
    // The layer table is saved first because the export is given its path; a failure here skips
    // the export and is reported below.
    std::string export_error = save_layer_table(default_layer_table(), layer_path);
    StructureLimits limits;
    if (export_error.empty()) {
        export_error =
            export_element_model(model, kDefaultIncrement + 1, limits, layer_path,
                                 dir + "/seismicprocessing/modeltoseismic.txt", dir + "/seismicprocessing/limits.txt");
    }
    if (!export_error.empty()) {
        std::printf("bench_paint: export failed: %s\n", export_error.c_str());
    }

    std::string grid_source = "synthesised grids of the example's size";
#if defined(BENCH_STAGES)
    {
        const auto t0 = std::chrono::steady_clock::now();
        // A failed export skips the stages and goes straight to the synthesised grids. The time
        // printed covers gridding and migration together.
        if (export_error.empty() && run_stages(dir)) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            char text[128];
            std::snprintf(text, sizeof text, "grids from the build's rastermodel and depthmig (%.1f s)", s);
            grid_source = text;
        } else {
            std::printf("bench_paint: rastermodel or depthmig failed (see %s/bench_stage.log)\n", dir.c_str());
            synthesise_grids(dir, params, limits);
        }
    }
#else
    synthesise_grids(dir, params, limits);
#endif

    std::printf("model: %s (%d elements)\n", model_source.c_str(), main_count(model));
    std::printf("grids: %s\n", grid_source.c_str());
    const PlotRect plot = compute_plot_rect(kWidth, kHeight);
    std::printf("client %d x %d, plot %d x %d\n", kWidth, kHeight, plot.width, plot.height);

    // An image surface lives in memory, so the paint times contain no window system or screen
    // transfer.
    cairo_surface_t* client = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(client);
    LayerTable layers = default_layer_table();

    // The flags after the display type are curtain, vertical, overlay, mask and loupe, then zoom
    // and style. The shutter case, for instance, is a curtain with vertical also set.
    const BenchCase cases[] = {
        {"1 structural", DisplayType::structural},
        {"1 structural, zoom 8", DisplayType::structural, false, false, false, false, false, 8.0f},
        {"2 impedance", DisplayType::impedance},
        {"2 impedance + DEM overlay", DisplayType::impedance, false, false, true},
        {"3 stack", DisplayType::stack},
        {"4 migrated", DisplayType::migrated},
        {"4 migrated + DEM overlay", DisplayType::migrated, false, false, true},
        {"4 migrated + layer mask", DisplayType::migrated, false, false, false, true},
        {"4 migrated + curtain 50%", DisplayType::migrated, true, false},
        {"4 migrated + shutter 50%", DisplayType::migrated, true, true},
        {"4 migrated + loupe", DisplayType::migrated, false, false, false, false, true},
        {"4 migrated + overlay, zoom 8", DisplayType::migrated, false, false, true, false, false, 8.0f},
        {"3 stack, wiggle", DisplayType::stack, false, false, false, false, false, 1.0f, TraceStyle::wiggle},
        {"4 migrated, wiggle", DisplayType::migrated, false, false, false, false, false, 1.0f, TraceStyle::wiggle},
        {"4 migrated, variable area", DisplayType::migrated, false, false, false, false, false, 1.0f,
         TraceStyle::variable_area},
        {"4 migrated, colour + wiggle", DisplayType::migrated, false, false, false, false, false, 1.0f,
         TraceStyle::colour_wiggle},
        {"4 migrated, wiggle, zoom 8", DisplayType::migrated, false, false, false, false, false, 8.0f,
         TraceStyle::wiggle},
        {"4 migrated, wiggle + curtain", DisplayType::migrated, true, false, false, false, false, 1.0f,
         TraceStyle::wiggle},
    };
    // Read before the loop calls omp_set_num_threads, after which this call would return the
    // number set there. A machine offering 15 threads is timed on 4 and 15, one offering 4 only
    // once.
    const int max_threads = omp_get_max_threads();
    std::vector<int> thread_counts{4};
    if (max_threads != 4) {
        thread_counts.push_back(max_threads);
    }
    const int repeats = 21;

    // The negative value means not measured and keeps the summary after the loop from printing.
    double wiggle_paint_ms = -1.0; // the wiggle display at full HD on 4 threads
    int wiggle_traces = 0, wiggle_drawn = 0;
    for (int threads : thread_counts) {
        omp_set_num_threads(threads);
        std::printf("\n-- OpenMP %d threads, paint loops on %d (median of %d, ms)\n", threads, paint_threads(),
                    repeats);
        std::printf("%-30s %10s %10s %10s\n", "display", "raster", "paint", "fill");
        for (const BenchCase& c : cases) {
            // New state for every case, so none profits from a grid or mask an earlier one loaded.
            // The untimed first call of median_ms bears the loading, and the timed paints find the
            // caches filled.
            ViewState view;
            DisplayCache cache;
            FileCache files;
            SectionScene scene{view, model, params, limits, layers, cache, files};
            scene.work_dir = dir;
            view.display_type = c.display_type;
            view.results_valid = true;
            view.seismic_view_requested = is_seismic_display(c.display_type);
            view.curtain_enabled = c.curtain;
            view.curtain_vertical = c.vertical;
            view.dem_overlay = c.overlay;
            view.layer_mask = c.mask;
            view.loupe_enabled = c.loupe;
            view.zoom = c.zoom;
            view.trace_style = c.style;
            // Keeps the plot centre in place under zoom: for a plot 1600 wide at zoom 8 the pan is
            // 800 * (1 - 8) = -5600, and the centre 800 * 8 - 5600 falls on 800 again. Zoom 1
            // gives no pan.
            view.pan_x = static_cast<int>(plot.width / 2.0f * (1.0f - c.zoom));
            view.pan_y = static_cast<int>(plot.height / 2.0f * (1.0f - c.zoom));
            scene.loupe_x = plot.left + plot.width / 2;
            scene.loupe_y = plot.top + plot.height / 2;

            const double paint = median_ms([&] { paint_main_window(cr, kWidth, kHeight, scene); }, repeats);
            // These conditions match a single entry of the table, the plain migrated wiggle at
            // zoom 1 without a curtain. A further case that also matched would overwrite its
            // figures.
            if (threads == 4 && c.style == TraceStyle::wiggle && c.display_type == DisplayType::migrated &&
                c.zoom == 1.0f && !c.curtain) {
                wiggle_paint_ms = paint;
                wiggle_traces = cache.grid_cols;
                // Must follow the paint, because the grid's dimensions are taken from the cache it
                // filled.
                wiggle_drawn = static_cast<int>(
                    select_traces(section_trace_view(view, cache.grid_rows, cache.grid_cols, plot)).traces.size());
            }

            // The raster alone, over the grid the paint loaded.
            PlotRaster raster;
            if (!create_plot_raster(raster, plot.width, plot.height)) {
                std::printf("bench_paint: no %d x %d raster\n", plot.width, plot.height);
                return 1;
            }
            const int rows = cache.grid_rows, cols = cache.grid_cols;
            // Zero stands for no raster timing. It remains for the structural display and for an
            // empty grid, and the table then shows a dash and leaves out the ratio.
            double raster_ms = 0.0;
            if (c.display_type == DisplayType::impedance && !cache.grid.empty()) {
                ImpedanceGeometry geometry{params.DX, params.DZ, limits.max_structure_y - limits.min_structure_y};
                raster_ms = median_ms(
                    [&] {
                        compute_impedance_raster(raster, GridView<float>(cache.grid.data(), rows, cols),
                                                 cache.stats_min, cache.stats_max, geometry,
                                                 RasterView{view.zoom, view.pan_x, view.pan_y});
                    },
                    repeats);
            } else if ((c.display_type == DisplayType::stack || c.display_type == DisplayType::migrated) &&
                       !cache.grid.empty()) {
                // The stack is cut at the display's time limit: with DT 0.004 s, a cutoff of 2000
                // ms leaves 500 rows. The minimum keeps the view inside the grid. Lowering the row
                // count alone is enough because the grid is row-major, so the first rows are a
                // prefix of the data.
                int shown = rows;
                if (c.display_type == DisplayType::stack) {
                    shown = std::min(
                        rows, static_cast<int>(static_cast<float>(view.stack_cutoff_ms) / (params.DT * 1000.0f)));
                }
                raster_ms = median_ms(
                    [&] {
                        compute_seismic_raster(raster, GridView<float>(cache.grid.data(), shown, cols),
                                               cache.whole_normaliser, 1.0f, view.seismic_colour_map,
                                               RasterView{view.zoom, view.pan_x, view.pan_y});
                    },
                    repeats);
            }
            // Filling the same raster with one colour is the lower bound the ratio is taken
            // against.
            const double fill = median_ms([&] { fill_raster(raster, 0x00FFFFFFu); }, repeats);
            char raster_text[32] = "-";
            if (raster_ms > 0.0) {
                std::snprintf(raster_text, sizeof raster_text, "%.2f", raster_ms);
            }
            std::printf("%-30s %10s %10.2f %10.2f", c.name, raster_text, paint, fill);
            if (raster_ms > 0.0) {
                std::printf("   raster/fill %.1fx", raster_ms / fill);
            }
            // The cache is new for each case, so the count covers the 22 paints of this one,
            // warm-up included.
            if (c.mask) {
                std::printf("   mask builds %d", cache.mask_builds);
            }
            std::printf("\n");
        }
    }

    if (wiggle_paint_ms >= 0.0) {
        std::printf(
            "\nwiggle display of the migrated section at %d x %d, 4 threads: %.2f ms a paint (goal 16 ms); "
            "%d traces of the grid, %d drawn at least %.0f pixels apart\n",
            kWidth, kHeight, wiggle_paint_ms, wiggle_traces, wiggle_drawn, static_cast<double>(kMinTraceSpacingPx));
    }

    // The migrated section as the paints above read it, for the mask and trace figures below.
    GridDims dims;
    std::vector<float> grid;
    std::size_t floats_read = 0;
    // The dimensions come first because the number of floats to read is their product.
    std::string failure = read_grid_dims(dir + "/seismicprocessing/migrated_dim.txt", dims);
    if (failure.empty()) {
        failure = read_float_grid(dir + "/seismicprocessing/migrated_image.bin",
                                  static_cast<std::size_t>(dims.rows) * dims.cols, grid, floats_read);
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_paint: %s\n", failure.c_str());
        return 1;
    }

    // The mask rule itself, built once per change.
    {
        ViewState view;
        DisplayCache cache;
        FileCache files;
        SectionScene scene{view, model, params, limits, layers, cache, files};
        scene.work_dir = dir;
        // The loop above may have ended on the machine's full thread count, so 4 is set again here
        // and in the sections below.
        omp_set_num_threads(4);
        const double mask = median_ms(
            [&] {
                // Each run masks a fresh copy, so none starts from a grid that is already masked;
                // the time therefore includes the copy.
                std::vector<float> copy = grid;
                apply_migration_mask(copy, dims.rows, dims.cols, model, limits, params, view.visible_layers);
            },
            5);
        std::printf("\nmigration mask build (%d x %d, 4 threads): %.1f ms\n", dims.rows, dims.cols, mask);
    }

    // Wiggle and variable-area traces over the migrated section's plot at 4 threads: drawn into
    // the raster (the screen's path) alone and over the colour raster, and through cairo paths
    // (the vector figures' path).
    {
        omp_set_num_threads(4);
        // One normaliser from the whole section serves every zoom and style, so the amplitudes are
        // scaled alike in all rows of the table.
        const float normaliser = amplitude_normaliser(grid.data(), grid.size());
        PlotRaster raster;
        if (!create_plot_raster(raster, plot.width, plot.height)) {
            std::printf("bench_paint: no %d x %d raster\n", plot.width, plot.height);
            return 1;
        }
        // This context draws on the same pixels as raster. The first argument of draw_traces picks
        // the path timed: the raster itself or this context.
        cairo_t* rcr = cairo_create(raster.surface);
        std::printf("\ntraces of the migrated section (%d x %d) on the %d x %d plot, 4 threads (median, ms)\n",
                    dims.rows, dims.cols, plot.width, plot.height);
        std::printf("%-24s %6s %7s %10s %14s %12s\n", "style", "zoom", "traces", "into raster", "colour+traces",
                    "cairo path");
        for (float zoom : {1.0f, 2.0f, 8.0f}) {
            TraceView tv;
            tv.rows = dims.rows;
            tv.cols = dims.cols;
            tv.width = plot.width;
            tv.height = plot.height;
            tv.zoom = zoom;
            // The same centring as in the display cases: zoom 2 on a plot 1600 wide gives a pan of
            // -800.
            tv.pan_x = static_cast<int>(plot.width / 2.0f * (1.0f - zoom));
            tv.pan_y = static_cast<int>(plot.height / 2.0f * (1.0f - zoom));
            // The selection depends on the view and not on the style, so one count serves the
            // three styles of this zoom.
            const int drawn = static_cast<int>(select_traces(tv).traces.size());
            for (TraceStyle style : {TraceStyle::wiggle, TraceStyle::variable_area, TraceStyle::colour_wiggle}) {
                TracePaint tp;
                tp.style = style;
                tp.normaliser = normaliser;
                tp.fill_rgb = lobe_fill_colour(SeismicColourMap::red_white_black, false);
                const double alone = median_ms(
                    [&] {
                        // Every run starts from a white raster so that traces do not pile up from
                        // run to run; the fill is part of each of the three times.
                        fill_raster(raster, 0x00FFFFFFu);
                        draw_traces(raster, grid.data(), tv, tp);
                    },
                    repeats);
                const double through_cairo = median_ms(
                    [&] {
                        fill_raster(raster, 0x00FFFFFFu);
                        draw_traces(rcr, grid.data(), tv, tp);
                        // Cairo may hold drawing back. The flush completes it inside the timed run
                        // and before the next fill writes to the pixels directly.
                        cairo_surface_flush(raster.surface);
                    },
                    5);
                const double both = median_ms(
                    [&] {
                        fill_raster(raster, 0x00FFFFFFu);
                        // For a style that draws no colour raster this branch is skipped, and the
                        // column repeats the same work as the one for traces alone.
                        if (style_draws_raster(style)) {
                            compute_seismic_raster(raster, GridView<float>(grid.data(), dims.rows, dims.cols),
                                                   normaliser, 1.0f, SeismicColourMap::red_white_black,
                                                   RasterView{zoom, tv.pan_x, tv.pan_y});
                        }
                        draw_traces(raster, grid.data(), tv, tp);
                    },
                    repeats);
                // The names are indexed by the enum's value, so their order has to match
                // TraceStyle.
                std::printf("%-24s %6.1f %7d %10.2f %14.2f %12.2f\n", kTraceStyleNames[static_cast<int>(style)], zoom,
                            drawn, alone, both, through_cairo);
            }
        }
        cairo_destroy(rcr);
    }

    // Figure files of the structural model and the migrated section: time to write and size.
    {
        omp_set_num_threads(4);
        std::printf("\nfigures (4 threads): ms to write, bytes\n");
        for (DisplayType display : {DisplayType::structural, DisplayType::migrated}) {
            for (const char* name : {"figure.png", "figure.pdf", "figure.svg"}) {
                ViewState view;
                DisplayCache cache;
                FileCache files;
                SectionScene scene{view, model, params, limits, layers, cache, files};
                scene.work_dir = dir;
                view.display_type = display;
                view.results_valid = true;
                view.seismic_view_requested = is_seismic_display(display);
                const std::string path = dir + "/" + name;
                const FigureSize size{250.0, 150.0, true, 300.0};
                std::string error;
                // All four runs write to the same path, so error and the size below belong to the
                // last one.
                const double ms = median_ms([&] { error = write_figure(path, size, scene, FigureOptions{}); }, 3);
                std::error_code ec;
                // The overload with an error code does not throw; a file whose size cannot be read
                // is printed as -1, followed by the writer's message if there is one.
                const auto bytes = std::filesystem::file_size(path, ec);
                std::printf("display %d, 250 x 150 mm %-12s %10.1f %12lld%s%s\n", static_cast<int>(display), name, ms,
                            ec ? -1LL : static_cast<long long>(bytes), error.empty() ? "" : "  ", error.c_str());
            }
        }
    }

    cairo_destroy(cr);
    cairo_surface_destroy(client);
    return 0;
}
