// Upward continuation of the exploding reflectors, deepest row first. Every frequency row is
// independent of the others through all depth steps, so each thread takes as many rows side by
// side as the vector unit holds (one transform serves them all, each row getting the numbers of
// its own transform) and carries them through every depth step while they stay in its cache; no
// thread waits for another until the end.
#include "depthmig/modelling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "depthmig/lane_kernels.h"
#include "depthmig/padding.h"
#include "depthmig/pspi.h"
#include "depthmig/transforms.h"

namespace tessik {

namespace {

// Reference slowness 4 / (vmax + vmin) and local slownesses 2 / v of every padded depth row.
void depth_slownesses(const Grid<float>& velocity, std::vector<float>& s_ref, Grid<float>& slowness) {
    const long nz = velocity.rows;
    const std::size_t nxp = velocity.cols;
    s_ref.assign(std::size_t(nz), 0.0f);
    slowness = Grid<float>{velocity.rows, velocity.cols};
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

Grid<double> model_exploding_reflector(const Grid<double>& reflectivity, const Grid<double>& velocity_smoothed,
                                       const WaveGeometry& geometry, uint32_t nt, uint32_t model_n_ref) {
    const uint32_t pad_x = geometry.pad_x;
    const std::size_t nx = reflectivity.cols;
    const std::size_t nz = reflectivity.rows;
    const std::size_t nxp = nx + 2 * std::size_t(pad_x) + geometry.extra_x;
    const std::size_t nf = std::size_t(nt) / 2 + 1;
    Grid<double> stack(nt, uint32_t(nx));
    if (nxp == 0 || nt == 0) {
        return stack;
    }
    const Grid<float> velocity =
        nz > 0 ? pad_repeat_edges(velocity_smoothed, nx, pad_x, geometry.extra_x) : Grid<float>();
    const Grid<float> source = pad_with_zeros(reflectivity, pad_x, geometry.extra_x);
    const std::vector<float> taper = lateral_taper(pad_x);
    const FrequencyAxes axes = frequency_axes(nt, geometry.DT, nf);
    const Wavenumbers k = lateral_wavenumbers(nxp, geometry.DX);
    Grid<ComplexF> P{uint32_t(nf), uint32_t(nxp)};
    std::vector<float> s_ref;
    Grid<float> slowness;
    depth_slownesses(velocity, s_ref, slowness);
    const LaneKernels& kernels = active_lane_kernels();
    const std::size_t lanes = kernels.lanes;
    const LateralPlan plan(kernels, nxp, chosen_lateral_algorithm(nxp));
    const ModellingGroupInputs in{nxp,
                                  nz,
                                  source.values.data(),
                                  slowness.values.data(),
                                  s_ref.data(),
                                  k.kx2.data(),
                                  taper.data(),
                                  taper.size(),
                                  float(geometry.DZ),
                                  plan.plan,
                                  nxp - geometry.extra_x};
    const std::size_t scratch_floats = 4 * lanes * nxp + plan.work_floats();
    // Several reference velocities: the migration's tables of the padded velocity, one per row.
    const bool pspi = model_n_ref > 1;
    const PspiTables tables = pspi ? build_pspi_tables(velocity, model_n_ref) : PspiTables();
    std::vector<PspiDepthRow> rows;
    for (std::size_t d = 0; pspi && d < nz; ++d) {
        rows.push_back(pspi_depth_row(tables, d));
    }
    const PspiGroupInputs step{nxp,          k.kx.data(),           k.kx2.data(),        taper.data(),
                               taper.size(), float(geometry.DZ),    kMaxPropagationSine, kConeTaperSine,
                               plan.plan,    nxp - geometry.extra_x};
    float* spectrum = reinterpret_cast<float*>(P.values.data());
    const long groups = long((nf + lanes - 1) / lanes);
#pragma omp parallel
    {
        AlignedFloats group(2 * lanes * nxp);
        AlignedFloats scratch(scratch_floats);
        AlignedFloats reference(pspi ? 2 * 2 * lanes * nxp : 0);
#pragma omp for schedule(dynamic, 1)
        for (long g = 0; g < groups; ++g) {
            const std::size_t first = std::size_t(g) * lanes;
            const std::size_t count = std::min(nf - first, lanes);
            float w[kMaxLanes] = {};
            std::copy(axes.w.begin() + long(first), axes.w.begin() + long(first + count), w);
            std::fill(group.data(), group.data() + 2 * lanes * nxp, 0.0f);
            if (pspi) {
                kernels.model_group_pspi(in, step, rows.data(), w, group.data(), reference.data(), scratch.data());
            } else {
                kernels.model_group(in, w, group.data(), scratch.data());
            }
            scatter_group(group.data(), lanes, first, count, nxp, spectrum);
        }
    }
    const Grid<float> traces_t = inverse_time_spectrum(P, nt);
    crop_pads(stack, traces_t, nt, nx, pad_x);
    return stack;
}

} // namespace tessik
