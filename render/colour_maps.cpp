// Colour rules of the viewer: normaliser, seismic and impedance maps, layer palettes.
#include "render/colour_maps.h"

#include "exchange/element_model.h"
#include "render/colour_kernels.h"

#include <algorithm>
#include <vector>

namespace tessik {

// The declared count fixes the size: a surplus name does not compile, but a missing one leaves a
// null pointer at the end.
const char* const kSeismicColourMapNames[kSeismicColourMapCount] = {
    "Red-White-Blue", "Blue-Cyan-White-Orange-Red", "Turbo", "Greyscale", "Viridis", "Red-White-Black", "Vik-style"};

const char* const kDemColourSchemeNames[kDemColourSchemeCount] = {
    "Geologic (Stratigraphic)", "Vivid Signal",         "High Contrast",         "Earth Tones",
    "Monochrome Slate",         "Color Blind Friendly", "Yellow Rose-Coral Blue"};

namespace {

struct Rgb {
    int r, g, b;
};

// Leaves the top byte zero, which layer_colour fills with the alpha.
inline std::uint32_t pack_pixel(int r, int g, int b) { return colour_kernel::pack(r, g, b); }

// A palette channel: below 20 gives 20, above 238 gives 238, else rounded.
inline int palette_byte(float x) {
    if (x < 20.0f) {
        return 20;
    }
    if (x > 238.0f) {
        return 238;
    }
    // Adding 0.5 before truncation rounds to nearest, which works because x is positive here.
    return static_cast<int>(x + 0.5f);
}

// Channels are limited one by one, so scaling can shift the hue: (245, 185, 15) times 1.04 becomes
// (238, 192, 20).
inline Rgb scaled(const Rgb& base, float factor) {
    return {palette_byte(static_cast<float>(base.r) * factor), palette_byte(static_cast<float>(base.g) * factor),
            palette_byte(static_cast<float>(base.b) * factor)};
}

const Rgb kGeologic[10] = {{186, 78, 64},  {58, 122, 184}, {68, 148, 92},  {206, 148, 44}, {126, 86, 168},
                           {46, 146, 142}, {198, 102, 58}, {74, 108, 168}, {142, 152, 58}, {176, 74, 122}};
const Rgb kVivid[6] = {{238, 52, 72}, {238, 52, 72}, {245, 185, 15}, {245, 185, 15}, {35, 205, 95}, {35, 205, 95}};
const Rgb kHighContrast[8] = {{225, 45, 45},  {30, 115, 225}, {35, 175, 75},  {235, 175, 0},
                              {165, 55, 210}, {0, 175, 185},  {235, 105, 25}, {85, 95, 215}};
const Rgb kEarth[6] = {{168, 128, 88}, {122, 92, 68}, {148, 142, 112}, {96, 112, 124}, {182, 112, 72}, {118, 132, 96}};
const Rgb kColourBlind[8] = {{213, 94, 0},   {0, 114, 178},   {0, 158, 115},  {230, 159, 0},
                             {86, 180, 233}, {204, 121, 167}, {140, 120, 50}, {70, 130, 145}};
const Rgb kYellowRoseBlue[3][2] = {
    {{238, 210, 25}, {225, 195, 20}}, {{195, 75, 125}, {181, 61, 111}}, {{30, 115, 220}, {20, 100, 205}}};

// layer >= 1. The multiples of f are taken in 64 bits: a layer number near the top of the int
// range would otherwise overflow into a negative table index.
Rgb palette_colour(int layer, DemColourScheme scheme) {
    const long long f = static_cast<long long>(layer) - 1;
    const bool odd = (layer % 2) != 0;
    switch (scheme) {
    case DemColourScheme::vivid_signal:
        // The index runs 0, 2, 4, so three hues alternate with two brightness factors and the
        // sequence repeats after six layers.
        return scaled(kVivid[(2 * f) % 6], odd ? 1.04f : 0.86f);
    case DemColourScheme::high_contrast:
        // A stride of 3 shares no factor with 8, so eight successive layers visit all entries (0,
        // 3, 6, 1, 4, 7, 2, 5) without placing table neighbours side by side.
        return scaled(kHighContrast[(3 * f) % 8], odd ? 1.0f : 0.82f);
    case DemColourScheme::earth_tones: {
        // k counts blocks of six layers, modulo 3. Odd layers brighten with it (0.85, 1.10, 1.35)
        // and even ones darken (0.85, 0.70, 0.55).
        const float k = static_cast<float>((f / 6) % 3);
        return scaled(kEarth[f % 6], odd ? 0.85f + 0.25f * k : 0.85f - 0.15f * k);
    }
    case DemColourScheme::monochrome_slate: {
        // Greys run from 115 to 219, less 18 on even layers. Layer 2 gives 115 + 29 - 18 = 126 and
        // the pixel (126, 130, 135).
        int g = 115 + static_cast<int>((29 * f) % 105);
        if (!odd) {
            g -= 18;
        }
        const int r = palette_byte(static_cast<float>(g));
        return {r, palette_byte(static_cast<float>(r + 4)), palette_byte(static_cast<float>(r + 9))};
    }
    case DemColourScheme::colour_blind_friendly: {
        // The factor pair changes every eight layers, when the table has been used up once, so
        // colours repeat only after 16.
        const bool even_block = ((f / 8) % 2) == 0;
        const float factor = even_block ? (odd ? 1.05f : 0.90f) : (odd ? 0.82f : 1.12f);
        return scaled(kColourBlind[(3 * f) % 8], factor);
    }
    case DemColourScheme::yellow_rose_coral_blue: {
        // The first index picks the hue, changing with each layer; the second picks its shade,
        // changing every three. Layer 4 has f = 3 and gets the second yellow.
        const Rgb& c = kYellowRoseBlue[f % 3][(f / 3) % 2];
        return {palette_byte(static_cast<float>(c.r)), palette_byte(static_cast<float>(c.g)),
                palette_byte(static_cast<float>(c.b))};
    }
    default: {
        static const float kBand[4] = {1.0f, 0.84f, 1.12f, 0.92f};
        // The stride of 3 visits all ten colours, and kBand then shifts the brightness for each
        // further ten layers. Layer 2 takes entry 3 times 0.95: (196, 141, 42).
        return scaled(kGeologic[(3 * f) % 10], (odd ? 1.05f : 0.95f) * kBand[(f / 10) % 4]);
    }
    }
}

} // namespace

float amplitude_normaliser(const float* samples, std::size_t count) {
    // Returns before samples is read, so an empty section still gets a usable divisor.
    if (count == 0) {
        return 1e-5f;
    }
    std::vector<float> magnitudes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float m = samples[i] < 0.0f ? -samples[i] : samples[i];
        magnitudes[i] = m == m ? m : 0.0f; // a sample that is not a number counts as zero
    }
    // The rank at 98 percent, so that a few extreme samples do not set the scale: 100 samples give
    // k = 98, the 99th smallest. The float product is inexact for large counts, hence the limits
    // on k.
    long k = static_cast<long>(static_cast<float>(count) * 0.98f);
    if (k >= static_cast<long>(count)) {
        k = static_cast<long>(count) - 1;
    }
    if (k < 0) {
        k = 0;
    }
    // The k-th value of the ascending order is all the sort would give.
    std::nth_element(magnitudes.begin(), magnitudes.begin() + k, magnitudes.end());
    const float v = magnitudes[static_cast<std::size_t>(k)];
    // The lower limit keeps the division in normalise_amplitude away from zero when the samples
    // are all zero.
    return v < 1e-5f ? 1e-5f : v;
}

float normalise_amplitude(float v, float normaliser, float gain) {
    return colour_kernel::normalise(v, normaliser, gain);
}

// Calls the kernels that clip for themselves, so s may lie outside [-1, 1] or be not a number.
// Viridis is also the fallback for a value without a case.
std::uint32_t seismic_colour(float s, SeismicColourMap colour_map) {
    switch (colour_map) {
    case SeismicColourMap::red_white_blue:
        return colour_kernel::red_white_blue(s);
    case SeismicColourMap::blue_cyan_white_orange_red:
        return colour_kernel::blue_cyan_white_orange_red(s);
    case SeismicColourMap::turbo:
        return colour_kernel::turbo(s);
    case SeismicColourMap::greyscale:
        return colour_kernel::greyscale(s);
    case SeismicColourMap::red_white_black:
        return colour_kernel::red_white_black(s);
    case SeismicColourMap::vik:
        return colour_kernel::vik(s);
    default:
        return colour_kernel::viridis(s);
    }
}

// u must already be in [0, 1], as impedance_fraction returns it; the kernel does not clip, and a
// channel out of range would spill into its neighbours.
std::uint32_t impedance_colour(float u) { return colour_kernel::impedance(u); }

std::uint32_t layer_colour(int layer_id, std::uint8_t alpha, DemColourScheme scheme) {
    // This light colour stays for ids of 0 or below, other than the rigid block; palette_colour
    // needs a layer of at least 1.
    Rgb c{240, 242, 245};
    if (layer_id == kRigidBlockLayer) {
        c = {32, 35, 40};
    } else if (layer_id > 0) {
        c = palette_colour(layer_id, scheme); // a scheme outside the menu is the geologic one
    }
    // Alpha goes into the top byte, which pack_pixel left empty: the default colour with alpha 255
    // becomes 0xFFF0F2F5.
    return (static_cast<std::uint32_t>(alpha) << 24) | pack_pixel(c.r, c.g, c.b);
}

} // namespace tessik
