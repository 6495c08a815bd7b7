// Nearest-element search, the inspection command and the inspected-element rings.
#include "viewer/display/inspection.h"

// The search and text functions return empty or zero results whatever they are given, and the two
// void functions leave the platform, the scene and the cairo context untouched.
NearestElement find_nearest_element(const DemModel&, const StructureLimits&, const ViewState&, double, int) { return {}; }
double pointer_model_x(const StructureLimits&, const ViewState&, int) { return 0.0; }
std::string inspection_text(const DemModel&, const StructureLimits&, const LayerTable&, int, int) { return {}; }
void inspect_element(Platform&, SectionScene&, int, int) {}
void draw_inspected_rings(cairo_t*, const SectionScene&, const ElementMapping&) {}
