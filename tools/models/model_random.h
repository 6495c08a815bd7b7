// Portable random numbers and elementary functions for the example models: the same bits on every
// machine, because only IEEE-exact operations (+, -, *, /, sqrt) are used.
#pragma once

#include <cstdint>

namespace tessik {

struct ModelRng {
    std::uint64_t state = 0; // splitmix64 state
};

// Next 64 random bits (splitmix64).
inline std::uint64_t next_bits(ModelRng& rng) {
    std::uint64_t z = (rng.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in [0, 1) with 53 random bits.
inline double next_unit(ModelRng& rng) {
    return static_cast<double>(next_bits(rng) >> 11) * (1.0 / 9007199254740992.0);
}

// Uniform in [lo, hi).
inline double next_between(ModelRng& rng, double lo, double hi) { return lo + (hi - lo) * next_unit(rng); }

// A hash of two coordinates to [0, 1), for per-element noise that does not depend on visiting order.
double hash_unit(double x, double y, std::uint64_t salt);

// e^x by range reduction and a Taylor polynomial (relative error below 1e-15).
double portable_exp(double x);

// Sine and cosine of an angle in degrees, 0 <= deg <= 90, by Taylor series.
double sin_deg(double deg);
double cos_deg(double deg);
inline double tan_deg(double deg) { return sin_deg(deg) / cos_deg(deg); }

} // namespace tessik
