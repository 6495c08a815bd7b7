// The PSF inset: where its box goes, its samples' colours at whole pixels per sample, and when it
// stays out of the way.
#include <gtest/gtest.h>

#include <cairo.h>

#include "render/colour_maps.h"
#include "render/psf_inset.h"

using namespace tessik;

namespace {

// Owns an RGB24 image surface and its context. The surface is declared first because members
// initialise in declaration order and cr is created from it.
struct Canvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    Canvas(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)), cr(cairo_create(surface)) {
        // Mid grey reads back as 0x808080, so an untouched pixel differs from the inset's white
        // ground and black frame.
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_paint(cr);
    }
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    std::uint32_t at(int x, int y) {
        // Cairo may hold pending drawing, so it is flushed before the pixels are read directly.
        cairo_surface_flush(surface);
        // The stride is in bytes and may include padding, so the row is found on the byte pointer
        // before the cast to words.
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        // RGB24 leaves the top byte undefined; the mask keeps it out of comparisons.
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
    }
};

// A 3 x 5 PSF: peak 1 in the middle, -0.5 on its left, zero elsewhere.
Grid<float> small_psf() {
    Grid<float> psf;
    psf.rows = 3;
    psf.cols = 5;
    psf.values.assign(15, 0.0f);
    // Values are stored row by row: row 1, column 2 is 1 * 5 + 2 = 7.
    psf.values[7] = 1.0f;
    psf.values[6] = -0.5f;
    return psf;
}

} // namespace

TEST(PsfInset, DrawsEverySampleAsASquareInThePlotsTopRightCorner) {
    Canvas canvas(600, 400);
    const PlotRect plot{50, 20, 500, 360};
    const SeismicColourMap map = SeismicColourMap::red_white_black;
    const PlotRect box =
        draw_psf_inset(canvas.cr, small_psf(), {"Tuning thickness: 21.1 m", "Dips: 45 deg"}, plot, map);
    ASSERT_GT(box.width, 0);
    // With this plot the right edge is 50 + 500 - 8 = 542.
    EXPECT_EQ(box.left + box.width, plot.left + plot.width - 8) << "its right edge near the plot's";
    EXPECT_EQ(box.top, plot.top + 8);
    // 121 / 5 = 24 pixels per sample; the 120 x 72 image is centred in the box, 6 pixels below its top.
    const int per = 24;
    const int left = box.left + (box.width - 5 * per) / 2;
    const int top = box.top + 6;
    const struct {
        int row, col;
        float sample;
    } cases[] = {{1, 2, 1.0f}, {1, 1, -0.5f}, {0, 0, 0.0f}, {2, 4, 0.0f}};
    for (const auto& c : cases) {
        // The first and last pixel of a square, offsets 0 and 23, must both have the exact colour,
        // so blending between neighbouring samples would fail here.
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{per - 1, per - 1}}) {
            EXPECT_EQ(canvas.at(left + c.col * per + dx, top + c.row * per + dy), seismic_colour(c.sample, map))
                << "sample " << c.row << "," << c.col << " at +" << dx << "," << dy;
        }
    }
    EXPECT_EQ(canvas.at(box.left + 1, box.top + box.height - 2), 0xFFFFFFu) << "white ground";
    EXPECT_EQ(canvas.at(box.left, box.top), 0x000000u) << "black frame";
    EXPECT_EQ(canvas.at(box.left - 1, box.top), 0x808080u) << "nothing outside the box";
    EXPECT_GE(box.height, 72 + 2 * 6 + 6 + 2 * 10) << "room for two lines of figures";
}

TEST(PsfInset, StaysOutOfAPlotTooSmallAndDrawsNoEmptyPsf) {
    Canvas canvas(200, 100);
    // A zero width reports that no inset was drawn.
    EXPECT_EQ(draw_psf_inset(canvas.cr, small_psf(), {}, PlotRect{0, 0, 100, 60}, SeismicColourMap::turbo).width, 0);
    EXPECT_EQ(draw_psf_inset(canvas.cr, Grid<float>{}, {"x"}, PlotRect{0, 0, 200, 100}, SeismicColourMap::turbo).width,
              0);
    // Both calls share this canvas, so the pixel must survive both.
    EXPECT_EQ(canvas.at(50, 30), 0x808080u) << "nothing drawn";
}
