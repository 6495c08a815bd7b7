// The group kernels of one instruction set. This file is compiled once per path with TESSIK_LANES
// rows a group (4, 8 or 16), the path's compiler flags and no fused multiply-add; pocketfft is
// included privately here, so that each path keeps its own copy of every transform routine.
// Every lane performs the same single-precision operations in the same order on every path.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <queue>
#include <stdexcept>
#include <thread>
#include <vector>

#include "depthmig/lane_kernels.h"
#include "depthmig/phase_core.h"

#if !defined(TESSIK_LANES) || !defined(TESSIK_LANE_TABLE) || !defined(TESSIK_LANE_PATH)
#error "compile with TESSIK_LANES, TESSIK_LANE_TABLE and TESSIK_LANE_PATH"
#endif

namespace {
#include "pocketfft_hdronly.h"
} // namespace

const LaneKernels& TESSIK_LANE_TABLE();

namespace {

namespace pf = pocketfft::detail;

constexpr std::size_t L = TESSIK_LANES;
using V = float __attribute__((vector_size(4 * L)));
using Mask = int __attribute__((vector_size(4 * L)));
using CV = pf::cmplx<V>;
static_assert(sizeof(CV) == 8 * L, "a group element is L real parts, then L imaginary parts");

V splat(float x) {
    V v;
    for (std::size_t l = 0; l < L; ++l) {
        v[l] = x;
    }
    return v;
}

V load(const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A lateral plan: the mixed-radix plan of n, or Bluestein's chirp tables with the mixed-radix plan
// of the smooth length n2 >= 2 n - 1, or pocketfft's own choice.
struct Plan {
    std::size_t n = 0;
    LateralAlgorithm algorithm = LateralAlgorithm::mixed_radix;
    std::unique_ptr<pf::cfftp<float>> direct;
    std::size_t n2 = 0;
    std::unique_ptr<pf::cfftp<float>> inner;
    std::vector<pf::cmplx<float>> bk;  // n chirp values
    std::vector<pf::cmplx<float>> bkf; // n2 / 2 + 1 values of its scaled transform
    std::unique_ptr<pf::pocketfft_c<float>> library;
};

// Bluestein's tables exactly as pocketfft builds them.
void build_bluestein(Plan& p) {
    const std::size_t n = p.n;
    p.n2 = pf::util::good_size_cmplx(n * 2 - 1);
    p.inner = std::make_unique<pf::cfftp<float>>(p.n2);
    p.bk.resize(n);
    p.bkf.resize(p.n2 / 2 + 1);
    pf::sincos_2pibyn<float> tmp(2 * n);
    p.bk[0].Set(1, 0);
    std::size_t coeff = 0;
    for (std::size_t m = 1; m < n; ++m) {
        coeff += 2 * m - 1;
        if (coeff >= 2 * n) {
            coeff -= 2 * n;
        }
        p.bk[m] = tmp[coeff];
    }
    std::vector<pf::cmplx<float>> tbkf(p.n2);
    const float xn2 = 1.0f / float(p.n2);
    tbkf[0] = p.bk[0] * xn2;
    for (std::size_t m = 1; m < n; ++m) {
        tbkf[m] = tbkf[p.n2 - m] = p.bk[m] * xn2;
    }
    for (std::size_t m = n; m <= p.n2 - n; ++m) {
        tbkf[m].Set(0.0f, 0.0f);
    }
    p.inner->exec(tbkf.data(), 1.0f, true);
    for (std::size_t i = 0; i < p.n2 / 2 + 1; ++i) {
        p.bkf[i] = tbkf[i];
    }
}

// Bluestein's transform of c with akf (n2 elements) as its work array; pocketfft's steps.
template <bool fwd>
void bluestein(const Plan& p, CV* c, CV* akf, float fct) {
    const std::size_t n = p.n;
    const std::size_t n2 = p.n2;
    for (std::size_t m = 0; m < n; ++m) {
        pf::special_mul<fwd>(c[m], p.bk[m], akf[m]);
    }
    const CV zero = akf[0] * 0.0f;
    for (std::size_t m = n; m < n2; ++m) {
        akf[m] = zero;
    }
    p.inner->exec(akf, 1.0f, true);
    akf[0] = akf[0].template special_mul<!fwd>(p.bkf[0]);
    for (std::size_t m = 1; m < (n2 + 1) / 2; ++m) {
        akf[m] = akf[m].template special_mul<!fwd>(p.bkf[m]);
        akf[n2 - m] = akf[n2 - m].template special_mul<!fwd>(p.bkf[m]);
    }
    if ((n2 & 1) == 0) {
        akf[n2 / 2] = akf[n2 / 2].template special_mul<!fwd>(p.bkf[n2 / 2]);
    }
    p.inner->exec(akf, 1.0f, false);
    for (std::size_t m = 0; m < n; ++m) {
        c[m] = akf[m].template special_mul<fwd>(p.bk[m]) * fct;
    }
}

void* make_plan(std::size_t n, LateralAlgorithm algorithm) {
    auto p = std::make_unique<Plan>();
    p->n = n;
    p->algorithm = algorithm;
    if (n == 0) {
        throw std::runtime_error("zero-length FFT requested");
    }
    switch (algorithm) {
    case LateralAlgorithm::mixed_radix:
        p->direct = std::make_unique<pf::cfftp<float>>(n);
        break;
    case LateralAlgorithm::bluestein:
        build_bluestein(*p);
        break;
    case LateralAlgorithm::library_choice:
        p->library = std::make_unique<pf::pocketfft_c<float>>(n);
        break;
    }
    return p.release();
}

void free_plan(void* plan) { delete static_cast<Plan*>(plan); }

std::size_t work_floats(const void* plan) {
    const Plan& p = *static_cast<const Plan*>(plan);
    return p.algorithm == LateralAlgorithm::bluestein ? 2 * L * p.n2 : 0;
}

void transform(const void* plan, float* group, float* work, bool forward) {
    const Plan& p = *static_cast<const Plan*>(plan);
    const float factor = forward ? 1.0f : 1.0f / float(p.n);
    CV* c = reinterpret_cast<CV*>(group);
    switch (p.algorithm) {
    case LateralAlgorithm::mixed_radix:
        p.direct->exec(c, factor, forward);
        break;
    case LateralAlgorithm::bluestein:
        if (forward) {
            bluestein<true>(p, c, reinterpret_cast<CV*>(work), factor);
        } else {
            bluestein<false>(p, c, reinterpret_cast<CV*>(work), factor);
        }
        break;
    case LateralAlgorithm::library_choice:
        p.library->exec(c, factor, forward);
        break;
    }
}

// Scratch of the phase kernels: L n floats each.
struct Phase {
    float* angle;
    float* cosv;
    float* sinv;
    float* keep;
    float* work;
};

Phase phase_scratch(float* scratch, std::size_t n) {
    return {scratch, scratch + L * n, scratch + 2 * L * n, scratch + 3 * L * n, scratch + 4 * L * n};
}

void phasors(const float* __restrict angle, float* __restrict cosv, float* __restrict sinv, std::size_t count) {
    int out_of_range = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sincos_reduced(angle[i], sinv[i], cosv[i]);
        out_of_range |= int(std::fabs(angle[i]) > kPhaseFastLimit);
    }
    if (out_of_range != 0) {
        fix_large_angles(angle, cosv, sinv, count);
    }
}

// out = in (cosv + i sinv) element by element; where keep is given, lanes with keep 0 become 0.
void apply(const float* in, float* out, const float* cosv, const float* sinv, const float* keep, std::size_t n) {
    const CV* f = reinterpret_cast<const CV*>(in);
    CV* o = reinterpret_cast<CV*>(out);
    const V* c = reinterpret_cast<const V*>(cosv);
    const V* s = reinterpret_cast<const V*>(sinv);
    const V* k = reinterpret_cast<const V*>(keep);
    const V zero = splat(0.0f);
    for (std::size_t j = 0; j < n; ++j) {
        const V re = f[j].r;
        const V im = f[j].i;
        V new_re = re * c[j] - im * s[j];
        V new_im = re * s[j] + im * c[j];
        if (keep != nullptr) {
            const Mask pass = k[j] != zero;
            new_re = pass ? new_re : zero;
            new_im = pass ? new_im : zero;
        }
        o[j].r = new_re;
        o[j].i = new_im;
    }
}

void square_roots(float* __restrict angle, float sign_dz, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        angle[i] = std::sqrt(angle[i]) * sign_dz;
    }
}

void rotate_by_angles(float* group, const Phase& ps, std::size_t n) {
    phasors(ps.angle, ps.cosv, ps.sinv, L * n);
    apply(group, group, ps.cosv, ps.sinv, nullptr, n);
}

void shift_propagating_in(const float* in, float* out, const float* kx, const float* kx2, const float* k2,
                          const float* ik, float sine_limit, float dz, const Phase& ps, std::size_t n) {
    V* radicand = reinterpret_cast<V*>(ps.angle);
    V* keep = reinterpret_cast<V*>(ps.keep);
    const V k2v = load(k2);
    const V ikv = load(ik);
    const V zero = splat(0.0f);
    const V one = splat(1.0f);
    for (std::size_t j = 0; j < n; ++j) {
        const V kz2 = k2v - kx2[j];
        const V sine = ikv * kx[j];
        // |sine| <= limit, written so that it stays false for a NaN as the absolute value would.
        const Mask pass = (kz2 > zero) & (sine <= sine_limit) & (sine >= -sine_limit);
        radicand[j] = pass ? kz2 : zero;
        keep[j] = pass ? one : zero;
    }
    square_roots(ps.angle, dz, L * n);
    phasors(ps.angle, ps.cosv, ps.sinv, L * n);
    apply(in, out, ps.cosv, ps.sinv, ps.keep, n);
}

void shift_propagating(const float* in, float* out, const float* kx, const float* kx2, const float* k2,
                       const float* ik, float sine_limit, float dz, float* scratch, std::size_t n) {
    shift_propagating_in(in, out, kx, kx2, k2, ik, sine_limit, dz, phase_scratch(scratch, n), n);
}

void shift_upwards(float* group, const float* kx2, const float* kw2, float dz, float* scratch, std::size_t n) {
    const Phase ps = phase_scratch(scratch, n);
    V* radicand = reinterpret_cast<V*>(ps.angle);
    const V kw2v = load(kw2);
    const V zero = splat(0.0f);
    for (std::size_t j = 0; j < n; ++j) {
        const V r = kw2v - kx2[j];
        radicand[j] = r > zero ? r : zero; // std::max(0, r)
    }
    square_roots(ps.angle, -dz, L * n);
    phasors(ps.angle, ps.cosv, ps.sinv, L * n);
    apply(group, group, ps.cosv, ps.sinv, nullptr, n);
}

// Edge absorption: the outermost pad elements on each side times the taper.
void absorb_edges(float* group, const float* taper, std::size_t pad, std::size_t nxp) {
    CV* c = reinterpret_cast<CV*>(group);
    for (std::size_t i = 0; i < pad; ++i) {
        c[i] *= taper[i];
        c[nxp - 1 - i] *= taper[i];
    }
}

// Modelling: inject, transform, phase shift, transform back, split step, absorb; deepest row first.
void model_group(const ModellingGroupInputs& in, const float* w, float* group, float* scratch) {
    const std::size_t nxp = in.nxp;
    const Phase ps = phase_scratch(scratch, nxp);
    CV* c = reinterpret_cast<CV*>(group);
    for (std::size_t d = in.nz; d-- > 0;) {
        const float* source = in.source + d * nxp;
        const float* slowness = in.slowness + d * nxp;
        const float s_ref = in.s_ref[d];
        for (std::size_t j = 0; j < nxp; ++j) {
            c[j].r += source[j];
        }
        transform(in.plan, group, ps.work, true);
        float kw2[L];
        for (std::size_t l = 0; l < L; ++l) {
            const float kw = s_ref * w[l];
            kw2[l] = kw * kw;
        }
        shift_upwards(group, in.kx2, kw2, in.dz, scratch, nxp);
        transform(in.plan, group, ps.work, false);
        for (std::size_t j = 0; j < nxp; ++j) {
            for (std::size_t l = 0; l < L; ++l) {
                ps.angle[L * j + l] = (s_ref - slowness[j]) * w[l] * in.dz;
            }
        }
        rotate_by_angles(group, ps, nxp);
        absorb_edges(group, in.taper, in.pad, nxp);
    }
}

// Migration: one forward transform, a phase shift and backward transform per reference velocity,
// the interpolation, the residual phase, the edge absorption and the image of one depth step.
void migrate_group(const PspiGroupInputs& in, const PspiDepthRow& d, const float* w, std::size_t count, float* group,
                   float* reference, float* scratch, float* image) {
    const std::size_t nxp = in.nxp;
    const Phase ps = phase_scratch(scratch, nxp);
    transform(in.plan, group, ps.work, true);
    for (std::size_t m = 0; m < d.count; ++m) {
        const float sref = 2.0f / d.vref[m];
        float k2[L];
        float ik[L];
        for (std::size_t l = 0; l < L; ++l) {
            float k = sref * w[l];
            k2[l] = k * k;
            if (k == 0.0f) {
                k = 1e-12f;
            }
            ik[l] = 1.0f / k;
        }
        float* W = reference + m * 2 * L * nxp;
        shift_propagating_in(group, W, in.kx, in.kx2, k2, ik, in.sine_limit, in.dz, ps, nxp);
        transform(in.plan, W, ps.work, false);
    }
    const CV* W = reinterpret_cast<const CV*>(reference);
    CV* P = reinterpret_cast<CV*>(group);
    if (d.count == 1) {
        std::copy(W, W + nxp, P);
    } else {
        for (std::size_t j = 0; j < nxp; ++j) {
            const CV& lo = W[std::size_t(d.idx[j]) * nxp + j];
            const CV& hi = W[(std::size_t(d.idx[j]) + 1) * nxp + j];
            const float w0 = d.w0[j];
            const float w1 = d.w1[j];
            P[j].r = w0 * lo.r + w1 * hi.r;
            P[j].i = w0 * lo.i + w1 * hi.i;
        }
    }
    float a[L];
    for (std::size_t l = 0; l < L; ++l) {
        a[l] = in.dz * w[l];
    }
    for (std::size_t j = 0; j < nxp; ++j) {
        const float ds = d.s[j] - d.q[j];
        for (std::size_t l = 0; l < L; ++l) {
            ps.angle[L * j + l] = a[l] * ds;
        }
    }
    rotate_by_angles(group, ps, nxp);
    absorb_edges(group, in.taper, in.pad, nxp);
    for (std::size_t j = 0; j < nxp; ++j) {
        float sum = image[j];
        for (std::size_t l = 0; l < count; ++l) {
            sum += P[j].r[l];
        }
        image[j] = sum;
    }
}

} // namespace

const LaneKernels& TESSIK_LANE_TABLE() {
    static const LaneKernels table{LanePath::TESSIK_LANE_PATH,
                                   TESSIK_LANE_NAME,
                                   L,
                                   make_plan,
                                   free_plan,
                                   work_floats,
                                   transform,
                                   model_group,
                                   migrate_group,
                                   shift_propagating,
                                   shift_upwards};
    return table;
}
