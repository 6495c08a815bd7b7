// Figures: format and size rules, a PNG probed where frame, axes and colour bar belong, an SVG
// read back as XML with its labels as text elements, a PDF page of the asked size, vector files of
// the default example under 2 MB, the true-scale rectangle and the layer legend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "display_test_support.h"
#include "render/colour_maps.h"
#include "render/figure.h"
#include "render/layer_legend.h"
#include "render/plot_scale.h"
#include "render/section_display.h"
#include "render/section_shapes.h"
#include "render/text_draw.h"

using namespace tessik;

namespace {

// Runs a command and returns its standard output.
std::string command_output(const std::string& command) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A migrated section of rows x cols over a model 150 m high and cols * 15 m wide, with a few
// elements; the grid is a dipping sinusoid.
struct FigureScene {
    ScratchDir dir;
    SceneParts parts;
    int rows, cols;
    FigureScene(DisplayType display_type, int grid_rows = 40, int grid_cols = 60) : rows(grid_rows), cols(grid_cols) {
        parts.scene.work_dir = dir.path;
        parts.limits.min_structure_x = 0.0;
        parts.limits.max_structure_x = cols * 15.0;
        parts.limits.min_structure_y = 0.0;
        parts.limits.max_structure_y = 150.0;
        parts.model.main.resize(1); // slot 0 unused
        add_element(parts.model.main, 300.0, 100.0, 20.0, 24);
        add_element(parts.model.main, 500.0, 50.0, 20.0, 1);
        add_element(parts.model.main, 700.0, 75.0, 20.0, -1);
        std::vector<float> grid(static_cast<std::size_t>(rows) * cols);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                grid[static_cast<std::size_t>(r) * cols + c] = std::sin(0.5f * r - 0.1f * c);
            }
        }
        for (const char* name : {"migrated", "stack", "velocity_crop"}) {
            dir.write_dims((std::string(name) + "_dim.txt").c_str(), rows, cols);
        }
        for (const char* name : {"migrated_image.bin", "stack.bin", "velocity_crop.bin"}) {
            dir.write_grid(name, grid);
        }
        parts.show_display(display_type);
    }
    std::string path(const char* name) const { return dir.path + "/" + name; }
};

TEST(FigureFiles, FormatFollowsTheExtension) {
    struct Case {
        const char* path;
        bool known;
        FigureFormat format;
    } cases[] = {
        {"a.png", true, FigureFormat::png},         {"dir/B.PNG", true, FigureFormat::png},
        {"c.svg", true, FigureFormat::svg},         {"d.Pdf", true, FigureFormat::pdf},
        {"e.jpg", false, FigureFormat::png},        {"noext", false, FigureFormat::png},
        {"dir.pdf/name", false, FigureFormat::png},
    };
    for (const Case& c : cases) {
        FigureFormat f = FigureFormat::png;
        EXPECT_EQ(figure_format_of(c.path, f), c.known) << c.path;
        if (c.known) {
            EXPECT_EQ(f, c.format) << c.path;
        }
    }
}

TEST(FigureFiles, CanvasSizesAndRefusedSizes) {
    FigureCanvas c;
    ASSERT_EQ(figure_canvas({1000, 700, false, 300}, FigureFormat::png, c), "");
    EXPECT_DOUBLE_EQ(c.device_width, 1000);
    EXPECT_DOUBLE_EQ(c.width, 1000);
    // 160 mm at 300 per inch: 1889.76 pixels, drawn at 300 / 96 device pixels per figure pixel.
    ASSERT_EQ(figure_canvas({160, 100, true, 300}, FigureFormat::png, c), "");
    EXPECT_DOUBLE_EQ(c.device_width, 1890);
    EXPECT_DOUBLE_EQ(c.device_height, 1181);
    EXPECT_DOUBLE_EQ(c.device_scale, 300.0 / 96.0);
    // Vector files in points: 160 mm = 453.54 pt; 1000 pixels at 96 per inch = 750 pt.
    ASSERT_EQ(figure_canvas({160, 100, true, 300}, FigureFormat::pdf, c), "");
    EXPECT_NEAR(c.device_width, 453.543, 1e-3);
    EXPECT_NEAR(c.width, 604.72, 1e-2);
    ASSERT_EQ(figure_canvas({1000, 700, false, 0}, FigureFormat::svg, c), "");
    EXPECT_DOUBLE_EQ(c.device_width, 750);

    const FigureSize refused[] = {{0, 700, false, 300},     {1000, -1, false, 300}, {NAN, 700, false, 300},
                                  {160, 100, true, 0},      {160, 100, true, 5000}, {200, 700, false, 300},
                                  {40000, 700, false, 300}, {40, 30, true, 300}};
    for (const FigureSize& s : refused) {
        FigureCanvas untouched;
        untouched.width = -7;
        EXPECT_NE(figure_canvas(s, FigureFormat::png, untouched), "") << s.width << " x " << s.height;
        EXPECT_EQ(untouched.width, -7);
    }
}

TEST(FigureFiles, PngHasFrameAxesAndColourBarWhereTheyBelong) {
    FigureScene fs(DisplayType::migrated);
    fs.parts.view.seismic_colour_map = SeismicColourMap::red_white_black; // red - white - black
    const std::string png = fs.path("section.png");
    ASSERT_EQ(write_figure(png, {1000, 700, false, 300}, fs.parts.scene, FigureOptions{}), "");
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 1000);
    EXPECT_EQ(cairo_image_surface_get_height(image), 700);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(data + static_cast<long>(y) * stride)[x] & 0x00FFFFFFu;
    };
    auto dark = [&](int x, int y) {
        const std::uint32_t p = pixel(x, y);
        return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    };
    // The plot: left 140, top 60, 720 x 600 pixels.
    const PlotRect plot = compute_plot_rect(1000, 700);
    EXPECT_TRUE(dark(plot.left - 1, plot.top + 300)) << "left border";
    EXPECT_TRUE(dark(plot.left + 360, plot.top - 1)) << "top border";
    EXPECT_TRUE(dark(plot.left + plot.width, plot.top + 300)) << "right border";
    EXPECT_TRUE(dark(plot.left + 360, plot.top + plot.height)) << "bottom border";
    EXPECT_TRUE(dark(plot.left - 3, plot.top)) << "the depth axis's first tick";
    const int x_tick = plot.left; // trace 0, where the raster draws it
    EXPECT_TRUE(dark(x_tick, plot.top - 3)) << "the trace axis's first tick";
    EXPECT_EQ(pixel(10, 10), 0xFFFFFFu) << "white ground, no window colour";
    // Colour bar: 390 pixels high (0.65 of the plot), 30 right of the plot, red at the top, black at the bottom.
    const int x0 = plot.left + plot.width + 30, h = static_cast<int>(plot.height * 0.65);
    const int y0 = plot.top + (plot.height - h) / 2;
    EXPECT_EQ(pixel(x0 + 9, y0 + 1), seismic_colour(1.0f - 2.0f / (h - 1), SeismicColourMap::red_white_black));
    EXPECT_EQ(pixel(x0 + 9, y0 + h - 1), seismic_colour(-1.0f, SeismicColourMap::red_white_black));
    EXPECT_TRUE(dark(x0, y0 + h / 2)) << "its border";
    // The section: sample (0, 0) = sin(0) = 0 is white at the top left; somewhere the grid is drawn in colour.
    int coloured = 0;
    for (int y = plot.top + 5; y < plot.top + plot.height - 5; y += 7) {
        for (int x = plot.left + 5; x < plot.left + plot.width - 5; x += 7) {
            coloured += pixel(x, y) != 0xFFFFFFu;
        }
    }
    EXPECT_GT(coloured, 1000);
    // Title band and captions hold text.
    int title_ink = 0, caption_ink = 0;
    for (int x = plot.left; x < plot.left + plot.width; ++x) {
        for (int y = 15; y < plot.top - 22; ++y) {
            title_ink += dark(x, y);
        }
        for (int y = plot.top + plot.height + 8; y < 700; ++y) {
            caption_ink += dark(x, y);
        }
    }
    EXPECT_GT(title_ink, 50);
    EXPECT_GT(caption_ink, 50);
    cairo_surface_destroy(image);
}

TEST(FigureFiles, SvgParsesWithTickLabelsAsTextElements) {
    FigureScene fs(DisplayType::migrated);
    const std::string svg = fs.path("section.svg");
    ASSERT_EQ(write_figure(svg, {1000, 700, false, 300}, fs.parts.scene, FigureOptions{}), "");
    const std::string script =
        "import sys, xml.etree.ElementTree as ET\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "for t in root.iter('{http://www.w3.org/2000/svg}text'): print(t.text)\n"
        "print('images', len(list(root.iter('{http://www.w3.org/2000/svg}image'))))\n";
    const std::string script_path = fs.path("read_svg.py");
    std::ofstream(script_path) << script;
    const std::string out = command_output("/usr/bin/python3 " + script_path + " " + svg + " 2>&1");
    for (const char* label : {"Depth-Migrated Section", "100 m", "800 m", "0 m", "Depth (m)", "Distance (m)",
                              "Amplitude (relative)", "0.00", "VE: "}) {
        EXPECT_NE(out.find(label), std::string::npos) << label << " missing from:\n" << out;
    }
    EXPECT_NE(out.find("images 1"), std::string::npos) << "the section as one embedded image:\n" << out;
}

TEST(FigureFiles, HugeRadiiAreDrawnCappedAtThePage) {
    // Elements whose radii would split a cairo arc into countless pieces: each file is written,
    // and the SVG's ellipses stay within a few page sizes (or are left out when they miss it).
    for (const double radius : {1.0e300, 1.0e30, 1.0e25, std::numeric_limits<double>::infinity()}) {
        FigureScene fs(DisplayType::structural);
        add_element(fs.parts.model.main, 400.0, 80.0, radius, 3);
        add_element(fs.parts.model.main, 1.0e30, 80.0, 10.0, 3); // far off the page
        for (const char* name : {"huge.svg", "huge.png", "huge.pdf"}) {
            ASSERT_EQ(write_figure(fs.path(name), {800, 500, false, 300}, fs.parts.scene, FigureOptions{}), "")
                << name << " at radius " << radius;
        }
        std::istringstream svg(read_file(fs.path("huge.svg")));
        std::string line;
        int ellipses = 0;
        while (std::getline(svg, line)) {
            const std::size_t at = line.find(" rx=\"");
            if (line.rfind("<ellipse", 0) != 0 || at == std::string::npos) {
                continue;
            }
            ++ellipses;
            EXPECT_LE(std::stod(line.substr(at + 5)), 4.0 * 800 + 16.0) << line;
        }
        EXPECT_EQ(ellipses, 4) << "the three elements on the page, the one far off it left out";
    }
}

TEST(FigureFiles, PdfHasOnePageOfTheAskedSize) {
    FigureScene fs(DisplayType::stack);
    const std::string pdf = fs.path("stack.pdf");
    ASSERT_EQ(write_figure(pdf, {160, 100, true, 300}, fs.parts.scene, FigureOptions{}), "");
    const std::string info = command_output("pdfinfo " + pdf + " 2>&1");
    std::istringstream lines(info);
    std::string line, pages, page_size;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, colon);
        const std::string value = line.substr(line.find_first_not_of(' ', colon + 1));
        if (key == "Pages") {
            pages = value;
        }
        if (key == "Page size") {
            page_size = value;
        }
    }
    EXPECT_EQ(pages, "1") << info;
    EXPECT_EQ(page_size, "453.543 x 283.465 pts") << info; // 160 x 100 mm
    // Text stays text: the labels can be extracted.
    const std::string text = command_output("pdftotext " + pdf + " - 2>&1");
    EXPECT_NE(text.find("Zero-Offset Stack Section"), std::string::npos) << text;
}

TEST(FigureFiles, FailedWriteNamesTheFileAndKeepsTheOldOne) {
    FigureScene fs(DisplayType::migrated);
    EXPECT_NE(write_figure(fs.path("no/such/dir/f.png"), {1000, 700, false, 300}, fs.parts.scene, {})
                  .find("no/such/dir/f.png"),
              std::string::npos);
    EXPECT_NE(write_figure(fs.path("f.jpg"), {1000, 700, false, 300}, fs.parts.scene, {}), "");
    // A display with nothing to draw (stale results, no grid files) leaves an earlier figure as it was.
    const std::string kept = fs.path("kept.pdf");
    std::ofstream(kept) << "earlier figure";
    fs.parts.show_display(DisplayType::migrated, false);
    EXPECT_NE(write_figure(kept, {1000, 700, false, 300}, fs.parts.scene, {}), "");
    EXPECT_EQ(read_file(kept), "earlier figure");
    fs.parts.show_display(DisplayType::migrated, true);
    std::filesystem::remove(fs.dir.path + "/seismicprocessing/migrated_dim.txt");
    EXPECT_NE(write_figure(kept, {1000, 700, false, 300}, fs.parts.scene, {}), "");
    EXPECT_EQ(read_file(kept), "earlier figure");
    EXPECT_FALSE(std::filesystem::exists(kept + ".partial"));
}

TEST(FigureDrawing, WiggleStylesReplaceOrOverlayTheRaster) {
    // The variable-area figure is black and white; colour density has colour.
    for (TraceStyle style : {TraceStyle::colour_density, TraceStyle::variable_area, TraceStyle::colour_wiggle}) {
        FigureScene fs(DisplayType::migrated);
        fs.parts.view.seismic_colour_map = SeismicColourMap::red_white_blue; // red - white - blue: only zero is grey
        ClientSurface client(1000, 700);
        fs.parts.view.trace_style = style;
        ASSERT_TRUE(draw_figure(client.cr, 1000, 700, fs.parts.scene, FigureOptions{}));
        const PlotRect plot = compute_plot_rect(1000, 700);
        int grey = 0, coloured = 0;
        for (int y = plot.top + 2; y < plot.top + plot.height - 2; y += 3) {
            for (int x = plot.left + 2; x < plot.left + plot.width - 100; x += 3) {
                const std::uint32_t p = client.pixel(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                (r == g && g == b ? grey : coloured) += 1;
            }
        }
        SCOPED_TRACE(kTraceStyleNames[static_cast<int>(style)]);
        if (style == TraceStyle::variable_area) {
            EXPECT_EQ(coloured, 0);
        } else {
            EXPECT_GT(coloured, grey);
        }
    }
}

TEST(FigureDrawing, SvgTextRecordsAnchorsAndRotation) {
    ClientSurface client(200, 200);
    std::vector<RecordedText> texts;
    record_text_on(client.cr, &texts);
    cairo_scale(client.cr, 2.0, 2.0);
    cairo_set_source_rgb(client.cr, 1.0, 0.0, 0.0);
    draw_text(client.cr, "a<b", kDefaultFont, 10, 20, HAlign::right, VAlign::top);
    draw_text(client.cr, "Depth (m)", kDefaultFont, 30, 40, HAlign::centre, VAlign::bottom, 270.0);
    record_text_on(client.cr, nullptr);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "a<b");
    EXPECT_DOUBLE_EQ(texts[0].x, 20.0); // the anchor, in device units
    EXPECT_GT(texts[0].y, 40.0);        // the baseline lies below the top
    EXPECT_DOUBLE_EQ(texts[0].size, 22.0);
    EXPECT_EQ(texts[0].align, HAlign::right);
    EXPECT_EQ(texts[0].rgb, 0xFF0000u);
    EXPECT_NEAR(std::fabs(texts[1].angle_degrees), 90.0, 1e-9);
    EXPECT_EQ(client.pixel(19, 45), 0u) << "nothing drawn while recording";
}

TEST(PlotScaleRect, FittedKeepsTheRectangleTrueScaleShrinksOneSide) {
    const PlotRect fitted{140, 60, 1640, 980};
    struct Case {
        double width_m, height_m;
        int width, height; // expected true-scale rectangle
    } cases[] = {
        {10095.0, 2200.0, 1640, 357}, // a wide section: full width, 1640 * 2200 / 10095 high
        {1000.0, 2000.0, 490, 980},   // a tall one: full height
        {1640.0, 980.0, 1640, 980},   // already at scale 1
    };
    for (const Case& c : cases) {
        const PlotScale f = plot_scale(fitted, c.width_m, c.height_m, PlotScaleMode::fitted);
        EXPECT_EQ(f.plot.width, fitted.width);
        EXPECT_EQ(f.plot.height, fitted.height);
        EXPECT_NEAR(f.exaggeration, (980.0 / c.height_m) / (1640.0 / c.width_m), 1e-12);
        const PlotScale t = plot_scale(fitted, c.width_m, c.height_m, PlotScaleMode::true_scale);
        EXPECT_EQ(t.plot.left, 140);
        EXPECT_EQ(t.plot.top, 60);
        EXPECT_EQ(t.plot.width, c.width);
        EXPECT_EQ(t.plot.height, c.height);
        EXPECT_NEAR(t.exaggeration, 1.0, 1.0 / std::min(c.width, c.height)) << c.width_m << " x " << c.height_m;
    }
    // A section of no extent keeps the fitted rectangle.
    EXPECT_EQ(plot_scale(fitted, 0.0, 100.0, PlotScaleMode::true_scale).plot.width, 1640);
}

TEST(PlotScaleRect, TrueScaleFigureShowsExaggerationOne) {
    FigureScene fs(DisplayType::migrated, 40, 60); // 900 m by 150 m
    std::vector<RecordedText> texts;
    ClientSurface client(1000, 700);
    record_text_on(client.cr, &texts);
    fs.parts.view.plot_scale_mode = PlotScaleMode::true_scale;
    ASSERT_TRUE(draw_figure(client.cr, 1000, 700, fs.parts.scene, FigureOptions{}));
    bool found = false;
    for (const RecordedText& t : texts) {
        found = found || t.text == "VE: 1.00x";
    }
    EXPECT_TRUE(found);
}

TEST(LayerLegend, EntriesNamedAndOrderedFromTheTop) {
    DemModel model;
    model.main.resize(1);
    for (int layer : {1, 24, 12, -1, -15, -14, 24, 0}) {
        add_element(model.main, 0, 0, 10, layer);
    }
    ViewState view;
    view.visible_layers = {-15};
    const std::vector<LegendEntry> e = layer_legend_entries(model, view, true);
    std::vector<std::string> labels;
    for (const LegendEntry& x : e) {
        labels.push_back(x.label);
    }
    // -14 is neither listed nor at least -1, so the structural display does not draw it.
    EXPECT_EQ(labels, (std::vector<std::string>{"24", "12", "1", "0", "-1 rigid block", "-15 box walls"}));
    EXPECT_EQ(e[0].argb, layer_colour(24, 255, DemColourScheme::geologic));
    view.visible_layers = {-14, 12};
    const std::vector<LegendEntry> overlay = layer_legend_entries(model, view, false);
    ASSERT_EQ(overlay.size(), 2u);
    EXPECT_EQ(overlay[1].label, "-14 pusher");
}

TEST(LayerLegend, SwatchesShowTheSchemesColours) {
    DemModel model;
    model.main.resize(1);
    for (int layer = 1; layer <= 30; ++layer) {
        add_element(model.main, 0, 0, 10, layer);
    }
    add_element(model.main, 0, 0, 10, -1);
    ViewState view;
    view.dem_colour_scheme = DemColourScheme::high_contrast;
    const std::vector<LegendEntry> e = layer_legend_entries(model, view, true);
    ClientSurface client(200, 400);
    cairo_set_source_rgb(client.cr, 1, 1, 1);
    cairo_paint(client.cr);
    draw_layer_legend(client.cr, e, 10, 10, 120, 300);
    const LegendLayout layout = layout_layer_legend(e, 10, 10, 120, 300);
    ASSERT_EQ(layout.slots.size(), e.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        const LegendSlot& s = layout.slots[i];
        EXPECT_LE(s.y + s.size, 310.0) << "inside the box";
        EXPECT_EQ(client.pixel(static_cast<int>(s.x + s.size / 2), static_cast<int>(s.y + s.size / 2)),
                  e[i].argb & 0x00FFFFFFu)
            << e[i].label;
    }
    // 30 numbered layers do not fit one column of 280 pixels: two columns.
    EXPECT_GT(layout.slots[29].x, layout.slots[0].x);
}

// The figure takes its elements from section_element_shapes: drawn into the screen's raster they
// must give exactly the screen renderers' pixels, for every display and overlay mode.
TEST(SectionShapes, SameElementsAsTheScreenRenderers) {
    struct Case {
        const char* name;
        DisplayType display;
        bool overlay, curtain, shutter;
        std::size_t shapes; // expected count
    } cases[] = {
        {"structural", DisplayType::structural, false, false, false, 4},        // every layer from -1 up
        {"impedance + overlay", DisplayType::impedance, true, false, false, 3}, // the listed layers 24, -1 and 20
        {"impedance", DisplayType::impedance, false, false, false, 0},
        {"migrated + overlay", DisplayType::migrated, true, false, false, 3},
        {"migrated, curtain", DisplayType::migrated, false, true, false, 2}, // centres left of x 360: 240 and 160 px
        {"migrated, shutter", DisplayType::migrated, false, true, true, 3},  // centres below y 300: 440, 480, 460 px
        {"stack + overlay", DisplayType::stack, true, false, false, 0},      // the stack takes no overlay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FigureScene fs(c.display);
        // Elements clear of the divider lines (x 360, y 300) and of the exaggeration label.
        DemModel& model = fs.parts.model;
        model.main.resize(1);
        add_element(model.main, 300.0, 100.0, 20.0, 24);  // listed
        add_element(model.main, 500.0, 40.0, 20.0, 3);    // not listed: structural display only
        add_element(model.main, 700.0, 110.0, 20.0, -15); // box wall, not listed: never drawn
        add_element(model.main, 200.0, 30.0, 15.0, -1);   // listed, drawn everywhere
        model.footwall.resize(1);
        add_element(model.footwall, 600.0, 35.0, 20.0, 20);
        model.has_footwall = true;
        fs.parts.view.dem_overlay = c.overlay;
        fs.parts.view.curtain_enabled = c.curtain;
        fs.parts.view.curtain_vertical = c.shutter;

        ClientSurface with(1000, 700), without(1000, 700);
        ASSERT_TRUE(paint_section(with.cr, 1000, 700, fs.parts.scene).drawn);
        DemModel saved = model;
        model = DemModel{};
        model.main.resize(1);
        ASSERT_TRUE(paint_section(without.cr, 1000, 700, fs.parts.scene).drawn);
        model = saved;

        const PlotRect plot = compute_plot_rect(1000, 700);
        PlotRaster raster;
        ASSERT_TRUE(create_plot_raster(raster, plot.width, plot.height));
        for (int y = 0; y < plot.height; ++y) {
            for (int x = 0; x < plot.width; ++x) {
                raster_pixel(raster, x, y) = without.pixel(plot.left + x, plot.top + y);
            }
        }
        cairo_surface_mark_dirty(raster.surface);
        const ElementMapping map = element_mapping(fs.parts.scene, fs.cols, plot);
        const std::vector<ElementShape> shapes = section_element_shapes(fs.parts.scene, map, c.display, plot);
        draw_element_shapes(raster, shapes);
        long differing = 0;
        for (int y = 0; y < plot.height; ++y) {
            for (int x = 0; x < plot.width; ++x) {
                differing += (raster_pixel(raster, x, y) & 0x00FFFFFFu) != with.pixel(plot.left + x, plot.top + y);
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(shapes.size(), c.shapes);
    }
}

// Where samples land: on a layout where every sample centre falls on a pixel centre, the figure
// (each sample's colour over its cell) and the screen (bilinear between samples) agree exactly at
// those pixels, at zoom 1 and zoomed and panned.
TEST(FigureDrawing, SamplesLandWhereTheScreenPutsThem) {
    struct Case {
        const char* name;
        DisplayType display;
        int rows, cols;
        float zoom;
        int pan_x, pan_y;
        double px_per_trace, px_per_row; // pixel step between sample centres
        double first_x, first_y;         // pixel of sample (0, 0)
    } cases[] = {
        // The 721 x 601 plot: (721 - 1) / (61 - 1) = 12 pixels a trace, 600 / 40 = 15 a row.
        {"stack", DisplayType::stack, 41, 61, 1.0f, 0, 0, 12.0, 15.0, 0.0, 0.0},
        {"stack zoomed", DisplayType::stack, 41, 61, 2.0f, -100, -50, 24.0, 30.0, -100.0, -50.0},
        // Impedance: the last column at (cols - 1) / cols of the width, 720 / 60 = 12 pixels; 11
        // rows of 15 m over the 150 m structure, 60 pixels each.
        {"impedance", DisplayType::impedance, 11, 60, 1.0f, 0, 0, 12.0, 60.0, 0.0, 0.0},
        {"impedance zoomed", DisplayType::impedance, 11, 60, 2.0f, -96, -120, 24.0, 120.0, -96.0, -120.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FigureScene fs(c.display, c.rows, c.cols);
        fs.parts.view.seismic_colour_map = SeismicColourMap::greyscale; // greyscale
        fs.parts.view.zoom = c.zoom;
        fs.parts.view.pan_x = c.pan_x;
        fs.parts.view.pan_y = c.pan_y;
        ClientSurface screen(1001, 701), figure(1001, 701);
        ASSERT_TRUE(paint_section(screen.cr, 1001, 701, fs.parts.scene).drawn);
        ASSERT_TRUE(draw_figure(figure.cr, 1001, 701, fs.parts.scene, FigureOptions{}));
        const PlotRect plot = compute_plot_rect(1001, 701);
        ASSERT_EQ(plot.width, 721);
        auto inside = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < plot.width && y < plot.height &&
                   !(x >= plot.width - 100 && y >= plot.height - 40); // the exaggeration label
        };
        auto centre_x = [&](int k) { return static_cast<int>(c.first_x + k * c.px_per_trace); };
        auto centre_y = [&](int r) { return static_cast<int>(c.first_y + r * c.px_per_row); };
        // A cell's edges lie halfway between sample centres: one pixel short of halfway the
        // figure still shows the sample, one pixel past it the neighbour.
        const int in_x = static_cast<int>(c.px_per_trace / 2) - 1, out_x = in_x + 2;
        const int in_y = static_cast<int>(c.px_per_row / 2) - 1, out_y = in_y + 2;
        int compared = 0, differing = 0, misplaced_edges = 0;
        for (int r = 0; r < c.rows; ++r) {
            for (int k = 0; k < c.cols; ++k) {
                const int x = centre_x(k), y = centre_y(r);
                if (!inside(x, y)) {
                    continue;
                }
                ++compared;
                const std::uint32_t sample = figure.pixel(plot.left + x, plot.top + y);
                differing += screen.pixel(plot.left + x, plot.top + y) != sample;
                if (k + 1 < c.cols && inside(x + out_x, y) && inside(centre_x(k + 1), y)) {
                    misplaced_edges += figure.pixel(plot.left + x + in_x, plot.top + y) != sample;
                    misplaced_edges += figure.pixel(plot.left + x + out_x, plot.top + y) !=
                                       figure.pixel(plot.left + centre_x(k + 1), plot.top + y);
                }
                if (r + 1 < c.rows && inside(x, y + out_y) && inside(x, centre_y(r + 1))) {
                    misplaced_edges += figure.pixel(plot.left + x, plot.top + y + in_y) != sample;
                    misplaced_edges += figure.pixel(plot.left + x, plot.top + y + out_y) !=
                                       figure.pixel(plot.left + x, plot.top + centre_y(r + 1));
                }
            }
        }
        EXPECT_GT(compared, 150);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(misplaced_edges, 0);
    }
}

#ifdef TESSIK_EXAMPLES_DIR
// The default example (model 263) with result grids of its size: the migrated section over its
// 673 traces, with 233 rows (the programs write 220) of noise-like values, the hardest case for
// the image compression.
TEST(FigureFiles, VectorFilesOfTheDefaultExampleStayUnderTwoMegabytes) {
    ScratchDir dir;
    SceneParts parts;
    parts.scene.work_dir = dir.path;
    ASSERT_EQ(load_model_file(parts.model, std::string(TESSIK_EXAMPLES_DIR) + "/modelresults263.txt"), "");
    const std::string layers = dir.path + "/seismicprocessing/implayers.txt";
    ASSERT_TRUE(save_layer_table(default_layer_table(), layers).empty());
    ASSERT_EQ(
        export_element_model(parts.model, 264, parts.limits, layers, dir.path + "/seismicprocessing/modeltoseismic.txt",
                             dir.path + "/seismicprocessing/limits.txt"),
        "");
    const int cols = static_cast<int>((parts.limits.max_structure_x - parts.limits.min_structure_x) / 15.0);
    const int rows = 233;
    std::vector<float> grid(static_cast<std::size_t>(rows) * cols);
    unsigned seed = 12345u;
    for (float& v : grid) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    dir.write_dims("migrated_dim.txt", rows, cols);
    dir.write_grid("migrated_image.bin", grid);
    dir.write_dims("velocity_crop_dim.txt", rows, cols);
    dir.write_grid("velocity_crop.bin", grid);
    struct Case {
        DisplayType display;
        bool overlay;
        TraceStyle style;
        const char* name;
    } cases[] = {
        {DisplayType::migrated, false, TraceStyle::colour_density, "migrated.pdf"},
        {DisplayType::migrated, false, TraceStyle::colour_wiggle, "migrated_wiggle.svg"},
        {DisplayType::migrated, true, TraceStyle::colour_density, "migrated_overlay.pdf"},
        {DisplayType::structural, false, TraceStyle::colour_density, "structural.pdf"},
        {DisplayType::structural, false, TraceStyle::colour_density, "structural.svg"},
    };
    for (const Case& c : cases) {
        parts.show_display(c.display);
        parts.view.dem_overlay = c.overlay;
        parts.view.trace_style = c.style;
        const std::string path = dir.path + "/" + c.name;
        ASSERT_EQ(write_figure(path, {250, 150, true, 300}, parts.scene, FigureOptions{}), "") << c.name;
        const auto bytes = std::filesystem::file_size(path);
        std::printf("%s: %ld bytes\n", c.name, static_cast<long>(bytes));
        EXPECT_LT(bytes, 2u * 1024u * 1024u) << c.name;
    }
}
#endif

} // namespace

namespace {

// The screen paint of the migrated section in each style: the styles without the colour raster
// leave the plot black and white (black lobes), the others in colour; traces reach only the
// stack and the migrated section, and follow the curtain (the model side keeps its elements).
TEST(ScreenTraceStyle, StylesDrawOrSkipTheColourRaster) {
    struct Case {
        const char* name;
        DisplayType display;
        TraceStyle style;
        bool curtain;
        bool coloured; // some plot pixels are neither grey nor white
        bool dark;     // some plot pixels are black (trace lines or lobes)
    } cases[] = {
        {"migrated, colour density", DisplayType::migrated, TraceStyle::colour_density, false, true, false},
        {"migrated, wiggle", DisplayType::migrated, TraceStyle::wiggle, false, false, true},
        {"migrated, variable area", DisplayType::migrated, TraceStyle::variable_area, false, false, true},
        {"migrated, colour + wiggle", DisplayType::migrated, TraceStyle::colour_wiggle, false, true, true},
        {"stack, wiggle", DisplayType::stack, TraceStyle::wiggle, false, false, true},
        {"migrated, wiggle, curtain", DisplayType::migrated, TraceStyle::wiggle, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FigureScene fs(c.display);
        fs.parts.view.seismic_colour_map = SeismicColourMap::red_white_blue; // red - white - blue
        fs.parts.view.trace_style = c.style;
        fs.parts.view.curtain_enabled = c.curtain;
        ClientSurface client(1000, 700);
        const SectionPaint painted = paint_section(client.cr, 1000, 700, fs.parts.scene);
        ASSERT_TRUE(painted.drawn);
        const PlotRect& plot = painted.plot;
        int coloured = 0, dark = 0;
        for (int y = plot.top + 2; y < plot.top + plot.height - 45; y += 2) {
            for (int x = plot.left + 2; x < plot.left + plot.width - 2; x += 2) {
                const std::uint32_t p = client.pixel(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                coloured += !(r == g && g == b);
                dark += p == 0u;
            }
        }
        EXPECT_EQ(coloured > 0, c.coloured) << coloured;
        EXPECT_EQ(dark > 0, c.dark) << dark;
    }
}

// True scale on screen: the depth displays shrink the plot to exaggeration 1 and report that
// rectangle for the pointer input; the stack keeps the fitted plot.
TEST(ScreenPlotScale, TrueScaleShrinksTheReportedPlotButNotTheStacks) {
    for (DisplayType display : {DisplayType::structural, DisplayType::migrated, DisplayType::stack}) {
        FigureScene fs(display, 40, 60); // 900 m by 150 m
        fs.parts.view.plot_scale_mode = PlotScaleMode::true_scale;
        ClientSurface client(1000, 700);
        const SectionPaint painted = paint_main_window(client.cr, 1000, 700, fs.parts.scene);
        ASSERT_TRUE(painted.placed);
        const PlotRect fitted = compute_plot_rect(1000, 700);
        EXPECT_EQ(painted.plot.left, fitted.left);
        EXPECT_EQ(painted.plot.width, fitted.width);
        if (display == DisplayType::stack) {
            EXPECT_EQ(painted.plot.height, fitted.height);
        } else {
            EXPECT_EQ(painted.plot.height, 120) << "720 px across 900 m: 150 m is 120 px";
            EXPECT_EQ(client.pixel(fitted.left + 100, fitted.top + 200) & 0xFFFFFFu,
                      display == DisplayType::structural ? 0xDCDCDCu : 0xFFFFFFu)
                << "below the plot lies the window";
        }
    }
}

// The structural display shows its layer legend in the right margin on screen as on the figure.
TEST(ScreenLayerLegend, StructuralDisplayShowsTheSwatches) {
    FigureScene fs(DisplayType::structural);
    ClientSurface client(1000, 700);
    const SectionPaint painted = paint_section(client.cr, 1000, 700, fs.parts.scene);
    ASSERT_TRUE(painted.drawn);
    const std::vector<LegendEntry> entries = layer_legend_entries(fs.parts.model, fs.parts.view, true);
    double x = 0.0, width = 0.0;
    ASSERT_TRUE(layer_legend_box(painted.plot, 1000, x, width));
    const LegendLayout layout = layout_layer_legend(entries, x, painted.plot.top, width, painted.plot.height);
    ASSERT_EQ(layout.slots.size(), 3u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LegendSlot& s = layout.slots[i];
        EXPECT_EQ(client.pixel(static_cast<int>(s.x + s.size / 2), static_cast<int>(s.y + s.size / 2)),
                  entries[i].argb & 0x00FFFFFFu)
            << entries[i].label;
    }
}

} // namespace

// The "+" label at the top of the colour bar, as texts recorded from one drawing.
std::string colour_bar_top_label(const std::vector<RecordedText>& texts) {
    for (const RecordedText& t : texts) {
        if (!t.text.empty() && t.text[0] == '+') {
            return t.text;
        }
    }
    return "";
}

// The texts of the scene painted in a 1000 x 700 window and drawn as a figure of that size.
std::vector<RecordedText> screen_texts(FigureScene& fs) {
    ClientSurface screen(1000, 700);
    std::vector<RecordedText> texts;
    record_text_on(screen.cr, &texts);
    EXPECT_TRUE(paint_main_window(screen.cr, 1000, 700, fs.parts.scene).drawn);
    return texts;
}

std::vector<RecordedText> figure_texts(FigureScene& fs) {
    ClientSurface figure(1000, 700);
    std::vector<RecordedText> texts;
    record_text_on(figure.cr, &texts);
    EXPECT_TRUE(draw_figure(figure.cr, 1000, 700, fs.parts.scene, FigureOptions{}));
    return texts;
}

TEST(ColourBar, ScreenAndFigureLabelTheSaturationAmplitude) {
    struct Case {
        DisplayType display;
        double gain;
        int cutoff_ms; // the stack's cutoff: fewer rows shown than the raster is normalised over
    } cases[] = {{DisplayType::migrated, 1.0, 0}, {DisplayType::migrated, 2.0, 0}, {DisplayType::stack, 2.0, 40}};
    for (const Case& c : cases) {
        FigureScene fs(c.display);
        fs.parts.view.gain = c.gain;
        if (c.cutoff_ms > 0) {
            fs.parts.view.stack_cutoff_ms = c.cutoff_ms;
        }
        const std::string on_screen = colour_bar_top_label(screen_texts(fs));
        const std::string in_figure = colour_bar_top_label(figure_texts(fs));
        LoadedSection section;
        ASSERT_TRUE(load_section(fs.parts.scene, section));
        const double saturation = section_raster_normaliser(fs.parts.scene, section) / c.gain;
        SCOPED_TRACE(format_text("display %d gain %g", static_cast<int>(c.display), c.gain));
        EXPECT_EQ(on_screen, format_text("+%.2e", saturation));
        EXPECT_EQ(in_figure, on_screen);
    }
}

// Plot pixels and texts of a 1000 x 700 figure drawn with options.
struct DrawnFigure {
    std::vector<std::uint32_t> plot_pixels;
    std::vector<RecordedText> texts;
};

DrawnFigure draw_with(FigureScene& fs, const FigureOptions& options) {
    ClientSurface figure(1000, 700);
    DrawnFigure drawn;
    record_text_on(figure.cr, &drawn.texts);
    EXPECT_TRUE(draw_figure(figure.cr, 1000, 700, fs.parts.scene, options));
    LoadedSection section;
    EXPECT_TRUE(load_section(fs.parts.scene, section));
    const PlotRect plot = section_plot_rect(fs.parts.scene, section, compute_plot_rect(1000, 700));
    cairo_surface_flush(figure.surface);
    for (int y = plot.top; y < plot.top + plot.height; ++y) {
        for (int x = plot.left; x < plot.left + plot.width; ++x) {
            drawn.plot_pixels.push_back(figure.pixel(x, y));
        }
    }
    return drawn;
}

// Two sections, one of twice the other's amplitude: each at its own scale they look alike and
// label their colour bars apart; at one scale (the stronger one's) their labels agree, the stronger
// looks as at its own scale and the weaker shows weaker colours. The depth caption replaces the
// depth axis's title, not the stack's time axis title.
TEST(FigureScale, SectionsOfDifferentAmplitudeShareOneScale) {
    for (DisplayType display : {DisplayType::migrated, DisplayType::stack}) {
        SCOPED_TRACE(static_cast<int>(display));
        FigureScene weak(display), strong(display);
        std::vector<float> doubled(static_cast<std::size_t>(strong.rows) * strong.cols);
        for (int r = 0; r < strong.rows; ++r) {
            for (int c = 0; c < strong.cols; ++c) {
                doubled[static_cast<std::size_t>(r) * strong.cols + c] = 2.0f * std::sin(0.5f * r - 0.1f * c);
            }
        }
        strong.dir.write_grid(display == DisplayType::stack ? "stack.bin" : "migrated_image.bin", doubled);
        const DrawnFigure weak_own = draw_with(weak, FigureOptions{});
        const DrawnFigure strong_own = draw_with(strong, FigureOptions{});
        ASSERT_FALSE(weak_own.plot_pixels.empty());
        EXPECT_EQ(weak_own.plot_pixels, strong_own.plot_pixels);
        EXPECT_NE(colour_bar_top_label(weak_own.texts), colour_bar_top_label(strong_own.texts));

        LoadedSection section;
        ASSERT_TRUE(load_section(strong.parts.scene, section));
        FigureOptions shared;
        shared.amplitude_normaliser = section_raster_normaliser(strong.parts.scene, section);
        shared.depth_caption = "Depth (m) below the datum at 150.00 m";
        const DrawnFigure weak_shared = draw_with(weak, shared);
        const DrawnFigure strong_shared = draw_with(strong, shared);
        EXPECT_EQ(colour_bar_top_label(weak_shared.texts), colour_bar_top_label(strong_own.texts));
        EXPECT_EQ(colour_bar_top_label(strong_shared.texts), colour_bar_top_label(strong_own.texts));
        EXPECT_EQ(strong_shared.plot_pixels, strong_own.plot_pixels);
        EXPECT_NE(weak_shared.plot_pixels, weak_own.plot_pixels);
        bool captioned = false, timed = false;
        for (const RecordedText& t : weak_shared.texts) {
            captioned = captioned || t.text == shared.depth_caption;
            timed = timed || t.text == "TWT (ms)";
        }
        EXPECT_EQ(captioned, display != DisplayType::stack);
        EXPECT_EQ(timed, display == DisplayType::stack);
    }
}

// The impedance figure colours and labels the range it is given.
TEST(FigureScale, ImpedanceRangeReplacesTheSectionsOwn) {
    FigureScene fs(DisplayType::impedance);
    const DrawnFigure own = draw_with(fs, FigureOptions{});
    LoadedSection section;
    ASSERT_TRUE(load_section(fs.parts.scene, section));
    FigureOptions wider;
    wider.impedance_min = section.gmin - (section.gmax - section.gmin);
    wider.impedance_max = section.gmax;
    const DrawnFigure shared = draw_with(fs, wider);
    EXPECT_NE(shared.plot_pixels, own.plot_pixels);
    bool labelled = false;
    for (const RecordedText& t : shared.texts) {
        labelled = labelled || t.text == format_text("%.1e", static_cast<double>(wider.impedance_min));
    }
    EXPECT_TRUE(labelled);
}

// A PNG figure says its resolution: the pixels per inch it was drawn at (96 for a size in pixels,
// the chosen resolution for one in millimetres), as pixels per metre in a pHYs chunk.
TEST(FigureFiles, PngCarriesItsResolution) {
    const struct {
        FigureSize size;
        std::uint32_t per_metre;
    } cases[] = {{{1000, 700, false, 300}, 3780}, {{85, 60, true, 300}, 11811}, {{85, 60, true, 600}, 23622}};
    for (const auto& c : cases) {
        FigureScene fs(DisplayType::migrated);
        const std::string path = fs.path("section.png");
        ASSERT_EQ(write_figure(path, c.size, fs.parts.scene, FigureOptions{}), "");
        std::ifstream in(path, std::ios::binary);
        const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(png.size(), 54u);
        EXPECT_EQ(png.substr(33, 8), std::string("\0\0\0\x09pHYs", 8)) << "right after the header";
        auto be32 = [&](std::size_t at) {
            return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
                   (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(41), c.per_metre);
        EXPECT_EQ(be32(45), c.per_metre);
        EXPECT_EQ(png[49], '\x01') << "per metre";
        // The reader accepts the chunk (a wrong checksum fails the read).
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(image);
    }
}

// Pure wiggle and variable-area traces draw no colours, so neither the screen nor a figure shows
// a colour bar for them; the colour styles keep it.
TEST(ColourBar, OnlyForStylesThatDrawColours) {
    for (int s = 0; s < kTraceStyleCount; ++s) {
        const TraceStyle style = static_cast<TraceStyle>(s);
        FigureScene fs(DisplayType::migrated);
        fs.parts.view.trace_style = style;
        const std::string on_screen = colour_bar_top_label(screen_texts(fs));
        const std::string in_figure = colour_bar_top_label(figure_texts(fs));
        SCOPED_TRACE(kTraceStyleNames[s]);
        EXPECT_EQ(on_screen.empty(), !style_draws_raster(style));
        EXPECT_EQ(in_figure.empty(), !style_draws_raster(style));
    }
}

// Figures at paper sizes, a journal column (85 x 60 mm) and a page width (180 x 110 mm): no two
// texts overlap, every text lies inside the page, and the tick labels read 7 to 9 points.
TEST(FigureLayout, PaperSizesKeepTextsApartAndOnThePage) {
    const struct { double width_mm, height_mm; } sizes[] = {{85.0, 60.0}, {180.0, 110.0}};
    for (const auto& size : sizes) {
        for (DisplayType display :
             {DisplayType::structural, DisplayType::impedance, DisplayType::stack, DisplayType::migrated}) {
            FigureScene fs(display);
            FigureCanvas canvas;
            ASSERT_EQ(figure_canvas({size.width_mm, size.height_mm, true, 300}, FigureFormat::pdf, canvas), "");
            ClientSurface page(static_cast<int>(canvas.width), static_cast<int>(canvas.height));
            std::vector<RecordedText> texts;
            record_text_on(page.cr, &texts);
            ASSERT_TRUE(draw_figure(page.cr, canvas.width, canvas.height, fs.parts.scene, FigureOptions{}));
            SCOPED_TRACE(
                format_text("%g x %g mm, display %d", size.width_mm, size.height_mm, static_cast<int>(display)));
            ASSERT_GT(texts.size(), 5u);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const RecordedText& a = texts[i];
                EXPECT_GE(a.box_left, 0.0) << a.text;
                EXPECT_GE(a.box_top, 0.0) << a.text;
                EXPECT_LE(a.box_right, canvas.width) << a.text << " from " << a.box_left;
                EXPECT_LE(a.box_bottom, canvas.height) << a.text;
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    const RecordedText& b = texts[j];
                    const bool apart = a.box_right <= b.box_left || b.box_right <= a.box_left ||
                                       a.box_bottom <= b.box_top || b.box_bottom <= a.box_top;
                    EXPECT_TRUE(apart) << "\"" << a.text << "\" overlaps \"" << b.text << "\" " << a.box_left << ","
                                       << a.box_top << "," << a.box_right << "," << a.box_bottom << " vs " << b.box_left
                                       << "," << b.box_top << "," << b.box_right << "," << b.box_bottom;
                }
            }
            // Tick labels ("<n> m", "<n> ms") and the exaggeration label read 7 to 9 points; figure
            // pixels are 1/96 inch; the exaggeration label is as large as the tick labels.
            bool exaggeration_shown = false;
            double tick_size = 0.0;
            for (const RecordedText& t : texts) {
                const bool exaggeration = t.text.rfind("VE: ", 0) == 0;
                if (exaggeration || (t.text.find(" m") != std::string::npos && t.text.find("(") == std::string::npos)) {
                    const double pt = t.size * 72.0 / 96.0;
                    EXPECT_GE(pt, 6.99) << t.text;
                    EXPECT_LE(pt, 9.0) << t.text;
                    tick_size = exaggeration ? tick_size : t.size;
                }
            }
            for (const RecordedText& t : texts) {
                if (t.text.rfind("VE: ", 0) == 0) {
                    EXPECT_NEAR(t.size, tick_size, 0.01) << t.text;
                    // Its dark box lies behind the whole label (the texts are recorded, not drawn),
                    // neither clipped by the plot's edge nor smaller than the label.
                    exaggeration_shown = true;
                    for (double x : {t.box_left + 1.0, t.box_right - 1.0}) {
                        for (double y : {t.box_top + 1.0, t.box_bottom - 1.0}) {
                            const std::uint32_t c = page.pixel(static_cast<int>(x), static_cast<int>(y));
                            EXPECT_LT(std::max({c >> 16, (c >> 8) & 0xffu, c & 0xffu}), 80u)
                                << t.text << " at " << x << "," << y << ": " << std::hex << c;
                        }
                    }
                }
            }
            EXPECT_EQ(exaggeration_shown, display != DisplayType::stack) << "depth axes show their exaggeration";
        }
    }
}

// Switching the figure unit converts the numbers at the PNG resolution.
TEST(FigureSizeUnits, MillimetresAndPixelsConvert) {
    EXPECT_NEAR(figure_length_in_unit(1004.0, false, true, 300.0), 85.0, 0.01);
    EXPECT_NEAR(figure_length_in_unit(85.0, true, false, 300.0), 1003.94, 0.01);
    EXPECT_DOUBLE_EQ(figure_length_in_unit(85.0, true, true, 300.0), 85.0);
    EXPECT_DOUBLE_EQ(figure_length_in_unit(640.0, false, true, 0.0), 640.0);
}

// The well log's "Active Trace" marker (drawn on screen while the strip is open) stays out of figures.
TEST(FigureDrawing, ActiveTraceMarkerStaysOutOfFigures) {
    FigureScene fs(DisplayType::migrated);
    fs.parts.view.well_log_visible = true;
    fs.parts.view.well_log_trace = 30;
    auto marked = [](const std::vector<RecordedText>& texts) {
        for (const RecordedText& t : texts) {
            if (t.text.rfind("Active Trace", 0) == 0) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(marked(figure_texts(fs)));
}
