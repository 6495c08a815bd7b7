// PSPI downward continuation. Every operation of a depth step works along one frequency row and
// the rows meet only in the image, so the frequency rows are split into one block per thread as a
// static schedule would split them, and each block is carried through all depth steps with its
// own image. Within a block, four rows at a time go side by side (one transform serves all four
// in the vector unit, each row getting the numbers of its own transform) through one forward
// lateral transform (the same for every reference velocity, so done once), a phase shift and
// backward transform per reference velocity, the interpolation, the residual phase and the edge
// absorption while they stay in the cache; no thread waits for another until the end. The image
// row of a depth is the sum of the block images in block order, as the sum of per-thread rows in
// thread order would be.
#include "depthmig/pspi.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <omp.h>

#include "depthmig/padding.h"
#include "depthmig/phase.h"
#include "depthmig/transforms.h"

namespace {

// Per-trace interpolation data of every depth step, computed before the continuation.
struct DepthTables {
    std::size_t nxp = 0;
    std::size_t nref = 0;
    std::vector<float> vref;      // nz x nref reference velocities, ascending
    std::vector<uint32_t> count;  // reference velocities used at each depth
    std::vector<float> s;         // nz x nxp local slowness of the half velocity
    std::vector<float> q;         // nz x nxp reference slowness used at the trace
    std::vector<int32_t> idx;     // nz x nxp lower bracketing reference velocity
    std::vector<float> w0;        // nz x nxp weight of W[idx]
    std::vector<float> w1;        // nz x nxp weight of W[idx + 1]
};

// Per-thread buffers, allocated once per call.
struct StepScratch {
    std::vector<LaneComplex> reference; // nref x nxp lane elements: the reference wavefields of a group
    std::vector<float> angle;           // kLanes x nxp each
    std::vector<float> cosv;
    std::vector<float> sinv;
    std::vector<float> keep;            // 1 where the component propagates, else 0
    StepScratch(std::size_t nref, std::size_t nxp)
        : reference(nref * nxp), angle(kLanes * nxp), cosv(kLanes * nxp), sinv(kLanes * nxp), keep(kLanes * nxp) {}
};

struct PspiSetup {
    const ComplexPlan* plan;
    const Wavenumbers* k;
    const std::vector<float>* w;     // angular frequencies
    const std::vector<float>* taper;
    float dz;
    std::size_t nxp;
};

// The tables of one depth, as pointers into DepthTables.
struct DepthRow {
    const float* vref;
    std::size_t count;
    const float* s;
    const float* q;
    const int32_t* idx;
    const float* w0;
    const float* w1;
};

DepthRow depth_row(const DepthTables& t, std::size_t z) {
    const std::size_t o = z * t.nxp;
    return {t.vref.data() + z * t.nref, t.count[z], t.s.data() + o, t.q.data() + o,
            t.idx.data() + o, t.w0.data() + o, t.w1.data() + o};
}

float half_velocity_slowness(float v) { return 1.0f / std::max(0.5f * v, 0.001f); }

// Reference velocities, slownesses, bracketing indices and weights of every depth row.
DepthTables build_depth_tables(const FloatGrid& velocity, uint32_t n_ref) {
    DepthTables t;
    const std::size_t nz = velocity.rows;
    const std::size_t nxp = velocity.cols;
    t.nxp = nxp;
    t.nref = n_ref;
    t.vref.assign(nz * t.nref, 0.0f);
    t.count.assign(nz, 1);
    t.s.assign(nz * nxp, 0.0f);
    t.q.assign(nz * nxp, 0.0f);
    t.idx.assign(nz * nxp, 0);
    t.w0.assign(nz * nxp, 1.0f);
    t.w1.assign(nz * nxp, 0.0f);
#pragma omp parallel
    {
        std::vector<float> vref;
        vref.reserve(t.nref);
#pragma omp for schedule(static)
        for (long zl = 0; zl < long(nz); ++zl) {
            const std::size_t z = std::size_t(zl);
            const float* v = velocity.row(z);
            reference_velocities(v, nxp, int32_t(n_ref), vref);
            std::copy(vref.begin(), vref.end(), t.vref.begin() + long(z * t.nref));
            t.count[z] = uint32_t(vref.size());
            const long count = long(vref.size());
            for (std::size_t j = 0; j < nxp; ++j) {
                const std::size_t o = z * nxp + j;
                t.s[o] = half_velocity_slowness(v[j]);
                if (count == 1) {
                    t.q[o] = half_velocity_slowness(vref[0]);
                    continue;
                }
                const long upper = long(std::upper_bound(vref.begin(), vref.end(), v[j]) - vref.begin());
                const long i = std::clamp(upper - 1, 0L, count - 2);
                const float vlo = vref[std::size_t(i)];
                const float vhi = vref[std::size_t(i) + 1];
                const float u = vhi == vlo ? 0.0f : (v[j] - vlo) / (vhi - vlo);
                t.idx[o] = int32_t(i);
                t.w0[o] = 1.0f - u;
                t.w1[o] = u;
                t.q[o] = 1.0f / std::max(0.5f * (u * vhi + (1.0f - u) * vlo), 0.001f);
            }
        }
    }
    return t;
}

// Phase shift of one reference velocity for a group of rows (angular frequencies w): W = F e^(i kz DZ)
// where the component propagates (kz^2 > 0 and below 89 degrees), else 0; then the backward
// lateral transform.
void shift_reference(const PspiSetup& setup, const LaneComplex* F, LaneComplex* W, float vref, const float* w,
                     StepScratch& sc) {
    const float sref = 2.0f / vref;
    float k2[kLanes];
    float ik[kLanes];
    for (std::size_t l = 0; l < kLanes; ++l) {
        float k = sref * w[l];
        k2[l] = k * k;
        if (k == 0.0f) {
            k = 1e-12f;
        }
        ik[l] = 1.0f / k;
    }
    const PhaseScratch ps{sc.angle.data(), sc.cosv.data(), sc.sinv.data(), sc.keep.data()};
    lane_shift_propagating(reinterpret_cast<const float*>(F), lane_floats(W), setup.k->kx.data(), setup.k->kx2.data(),
                           k2, ik, kMaxPropagationSine, setup.dz, ps, setup.nxp);
    transform_lanes(*setup.plan, W, Direction::backward);
}

// Continues one group of frequency rows (count of them valid, angular frequencies w) through one
// depth step and adds their real parts, row by row in order, to the image row.
void extrapolate_group(const PspiSetup& setup, LaneComplex* P, const float* w, std::size_t count,
                       const DepthRow& d, StepScratch& sc, float* image) {
    const std::size_t nxp = setup.nxp;
    transform_lanes(*setup.plan, P, Direction::forward);
    for (std::size_t m = 0; m < d.count; ++m) {
        shift_reference(setup, P, sc.reference.data() + m * nxp, d.vref[m], w, sc);
    }
    const LaneComplex* W = sc.reference.data();
    if (d.count == 1) {
        std::copy(W, W + nxp, P);
    } else {
        float* out = lane_floats(P);
        const float* ref = reinterpret_cast<const float*>(W);
        for (std::size_t j = 0; j < nxp; ++j) {
            const float* lo = ref + 2 * kLanes * (std::size_t(d.idx[j]) * nxp + j);
            const float* hi = lo + 2 * kLanes * nxp;
            const float w0 = d.w0[j];
            const float w1 = d.w1[j];
            for (std::size_t e = 0; e < 2 * kLanes; ++e) {
                out[2 * kLanes * j + e] = w0 * lo[e] + w1 * hi[e];
            }
        }
    }
    float a[kLanes];
    for (std::size_t l = 0; l < kLanes; ++l) {
        a[l] = setup.dz * w[l];
    }
    for (std::size_t j = 0; j < nxp; ++j) {
        const float ds = d.s[j] - d.q[j];
        for (std::size_t l = 0; l < kLanes; ++l) {
            sc.angle[kLanes * j + l] = a[l] * ds;
        }
    }
    const PhaseScratch ps{sc.angle.data(), sc.cosv.data(), sc.sinv.data(), sc.keep.data()};
    lane_rotate_by_angles(lane_floats(P), sc.angle.data(), ps, nxp);
    const std::vector<float>& g = *setup.taper;
    for (std::size_t i = 0; i < g.size(); ++i) {
        P[i] *= g[i];
        P[nxp - 1 - i] *= g[i];
    }
    const float* field = lane_floats(P);
    for (std::size_t j = 0; j < nxp; ++j) {
        float sum = image[j];
        for (std::size_t l = 0; l < count; ++l) {
            sum += field[2 * kLanes * j + l];
        }
        image[j] = sum;
    }
}

// One depth step of a block's groups of frequency rows, imaged into image (one row of nxp).
void extrapolate_step(const PspiSetup& setup, std::vector<LaneComplex>& groups, std::size_t first, std::size_t last,
                      const DepthRow& d, StepScratch& sc, float* image) {
    const std::size_t nxp = setup.nxp;
    for (std::size_t g = 0; first + g * kLanes < last; ++g) {
        const std::size_t row = first + g * kLanes;
        const std::size_t count = std::min(kLanes, last - row);
        float w[kLanes] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::copy(setup.w->begin() + long(row), setup.w->begin() + long(row + count), w);
        extrapolate_group(setup, groups.data() + g * nxp, w, count, d, sc, image);
    }
}

// First row of block b when n rows are split into blocks as a static schedule of that many threads
// splits them: the first n % blocks blocks get one row more.
std::size_t block_start(std::size_t b, std::size_t n, std::size_t blocks) {
    const std::size_t q = n / blocks;
    const std::size_t r = n % blocks;
    return b * q + std::min(b, r);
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

std::size_t migrated_frequency_count(const std::vector<float>& f, double f0) {
    const float fmax = float(std::max(f0, 1.0) * 3.5);
    std::size_t nfreq = 1;
    while (nfreq < f.size() && f[nfreq] <= fmax) {
        ++nfreq;
    }
    return std::min(nfreq, f.size());
}

Grid migrate_pspi(const Grid& stack, const Grid& velocity, const WaveGeometry& geometry, uint32_t n_ref, double f0) {
    const double DX = geometry.DX;
    const double DT = geometry.DT;
    const double DZ = geometry.DZ;
    const std::size_t nt = stack.rows;
    const std::size_t nx = stack.cols;
    const std::size_t nz = velocity.rows;
    const std::size_t pad = geometry.pad_x;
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
    const std::size_t nref = n_ref;
    const std::size_t blocks = std::size_t(std::max(omp_get_max_threads(), 1));
    const DepthTables tables = build_depth_tables(padded_velocity, n_ref);
    // Each block's image: nz rows of nxp.
    std::vector<float> block_images(blocks * nz * nxp, 0.0f);
    const ComplexPlan plan(nxp);
    const PspiSetup setup{&plan, &k, &axes.w, &taper, float(DZ), nxp};
#pragma omp parallel
    {
        StepScratch scratch(nref, nxp);
#pragma omp for schedule(dynamic, 1)
        for (long bl = 0; bl < long(blocks); ++bl) {
            const std::size_t b = std::size_t(bl);
            const std::size_t first = block_start(b, nfreq, blocks);
            const std::size_t last = block_start(b + 1, nfreq, blocks);
            float* own = block_images.data() + b * nz * nxp;
            // The block's rows in lane groups, for the whole continuation.
            const std::size_t group_count = (last - first + kLanes - 1) / kLanes;
            std::vector<LaneComplex> groups(group_count * nxp);
            for (std::size_t g = 0; g < group_count; ++g) {
                const std::size_t row = first + g * kLanes;
                gather_lanes(P, row, std::min(kLanes, last - row), groups.data() + g * nxp);
            }
            for (std::size_t z = 0; z < nz && first < last; ++z) {
                extrapolate_step(setup, groups, first, last, depth_row(tables, z), scratch, own + z * nxp);
            }
        }
    }
    FloatGrid image{uint32_t(nz), uint32_t(nxp)};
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
