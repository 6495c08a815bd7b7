// PSPI downward continuation. Every operation of a depth step works along one frequency row,
// so each thread carries its share of rows through the whole step (one forward lateral transform,
// a phase shift and backward transform per reference velocity, interpolation, residual phase,
// edge absorption, imaging) with its reference wavefield rows in its own cache. The forward
// transform of the wavefield is the same for every reference velocity and is done once.
#include "depthmig/pspi.h"

#include <algorithm>
#include <cmath>

#include <omp.h>

#include "depthmig/padding.h"
#include "depthmig/phase.h"
#include "depthmig/transforms.h"

namespace {

// Per-trace interpolation data of one depth step, shared read-only by the threads.
struct TraceWeights {
    std::vector<float> s;     // local slowness of the half velocity
    std::vector<float> q;     // reference slowness used at the trace
    std::vector<int32_t> idx; // lower bracketing reference velocity
    std::vector<float> w0;    // weight of W[idx]
    std::vector<float> w1;    // weight of W[idx + 1]
    explicit TraceWeights(std::size_t nxp) : s(nxp), q(nxp), idx(nxp), w0(nxp, 1.0f), w1(nxp) {}
};

// Per-thread buffers, allocated once per call.
struct StepScratch {
    std::vector<ComplexF> reference; // nref rows of nxp: the reference wavefields of one frequency
    std::vector<float> angle;
    std::vector<float> cosv;
    std::vector<float> sinv;
    std::vector<float> keep;         // 1 where the component propagates, else 0
    std::vector<float> image;        // this thread's image row
    StepScratch(std::size_t nref, std::size_t nxp)
        : reference(nref * nxp), angle(nxp), cosv(nxp), sinv(nxp), keep(nxp), image(nxp) {}
};

struct PspiSetup {
    const ComplexPlan* plan;
    const Wavenumbers* k;
    const std::vector<float>* w;     // angular frequencies
    const std::vector<float>* taper;
    float dz;
    std::size_t nxp;
};

float half_velocity_slowness(float v) { return 1.0f / std::max(0.5f * v, 0.001f); }

// Slowness, bracketing reference velocities and weights of trace j.
void weigh_trace(std::size_t j, const float* v, const std::vector<float>& vref, TraceWeights& tw) {
    tw.s[j] = half_velocity_slowness(v[j]);
    const long count = long(vref.size());
    if (count == 1) {
        tw.q[j] = half_velocity_slowness(vref[0]);
        return;
    }
    const long upper = long(std::upper_bound(vref.begin(), vref.end(), v[j]) - vref.begin());
    const long i = std::clamp(upper - 1, 0L, count - 2);
    const float vlo = vref[std::size_t(i)];
    const float vhi = vref[std::size_t(i) + 1];
    const float u = vhi == vlo ? 0.0f : (v[j] - vlo) / (vhi - vlo);
    tw.idx[j] = int32_t(i);
    tw.w0[j] = 1.0f - u;
    tw.w1[j] = u;
    tw.q[j] = 1.0f / std::max(0.5f * (u * vhi + (1.0f - u) * vlo), 0.001f);
}

// Phase shift of one reference velocity: W = F e^(i kz DZ) where the component propagates
// (kz^2 > 0 and below 89 degrees), else 0.
void shift_reference(const PspiSetup& setup, const ComplexF* F, ComplexF* W, float vref, float w,
                     StepScratch& sc) {
    const std::size_t nxp = setup.nxp;
    const float sref = 2.0f / vref;
    float k = sref * w;
    const float k2 = k * k;
    if (k == 0.0f) {
        k = 1e-12f;
    }
    const float ik = 1.0f / k;
    const float* kx = setup.k->kx.data();
    const float* kx2 = setup.k->kx2.data();
    float* angle = sc.angle.data();
    float* keep = sc.keep.data();
    for (std::size_t j = 0; j < nxp; ++j) {
        const float kz2 = k2 - kx2[j];
        const bool pass = kz2 > 0.0f && std::fabs(ik * kx[j]) <= kMaxPropagationSine;
        angle[j] = std::sqrt(pass ? kz2 : 0.0f) * setup.dz;
        keep[j] = pass ? 1.0f : 0.0f;
    }
    unit_phasors(angle, sc.cosv.data(), sc.sinv.data(), nxp);
    const float* c = sc.cosv.data();
    const float* s = sc.sinv.data();
    const float* f = reinterpret_cast<const float*>(F);
    float* out = reinterpret_cast<float*>(W);
    for (std::size_t j = 0; j < nxp; ++j) {
        const float re = f[2 * j] * c[j] - f[2 * j + 1] * s[j];
        const float im = f[2 * j] * s[j] + f[2 * j + 1] * c[j];
        out[2 * j] = keep[j] != 0.0f ? re : 0.0f;
        out[2 * j + 1] = keep[j] != 0.0f ? im : 0.0f;
    }
    transform_row(*setup.plan, W, Direction::backward);
}

// One frequency row through one depth step; its real part is added to the thread's image row.
void extrapolate_row(const PspiSetup& setup, ComplexF* P, float w, const std::vector<float>& vref,
                     const TraceWeights& tw, StepScratch& sc) {
    const std::size_t nxp = setup.nxp;
    transform_row(*setup.plan, P, Direction::forward);
    const std::size_t count = vref.size();
    for (std::size_t m = 0; m < count; ++m) {
        shift_reference(setup, P, sc.reference.data() + m * nxp, vref[m], w, sc);
    }
    const ComplexF* W = sc.reference.data();
    if (count == 1) {
        std::copy(W, W + nxp, P);
    } else {
        for (std::size_t j = 0; j < nxp; ++j) {
            const std::size_t lo = std::size_t(tw.idx[j]) * nxp + j;
            P[j] = tw.w0[j] * W[lo] + tw.w1[j] * W[lo + nxp];
        }
    }
    const float a = setup.dz * w;
    for (std::size_t j = 0; j < nxp; ++j) {
        sc.angle[j] = a * (tw.s[j] - tw.q[j]);
    }
    unit_phasors(sc.angle.data(), sc.cosv.data(), sc.sinv.data(), nxp);
    apply_phasors(P, sc.cosv.data(), sc.sinv.data(), nxp);
    absorb_edges(P, nxp, *setup.taper);
    float* image = sc.image.data();
    for (std::size_t j = 0; j < nxp; ++j) {
        image[j] += P[j].real();
    }
}

// One depth step, run by every thread of the team: trace weights, then the frequency rows, then
// the image row as the sum of the thread rows in thread order times scale.
void extrapolate_step(const PspiSetup& setup, SpectrumGrid& P, std::size_t nfreq, const float* v,
                      const std::vector<float>& vref, TraceWeights& tw, std::vector<StepScratch>& scratch,
                      float scale, float* image_row) {
    const long nxp = long(setup.nxp);
    StepScratch& mine = scratch[std::size_t(omp_get_thread_num())];
    std::fill(mine.image.begin(), mine.image.end(), 0.0f);
#pragma omp for schedule(static)
    for (long j = 0; j < nxp; ++j) {
        weigh_trace(std::size_t(j), v, vref, tw);
    }
#pragma omp for schedule(static)
    for (long t = 0; t < long(nfreq); ++t) {
        extrapolate_row(setup, P.row(std::size_t(t)), (*setup.w)[std::size_t(t)], vref, tw, mine);
    }
#pragma omp for schedule(static)
    for (long j = 0; j < nxp; ++j) {
        float sum = 0.0f;
        for (const StepScratch& sc : scratch) {
            sum += sc.image[std::size_t(j)];
        }
        image_row[j] = sum * scale;
    }
}

void taper_bottom(FloatGrid& image) {
    const long nz = image.rows;
    const long ntap = long(double(nz) * 0.05);
    if (ntap < 1) {
        return;
    }
#pragma omp parallel for schedule(static)
    for (long i = 0; i < ntap; ++i) {
        const float factor = 0.5f + 0.5f * std::cos(float(i) * 3.1415927f / float(ntap));
        float* row = image.row(std::size_t(nz - ntap + i));
        for (std::size_t j = 0; j < image.cols; ++j) {
            row[j] *= factor;
        }
    }
}

} // namespace

void reference_velocities(const float* row, std::size_t nxp, int32_t nref, std::vector<float>& vref) {
    const auto [lo, hi] = std::minmax_element(row, row + nxp);
    const float vmin = *lo;
    const float vmax = *hi;
    vref.clear();
    if (vmin == vmax || nref < 2) {
        vref.push_back(vmin);
    } else {
        for (int32_t i = 0; i < nref; ++i) {
            vref.push_back(vmin + float(i) * (vmax - vmin) / float(nref - 1));
        }
    }
    for (float& v : vref) {
        v = std::max(v, kReferenceVelocityFloor);
    }
}

std::size_t migrated_frequency_count(const std::vector<float>& f, double f0) {
    const float fmax = float(std::max(f0, 1.0) * 3.5);
    std::size_t nfreq = 1;
    while (nfreq < f.size() && f[nfreq] <= fmax) {
        ++nfreq;
    }
    return std::min(nfreq, f.size());
}

Grid migrate_pspi(const Grid& stack, double DX, double DT, double DZ, const Grid& velocity, int32_t n_ref,
                  int32_t pad_x, double f0) {
    const std::size_t nt = stack.rows;
    const std::size_t nx = stack.cols;
    const std::size_t nz = velocity.rows;
    const std::size_t pad = std::size_t(std::max(pad_x, 0));
    const std::size_t nxp = nx + 2 * pad;
    Grid migrated{uint32_t(nz), uint32_t(nx)};
    if (nt == 0 || nxp == 0 || nz == 0) {
        return migrated;
    }
    const FloatGrid padded_stack = pad_with_zeros(stack, pad);
    const FloatGrid padded_velocity = pad_repeat_edges(velocity, nx, pad);
    const std::vector<float> taper = lateral_taper(pad);
    FrequencyAxes axes;
    SpectrumGrid P = time_spectrum(padded_stack, DT, axes);
    const std::size_t nfreq = migrated_frequency_count(axes.f, f0);
    const Wavenumbers k = lateral_wavenumbers(nxp, DX);
    const std::size_t nref = std::size_t(std::max(n_ref, 1));
    const int threads = std::max(omp_get_max_threads(), 1);
    std::vector<StepScratch> scratch(static_cast<std::size_t>(threads), StepScratch(nref, nxp));
    TraceWeights weights(nxp);
    FloatGrid image{uint32_t(nz), uint32_t(nxp)};
    const float scale = (1.0f / float(nt)) * 2.0f;
    const ComplexPlan plan(nxp);
    const PspiSetup setup{&plan, &k, &axes.w, &taper, float(DZ), nxp};
    std::vector<float> vref;
    vref.reserve(nref);

    for (std::size_t z = 0; z < nz; ++z) {
        const float* v = padded_velocity.row(z);
        reference_velocities(v, nxp, n_ref, vref);
#pragma omp parallel num_threads(threads)
        extrapolate_step(setup, P, nfreq, v, vref, weights, scratch, scale, image.row(z));
    }
    taper_bottom(image);
    crop_pads(migrated, image, nz, nx, pad);
    return migrated;
}
