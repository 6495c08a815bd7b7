// The viewer's parameter file: exact writer texts and the sscanf-based reader, both in the C locale.
#include "exchange/seismic_parameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "exchange/parameter_ranges.h"

namespace tessik {

namespace {

// Builds one "key = value" line, which apply_seismic_parameter_line can take apart again. The
// stored text holds only the given number of decimals, so a DX of 12.345 comes back from the file
// rounded to two decimals.
void append_real_line(std::string& out, const char* key, double value, int decimals) {
    out += key;
    out += " = ";
    append_fixed(out, value, decimals);
    out += '\n';
}

void append_int_line(std::string& out, const char* key, int32_t value) {
    out += key;
    out += " = ";
    append_int(out, value);
    out += '\n';
}

// Truncates toward zero into an int32; false (field untouched) when the value has no int32 value.
bool store_truncated(double value, int32_t& field) {
    // This test has to come first: NaN compares false with both limits below, so it would pass the
    // range check and reach a cast that is undefined for it.
    if (!std::isfinite(value)) {
        return false;
    }
    const double truncated = std::trunc(value);
    // The limits are compared after truncation, so 2147483647.9 is accepted as 2147483647 while
    // 2147483648.0 is refused. Both limits are exact as doubles.
    if (truncated < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    field = static_cast<int32_t>(truncated);
    return true;
}

// Stores a parsed number in the field its key names. Keys match exactly, including case, and an
// unmatched key changes nothing.
void apply_parameter(SeismicParameters& p, const char* key, double value) {
    struct RealKey {
        const char* name;
        double SeismicParameters::*field;
    };
    // Pointers to members let one loop serve all fields of type double. The integer fields and the
    // float DT need a conversion and are therefore handled one by one below.
    static const RealKey real_keys[] = {
        {"DX", &SeismicParameters::DX},
        {"DZ", &SeismicParameters::DZ},
        {"V", &SeismicParameters::V},
        {"AP", &SeismicParameters::AP},
        {"f0", &SeismicParameters::f0},
        {"noise_db", &SeismicParameters::noise_db},
        {"add_noise", &SeismicParameters::add_noise},
        {"noise_db2", &SeismicParameters::noise_db2},
        {"add_noise2", &SeismicParameters::add_noise2},
        {"pad_vel", &SeismicParameters::pad_vel},
        {"pad_dens", &SeismicParameters::pad_dens},
        {"bottom_vel", &SeismicParameters::bottom_vel},
        {"bottom_dens", &SeismicParameters::bottom_dens},
        {"psf_max_dip", &SeismicParameters::psf_max_dip},
        {"psf_dip_taper", &SeismicParameters::psf_dip_taper},
        {"psf_incidence", &SeismicParameters::psf_incidence},
        {"psf_line_start", &SeismicParameters::psf_line_start},
        {"psf_line_end", &SeismicParameters::psf_line_end},
    };
    for (const RealKey& k : real_keys) {
        if (std::strcmp(key, k.name) == 0) {
            p.*k.field = value;
            return;
        }
    }
    // Integer keys accept any number and drop its fraction: "n_ref = 5.9" stores 5. The result of
    // store_truncated is ignored because a refused value just leaves the earlier one in place.
    if (std::strcmp(key, "n_ref") == 0) {
        store_truncated(value, p.n_ref);
    } else if (std::strcmp(key, "model_n_ref") == 0) {
        store_truncated(value, p.model_n_ref);
    } else if (std::strcmp(key, "pad_x") == 0) {
        store_truncated(value, p.pad_x);
    } else if (std::strcmp(key, "nt") == 0) {
        store_truncated(value, p.nt);
    } else if (std::strcmp(key, "psf_n_vel") == 0) {
        store_truncated(value, p.psf_n_vel);
    } else if (std::strcmp(key, "DT") == 0) {
        p.DT = round_to_float(value);
    }
}

// The keys of the file, as the reader spells them.
const char* const kParameterKeys[] = {"DX",      "DZ",       "V",          "AP",          "f0",        "n_ref",
                                      "pad_x",   "nt",       "noise_db",   "add_noise",   "noise_db2", "add_noise2",
                                      "pad_vel", "pad_dens", "bottom_vel", "bottom_dens", "DT"};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, and bytes above 127 are negative where char is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits (insertions, deletions, substitutions) between a and b, ignoring case.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    // A single row of the distance table is enough. After pass i, row[j] is the distance between
    // the first i characters of a and the first j of b; the start row says that an empty a needs j
    // insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous pass's row[j - 1], which the inner loop has already overwritten by
        // the time the substitution cost needs it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t change = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            // The three candidates are a deletion, an insertion, and a match or substitution. "Dz"
            // against "DZ" ends at 0 because case is ignored, and against "DX" at 1.
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

const char* nearest_parameter_key(const std::string& key) {
    const char* best = kParameterKeys[0];
    std::size_t best_distance = std::string::npos;
    for (const char* known : kParameterKeys) {
        const std::size_t d = edit_distance(key, known);
        // The strict comparison keeps the earliest key on a tie: "D" is one edit from DX, DZ and
        // V, and DX is returned. The start value npos is the largest size_t, so the first key
        // replaces it.
        if (d < best_distance) {
            best = known;
            best_distance = d;
        }
    }
    return best;
}

// The key of a "key = value" line by the reader's rules; "" for comments, blank lines and lines
// without a key.
std::string line_key(const std::string& line) {
    if (line.empty() || line[0] == '#' || line[0] == '\r') {
        return "";
    }
    char key[64] = {0};
    // The width 63 leaves room for the terminator in key. A line of blanks gives EOF and a line
    // starting with "=" gives 0, so both count as having no key.
    if (std::sscanf(line.c_str(), " %63[^= ]", key) != 1) {
        return "";
    }
    std::string text = key;
    // The scan stops only at a blank or "=", so the carriage return of a CRLF line that holds a
    // key alone is still attached here.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

} // namespace

std::vector<std::string> unknown_parameter_keys(const std::string& path) {
    std::vector<std::string> warnings;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return warnings;
    }
    std::string line;
    int number = 1;
    int ch = 0;
    // EOF ends a line just as a newline does, so a last line without a newline is checked too. If
    // the file ends in a newline, one extra empty line is examined, and it yields no warning.
    do {
        ch = std::fgetc(file);
        if (ch != EOF && ch != '\n') {
            line += static_cast<char>(ch);
            continue;
        }
        const std::string key = line_key(line);
        // An empty key marks a comment, a blank line or a line without a key, none of which
        // deserves a warning.
        bool known = key.empty();
        for (const char* k : kParameterKeys) {
            known = known || key == k;
        }
        if (!known) {
            warnings.push_back(path + ":" + std::to_string(number) + ": unknown key \"" + key +
                               "\" is ignored, the default stays (did you mean \"" + nearest_parameter_key(key) +
                               "\"?)");
        }
        line.clear();
        // Lines without a key are counted as well, so the number in a warning matches what an
        // editor shows.
        ++number;
    } while (ch != EOF);
    std::fclose(file);
    return warnings;
}

std::string seismic_parameters_text(const SeismicParameters& p) {
    std::string out = "# Seismic Parameters Configuration\n";
    append_real_line(out, "DX", p.DX, 2);
    append_real_line(out, "DZ", p.DZ, 2);
    append_real_line(out, "V", p.V, 2);
    append_real_line(out, "AP", p.AP, 2);
    append_real_line(out, "f0", p.f0, 2);
    append_int_line(out, "n_ref", p.n_ref);
    append_int_line(out, "pad_x", p.pad_x);
    append_int_line(out, "nt", p.nt);
    append_real_line(out, "noise_db", p.noise_db, 2);
    append_real_line(out, "add_noise", p.add_noise, 2);
    append_real_line(out, "noise_db2", p.noise_db2, 2);
    append_real_line(out, "add_noise2", p.add_noise2, 2);
    append_real_line(out, "pad_vel", p.pad_vel, 2);
    append_real_line(out, "pad_dens", p.pad_dens, 2);
    append_real_line(out, "bottom_vel", p.bottom_vel, 2);
    append_real_line(out, "bottom_dens", p.bottom_dens, 2);
    // Two decimals would turn the default 0.004 into 0.00, so DT gets four.
    append_real_line(out, "DT", static_cast<double>(p.DT), 4);
    // One changed value writes the whole group. The line ends are tested separately because
    // kNoSurveyLine is a marker, not a position, and leaving the key out lets a reader's default
    // stand.
    if (!psf_parameters_default(p)) {
        append_real_line(out, "psf_max_dip", p.psf_max_dip, 2);
        append_real_line(out, "psf_dip_taper", p.psf_dip_taper, 2);
        append_real_line(out, "psf_incidence", p.psf_incidence, 2);
        append_int_line(out, "psf_n_vel", p.psf_n_vel);
        if (p.psf_line_start != kNoSurveyLine) {
            append_real_line(out, "psf_line_start", p.psf_line_start, 2);
        }
        if (p.psf_line_end != kNoSurveyLine) {
            append_real_line(out, "psf_line_end", p.psf_line_end, 2);
        }
    }
    // Only when it differs from the split-step default, so that files of default settings keep their text.
    if (p.model_n_ref != 1) {
        append_int_line(out, "model_n_ref", p.model_n_ref);
    }
    if (p.smooth_lateral_fft) {
        out += std::string("lateral_fft = ") + kLateralFftSmooth + "\n";
    }
    return out;
}

bool psf_parameters_default(const SeismicParameters& p) {
    // A freshly built record supplies the reference values, so changing a default in the struct
    // changes this test with it.
    const SeismicParameters d;
    return p.psf_max_dip == d.psf_max_dip && p.psf_dip_taper == d.psf_dip_taper && p.psf_incidence == d.psf_incidence &&
           p.psf_n_vel == d.psf_n_vel && p.psf_line_start == d.psf_line_start && p.psf_line_end == d.psf_line_end;
}

std::string write_seismic_parameters(const SeismicParameters& params, const std::string& path) {
    return write_whole_file(path, seismic_parameters_text(params), Durability::synced);
}

void apply_seismic_parameter_line(SeismicParameters& params, const char* line) {
    if (line[0] == '#' || line[0] == '\n' || line[0] == '\r' || line[0] == '\0') {
        return;
    }
    char key[64] = {0};
    double value = 0.0;
    int converted = 0;
    {
        // The conversion %lf takes its decimal point from the locale; under one with a decimal
        // comma, "15.5" would be read as 15. The inner block limits the switch to this one scan.
        ScopedCNumericLocale c_numeric;
        // The result is 2 for a key with a number and 1 when no number follows the key. Text after
        // the number is ignored, so "DX = 15 m" gives 15.
        converted = std::sscanf(line, " %63[^= ] = %lf", key, &value);
    }
    if (converted == 2) {
        apply_parameter(params, key, value);
    } else if (converted >= 1 && std::strcmp(key, "lateral_fft") == 0) {
        // The one word-valued key: "smooth" sets it, "exact" clears it, anything else leaves it.
        char word[16] = {0};
        // The key is skipped with %*, which does not count as a conversion, so a word after the
        // "=" makes the result 1. The width 15 leaves room for the terminator.
        if (std::sscanf(line, " %*[^= ] = %15s", word) == 1) {
            if (std::strcmp(word, kLateralFftSmooth) == 0) {
                params.smooth_lateral_fft = true;
            } else if (std::strcmp(word, kLateralFftExact) == 0) {
                params.smooth_lateral_fft = false;
            }
        }
    }
}

bool read_seismic_parameters(SeismicParameters& params, const std::string& path, std::string* error) {
    FileHandle handle;
    const std::string refusal = open_regular_file(path, kMaxParameterFileBytes, handle);
    // The text is assigned on success as well, which clears a message left over from an earlier
    // call.
    if (error != nullptr) {
        *error = refusal;
    }
    if (!refusal.empty()) {
        return false;
    }
    std::FILE* file = handle.get();
    // Whole lines, however long: a line of more than 255 characters is still one line.
    std::string line;
    int ch = 0;
    do {
        ch = std::fgetc(file);
        if (ch == EOF || ch == '\n') {
            // Lines are applied in file order, so the last of several equal keys wins: "DX = 10"
            // followed by "DX = 20" leaves 20. Keys absent from the file keep the value params
            // came in with.
            if (!line.empty()) {
                apply_seismic_parameter_line(params, line.c_str());
            }
            line.clear();
        } else {
            line += static_cast<char>(ch);
        }
    } while (ch != EOF);
    return true;
}

} // namespace tessik
