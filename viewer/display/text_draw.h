// Text on a cairo context through pango: fonts by family name and size, anchored and rotated.
#pragma once

#include <string>

#include <cairo.h>

struct FontSpec {
    const char* family = "Sans"; // "Segoe UI" and "Arial" become the default sans-serif family
    double size = 9.0;           // points, or pixels when in_pixels
    bool in_pixels = false;
    bool bold = false;
};

// The device context's default font of the section frame.
inline constexpr FontSpec kDefaultFont{"Sans", 11.0, true, false};

enum class HAlign { left, centre, right };
enum class VAlign { top, middle, bottom };

// Draws text with its anchor at (x, y) in the current source colour; rotation_degrees turns the
// text counter-clockwise about the anchor, as a font escapement does (270: reads top to bottom).
void draw_text(cairo_t* cr, const std::string& text, const FontSpec& font, double x, double y,
               HAlign h = HAlign::left, VAlign v = VAlign::top, double rotation_degrees = 0.0);

// Width and height of text in pixels.
void measure_text(cairo_t* cr, const std::string& text, const FontSpec& font, double& width,
                  double& height);

// printf into a std::string (numeric conversions under the C locale the viewer runs in).
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
