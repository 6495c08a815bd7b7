// Colour maps and layer palettes against hand-computed values (truncation in the maps, rounding
// and the 20..238 clamp in the palettes).
#include <gtest/gtest.h>

#include <vector>

#include "display_test_support.h"
#include "render/colour_maps.h"

using namespace tessik;

namespace {

struct SeismicCase {
    int map;
    float s;
    std::uint32_t expected;
};

TEST(DisplayColourMaps, SeismicMapsAtKeyAmplitudes) {
    const SeismicCase cases[] = {
        // Red-White-Blue: 255 * 0.5 = 127.5 truncates to 127.
        {0, -1.0f, rgb(0, 0, 255)},
        {0, -0.5f, rgb(127, 127, 255)},
        {0, 0.0f, rgb(255, 255, 255)},
        {0, 0.5f, rgb(255, 127, 127)},
        {0, 1.0f, rgb(255, 0, 0)},
        // Blue-Cyan-White-Orange-Red.
        {1, -1.0f, rgb(0, 0, 255)},
        {1, -0.5f, rgb(0, 255, 255)},
        {1, 0.0f, rgb(255, 255, 255)},
        {1, 0.5f, rgb(255, 127, 0)},
        {1, 1.0f, rgb(255, 0, 0)},
        // Red-White-Black.
        {5, -1.0f, rgb(0, 0, 0)},
        {5, -0.5f, rgb(127, 127, 127)},
        {5, 0.0f, rgb(255, 255, 255)},
        {5, 0.5f, rgb(255, 127, 127)},
        {5, 1.0f, rgb(255, 0, 0)},
        // Viridis at u = 0.25 takes the end of the first segment; other indices draw Viridis.
        {4, -0.5f, rgb(59, 82, 139)},
        {7, -0.5f, rgb(59, 82, 139)},
        {-1, -0.5f, rgb(59, 82, 139)},
        {4, -1.0f, rgb(68, 1, 84)},
        {4, 1.0f, rgb(253, 231, 37)},
        // Greyscale and the Vik-style ends.
        {3, 0.0f, rgb(127, 127, 127)},
        {6, 1.0f, rgb(255, 100, 100)},
        {6, -1.0f, rgb(100, 150, 255)},
        {6, 0.0f, rgb(230, 230, 230)},
    };
    for (const SeismicCase& c : cases) {
        EXPECT_EQ(seismic_colour(c.s, static_cast<SeismicColourMap>(c.map)), c.expected)
            << "map " << c.map << " s " << c.s;
    }
}

TEST(DisplayColourMaps, TurboEndsAreClippedPolynomials) {
    // u = 0: (0.1357, 0.0914, 0.1067) * 255 truncated.
    EXPECT_EQ(seismic_colour(-1.0f, SeismicColourMap::turbo), rgb(34, 23, 27));
    for (int i = 0; i <= 200; ++i) {
        EXPECT_EQ(seismic_colour(-1.0f + static_cast<float>(i) * 0.01f, SeismicColourMap::turbo) >> 24, 0u);
    }
}

TEST(DisplayColourMaps, ImpedanceBands) {
    EXPECT_EQ(impedance_colour(0.0f), rgb(0, 0, 127));
    EXPECT_EQ(impedance_colour(0.375f), rgb(0, 255, 255));
    EXPECT_EQ(impedance_colour(0.5f), rgb(127, 255, 127));
    EXPECT_EQ(impedance_colour(1.0f), rgb(127, 0, 0));
}

TEST(DisplayColourMaps, NormaliserIsThe98thPercentile) {
    std::vector<float> v;
    for (int i = 1; i <= 100; ++i) {
        v.push_back(i % 2 ? static_cast<float>(i) : -static_cast<float>(i));
    }
    // k = truncate(100 * 0.98) = 98: the 99th smallest magnitude.
    EXPECT_FLOAT_EQ(amplitude_normaliser(v.data(), v.size()), 99.0f);
    const std::vector<float> zeros(50, 0.0f);
    EXPECT_FLOAT_EQ(amplitude_normaliser(zeros.data(), zeros.size()), 1e-5f);
    const float one = -3.0f;
    EXPECT_FLOAT_EQ(amplitude_normaliser(&one, 1), 3.0f);
}

TEST(DisplayColourMaps, GainSaturatesAfterNormalisation) {
    EXPECT_FLOAT_EQ(normalise_amplitude(0.35f, 1.0f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(normalise_amplitude(-0.35f, 1.0f, 3.0f), -1.0f);
    EXPECT_NEAR(normalise_amplitude(0.3f, 1.0f, 3.0f), 0.9f, 1e-6f);
    EXPECT_FLOAT_EQ(normalise_amplitude(0.0f, 1e-5f, 1.0f), 0.0f);
}

struct LayerCase {
    int scheme;
    int layer;
    std::uint32_t expected;
};

TEST(DisplayColourMaps, LayerPalettes) {
    const LayerCase cases[] = {
        // Layer -1 dark grey, 0 and other non-positive layers light grey, under every scheme.
        {0, -1, rgb(32, 35, 40)},
        {4, -1, rgb(32, 35, 40)},
        {6, -1, rgb(32, 35, 40)},
        {0, 0, rgb(240, 242, 245)},
        {3, -15, rgb(240, 242, 245)},
        {5, -2, rgb(240, 242, 245)},
        // Geologic: layer 1 = round(186, 78, 64) x 1.05; layer 11 entry 0 again at 1.05 x 0.84.
        {0, 1, rgb(195, 82, 67)},
        {0, 11, rgb(164, 69, 56)},
        // Vivid Signal: layers 1 and 4 share entry 0; 238 x 1.04 is clamped to 238.
        {1, 1, rgb(238, 54, 75)},
        {1, 4, rgb(205, 45, 62)},
        // Table zeros are lifted to 20 (High Contrast entry 3 for layer 2, Color Blind entry 0).
        {2, 2, rgb(193, 144, 20)},
        {5, 1, rgb(224, 99, 20)},
        // Monochrome Slate: layer 1 g = 115; layer 2 g = 115 + 29 - 18.
        {4, 1, rgb(115, 119, 124)},
        {4, 2, rgb(126, 130, 135)},
        // Yellow Rose-Coral Blue: layer 1 yellow; layer 4 the darker yellow.
        {6, 1, rgb(238, 210, 25)},
        {6, 4, rgb(225, 195, 20)},
        // A scheme outside 0..6 is Geologic.
        {9, 1, rgb(195, 82, 67)},
    };
    for (const LayerCase& c : cases) {
        EXPECT_EQ(layer_colour(c.layer, 255, static_cast<DemColourScheme>(c.scheme)), 0xFF000000u | c.expected)
            << "scheme " << c.scheme << " layer " << c.layer;
    }
    EXPECT_EQ(layer_colour(1, 155, DemColourScheme::geologic) >> 24, 155u);
}

// Layer numbers come from model files as any 32-bit integer. The palette index of a huge layer
// follows the same modular rule as a small one (no overflow into a negative index).
TEST(DisplayColourMaps, HugeLayerNumbersFollowThePaletteRule) {
    struct HugeCase {
        int scheme;
        int layer;
        int same_as; // a small layer with the same table entry and factor
    };
    // Each small layer shares the huge one's table entry, factor band and odd or even parity:
    // Geologic f = 1e9: (3f) mod 10 = 0, (f / 10) mod 4 = 0, like layer 1. For 2^31 - 1 (f = 2^31 - 2):
    // Vivid (2f) mod 6 = 0 like layer 1; High Contrast (3f) mod 8 = 2 like layer 7; Earth f mod 6 = 0
    // with k = 0 like layer 1; Color Blind (3f) mod 8 = 2 in an odd block of 8 like layer 15.
    // Monochrome Slate, 2^31 - 2: (29f) mod 105 = 55 and even, like layer 126.
    const HugeCase cases[] = {{0, 1000000001, 1}, {1, 2147483647, 1},   {2, 2147483647, 7},
                              {3, 2147483647, 1}, {4, 2147483646, 126}, {5, 2147483647, 15}};
    for (const HugeCase& c : cases) {
        EXPECT_EQ(layer_colour(c.layer, 255, static_cast<DemColourScheme>(c.scheme)),
                  layer_colour(c.same_as, 255, static_cast<DemColourScheme>(c.scheme)))
            << "scheme " << c.scheme << " layer " << c.layer;
    }
    for (int scheme = 0; scheme < kDemColourSchemeCount; ++scheme) {
        for (int layer : {2147483647, 2147483646, 1000000001, 715827883}) {
            const std::uint32_t c = layer_colour(layer, 255, static_cast<DemColourScheme>(scheme));
            for (int shift : {0, 8, 16}) {
                EXPECT_GE((c >> shift) & 0xFF, 20u) << scheme << " " << layer;
                EXPECT_LE((c >> shift) & 0xFF, 238u) << scheme << " " << layer;
            }
        }
    }
}

TEST(DisplayColourMaps, LayerChannelsStayWithin20And238) {
    for (int scheme = 0; scheme < kDemColourSchemeCount; ++scheme) {
        for (int layer = 1; layer <= 200; ++layer) {
            const std::uint32_t c = layer_colour(layer, 255, static_cast<DemColourScheme>(scheme));
            for (int shift : {0, 8, 16}) {
                const unsigned v = (c >> shift) & 0xFF;
                EXPECT_GE(v, 20u) << scheme << " " << layer;
                EXPECT_LE(v, 238u) << scheme << " " << layer;
            }
        }
    }
}

} // namespace
