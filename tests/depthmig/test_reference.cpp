// Modelling, migration and the normal numbers against plain reference versions written step by step
// from the algorithms: one frequency row at a time, the C library's sine and cosine, direct sums for
// the time transforms. The fast versions regroup the work (lane groups, per-thread blocks, one
// forward transform shared by the reference velocities); these tests hold them to the same numbers
// within the rounding of single precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include <omp.h>

#include "depthmig/modelling.h"
#include "depthmig/noise.h"
#include "depthmig/pspi.h"
#include "depthmig/transforms.h"
#include "test_support.h"

using namespace tessik;

namespace {

using C = std::complex<float>;
constexpr double kTwoPi = 6.283185307179586;

void lateral_fft(const ComplexPlan& plan, C* row, bool forward) {
    plan.exec(reinterpret_cast<pocketfft::detail::cmplx<float>*>(row), forward ? 1.0f : 1.0f / float(plan.length()),
              forward);
}

C unit(float angle) { return C(std::cos(angle), std::sin(angle)); }

// Lateral wavenumbers: dk rounded to a float, bin nxp / 2 positive, the subtraction in floats.
std::vector<float> wavenumbers(std::size_t nxp, double DX) {
    const float dk = float(kTwoPi / (double(nxp) * DX));
    std::vector<float> kx(nxp);
    for (std::size_t j = 0; j < nxp; ++j) {
        kx[j] = j <= nxp / 2 ? dk * float(j) : dk * (float(j) - float(nxp));
    }
    return kx;
}

std::vector<float> edge_taper(std::size_t pad) {
    std::vector<float> g(pad);
    for (std::size_t i = 0; i < pad; ++i) {
        const float c = 4.6f / float(pad * pad);
        const float d = float(pad - 1 - i);
        g[i] = std::exp(-c * d * d);
    }
    return g;
}

float padded(const Grid<double>& g, std::size_t z, long j, std::size_t nx) {
    return float(g.values[z * g.cols + std::size_t(std::clamp(j, 0L, long(nx) - 1))]);
}

// Exploding-reflector modelling, deepest row first, every step over the whole wavefield.
Grid<double> reference_modelling(const Grid<double>& refl, const Grid<double>& vel, double DX, double DZ, double DT,
                                 std::size_t nt, std::size_t pad) {
    const std::size_t nz = refl.rows, nx = refl.cols, nxp = nx + 2 * pad, nf = nt / 2 + 1;
    const float dz = float(DZ);
    std::vector<float> w(nf);
    for (std::size_t i = 0; i < nf; ++i) {
        w[i] = 6.2831855f * float(double(i) / (double(nt) * DT));
    }
    const std::vector<float> kx = wavenumbers(nxp, DX);
    const std::vector<float> g = edge_taper(pad);
    const ComplexPlan plan(nxp);
    std::vector<C> P(nf * nxp);
    for (std::size_t iz = nz; iz-- > 0;) {
        std::vector<float> v(nxp), s(nxp);
        for (std::size_t j = 0; j < nxp; ++j) {
            v[j] = padded(vel, iz, long(j) - long(pad), nx);
            s[j] = 2.0f / v[j];
        }
        const float s_ref = 4.0f / (*std::max_element(v.begin(), v.end()) + *std::min_element(v.begin(), v.end()));
        for (std::size_t i = 0; i < nf; ++i) {
            C* row = &P[i * nxp];
            for (std::size_t j = pad; j < pad + nx; ++j) {
                row[j] += float(refl.values[iz * nx + j - pad]);
            }
            lateral_fft(plan, row, true);
            for (std::size_t k = 0; k < nxp; ++k) {
                const float kw = s_ref * w[i];
                const float kz2 = kw * kw - kx[k] * kx[k];
                // Evanescent components decay by e^(-|kz| dz).
                row[k] *= kz2 > 0.0f ? unit(-std::sqrt(kz2) * dz) : C(std::exp(-std::sqrt(-kz2) * dz));
            }
            lateral_fft(plan, row, false);
            for (std::size_t j = 0; j < nxp; ++j) {
                row[j] *= unit((s_ref - s[j]) * w[i] * dz);
            }
            for (std::size_t k = 0; k < pad; ++k) {
                row[k] *= g[k];
                row[nxp - 1 - k] *= g[k];
            }
        }
    }
    // Real traces from the half spectra: X0 + 2 Re sum X_k e^(+2 pi i k n / nt) (+ the Nyquist bin), / nt.
    Grid<double> stack{uint32_t(nt), uint32_t(nx)};
    for (std::size_t j = 0; j < nx; ++j) {
        for (std::size_t n = 0; n < nt; ++n) {
            double sum = P[pad + j].real();
            for (std::size_t k = 1; k < nf; ++k) {
                const std::complex<double> x(P[k * nxp + pad + j]);
                const double part =
                    (x * std::exp(std::complex<double>(0.0, kTwoPi * double(k * n) / double(nt)))).real();
                sum += (2 * k == nt) ? part : 2.0 * part;
            }
            stack.values[n * nx + j] = sum / double(nt);
        }
    }
    return stack;
}

// PSPI migration with one image row per depth: reference velocities, phase shift per reference
// wavefield, interpolation, residual phase, edge absorption, imaging at zero time.
Grid<double> reference_pspi(const Grid<double>& stack, double DX, double DT, double DZ, const Grid<double>& vel,
                            int32_t n_ref, std::size_t pad, double f0) {
    const std::size_t nt = stack.rows, nx = stack.cols, nz = vel.rows, nxp = nx + 2 * pad, nspec = nt / 2 + 1;
    const float dz = float(DZ);
    // Time spectrum of the padded stack by the direct sum, kernel e^(-i w t).
    std::vector<C> P(nspec * nxp);
    for (std::size_t k = 0; k < nspec; ++k) {
        for (std::size_t j = 0; j < nx; ++j) {
            std::complex<double> sum = 0.0;
            for (std::size_t t = 0; t < nt; ++t) {
                sum += double(float(stack.values[t * nx + j])) *
                       std::exp(std::complex<double>(0.0, -kTwoPi * double(k * t) / double(nt)));
            }
            P[k * nxp + pad + j] = C(sum);
        }
    }
    const double df = 1.0 / (double(nt) * DT);
    std::vector<float> f(nspec), w(nspec);
    for (std::size_t i = 0; i < nspec; ++i) {
        f[i] = float(double(i) * df);
        w[i] = f[i] * 6.2831855f;
    }
    const float fmax = float(std::max(f0, 1.0) * 3.5);
    std::size_t nfreq = 1;
    while (nfreq < nspec && f[nfreq] <= fmax) {
        ++nfreq;
    }
    const std::vector<float> kx = wavenumbers(nxp, DX);
    const std::vector<float> g = edge_taper(pad);
    const ComplexPlan plan(nxp);
    Grid<float> image{uint32_t(nz), uint32_t(nxp)};
    for (std::size_t z = 0; z < nz; ++z) {
        std::vector<float> v(nxp), s(nxp);
        for (std::size_t j = 0; j < nxp; ++j) {
            v[j] = padded(vel, z, long(j) - long(pad), nx);
            s[j] = 1.0f / std::max(0.5f * v[j], 0.001f);
        }
        const float vmin = *std::min_element(v.begin(), v.end());
        const float vmax = *std::max_element(v.begin(), v.end());
        std::vector<float> vref;
        if (vmin == vmax || n_ref < 2) {
            vref.push_back(vmin);
        } else {
            for (int32_t i = 0; i < n_ref; ++i) {
                vref.push_back(vmin + float(i) * (vmax - vmin) / float(n_ref - 1));
            }
        }
        for (float& r : vref) {
            r = std::max(r, 0.002f); // the floor of the half-velocity slownesses
        }
        // The windows follow the velocity smoothed by a triangle of 25 traces each side.
        std::vector<float> vs(nxp);
        for (std::size_t j = 0; j < nxp; ++j) {
            double sum = 0.0, weights = 0.0;
            for (long d = -25; d <= 25; ++d) {
                const long c = std::clamp(long(j) + d, 0L, long(nxp) - 1);
                sum += double(26 - std::labs(d)) * double(v[std::size_t(c)]);
                weights += double(26 - std::labs(d));
            }
            vs[j] = float(sum / weights);
        }
        // Interior reference velocities keep their place only with at least 32 traces strictly between
        // the kept one below and the next one above.
        if (vref.size() > 2) {
            std::vector<float> kept = {vref.front()};
            for (std::size_t m = 1; m + 1 < vref.size(); ++m) {
                const auto count =
                    std::count_if(vs.begin(), vs.end(), [&](float x) { return x > kept.back() && x < vref[m + 1]; });
                if (count >= 32) {
                    kept.push_back(vref[m]);
                }
            }
            kept.push_back(vref.back());
            vref = kept;
        }
        // Windows cos and sin of (pi / 2) u of the two reference velocities bracketing each trace,
        // u the linear weight of the upper one: their squares add up to 1.
        std::vector<std::vector<float>> root(vref.size(), std::vector<float>(nxp, 0.0f));
        for (std::size_t j = 0; j < nxp; ++j) {
            if (vref.size() == 1) {
                root[0][j] = 1.0f;
                continue;
            }
            const long up = long(std::upper_bound(vref.begin(), vref.end(), vs[j]) - vref.begin());
            const std::size_t i = std::size_t(std::clamp(up - 1, 0L, long(vref.size()) - 2));
            const float vlo = vref[i], vhi = vref[i + 1];
            const float u = std::clamp(vhi == vlo ? 0.0f : (vs[j] - vlo) / (vhi - vlo), 0.0f, 1.0f);
            root[i][j] = std::cos(u * 1.57079633f);
            root[i + 1][j] = std::sin(u * 1.57079633f);
        }
        // Each reference velocity continues its share r P of the wavefield; the result, turned by the
        // split-step phase from the reference slowness to the local one, is added with r again.
        const auto slowness = [](float vr) { return 1.0f / std::max(0.5f * vr, 0.001f); };
        std::vector<C> Q(nfreq * nxp, C(0.0f));
        std::vector<C> row(nxp);
        for (std::size_t m = 0; m < vref.size(); ++m) {
            const float sref = 2.0f / vref[m];
            for (std::size_t t = 0; t < nfreq; ++t) {
                for (std::size_t j = 0; j < nxp; ++j) {
                    row[j] = P[t * nxp + j] * root[m][j];
                }
                lateral_fft(plan, row.data(), true);
                float k = sref * w[t];
                const float k2 = k * k;
                const float ik = 1.0f / (k == 0.0f ? 1e-12f : k);
                for (std::size_t j = 0; j < nxp; ++j) {
                    const float kz2 = k2 - kx[j] * kx[j];
                    const float sine = std::fabs(ik * kx[j]);
                    // The cone's weight falls smoothly from 80 to 89 degrees.
                    const float tw = std::clamp((sine - 0.98480775f) / (0.99984771f - 0.98480775f), 0.0f, 1.0f);
                    row[j] = (kz2 > 0.0f && sine <= 0.99984771f)
                                 ? row[j] * unit(std::sqrt(kz2) * dz) * (1.0f - tw * tw * (3.0f - 2.0f * tw))
                                 : C(0.0f);
                }
                lateral_fft(plan, row.data(), false);
                const float a = dz * w[t];
                for (std::size_t j = 0; j < nxp; ++j) {
                    Q[t * nxp + j] += root[m][j] * row[j] * unit(a * (s[j] - slowness(vref[m])));
                }
            }
        }
        for (std::size_t t = 0; t < nfreq; ++t) {
            for (std::size_t i = 0; i < pad; ++i) {
                Q[t * nxp + i] *= g[i];
                Q[t * nxp + nxp - 1 - i] *= g[i];
            }
        }
        std::copy(Q.begin(), Q.end(), P.begin());
        for (std::size_t j = 0; j < nxp; ++j) {
            float sum = 0.0f;
            for (std::size_t t = 0; t < nfreq; ++t) {
                sum += P[t * nxp + j].real();
            }
            image.values[z * nxp + j] = sum * ((1.0f / float(nt)) * 2.0f);
        }
    }
    const std::size_t ntap = std::size_t(double(nz) * 0.05);
    for (std::size_t i = 0; i < ntap; ++i) {
        const float factor = 0.5f + 0.5f * std::cos(float(i) * 3.1415927f / float(ntap));
        for (std::size_t j = 0; j < nxp; ++j) {
            image.values[(nz - ntap + i) * nxp + j] *= factor;
        }
    }
    Grid<double> out{uint32_t(nz), uint32_t(nx)};
    for (std::size_t z = 0; z < nz; ++z) {
        for (std::size_t j = 0; j < nx; ++j) {
            out.values[z * nx + j] = image.values[z * nxp + pad + j];
        }
    }
    return out;
}

// Relative L2 distance of two grids of the same size.
double relative_distance(const Grid<double>& a, const Grid<double>& b) {
    double diff = 0.0, norm = 0.0;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        diff += (a.values[i] - b.values[i]) * (a.values[i] - b.values[i]);
        norm += b.values[i] * b.values[i];
    }
    return std::sqrt(diff / norm);
}

// A velocity rising with depth and across, with one laterally constant row (a single reference
// velocity) and a fast block (traces above the highest reference velocity's neighbours); a dipping
// reflector and a point diffractor.
struct Model {
    Grid<double> velocity;
    Grid<double> reflectivity;
};

Model varied_model(uint32_t nz, uint32_t nx) {
    Model m{Grid<double>(nz, nx), Grid<double>(nz, nx)};
    for (std::size_t r = 0; r < nz; ++r) {
        for (std::size_t c = 0; c < nx; ++c) {
            double v = 1800.0 + 35.0 * double(r) + 22.0 * double(c);
            if (r == 4) {
                v = 2100.0;
            } else if (r > 12 && c > nx / 2) {
                v += 600.0;
            }
            m.velocity.values[r * nx + c] = v;
        }
    }
    for (std::size_t c = 0; c < nx; ++c) {
        m.reflectivity.values[(3 + c / 2) * nx + c] = 0.2;
    }
    m.reflectivity.values[(nz - 5) * nx + nx / 3] = -0.5;
    return m;
}

} // namespace

TEST(DepthmigReference, ModellingMatchesTheStepByStepContinuation) {
    const Model m = varied_model(24, 20);
    const struct {
        std::size_t nt, pad;
        double dt;
    } cases[] = {{96, 6, 0.004}, {75, 0, 0.002}};
    for (const auto& c : cases) {
        const Grid<double> fast = model_exploding_reflector(
            m.reflectivity, m.velocity, WaveGeometry{10.0, 10.0, c.dt, uint32_t(c.pad)}, uint32_t(c.nt));
        const Grid<double> slow = reference_modelling(m.reflectivity, m.velocity, 10.0, 10.0, c.dt, c.nt, c.pad);
        ASSERT_EQ(fast.rows, slow.rows);
        ASSERT_EQ(fast.cols, slow.cols);
        // Single-precision rounding over 24 depth steps; a wrong sign or order gives distances near 1.
        EXPECT_LT(relative_distance(fast, slow), 1e-5) << c.nt;
    }
}

TEST(DepthmigReference, MigrationMatchesTheStepByStepContinuation) {
    // 44 depth rows: the two deepest are tapered (factors 1 and 0.5). 80 traces: interior reference
    // velocities serve at least 32 traces, so the rows keep 3 or 4 of them.
    const Model m = varied_model(44, 80); // wide enough for interior reference velocities of 32 traces
    Grid<double> stack = model_exploding_reflector(m.reflectivity, m.velocity, WaveGeometry{10.0, 10.0, 0.004, 6}, 96);
    const int threads = omp_get_max_threads();
    const struct {
        int32_t n_ref;
        std::size_t pad;
        double f0;
        int threads;
    } cases[] = {{4, 6, 20.0, 1}, {4, 6, 20.0, 3}, {1, 0, 12.0, 2}, {3, 9, 0.5, 2}};
    for (const auto& c : cases) {
        omp_set_num_threads(c.threads);
        const Grid<double> fast =
            migrate_pspi(stack, m.velocity, WaveGeometry{10.0, 10.0, 0.004, uint32_t(c.pad)}, uint32_t(c.n_ref), c.f0);
        const Grid<double> slow = reference_pspi(stack, 10.0, 0.004, 10.0, m.velocity, c.n_ref, c.pad, c.f0);
        ASSERT_EQ(fast.rows, slow.rows);
        ASSERT_EQ(fast.cols, slow.cols);
        EXPECT_LT(relative_distance(fast, slow), 1e-5) << c.n_ref << " " << c.pad << " " << c.threads;
    }
    omp_set_num_threads(threads);
}

TEST(DepthmigReference, NormalNumbersFollowThePolarMethodOnTheGenerator) {
    // Independently: uniforms from word pairs (second word high), pairs p, q accepted while
    // 0 < s < 1, both numbers of a pair used in turn.
    std::mt19937 engine(42u);
    const auto uniform = [&engine] {
        const double a = engine();
        const double b = engine();
        return (b * 2097152.0 + std::floor(a / 2048.0)) / 9007199254740992.0;
    };
    std::vector<double> expected;
    while (expected.size() < 200) {
        const double p = 2.0 * uniform() - 1.0;
        const double q = 2.0 * uniform() - 1.0;
        const double s = p * p + q * q;
        if (!(s < 1.0) || p == 0.0 || q == 0.0) {
            continue;
        }
        const double factor = std::sqrt(-2.0 * std::log(s) / s);
        expected.push_back(factor * p);
        expected.push_back(factor * q);
    }
    const Grid<double> white = white_noise_grid(8, 25, 42);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Equal to the last bits except where s <= 1e-4 takes the scaled logarithm.
        EXPECT_NEAR(white.values[i], expected[i], 1e-13 * std::fabs(expected[i])) << i;
    }
}
