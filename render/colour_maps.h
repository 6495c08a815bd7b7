// Colour rules of the viewer: amplitude normalisation, the seismic and impedance colour maps and
// the layer palettes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessik {

// The seismic colour maps in menu order; the numbers are those of the settings file and follow the
// menu ids. A value outside them draws Viridis.
enum class SeismicColourMap {
    red_white_blue = 0,
    blue_cyan_white_orange_red = 1,
    turbo = 2,
    greyscale = 3,
    viridis = 4,
    red_white_black = 5,
    vik = 6,
};

// The layer colour schemes in menu order, numbered like the seismic maps. A value outside them is
// the geologic scheme.
enum class DemColourScheme {
    geologic = 0,
    vivid_signal = 1,
    high_contrast = 2,
    earth_tones = 3,
    monochrome_slate = 4,
    colour_blind_friendly = 5,
    yellow_rose_coral_blue = 6,
};

inline constexpr int kSeismicColourMapCount = 7;
inline constexpr int kDemColourSchemeCount = 7;

// Menu texts of the seismic colour maps and the layer schemes, by index.
extern const char* const kSeismicColourMapNames[kSeismicColourMapCount];
extern const char* const kDemColourSchemeNames[kDemColourSchemeCount];

// The 98th-percentile absolute amplitude of count samples, never below 1e-5 (1e-5 for none).
float amplitude_normaliser(const float* samples, std::size_t count);

// v / normaliser * gain clipped to [-1, 1].
float normalise_amplitude(float v, float normaliser, float gain);

// A normalised amplitude s in [-1, 1] under a seismic colour map, as a 0x00RRGGBB pixel.
std::uint32_t seismic_colour(float s, SeismicColourMap colour_map);

// A fraction u in [0, 1] of the impedance range, as a 0x00RRGGBB pixel (five-band blue to red).
std::uint32_t impedance_colour(float u);

// Fill colour of a layer under a layer scheme, as 0xAARRGGBB with the given alpha.
std::uint32_t layer_colour(int layer_id, std::uint8_t alpha, DemColourScheme scheme);

} // namespace tessik
