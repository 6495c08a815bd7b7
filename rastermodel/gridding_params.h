// rastermodel's parameters: its own defaults, its reading rules for seisparams.txt and their checks.
#pragma once

#include <set>
#include <string>

namespace tessik {

// The keys rastermodel reads from the parameter file, with its own defaults.
struct GriddingParams {
    double DX = 15.0;            // cell width, m
    double DZ = 15.0;            // cell height, m
    double V = 3000.0;           // read, not used (the viewer stores a correlation length here)
    double AP = 90.0;            // read, not used
    double f0 = 20.0;            // peak frequency of the Ricker wavelet, Hz
    double n_ref = 5.0;          // read, not used
    double noise_db = 20.0;      // read, not used
    bool add_noise = true;       // read, not used
    double pad_vel = 2500.0;     // velocity of empty cells above the base of the model, m/s
    double pad_dens = 2500.0;    // density of empty cells above the base of the model, kg/m3
    double bottom_vel = 2500.0;  // velocity of empty cells below the base of the model, m/s
    double bottom_dens = 2500.0; // density of empty cells below the base of the model, kg/m3
    double wavelet_vel = 3000.0; // velocity of the wavelet's two-way time axis, m/s
};

// Applies one line: white space stripped, empty and "#" lines skipped, "key = value" split at the
// first "=", keys compared case-sensitively, values read as their longest numeric prefix (0 when
// there is none), add_noise read as a yes/no word. Returns the key applied ("" for a line that
// sets none).
std::string apply_gridding_line(GriddingParams& params, const std::string& line);

// Reads the parameter file onto params, line by line through a 512-byte buffer (a longer line is
// applied piece by piece). When it cannot be opened or is no regular file of at most
// kMaxParameterFileBytes, returns false (params unchanged) and stores the reason in open_error
// when given (cleared otherwise); nothing is printed. keys_found, when given, receives the keys
// the file set.
[[nodiscard]] bool read_gridding_params(const std::string& path, GriddingParams& params,
                                        std::string* open_error = nullptr, std::set<std::string>* keys_found = nullptr);

// One log line per key the gridding uses ("parameter <key> = <value> (from <path>)" or "(default
// of rastermodel)").
std::string gridding_parameter_log(const GriddingParams& params, const std::set<std::string>& keys_found,
                                   const std::string& path);

// Reads add_noise's word by the shared flag-word table: a word that clears the flag gives false,
// a word that sets it and any other text give true.
bool parse_flag_word(const std::string& value);

// "" when every key that rastermodel uses (DX, DZ, f0, pad_vel, pad_dens, bottom_vel, bottom_dens,
// wavelet_vel) lies in its range of the shared table, else "Error: " and the refusal of the first
// key that does not, naming path, the key and the text found there.
[[nodiscard]] std::string check_gridding_params(const GriddingParams& params,
                                                const std::string& path = "seisparams.txt");

} // namespace tessik
