// Parameter file reading, the string-to-number conversions and the parameter checks.
#include "depthmig/parameters.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <limits>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "depthmig/padding.h"
#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "exchange/parameter_log.h"
#include "exchange/parameter_ranges.h"
#include "exchange/text_util.h"

namespace tessik {

namespace {

// The characters trim_blanks takes off: no other white space counts.
constexpr const char* kParameterBlanks = " \t\r\n";

// An absent key counts as true, yet a present key with an unknown word counts as false, so a
// misspelt value switches the noise off while a misspelt key leaves it on.
bool take_flag(const ParameterMap& map, const char* key) {
    const auto it = map.find(key);
    return parse_flag(it == map.end() ? std::string("true") : it->second);
}

void require_positive(const char* key, double value) {
    // The comparison is negated so that NaN, which compares false with everything, is refused
    // along with zero and negative values; infinity needs the second test.
    if (!(value > 0.0) || !std::isfinite(value)) {
        throw std::invalid_argument(std::string(key) + " must be a positive number, not " + general_text(value));
    }
}

void require_finite(const char* key, double value) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument(std::string(key) + " must be a finite number, not " + general_text(value));
    }
}

} // namespace

std::string trim_blanks(const std::string& text) { return trim_text(text, kParameterBlanks); }

namespace {

ParameterMap read_key_value_lines(std::istream& in) {
    ParameterMap map;
    std::string line;
    std::string key;
    std::string value;
    while (std::getline(in, line)) {
        if (split_key_value(line, key, value, kParameterBlanks)) {
            // Assignment, unlike insert, lets the last line of a repeated key win.
            map[key] = value;
        }
    }
    return map;
}

} // namespace

ParameterMap read_key_values(const std::string& path, std::string* failure) {
    std::string text;
    const std::string unread = read_regular_file(path, kMaxParameterFileBytes, text);
    if (failure != nullptr) {
        *failure = unread;
    }
    // An unreadable file and one without any pairs both give an empty map; only *failure tells
    // them apart.
    return unread.empty() ? key_values_of_text(text) : ParameterMap();
}

ParameterMap key_values_of_text(const std::string& text) {
    std::istringstream in(text);
    return read_key_value_lines(in);
}

// A clearing word and an unknown one alike leave the flag clear.
bool parse_flag(const std::string& text) { return classify_flag_word(text) == FlagWord::yes; }

double convert_double(const std::string& text) {
    // strtod takes its decimal point from the current locale: where that is a comma, 0.004 would
    // stop at the point and read as 0.
    ScopedCNumericLocale c_locale;
    const char* start = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would be taken for a failure here.
    errno = 0;
    const double value = std::strtod(start, &end);
    // An unmoved end means no number was found. Text after a number is accepted, so "15 m" gives
    // 15; "nan" and "inf" convert as well and are left to check_migration_parameters.
    if (end == start) {
        throw std::invalid_argument("invalid stod argument");
    }
    if (errno == ERANGE) {
        throw std::out_of_range("stod argument out of range");
    }
    return value;
}

int32_t convert_int(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    // Reading stops at the first character that is no digit: "700.9" gives 700 and "1e3" gives 1.
    const long value = std::strtol(start, &end, 10);
    if (end == start) {
        throw std::invalid_argument("invalid stoi argument");
    }
    // Where long has 64 bits, 3000000000 converts without ERANGE, so the 32-bit limits are tested
    // separately before the cast.
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        throw std::out_of_range("stoi argument out of range");
    }
    return static_cast<int32_t>(value);
}

double take_double(const ParameterMap& map, const char* key, double fallback) {
    const auto it = map.find(key);
    return it == map.end() ? fallback : convert_double(it->second);
}

int32_t take_int(const ParameterMap& map, const char* key, int32_t fallback) {
    const auto it = map.find(key);
    return it == map.end() ? fallback : convert_int(it->second);
}

// Each field of the fresh p serves as its own fallback, so the defaults are stated only in the
// struct. The order of the calls decides which malformed key is reported first; values are
// converted here but not judged.
MigrationParameters take_migration_parameters(const ParameterMap& map) {
    MigrationParameters p;
    p.DX = take_double(map, "DX", p.DX);
    p.DZ = take_double(map, "DZ", p.DZ);
    p.V = take_double(map, "V", p.V);
    p.AP = take_double(map, "AP", p.AP);
    p.f0 = take_double(map, "f0", p.f0);
    p.n_ref = take_int(map, "n_ref", p.n_ref);
    p.pad_x = take_int(map, "pad_x", p.pad_x);
    p.nt = take_int(map, "nt", p.nt);
    p.noise_db = take_double(map, "noise_db", p.noise_db);
    p.add_noise = take_flag(map, "add_noise");
    p.noise_db2 = take_double(map, "noise_db2", p.noise_db2);
    p.add_noise2 = take_flag(map, "add_noise2");
    // Called only for their exceptions: a text without a number still stops the run, although the
    // value is dropped.
    take_double(map, "pad_vel", 0.0);
    take_double(map, "pad_dens", 0.0);
    p.DT = take_double(map, "DT", p.DT);
    p.model_n_ref = take_int(map, "model_n_ref", p.model_n_ref);
    const auto fft = map.find("lateral_fft");
    // The match is exact and case-sensitive, and any other word selects the exact width.
    // check_parameter_ranges is the place where an unknown word can be refused.
    p.smooth_lateral_fft = fft != map.end() && fft->second == kLateralFftSmooth;
    return p;
}

// Meant to run before normalise_migration_parameters, on the values as they were read. The first
// failing test throws, so later problems show up only after earlier ones are cured.
void check_migration_parameters(const MigrationParameters& p) {
    if (p.nt < 1) {
        throw std::invalid_argument("nt must be at least 1, not " + std::to_string(p.nt));
    }
    require_positive("DT", p.DT);
    require_positive("DX", p.DX);
    require_positive("DZ", p.DZ);
    // The depth step multiplies the single-precision phases: beyond the float range it is infinite.
    const double largest = std::numeric_limits<float>::max();
    if (!(p.DZ <= largest)) {
        throw std::invalid_argument("DZ must be at most " + general_text(largest) + " m, not " + general_text(p.DZ));
    }
    // Has to be refused here, since wave_geometry would silently turn a negative padding into
    // none.
    if (p.pad_x < 0) {
        throw std::invalid_argument("pad_x must not be negative, not " + std::to_string(p.pad_x));
    }
    require_finite("V", p.V);
    require_finite("AP", p.AP);
    require_finite("f0", p.f0);
    require_finite("noise_db", p.noise_db);
    require_finite("noise_db2", p.noise_db2);
    // Below -200 dB the noise is 10^10 times the signal, and the noisy stack or velocity overflows the
    // single-precision transforms; the ratios matter only when their noise is added.
    const auto require_ratio = [](const char* key, double db) {
        // NaN would slip through this comparison; the finite checks above have already refused it.
        if (db < kLowestNoiseRatioDb) {
            throw std::invalid_argument(std::string(key) + " must be at least " + general_text(kLowestNoiseRatioDb) +
                                        " dB, not " + general_text(db));
        }
    };
    if (p.add_noise) {
        require_ratio("noise_db", p.noise_db);
    }
    if (p.add_noise2) {
        require_ratio("noise_db2", p.noise_db2);
    }
}

void normalise_migration_parameters(MigrationParameters& p) {
    // Zero or negative counts become 1. The modelling takes its count as unsigned, where -1 would
    // turn into a huge number of reference velocities.
    p.n_ref = std::max(p.n_ref, 1);
    p.model_n_ref = std::max(p.model_n_ref, 1);
}

double deepest_two_way_time(const double* velocity, std::size_t rows, std::size_t cols, double DZ) {
    // Sums the time of every column row by row, following the row-major storage. At DZ = 15 and v
    // = 3000 a row adds 0.01 s, so 280 rows take 2.8 s, just the record of 700 samples at 0.004 s.
    // An empty grid gives 0.
    std::vector<double> column_time(cols, 0.0);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            column_time[c] += 2.0 * DZ / velocity[r * cols + c];
        }
    }
    return column_time.empty() ? 0.0 : *std::max_element(column_time.begin(), column_time.end());
}

void check_record_length(const MigrationParameters& p, double deepest_time) {
    // A relative tolerance of 1e-9 keeps the rounding of the sums from refusing a record that just holds.
    const double record = double(p.nt) * p.DT;
    if (!(deepest_time > record * (1.0 + 1e-9))) {
        return;
    }
    // Rounds up to whole samples: 3 s at DT = 0.004 needs 750. The factor just below 1 keeps a
    // quotient that rounding left a hair above 750 from becoming 751.
    const double needed = std::ceil(deepest_time / p.DT * (1.0 - 1e-9));
    char text[400];
    std::snprintf(text, sizeof text,
                  "the deepest two-way time of the velocity grid is %.4g s, longer than the record of nt = %d samples "
                  "of DT = %g s (%.4g s): later reflections would wrap round to early times; nt = %.0f would hold it",
                  deepest_time, p.nt, p.DT, record, needed);
    throw std::invalid_argument(text);
}

// The modelling sizes its arrays from this padding and extra width. With nx = 401 and pad_x = 150
// the width 701 grows to 720 = 16 x 9 x 5, so extra_x is 19. The default nx of 0 means no trace
// count is known, and extra_x stays 0.
WaveGeometry wave_geometry(const MigrationParameters& p, std::size_t nx) {
    WaveGeometry g{p.DX, p.DZ, p.DT, uint32_t(std::max(p.pad_x, 0)), 0};
    if (p.smooth_lateral_fft && nx > 0) {
        const std::size_t width = nx + 2 * std::size_t(g.pad_x);
        g.extra_x = uint32_t(smooth_fft_width(width) - width);
    }
    return g;
}

std::string lateral_width_line(const MigrationParameters& p, std::size_t nx) {
    // Asks wave_geometry instead of repeating its arithmetic, so the logged width cannot drift
    // from the one it hands out. For 401 traces, smooth logs 720 traces (401 + 2 x 150 padding +
    // 19, lateral_fft = smooth).
    const WaveGeometry g = wave_geometry(p, nx);
    const std::size_t width = nx + 2 * std::size_t(g.pad_x);
    std::string line = "Lateral transform width: " + std::to_string(width + g.extra_x) + " traces (" +
                       std::to_string(nx) + " + 2 x " + std::to_string(g.pad_x) + " padding";
    if (p.smooth_lateral_fft) {
        line += " + " + std::to_string(g.extra_x) + ", lateral_fft = smooth)";
    } else {
        line += ", lateral_fft = exact)";
    }
    return line;
}

std::string migration_parameter_log(const MigrationParameters& p, const ParameterMap& map, const std::string& path) {
    // Every value is held as a double so that one loop can log them all; flags appear as 1 or 0.
    const struct {
        const char* key;
        double value;
    } used[] = {
        {"DX", p.DX},
        {"DZ", p.DZ},
        {"V", p.V},
        {"AP", p.AP},
        {"f0", p.f0},
        {"n_ref", double(p.n_ref)},
        {"pad_x", double(p.pad_x)},
        {"nt", double(p.nt)},
        {"noise_db", p.noise_db},
        {"add_noise", p.add_noise ? 1.0 : 0.0},
        {"noise_db2", p.noise_db2},
        {"add_noise2", p.add_noise2 ? 1.0 : 0.0},
        {"DT", p.DT},
    };
    std::string log;
    for (const auto& u : used) {
        // The source depends only on whether the key is in the map: a file value equal to the
        // default still counts as from the file, and n_ref = 0 in the file is logged as 1 from the
        // file once normalised.
        const ParameterSource source = map.count(u.key) != 0 ? ParameterSource::file : ParameterSource::default_value;
        log += parameter_log_line(u.key, u.value, source, path, "depthmig");
    }
    return log;
}

} // namespace tessik
