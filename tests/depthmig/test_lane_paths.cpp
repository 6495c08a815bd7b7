// The group kernels of every instruction set the machine runs: each lateral algorithm against a
// double-precision DFT, the same bytes on every path, the phase shifts against their formulas, and
// the same modelled stack and migrated image on every path and thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include <omp.h>

#include "depthmig/lane_kernels.h"
#include "depthmig/modelling.h"
#include "depthmig/pspi.h"

using namespace tessik;

namespace {

// Checks the lane-group kernels by running identical input through each instruction-set path the
// machine offers. Transforms are compared with a direct double-precision sum, and phase shifts
// with formulas evaluated beside them. Whole modelling and migration runs are compared with the
// first run of the same case, so they test agreement rather than correctness. Kernel path,
// algorithm override and OpenMP thread count are process-wide settings, so a test that changes one
// puts it back at its end. The paths are listed from narrowest to widest, and the last test
// depends on that order.
constexpr LanePath kPaths[] = {LanePath::sse2, LanePath::avx2, LanePath::avx512};
// The transform test forces each of these on every length, whatever the length rule would pick, so
// each must handle large primes and smooth lengths alike.
constexpr LateralAlgorithm kAlgorithms[] = {LateralAlgorithm::mixed_radix, LateralAlgorithm::bluestein,
                                            LateralAlgorithm::library_choice, LateralAlgorithm::prime_factor_rader};

// Keeps the order of kPaths, so the last element is the widest path this machine can run.
std::vector<LanePath> available_paths() {
    std::vector<LanePath> paths;
    for (LanePath p : kPaths) {
        if (lane_path_available(p)) {
            paths.push_back(p);
        }
    }
    return paths;
}

// kMaxLanes rows of n random complex values, row-major, real part first.
std::vector<float> random_rows(std::size_t n, unsigned seed) {
    // Row r starts at float 2 * n * r; the factor 2 holds the real and imaginary part of each
    // value.
    std::vector<float> rows(2 * kMaxLanes * n);
    std::mt19937 engine(seed);
    for (float& v : rows) {
        // The remainder 0..20000 maps to -1..1 in steps of 1e-4. Raw mt19937 words are fixed by
        // the C++ standard, whereas the standard distributions may differ between libraries.
        v = float(engine() % 20001) * 1e-4f - 1.0f;
    }
    return rows;
}

// The DFT of one row in double precision: sign -1 forward, +1 backward (scaled by 1 / n).
std::vector<std::complex<double>> plain_dft(const float* row, std::size_t n, bool forward) {
    // A direct sum costs n * n steps per row but shares no code with the kernels, so an error in
    // them cannot hide in the reference.
    std::vector<std::complex<double>> out(n);
    const double sign = forward ? -1.0 : 1.0;
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            // The angle's index reduced modulo n keeps the double-precision phase exact enough.
            const double angle = sign * 2.0 * M_PI * double((j * k) % n) / double(n);
            sum += std::complex<double>(row[2 * j], row[2 * j + 1]) * std::polar(1.0, angle);
        }
        out[k] = forward ? sum : sum / double(n);
    }
    return out;
}

// All kMaxLanes rows transformed on a path, group by group; returns the rows.
std::vector<float> transform_on_path(const LaneKernels& k, LateralAlgorithm algorithm, const std::vector<float>& rows,
                                     std::size_t n, bool forward) {
    // The plan is built for this kernel set and its lane count, so it cannot be shared between
    // paths.
    const LateralPlan plan(k, n, algorithm);
    AlignedFloats group(2 * k.lanes * n);
    AlignedFloats work(plan.work_floats());
    std::vector<float> out(rows.size());
    // kMaxLanes must be a multiple of k.lanes: the last group is gathered in full too, and a
    // remainder would reach past the final row.
    for (std::size_t first = 0; first < kMaxLanes; first += k.lanes) {
        gather_group(rows.data(), n, first, k.lanes, k.lanes, group.data());
        // The transform leaves its result in group, from which the next call scatters it; work is
        // scratch space.
        k.transform(plan.plan, group.data(), work.data(), forward);
        scatter_group(group.data(), k.lanes, first, k.lanes, n, out.data());
    }
    return out;
}

} // namespace

TEST(DepthmigLanePaths, EveryAlgorithmAndPathMatchesThePlainTransform) {
    // Large prime factors (973 = 7 x 139, 278 = 2 x 139, the primes 1009 and 1013) and smooth lengths.
    const std::size_t lengths[] = {973, 1009, 278, 1013, 900, 960, 1024};
    for (std::size_t n : lengths) {
        // Seeding with the length gives all algorithms and paths the same rows, which the exact
        // comparison between paths needs.
        const std::vector<float> rows = random_rows(n, unsigned(n));
        for (bool forward : {true, false}) {
            std::vector<std::vector<std::complex<double>>> exact;
            // A stride of 5 varies the place inside a group: rows 0, 5 and 10 are at places 0, 1
            // and 2 of groups of four. The comparison loop below must use the same stride, because
            // e indexes this list.
            for (std::size_t r = 0; r < kMaxLanes; r += 5) {
                exact.push_back(plain_dft(rows.data() + 2 * n * r, n, forward));
            }
            for (LateralAlgorithm algorithm : kAlgorithms) {
                // Reset for each algorithm and direction: paths must agree exactly with one
                // another, while different algorithms may round differently.
                std::vector<float> first_path;
                for (LanePath path : available_paths()) {
                    const std::vector<float> got = transform_on_path(lane_kernels(path), algorithm, rows, n, forward);
                    // Both sums run over all sampled rows, so the bound applies to the relative
                    // root-mean-square error and not to single values.
                    double diff = 0.0;
                    double norm = 0.0;
                    for (std::size_t r = 0, e = 0; r < kMaxLanes; r += 5, ++e) {
                        for (std::size_t j = 0; j < n; ++j) {
                            const std::complex<double> v(got[2 * (n * r + j)], got[2 * (n * r + j) + 1]);
                            diff += std::norm(v - exact[e][j]);
                            norm += std::norm(exact[e][j]);
                        }
                    }
                    // Float rounding over log2(n) passes (or Bluestein's three transforms): about
                    // 1e-7 to 5e-7; a wrong twiddle or lane mix-up gives errors near 1.
                    EXPECT_LT(std::sqrt(diff / norm), 1e-6)
                        << n << " " << int(algorithm) << " " << lane_kernels(path).name << " " << forward;
                    if (first_path.empty()) {
                        first_path = got;
                    } else {
                        EXPECT_EQ(got, first_path) << "bytes differ on " << lane_kernels(path).name << " at " << n;
                    }
                }
            }
        }
    }
}

TEST(DepthmigLanePaths, RuleTakesMixedRadixForSmoothLengthsAndBluesteinForLargePrimes) {
    // All are products of 2, 3, 5 and 7, for example 945 = 3^3 x 5 x 7 and 49 = 7^2.
    for (std::size_t n : {2u, 30u, 49u, 900u, 945u, 1000u, 1024u}) {
        EXPECT_EQ(lateral_algorithm(n), LateralAlgorithm::mixed_radix) << n;
    }
    for (std::size_t n : {1009u, 1013u, 2003u}) {
        EXPECT_EQ(lateral_algorithm(n), LateralAlgorithm::bluestein) << n;
    }
    // With false, the given algorithm replaces the rule for chosen_lateral_algorithm, even at the
    // smooth length 900. The setting outlasts the call, so passing true afterwards restores the
    // rule for later tests.
    override_lateral_algorithm(false, LateralAlgorithm::bluestein);
    EXPECT_EQ(chosen_lateral_algorithm(900), LateralAlgorithm::bluestein);
    override_lateral_algorithm(true);
    EXPECT_EQ(chosen_lateral_algorithm(900), LateralAlgorithm::mixed_radix);
}

TEST(DepthmigLanePaths, PhaseShiftsFollowTheirFormulasOnEveryPath) {
    const std::size_t n = 64;
    std::vector<float> kx(n), kx2(n);
    for (std::size_t j = 0; j < n; ++j) {
        // Runs from -0.32 to 0.31 and is exactly 0 at j = 32, so most lanes meet both propagating
        // and evanescent components.
        kx[j] = (float(j) - 32.0f) * 0.01f;
        kx2[j] = kx[j] * kx[j];
    }
    for (LanePath path : available_paths()) {
        const LaneKernels& k = lane_kernels(path);
        const std::size_t L = k.lanes;
        AlignedFloats in(2 * L * n), out(2 * L * n), up(2 * L * n), scratch(4 * L * n);
        std::mt19937 engine(11);
        for (std::size_t i = 0; i < 2 * L * n; ++i) {
            in.data()[i] = float(engine() % 2000) * 1e-3f - 1.0f;
        }
        // shift_upwards overwrites its input, so it gets a copy; in must stay unchanged because
        // the expected values are computed from it.
        std::copy(in.data(), in.data() + 2 * L * n, up.data());
        std::vector<float> k2(L), ik(L);
        for (std::size_t l = 0; l < L; ++l) {
            // Lane 5, for example, gets 0.1 + 0.02 = 0.12, so a kernel that mixes up lanes gives
            // wrong phases.
            const float kl = float(l % 4) * 0.1f + float(l / 4) * 0.02f; // lane 0: zero frequency
            k2[l] = kl * kl;
            // The floor avoids dividing by zero in lane 0. There k2 is 0, so kz2 is never positive
            // and the downward result must be zero at every j.
            ik[l] = 1.0f / (kl == 0.0f ? 1e-12f : kl);
        }
        const float dz = 15.0f;
        const float taper = 0.866025404f; // the cone's weight falls from 60 degrees
        k.shift_propagating(in.data(), out.data(), kx.data(), kx2.data(), k2.data(), ik.data(), 0.99984771f, taper, dz,
                            scratch.data(), n);
        k.shift_upwards(up.data(), kx2.data(), k2.data(), dz, scratch.data(), n);
        const float* f = in.data();
        for (std::size_t j = 0; j < n; ++j) {
            for (std::size_t l = 0; l < L; ++l) {
                // Each position j holds L real parts followed by L imaginary parts. With L = 4, j
                // = 3 and l = 2, the real part is at 26 and the imaginary part at 30.
                const std::complex<double> x(f[2 * L * j + l], f[2 * L * j + L + l]);
                const double kz2 = double(k2[l]) - double(kx2[j]);
                const double sine = std::fabs(double(ik[l]) * kx[j]);
                const bool pass = kz2 > 0.0 && sine <= 0.99984771;
                // The weight is 1 up to the taper sine and falls smoothly to 0 at the cutoff;
                // halfway, t = 0.5 gives 1 - 0.25 x 2 = 0.5.
                const double t = std::clamp((sine - taper) / (0.99984771 - taper), 0.0, 1.0);
                const double weight = 1.0 - t * t * (3.0 - 2.0 * t);
                const std::complex<double> down =
                    pass ? weight * x * std::exp(std::complex<double>(0.0, std::sqrt(kz2) * dz))
                         : std::complex<double>(0.0);
                EXPECT_NEAR(out.data()[2 * L * j + l], down.real(), 2e-5) << k.name << " " << j << " " << l;
                EXPECT_NEAR(out.data()[2 * L * j + L + l], down.imag(), 2e-5) << k.name << " " << j << " " << l;
                // Upwards: a phase where the component propagates, a decay e^(-|kz| dz) where it is evanescent.
                const std::complex<double> rise = kz2 > 0.0
                                                      ? x * std::exp(std::complex<double>(0.0, -std::sqrt(kz2) * dz))
                                                      : x * std::exp(-std::sqrt(-kz2) * dz);
                EXPECT_NEAR(up.data()[2 * L * j + l], rise.real(), 2e-5) << k.name << " " << j << " " << l;
                EXPECT_NEAR(up.data()[2 * L * j + L + l], rise.imag(), 2e-5) << k.name << " " << j << " " << l;
            }
        }
    }
}

TEST(DepthmigLanePaths, SameStackAndImageBytesOnEveryPathAndThreadCount) {
    // 37 frequency rows migrated (three blocks, the last one partly filled) over 139 + 2 x 2 = 143 =
    // 11 x 13 padded traces, and 131 + 2 x 3 = 137 (a prime, Bluestein) for the second case.
    const struct { std::size_t nx, pad; } cases[] = {{139, 2}, {131, 3}};
    const int threads = omp_get_max_threads();
    for (const auto& c : cases) {
        const std::size_t nz = 30;
        Grid<double> reflectivity(uint32_t(nz), uint32_t(c.nx));
        Grid<double> velocity(uint32_t(nz), uint32_t(c.nx));
        for (std::size_t z = 0; z < nz; ++z) {
            for (std::size_t x = 0; x < c.nx; ++x) {
                velocity.values[z * c.nx + x] = 1800.0 + 20.0 * double(z) + (x > c.nx / 2 ? 400.0 : 0.0);
            }
            // One reflecting cell per row, moving 7 traces each time and wrapping: with 139
            // traces, row 19 is at 133 and row 20 at 1.
            reflectivity.values[z * c.nx + (z * 7) % c.nx] = 0.3;
        }
        const WaveGeometry g{10.0, 10.0, 0.004, uint32_t(c.pad)};
        Grid<double> first_stack;
        Grid<double> first_image;
        for (LanePath path : available_paths()) {
            ASSERT_TRUE(select_lane_path(path));
            for (int team : {1, 3}) {
                omp_set_num_threads(team);
                const Grid<double> stack = model_exploding_reflector(reflectivity, velocity, g, 128);
                const Grid<double> image = migrate_pspi(stack, velocity, g, 4, 18.0);
                // The first path with one thread supplies the reference for this case; every later
                // combination must equal it exactly.
                if (first_stack.empty()) {
                    first_stack = stack;
                    first_image = image;
                    continue;
                }
                EXPECT_EQ(stack.values, first_stack.values) << lane_kernels(path).name << " " << team;
                EXPECT_EQ(image.values, first_image.values) << lane_kernels(path).name << " " << team;
            }
        }
        // Equal images would also pass if they were all zero, so the reference must carry some
        // energy.
        double energy = 0.0;
        for (double v : first_image.values) {
            energy += v * v;
        }
        EXPECT_GT(energy, 0.0);
    }
    omp_set_num_threads(threads);
    select_widest_lane_path();
}

TEST(DepthmigLanePaths, WidestAvailablePathIsTheDefault) {
    select_widest_lane_path();
    LanePath widest = LanePath::sse2;
    for (LanePath p : available_paths()) {
        // The last assignment wins, which is the widest path because available_paths keeps the
        // narrow-to-wide order.
        widest = p;
    }
    EXPECT_EQ(active_lane_kernels().path, widest);
    // Ties the enumerator values to the lane counts: values 0, 1 and 2 would mean 4, 8 and 16
    // lanes.
    EXPECT_EQ(active_lane_kernels().lanes, std::size_t(4) << int(widest));
}
