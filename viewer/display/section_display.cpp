// Paint path of the main window: grid load, frame, colour bar and the section renderers.
#include "viewer/display/section_display.h"

// Supplies the titles of the four displays, while the paint and render functions draw nothing and
// paint_section returns false. The extern declaration in the header gives the table external
// linkage; a const array at namespace scope would otherwise be private to this file.
const char* const kDisplayTitles[4] = {"tessik Structural Model", "Impedance Model",
                                       "Zero-Offset Stack Section", "Depth-Migrated Section"};

void paint_main_window(cairo_t*, int, int, SectionScene&) {}
bool paint_section(cairo_t*, int, int, SectionScene&) { return false; }
void render_model_section(cairo_t*, SectionScene&, const float*, int, int, const PlotRect&, float, float) {}
void render_seismic_section(cairo_t*, SectionScene&, const float*, std::size_t, int, int, const PlotRect&, float, int) {}
void render_curtain_section(cairo_t*, SectionScene&, const float*, std::size_t, int, int, const PlotRect&, float, int, int) {}
void render_shutter_section(cairo_t*, SectionScene&, const float*, std::size_t, int, int, const PlotRect&, float, int, int) {}
void draw_exaggeration_label(cairo_t*, const PlotRect&, float) {}
