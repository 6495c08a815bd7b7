// The PSF image and the PSF against what the method promises: the 1-D convolution of flat layers,
// the dips a cone lets through, the spectrum of the PSF, its widths, and the migrated image.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "depthmig/conditioning.h"
#include "depthmig/driver.h"
#include "psf/psf_filter.h"

using namespace tessik;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Ricker wavelet (1 - 2 a^2) exp(-a^2), a = pi f0 t.
double ricker(double t, double f0) {
    const double a = kPi * f0 * t;
    return (1.0 - 2.0 * a * a) * std::exp(-a * a);
}

// Impedance 5e6 above and 6e6 below the plane through the grid's middle dipping at dip degrees
// (deepening towards larger x), each cell by the share of it below the plane (8 x 8 samples, so
// that the steps of a steep plane do not add flat pieces), and its vertical-difference reflectivity.
Grid<double> dipping_plane_reflectivity(uint32_t n, double dip) {
    Grid<double> impedance(n, n);
    const double slope = std::tan(dip * kPi / 180.0);
    for (uint32_t r = 0; r < n; ++r) {
        for (uint32_t c = 0; c < n; ++c) {
            int below = 0;
            for (int i = 0; i < 8; ++i) {
                for (int j = 0; j < 8; ++j) {
                    const double z = double(r) + (i + 0.5) / 8.0 - n / 2.0;
                    const double x = double(c) + (j + 0.5) / 8.0 - n / 2.0;
                    below += z > slope * x ? 1 : 0;
                }
            }
            impedance.row(r)[c] = 5e6 + 1e6 * double(below) / 64.0;
        }
    }
    return migration_reflectivity(impedance);
}

// Largest |value| within half cells of the middle cell.
double peak_near_middle(const Grid<double>& g, int half) {
    double peak = 0.0;
    for (int r = int(g.rows / 2) - half; r <= int(g.rows / 2) + half; ++r) {
        for (int c = int(g.cols / 2) - half; c <= int(g.cols / 2) + half; ++c) {
            peak = std::max(peak, std::fabs(g.row(std::size_t(r))[std::size_t(c)]));
        }
    }
    return peak;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

} // namespace

TEST(PsfFilter, RickerSpectrumIsTheTransformOfTheMigrationWavelet) {
    // The DFT of the migration's sampled wavelet, scaled to its peak, against the closed form.
    const double f0 = 25.0;
    const double DT = 0.0005;
    const std::vector<double> w = stack_wavelet(f0, DT);
    const auto dft = [&](double f) {
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < w.size(); ++i) {
            const double t = -0.05 + double(i) * DT;
            re += w[i] * std::cos(2 * kPi * f * t);
            im -= w[i] * std::sin(2 * kPi * f * t);
        }
        return std::hypot(re, im);
    };
    const double peak = dft(f0);
    for (const double f : {5.0, 12.5, 25.0, 40.0, 60.0, 90.0}) {
        EXPECT_NEAR(dft(f) / peak, ricker_amplitude(f, f0), 2e-3) << f;
    }
}

TEST(PsfFilter, SmallConeOnFlatLayersIsTheTraceByTraceConvolution) {
    // At kx = 0 the response is W(|kz| v / 2), whose depth kernel is DZ (e sqrt(pi) f0 / v) r(2 z / v)
    // for the Ricker r: a laterally constant reflectivity is convolved with it trace by trace.
    const uint32_t nz = 160, nx = 240;
    PsfParameters p;
    p.DX = 25.0;
    p.DZ = 5.0;
    p.f0 = 30.0;
    p.max_dip = 3.0;
    p.dip_taper = 2.0;
    p.n_vel = 1;
    const double v = 2500.0;
    Grid<double> reflectivity(nz, nx);
    const struct {
        uint32_t row;
        double coefficient;
    } layers[] = {{40, 0.1}, {70, -0.05}, {78, 0.04}, {110, 0.08}};
    for (const auto& l : layers) {
        std::fill(reflectivity.row(l.row), reflectivity.row(l.row) + nx, l.coefficient);
    }
    const Grid<double> image = psf_image(reflectivity, Grid<double>(nz, nx, v), p);
    std::vector<double> expected(nz, 0.0);
    const double scale = p.DZ * std::exp(1.0) * std::sqrt(kPi) * p.f0 / v;
    for (uint32_t z = 0; z < nz; ++z) {
        for (const auto& l : layers) {
            expected[z] += l.coefficient * scale * ricker(2.0 * (double(z) - double(l.row)) * p.DZ / v, p.f0);
        }
    }
    double largest = 0.0;
    for (double e : expected) {
        largest = std::max(largest, std::fabs(e));
    }
    for (uint32_t c = nx / 4; c < 3 * nx / 4; c += 10) {
        double worst = 0.0;
        for (uint32_t z = 0; z < nz; ++z) {
            worst = std::max(worst, std::fabs(image.row(z)[c] - expected[z]));
        }
        EXPECT_LT(worst, 0.01 * largest) << "column " << c;
    }
}

TEST(PsfFilter, ConeOfFortyFiveDegreesPassesGentleDipsAndStopsSteepOnes) {
    // 2.5 m cells at 30 Hz and 2500 m/s: a steep interface's steps do not alias. The
    // vertical-difference reflectivity scales a dipping interface by the cosine of its dip, so each
    // dip is compared with the same reflector under the full cone.
    const uint32_t n = 200;
    PsfParameters cone;
    cone.DX = cone.DZ = 2.5;
    cone.f0 = 30.0;
    cone.n_vel = 1;
    PsfParameters full = cone;
    full.max_dip = 90.0;
    const Grid<double> velocity(n, n, 2500.0);
    for (const double dip : {0.0, 10.0, 20.0, 30.0, 35.0, 55.0, 60.0, 70.0, 80.0}) {
        const Grid<double> reflectivity = dipping_plane_reflectivity(n, dip);
        const double ratio = peak_near_middle(psf_image(reflectivity, velocity, cone), 8) /
                             peak_near_middle(psf_image(reflectivity, velocity, full), 8);
        if (dip <= 35.0) {
            EXPECT_GE(ratio, 0.9) << dip;
        } else {
            EXPECT_LE(ratio, 0.1) << dip;
        }
    }
}

TEST(PsfFilter, SpectrumLiesInTheConeAndPeaksAtTheWavelength) {
    // |k| of the peak is 2 f0 cos(theta) / v; beyond the taper (and a few degrees for the window's
    // cut) the spectrum holds almost nothing.
    for (const double incidence : {0.0, 30.0}) {
        PsfParameters p;
        p.DX = p.DZ = 2.5;
        p.f0 = 30.0;
        p.max_dip = 30.0;
        p.incidence = incidence;
        const double v = 2500.0;
        const Grid<double> psf = centred_psf(255, 255, v, p);
        const PaddedSpectrum s = padded_spectrum(psf);
        // Power by rings of |k| one wavenumber step wide: the peak is the ring of most mean power.
        const double dk = 1.0 / (double(s.pz) * p.DZ);
        std::vector<double> ring_power(s.pz, 0.0), ring_count(s.pz, 0.0);
        double total = 0.0, outside = 0.0;
        for (std::size_t i = 0; i < s.pz; ++i) {
            const double kz = (i <= s.pz / 2 ? double(i) : double(i) - double(s.pz)) / (double(s.pz) * p.DZ);
            for (std::size_t j = 0; j < s.nkx; ++j) {
                const double kx = double(j) / (double(s.px) * p.DX);
                const double power = std::norm(s.values[i * s.nkx + j]);
                total += power;
                if (std::fabs(wavenumber_dip(kx, kz)) > p.max_dip + p.dip_taper + 5.0) {
                    outside += power;
                }
                const std::size_t ring = std::size_t(std::lround(std::hypot(kx, kz) / dk));
                if (ring < s.pz) {
                    ring_power[ring] += power;
                    ring_count[ring] += 1.0;
                }
            }
        }
        std::size_t best = 1;
        for (std::size_t ring = 1; ring < s.pz; ++ring) {
            if (ring_count[ring] > 0.0 && ring_power[ring] / ring_count[ring] > ring_power[best] / ring_count[best]) {
                best = ring;
            }
        }
        const double peak_k = double(best) * dk;
        const double expected = 2.0 * p.f0 * std::cos(incidence * kPi / 180.0) / v;
        EXPECT_NEAR(peak_k, expected, 0.03 * expected + dk) << incidence;
        EXPECT_LT(outside, 0.01 * total) << incidence;
    }
}

TEST(PsfFilter, WidthsFallAsTheConeOpensAndGrowWithIncidence) {
    PsfParameters p;
    p.f0 = 25.0;
    const double v = 3000.0;
    double previous = 1e300;
    for (const double max_dip : {15.0, 30.0, 45.0, 60.0, 90.0}) {
        p.max_dip = max_dip;
        const ResolutionFigures f = resolution_figures(v, p);
        ASSERT_GT(f.lateral_width, 0.0) << max_dip;
        EXPECT_LT(f.lateral_width, previous) << max_dip;
        previous = f.lateral_width;
    }
    p.max_dip = 45.0;
    const ResolutionFigures normal = resolution_figures(v, p);
    // The tuning thickness v sqrt(6) / (4 pi f0): 3000 * 2.449490 / (314.159) = 23.39 m.
    EXPECT_NEAR(normal.tuning_thickness, 23.39, 0.01);
    for (const double incidence : {20.0, 40.0}) {
        p.incidence = incidence;
        const ResolutionFigures f = resolution_figures(v, p);
        const double stretch = 1.0 / std::cos(incidence * kPi / 180.0);
        EXPECT_NEAR(f.vertical_width / normal.vertical_width, stretch, 0.03 * stretch) << incidence;
        EXPECT_NEAR(f.tuning_thickness / normal.tuning_thickness, stretch, 1e-9) << incidence;
    }
}

TEST(PsfFilter, SurveyLineLightsOnlyTheDipsFacingIt) {
    // A plane deepening towards larger x sends its zero-offset rays up towards larger x: a line
    // on that side lights it as the cone alone does, a line on the other side leaves it dark.
    const uint32_t n = 160;
    PsfParameters p;
    p.DX = p.DZ = 2.5;
    p.f0 = 30.0;
    p.n_vel = 1;
    const Grid<double> velocity(n, n, 2500.0);
    const double middle = double(n / 2) * p.DX;
    for (const double dip : {25.0, -25.0}) {
        const Grid<double> reflectivity = dipping_plane_reflectivity(n, dip);
        const double cone = peak_near_middle(psf_image(reflectivity, velocity, p), 6);
        PsfParameters right = p;
        right.has_line = true;
        right.line_start = middle;
        right.line_end = middle + 1e5;
        PsfParameters left = right;
        left.line_start = middle - 1e5;
        left.line_end = middle;
        const double facing = peak_near_middle(psf_image(reflectivity, velocity, dip > 0 ? right : left), 6);
        const double away = peak_near_middle(psf_image(reflectivity, velocity, dip > 0 ? left : right), 6);
        EXPECT_NEAR(facing / cone, 1.0, 0.1) << dip;
        EXPECT_LT(away / cone, 0.1) << dip;
    }
}

TEST(PsfFilter, ReferenceVelocitiesInterpolateALateralChange) {
    // Two halves of 2000 and 3000 m/s with five references: each half images as it would alone.
    const uint32_t nz = 120, nx = 200;
    PsfParameters p;
    p.DX = p.DZ = 5.0;
    p.f0 = 30.0;
    Grid<double> velocity(nz, nx);
    for (uint32_t r = 0; r < nz; ++r) {
        for (uint32_t c = 0; c < nx; ++c) {
            velocity.row(r)[c] = c < nx / 2 ? 2000.0 : 3000.0;
        }
    }
    Grid<double> reflectivity(nz, nx);
    std::fill(reflectivity.row(60), reflectivity.row(60) + nx, 0.1);
    const Grid<double> image = psf_image(reflectivity, velocity, p);
    for (const double v : {2000.0, 3000.0}) {
        const Grid<double> alone = psf_image(reflectivity, Grid<double>(nz, nx, v), p);
        const uint32_t c = v < 2500.0 ? nx / 4 : 3 * nx / 4;
        for (uint32_t r = 40; r < 80; ++r) {
            EXPECT_NEAR(image.row(r)[c], alone.row(r)[c], 1e-6) << v << " row " << r;
        }
    }
}

TEST(PsfFilter, ConstantVelocityImageCorrelatesWithTheMigratedImage) {
    // A folded and a dipping interface at 3000 m/s: the migration's image and the PSF image with
    // the widest cone, both normalised, over the section without its outer traces.
    const uint32_t nz = 100, nx = 160;
    Grid<double> velocity(nz, nx, 3000.0);
    Grid<double> impedance(nz, nx);
    for (uint32_t r = 0; r < nz; ++r) {
        for (uint32_t c = 0; c < nx; ++c) {
            const double fold = 30.0 + 8.0 * std::sin(2.0 * kPi * double(c) / 80.0);
            const double ramp = 55.0 + 0.35 * double(c) - 0.2 * double(nx);
            impedance.row(r)[c] = 6e6 + (r > fold ? 1e6 : 0.0) + (r > ramp ? 1.2e6 : 0.0);
        }
    }
    MigrationParameters m;
    m.DX = m.DZ = 10.0;
    m.f0 = 25.0;
    m.nt = 300;
    m.pad_x = 60;
    m.add_noise = false;
    m.add_noise2 = false;
    const Grid<double> migrated = run_migration_stages(m, velocity, impedance).migrated;
    PsfParameters p;
    p.DX = p.DZ = 10.0;
    p.f0 = 25.0;
    p.max_dip = 85.0;
    Grid<double> image = psf_image(migration_reflectivity(median_filter_3x3(impedance)), velocity, p);
    normalise_image(image);
    std::vector<double> a, b;
    for (uint32_t r = 5; r < nz - 5; ++r) {
        for (uint32_t c = 16; c < nx - 16; ++c) {
            a.push_back(migrated.row(r)[c]);
            b.push_back(image.row(r)[c]);
        }
    }
    EXPECT_GE(correlation(a, b), 0.9);
}
