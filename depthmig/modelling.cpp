// Upward continuation of the exploding reflectors, deepest row first. Every frequency row is
// independent of the others through all depth steps, so each thread takes four rows side by side
// (one transform serves all four in the vector unit, each row getting the numbers of its own
// transform) and carries them through every depth step while they stay in its cache; no thread
// waits for another until the end.
#include "depthmig/modelling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "depthmig/padding.h"
#include "depthmig/phase.h"
#include "depthmig/transforms.h"

namespace {

// Frequency rows a thread carries through all depth steps at a time: one lane group.
constexpr std::size_t kRowsPerChunk = kLanes;

// Per-thread buffers of one lane group, kept for the whole call.
struct LaneScratch {
    std::vector<LaneComplex> field; // the group's wavefield, nxp lane elements
    std::vector<float> angle;       // kLanes x nxp each
    std::vector<float> cosv;
    std::vector<float> sinv;
    explicit LaneScratch(std::size_t nxp)
        : field(nxp), angle(kLanes * nxp), cosv(kLanes * nxp), sinv(kLanes * nxp) {}
};

struct ModellingStep {
    const float* source;       // padded reflectivity of this depth row
    const float* slowness;     // 2 / v of this depth row
    float s_ref;               // 4 / (vmax + vmin)
    float dz;                  // depth step, m
};

// Carries one group of frequency rows (angular frequencies w[0 .. kLanes - 1]) through one depth
// step: inject, transform, phase shift, transform back, split step, absorb.
void continue_group_up(const ComplexPlan& plan, const float* w, const ModellingStep& step, const Wavenumbers& k,
                       const std::vector<float>& taper, LaneScratch& sc) {
    const std::size_t nxp = plan.length();
    float* lanes = lane_floats(sc.field.data());
    for (std::size_t j = 0; j < nxp; ++j) {
        for (std::size_t l = 0; l < kLanes; ++l) {
            lanes[2 * kLanes * j + l] += step.source[j];
        }
    }
    transform_lanes(plan, sc.field.data(), Direction::forward);
    float kw2[kLanes];
    for (std::size_t l = 0; l < kLanes; ++l) {
        const float kw = step.s_ref * w[l];
        kw2[l] = kw * kw;
    }
    const PhaseScratch ps{sc.angle.data(), sc.cosv.data(), sc.sinv.data(), nullptr};
    lane_shift_upwards(lanes, k.kx2.data(), kw2, step.dz, ps, nxp);
    transform_lanes(plan, sc.field.data(), Direction::backward);
    for (std::size_t j = 0; j < nxp; ++j) {
        for (std::size_t l = 0; l < kLanes; ++l) {
            sc.angle[kLanes * j + l] = (step.s_ref - step.slowness[j]) * w[l] * step.dz;
        }
    }
    lane_rotate_by_angles(lanes, sc.angle.data(), ps, nxp);
    for (std::size_t i = 0; i < taper.size(); ++i) {
        sc.field[i] *= taper[i];
        sc.field[nxp - 1 - i] *= taper[i];
    }
}

// Reference slowness 4 / (vmax + vmin) and local slownesses 2 / v of every padded depth row.
void depth_slownesses(const FloatGrid& velocity, std::vector<float>& s_ref, FloatGrid& slowness) {
    const long nz = velocity.rows;
    const std::size_t nxp = velocity.cols;
    s_ref.assign(std::size_t(nz), 0.0f);
    slowness = FloatGrid{velocity.rows, velocity.cols};
#pragma omp parallel for schedule(static)
    for (long z = 0; z < nz; ++z) {
        const float* v = velocity.row(std::size_t(z));
        const auto [vmin, vmax] = std::minmax_element(v, v + nxp);
        s_ref[std::size_t(z)] = 4.0f / (*vmax + *vmin);
        float* s = slowness.row(std::size_t(z));
        for (std::size_t j = 0; j < nxp; ++j) {
            s[j] = 2.0f / v[j];
        }
    }
}

} // namespace

Grid model_exploding_reflector(const Grid& reflectivity, const Grid& velocity_smoothed, const WaveGeometry& geometry,
                               uint32_t nt) {
    const double DX = geometry.DX;
    const double DZ = geometry.DZ;
    const double DT = geometry.DT;
    const uint32_t pad_x = geometry.pad_x;
    const std::size_t nx = reflectivity.cols;
    const std::size_t nz = reflectivity.rows;
    const std::size_t nxp = nx + 2 * std::size_t(pad_x);
    const std::size_t nf = std::size_t(nt) / 2 + 1;
    Grid stack(nt, uint32_t(nx));
    if (nxp == 0 || nt == 0) {
        return stack;
    }
    const FloatGrid velocity = nz > 0 ? pad_repeat_edges(velocity_smoothed, nx, pad_x) : FloatGrid();
    const FloatGrid source = pad_with_zeros(reflectivity, pad_x);
    const std::vector<float> taper = lateral_taper(pad_x);
    const FrequencyAxes axes = frequency_axes(nt, DT, nf);
    const Wavenumbers k = lateral_wavenumbers(nxp, DX);
    SpectrumGrid P{uint32_t(nf), uint32_t(nxp)};
    const ComplexPlan plan(nxp);
    std::vector<float> s_ref;
    FloatGrid slowness;
    depth_slownesses(velocity, s_ref, slowness);
    const long chunks = long((nf + kRowsPerChunk - 1) / kRowsPerChunk);
    const float dz = float(DZ);
#pragma omp parallel
    {
        LaneScratch scratch(nxp);
#pragma omp for schedule(dynamic, 1)
        for (long chunk = 0; chunk < chunks; ++chunk) {
            const std::size_t first = std::size_t(chunk) * kRowsPerChunk;
            const std::size_t count = std::min(nf - first, kRowsPerChunk);
            float w[kLanes] = {0.0f, 0.0f, 0.0f, 0.0f};
            std::copy(axes.w.begin() + long(first), axes.w.begin() + long(first + count), w);
            std::fill(lane_floats(scratch.field.data()), lane_floats(scratch.field.data()) + 2 * kLanes * nxp, 0.0f);
            for (std::size_t d = nz; d-- > 0;) {
                const ModellingStep step{source.row(d), slowness.row(d), s_ref[d], dz};
                continue_group_up(plan, w, step, k, taper, scratch);
            }
            scatter_lanes(scratch.field.data(), first, count, P);
        }
    }
    const FloatGrid traces_t = inverse_time_spectrum(P, nt);
    crop_pads(stack, traces_t, nt, nx, pad_x);
    return stack;
}
