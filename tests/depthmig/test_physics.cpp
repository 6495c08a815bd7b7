// Wave physics of modelling and migration in constant-velocity media: arrival times of flat
// reflectors and point diffractors, where they image, and the PSPI helper rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>

#include <omp.h>

#include "depthmig/conditioning.h"
#include "depthmig/modelling.h"
#include "depthmig/padding.h"
#include "depthmig/pspi.h"
#include "depthmig/smoothing.h"
#include "depthmig/transforms.h"
#include "test_support.h"

using namespace tessik;

namespace {

// Row of the largest absolute value in column c between rows first and last.
std::size_t peak_row(const Grid<double>& g, std::size_t c, std::size_t first = 0, std::size_t last = ~std::size_t(0)) {
    last = std::min<std::size_t>(last, g.rows - 1);
    std::size_t best = first;
    for (std::size_t r = first; r <= last; ++r) {
        if (std::fabs(g.values[r * g.cols + c]) > std::fabs(g.values[best * g.cols + c])) {
            best = r;
        }
    }
    return best;
}

// Peak time (in samples) of column c between rows first and last, refined by a parabola through
// the largest sample and its neighbours.
double picked_peak(const Grid<double>& g, std::size_t c, std::size_t first, std::size_t last) {
    std::size_t best = first + 1;
    for (std::size_t r = first + 1; r < last; ++r) {
        if (g.values[r * g.cols + c] > g.values[best * g.cols + c]) {
            best = r;
        }
    }
    const double y0 = g.values[(best - 1) * g.cols + c];
    const double y1 = g.values[best * g.cols + c];
    const double y2 = g.values[(best + 1) * g.cols + c];
    return double(best) + 0.5 * (y0 - y2) / (y0 - 2.0 * y1 + y2);
}

} // namespace

TEST(DepthmigPhysics, FlatReflectorArrivesAfterItsRowPlusOneDepthSteps) {
    // One trace, no padding: only kx = 0, so the arrival is an exact delay of (iz + 1) 2 DZ / v.
    // v = 2500 m/s, DZ = 10 m, DT = 4 ms: row 20 arrives at 21 * 20 / 2500 = 0.168 s = sample 42.
    Grid<double> reflectivity(30, 1);
    reflectivity.values[20] = 1.0;
    const Grid<double> velocity(30, 1, 2500.0);
    const Grid<double> stack =
        model_exploding_reflector(reflectivity, velocity, WaveGeometry{10.0, 10.0, 0.004, 0}, 128);
    ASSERT_EQ(stack.rows, 128u);
    ASSERT_EQ(stack.cols, 1u);
    EXPECT_NEAR(stack.values[42], 1.0, 1e-4);
    for (std::size_t t = 0; t < 128; ++t) {
        if (t != 42) {
            EXPECT_NEAR(stack.values[t], 0.0, 1e-4) << t;
        }
    }
}

TEST(DepthmigPhysics, FlatReflectorArrivalAcrossRowsAndVelocities) {
    const struct {
        std::size_t iz;
        double v;
        double dz;
    } cases[] = {{0, 2000.0, 10.0}, {9, 3000.0, 15.0}, {24, 4000.0, 8.0}};
    for (const auto& c : cases) {
        Grid<double> reflectivity(30, 16);
        for (std::size_t j = 0; j < 16; ++j) {
            reflectivity.values[c.iz * 16 + j] = 0.2;
        }
        const Grid<double> stack =
            model_exploding_reflector(reflectivity, Grid<double>(30, 16, c.v), WaveGeometry{12.0, c.dz, 0.002, 0}, 256);
        const double expected = double(c.iz + 1) * 2.0 * c.dz / c.v / 0.002;
        for (std::size_t j : {0u, 7u, 15u}) {
            EXPECT_LE(std::fabs(double(peak_row(stack, j)) - expected), 0.5) << c.iz << " trace " << j;
        }
    }
}

TEST(DepthmigPhysics, DiffractorHyperbolaAndFocus) {
    // Point diffractor at trace 40, row 30 of a 2000 m/s medium sampled at 10 m; its depth below
    // the surface is (30 + 1) * 10 m = 310 m. Travel time to trace x: 2 sqrt(dx^2 + 310^2) / v.
    const uint32_t nz = 48, nx = 80, nt = 200;
    const double v = 2000.0, dx = 10.0, dz = 10.0, dt = 0.004;
    Grid<double> reflectivity(nz, nx);
    reflectivity.values[30 * nx + 40] = 1.0;
    const Grid<double> velocity(nz, nx, v);
    // The exact padded width (140) and one with 7 more traces beyond the right padding, as
    // lateral_fft = smooth adds them.
    for (uint32_t extra : {0u, 7u}) {
        const WaveGeometry geometry{dx, dz, dt, 30, extra};
        Grid<double> stack = model_exploding_reflector(reflectivity, velocity, geometry, uint32_t(nt));
        // Picked on the wavelet-shaped traces, away from the unpropagated evanescent energy at time
        // zero. (A point source in two dimensions carries a 45 degree phase shift, so the picked peak
        // leads the travel time by a fraction of a sample.)
        convolve_traces(stack, stack_wavelet(20.0, dt));
        for (int offset = -15; offset <= 15; offset += 3) {
            const double h = offset * dx;
            const double t = 2.0 * std::sqrt(h * h + 310.0 * 310.0) / v;
            const std::size_t trace = std::size_t(40 + offset);
            EXPECT_LE(std::fabs(picked_peak(stack, trace, 40, 180) - t / dt), 1.0) << offset << " " << extra;
        }
        // Migrated with the true velocity, the energy collapses back to the diffractor's cell.
        const Grid<double> image = migrate_pspi(stack, velocity, geometry, 3, 20.0);
        ASSERT_EQ(image.rows, nz);
        ASSERT_EQ(image.cols, nx);
        std::size_t best = 0;
        for (std::size_t i = 0; i < image.values.size(); ++i) {
            if (std::fabs(image.values[i]) > std::fabs(image.values[best])) {
                best = i;
            }
        }
        EXPECT_LE(std::labs(long(best / nx) - 30), 1) << "row " << best / nx;
        EXPECT_LE(std::labs(long(best % nx) - 40), 1) << "trace " << best % nx;
        // Focused: ten traces aside, the image is far weaker than at the apex.
        const double apex = std::fabs(image.values[best]);
        for (std::size_t r = 0; r < nz; ++r) {
            EXPECT_LT(std::fabs(image.values[r * nx + 50]), 0.25 * apex) << r;
        }
    }
}

TEST(DepthmigPhysics, FlatEventImagesAtItsDepthRow) {
    // An event at t0 = 0.168 s in 2500 m/s images at the row with (z + 1) DZ nearest to
    // t0 v / 2 = 210 m, row 20 for DZ = 10 m, whatever the padding and reference count.
    Grid<double> reflectivity(40, 24);
    for (std::size_t j = 0; j < 24; ++j) {
        reflectivity.values[20 * 24 + j] = 0.1;
    }
    const Grid<double> velocity(40, 24, 2500.0);
    Grid<double> stack = model_exploding_reflector(reflectivity, velocity, WaveGeometry{10.0, 10.0, 0.004, 0}, 160);
    convolve_traces(stack, stack_wavelet(25.0, 0.004));
    for (int32_t pad : {0, 8}) {
        for (uint32_t extra : {0u, 5u}) {
            for (int32_t nref : {1, 5}) {
                const Grid<double> image = migrate_pspi(
                    stack, velocity, WaveGeometry{10.0, 10.0, 0.004, uint32_t(pad), extra}, uint32_t(nref), 25.0);
                ASSERT_EQ(image.cols, 24u);
                EXPECT_EQ(peak_row(image, 12), 20u) << pad << " " << extra << " " << nref;
            }
        }
    }
}

TEST(DepthmigPhysics, LateralVelocityChangeStillImagesEachSideAtItsDepth) {
    // Left half 2000 m/s, right half 3000 m/s; a flat reflector at row 15 is imaged at row 15 on
    // both sides when the migration velocity is the modelling velocity.
    const uint32_t nz = 30, nx = 40;
    Grid<double> velocity(nz, nx);
    Grid<double> reflectivity(nz, nx);
    for (std::size_t r = 0; r < nz; ++r) {
        for (std::size_t c = 0; c < nx; ++c) {
            velocity.values[r * nx + c] = c < nx / 2 ? 2000.0 : 3000.0;
        }
    }
    for (std::size_t c = 0; c < nx; ++c) {
        reflectivity.values[15 * nx + c] = 0.1;
    }
    Grid<double> stack = model_exploding_reflector(reflectivity, velocity, WaveGeometry{10.0, 10.0, 0.002, 10}, 256);
    convolve_traces(stack, stack_wavelet(25.0, 0.002));
    const Grid<double> image = migrate_pspi(stack, velocity, WaveGeometry{10.0, 10.0, 0.002, 10}, 5, 25.0);
    EXPECT_EQ(peak_row(image, 5), 15u);
    EXPECT_EQ(peak_row(image, 34), 15u);
}

// A 2500 to 4000 m/s lateral gradient with a flat reflector at row iz.
struct GradientModel {
    Grid<double> velocity;
    Grid<double> reflectivity;
};

GradientModel lateral_gradient(uint32_t nz, uint32_t nx, std::size_t iz) {
    GradientModel m{Grid<double>(nz, nx), Grid<double>(nz, nx)};
    for (std::size_t r = 0; r < nz; ++r) {
        for (std::size_t c = 0; c < nx; ++c) {
            m.velocity.values[r * nx + c] = 2500.0 + 1500.0 * double(c) / double(nx - 1);
        }
    }
    for (std::size_t c = 0; c < nx; ++c) {
        m.reflectivity.values[iz * nx + c] = 0.2;
    }
    return m;
}

// Share of the image energy within rows iz - 8 .. iz + 8.
double energy_share_near(const Grid<double>& image, std::size_t iz) {
    double near = 0.0, all = 0.0;
    for (std::size_t r = 0; r < image.rows; ++r) {
        for (std::size_t c = 0; c < image.cols; ++c) {
            const double e = image.values[r * image.cols + c] * image.values[r * image.cols + c];
            all += e;
            near += (r + 8 >= iz && r <= iz + 8) ? e : 0.0;
        }
    }
    return near / all;
}

TEST(DepthmigPhysics, MoreReferenceVelocitiesNeverLetTheImageEnergyGrow) {
    // Interpolating the reference velocities' continuations of the whole wavefield (no windows, no
    // cone taper), the share fell to 0.04 at 8 reference velocities and 0.0007 at 30, the image
    // energy growing by 10^4 below the reflector.
    const std::size_t iz = 150;
    const GradientModel m = lateral_gradient(240, 160, iz);
    const WaveGeometry geometry{10.0, 10.0, 0.004, 40};
    Grid<double> stack = model_exploding_reflector(m.reflectivity, m.velocity, geometry, 1000);
    convolve_traces(stack, stack_wavelet(20.0, 0.004));
    for (uint32_t n_ref : {2u, 3u, 5u, 8u, 12u, 20u, 30u}) {
        const Grid<double> image = migrate_pspi(stack, m.velocity, geometry, n_ref, 20.0);
        EXPECT_GE(energy_share_near(image, iz), 0.95) << n_ref;
    }
}

TEST(DepthmigPhysics, SplitStepPhaseOfEachReferenceKeepsTheReflectorDepth) {
    // With the split-step phase taken from the interpolated velocity itself (so zero) two reference
    // velocities put the reflector 24 to 79 m too shallow; with each reference's own phase the
    // interior traces image within two depth steps, as with many reference velocities.
    const std::size_t iz = 150;
    const GradientModel m = lateral_gradient(200, 160, iz);
    const WaveGeometry geometry{10.0, 10.0, 0.004, 40};
    Grid<double> stack = model_exploding_reflector(m.reflectivity, m.velocity, geometry, 900, 5);
    convolve_traces(stack, stack_wavelet(20.0, 0.004));
    for (uint32_t n_ref : {2u, 3u, 5u}) {
        const Grid<double> image = migrate_pspi(stack, m.velocity, geometry, n_ref, 20.0);
        for (std::size_t c = 30; c < 130; c += 10) {
            const long row = long(peak_row(image, c, iz - 12, iz + 12));
            EXPECT_LE(std::labs(row - long(iz)), 1) << n_ref << " " << c;
        }
    }
}

TEST(DepthmigPhysics, FaultImagesItsReflectorWithoutArtefacts) {
    // 2500 | 4000 m/s across a vertical fault (smoothed over 2 traces as the driver does), a flat
    // reflector at row 119 below both sides. Interpolating the reference velocities' continuations
    // of the whole wavefield put 21 % of the image energy (n_ref 5, split-step modelling) and 46 %
    // (model_n_ref 5) into a curved artefact above the reflector, more with more references.
    const uint32_t nz = 150, nx = 200;
    const std::size_t iz = 119;
    Grid<double> blocky(nz, nx), reflectivity(nz, nx);
    for (std::size_t r = 0; r < nz; ++r) {
        for (std::size_t c = 0; c < nx; ++c) {
            blocky.values[r * nx + c] = c < nx / 2 ? 2500.0 : 4000.0;
        }
    }
    for (std::size_t c = 0; c < nx; ++c) {
        reflectivity.values[iz * nx + c] = 0.2;
    }
    const Grid<double> velocity = smooth_horizontal(blocky, 2.0);
    const WaveGeometry geometry{10.0, 10.0, 0.004, 50};
    for (uint32_t model_n_ref : {1u, 5u}) {
        Grid<double> stack = model_exploding_reflector(reflectivity, velocity, geometry, 600, model_n_ref);
        convolve_traces(stack, stack_wavelet(20.0, 0.004));
        double previous = 1.0;
        for (uint32_t n_ref : {2u, 5u, 10u}) {
            const Grid<double> image = migrate_pspi(stack, velocity, geometry, n_ref, 20.0);
            const double artefact = 1.0 - energy_share_near(image, iz);
            EXPECT_LT(artefact, 0.05) << model_n_ref << " " << n_ref;
            EXPECT_LT(artefact, previous + 0.005) << "more references made it worse: " << model_n_ref << " " << n_ref;
            previous = artefact;
        }
    }
}

TEST(DepthmigPhysics, EvanescentEnergyOfAShallowDiffractorDecays) {
    // A point at 200 m in 2000 m/s arrives at 0.2 s; evanescent components passed undamped put
    // 1.4 times its diffraction amplitude into the first 30 ms.
    const uint32_t nz = 40, nx = 160;
    Grid<double> reflectivity(nz, nx);
    reflectivity.values[19 * nx + nx / 2] = 1.0;
    for (uint32_t model_n_ref : {1u, 5u}) {
        Grid<double> stack = model_exploding_reflector(reflectivity, Grid<double>(nz, nx, 2000.0),
                                                       WaveGeometry{10.0, 10.0, 0.004, 40}, 400, model_n_ref);
        convolve_traces(stack, stack_wavelet(20.0, 0.004));
        double early = 0.0, late = 0.0;
        for (std::size_t t = 0; t < stack.rows; ++t) {
            for (std::size_t c = 0; c < nx; ++c) {
                const double a = std::fabs(stack.values[t * nx + c]);
                (t * 4 < 30 ? early : late) = std::max(t * 4 < 30 ? early : late, a);
            }
        }
        EXPECT_LT(early, 0.05 * late) << model_n_ref;
    }
}

TEST(DepthmigPhysics, ReferenceVelocitiesOfTheModellingShortenTheLateralErrors) {
    // One reference slowness per row (split step) puts the flat reflector of the gradient up to
    // 17 m too shallow after an exact migration; five reference velocities in the modelling halve it.
    const std::size_t iz = 150;
    const GradientModel m = lateral_gradient(200, 160, iz);
    const WaveGeometry geometry{10.0, 10.0, 0.004, 40};
    double worst[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        Grid<double> stack = model_exploding_reflector(m.reflectivity, m.velocity, geometry, 900, i == 0 ? 1u : 5u);
        convolve_traces(stack, stack_wavelet(20.0, 0.004));
        const Grid<double> image = migrate_pspi(stack, m.velocity, geometry, 12, 20.0);
        for (std::size_t c = 20; c < 140; ++c) {
            const std::size_t row = peak_row(image, c, iz - 12, iz + 12);
            worst[i] = std::max(worst[i], std::fabs(double(row) - double(iz)));
        }
    }
    EXPECT_LT(worst[1], worst[0]);
    EXPECT_LE(worst[1], 1.0);
}

TEST(DepthmigPhysics, SmoothPaddedWidthGivesTheImageOfTheExactOne) {
    // 83 traces and 2 x 40 padding: 163 (a prime) rounds up to 168 = 2^3 x 3 x 7. The extra traces lie
    // beyond the right padding, outside its absorbing taper; the crop is unchanged.
    ASSERT_EQ(smooth_fft_width(163), 168u);
    ASSERT_EQ(smooth_fft_width(973), 980u);
    ASSERT_EQ(smooth_fft_width(900), 900u);
    const uint32_t nz = 60, nx = 83;
    Grid<double> velocity(nz, nx), reflectivity(nz, nx);
    for (std::size_t r = 0; r < nz; ++r) {
        for (std::size_t c = 0; c < nx; ++c) {
            velocity.values[r * nx + c] = 2000.0 + 12.0 * double(r) + 6.0 * double(c);
        }
    }
    for (std::size_t c = 0; c < nx; ++c) {
        reflectivity.values[(20 + c / 4) * nx + c] = 0.2;
    }
    reflectivity.values[45 * nx + 30] = -0.5;
    Grid<double> images[2];
    for (int i = 0; i < 2; ++i) {
        const WaveGeometry geometry{10.0, 10.0, 0.004, 40, i == 0 ? 0u : 5u};
        Grid<double> stack = model_exploding_reflector(reflectivity, velocity, geometry, 300);
        convolve_traces(stack, stack_wavelet(20.0, 0.004));
        images[i] = migrate_pspi(stack, velocity, geometry, 5, 20.0);
    }
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < images[0].values.size(); ++i) {
        ab += images[0].values[i] * images[1].values[i];
        aa += images[0].values[i] * images[0].values[i];
        bb += images[1].values[i] * images[1].values[i];
    }
    EXPECT_GT(ab / std::sqrt(aa * bb), 0.9999);
    EXPECT_EQ(peak_row(images[1], 30, 35, 55), peak_row(images[0], 30, 35, 55));
}

TEST(DepthmigPhysics, EmptyAndDegenerateInputs) {
    // No depth rows: the stack is all zeros, nt rows by nx traces.
    const Grid<double> silent =
        model_exploding_reflector(Grid<double>(0, 5), Grid<double>(0, 5), WaveGeometry{10, 10, 0.004, 3}, 20);
    EXPECT_EQ(silent.rows, 20u);
    EXPECT_EQ(silent.cols, 5u);
    EXPECT_EQ(silent.values, std::vector<double>(100, 0.0));
    // nt = 1 keeps only the zero frequency: the image is zero.
    const Grid<double> one =
        migrate_pspi(Grid<double>(1, 6, 1.0), Grid<double>(8, 6, 2000.0), WaveGeometry{10, 10, 0.004, 2}, 5, 20);
    EXPECT_EQ(one.rows, 8u);
    EXPECT_EQ(one.values, std::vector<double>(48, 0.0));
}

TEST(DepthmigPhysics, NonPositiveVelocitiesStayFinite) {
    Grid<double> velocity(12, 10, 2000.0);
    velocity.values[3 * 10 + 4] = -50.0;
    for (std::size_t c = 0; c < 10; ++c) {
        velocity.values[7 * 10 + c] = 0.0; // a whole row at zero
    }
    Grid<double> stack(64, 10);
    for (std::size_t c = 0; c < 10; ++c) {
        stack.values[20 * 10 + c] = 1.0;
    }
    const Grid<double> image = migrate_pspi(stack, velocity, WaveGeometry{10, 10, 0.004, 3}, 4, 20);
    for (double v : image.values) {
        ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(DepthmigPhysics, VelocitiesNearTheFloatLimitStayFinite) {
    // Five reference velocities over a range near the float limit: 4 (vmax - vmin) overflows, and
    // the list is held at the largest float instead of turning infinite.
    std::vector<float> vref;
    const float huge[3] = {1e38f, 3e38f, 2e38f};
    reference_velocities(huge, 3, 5, vref);
    ASSERT_EQ(vref.size(), 5u);
    EXPECT_EQ(vref.front(), 1e38f);
    for (std::size_t i = 0; i < vref.size(); ++i) {
        EXPECT_TRUE(std::isfinite(vref[i])) << i;
        EXPECT_TRUE(i == 0 || vref[i] >= vref[i - 1]) << i;
    }
    // A range wider than the largest float is spaced in double precision.
    const float wide[2] = {-3e38f, 3e38f};
    reference_velocities(wide, 2, 3, vref);
    EXPECT_EQ(vref, (std::vector<float>{kReferenceVelocityFloor, kReferenceVelocityFloor, 3e38f}));
    // A perturbed velocity row beyond the float range and one near its limit.
    Grid<double> velocity(10, 8, 2500.0);
    for (std::size_t c = 0; c < 8; ++c) {
        velocity.values[2 * 8 + c] = c < 4 ? 1e39 : 3000.0;
        velocity.values[5 * 8 + c] = 3e38 - 1e37 * double(c);
        velocity.values[7 * 8 + c] = c % 2 == 0 ? -1e39 : 1e39; // noise far beyond the velocity
    }
    Grid<double> stack(64, 8);
    for (std::size_t c = 0; c < 8; ++c) {
        stack.values[30 * 8 + c] = 1.0;
    }
    for (double v : migrate_pspi(stack, velocity, WaveGeometry{10, 10, 0.004, 3}, 5, 20).values) {
        ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(DepthmigPhysics, ReferenceVelocitiesAndFrequencyBand) {
    std::vector<float> vref;
    const float row[5] = {3000, 2000, 2500, 2000, 4000};
    reference_velocities(row, 5, 5, vref);
    EXPECT_EQ(vref, (std::vector<float>{2000, 2500, 3000, 3500, 4000}));
    for (int32_t nref : {1, 0, -3}) {
        reference_velocities(row, 5, nref, vref);
        EXPECT_EQ(vref, std::vector<float>{2000}) << nref;
    }
    const float flat[3] = {1800, 1800, 1800};
    reference_velocities(flat, 3, 5, vref);
    EXPECT_EQ(vref, std::vector<float>{1800});
    const float negative[3] = {-10, -10, -10};
    reference_velocities(negative, 3, 5, vref);
    EXPECT_EQ(vref, std::vector<float>{kReferenceVelocityFloor});
    // nt = 1000, DT = 4 ms: df = 0.25 Hz, nspec = 501; f0 = 25 keeps up to 87.5 Hz, 351 rows.
    const FrequencyAxes axes = frequency_axes(1000, 0.004, 501);
    EXPECT_EQ(migrated_frequency_count(axes.f, 25.0), 351u);
    EXPECT_EQ(migrated_frequency_count(axes.f, 0.5), 15u); // 3.5 Hz at least
    EXPECT_EQ(migrated_frequency_count(axes.f, 1000.0), 501u);
    EXPECT_EQ(migrated_frequency_count(std::vector<float>{0.0f}, 25.0), 1u);
    uint32_t bits = 0;
    std::memcpy(&bits, &kMaxPropagationSine, sizeof bits);
    EXPECT_EQ(bits, 0x3F7FF605u);
}

TEST(DepthmigPhysics, ThreadCountAndRepeatedRuns) {
    // A dipping reflector over a velocity that varies in both directions.
    const uint32_t nz = 20, nx = 30;
    Grid<double> velocity(nz, nx);
    Grid<double> reflectivity(nz, nx);
    for (std::size_t r = 0; r < nz; ++r) {
        for (std::size_t c = 0; c < nx; ++c) {
            velocity.values[r * nx + c] = 1800.0 + 40.0 * double(r) + 10.0 * double(c);
        }
    }
    for (std::size_t c = 0; c < nx; ++c) {
        reflectivity.values[(5 + c / 3) * nx + c] = 0.1;
    }
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const Grid<double> one = model_exploding_reflector(reflectivity, velocity, WaveGeometry{10, 10, 0.004, 6}, 96);
    omp_set_num_threads(3);
    const Grid<double> three = model_exploding_reflector(reflectivity, velocity, WaveGeometry{10, 10, 0.004, 6}, 96);
    // Every frequency row is continued on its own: the section does not depend on the threads.
    EXPECT_EQ(one.values, three.values);
    // The image sums the frequency rows in fixed blocks and the blocks in block order, whichever
    // thread ran them: one thread, three threads and a repeated run give the same bytes.
    const Grid<double> image_three = migrate_pspi(three, velocity, WaveGeometry{10, 10, 0.004, 6}, 4, 20);
    omp_set_num_threads(1);
    const Grid<double> image_one = migrate_pspi(three, velocity, WaveGeometry{10, 10, 0.004, 6}, 4, 20);
    omp_set_num_threads(3);
    EXPECT_EQ(image_one.values, image_three.values);
    EXPECT_EQ(image_three.values, migrate_pspi(three, velocity, WaveGeometry{10, 10, 0.004, 6}, 4, 20).values);
    omp_set_num_threads(threads);
}
