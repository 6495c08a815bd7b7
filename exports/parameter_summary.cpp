// The parameter summary of a run, written line by line with "." as the decimal point.
#include "exports/parameter_summary.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>

#include "exchange/file_io.h"
#include "exchange/number_text.h"

namespace tessik {

namespace {

const char* const kRuleEq = "========================================================\n";
const char* const kRuleDash = "--------------------------------------------------------\n";

__attribute__((format(printf, 2, 3))) void add(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
}

// A correlation length truncated toward zero to a whole number of cells, saturated to the int
// range (0 when not a number) so that a hand-edited value cannot overflow the conversion.
int whole_cells(double v) { return truncate_to_int(v, OutOfIntRange::saturate); }

// The PSF imaging's settings and the resolution figures it logged, closed by the "=" rule.
void add_psf_section(std::string& out, const SeismicParameters& p, const std::vector<std::string>& figures) {
    out += "\n";
    out += "6. PSF IMAGING SPECIFIC PARAMETERS\n";
    out += kRuleDash;
    add(out, "Maximum Illuminated Dip (psf_max_dip): %.2f degrees\n", p.psf_max_dip);
    add(out, "Dip Taper (psf_dip_taper):   %.2f degrees\n", p.psf_dip_taper);
    add(out, "Incidence Angle (psf_incidence): %.2f degrees\n", p.psf_incidence);
    add(out, "Number of Reference Velocities (psf_n_vel): %d\n", p.psf_n_vel);
    if (p.psf_line_start == kNoSurveyLine || p.psf_line_end == kNoSurveyLine) {
        out += "Survey Line (psf_line_start, psf_line_end): none (the dip cone alone)\n";
    } else {
        add(out, "Survey Line (psf_line_start, psf_line_end): %.2f to %.2f m\n", p.psf_line_start, p.psf_line_end);
    }
    out += "\n";
    out += "Resolution Figures:\n";
    if (figures.empty()) {
        out += "not logged by the PSF imaging\n";
    }
    for (const std::string& line : figures) {
        out += line + "\n";
    }
    out += kRuleEq;
}

} // namespace

std::string format_parameter_summary(const SeismicParameters& p, const SummarySettings& s, const LayerTable& table) {
    ScopedCNumericLocale c_numbers;
    std::string out;
    out += kRuleEq;
    out += "                tessikseis PARAMETERS                   \n";
    out += kRuleEq;
    out += "\n";
    out += "0. SEG-Y EXPORT SPECIFIC PARAMETERS\n";
    out += kRuleDash;
    add(out, "SEG-Y Format Code:           %d (%s)\n", segy_format_code(s.segy_format),
        s.segy_format == SegyFormat::ibm ? "IBM Float" : "IEEE Float");
    out += "\n";
    out += s.high_precision ? "Using high-precision numerical calculations\n"
                            : "Using standard/fast numerical calculations\n";
    out += "\n";
    out += "1. GRID SPECIFIC PARAMETERS\n";
    out += kRuleDash;
    add(out, "Average DEM radius (m):      %.2f\n", s.mean_radius);
    add(out, "Number of elements:          %d\n", s.element_count);
    add(out, "Grid Spacing DX:             %.2f m\n", p.DX);
    add(out, "Grid Spacing DZ:             %.2f m\n", p.DZ);
    add(out, "Number of Time Samples (nt): %d\n", p.nt);
    add(out, "Sampling Interval (DT):      %.4f s\n", static_cast<double>(p.DT));
    if (s.shared_frame) {
        add(out, "Depth Datum:                 depth 0 m at model elevation %.2f m (frame of the sequence)\n",
            s.datum_elevation);
        add(out, "First Trace:                 at model x %.2f m (frame of the sequence)\n", s.first_trace_x);
    }
    out += "\n";
    out += "2. FORWARD MODELLING SPECIFIC PARAMETERS\n";
    out += kRuleDash;
    add(out, "Dominant Frequency (f0):     %.2f Hz\n", p.f0);
    add(out, "Top Pad Velocity:            %.2f m/s\n", p.pad_vel);
    // The superscript three in UTF-8, as every other text of the viewer.
    add(out, "Top Pad Density:             %.2f kg/m\u00b3\n", p.pad_dens);
    add(out, "Stack Time Display Cutoff:   %.2f ms\n", s.stack_cutoff_ms);
    out += "\n";
    out += "3. MIGRATION SPECIFIC PARAMETERS\n";
    out += kRuleDash;
    add(out, "Number of Reference Velocities (n_ref): %d\n", p.n_ref);
    add(out, "Number of Horizontal Grid Padding Traces (pad_x): %d\n", p.pad_x);
    // Only for settings away from the defaults, so that default summaries keep their text.
    if (p.model_n_ref != 1) {
        add(out, "Reference Velocities of the Modelling (model_n_ref): %d\n", p.model_n_ref);
    }
    if (p.smooth_lateral_fft) {
        add(out, "Padded Width: rounded up to a length of factors 2, 3, 5 and 7 (lateral_fft = smooth)\n");
    }
    out += "\n";
    out += "4. NOISE SPECIFIC PARAMETERS\n";
    out += kRuleDash;
    add(out, "Velocity Rrrors Flag:              %.0f\n", p.add_noise);
    add(out, "SNR (db):                    %.2f\n", p.noise_db);
    add(out, "Ambient Noise Flag:              %.0f\n", p.add_noise2);
    add(out, "SNR (db):                    %.2f\n", p.noise_db2);
    add(out, "Cell correlation length X:   %d\n", whole_cells(p.V));
    add(out, "Cell correlation length Z:   %d\n", whole_cells(p.AP));
    out += "\n";
    out += "5. DEM LAYER TABLE\n";
    out += kRuleDash;
    // 21 bytes keep the column 20 characters wide: the superscript three takes two bytes.
    add(out, "%-15s %-15s %-21s\n", "Layer Index", "Vp (m/s)", "Density (kg/m\u00b3)");
    out += kRuleDash;
    for (const LayerProperty& row : table) {
        add(out, "%-15d %-15.2f %-20.2f\n", row.layer, row.vp, row.density);
    }
    out += kRuleEq;
    if (s.psf_imaged) {
        add_psf_section(out, p, s.psf_figures);
    }
    return out;
}

std::string write_parameter_summary(const SeismicParameters& params, const SummarySettings& settings,
                                    const LayerTable& table, const std::string& path) {
    // The summary lives beside the SEG-Y files; make their directory when it is missing.
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        mkdir(path.substr(0, slash).c_str(), 0777);
    }
    return write_whole_file(path, format_parameter_summary(params, settings, table), Durability::synced);
}

} // namespace tessik
