// The choice among the compiled paths, the rule that picks the lateral algorithm of a length, and
// the group copies.
#include "depthmig/lane_kernels.h"

#include <algorithm>
#include <atomic>

#include "pocketfft_hdronly.h"

namespace tessik {

const LaneKernels& lane_kernels_sse2();
#ifdef TESSIK_HAVE_AVX2_PATH
const LaneKernels& lane_kernels_avx2();
#endif
#ifdef TESSIK_HAVE_AVX512_PATH
const LaneKernels& lane_kernels_avx512();
#endif

namespace {

const LaneKernels* widest_kernels() {
#ifdef TESSIK_HAVE_AVX512_PATH
    if (lane_path_available(LanePath::avx512)) {
        return &lane_kernels_avx512();
    }
#endif
#ifdef TESSIK_HAVE_AVX2_PATH
    if (lane_path_available(LanePath::avx2)) {
        return &lane_kernels_avx2();
    }
#endif
    return &lane_kernels_sse2();
}

std::atomic<const LaneKernels*>& active_slot() {
    static std::atomic<const LaneKernels*> slot{widest_kernels()};
    return slot;
}

// -1 while the rule holds, else the algorithm every plan gets.
std::atomic<int> algorithm_override{-1};

} // namespace

bool lane_path_available(LanePath path) {
    switch (path) {
    case LanePath::sse2:
        return true;
    case LanePath::avx2:
#ifdef TESSIK_HAVE_AVX2_PATH
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    case LanePath::avx512:
#ifdef TESSIK_HAVE_AVX512_PATH
        return __builtin_cpu_supports("avx512f") != 0;
#else
        return false;
#endif
    }
    return false;
}

const LaneKernels& lane_kernels(LanePath path) {
    switch (path) {
#ifdef TESSIK_HAVE_AVX2_PATH
    case LanePath::avx2:
        return lane_kernels_avx2();
#endif
#ifdef TESSIK_HAVE_AVX512_PATH
    case LanePath::avx512:
        return lane_kernels_avx512();
#endif
    default:
        return lane_kernels_sse2();
    }
}

const LaneKernels& active_lane_kernels() { return *active_slot().load(); }

bool select_lane_path(LanePath path) {
    if (!lane_path_available(path)) {
        return false;
    }
    active_slot().store(&lane_kernels(path));
    return true;
}

void select_widest_lane_path() { active_slot().store(widest_kernels()); }

// Measured on the AVX2 path (8 rows a group, one thread, an AMD EPYC shared with other work),
// microseconds per forward and backward transform of a group, mixed radix / Bluestein / prime
// factor with Rader:
//   256: 2.9 / 20 / 3.0        278 = 2 x 139: 37 / 20 / 29     446 = 2 x 223: 91 / 42 / 42
//   600: 8.7 / 53 / 8.9        674 = 2 x 337: 234 / 62 / 62    806 = 2 x 13 x 31: 40 / 75 / 90
//   900: 17 / 84 / 17          945: 19 / 95 / 180              973 = 7 x 139: 119 / 82 / 107
//   1009: 1290 / 91 / 108      1013: 1270 / 92 / 96            1146 = 2 x 3 x 191: 190 / 110 / 105
//   1337 = 7 x 191: 214 / 131 / 120    2003: 5200 / 220 / 260
// Bluestein's smooth length for 973 was also measured: 1960 (the smallest 2, 3, 5, 7, 11 length
// >= 2 n - 1) 36 us a pair of its transforms, 2000: 42, 2048: 54, 2160: 42. Pocketfft's estimate
// with its own weight of 1.5 picks the faster of mixed radix and Bluestein at every length above;
// the prime-factor transform with Rader's algorithm wins only narrowly at 1146 and 1337 and loses
// at 973 and the primes, so the rule does not take it.
LateralAlgorithm lateral_algorithm(std::size_t n) {
    using pocketfft::detail::util;
    // Lengths whose largest prime factor p has p^2 <= n, and short ones, take the mixed-radix plan.
    const std::size_t p = n < 50 ? 0 : util::largest_prime_factor(n);
    if (p * p <= n) {
        return LateralAlgorithm::mixed_radix;
    }
    // Otherwise mixed radix while its operation-count estimate is at most 1.5 times that of the two
    // transforms of Bluestein's smooth length.
    constexpr double kBluesteinWeight = 1.5;
    const double direct = util::cost_guess(n);
    const double blue = 2.0 * util::cost_guess(util::good_size_cmplx(2 * n - 1));
    return direct <= kBluesteinWeight * blue ? LateralAlgorithm::mixed_radix : LateralAlgorithm::bluestein;
}

void override_lateral_algorithm(bool use_rule, LateralAlgorithm algorithm) {
    algorithm_override.store(use_rule ? -1 : int(algorithm));
}

LateralAlgorithm chosen_lateral_algorithm(std::size_t n) {
    const int forced = algorithm_override.load();
    return forced < 0 ? lateral_algorithm(n) : LateralAlgorithm(forced);
}

LateralPlan::LateralPlan(const LaneKernels& k, std::size_t length, LateralAlgorithm algorithm)
    : kernels(&k), plan(k.make_plan(length, algorithm)), n(length) {}

LateralPlan::~LateralPlan() { kernels->free_plan(plan); }

void gather_group(const float* grid, std::size_t cols, std::size_t first, std::size_t count, std::size_t lanes,
                  float* group) {
    std::fill(group, group + 2 * lanes * cols, 0.0f);
    for (std::size_t l = 0; l < count; ++l) {
        const float* row = grid + 2 * cols * (first + l);
        for (std::size_t j = 0; j < cols; ++j) {
            group[2 * lanes * j + l] = row[2 * j];
            group[2 * lanes * j + lanes + l] = row[2 * j + 1];
        }
    }
}

void scatter_group(const float* group, std::size_t lanes, std::size_t first, std::size_t count, std::size_t cols,
                   float* grid) {
    for (std::size_t l = 0; l < count; ++l) {
        float* row = grid + 2 * cols * (first + l);
        for (std::size_t j = 0; j < cols; ++j) {
            row[2 * j] = group[2 * lanes * j + l];
            row[2 * j + 1] = group[2 * lanes * j + lanes + l];
        }
    }
}

} // namespace tessik
