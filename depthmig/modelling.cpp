// Upward continuation of the exploding reflectors, deepest row first. Every frequency row is
// independent of the others through all depth steps, so each thread takes a few rows and carries
// them through every depth step (inject, transform, phase shift, transform back, split step,
// absorb) while they stay in its cache; no thread waits for another until the end.
#include "depthmig/modelling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "depthmig/padding.h"
#include "depthmig/phase.h"
#include "depthmig/transforms.h"

namespace {

// Per-thread buffers of one padded row, kept for the whole call.
struct RowScratch {
    std::vector<float> angle;
    std::vector<float> cosv;
    std::vector<float> sinv;
    explicit RowScratch(std::size_t nxp) : angle(nxp), cosv(nxp), sinv(nxp) {}
};

// Frequency rows a thread carries through all depth steps at a time.
constexpr long kRowsPerChunk = 4;

struct ModellingStep {
    const float* source;       // padded reflectivity of this depth row
    const float* slowness;     // 2 / v of this depth row
    float s_ref;               // 4 / (vmax + vmin)
    float dz;                  // depth step, m
};

// Carries one frequency row through one depth step.
void continue_row_up(const ComplexPlan& plan, ComplexF* row, float w, const ModellingStep& step,
                     const Wavenumbers& k, const std::vector<float>& taper, RowScratch& scratch) {
    const std::size_t nxp = plan.length();
    float* angle = scratch.angle.data();
    for (std::size_t j = 0; j < nxp; ++j) {
        row[j] = ComplexF(row[j].real() + step.source[j], row[j].imag());
    }
    transform_row(plan, row, Direction::forward);
    const float kw = step.s_ref * w;
    const PhaseScratch ps{angle, scratch.cosv.data(), scratch.sinv.data(), nullptr};
    shift_upwards(row, k.kx2.data(), kw * kw, step.dz, ps, nxp);
    transform_row(plan, row, Direction::backward);
    for (std::size_t j = 0; j < nxp; ++j) {
        angle[j] = (step.s_ref - step.slowness[j]) * w * step.dz;
    }
    rotate_by_angles(row, angle, ps, nxp);
    absorb_edges(row, nxp, taper);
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

Grid model_exploding_reflector(const Grid& reflectivity, const Grid& velocity_smoothed, double DX, double DZ,
                               double DT, uint32_t nt, uint32_t pad_x) {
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
    const long chunks = (long(nf) + kRowsPerChunk - 1) / kRowsPerChunk;
    const float dz = float(DZ);
#pragma omp parallel
    {
        RowScratch scratch(nxp);
#pragma omp for schedule(dynamic, 1)
        for (long chunk = 0; chunk < chunks; ++chunk) {
            const std::size_t first = std::size_t(chunk * kRowsPerChunk);
            const std::size_t last = std::min(nf, first + std::size_t(kRowsPerChunk));
            for (std::size_t d = nz; d-- > 0;) {
                const ModellingStep step{source.row(d), slowness.row(d), s_ref[d], dz};
                for (std::size_t i = first; i < last; ++i) {
                    continue_row_up(plan, P.row(i), axes.w[i], step, k, taper, scratch);
                }
            }
        }
    }
    const FloatGrid traces_t = inverse_time_spectrum(P, nt);
    crop_pads(stack, traces_t, nt, nx, pad_x);
    return stack;
}
