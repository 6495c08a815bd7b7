// Correlated Gaussian noise: the velocity error of the migration and the ambient noise of the stack.
#pragma once

#include <cstdint>
#include <random>

#include "exchange/grid.h"

namespace tessik {

// Standard normal numbers from MT19937 by the polar method, in pairs; the numbers depend only on
// the seed (53-bit uniforms and the transform are our own code).
struct NormalSource {
    std::mt19937 engine; // 32-bit Mersenne Twister, single-word seeding
    bool has_spare = false;
    double spare = 0.0; // second number of the last pair

    explicit NormalSource(uint32_t seed) : engine(seed) {}
};

// u = (b * 2^21 + floor(a / 2^11)) * 2^-53 from two consecutive outputs a, b: [0, 1), 53 bits.
double draw_uniform(std::mt19937& engine);

// The two normal numbers of an accepted polar pair (0 < s = p^2 + q^2 < 1): f p and f q with
// f = sqrt(-2 ln s / s); a tiny s is scaled by a power of two before the logarithm.
void polar_pair(double p, double q, double& first, double& second);

// Next standard normal number.
double draw_normal(NormalSource& source);

// rows x cols standard normal numbers in storage order from a new generator with this seed.
Grid<double> white_noise_grid(uint32_t rows, uint32_t cols, uint32_t seed);

// X + scale * N with scale chosen so that mean(X^2) / mean((scale N)^2) is ratio_db decibels;
// guard keeps the division finite for a silent N.
Grid<double> add_scaled_noise(const Grid<double>& x, const Grid<double>& noise, double ratio_db, double guard);

// Velocity perturbed by white noise (seed 42) smoothed over sigma_z = AP rows, then sigma_x = V columns.
Grid<double> add_velocity_error(const Grid<double>& velocity_smoothed, double noise_db, double AP, double V);

// The velocity that perturbed cells which are not positive take: half the smallest velocity of the
// unperturbed grid, m/s (0 for an empty grid).
double perturbed_velocity_floor(const Grid<double>& velocity_smoothed);

// Sets every cell that is not a positive number to floor; returns how many there were.
uint64_t raise_nonpositive_velocities(Grid<double>& velocity, double floor);

// Stack plus band-limited noise: smoothed over 0.25 / (f0 DT) samples (at least 1) and sigma_x traces.
Grid<double> add_ambient_noise(const Grid<double>& stack, double DT, double f0, double noise_db2, double sigma_x,
                               uint32_t seed);

} // namespace tessik
