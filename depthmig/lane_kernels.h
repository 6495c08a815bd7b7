// Wavefield kernels on groups of frequency rows side by side in the vector unit: the lateral
// transforms, the phase shifts and the continuation of a group through the depth steps of the
// modelling and the migration. One source is compiled once per instruction set (4 rows a group
// with SSE2, 8 with AVX2, 16 with AVX-512), with no fused multiply-add, so that every path gives
// every row the same numbers; the widest path the processor runs is chosen when first used.
//
// Group layout: element j of a group holds the real parts of its L rows at column j, then their
// imaginary parts; the real part of lane l at column j is float [2 L j + l], the imaginary part
// [2 L j + L + l]. Group buffers and scratch start on 64-byte boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessik {

enum class LanePath { sse2, avx2, avx512 };

// Exact algorithms for a lateral transform of length n: pocketfft's mixed-radix plan, Bluestein's
// algorithm (the mixed-radix plan of a smooth length of at least 2 n - 1, with its work array
// supplied by the caller), the plan the pocketfft library chooses by itself, or the prime-factor
// mapping n = m p with the m-point transforms done directly and the p-point ones (p the largest
// prime factor) by Rader's algorithm, a cyclic convolution of length p - 1 done with the
// mixed-radix plan of a smooth length of at least 2 p - 3 (work array supplied by the caller);
// a length whose largest prime factor is below 3 or divides it twice gets the mixed-radix plan.
enum class LateralAlgorithm { mixed_radix, bluestein, library_choice, prime_factor_rader };

inline constexpr std::size_t kMaxLanes = 16;

// What the modelling's continuation of a group needs at every depth step.
struct ModellingGroupInputs {
    std::size_t nxp = 0;             // padded traces
    std::size_t nz = 0;              // depth rows
    const float* source = nullptr;   // nz x nxp padded reflectivity
    const float* slowness = nullptr; // nz x nxp, 2 / v
    const float* s_ref = nullptr;    // nz reference slownesses 4 / (vmax + vmin)
    const float* kx2 = nullptr;      // nxp squared wavenumbers, (rad/m)^2
    const float* taper = nullptr;    // pad edge factors
    std::size_t pad = 0;
    float dz = 0.0f;            // depth step, m
    const void* plan = nullptr; // lateral plan of this path
    std::size_t edge = 0;       // the right padding's outer edge: nxp less the extra traces beyond it
};

// What a PSPI depth step of a group (downwards in the migration, upwards in the modelling with
// several reference velocities) needs besides the tables of its depth.
struct PspiGroupInputs {
    std::size_t nxp = 0;
    const float* kx = nullptr;    // nxp wavenumbers, rad/m
    const float* kx2 = nullptr;   // their squares
    const float* taper = nullptr; // pad edge factors
    std::size_t pad = 0;
    float dz = 0.0f;         // depth step, m
    float sine_limit = 0.0f; // steepest propagation kept
    float cone_taper = 0.0f; // sine of the angle where the weight of a reference's cone starts to fall
    const void* plan = nullptr;
    std::size_t edge = 0; // the right padding's outer edge: nxp less the extra traces beyond it
};

// The interpolation tables of one depth.
struct PspiDepthRow {
    const float* vref; // count reference velocities, ascending
    std::size_t count;
    const float* s;     // nxp local slownesses of the half velocity
    const int32_t* idx; // nxp lower bracketing reference velocities
    const float* r0;    // nxp windows of vref[idx]: cos((pi / 2) u), u the linear weight of vref[idx + 1]
    const float* r1;    // nxp windows of vref[idx + 1]: sin((pi / 2) u)
};

// The kernels of one path. Scratch holds 4 L nxp floats followed by the plan's work floats.
struct LaneKernels {
    LanePath path;
    const char* name;
    std::size_t lanes; // L
    void* (*make_plan)(std::size_t n, LateralAlgorithm algorithm);
    void (*free_plan)(void* plan);
    std::size_t (*work_floats)(const void* plan);
    // In-place transform of a group of plan length; backward scales by 1 / n.
    void (*transform)(const void* plan, float* group, float* work, bool forward);
    // Carries a group (angular frequencies w[0 .. L - 1]) from the deepest row to the surface.
    void (*model_group)(const ModellingGroupInputs& in, const float* w, float* group, float* scratch);
    // The same with several reference velocities a depth (rows: in.nz tables, step.dz the depth
    // step); reference holds two groups.
    void (*model_group_pspi)(const ModellingGroupInputs& in, const PspiGroupInputs& step, const PspiDepthRow* rows,
                             const float* w, float* group, float* reference, float* scratch);
    // One depth step of a group whose first count lanes are rows; their real parts are added, lane
    // by lane in order, to image (nxp). reference holds two groups.
    void (*migrate_group)(const PspiGroupInputs& in, const PspiDepthRow& d, const float* w, std::size_t count,
                          float* group, float* reference, float* scratch, float* image);
    // out = c in e^(i sqrt(k2[l] - kx2[j]) dz) where the radicand is positive and the sine
    // |ik[l] kx[j]| <= sine_limit, else 0; c is 1 up to the sine cone_taper and falls smoothly
    // (1 - 3 t^2 + 2 t^3 over t from 0 to 1) to 0 at sine_limit.
    void (*shift_propagating)(const float* in, float* out, const float* kx, const float* kx2, const float* k2,
                              const float* ik, float sine_limit, float cone_taper, float dz, float* scratch,
                              std::size_t n);
    // group *= e^(-i sqrt(kw2[l] - kx2[j]) dz) where the radicand is positive, else (evanescent)
    // group *= e^(-sqrt(kx2[j] - kw2[l]) dz).
    void (*shift_upwards)(float* group, const float* kx2, const float* kw2, float dz, float* scratch, std::size_t n);
};

// True when this build has the path and the processor runs it.
bool lane_path_available(LanePath path);

// The kernels of a path (which must be available).
const LaneKernels& lane_kernels(LanePath path);

// The kernels that modelling and migration use: the widest available path, or the one chosen by
// select_lane_path.
const LaneKernels& active_lane_kernels();

// Makes later stages use this path; false (and no change) when it is not available.
[[nodiscard]] bool select_lane_path(LanePath path);

// Back to the widest available path.
void select_widest_lane_path();

// The algorithm for a lateral transform of length n, a fixed rule of the length alone.
LateralAlgorithm lateral_algorithm(std::size_t n);

// Replaces the rule by one algorithm for every length (a benchmark's comparison), or restores the
// rule when use_rule is true.
void override_lateral_algorithm(bool use_rule, LateralAlgorithm algorithm = LateralAlgorithm::mixed_radix);

// The algorithm that plans of length n get now: the rule, or its override.
LateralAlgorithm chosen_lateral_algorithm(std::size_t n);

// One lateral plan of a path, shared read-only by the threads.
struct LateralPlan {
    const LaneKernels* kernels = nullptr;
    void* plan = nullptr;
    std::size_t n = 0;
    LateralPlan(const LaneKernels& k, std::size_t length, LateralAlgorithm algorithm);
    ~LateralPlan();
    LateralPlan(const LateralPlan&) = delete;
    LateralPlan& operator=(const LateralPlan&) = delete;
    std::size_t work_floats() const { return kernels->work_floats(plan); }
};

// 64-byte aligned floats for groups and scratch.
struct alignas(64) FloatBlock {
    float v[16];
};
struct AlignedFloats {
    std::vector<FloatBlock> blocks;
    explicit AlignedFloats(std::size_t count = 0) : blocks((count + 15) / 16) {}
    float* data() { return blocks.empty() ? nullptr : blocks.front().v; }
    const float* data() const { return blocks.empty() ? nullptr : blocks.front().v; }
};

// Rows first .. first + count - 1 of a row-major complex grid (cols complex values a row, real
// part first) into a group of lanes L; lanes without a row are 0.
void gather_group(const float* grid, std::size_t cols, std::size_t first, std::size_t count, std::size_t lanes,
                  float* group);

// The first count lanes of a group back into rows first .. first + count - 1.
void scatter_group(const float* group, std::size_t lanes, std::size_t first, std::size_t count, std::size_t cols,
                   float* grid);

} // namespace tessik
