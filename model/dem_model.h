// The viewer's in-memory DEM model, its loaders and the element export.
#pragma once

#include <string>
#include <vector>

#include "exchange/element_model.h"
#include "model/layer_table.h"

namespace tessik {

inline constexpr int kMaxModelElements = 500000;

struct DemElement {
    double x = 0.0;      // m
    double y = 0.0;      // m, stored negated: positive downwards as the screen runs
    double radius = 0.0; // m
    int layer_id = 0;
};

// Main and footwall elements, 1-based: index 0 of each vector is an unused placeholder, so
// main.size() - 1 is the element count N (footwall likewise M).
struct DemModel {
    std::vector<DemElement> main{DemElement{}};
    std::vector<DemElement> footwall{DemElement{}};
    bool has_footwall = false;
    double mean_radius = 10.0; // mean radius of main elements not of layer -15, m
};

inline int main_count(const DemModel& m) { return static_cast<int>(m.main.size()) - 1; }
inline int footwall_count(const DemModel& m) { return static_cast<int>(m.footwall.size()) - 1; }

// "./seismicprocessing/modelresults%d.txt" for an increment number.
std::string example_model_path(int increment);

// Reads an example model into the main elements; the footwall is untouched. On failure returns
// an error naming the file and the reason and leaves the model as it was; "" on success.
[[nodiscard]] std::string load_example_model(DemModel& model, int increment);

// Reads a chosen model results file and its footwall companion (../footwallposn/, "modelresults"
// replaced by "footwall"); has_footwall tells whether the companion could be read.
[[nodiscard]] std::string load_model_file(DemModel& model, const std::string& path);

// Makes elements (1-based, y negated) the main elements of a model without footwall; elements
// gets the previous ones.
void install_particle_elements(DemModel& model, std::vector<DemElement>& elements);

// The companion path of a chosen model results file.
std::string footwall_companion_path(const std::string& path);

// The records of the element export, each element carrying the Vp and density of its layer's slot,
// and the extents with their margins in limits.
std::vector<ElementRecord> element_records(const DemModel& model, const LayerSlots& slots, StructureLimits& limits);

// Writes modeltoseismic.txt and limits.txt with each element's Vp and density from the 200-slot
// view of the layer file; on success stores the limits in *limits. increment_label is the
// example increment number plus one.
[[nodiscard]] std::string export_element_model(const DemModel& model, int increment_label, StructureLimits& limits,
                                               const std::string& layer_path = kLayerTablePath,
                                               const std::string& model_path = kElementModelPath,
                                               const std::string& limits_path = kLimitsPath);

} // namespace tessik
