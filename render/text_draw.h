// Text on a cairo context through pango: fonts by family name and size, anchored and rotated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>

namespace tessik {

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
void draw_text(cairo_t* cr, const std::string& text, const FontSpec& font, double x, double y, HAlign h = HAlign::left,
               VAlign v = VAlign::top, double rotation_degrees = 0.0);

// Width and height of text in pixels.
void measure_text(cairo_t* cr, const std::string& text, const FontSpec& font, double& width, double& height);

// printf into a std::string (numeric conversions under the C locale the viewer runs in).
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A text that draw_text recorded instead of drawing, in the device space of its context.
struct RecordedText {
    std::string text;
    std::string family; // the family drawn ("Sans" for the default sans-serif)
    double x = 0.0;     // anchor on the baseline, device units
    double y = 0.0;
    double angle_degrees = 0.0; // direction of the baseline, clockwise from the device x axis
    double size = 0.0;          // font size, device units
    bool bold = false;
    HAlign align = HAlign::left; // which end (or the middle) of the text lies at the anchor
    std::uint32_t rgb = 0;       // 0x00RRGGBB
    double alpha = 1.0;
    double box_left = 0.0; // the text's layout rectangle, bounding box in device units
    double box_top = 0.0;
    double box_right = 0.0;
    double box_bottom = 0.0;
};

// While a list is attached to cr, draw_text appends its texts there instead of drawing glyphs (a
// vector figure writes them as text elements). nullptr detaches.
void record_text_on(cairo_t* cr, std::vector<RecordedText>* texts);

} // namespace tessik
