// The group kernels of one instruction set. This file is compiled once per path with TESSIK_LANES
// rows a group (4, 8 or 16), the path's compiler flags and no fused multiply-add; pocketfft is
// included privately here, so that each path keeps its own copy of every transform routine.
// Nothing here may instantiate a template of the standard library on a type of its own outside
// this file (a std::vector<uint32_t>, say): the linker keeps one copy of such a function for the
// whole program, and it might be this path's, with instructions that other processors lack. The
// build checks the object files for such symbols. Every standard header that pocketfft includes
// comes first, so that none is opened again inside the anonymous namespace.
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

namespace tessik {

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
    // Prime-factor mapping n = m p (p prime, coprime to m), the m-point transforms done directly
    // and the p-point ones by Rader's algorithm: a cyclic convolution of length p - 1 done with the
    // mixed-radix plan of the smooth length nc >= 2 p - 3.
    std::size_t m = 0;
    std::size_t p = 0;
    std::size_t nc = 0;
    std::unique_ptr<pf::cfftp<float>> conv;
    pf::arr<uint32_t> in_map;                  // n: element j1 p + j2 of the m x p array
    pf::arr<uint32_t> out_map;                 // n: where element k1 p + k2 goes
    pf::arr<uint32_t> rader_in;                // p - 1: g^r mod p
    pf::arr<uint32_t> rader_out;               // p - 1: g^-q mod p
    std::vector<pf::cmplx<float>> small_tw[2]; // m x m: e^(-+2 pi i j k / m), backward then forward
    std::vector<pf::cmplx<float>> kernel[2];   // nc: the scaled transform of the chirp, backward then forward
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

std::size_t power_mod(std::size_t base, std::size_t exponent, std::size_t modulus) {
    std::size_t result = 1 % modulus;
    base %= modulus;
    while (exponent > 0) {
        if ((exponent & 1) != 0) {
            result = result * base % modulus;
        }
        base = base * base % modulus;
        exponent >>= 1;
    }
    return result;
}

// Smallest generator of the multiplicative group modulo the prime p.
std::size_t primitive_root(std::size_t p) {
    std::size_t factors[64];
    std::size_t count = 0;
    std::size_t rest = p - 1;
    for (std::size_t f = 2; f * f <= rest; ++f) {
        if (rest % f == 0) {
            factors[count++] = f;
            while (rest % f == 0) {
                rest /= f;
            }
        }
    }
    if (rest > 1) {
        factors[count++] = rest;
    }
    for (std::size_t g = 2; g < p; ++g) {
        bool generator = true;
        for (std::size_t i = 0; i < count; ++i) {
            generator = generator && power_mod(g, (p - 1) / factors[i], p) != 1;
        }
        if (generator) {
            return g;
        }
    }
    return 1; // p = 2
}

pf::cmplx<double> unit_root(double sign, std::size_t k, std::size_t n) {
    const double angle = sign * 2.0 * 3.14159265358979323846 * double(k % n) / double(n);
    return pf::cmplx<double>(std::cos(angle), std::sin(angle));
}

// The prime-factor mapping needs the largest prime factor p >= 3 once in n.
bool rader_applies(std::size_t n) {
    const std::size_t p = n < 3 ? 1 : pf::util::largest_prime_factor(n);
    return p >= 3 && (n / p) % p != 0;
}

void build_rader(Plan& pl) {
    const std::size_t n = pl.n;
    const std::size_t p = pf::util::largest_prime_factor(n);
    const std::size_t m = n / p;
    pl.m = m;
    pl.p = p;
    const std::size_t M = p - 1;
    pl.nc = pf::util::good_size_cmplx(std::max<std::size_t>(2 * M - 1, 1));
    pl.conv = std::make_unique<pf::cfftp<float>>(pl.nc);
    // Inverses for the output map: p^-1 mod m and m^-1 mod p.
    std::size_t pinv_m = 0;
    for (std::size_t u = 0; u < m; ++u) {
        if ((p * u) % m == 1 % m) {
            pinv_m = u;
            break;
        }
    }
    std::size_t minv_p = 0;
    for (std::size_t v = 0; v < p; ++v) {
        if ((m * v) % p == 1 % p) {
            minv_p = v;
            break;
        }
    }
    pl.in_map.resize(n);
    pl.out_map.resize(n);
    for (std::size_t j1 = 0; j1 < m; ++j1) {
        for (std::size_t j2 = 0; j2 < p; ++j2) {
            pl.in_map[j1 * p + j2] = uint32_t((p * j1 + m * j2) % n);
            pl.out_map[j1 * p + j2] = uint32_t((p * pinv_m % n * j1 + m * minv_p % n * j2) % n);
        }
    }
    const std::size_t g = primitive_root(p);
    const std::size_t g_inv = power_mod(g, p - 2, p);
    pl.rader_in.resize(M);
    pl.rader_out.resize(M);
    for (std::size_t r = 0; r < M; ++r) {
        pl.rader_in[r] = uint32_t(power_mod(g, r, p));
        pl.rader_out[r] = uint32_t(power_mod(g_inv, r, p));
    }
    pf::cfftp<double> conv_double(pl.nc);
    for (int forward = 0; forward < 2; ++forward) {
        const double sign = forward != 0 ? -1.0 : 1.0;
        pl.small_tw[forward].resize(m * m);
        for (std::size_t k = 0; k < m; ++k) {
            for (std::size_t j = 0; j < m; ++j) {
                const pf::cmplx<double> w = unit_root(sign, j * k, m);
                pl.small_tw[forward][k * m + j].Set(float(w.r), float(w.i));
            }
        }
        // b[s] = w^(g^-s) placed cyclically in nc values, transformed and scaled by 1 / nc.
        std::vector<pf::cmplx<double>> b(pl.nc, pf::cmplx<double>(0.0, 0.0));
        for (std::size_t s_index = 0; s_index < M; ++s_index) {
            const pf::cmplx<double> w = unit_root(sign, pl.rader_out[s_index], p);
            b[s_index] = w;
            if (s_index > 0) {
                b[pl.nc - M + s_index] = w;
            }
        }
        conv_double.exec(b.data(), 1.0, true);
        pl.kernel[forward].resize(pl.nc);
        for (std::size_t i = 0; i < pl.nc; ++i) {
            pl.kernel[forward][i].Set(float(b[i].r / double(pl.nc)), float(b[i].i / double(pl.nc)));
        }
    }
}

// The prime-factor transform with Rader's p-point transforms; work holds n + max(nc, m) elements.
// The m-point transforms pair x[j] with x[m - j], so that each output takes half the products.
template <bool fwd>
void prime_factor_rader(const Plan& pl, CV* c, CV* work, float fct) {
    const std::size_t n = pl.n;
    const std::size_t m = pl.m;
    const std::size_t p = pl.p;
    const std::size_t M = p - 1;
    CV* A = work;
    CV* T = work + n;
    const CV zero = c[0] * 0.0f;
    if (m == 1) {
        std::copy(c, c + n, A);
    } else {
        const pf::cmplx<float>* tw = pl.small_tw[fwd ? 1 : 0].data();
        const std::size_t half = (m - 1) / 2;
        CV* sums = T;         // x[j] + x[m - j], j = 1 .. half
        CV* diffs = T + half; // x[j] - x[m - j]
        for (std::size_t j2 = 0; j2 < p; ++j2) {
            const CV x0 = c[pl.in_map[j2]];
            CV total = x0;
            for (std::size_t j = 1; j <= half; ++j) {
                const CV a_j = c[pl.in_map[j * p + j2]];
                const CV b_j = c[pl.in_map[(m - j) * p + j2]];
                sums[j - 1] = a_j + b_j;
                diffs[j - 1] = a_j - b_j;
                total += sums[j - 1];
            }
            const bool even = (m & 1) == 0;
            const CV mid = even ? c[pl.in_map[(m / 2) * p + j2]] : zero;
            A[j2] = even ? total + mid : total;
            for (std::size_t k = 1; k <= half; ++k) {
                // X[k] and X[m - k] = x0 + sum (s_j cos) +- i sum (d_j sin), cos and sin those of tw[k j].
                CV re_part = x0;
                CV im_part = zero;
                for (std::size_t j = 1; j <= half; ++j) {
                    const pf::cmplx<float>& w = tw[k * m + j];
                    re_part.r += sums[j - 1].r * w.r;
                    re_part.i += sums[j - 1].i * w.r;
                    im_part.r -= diffs[j - 1].i * w.i;
                    im_part.i += diffs[j - 1].r * w.i;
                }
                if (even) {
                    const float sign = (k & 1) != 0 ? -1.0f : 1.0f;
                    re_part.r += mid.r * sign;
                    re_part.i += mid.i * sign;
                }
                A[k * p + j2] = re_part + im_part;
                A[(m - k) * p + j2] = re_part - im_part;
            }
            if (even) {
                // X[m / 2] = sum of x[j] (-1)^j.
                CV alt = x0;
                for (std::size_t j = 1; j <= half; ++j) {
                    const float sign = (j & 1) != 0 ? -1.0f : 1.0f;
                    alt.r += sums[j - 1].r * sign;
                    alt.i += sums[j - 1].i * sign;
                }
                const float sign = ((m / 2) & 1) != 0 ? -1.0f : 1.0f;
                alt.r += mid.r * sign;
                alt.i += mid.i * sign;
                A[(m / 2) * p + j2] = alt;
            }
        }
    }
    const pf::cmplx<float>* kernel = pl.kernel[fwd ? 1 : 0].data();
    for (std::size_t k1 = 0; k1 < m; ++k1) {
        const CV* y = A + k1 * p;
        const uint32_t* out = pl.out_map.data() + k1 * p;
        const CV y0 = y[0];
        CV total = y0;
        for (std::size_t j = 1; j < p; ++j) {
            total += y[j];
        }
        for (std::size_t r = 0; r < M; ++r) {
            T[r] = y[pl.rader_in[r]];
        }
        for (std::size_t r = M; r < pl.nc; ++r) {
            T[r] = zero;
        }
        pl.conv->exec(T, 1.0f, true);
        for (std::size_t i = 0; i < pl.nc; ++i) {
            T[i] = T[i] * kernel[i];
        }
        pl.conv->exec(T, 1.0f, false);
        c[out[0]] = total * fct;
        for (std::size_t q = 0; q < M; ++q) {
            c[out[pl.rader_out[q]]] = (y0 + T[q]) * fct;
        }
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
    case LateralAlgorithm::prime_factor_rader:
        if (rader_applies(n)) {
            build_rader(*p);
        } else {
            p->algorithm = LateralAlgorithm::mixed_radix;
            p->direct = std::make_unique<pf::cfftp<float>>(n);
        }
        break;
    }
    return p.release();
}

void free_plan(void* plan) { delete static_cast<Plan*>(plan); }

std::size_t work_floats(const void* plan) {
    const Plan& p = *static_cast<const Plan*>(plan);
    if (p.algorithm == LateralAlgorithm::bluestein) {
        return 2 * L * p.n2;
    }
    return p.algorithm == LateralAlgorithm::prime_factor_rader ? 2 * L * (p.n + std::max(p.nc, p.m)) : 0;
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
    case LateralAlgorithm::prime_factor_rader:
        if (forward) {
            prime_factor_rader<true>(p, c, reinterpret_cast<CV*>(work), factor);
        } else {
            prime_factor_rader<false>(p, c, reinterpret_cast<CV*>(work), factor);
        }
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

// out = in (cosv + i sinv) element by element; where keep is given, each lane is also multiplied
// by its keep factor, and lanes with keep 0 become 0.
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
            new_re = pass ? new_re * k[j] : zero;
            new_im = pass ? new_im * k[j] : zero;
        }
        o[j].r = new_re;
        o[j].i = new_im;
    }
}

// e^(-x) for x >= 0 in single precision (0 from 80 on): x = n ln 2 + r with |r| <= ln 2 / 2, e^(-r)
// by its series to r^7, times 2^(-n) built in the exponent bits. e^(-0) is exactly 1.
static inline float decay_factor(float x) {
    constexpr float kLog2e = 1.44269504f;
    constexpr float kLn2High = 0.693145752f; // ln 2 in two parts, n kLn2High exact for n < 2^8
    constexpr float kLn2Low = 1.42860677e-6f;
    const float limited = x < 80.0f ? x : 80.0f;
    const float n = (limited * kLog2e + kRoundMagic) - kRoundMagic;
    const float r = (limited - n * kLn2High) - n * kLn2Low;
    const float p =
        1.0f -
        r * (1.0f -
             r * (0.5f - r * (1.6666667e-1f -
                              r * (4.1666668e-2f - r * (8.3333338e-3f - r * (1.3888889e-3f - r * 1.9841270e-4f))))));
    const int32_t bits = (127 - int32_t(n)) * (int32_t(1) << 23);
    float scale = 0.0f;
    std::memcpy(&scale, &bits, sizeof scale);
    return x < 80.0f ? p * scale : 0.0f;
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
                          const float* ik, float sine_limit, float cone_taper, float dz, const Phase& ps,
                          std::size_t n) {
    V* radicand = reinterpret_cast<V*>(ps.angle);
    V* keep = reinterpret_cast<V*>(ps.keep);
    const V k2v = load(k2);
    const V ikv = load(ik);
    const V zero = splat(0.0f);
    const V one = splat(1.0f);
    const V two = splat(2.0f);
    const V three = splat(3.0f);
    const float width = sine_limit - cone_taper;
    const V inverse_width = splat(width > 0.0f ? 1.0f / width : 0.0f);
    const V start = splat(cone_taper);
    for (std::size_t j = 0; j < n; ++j) {
        const V kz2 = k2v - kx2[j];
        const V sine = ikv * kx[j];
        // |sine| <= limit, written so that it stays false for a NaN as the absolute value would.
        const Mask pass = (kz2 > zero) & (sine <= sine_limit) & (sine >= -sine_limit);
        const V size = sine < zero ? zero - sine : sine;
        V t = (size - start) * inverse_width;
        t = t > zero ? t : zero;
        t = t < one ? t : one;
        const V weight = one - t * t * (three - two * t);
        radicand[j] = pass ? kz2 : zero;
        keep[j] = pass ? weight : zero;
    }
    square_roots(ps.angle, dz, L * n);
    phasors(ps.angle, ps.cosv, ps.sinv, L * n);
    apply(in, out, ps.cosv, ps.sinv, ps.keep, n);
}

void shift_propagating(const float* in, float* out, const float* kx, const float* kx2, const float* k2, const float* ik,
                       float sine_limit, float cone_taper, float dz, float* scratch, std::size_t n) {
    shift_propagating_in(in, out, kx, kx2, k2, ik, sine_limit, cone_taper, dz, phase_scratch(scratch, n), n);
}

// Propagating components turn by e^(-i kz dz); evanescent ones decay by e^(-|kz| dz).
void shift_upwards(float* group, const float* kx2, const float* kw2, float dz, float* scratch, std::size_t n) {
    const Phase ps = phase_scratch(scratch, n);
    V* radicand = reinterpret_cast<V*>(ps.angle);
    V* decay = reinterpret_cast<V*>(ps.keep);
    const V kw2v = load(kw2);
    const V zero = splat(0.0f);
    for (std::size_t j = 0; j < n; ++j) {
        const V r = kw2v - kx2[j];
        radicand[j] = r > zero ? r : zero; // std::max(0, r)
        decay[j] = r > zero ? zero : zero - r;
    }
    square_roots(ps.angle, -dz, L * n);
    square_roots(ps.keep, dz, L * n);
    for (std::size_t i = 0; i < L * n; ++i) {
        ps.keep[i] = decay_factor(ps.keep[i]);
    }
    phasors(ps.angle, ps.cosv, ps.sinv, L * n);
    apply(group, group, ps.cosv, ps.sinv, ps.keep, n);
}

// Edge absorption: the outermost pad elements on each side times the taper; the right side ends at
// edge (the extra traces of a rounded width lie beyond it, untapered).
void absorb_edges(float* group, const float* taper, std::size_t pad, std::size_t edge) {
    CV* c = reinterpret_cast<CV*>(group);
    for (std::size_t i = 0; i < pad; ++i) {
        c[i] *= taper[i];
        c[edge - 1 - i] *= taper[i];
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
        absorb_edges(group, in.taper, in.pad, in.edge);
    }
}

// One PSPI step of a group in the space domain (signed_dz > 0 downwards, < 0 upwards). With one
// reference velocity: transform, phase shift, transform back, the split-step phase to the local
// slowness. With several, the wavefield is split between the two reference velocities that bracket
// each trace by windows r0 = cos((pi / 2) u) and r1 = sin((pi / 2) u) (r0^2 + r1^2 = 1, u linear
// in the velocity): each share r_m P is transformed, shifted with its reference velocity,
// transformed back, turned by the split-step phase from its reference slowness to the local one
// and added with its window r_m again. The step is then R^T (shifts) R of contractions with R an
// isometry, and never raises the energy of the wavefield however the velocity varies across;
// interpolating the references' continuations of the whole wavefield instead lets the energy grow
// at sharp lateral contrasts (a 2500 | 4000 m/s fault put 46 % of the image into artefacts, the
// Thrust Wedge example 2 dB below its reflectors). Where one reference holds alone it is that
// reference's exact step.
void pspi_step(const PspiGroupInputs& in, const PspiDepthRow& d, const float* w, float signed_dz, float* group,
               float* reference, const Phase& ps) {
    const std::size_t nxp = in.nxp;
    float a[L];
    for (std::size_t l = 0; l < L; ++l) {
        a[l] = signed_dz * w[l];
    }
    float* sum = reference;
    float* part = reference + 2 * L * nxp;
    const auto shift = [&](float* W, float vref) {
        transform(in.plan, W, ps.work, true);
        const float sref = 2.0f / vref;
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
        shift_propagating_in(W, W, in.kx, in.kx2, k2, ik, in.sine_limit, in.cone_taper, signed_dz, ps, nxp);
        transform(in.plan, W, ps.work, false);
        const float q = 1.0f / std::max(0.5f * vref, 0.001f);
        for (std::size_t j = 0; j < nxp; ++j) {
            const float ds = d.s[j] - q;
            for (std::size_t l = 0; l < L; ++l) {
                ps.angle[L * j + l] = a[l] * ds;
            }
        }
        phasors(ps.angle, ps.cosv, ps.sinv, L * nxp);
    };
    if (d.count == 1) {
        shift(group, d.vref[0]);
        apply(group, group, ps.cosv, ps.sinv, nullptr, nxp);
        return;
    }
    CV* S = reinterpret_cast<CV*>(sum);
    CV* W = reinterpret_cast<CV*>(part);
    const CV* P = reinterpret_cast<const CV*>(group);
    const V* c = reinterpret_cast<const V*>(ps.cosv);
    const V* sn = reinterpret_cast<const V*>(ps.sinv);
    std::fill(sum, sum + 2 * L * nxp, 0.0f);
    for (std::size_t m = 0; m < d.count; ++m) {
        const auto root = [&](std::size_t j) {
            const std::size_t lo = std::size_t(d.idx[j]);
            return lo == m ? d.r0[j] : (lo + 1 == m ? d.r1[j] : 0.0f);
        };
        bool used = false;
        for (std::size_t j = 0; j < nxp; ++j) {
            const float r = root(j);
            used = used || r != 0.0f;
            W[j].r = P[j].r * r;
            W[j].i = P[j].i * r;
        }
        if (!used) {
            continue;
        }
        shift(part, d.vref[m]);
        for (std::size_t j = 0; j < nxp; ++j) {
            const float r = root(j);
            S[j].r += r * (W[j].r * c[j] - W[j].i * sn[j]);
            S[j].i += r * (W[j].r * sn[j] + W[j].i * c[j]);
        }
    }
    std::copy(sum, sum + 2 * L * nxp, group);
}

// Modelling with several reference velocities: inject, the PSPI step upwards, absorb;
// deepest row first.
void model_group_pspi(const ModellingGroupInputs& in, const PspiGroupInputs& step, const PspiDepthRow* rows,
                      const float* w, float* group, float* reference, float* scratch) {
    const std::size_t nxp = in.nxp;
    const Phase ps = phase_scratch(scratch, nxp);
    CV* c = reinterpret_cast<CV*>(group);
    for (std::size_t d = in.nz; d-- > 0;) {
        const float* source = in.source + d * nxp;
        for (std::size_t j = 0; j < nxp; ++j) {
            c[j].r += source[j];
        }
        pspi_step(step, rows[d], w, -step.dz, group, reference, ps);
        absorb_edges(group, in.taper, in.pad, in.edge);
    }
}

// Migration: the PSPI step downwards, the edge absorption and the image of one depth step.
void migrate_group(const PspiGroupInputs& in, const PspiDepthRow& d, const float* w, std::size_t count, float* group,
                   float* reference, float* scratch, float* image) {
    const std::size_t nxp = in.nxp;
    const Phase ps = phase_scratch(scratch, nxp);
    pspi_step(in, d, w, in.dz, group, reference, ps);
    absorb_edges(group, in.taper, in.pad, in.edge);
    const CV* P = reinterpret_cast<const CV*>(group);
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
                                   model_group_pspi,
                                   migrate_group,
                                   shift_propagating,
                                   shift_upwards};
    return table;
}

} // namespace tessik
