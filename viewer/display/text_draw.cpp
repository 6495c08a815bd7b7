// Pango text for the section display and the well-log strip.
#include "viewer/display/text_draw.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <pango/pangocairo.h>

namespace {

// Families the frame asks for that a Linux desktop rarely has fall back to the default sans.
const char* resolve_family(const char* family) {
    // The null test must come first because strcmp may not be given a null pointer. The names must
    // match exactly, including case.
    if (!family || std::strcmp(family, "Segoe UI") == 0 || std::strcmp(family, "Arial") == 0)
        return "Sans";
    return family;
}

// The caller owns the returned layout and must release it with g_object_unref.
PangoLayout* make_layout(cairo_t* cr, const std::string& text, const FontSpec& font) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, resolve_family(font.family));
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Pango counts in fractions of 1 / PANGO_SCALE, so rounding after scaling keeps sizes such as
    // 10.5.
    const int size = static_cast<int>(std::lround(font.size * PANGO_SCALE));
    // An absolute size is in device units, while the other is in points and depends on the font
    // resolution.
    if (font.in_pixels) pango_font_description_set_absolute_size(desc, size);
    else pango_font_description_set_size(desc, size);
    pango_layout_set_font_description(layout, desc);
    // The layout keeps its own copy of the description.
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

} // namespace

void draw_text(cairo_t* cr, const std::string& text, const FontSpec& font, double x, double y,
               HAlign h, VAlign v, double rotation_degrees) {
    if (text.empty()) return;
    cairo_save(cr);
    PangoLayout* layout = make_layout(cr, text, font);
    // Lines of a text of several lines are centred on each other too.
    if (h == HAlign::centre) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    int w = 0, ht = 0;
    pango_layout_get_pixel_size(layout, &w, &ht);
    // The offsets move the text box relative to the anchor (x, y): right-aligned text 40 wide
    // starts at -40.
    double dx = 0.0, dy = 0.0;
    if (h == HAlign::centre) dx = -w / 2.0;
    else if (h == HAlign::right) dx = -w;
    if (v == VAlign::middle) dy = -ht / 2.0;
    else if (v == VAlign::bottom) dy = -ht;
    // Translating before rotating makes the text turn about its anchor. The angle is negated
    // because cairo's positive angles run clockwise on a y-down surface, so positive degrees here
    // turn counterclockwise.
    cairo_translate(cr, x, y);
    if (rotation_degrees != 0.0) cairo_rotate(cr, -rotation_degrees * M_PI / 180.0);
    cairo_move_to(cr, dx, dy);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
}

// Uses the same layout as draw_text, so the sizes match its unrotated text.
void measure_text(cairo_t* cr, const std::string& text, const FontSpec& font, double& width,
                  double& height) {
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
    if (n < 0) return std::string();
    // vsnprintf returns the full length even when it cuts the text: a result of 600 characters is
    // returned as its first 511.
    return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1);
}
