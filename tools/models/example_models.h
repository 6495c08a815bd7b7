// The example DEM models that ship with the system: dense disc packings settled under gravity and
// deformed kinematically into six structures, plus a small user-style run with a footwall block.
#pragma once

#include <string>
#include <vector>

#include "exchange/element_model.h" // the special layer numbers

namespace tessik {

struct ModelElement {
    double x = 0.0;      // centre, m
    double y = 0.0;      // centre, m, positive upwards
    double radius = 0.0; // m
    int layer = 0;       // layer number from the base, or kBoxWallLayer, kPusherLayer, kRigidBlockLayer
};

struct ExampleModel {
    int increment = 0;                  // increment number in the file name
    std::string name;                   // structure shown in the viewer's menu
    std::vector<ModelElement> main;     // the model results file
    std::vector<ModelElement> footwall; // the footwall companion (user-style run only)
};

inline constexpr int kUserRunIncrement = 120;

// Increment numbers of the six examples, in menu order.
const std::vector<int>& example_increments();

// Builds the example of an increment number (one of the six, or the user-style run); an empty
// model for any other number.
ExampleModel build_example_model(int increment);

// The model results text: the count, then "x y radius layer" per element.
std::string format_model_results(const std::vector<ModelElement>& elements);

// Writes text to path; false when the file cannot be written.
[[nodiscard]] bool write_text_file(const std::string& path, const std::string& text);

} // namespace tessik
