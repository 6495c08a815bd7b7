// The movie's frames are drawn straight into palette indices: discs in their layer's colour, the
// section through a 128-step ramp of the viewer's seismic colour map, the labels from a cairo
// glyph mask. The palette is fixed, so equal inputs give equal bytes.
#include "batch/movie.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <cairo.h>
#include <gif_lib.h>

#include "exchange/file_io.h"
#include "render/colour_maps.h"
#include "model/dem_model.h"

namespace tessik {

namespace {

// Draws a run as a looping GIF: each frame shows the model's discs with the SEG-Y sections below
// it. write_sequence_movie loads all frames before anything is drawn, because put_frames takes one
// extent and one amplitude scale per section row from the whole sequence, which keeps the frames
// comparable. encode_gif holds the file and palette open around that drawing. The index constants,
// make_palette and the drawing functions must agree on which palette entry means what. Failures
// come back as text, with "" for success.
constexpr int kWhite = 0;
constexpr int kBlack = 1;
constexpr int kGrey = 2;
constexpr int kFirstLayerColour = 3; // layers 1..60
constexpr int kLayerColours = 60;
constexpr int kBaseColour = 63; // layers 0 and below (rigid blocks)
// The ranges must not overlap and must stay below 256: layers take 3 to 62, the base 63, the ramp
// 64 to 191.
constexpr int kFirstRamp = 64;  // 128 steps of the seismic colour map
constexpr int kRampSteps = 128;
constexpr SeismicColourMap kSeismicColourMap = SeismicColourMap::red_white_black; // the viewer's default
constexpr int kTitleHeight = 30;                                                  // pixels
constexpr int kMargin = 10;                                                       // pixels

// SEG-Y numbers are big-endian; putting them together by shifts works on any host byte order.
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// IBM single precision: a sign bit, a 7-bit exponent of 16 biased by 64, and a 24-bit fraction.
// 0x42640000 has exponent 2 and fraction 0.390625, so it gives 0.390625 * 256 = 100.
float ibm_to_float(std::uint32_t b) {
    const std::uint32_t m = b & 0xFFFFFFu;
    if (m == 0) {
        return 0.0f;
    }
    const int e = int((b >> 24) & 0x7F) - 64;
    // 16^e equals 2^(4e), which ldexp applies without rounding.
    const double v = std::ldexp(double(m) / 16777216.0, 4 * e);
    return float((b & 0x80000000u) ? -v : v);
}

// One palette index per pixel, row by row from the top, the layout EGifPutLine takes. at() checks
// no bounds, so the drawing functions clip first.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<GifPixelType> pixels;
    GifPixelType& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Starts inside out, so the first add sets all four sides. If nothing is added, xmax stays below
// xmin, which put_frames tests for.
struct Box {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300; // m, y positive downwards
    void add(double x0, double x1, double y0, double y1) {
        xmin = std::min(xmin, x0);
        xmax = std::max(xmax, x1);
        ymin = std::min(ymin, y0);
        ymax = std::max(ymax, y1);
    }
};

// The sections stand in drawing order, the migrated one before the PSF one, and each frame must
// have as many as the first.
struct LoadedFrame {
    int number = 0;
    DemModel model;
    std::vector<Grid<float>> sections; // the section rows, top to bottom: samples rows of traces columns
    double section_x0 = 0.0;           // x of the first trace, m
};

// Used both for drawing and for the extent, so that elements left out of the picture do not
// stretch its scale.
bool drawn_layer(int layer) { return layer != -15 && layer != -14; }

// Colours repeat after 60 layers: layer 60 gets index 62 and layer 61 gets 3 again.
int layer_index(int layer) { return layer >= 1 ? kFirstLayerColour + (layer - 1) % kLayerColours : kBaseColour; }

// x and y are scaled separately to fill the panel, so a disc is drawn as an ellipse. The box must
// have a positive width and height, which put_frames has checked. Element 0 is passed over, as in
// the other element loops here.
void draw_discs(Frame& f, const std::vector<DemElement>& elements, const Box& box, int top, int panel_h) {
    const double sx = (f.width - 2.0 * kMargin) / (box.xmax - box.xmin);
    const double sy = panel_h / (box.ymax - box.ymin);
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const DemElement& e = elements[i];
        if (!drawn_layer(e.layer_id)) {
            continue;
        }
        const double cx = kMargin + (e.x - box.xmin) * sx;
        const double cy = top + (e.y - box.ymin) * sy;
        // A radius of at least half a pixel keeps tiny elements from vanishing.
        const double rx = std::max(e.radius * sx, 0.5), ry = std::max(e.radius * sy, 0.5);
        // Clipping to the frame's width and the panel's rows keeps at() in range and discs out of
        // the neighbouring panels.
        const int x0 = std::max(0, int(std::floor(cx - rx))), x1 = std::min(f.width - 1, int(std::ceil(cx + rx)));
        const int y0 = std::max(top, int(std::floor(cy - ry))),
                  y1 = std::min(top + panel_h - 1, int(std::ceil(cy + ry)));
        const GifPixelType colour = GifPixelType(layer_index(e.layer_id));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
                // The first test asks whether the pixel's centre lies in the ellipse. A small disc
                // can fall between pixel centres, so the pixel that holds its own centre is
                // painted as well.
                if (u * u + v * v <= 1.0 || (x == int(cx) && y == int(cy))) {
                    f.at(x, y) = colour;
                }
            }
        }
    }
}

// Goes from each pixel back to its nearest trace and sample, so a coarse section leaves no gaps.
// The x scale is the one draw_discs uses, which keeps traces below the elements at the same x.
void draw_section(Frame& f, const Grid<float>& s, double section_x0, const Box& box, double dx, double depth_m,
                  float normaliser, int top, int panel_h) {
    const long samples = long(s.rows);
    const long traces = long(s.cols);
    const double sx = (f.width - 2.0 * kMargin) / (box.xmax - box.xmin);
    const double dz = depth_m / panel_h;
    for (int y = top; y < top + panel_h; ++y) {
        const double z = (y - top + 0.5) * dz;
        for (int x = 0; x < f.width; ++x) {
            const double xm = box.xmin + (x + 0.5 - kMargin) / sx;
            const long trace = std::lround((xm - section_x0) / dx);
            // The samples fill the panel's whole height: with 400 samples and 200 pixel rows, row
            // 10 has its centre at 10.5 and reads sample 21.
            const long sample = long(z / depth_m * double(samples));
            // Pixels beside the section, such as those in the margins, keep the white background.
            if (trace < 0 || trace >= traces || sample >= samples) {
                continue;
            }
            const float v = s.values[std::size_t(sample) * std::size_t(traces) + std::size_t(trace)];
            const float a = normalise_amplitude(v, normaliser, 1.0f);
            // Amplitude -1 goes to step 0, 0 to step 64 (63.5 rounded up) and 1 to step 127. The
            // clamp keeps anything beyond from reaching palette entries outside the ramp.
            const int step = std::clamp(int(std::lround((a + 1.0f) * 0.5f * (kRampSteps - 1))), 0, kRampSteps - 1);
            f.at(x, y) = GifPixelType(kFirstRamp + step);
        }
    }
}

// Black text at (x, baseline y) through a glyph mask.
void draw_label(Frame& f, const std::string& text, int x, int y, double size) {
    // The mask has one coverage byte per pixel and the size of the frame, so both share
    // coordinates.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, f.width, f.height);
    cairo_t* cr = cairo_create(mask);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
    cairo_destroy(cr);
    // cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    // cairo may pad its rows, so they are stepped by stride and not by width.
    const int stride = cairo_image_surface_get_stride(mask);
    // A surface in an error state has no data; the frame then goes out without its label.
    if (data != nullptr) {
        for (int r = 0; r < f.height; ++r) {
            for (int c = 0; c < f.width; ++c) {
                // Text is black or absent: half coverage decides, as there are no palette entries
                // for smoothed edges.
                if (data[r * stride + c] >= 128) {
                    f.at(c, r) = kBlack;
                }
            }
        }
    }
    cairo_surface_destroy(mask);
}

// The caller owns the map and releases it with GifFreeMapObject; null means that giflib could not
// allocate it. It has to have 256 entries because the pixels are 8-bit indices.
ColorMapObject* make_palette() {
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (map == nullptr) {
        return nullptr;
    }
    auto set = [&](int i, std::uint32_t rgb) {
        map->Colors[i].Red = GifByteType((rgb >> 16) & 0xFF);
        map->Colors[i].Green = GifByteType((rgb >> 8) & 0xFF);
        map->Colors[i].Blue = GifByteType(rgb & 0xFF);
    };
    // Entries that no range below sets get a definite black.
    for (int i = 0; i < 256; ++i) {
        set(i, 0);
    }
    set(kWhite, 0xFFFFFF);
    set(kBlack, 0x000000);
    set(kGrey, 0xDCDCDC);
    // Layer k + 1 goes to the index that layer_index returns for it; the two must change together.
    for (int k = 0; k < kLayerColours; ++k) {
        set(kFirstLayerColour + k, layer_colour(k + 1, 255, DemColourScheme::geologic) & 0xFFFFFF);
    }
    set(kBaseColour, layer_colour(-1, 255, DemColourScheme::geologic) & 0xFFFFFF);
    // The inverse of draw_section's mapping: step 0 is amplitude -1 and step 127 is amplitude 1.
    for (int k = 0; k < kRampSteps; ++k) {
        set(kFirstRamp + k, seismic_colour(-1.0f + 2.0f * float(k) / float(kRampSteps - 1), kSeismicColourMap));
    }
    return map;
}

// Expects a gif whose screen descriptor and loop extension are already written. A first pass over
// all frames gathers extent, depth and amplitude scales; the second draws and writes one frame at
// a time, so only one pixel buffer exists at once.
[[nodiscard]] std::string put_frames(GifFileType* gif, const std::vector<LoadedFrame>& frames,
                                     const SeismicParameters& params, int width, int height, int delay_cs,
                                     const std::string& title_note) {
    Box box;
    double depth_m = 0.0;
    // The first frame sets the number of rows, and the sections of the others are indexed by it
    // unchecked; write_sequence_movie has refused frames that differ.
    const std::size_t rows = frames.empty() ? 0 : frames.front().sections.size();
    // The small starting value keeps the scale above zero for a section of zeros.
    std::vector<float> normalisers(rows, 1e-5f); // one amplitude scale per row
    for (const LoadedFrame& lf : frames) {
        for (const std::vector<DemElement>* set : {&lf.model.main, &lf.model.footwall}) {
            for (std::size_t i = 1; i < set->size(); ++i) {
                const DemElement& e = (*set)[i];
                if (drawn_layer(e.layer_id)) {
                    box.add(e.x - e.radius, e.x + e.radius, e.y - e.radius, e.y + e.radius);
                }
            }
        }
        for (std::size_t r = 0; r < rows; ++r) {
            const Grid<float>& section = lf.sections[r];
            // With the current ymin for both y bounds, a section widens the x range but leaves the
            // y range that the elements have set.
            box.add(lf.section_x0, lf.section_x0 + double(section.cols) * params.DX, box.ymin, box.ymin);
            depth_m = std::max(depth_m, double(section.rows) * params.DZ);
            normalisers[r] =
                std::max(normalisers[r], amplitude_normaliser(section.values.data(), section.values.size()));
        }
    }
    // The drawing functions divide by these extents. Written as negated comparisons, the tests
    // also catch NaN. A sequence without sections ends here too, since its depth stays 0.
    if (!(box.xmax > box.xmin) || !(box.ymax > box.ymin) || !(depth_m > 0.0)) {
        return "the sequence has nothing to draw";
    }
    const int panels = 1 + static_cast<int>(rows);
    // Margins lie above, between and below the panels. A height of 600 with one section row gives
    // (600 - 30 - 30) / 2 = 270 pixels each, with tops at 40 and 320 and the last row ending 10
    // pixels above the edge.
    const int panel_h = (height - kTitleHeight - (panels + 1) * kMargin) / panels;
    for (const LoadedFrame& lf : frames) {
        Frame f;
        f.width = width;
        f.height = height;
        f.pixels.assign(std::size_t(width) * std::size_t(height), kWhite);
        const int model_top = kTitleHeight + kMargin;
        draw_discs(f, lf.model.main, box, model_top, panel_h);
        if (lf.model.has_footwall) {
            draw_discs(f, lf.model.footwall, box, model_top, panel_h);
        }
        for (std::size_t r = 0; r < rows; ++r) {
            const int section_top = model_top + (static_cast<int>(r) + 1) * (panel_h + kMargin);
            draw_section(f, lf.sections[r], lf.section_x0, box, params.DX, depth_m, normalisers[r], section_top,
                         panel_h);
        }
        draw_label(f, "Increment " + std::to_string(lf.number) + title_note, kMargin, 22, 18.0);
        GraphicsControlBlock gcb;
        // Each frame covers the whole canvas, so the previous one can simply stay until it is
        // painted over.
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = delay_cs;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // A graphics control block applies to the image that follows it, so it is written before
        // every image descriptor.
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR ||
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR) {
            return GifErrorString(gif->Error);
        }
        // giflib expects exactly height lines of width pixels, top to bottom, because the image is
        // not interlaced.
        for (int y = 0; y < height; ++y) {
            if (EGifPutLine(gif, &f.at(0, y), width) == GIF_ERROR) {
                return GifErrorString(gif->Error);
            }
        }
    }
    return "";
}

// After the file is open, every path runs through the palette release and EGifCloseFile, and the
// first failure is the one reported. The message starts with path, which write_sequence_movie
// relies on to swap the temporary name for the final one.
[[nodiscard]] std::string encode_gif(const std::vector<LoadedFrame>& frames, const SeismicParameters& params, int width,
                                     int height, int delay_cs, const std::string& title_note, const std::string& path) {
    int error = 0;
    // Opened here rather than by giflib, which would make the file readable by its owner only.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return path + ": " + std::strerror(errno);
    }
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (gif == nullptr) {
        // giflib has not taken over the descriptor yet; once it has, EGifCloseFile closes it.
        close(fd);
        return path + ": " + GifErrorString(error);
    }
    // Selects GIF89a, the version that has the extension blocks for looping and frame delay.
    EGifSetGifVersion(gif, true);
    ColorMapObject* palette = make_palette();
    std::string failure;
    if (palette == nullptr || EGifPutScreenDesc(gif, width, height, 8, 0, palette) == GIF_ERROR) {
        failure = "the GIF header cannot be written";
    } else {
        // Loop for ever.
        static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop[] = {1, 0, 0};
        // The loop extension belongs after the screen descriptor and before the first image.
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, sizeof app, app) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_ERROR || EGifPutExtensionTrailer(gif) == GIF_ERROR) {
            failure = GifErrorString(gif->Error);
        } else {
            failure = put_frames(gif, frames, params, width, height, delay_cs, title_note);
        }
    }
    // giflib keeps its own copy of the palette, so this one is released whether or not the header
    // was written.
    if (palette) {
        GifFreeMapObject(palette);
    }
    // Closing writes the trailer and flushes the file, so a full disk may show only here.
    if (EGifCloseFile(gif, &error) == GIF_ERROR && failure.empty()) {
        failure = GifErrorString(error);
    }
    return failure.empty() ? "" : path + ": " + failure;
}

} // namespace

// section is replaced only when the whole file has been read; on a failure it keeps what it held.
std::string read_segy_section(const std::string& path, Grid<float>& section) {
    std::string text;
    const std::string refusal = read_regular_file(path, kMaxSegyReadBytes, text);
    if (!refusal.empty()) {
        return refusal;
    }
    // As unsigned bytes, values above 127 do not turn negative in the shifts below.
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    // 3200 bytes of text header and 400 of binary header come before the first trace.
    if (bytes.size() < 3600) {
        return path + ": shorter than the SEG-Y headers";
    }
    // The binary header's samples per trace and format code, both big-endian: format 1 is IBM
    // floating point, 5 is IEEE.
    const int samples = (bytes[3220] << 8) | bytes[3221];
    const int format = (bytes[3224] << 8) | bytes[3225];
    // Each trace is a 240-byte header and four bytes per sample. With 500 samples that is 2240
    // bytes, so ten traces make a file of 26000 bytes; a remainder means a cut file or traces of
    // unequal length.
    const std::size_t trace_bytes = 240 + 4 * std::size_t(samples);
    if (samples < 1 || (format != 1 && format != 5) || (bytes.size() - 3600) % trace_bytes != 0) {
        return path + ": not a SEG-Y file of this system";
    }
    const int traces = int((bytes.size() - 3600) / trace_bytes);
    Grid<float> s(static_cast<std::size_t>(samples), static_cast<std::size_t>(traces));
    for (int t = 0; t < traces; ++t) {
        const unsigned char* p = bytes.data() + 3600 + std::size_t(t) * trace_bytes + 240;
        for (int j = 0; j < samples; ++j) {
            const std::uint32_t b = be32(p + 4 * j);
            float v = 0.0f;
            if (format == 5) {
                // Copies the bit pattern, as a cast would convert the integer's value.
                std::memcpy(&v, &b, 4);
            } else {
                v = ibm_to_float(b);
            }
            // The file runs trace by trace while the grid runs sample row by sample row, so the
            // indices are swapped here.
            s.values[std::size_t(j) * std::size_t(traces) + std::size_t(t)] = v;
        }
    }
    section = std::move(s);
    return "";
}

// Gives 0 for a missing, refused or undecodable file, so movie_target treats it as holding nothing
// worth keeping.
int count_movie_frames(const std::string& path) {
    FileHandle probe;
    if (!open_regular_file(path, kMaxSegyReadBytes, probe).empty()) {
        return 0;
    }
    // giflib opens the path by itself; the probe only served the check.
    probe.reset();
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        return 0;
    }
    const int frames = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : 0;
    DGifCloseFile(gif, &error);
    return frames;
}

// Where a movie of frames frames goes: path, unless a fuller movie is there already.
std::string movie_target(const std::string& path, int frames) {
    // An equal count also returns path, so repeating a run replaces its own movie.
    if (count_movie_frames(path) <= frames) {
        return path;
    }
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // The dot must belong to the last part of the path, and after a slash it may not be that
    // part's first character. With 12 frames "out/movie.gif" becomes "out/movie-12frames.gif", and
    // "out.d/movie" becomes "out.d/movie-12frames".
    const std::size_t stem_end =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) ? dot : path.size();
    return path.substr(0, stem_end) + "-" + std::to_string(frames) + "frames" + path.substr(stem_end);
}

// Any input that does not load ends the call before a file is written. The movie is then encoded
// under a temporary name and renamed at the end, so a failed encoding leaves an earlier movie in
// place.
std::string write_sequence_movie(const std::vector<MovieFrameSource>& sources, const SeismicParameters& params,
                                 int width, int height, int delay_cs, const std::string& movie_path,
                                 std::string* note) {
    if (note != nullptr) {
        note->clear();
    }
    const std::string path = movie_target(movie_path, static_cast<int>(sources.size()));
    if (path != movie_path && note != nullptr) {
        *note = movie_path + " holds more frames than this run made; its " + std::to_string(sources.size()) +
                "-frame movie is " + path;
    }
    if (sources.empty()) {
        return movie_path + ": no increment to show";
    }
    std::vector<LoadedFrame> frames(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        LoadedFrame& lf = frames[i];
        lf.number = sources[i].number;
        const std::string model_error =
            load_snapshot(lf.model, sources[i].model_path, sources[i].import, sources[i].snapshot);
        if (!model_error.empty()) {
            return path + ": " + model_error;
        }
        // This order fixes the rows from top to bottom; an empty path leaves its row out.
        for (const std::string* segy : {&sources[i].migrated_segy, &sources[i].psf_segy}) {
            if (segy->empty()) {
                continue;
            }
            lf.sections.emplace_back();
            const std::string segy_error = read_segy_section(*segy, lf.sections.back());
            if (!segy_error.empty()) {
                return path + ": " + segy_error;
            }
        }
        // The first frame is compared with itself and passes.
        if (lf.sections.size() != frames.front().sections.size()) {
            return path + ": increment " + std::to_string(lf.number) + " has other sections than the first";
        }
        // The grid's first column lies at the smallest x of the layered elements.
        double x0 = 1e300;
        for (std::size_t k = 1; k < lf.model.main.size(); ++k) {
            if (lf.model.main[k].layer_id >= 1) {
                x0 = std::min(x0, lf.model.main[k].x);
            }
        }
        // A recorded position goes before the one found from the elements; without either, the
        // section starts at 0.
        lf.section_x0 = sources[i].frame_known ? sources[i].section_x0 : x0 < 1e300 ? x0 : 0.0;
    }
    // Next to the target, so that the rename stays on one file system and replaces the old movie
    // in a single step.
    const std::string temporary = path + ".partial";
    // The rows are named when the PSF-simulated section shows; the migrated one alone needs no key.
    const MovieFrameSource& first = sources.front();
    std::string title_note;
    if (!first.psf_segy.empty()) {
        // Names the panels in the order in which they are drawn.
        title_note = first.migrated_segy.empty() ? ": model, PSF" : ": model, PSPI, PSF";
    }
    const std::string failure = encode_gif(frames, params, width, height, delay_cs, title_note, temporary);
    std::error_code ec;
    if (!failure.empty()) {
        // The file may not exist if opening it failed, so the result of the removal is ignored.
        std::filesystem::remove(temporary, ec);
        // The user asked for path: the temporary name means nothing to them.
        std::string shown = failure;
        if (shown.compare(0, temporary.size(), temporary) == 0) {
            shown.replace(0, temporary.size(), path);
        }
        return shown;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        return path + ": " + ec.message();
    }
    return "";
}

} // namespace tessik
