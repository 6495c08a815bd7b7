// PSPI downward continuation. Every operation of a depth step works along one frequency row and
// the rows meet only in the image, so the frequency rows are split into fixed blocks of 16, and each
// block is carried through all depth steps with its own image. Within a block, as many rows as the
// vector unit holds go side by side (one transform serves them all, each row getting the numbers
// of its own transform) through the windowed share, forward transform, phase shift, backward
// transform and split-step phase of each reference velocity, their sum and the edge absorption
// while they stay in the cache; no
// thread waits for another until the end. The image row of a depth is the sum of the block images
// in block order, so the image has the same bytes on every path and thread count.
#include "depthmig/pspi.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "depthmig/lane_kernels.h"
#include "depthmig/padding.h"
#include "depthmig/transforms.h"

namespace tessik {

namespace {

float half_velocity_slowness(float v) { return 1.0f / std::max(0.5f * v, 0.001f); }

// Frequency rows of one block: its image sums them in row order, on every path and thread count.
constexpr std::size_t kBlockRows = kMaxLanes;

void taper_bottom(Grid<float>& image) {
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
    } else if (std::isfinite(vmax - vmin)) {
        for (int32_t i = 0; i < nref; ++i) {
            vref.push_back(vmin + float(i) * (vmax - vmin) / float(nref - 1));
        }
    } else {
        // A range wider than the largest float: the same steps in double precision.
        const double span = double(vmax) - double(vmin);
        for (int32_t i = 0; i < nref; ++i) {
            vref.push_back(float(double(vmin) + double(i) * span / double(nref - 1)));
        }
    }
    // Within the floor and the largest float: a velocity range near the float limit would otherwise
    // give an infinite reference velocity and weights that are not numbers.
    for (float& v : vref) {
        v = std::min(std::max(v, kReferenceVelocityFloor), std::numeric_limits<float>::max());
    }
}

void window_velocities(const float* row, std::size_t nxp, std::size_t radius, std::vector<float>& out) {
    out.resize(nxp);
    const long r = long(radius);
    for (std::size_t j = 0; j < nxp; ++j) {
        double sum = 0.0;
        double weights = 0.0;
        for (long d = -r; d <= r; ++d) {
            const long c = std::clamp(long(j) + d, 0L, long(nxp) - 1);
            const double weight = double(r + 1 - std::labs(d));
            sum += weight * double(row[c]);
            weights += weight;
        }
        out[j] = float(sum / weights);
    }
}

void keep_supported_references(const std::vector<float>& sorted, std::size_t min_traces, std::vector<float>& vref) {
    if (vref.size() < 3 || min_traces == 0) {
        return;
    }
    // Traces with velocities strictly between a and b.
    const auto between = [&sorted](float a, float b) {
        return std::size_t(std::lower_bound(sorted.begin(), sorted.end(), b) -
                           std::upper_bound(sorted.begin(), sorted.end(), a));
    };
    std::size_t kept = 1;
    for (std::size_t m = 1; m + 1 < vref.size(); ++m) {
        if (between(vref[kept - 1], vref[m + 1]) >= min_traces) {
            vref[kept++] = vref[m];
        }
    }
    vref[kept++] = vref.back();
    vref.resize(kept);
}

PspiDepthRow pspi_depth_row(const PspiTables& t, std::size_t z) {
    const std::size_t o = z * t.nxp;
    return {t.vref.data() + z * t.nref, t.count[z], t.s.data() + o, t.idx.data() + o, t.r0.data() + o, t.r1.data() + o};
}

PspiTables build_pspi_tables(const Grid<float>& velocity, uint32_t n_ref) {
    PspiTables t;
    const std::size_t nz = velocity.rows;
    const std::size_t nxp = velocity.cols;
    t.nxp = nxp;
    t.nref = n_ref;
    t.vref.assign(nz * t.nref, 0.0f);
    t.count.assign(nz, 1);
    t.s.assign(nz * nxp, 0.0f);
    t.idx.assign(nz * nxp, 0);
    t.r0.assign(nz * nxp, 1.0f);
    t.r1.assign(nz * nxp, 0.0f);
#pragma omp parallel
    {
        std::vector<float> vref;
        vref.reserve(t.nref);
        std::vector<float> smooth;
        std::vector<float> sorted;
#pragma omp for schedule(static)
        for (long zl = 0; zl < long(nz); ++zl) {
            const std::size_t z = std::size_t(zl);
            const float* v = velocity.row(z);
            reference_velocities(v, nxp, int32_t(n_ref), vref);
            window_velocities(v, nxp, kWindowSmoothingTraces, smooth);
            sorted = smooth;
            std::sort(sorted.begin(), sorted.end());
            keep_supported_references(sorted, kMinReferenceTraces, vref);
            std::copy(vref.begin(), vref.end(), t.vref.begin() + long(z * t.nref));
            t.count[z] = uint32_t(vref.size());
            const long count = long(vref.size());
            for (std::size_t j = 0; j < nxp; ++j) {
                const std::size_t o = z * nxp + j;
                t.s[o] = half_velocity_slowness(v[j]);
                if (count == 1) {
                    continue;
                }
                const float vs = smooth[j];
                const long upper = long(std::upper_bound(vref.begin(), vref.end(), vs) - vref.begin());
                const long i = std::clamp(upper - 1, 0L, count - 2);
                const float vlo = vref[std::size_t(i)];
                const float vhi = vref[std::size_t(i) + 1];
                const float u = vhi == vlo ? 0.0f : (vs - vlo) / (vhi - vlo);
                t.idx[o] = int32_t(i);
                // The weights split the wavefield between the two: within 0 .. 1 (a trace at the
                // row maximum may round to slightly above 1).
                const float weight = std::clamp(u, 0.0f, 1.0f);
                t.r0[o] = std::cos(weight * 1.57079633f);
                t.r1[o] = std::sin(weight * 1.57079633f);
            }
        }
    }
    return t;
}

std::size_t migrated_frequency_count(const std::vector<float>& f, double f0) {
    const float fmax = float(std::max(f0, 1.0) * 3.5);
    std::size_t nfreq = 1;
    while (nfreq < f.size() && f[nfreq] <= fmax) {
        ++nfreq;
    }
    return std::min(nfreq, f.size());
}

Grid<double> migrate_pspi(const Grid<double>& stack, const Grid<double>& velocity, const WaveGeometry& geometry,
                          uint32_t n_ref, double f0) {
    const double DX = geometry.DX;
    const double DT = geometry.DT;
    const double DZ = geometry.DZ;
    const std::size_t nt = stack.rows;
    const std::size_t nx = stack.cols;
    const std::size_t nz = velocity.rows;
    const std::size_t pad = geometry.pad_x;
    const std::size_t nxp = nx + 2 * pad + geometry.extra_x;
    Grid<double> migrated{uint32_t(nz), uint32_t(nx)};
    if (nt == 0 || nxp == 0 || nz == 0) {
        return migrated;
    }
    const Grid<float> padded_stack = pad_with_zeros(stack, pad, geometry.extra_x);
    const Grid<float> padded_velocity = pad_repeat_edges(velocity, nx, pad, geometry.extra_x);
    const std::vector<float> taper = lateral_taper(pad);
    FrequencyAxes axes;
    Grid<ComplexF> P = time_spectrum(padded_stack, DT, axes);
    const std::size_t nfreq = migrated_frequency_count(axes.f, f0);
    const Wavenumbers k = lateral_wavenumbers(nxp, DX);
    const std::size_t blocks = (nfreq + kBlockRows - 1) / kBlockRows;
    const PspiTables tables = build_pspi_tables(padded_velocity, n_ref);
    // Each block's image: nz rows of nxp.
    std::vector<float> block_images(blocks * nz * nxp, 0.0f);
    const LaneKernels& kernels = active_lane_kernels();
    const std::size_t lanes = kernels.lanes;
    const LateralPlan plan(kernels, nxp, chosen_lateral_algorithm(nxp));
    const PspiGroupInputs in{nxp,       k.kx.data(),         k.kx2.data(),   taper.data(), pad,
                             float(DZ), kMaxPropagationSine, kConeTaperSine, plan.plan,    nxp - geometry.extra_x};
    const std::size_t scratch_floats = 4 * lanes * nxp + plan.work_floats();
    const float* spectrum = reinterpret_cast<const float*>(P.values.data());
#pragma omp parallel
    {
        AlignedFloats group(2 * lanes * nxp);
        AlignedFloats reference(2 * 2 * lanes * nxp); // the sum and one part (several references)
        AlignedFloats scratch(scratch_floats);
#pragma omp for schedule(dynamic, 1)
        for (long bl = 0; bl < long(blocks); ++bl) {
            const std::size_t b = std::size_t(bl);
            const std::size_t last = std::min(nfreq, (b + 1) * kBlockRows);
            float* own = block_images.data() + b * nz * nxp;
            // The block's groups one after the other, each through all depth steps while it stays
            // in the cache; each image row gains the block's rows in order.
            for (std::size_t first = b * kBlockRows; first < last; first += lanes) {
                const std::size_t count = std::min(lanes, last - first);
                float w[kMaxLanes] = {};
                std::copy(axes.w.begin() + long(first), axes.w.begin() + long(first + count), w);
                gather_group(spectrum, nxp, first, count, lanes, group.data());
                for (std::size_t z = 0; z < nz; ++z) {
                    kernels.migrate_group(in, pspi_depth_row(tables, z), w, count, group.data(), reference.data(),
                                          scratch.data(), own + z * nxp);
                }
            }
        }
    }
    Grid<float> image{uint32_t(nz), uint32_t(nxp)};
    const float scale = (1.0f / float(nt)) * 2.0f;
#pragma omp parallel for schedule(static)
    for (long zl = 0; zl < long(nz); ++zl) {
        const std::size_t z = std::size_t(zl);
        float* row = image.row(z);
        for (std::size_t j = 0; j < nxp; ++j) {
            float sum = 0.0f;
            for (std::size_t b = 0; b < blocks; ++b) {
                sum += block_images[(b * nz + z) * nxp + j];
            }
            row[j] = sum * scale;
        }
    }
    taper_bottom(image);
    crop_pads(migrated, image, nz, nx, pad);
    return migrated;
}

} // namespace tessik
