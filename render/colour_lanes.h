// The colour rules of colour_kernels.h on 8 lanes of GCC vector extensions, for the raster row
// loops: the same operations (the not-a-number test and the clips as masks, truncation by
// conversion, the same control points), without the compiler's merged selection masks, which cost
// about as much as the colour itself.
// The helpers are always inlined into the row loops (each built for its own instruction set), so
// the compiler's note about passing 32-byte vectors between differently built functions does not
// apply (it is raised at the end of the including file, hence no pop).
#pragma once

#include <cstdint>

#include "render/colour_kernels.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace tessik {

namespace colour_lane {

#define VECTOR_INLINE inline __attribute__((always_inline))
// 32 bytes hold 8 lanes of 4 bytes. Comparing two Float8 gives an integer vector with all bits set
// where true and zero where false; the code uses these masks both in bitwise "and" and as the
// condition of a lane-wise ?:.
typedef float Float8 __attribute__((vector_size(32)));
typedef int Int8 __attribute__((vector_size(32)));

// Adding a scalar to a zero vector copies it into all lanes. The argument's type picks the
// overload, so write 1.0f for a Float8 and 255 for an Int8.
VECTOR_INLINE Float8 broadcast(float v) { return Float8{} + v; }
VECTOR_INLINE Int8 broadcast(int v) { return Int8{} + v; }

// colour_kernel::normalise on 8 samples.
VECTOR_INLINE Float8 normalise8(Float8 value, float normaliser, float gain) {
    Float8 s = value / normaliser * gain;
    // This has to precede the clips: every ordered comparison with not-a-number is false, so such
    // a lane would pass both and reach the integer conversion. Clearing all its bits gives 0.0.
    s = reinterpret_cast<Float8>(reinterpret_cast<Int8>(s) & (s == s)); // not a number: 0
    s = s > broadcast(1.0f) ? broadcast(1.0f) : s;
    return s < broadcast(-1.0f) ? broadcast(-1.0f) : s;
}

// Clears the sign bit of each lane, so -0.25 becomes 0.25 without a comparison.
VECTOR_INLINE Float8 magnitude8(Float8 s) {
    return reinterpret_cast<Float8>(reinterpret_cast<Int8>(s) & broadcast(0x7FFFFFFF));
}

// Rounds toward zero like byte_of, so 191.25 gives 191.
VECTOR_INLINE Int8 truncate8(Float8 v) { return __builtin_convertvector(v, Int8); }

// Each channel must lie in 0 to 255, since the parts are merged with "or": a negative channel
// would set bits of its neighbours. The top byte stays zero.
VECTOR_INLINE Int8 pack8(Int8 r, Int8 g, Int8 b) { return (r << 16) | (g << 8) | b; }

// Expects s from normalise8, as the other seismic rules here do; beyond [-1, 1] k would turn
// negative. s = -0.25 gives k = 191 and the pixel (191, 191, 255).
VECTOR_INLINE Int8 red_white_blue8(Float8 s) {
    const Int8 neg = s < broadcast(0.0f);
    const Int8 k = truncate8(255.0f * (broadcast(1.0f) - magnitude8(s)));
    return pack8(neg ? k : broadcast(255), k, neg ? broadcast(255) : k);
}

// Below zero all three channels are k, fading from white to black; above zero red stays at 255.
VECTOR_INLINE Int8 red_white_black8(Float8 s) {
    const Int8 neg = s < broadcast(0.0f);
    const Int8 k = truncate8(255.0f * (broadcast(1.0f) - magnitude8(s)));
    return pack8(neg ? k : broadcast(255), k, k);
}

VECTOR_INLINE Int8 greyscale8(Float8 s) {
    Float8 u = (s + 1.0f) / 2.0f;
    u = u < broadcast(0.0f) ? broadcast(0.0f) : u;
    u = u > broadcast(1.0f) ? broadcast(1.0f) : u;
    const Int8 g = truncate8(255.0f * u);
    return pack8(g, g, g);
}

// Zero gives (230, 230, 230), s = 1 gives (255, 100, 100) and s = -1 gives (100, 150, 255).
VECTOR_INLINE Int8 vik8(Float8 s) {
    const Int8 neg = s < broadcast(0.0f);
    const Float8 v = magnitude8(s);
    const Int8 up = truncate8(colour_kernel::kVikCentre + colour_kernel::kVikUp * v);
    const Int8 down = truncate8(colour_kernel::kVikCentre - colour_kernel::kVikDown * v);
    const Int8 mid = truncate8(colour_kernel::kVikCentre - colour_kernel::kVikMid * v);
    return pack8(neg ? down : up, neg ? mid : down, neg ? up : down);
}

VECTOR_INLINE Float8 clip01_8(Float8 v) {
    v = v < broadcast(0.0f) ? broadcast(0.0f) : v;
    return v > broadcast(1.0f) ? broadcast(1.0f) : v;
}

VECTOR_INLINE Int8 blue_cyan_white_orange_red8(Float8 s) {
    const Int8 neg = s < broadcast(0.0f);
    const Float8 q = 2.0f * magnitude8(s);
    // Splits each half at |s| = 0.5. s = 0.25 has q = 0.5 and gives (255, 191, 127); s = -0.75 has
    // q = 1.5 and gives (0, 127, 255). The two positive green ramps both reach 127 at q = 1, so
    // there is no jump.
    const Int8 low = q <= 1.0f;
    const Int8 fall = truncate8(255.0f * (1.0f - q));
    const Int8 g_pos_low = truncate8(255.0f * (1.0f - q / 2.0f));
    const Int8 g_pos_high = truncate8(127.0f * (2.0f - q));
    const Int8 g_neg_high = truncate8(255.0f * (2.0f - q));
    const Int8 g_pos = low ? g_pos_low : g_pos_high;
    // fall is negative once q exceeds 1 and must be replaced by 0 before packing.
    const Int8 low_fall = low ? fall : broadcast(0);
    const Int8 g_neg = low ? broadcast(255) : g_neg_high;
    return pack8(neg ? low_fall : broadcast(255), neg ? g_neg : g_pos, neg ? broadcast(255) : low_fall);
}

// colour_kernel::turbo_channel on 8 lanes.
VECTOR_INLINE Float8 turbo_channel8(const float (&c)[6], Float8 u, Float8 u2, Float8 u3, Float8 u4, Float8 u5) {
    // Keep the order of the terms: float addition depends on it, and the scalar rule sums in the
    // same order.
    return c[0] + c[1] * u + c[2] * u2 + c[3] * u3 + c[4] * u4 + c[5] * u5;
}

VECTOR_INLINE Int8 turbo8(Float8 s) {
    const Float8 u = clip01_8((s + 1.0f) / 2.0f);
    const Float8 u2 = u * u, u3 = u2 * u, u4 = u3 * u, u5 = u4 * u;
    const Float8 r = turbo_channel8(colour_kernel::kTurboRed, u, u2, u3, u4, u5);
    const Float8 g = turbo_channel8(colour_kernel::kTurboGreen, u, u2, u3, u4, u5);
    const Float8 b = turbo_channel8(colour_kernel::kTurboBlue, u, u2, u3, u4, u5);
    // The clip bounds whatever the polynomial yields before conversion. At u = 0 only the constant
    // terms remain, giving (34, 23, 27).
    return pack8(truncate8(255.0f * clip01_8(r)), truncate8(255.0f * clip01_8(g)), truncate8(255.0f * clip01_8(b)));
}

// colour_kernel::by_segment on 8 lanes.
VECTOR_INLINE Float8 by_segment8(Int8 s0, Int8 s1, Int8 s2, float v0, float v1, float v2, float v3) {
    // The masks are nested: u <= 0.25 sets all three. Going from the widest to the narrowest lets
    // the tightest segment win, so these selections cannot be reordered.
    Float8 v = broadcast(v3);
    v = s2 ? broadcast(v2) : v;
    v = s1 ? broadcast(v1) : v;
    return s0 ? broadcast(v0) : v;
}

VECTOR_INLINE Int8 viridis8(Float8 s) {
    const Float8 u = clip01_8((s + 1.0f) / 2.0f);
    const Int8 s0 = u <= 0.25f, s1 = u <= 0.5f, s2 = u <= 0.75f;
    const Float8 start = by_segment8(s0, s1, s2, 0.0f, 0.25f, 0.5f, 0.75f);
    // Position within the segment, 0 to 1. s = -0.25 gives u = 0.375, start 0.25 and t = 0.5,
    // halfway between the second and third control points: (46, 113, 139).
    const Float8 t = (u - start) / 0.25f;
    const Float8 ar = by_segment8(s0, s1, s2, colour_kernel::kViridisRed[0], colour_kernel::kViridisRed[1],
                                  colour_kernel::kViridisRed[2], colour_kernel::kViridisRed[3]);
    const Float8 ag = by_segment8(s0, s1, s2, colour_kernel::kViridisGreen[0], colour_kernel::kViridisGreen[1],
                                  colour_kernel::kViridisGreen[2], colour_kernel::kViridisGreen[3]);
    const Float8 ab = by_segment8(s0, s1, s2, colour_kernel::kViridisBlue[0], colour_kernel::kViridisBlue[1],
                                  colour_kernel::kViridisBlue[2], colour_kernel::kViridisBlue[3]);
    // The segment's end colour: the same tables as the start colour, one index further on.
    const Float8 br = by_segment8(s0, s1, s2, colour_kernel::kViridisRed[1], colour_kernel::kViridisRed[2],
                                  colour_kernel::kViridisRed[3], colour_kernel::kViridisRed[4]);
    const Float8 bg = by_segment8(s0, s1, s2, colour_kernel::kViridisGreen[1], colour_kernel::kViridisGreen[2],
                                  colour_kernel::kViridisGreen[3], colour_kernel::kViridisGreen[4]);
    const Float8 bb = by_segment8(s0, s1, s2, colour_kernel::kViridisBlue[1], colour_kernel::kViridisBlue[2],
                                  colour_kernel::kViridisBlue[3], colour_kernel::kViridisBlue[4]);
    return pack8(truncate8(ar + t * (br - ar)), truncate8(ag + t * (bg - ag)), truncate8(ab + t * (bb - ab)));
}

// colour_kernel::impedance(colour_kernel::impedance_fraction(value, lo, span)) on 8 samples.
VECTOR_INLINE Int8 impedance8(Float8 value, float lo, float span) {
    const Float8 zero = broadcast(0.0f), one = broadcast(1.0f);
    // Takes raw values, unlike the seismic rules. With a span of 0, a value equal to lo gives 0 /
    // 0 and ends as 0, while a larger one gives infinity and is clipped to 1.
    Float8 u = (value - lo) / span;
    u = reinterpret_cast<Float8>(reinterpret_cast<Int8>(u) & (u == u)); // not a number: 0
    u = u < zero ? zero : u;
    u = u > one ? one : u;
    const Int8 b0 = u < 0.125f, b1 = u < 0.375f, b2 = u < 0.625f, b3 = u < 0.875f;
    // Each ramp is valid only inside its band and may leave [0, 1] elsewhere; the selections below
    // discard those lanes.
    const Float8 blue_rise = 0.5f + 0.5f * u / 0.125f;
    const Float8 green_rise = (u - 0.125f) / 0.25f;
    const Float8 red_rise = (u - 0.375f) / 0.25f;
    const Float8 green_fall = 1.0f - (u - 0.625f) / 0.25f;
    const Float8 red_fall = 1.0f - 0.5f * (u - 0.875f) / 0.125f;
    // Starts from the top band and lets each lower band overwrite it, since b0 implies b1, b2 and
    // b3. u = 0 gives (0, 0, 127), 0.25 gives (0, 127, 255), 0.5 gives (127, 255, 127) and 1 gives
    // (127, 0, 0).
    Float8 r = red_fall, g = zero, b = zero;
    r = b3 ? one : r;
    g = b3 ? green_fall : g;
    r = b2 ? red_rise : r;
    g = b2 ? one : g;
    b = b2 ? 1.0f - red_rise : b;
    r = b1 ? zero : r;
    g = b1 ? green_rise : g;
    b = b1 ? one : b;
    g = b0 ? zero : g;
    b = b0 ? blue_rise : b;
    return pack8(truncate8(255.0f * r), truncate8(255.0f * g), truncate8(255.0f * b));
}

} // namespace colour_lane

} // namespace tessik
