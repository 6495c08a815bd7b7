// Portable elementary functions: only IEEE-exact arithmetic, so every machine gets the same bits.
#include "tools/models/model_random.h"

#include <cmath>
#include <cstring>

namespace tessik {

// Both coordinates enter by their bit patterns, so the seed follows the stored double exactly:
// -0.0 and 0.0 compare equal but give different seeds.
double hash_unit(double x, double y, std::uint64_t salt) {
    std::uint64_t bx = 0;
    std::uint64_t by = 0;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    ModelRng rng{bx * 0x9E3779B97F4A7C15ull ^ (by + 0x632BE59BD9B4E019ull) ^ salt};
    // The first draw is discarded and the second returned; dropping this call would change the
    // values for a given salt.
    next_bits(rng);
    return next_unit(rng);
}

double portable_exp(double x) {
    if (x < -700.0) {
        return 0.0;
    }
    if (x > 700.0) {
        x = 700.0;
    }
    const double ln2 = 0.6931471805599453094;
    // k is the nearest whole number of ln2 steps: x = 1 gives 1.44 + 0.5, floored to k = 1, and r
    // = 0.307.
    const double k = std::floor(x / ln2 + 0.5);
    const double r = x - k * ln2; // |r| <= ln2 / 2
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 20; ++n) {
        term *= r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

static double sin_rad_small(double a) {
    double term = a;
    double sum = a;
    for (int n = 1; n <= 12; ++n) {
        // Each factor turns one Taylor term into the next: for n = 1 it is -a²/(2·3), giving
        // -a³/3!.
        term *= -a * a / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

static double cos_rad_small(double a) {
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 12; ++n) {
        term *= -a * a / ((2.0 * n - 1.0) * (2.0 * n));
        sum += term;
    }
    return sum;
}

double sin_deg(double deg) { return sin_rad_small(deg * (3.14159265358979323846 / 180.0)); }
double cos_deg(double deg) { return cos_rad_small(deg * (3.14159265358979323846 / 180.0)); }

} // namespace tessik
