// Pictures of the example models for a person to check the geology: discs coloured by layer, drawn
// with cairo and written as PNG.
#pragma once

#include <string>

#include "tools/models/example_models.h"

namespace tessik {

// Pixel size of a model's picture: width as given, height from the discs' extent at that scale;
// both 0 for a model without elements.
struct PictureSize {
    int width = 0;  // pixels
    int height = 0; // pixels
};

PictureSize model_picture_size(const ExampleModel& model, int width);

// Draws every disc (footwall first, then the main elements) filled in its layer's colour on white,
// y upwards, and writes the picture to path as PNG. Returns "" on success, else
// "<path>: <reason>".
[[nodiscard]] std::string write_model_png(const ExampleModel& model, int width, const std::string& path);

} // namespace tessik
