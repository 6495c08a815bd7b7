// Colour rules of the viewer: amplitude normalisation, the seismic and impedance colour maps and
// the layer palettes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessik {

inline constexpr int kSeismicColourMapCount = 7; // menu order; any other index draws Viridis
inline constexpr int kDemColourSchemeCount = 7;  // menu order; any other index is scheme 0

// Menu texts of the seismic colour maps and the layer schemes, by index.
extern const char* const kSeismicColourMapNames[kSeismicColourMapCount];
extern const char* const kDemColourSchemeNames[kDemColourSchemeCount];

// The 98th-percentile absolute amplitude of count samples, never below 1e-5 (1e-5 for none).
float amplitude_normaliser(const float* samples, std::size_t count);

// v / normaliser * gain clipped to [-1, 1].
float normalise_amplitude(float v, float normaliser, float gain);

// A normalised amplitude s in [-1, 1] under a seismic colour map, as a 0x00RRGGBB pixel.
std::uint32_t seismic_colour(float s, int colour_map);

// A fraction u in [0, 1] of the impedance range, as a 0x00RRGGBB pixel (five-band blue to red).
std::uint32_t impedance_colour(float u);

// Fill colour of a layer under a layer scheme, as 0xAARRGGBB with the given alpha.
std::uint32_t layer_colour(int layer_id, std::uint8_t alpha, int scheme);

} // namespace tessik
