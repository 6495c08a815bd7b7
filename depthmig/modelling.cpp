// Upward continuation of the exploding reflectors, deepest row first. Every frequency row is
// independent of the others, so each thread carries its share of rows through the whole chain
// of one depth step (inject, transform, phase shift, transform back, split step, absorb) while
// the row stays in its cache.
#include "depthmig/modelling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <omp.h>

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
    const float kw2 = kw * kw;
    for (std::size_t j = 0; j < nxp; ++j) {
        const float kz = std::sqrt(std::max(0.0f, kw2 - k.kx2[j]));
        angle[j] = -kz * step.dz;
    }
    unit_phasors(angle, scratch.cosv.data(), scratch.sinv.data(), nxp);
    apply_phasors(row, scratch.cosv.data(), scratch.sinv.data(), nxp);
    transform_row(plan, row, Direction::backward);
    for (std::size_t j = 0; j < nxp; ++j) {
        angle[j] = (step.s_ref - step.slowness[j]) * w * step.dz;
    }
    unit_phasors(angle, scratch.cosv.data(), scratch.sinv.data(), nxp);
    apply_phasors(row, scratch.cosv.data(), scratch.sinv.data(), nxp);
    absorb_edges(row, nxp, taper);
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
    const int threads = std::max(omp_get_max_threads(), 1);
    std::vector<RowScratch> scratch(static_cast<std::size_t>(threads), RowScratch(nxp));
    std::vector<float> slowness(nxp);
    const long rows = long(nf);
    const long traces = long(nxp);

    for (std::size_t d = nz; d-- > 0;) {
        const float* v = velocity.row(d);
        const auto [vmin, vmax] = std::minmax_element(v, v + nxp);
        const ModellingStep step{source.row(d), slowness.data(), 4.0f / (*vmax + *vmin), float(DZ)};
#pragma omp parallel num_threads(threads)
        {
#pragma omp for schedule(static)
            for (long j = 0; j < traces; ++j) {
                slowness[std::size_t(j)] = 2.0f / v[j];
            }
            RowScratch& mine = scratch[std::size_t(omp_get_thread_num())];
#pragma omp for schedule(static)
            for (long i = 0; i < rows; ++i) {
                continue_row_up(plan, P.row(std::size_t(i)), axes.w[std::size_t(i)], step, k, taper, mine);
            }
        }
    }
    const FloatGrid traces_t = inverse_time_spectrum(P, nt);
    crop_pads(stack, traces_t, nt, nx, pad_x);
    return stack;
}
