// PSF imaging: two-dimensional transforms of the zero-padded reflectivity, the survey response per
// reference velocity and dip sector, and the interpolation between the references.
#include "psf/psf_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <omp.h>

#include "pocketfft_hdronly.h"

namespace tessik {

namespace {

using Complex = std::complex<float>;
using RealPlanD = pocketfft::detail::pocketfft_r<float>;
using ComplexPlanD = pocketfft::detail::pocketfft_c<float>;
using PocketComplexD = pocketfft::detail::cmplx<float>;

// Images a reflectivity section by multiplying its zero-padded spectrum with a survey response and
// transforming back. The spectrum is computed once, the parts of the response that do not depend
// on velocity are tabulated once, and a filter is then sampled per reference velocity and dip
// sector; the filtered sections are blended cell by cell with weights from the local velocity and
// the survey line. A flat spectrum sent down the same path gives the kernel itself, from which the
// resolution widths are measured. Spectra store only non-negative lateral wavenumbers, so filters
// have to be real and even. Helpers that also run inside psf_image's parallel loop carry an
// omp_in_parallel() test, which keeps them on the calling thread there.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
// Columns gathered together for the transforms along depth.
constexpr std::size_t kColumnBlock = 8;
// Width of the dip sectors of a survey line, degrees.
constexpr double kSectorWidth = 5.0;

// Signed wavenumber of index i of an n-point transform, in cycles per metre.
double wavenumber(std::size_t i, std::size_t n, double spacing) {
    // Indices past n / 2 stand for negative wavenumbers: with n = 8, index 4 gives 4 and index 5
    // gives -3, before the division by the window length.
    const double k = i <= n / 2 ? double(i) : double(i) - double(n);
    return k / (double(n) * spacing);
}

// Transforms kColumnBlock columns at a time along depth, rows [0, pz) in, rows [0, keep) back.
void transform_columns(const ComplexPlanD& plan, std::vector<Complex>& values, std::size_t pz, std::size_t nkx,
                       bool forward, std::size_t keep) {
    // Rounded up so that a partial last block is covered: 17 columns make 3 blocks, the last one a
    // single column wide.
    const long blocks = long((nkx + kColumnBlock - 1) / kColumnBlock);
#pragma omp parallel if (!omp_in_parallel())
    {
        // A private buffer per thread lays the block's columns end to end, since the plan works on
        // contiguous samples while values is stored by rows. Blocks touch disjoint columns, so
        // threads never write the same element.
        std::vector<Complex> column(kColumnBlock * pz);
#pragma omp for schedule(static)
        for (long b = 0; b < blocks; ++b) {
            const std::size_t j0 = std::size_t(b) * kColumnBlock;
            const std::size_t width = std::min(kColumnBlock, nkx - j0);
            for (std::size_t i = 0; i < pz; ++i) {
                const Complex* row = values.data() + i * nkx + j0;
                for (std::size_t k = 0; k < width; ++k) {
                    column[k * pz + i] = row[k];
                }
            }
            for (std::size_t k = 0; k < width; ++k) {
                // The scale stays 1 in both directions; inverse_rows applies the whole
                // normalisation once.
                plan.exec(reinterpret_cast<PocketComplexD*>(column.data() + k * pz), 1.0f, forward);
            }
            // Rows from keep onwards are not written back and still hold their contents from
            // before the transform, so a caller that passes keep below pz must not read them.
            for (std::size_t i = 0; i < keep; ++i) {
                Complex* row = values.data() + i * nkx + j0;
                for (std::size_t k = 0; k < width; ++k) {
                    row[k] = column[k * pz + i];
                }
            }
        }
    }
}

// Real rows [0, rows) of the inverse transform of values (already transformed along depth),
// their first cols samples, scaled by 1 / (pz px).
Grid<double> inverse_rows(const std::vector<Complex>& values, std::size_t pz, std::size_t px, std::size_t rows,
                          std::size_t cols) {
    const std::size_t nkx = px / 2 + 1;
    const RealPlanD plan(px);
    const float scale = float(1.0 / (double(pz) * double(px)));
    Grid<double> out{uint32_t(rows), uint32_t(cols)};
#pragma omp parallel if (!omp_in_parallel())
    {
        std::vector<float> trace(px);
#pragma omp for schedule(static)
        for (long r = 0; r < long(rows); ++r) {
            const Complex* c = values.data() + std::size_t(r) * nkx;
            // pocketfft's real transforms hold r0, r1, i1, r2, i2, ... (and r(n/2) last for even n).
            trace[0] = c[0].real();
            for (std::size_t m = 1; 2 * m < px; ++m) {
                trace[2 * m - 1] = c[m].real();
                trace[2 * m] = c[m].imag();
            }
            // For even px the last lateral coefficient is purely real and fills the final slot.
            // With px = 6 the loop above sets slots 1 to 4 from coefficients 1 and 2, and slot 5
            // takes coefficient 3.
            if (px % 2 == 0) {
                trace[px - 1] = c[px / 2].real();
            }
            plan.exec(trace.data(), scale, false);
            std::copy(trace.begin(), trace.begin() + long(cols), out.row(std::size_t(r)));
        }
    }
    return out;
}

// Inverse transform of spectrum x filter over the padded grid, rows [0, rows) and columns [0, cols);
// work keeps its capacity from one call to the next.
Grid<double> inverse_filtered(const PaddedSpectrum& s, const std::vector<float>& filter, std::size_t rows,
                              std::size_t cols, std::vector<Complex>& work) {
    // The product goes into work and the spectrum stays untouched, so several threads can filter
    // the same spectrum at once, each with its own work.
    work.resize(s.values.size());
#pragma omp parallel for schedule(static) if (!omp_in_parallel())
    for (long i = 0; i < long(work.size()); ++i) {
        work[std::size_t(i)] = s.values[std::size_t(i)] * filter[std::size_t(i)];
    }
    const ComplexPlanD plan(s.pz);
    // Depth is transformed first, so that the lateral transforms are needed only for the rows that
    // are kept.
    transform_columns(plan, work, s.pz, s.nkx, false, rows);
    return inverse_rows(work, s.pz, s.px, rows, cols);
}

// Padded sizes of a rows x cols grid whose linear convolutions do not wrap round.
void padded_sizes(std::size_t rows, std::size_t cols, std::size_t& pz, std::size_t& px) {
    // Offsets between two samples of an n-sample axis run from -(n - 1) to n - 1, which takes 2n -
    // 1 distinct positions: 5 rows need at least 9. The lower bound of 2 gives a one-column grid
    // an px of 2 instead of 1.
    pz = pocketfft::detail::util::good_size_cmplx(std::max<std::size_t>(2 * rows - 1, 1));
    px = pocketfft::detail::util::good_size_real(std::max<std::size_t>(2 * cols - 1, 2));
}

// The integral of a sector's hat from minus infinity to t, in degrees.
double sector_integral(const DipSector& s, double t) {
    const double a = s.centre - s.width;
    const double b = s.centre + s.width;
    if (t <= a) {
        return 0.0;
    }
    if (t >= b) {
        return s.width;
    }
    // The rising half grows as a parabola, and the falling half is the full area less the part
    // still to come. For centre 0 and width 5, t = 0 gives 25 / 10 = 2.5 and t = 2.5 gives 5 -
    // 6.25 / 10 = 4.375, out of a total of 5.
    if (t <= s.centre) {
        return (t - a) * (t - a) / (2.0 * s.width);
    }
    return s.width - (b - t) * (b - t) / (2.0 * s.width);
}

// Share of a sector's dips (inside -90 to 90 degrees) between low and high.
double lit_share(const DipSector& s, double low, double high) {
    // A sector near the end of the range can reach past 90 degrees. Dividing by the area inside
    // the range, not by the full width, still gives such a sector a share of 1 when all its
    // possible dips are lit.
    const double whole = sector_integral(s, 90.0) - sector_integral(s, -90.0);
    return (sector_integral(s, high) - sector_integral(s, low)) / whole;
}

} // namespace

// The value is 0 at f = 0 and 1 at f = f0; at f = 2 f0, q = 4 gives 4 exp(-3), about 0.2.
double ricker_amplitude(double f, double f0) {
    const double q = (f / f0) * (f / f0);
    return q * std::exp(1.0 - q);
}

// With dip_taper = 0 one of the two early returns applies to every dip, so the division below is
// not reached. With max_dip 45 and a taper of 5, a dip of 47.5 gets 0.5.
double dip_weight(double dip_deg, double max_dip, double dip_taper) {
    const double d = std::fabs(dip_deg);
    if (d <= max_dip) {
        return 1.0;
    }
    if (d >= max_dip + dip_taper) {
        return 0.0;
    }
    return 0.5 * (1.0 + std::cos(kPi * (d - max_dip) / dip_taper));
}

// A wavenumber and its negative belong to the same reflector, so both signs are flipped together:
// (1, 1) becomes (-1, -1) and gives -45 degrees, the same as (-1, -1) given directly.
double wavenumber_dip(double kx, double kz) {
    // The normal that points up has kz <= 0.
    if (kz > 0.0) {
        kx = -kx;
        kz = -kz;
    }
    return std::atan2(kx, -kz) / kDegree;
}

// Evaluates at a single wavenumber the product that wavenumber_grid and sampled_response build for
// a whole grid, so a change to the response has to be made in both places.
double psf_response(double kx, double kz, double v, const PsfParameters& p) {
    const double k = std::sqrt(kx * kx + kz * kz);
    // A zero wavenumber has no direction, and the wavelet's amplitude at zero frequency is 0 in
    // any case.
    if (k == 0.0) {
        return 0.0;
    }
    // At zero incidence, k = 0.02 cycles per metre and v = 2000 m/s give 20 Hz.
    const double f = k * v / (2.0 * std::cos(p.incidence * kDegree));
    return ricker_amplitude(f, p.f0) * dip_weight(wavenumber_dip(kx, kz), p.max_dip, p.dip_taper);
}

// Neighbouring sectors overlap: at width 5 a dip of 47 gets 0.6 from the sector centred on 45 and
// 0.4 from the one on 50. The width must not be 0 here.
double sector_weight(const DipSector& sector, double dip) {
    return std::max(0.0, 1.0 - std::fabs(dip - sector.centre) / sector.width);
}

PaddedSpectrum padded_spectrum(const Grid<double>& grid) {
    PaddedSpectrum s;
    s.rows = grid.rows;
    s.cols = grid.cols;
    padded_sizes(s.rows, s.cols, s.pz, s.px);
    s.nkx = s.px / 2 + 1;
    // Rows past the section stay zero, which is already their lateral spectrum, so the loop below
    // transforms only the section's own rows.
    s.values.assign(s.pz * s.nkx, Complex());
    const RealPlanD row_plan(s.px);
#pragma omp parallel if (!omp_in_parallel())
    {
        std::vector<float> trace(s.px);
#pragma omp for schedule(static)
        for (long r = 0; r < long(s.rows); ++r) {
            // trace still holds the previous row's spectrum, so it is cleared to make the padding
            // zero again.
            std::fill(trace.begin(), trace.end(), 0.0f);
            const double* row = grid.row(std::size_t(r));
            for (std::size_t c = 0; c < s.cols; ++c) {
                trace[c] = float(row[c]);
            }
            row_plan.exec(trace.data(), 1.0f, true);
            Complex* c = s.values.data() + std::size_t(r) * s.nkx;
            // Unpacks the same layout that inverse_rows packs; the two loops have to change
            // together.
            c[0] = Complex(trace[0], 0.0f);
            for (std::size_t m = 1; 2 * m < s.px; ++m) {
                c[m] = Complex(trace[2 * m - 1], trace[2 * m]);
            }
            if (s.px % 2 == 0) {
                c[s.px / 2] = Complex(trace[s.px - 1], 0.0f);
            }
        }
    }
    const ComplexPlanD column_plan(s.pz);
    transform_columns(column_plan, s.values, s.pz, s.nkx, true, s.pz);
    return s;
}

// Reads only the padded sizes and nkx of s, not its values, which lets centred_psf pass a spectrum
// with sizes set by hand.
WavenumberGrid wavenumber_grid(const PaddedSpectrum& s, const PsfParameters& p, bool with_dips) {
    WavenumberGrid g;
    g.k.resize(s.pz * s.nkx);
    g.cone.resize(s.pz * s.nkx);
    g.dip.resize(with_dips ? s.pz * s.nkx : 0);
    // Inside the cone and beyond its taper the weight is 1 and 0: |kx| against |kz| tan(dip).
    const double inner = p.max_dip >= 90.0 ? HUGE_VAL : std::tan(p.max_dip * kDegree);
    const double outer = p.max_dip + p.dip_taper >= 90.0 ? HUGE_VAL : std::tan((p.max_dip + p.dip_taper) * kDegree);
#pragma omp parallel for schedule(static)
    for (long i = 0; i < long(s.pz); ++i) {
        const double kz = wavenumber(std::size_t(i), s.pz, p.DZ);
        for (std::size_t j = 0; j < s.nkx; ++j) {
            const double kx = double(j) / (double(s.px) * p.DX);
            const std::size_t at = std::size_t(i) * s.nkx + j;
            g.k[at] = std::sqrt(kx * kx + kz * kz);
            const double az = std::fabs(kz);
            // Comparing slopes avoids trigonometry outside the taper. The sign of kz can be
            // dropped because the weight depends only on the size of the dip.
            g.cone[at] = kx <= az * inner   ? 1.0
                         : kx >= az * outer ? 0.0
                                            : dip_weight(wavenumber_dip(kx, kz), p.max_dip, p.dip_taper);
            if (with_dips) {
                g.dip[at] = wavenumber_dip(kx, kz);
            }
        }
    }
    return g;
}

std::vector<float> sampled_response(const WavenumberGrid& g, double v, const PsfParameters& p,
                                    const DipSector* sector) {
    std::vector<float> h(g.k.size());
    const double to_frequency = v / (2.0 * std::cos(p.incidence * kDegree));
#pragma omp parallel for schedule(static) if (!omp_in_parallel())
    for (long i = 0; i < long(h.size()); ++i) {
        const std::size_t at = std::size_t(i);
        double value = g.cone[at];
        if (value != 0.0 && sector != nullptr) {
            // g.dip is empty unless the grid was made with with_dips, so a sector may be passed
            // only together with such a grid.
            value *= sector_weight(*sector, g.dip[at]);
        }
        // Wavenumbers outside the cone or the sector skip the exponential.
        h[at] = value != 0.0 ? float(value * ricker_amplitude(g.k[at] * to_frequency, p.f0)) : 0.0f;
    }
    return h;
}

Grid<double> filtered_section(const PaddedSpectrum& spectrum, const std::vector<float>& filter) {
    std::vector<Complex> work;
    return inverse_filtered(spectrum, filter, spectrum.rows, spectrum.cols, work);
}

double median_value(const Grid<double>& grid) {
    if (grid.values.empty()) {
        return 0.0;
    }
    // nth_element reorders its range, hence the copy. Four values 1, 2, 3, 4 have their middle at
    // index 2, which gives 3.
    std::vector<double> copy = grid.values;
    const auto middle = copy.begin() + long(copy.size() / 2);
    std::nth_element(copy.begin(), middle, copy.end());
    return *middle;
}

std::vector<double> psf_reference_velocities(const Grid<double>& velocity, int n_vel) {
    // Both iterators are dereferenced below, so the velocity grid must hold at least one value.
    const auto [lo, hi] = std::minmax_element(velocity.values.begin(), velocity.values.end());
    // Returning a single reference avoids a division by n_vel - 1 = 0, and also avoids equal
    // references, whose spacing of 0 psf_image would divide by.
    if (n_vel < 2 || *lo == *hi) {
        return {median_value(velocity)};
    }
    std::vector<double> vref;
    for (int i = 0; i < n_vel; ++i) {
        // A range of 1500 to 3500 m/s with n_vel = 5 gives steps of 500: 1500, 2000, 2500, 3000
        // and 3500.
        vref.push_back(*lo + double(i) * (*hi - *lo) / double(n_vel - 1));
    }
    return vref;
}

Grid<double> psf_image(const Grid<double>& reflectivity, const Grid<double>& velocity, const PsfParameters& p) {
    const std::size_t rows = reflectivity.rows;
    const std::size_t cols = reflectivity.cols;
    const std::size_t cells = rows * cols;
    const PaddedSpectrum spectrum = padded_spectrum(reflectivity);
    const std::vector<double> vref = psf_reference_velocities(velocity, p.n_vel);
    const WavenumberGrid wavenumbers = wavenumber_grid(spectrum, p, p.has_line);

    // The sectors and, per cell, the dips the line lights (from its ends seen from the cell).
    std::vector<DipSector> sectors;
    std::vector<double> lit_low;
    std::vector<double> lit_high;
    if (p.has_line) {
        const double extent = std::min(90.0, p.max_dip + p.dip_taper);
        // Sectors are narrowed to fit the extent a whole number of times. An extent of 50 gives
        // half = 10, width 5 and 21 sectors; 52 gives half = 11 and a width of about 4.73. The
        // 1e-9 stops rounding error from adding a sector when the quotient is meant to be whole.
        const int half = std::max(1, int(std::ceil(extent / kSectorWidth - 1e-9)));
        const double width = extent / double(half);
        for (int s = -half; s <= half; ++s) {
            sectors.push_back({double(s) * width, width});
        }
        lit_low.resize(cells);
        lit_high.resize(cells);
#pragma omp parallel for schedule(static)
        for (long r = 0; r < long(rows); ++r) {
            const double z = double(r) * p.DZ;
            for (std::size_t c = 0; c < cols; ++c) {
                const double x = double(c) * p.DX;
                // The line's ends seen from the cell bound the dips whose normals meet the line:
                // at x = 1000 and z = 1000, a line from 0 to 2000 lights -45 to 45 degrees. atan2
                // also copes with z = 0 in the top row, where a plain quotient would divide by
                // zero.
                lit_low[std::size_t(r) * cols + c] = std::atan2(p.line_start - x, z) / kDegree;
                lit_high[std::size_t(r) * cols + c] = std::atan2(p.line_end - x, z) / kDegree;
            }
        }
    } else {
        // This placeholder has width 0 and must not reach sector_weight or lit_share; the has_line
        // tests below keep it away from both.
        sectors.push_back({0.0, 0.0}); // the whole cone at once
    }

    // The (sector, reference) images to add: sectors that no cell sees are left out.
    struct Task {
        std::size_t sector;
        std::size_t ref;
    };
    std::vector<Task> tasks;
    for (std::size_t k = 0; k < sectors.size(); ++k) {
        // Starting at 1 keeps the placeholder sector when there is no line; with a line, the
        // largest share found over the cells decides.
        double most = p.has_line ? 0.0 : 1.0;
        if (p.has_line) {
#pragma omp parallel for schedule(static) reduction(max : most)
            for (long i = 0; i < long(cells); ++i) {
                most = std::max(most, lit_share(sectors[k], lit_low[std::size_t(i)], lit_high[std::size_t(i)]));
            }
        }
        for (std::size_t j = 0; most > 0.0 && j < vref.size(); ++j) {
            tasks.push_back({k, j});
        }
    }
    // Weight of a task's image at cell i: linear interpolation between the references around
    // v(x, z) (constant beyond the ends), times the share of the sector the line lights there.
    const auto weight = [&](const Task& t, std::size_t i) {
        const double v = velocity.values[i];
        const double here = vref[t.ref];
        const double below = t.ref > 0 ? vref[t.ref - 1] : -std::numeric_limits<double>::infinity();
        const double above = t.ref + 1 < vref.size() ? vref[t.ref + 1] : std::numeric_limits<double>::infinity();
        // With references 1500, 2000 and 2500 and v = 1800, the weight is 0.4 for 1500, 0.6 for
        // 2000 and 0 for 2500, so the references' weights add up to 1. The isinf tests keep the
        // missing neighbour of an end reference out of the quotient, where it would give NaN.
        double w = 0.0;
        if (v <= here) {
            w = v <= below ? 0.0 : std::isinf(below) ? 1.0 : (v - below) / (here - below);
        } else {
            w = v >= above ? 0.0 : std::isinf(above) ? 1.0 : (above - v) / (above - here);
        }
        return p.has_line ? w * lit_share(sectors[t.sector], lit_low[i], lit_high[i]) : w;
    };
    // One transform alone is too small to share well among the threads: several run side by side,
    // one a thread (their own loops then run on that thread), and are added in task order, so the
    // image does not depend on the thread count.
    const std::size_t group = tasks.size() > 1 ? std::size_t(std::max(1, omp_get_max_threads())) : 1;
    Grid<double> image{uint32_t(rows), uint32_t(cols)};
    // Slots are overwritten group after group, so the number of filtered sections held at once is
    // bounded by the thread count and not by the number of tasks.
    std::vector<Grid<double>> parts(group);
    for (std::size_t first = 0; first < tasks.size(); first += group) {
        const std::size_t count = std::min(group, tasks.size() - first);
        const auto image_of = [&](std::size_t n) {
            std::vector<Complex> work;
            const Task& t = tasks[first + n];
            const std::vector<float> h =
                sampled_response(wavenumbers, vref[t.ref], p, p.has_line ? &sectors[t.sector] : nullptr);
            parts[n] = inverse_filtered(spectrum, h, rows, cols, work);
        };
        // A lone task runs outside a parallel region, so omp_in_parallel() is false and its inner
        // loops can use all the threads.
        if (count == 1) {
            image_of(0);
        } else {
#pragma omp parallel for schedule(dynamic, 1)
            for (long n = 0; n < long(count); ++n) {
                image_of(std::size_t(n));
            }
        }
#pragma omp parallel for schedule(static)
        for (long i = 0; i < long(cells); ++i) {
            double sum = image.values[std::size_t(i)];
            for (std::size_t n = 0; n < count; ++n) {
                // Weighting comes after filtering: a transform can apply just one velocity to the
                // whole section, and the blend is what lets the response vary from cell to cell.
                sum += weight(tasks[first + n], std::size_t(i)) * parts[n].values[std::size_t(i)];
            }
            image.values[std::size_t(i)] = sum;
        }
    }
    return image;
}

Grid<double> centred_psf(std::size_t rows, std::size_t cols, double v, const PsfParameters& p) {
    PaddedSpectrum s;
    s.rows = rows;
    s.cols = cols;
    // There is no padding here, because the window itself is the period of the kernel.
    s.pz = rows;
    s.px = cols;
    s.nkx = s.px / 2 + 1;
    s.values.assign(s.pz * s.nkx, Complex(1.0f, 0.0f)); // the transform of a unit spike at the origin
    std::vector<Complex> work;
    const Grid<double> kernel =
        inverse_filtered(s, sampled_response(wavenumber_grid(s, p, false), v, p), s.pz, s.px, work);
    Grid<double> psf{uint32_t(rows), uint32_t(cols)};
    for (std::size_t r = 0; r < rows; ++r) {
        // Moves the kernel's origin from cell 0 to the middle. Adding the size before subtracting
        // keeps the unsigned index from wrapping below zero: with 5 rows, r = 2 reads kernel row 0
        // and r = 0 reads row 3.
        const std::size_t kr = (r + s.pz - rows / 2) % s.pz;
        for (std::size_t c = 0; c < cols; ++c) {
            psf.row(r)[c] = kernel.row(kr)[(c + s.px - cols / 2) % s.px];
        }
    }
    const double peak = psf.row(rows / 2)[cols / 2];
    // A response that is zero on the whole grid has a peak of 0, and the window is then returned
    // unscaled.
    if (peak > 0.0) {
        for (double& value : psf.values) {
            value /= peak;
        }
    }
    return psf;
}

double half_maximum_width(const std::vector<double>& profile, std::size_t centre) {
    const double half = 0.5 * profile[centre];
    double right = -1.0;
    for (std::size_t i = centre + 1; i < profile.size(); ++i) {
        if (profile[i] < half) {
            // The previous sample is at or above half and this one below it, so the divisor is
            // positive. Samples 1, 0.8 and 0.3 from the centre outwards put the crossing at 1 +
            // 0.3 / 0.5 = 1.6 samples.
            right = double(i - 1) + (profile[i - 1] - half) / (profile[i - 1] - profile[i]);
            break;
        }
    }
    double left = -1.0;
    // The test comes before the decrement, so the loop starts at centre - 1, includes sample 0 and
    // never indexes below it.
    for (std::size_t i = centre; i-- > 0;) {
        if (profile[i] < half) {
            left = double(i + 1) - (profile[i + 1] - half) / (profile[i + 1] - profile[i]);
            break;
        }
    }
    // Crossings lie at positions of 0 or more, so -1 can only mean that a side was not found.
    return right < 0.0 || left < 0.0 ? -1.0 : right - left;
}

ResolutionFigures resolution_figures(double v, const PsfParameters& p) {
    ResolutionFigures f;
    f.velocity = v;
    const double cos_incidence = std::cos(p.incidence * kDegree);
    // For v = 3000 m/s, f0 = 20 Hz and zero incidence this is about 29.2 m.
    f.tuning_thickness = v * std::sqrt(6.0) / (4.0 * kPi * p.f0 * cos_incidence);
    f.dip_low = -p.max_dip;
    f.dip_high = p.max_dip;
    // The response falls below 1e-4 of its peak beyond f = 3.6 f0; the widest lit dip sets the
    // largest lateral wavenumber. Eight samples per shortest wavelength along each axis, on a
    // window of kFigureSamples, which spans 32 of the longest lobes of either profile.
    constexpr std::size_t kFigureSamples = 256;
    // This is the response's frequency relation solved for the wavenumber. With v = 3000, f0 = 20
    // and zero incidence, k_max is 0.048 cycles per metre and DZ becomes about 2.6 m.
    const double k_max = 2.0 * 3.6 * p.f0 * cos_incidence / v;
    const double steepest = std::min(90.0, p.max_dip + p.dip_taper) * kDegree;
    // The figures use cell sizes of their own, set on a copy, so the widths do not depend on the
    // section's DX and DZ.
    PsfParameters fine = p;
    fine.DZ = 1.0 / (8.0 * k_max);
    fine.DX = 1.0 / (8.0 * k_max * std::sin(steepest));
    const Grid<double> psf = centred_psf(kFigureSamples, kFigureSamples, v, fine);
    const std::size_t r0 = psf.rows / 2;
    const std::size_t c0 = psf.cols / 2;
    const std::vector<double> lateral(psf.row(r0), psf.row(r0) + psf.cols);
    std::vector<double> vertical(psf.rows);
    for (std::size_t r = 0; r < psf.rows; ++r) {
        vertical[r] = psf.row(r)[c0];
    }
    const double lateral_cells = half_maximum_width(lateral, c0);
    const double vertical_cells = half_maximum_width(vertical, r0);
    // A width that was not found stays at exactly -1, and resolution_lines turns it into words.
    f.lateral_width = lateral_cells < 0.0 ? -1.0 : lateral_cells * fine.DX;
    f.vertical_width = vertical_cells < 0.0 ? -1.0 : vertical_cells * fine.DZ;
    return f;
}

std::vector<std::string> resolution_lines(const ResolutionFigures& f, const PsfParameters& p) {
    std::vector<std::string> lines;
    // The buffer is reused for several lines; push_back makes a string from it before the next
    // snprintf overwrites it.
    char text[240];
    const auto width = [](double w) {
        char t[64];
        if (w < 0.0) {
            std::snprintf(t, sizeof t, "wider than the PSF window");
        } else {
            std::snprintf(t, sizeof t, "%.1f m", w);
        }
        return std::string(t);
    };
    std::snprintf(text, sizeof text, "Median velocity %.1f m/s, f0 %.2f Hz, incidence %.1f degrees", f.velocity, p.f0,
                  p.incidence);
    lines.push_back(text);
    std::snprintf(text, sizeof text, "Tuning thickness v sqrt(6) / (4 pi f0 cos(incidence)): %.1f m",
                  f.tuning_thickness);
    lines.push_back(text);
    lines.push_back("PSF width at half maximum: lateral " + width(f.lateral_width) + ", vertical " +
                    width(f.vertical_width));
    std::snprintf(text, sizeof text, "Illuminated dips: %.1f to %.1f degrees (tapered to zero over %.1f degrees more)",
                  f.dip_low, f.dip_high, p.dip_taper);
    lines.push_back(text);
    // The lit range differs from point to point, so the line is reported as a formula in x and z
    // and not as two angles.
    if (p.has_line) {
        std::snprintf(text, sizeof text,
                      "Survey line from %.1f to %.1f m: at (x, z) only dips from atan((%.1f - x) / z) to "
                      "atan((%.1f - x) / z) are lit",
                      p.line_start, p.line_end, p.line_start, p.line_end);
        lines.push_back(text);
    }
    return lines;
}

} // namespace tessik
