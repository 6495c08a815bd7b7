// Point-spread-function imaging: the reflectivity convolved in the wavenumber domain with the
// response of a survey that lights a cone of dips at one incidence angle, for a few reference
// velocities (and optionally by dip sectors lit from a surface line).
#pragma once

#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include "exchange/grid.h"
#include "psf/parameters.h"

namespace tessik {

// Amplitude spectrum of the Ricker wavelet of peak frequency f0 (the continuous transform of
// stack_wavelet's (1 - 2 a^2) exp(-a^2), a = pi f0 t), scaled to 1 at its peak f = f0.
double ricker_amplitude(double f, double f0);

// Dip weight: 1 for |dip| <= max_dip, a cosine taper to 0 over the next dip_taper degrees, then 0.
double dip_weight(double dip_deg, double max_dip, double dip_taper);

// Signed dip of the wavenumber (kx, kz), degrees in [-90, 90]: the angle from the vertical of the
// reflector normal that points up (z grows downwards); positive when it leans towards larger x,
// which is where a zero-offset ray from that reflector reaches the surface.
double wavenumber_dip(double kx, double kz);

// The survey's response H = W(f) D(dip) at (kx, kz) in cycles per metre, f = |k| v / (2 cos(incidence)).
double psf_response(double kx, double kz, double v, const PsfParameters& params);

// A real grid of rows x cols zero-padded to pz x px and its two-dimensional spectrum (pz rows of
// px / 2 + 1 non-negative lateral wavenumbers).
struct PaddedSpectrum {
    std::size_t rows = 0, cols = 0;          // the section
    std::size_t pz = 0, px = 0;              // padded sizes, at least 2 rows - 1 and 2 cols - 1: nothing wraps round
    std::size_t nkx = 0;                     // px / 2 + 1
    std::vector<std::complex<float>> values; // pz x nkx, row-major, single precision
};

// The padded spectrum of grid (padded to fast transform lengths of at least 2n - 1).
PaddedSpectrum padded_spectrum(const Grid<double>& grid);

// A dip sector: a hat of dips from centre - width to centre + width, degrees, peaking at centre;
// the sectors at every multiple of width add up to 1 at every dip.
struct DipSector {
    double centre = 0.0;
    double width = 5.0;
};

// Weight of the sector at dip (degrees): 1 - |dip - centre| / width, not below 0.
double sector_weight(const DipSector& sector, double dip);

// Per wavenumber of a padded spectrum (pz x nkx; cycles per metre from the cell sizes DX and DZ):
// |k|, the signed dip and the cone's dip weight, which every reference velocity shares.
struct WavenumberGrid {
    std::vector<double> k;    // |k|, cycles per metre
    std::vector<double> dip;  // wavenumber_dip, degrees (only when asked for: the dip sectors)
    std::vector<double> cone; // dip_weight of the dip
};

WavenumberGrid wavenumber_grid(const PaddedSpectrum& spectrum, const PsfParameters& params, bool with_dips);

// The survey response W(|k| v / (2 cos(incidence))) D(dip) on the grid's wavenumbers, times the
// sector's weight when one is given.
std::vector<float> sampled_response(const WavenumberGrid& grid, double v, const PsfParameters& params,
                                    const DipSector* sector = nullptr);

// Inverse transform of spectrum x filter (pz x nkx real values, even in the wavenumbers) cropped
// to the section's rows and columns.
Grid<double> filtered_section(const PaddedSpectrum& spectrum, const std::vector<float>& filter);

// Reference velocities: n_vel evenly from the grid's lowest to its highest velocity; the median
// alone when n_vel is 1 or the velocity is constant.
std::vector<double> psf_reference_velocities(const Grid<double>& velocity, int n_vel);

// The median of the grid's values (the upper middle one for an even count).
double median_value(const Grid<double>& grid);

// The image of the reflectivity: one PSF per reference velocity, each applied to the whole
// reflectivity, interpolated linearly between the two references around v(x, z); with a survey
// line, by dip sectors, each weighted at every point by how much of it the line lights there
// (x = column DX, z = row DZ, the line at z = 0). reflectivity and velocity have equal sizes.
Grid<double> psf_image(const Grid<double>& reflectivity, const Grid<double>& velocity, const PsfParameters& params);

// The PSF of velocity v on a rows x cols window of the cell sizes in params, centred on cell
// (rows / 2, cols / 2), scaled to a peak of 1: the inverse transform of H sampled on a grid of the
// window's size (the kernel repeats with the window's period).
Grid<double> centred_psf(std::size_t rows, std::size_t cols, double v, const PsfParameters& params);

// Width at half maximum of a profile around its sample centre (linear interpolation between the
// samples), in samples; a negative value when the profile stays above half within the window.
double half_maximum_width(const std::vector<double>& profile, std::size_t centre);

// The resolution figures of a survey at the median velocity.
struct ResolutionFigures {
    double velocity = 0.0;         // median velocity, m/s
    double tuning_thickness = 0.0; // v sqrt(6) / (4 pi f0 cos(incidence)), m
    double lateral_width = 0.0;    // PSF width at half maximum along its middle row, m (< 0: wider than the window)
    double vertical_width = 0.0;   // along its middle column, m
    double dip_low = 0.0;          // illuminated dips, degrees (the cone; a line narrows it point by point)
    double dip_high = 0.0;
};

// The figures of velocity v from a PSF sampled finely enough for its widths (at least eight
// samples per shortest wavelength of the response, in each direction).
ResolutionFigures resolution_figures(double v, const PsfParameters& params);

// The figures as log lines (without line ends).
std::vector<std::string> resolution_lines(const ResolutionFigures& figures, const PsfParameters& params);

} // namespace tessik
