// The seismic and impedance colour rules as branch-free inline kernels, shared by the scalar
// colour functions and the vectorised raster loops so that both give the same pixels. Every
// operand is computed unconditionally and then selected, which lets the compiler vectorise.
#pragma once

#include <cmath>
#include <cstdint>

namespace tessik {

namespace colour_kernel {

inline std::uint32_t pack(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// Channel values are never negative where they are used, so the conversion truncates like floor.
inline int byte_of(float v) { return static_cast<int>(v); }

inline float clip01(float v) {
    v = v < 0.0f ? 0.0f : v;
    return v > 1.0f ? 1.0f : v;
}

// s limited to [-1, 1]; not a number becomes 0.
inline float clip_amplitude(float s) {
    s = s == s ? s : 0.0f;
    s = s > 1.0f ? 1.0f : s;
    return s < -1.0f ? -1.0f : s;
}

// v / normaliser * gain clipped to [-1, 1]; a sample that is not a number becomes 0.
inline float normalise(float v, float normaliser, float gain) { return clip_amplitude(v / normaliser * gain); }

// (value - lo) / span clipped to [0, 1]; not a number becomes 0.
inline float impedance_fraction(float value, float lo, float span) {
    float u = (value - lo) / span;
    u = u == u ? u : 0.0f;
    return clip01(u);
}

// The control points of the maps, one table for the scalar rules here and for the 8-lane rules
// of colour_lanes.h. Turbo: a polynomial of degree five in u per channel, coefficients of u^0 to
// u^5. Viridis: five control points at u = 0, 0.25, 0.5, 0.75 and 1. Vik: the channel values
// 230 +- the slopes at the centre.
inline constexpr float kTurboRed[6] = {0.13572139f, 4.6153927f, -42.660324f, 132.13109f, -152.9424f, 59.28638f};
inline constexpr float kTurboGreen[6] = {0.09140261f, 2.1941884f, 4.8429666f, -14.185034f, 4.2772985f, 2.829566f};
inline constexpr float kTurboBlue[6] = {0.1066733f, 12.641946f, -60.582047f, 110.36277f, -89.90311f, 27.34825f};
inline constexpr float kViridisRed[5] = {68.0f, 59.0f, 33.0f, 94.0f, 253.0f};
inline constexpr float kViridisGreen[5] = {1.0f, 82.0f, 145.0f, 201.0f, 231.0f};
inline constexpr float kViridisBlue[5] = {84.0f, 139.0f, 140.0f, 98.0f, 37.0f};
inline constexpr float kVikCentre = 230.0f;
inline constexpr float kVikUp = 25.0f;
inline constexpr float kVikDown = 130.0f;
inline constexpr float kVikMid = 80.0f;

// One turbo channel from the powers of u: the terms summed in degree order.
inline float turbo_channel(const float (&c)[6], float u, float u2, float u3, float u4, float u5) {
    return c[0] + c[1] * u + c[2] * u2 + c[3] * u3 + c[4] * u4 + c[5] * u5;
}

// Each map comes twice: name_of_clipped(s) takes s already in [-1, 1] (what normalise returns,
// so the raster loops clip once), name(s) clips first. Clipping twice gives the same s.

// Red-White-Blue (0) and Red-White-Black (5).
inline std::uint32_t red_white_blue_of_clipped(float s) {
    const bool neg = s < 0.0f;
    const int k = byte_of(255.0f * (1.0f - std::fabs(s)));
    return pack(neg ? k : 255, k, neg ? 255 : k);
}
inline std::uint32_t red_white_blue(float s) { return red_white_blue_of_clipped(clip_amplitude(s)); }

inline std::uint32_t red_white_black_of_clipped(float s) {
    const bool neg = s < 0.0f;
    const int k = byte_of(255.0f * (1.0f - std::fabs(s)));
    return pack(neg ? k : 255, k, k);
}
inline std::uint32_t red_white_black(float s) { return red_white_black_of_clipped(clip_amplitude(s)); }

// Blue-Cyan-White-Orange-Red (1): t = 2s above zero, w = 2|s| below.
inline std::uint32_t blue_cyan_white_orange_red_of_clipped(float s) {
    const bool neg = s < 0.0f;
    const float q = 2.0f * std::fabs(s);
    const bool low = q <= 1.0f;
    const int fall = byte_of(255.0f * (1.0f - q));
    const int g_pos_low = byte_of(255.0f * (1.0f - q / 2.0f));
    const int g_pos_high = byte_of(127.0f * (2.0f - q));
    const int g_neg_high = byte_of(255.0f * (2.0f - q));
    const int g_pos = low ? g_pos_low : g_pos_high;
    const int low_fall = low ? fall : 0;
    const int g_neg = low ? 255 : g_neg_high;
    return pack(neg ? low_fall : 255, neg ? g_neg : g_pos, neg ? 255 : low_fall);
}
inline std::uint32_t blue_cyan_white_orange_red(float s) {
    return blue_cyan_white_orange_red_of_clipped(clip_amplitude(s));
}

inline std::uint32_t turbo_of_clipped(float s) {
    const float u = clip01((s + 1.0f) / 2.0f);
    const float u2 = u * u, u3 = u2 * u, u4 = u3 * u, u5 = u4 * u;
    const float r = turbo_channel(kTurboRed, u, u2, u3, u4, u5);
    const float g = turbo_channel(kTurboGreen, u, u2, u3, u4, u5);
    const float b = turbo_channel(kTurboBlue, u, u2, u3, u4, u5);
    return pack(byte_of(255.0f * clip01(r)), byte_of(255.0f * clip01(g)), byte_of(255.0f * clip01(b)));
}
inline std::uint32_t turbo(float s) { return turbo_of_clipped(clip_amplitude(s)); }

inline std::uint32_t greyscale_of_clipped(float s) {
    const int g = byte_of(255.0f * clip01((s + 1.0f) / 2.0f));
    return pack(g, g, g);
}
inline std::uint32_t greyscale(float s) { return greyscale_of_clipped(clip_amplitude(s)); }

// Selects the value of the segment: u <= 0.25 the first, else <= 0.5, else <= 0.75, else the last.
inline float by_segment(bool s0, bool s1, bool s2, float v0, float v1, float v2, float v3) {
    float v = v3;
    v = s2 ? v2 : v;
    v = s1 ? v1 : v;
    return s0 ? v0 : v;
}

// Viridis: linear between five control points; u = 0.25 exactly ends the first segment.
inline std::uint32_t viridis_of_clipped(float s) {
    const float u = clip01((s + 1.0f) / 2.0f);
    const bool s0 = u <= 0.25f, s1 = u <= 0.5f, s2 = u <= 0.75f;
    const float start = by_segment(s0, s1, s2, 0.0f, 0.25f, 0.5f, 0.75f);
    const float t = (u - start) / 0.25f;
    const float ar = by_segment(s0, s1, s2, kViridisRed[0], kViridisRed[1], kViridisRed[2], kViridisRed[3]);
    const float ag = by_segment(s0, s1, s2, kViridisGreen[0], kViridisGreen[1], kViridisGreen[2], kViridisGreen[3]);
    const float ab = by_segment(s0, s1, s2, kViridisBlue[0], kViridisBlue[1], kViridisBlue[2], kViridisBlue[3]);
    const float br = by_segment(s0, s1, s2, kViridisRed[1], kViridisRed[2], kViridisRed[3], kViridisRed[4]);
    const float bg = by_segment(s0, s1, s2, kViridisGreen[1], kViridisGreen[2], kViridisGreen[3], kViridisGreen[4]);
    const float bb = by_segment(s0, s1, s2, kViridisBlue[1], kViridisBlue[2], kViridisBlue[3], kViridisBlue[4]);
    return pack(byte_of(ar + t * (br - ar)), byte_of(ag + t * (bg - ag)), byte_of(ab + t * (bb - ab)));
}
inline std::uint32_t viridis(float s) { return viridis_of_clipped(clip_amplitude(s)); }

inline std::uint32_t vik_of_clipped(float s) {
    const bool neg = s < 0.0f;
    const float v = std::fabs(s);
    const int up = byte_of(kVikCentre + kVikUp * v);
    const int down = byte_of(kVikCentre - kVikDown * v);
    const int mid = byte_of(kVikCentre - kVikMid * v);
    return pack(neg ? down : up, neg ? mid : down, neg ? up : down);
}
inline std::uint32_t vik(float s) { return vik_of_clipped(clip_amplitude(s)); }

// Five-band blue-to-red ramp of the impedance display.
inline std::uint32_t impedance(float u) {
    const bool b0 = u < 0.125f, b1 = u < 0.375f, b2 = u < 0.625f, b3 = u < 0.875f;
    const float blue_rise = 0.5f + 0.5f * u / 0.125f;
    const float green_rise = (u - 0.125f) / 0.25f;
    const float red_rise = (u - 0.375f) / 0.25f;
    const float green_fall = 1.0f - (u - 0.625f) / 0.25f;
    const float red_fall = 1.0f - 0.5f * (u - 0.875f) / 0.125f;
    float r = red_fall, g = 0.0f, b = 0.0f;
    r = b3 ? 1.0f : r;
    g = b3 ? green_fall : g;
    r = b2 ? red_rise : r;
    g = b2 ? 1.0f : g;
    b = b2 ? 1.0f - red_rise : b;
    r = b1 ? 0.0f : r;
    g = b1 ? green_rise : g;
    b = b1 ? 1.0f : b;
    g = b0 ? 0.0f : g;
    b = b0 ? blue_rise : b;
    return pack(byte_of(255.0f * r), byte_of(255.0f * g), byte_of(255.0f * b));
}

} // namespace colour_kernel

} // namespace tessik
