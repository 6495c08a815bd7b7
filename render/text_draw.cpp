// Pango text for the section display and the well-log strip.
#include "render/text_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <pango/pangocairo.h>

namespace tessik {

namespace {

// Families the frame asks for that a Linux desktop rarely has fall back to the default sans.
const char* resolve_family(const char* family) {
    // Null is tested first because strcmp must not be given it. The match is exact, so "arial" in
    // lower case goes through to Pango unchanged.
    if (!family || std::strcmp(family, "Segoe UI") == 0 || std::strcmp(family, "Arial") == 0) {
        return "Sans";
    }
    return family;
}

// The caller owns the returned layout and releases it with g_object_unref. Drawing and measuring
// both build their layout here, so a measured size belongs to the same font setup as the drawn
// text.
PangoLayout* make_layout(cairo_t* cr, const std::string& text, const FontSpec& font) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, resolve_family(font.family));
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Pango takes sizes as integers in units of 1/PANGO_SCALE, so 9.0 becomes 9216. Rounding keeps
    // fractional sizes close: 8.7 gives 8909.
    const int size = static_cast<int>(std::lround(font.size * PANGO_SCALE));
    if (font.in_pixels) {
        pango_font_description_set_absolute_size(desc, size);
    } else {
        pango_font_description_set_size(desc, size);
    }
    pango_layout_set_font_description(layout, desc);
    // The layout keeps its own copy of the description, so it can be freed here.
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

// Cairo compares the address of the key, not its value, so attaching and looking up must use this
// same object.
const cairo_user_data_key_t kTextRecorderKey{};

// Appends the text to the attached list, anchored on its baseline in device space; the current
// transformation holds the anchor's translation and rotation.
void record_text(cairo_t* cr, std::vector<RecordedText>& texts, PangoLayout* layout, const std::string& text,
                 const FontSpec& font, HAlign h, double dx, double dy, int w, int ht) {
    RecordedText t;
    t.text = text;
    t.family = resolve_family(font.family);
    t.bold = font.bold;
    t.align = h;
    // x starts at 0, not dx: the recorded point is the anchor itself, and align tells which part
    // of the text lies there.
    double x = 0.0, y = dy + pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
    cairo_user_to_device(cr, &x, &y);
    t.x = x;
    t.y = y;
    // The layout's rectangle through the transformation: its bounding box in device space.
    const double corners[4][2] = {{dx, dy}, {dx + w, dy}, {dx, dy + ht}, {dx + w, dy + ht}};
    for (int k = 0; k < 4; ++k) {
        double cx = corners[k][0], cy = corners[k][1];
        cairo_user_to_device(cr, &cx, &cy);
        // The first corner seeds the box. Starting from the zero defaults would stretch it to the
        // device origin.
        t.box_left = k == 0 ? cx : std::min(t.box_left, cx);
        t.box_right = k == 0 ? cx : std::max(t.box_right, cx);
        t.box_top = k == 0 ? cy : std::min(t.box_top, cy);
        t.box_bottom = k == 0 ? cy : std::max(t.box_bottom, cy);
    }
    // The distance transform ignores the translation. Device y grows downwards, so with no other
    // rotation on cr a rotation_degrees of 90 is recorded as -90.
    double ux = 1.0, uy = 0.0;
    cairo_user_to_device_distance(cr, &ux, &uy);
    t.angle_degrees = std::atan2(uy, ux) * 180.0 / M_PI;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Points become pixels at 96 per inch, so 9 points give 12. The root of the determinant is the
    // scale of the transformation: a scale of 2 has determinant 4 and makes that 24.
    const double pixels = font.in_pixels ? font.size : font.size * 96.0 / 72.0;
    t.size = pixels * std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
    // This succeeds for a solid source colour; with another kind of source the record keeps its
    // default opaque black.
    if (cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS) {
        t.rgb = (static_cast<std::uint32_t>(std::lround(r * 255.0)) << 16) |
                (static_cast<std::uint32_t>(std::lround(g * 255.0)) << 8) |
                static_cast<std::uint32_t>(std::lround(b * 255.0));
        t.alpha = a;
    }
    texts.push_back(std::move(t));
}

} // namespace

// The list is borrowed: no destroy callback is registered, so it must outlive its attachment to
// cr.
void record_text_on(cairo_t* cr, std::vector<RecordedText>* texts) {
    cairo_set_user_data(cr, &kTextRecorderKey, texts, nullptr);
}

void draw_text(cairo_t* cr, const std::string& text, const FontSpec& font, double x, double y, HAlign h, VAlign v,
               double rotation_degrees) {
    if (text.empty()) {
        return;
    }
    cairo_save(cr);
    PangoLayout* layout = make_layout(cr, text, font);
    // Lines of a text of several lines are centred on each other too.
    if (h == HAlign::centre) {
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    }
    int w = 0, ht = 0;
    pango_layout_get_pixel_size(layout, &w, &ht);
    double dx = 0.0, dy = 0.0;
    if (h == HAlign::centre) {
        dx = -w / 2.0;
    } else if (h == HAlign::right) {
        dx = -w;
    }
    if (v == VAlign::middle) {
        dy = -ht / 2.0;
    } else if (v == VAlign::bottom) {
        dy = -ht;
    }
    // Translating before rotating puts the origin on the anchor, so the layout, offset by (dx,
    // dy), turns about the anchor for every alignment.
    cairo_translate(cr, x, y);
    if (rotation_degrees != 0.0) {
        // Cairo's positive angles turn clockwise on a y-down surface, hence the minus sign.
        cairo_rotate(cr, -rotation_degrees * M_PI / 180.0);
    }
    auto* recorder = static_cast<std::vector<RecordedText>*>(cairo_get_user_data(cr, &kTextRecorderKey));
    if (recorder) {
        record_text(cr, *recorder, layout, text, font, h, dx, dy, w, ht);
    } else {
        cairo_move_to(cr, dx, dy);
        pango_cairo_show_layout(cr, layout);
    }
    g_object_unref(layout);
    cairo_restore(cr);
}

void measure_text(cairo_t* cr, const std::string& text, const FontSpec& font, double& width, double& height) {
    PangoLayout* layout = make_layout(cr, text, font);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    width = w;
    height = h;
}

std::string format_text(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) {
        return std::string();
    }
    // n is the length the whole output would have had, so it can exceed the buffer: 600 characters
    // are cut to the 511 that were stored.
    return std::string(buffer,
                       static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1);
}

} // namespace tessik
