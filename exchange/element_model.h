// The element model file modeltoseismic.txt and the limits file limits.txt.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessik {

inline constexpr const char* kElementModelName = "modeltoseismic.txt"; // in seismicprocessing/
inline constexpr const char* kLimitsName = "limits.txt";               // in seismicprocessing/
inline constexpr const char* kElementModelPath = "./seismicprocessing/modeltoseismic.txt";
inline constexpr const char* kLimitsPath = "./seismicprocessing/limits.txt";

// Layer numbers with a special meaning; the model's own layers are numbered 1, 2, ... from the base.
inline constexpr int kBoxWallLayer = -15;   // elements of the box walls
inline constexpr int kPusherLayer = -14;    // elements of a pusher wall
inline constexpr int kRigidBlockLayer = -1; // a rigid footwall or basement block

// One line of modeltoseismic.txt.
struct ElementRecord {
    int id = 0;          // 1-based index in the model it came from (not unique)
    double x = 0.0;      // centre, m
    double y = 0.0;      // centre, m, positive upwards
    double radius = 0.0; // m
    int layer_id = 0;
    double incr_maxshear = 0.0; // always 0
    double density = 0.0;       // kg/m3
    double velocity = 0.0;      // m/s
};

// The four extents of limits.txt, starting at the values the limits algorithm starts from.
struct StructureLimits {
    double max_structure_y = -10000.0;
    double min_structure_y = 10000.0;
    double min_structure_x = 100000.0;
    double max_structure_x = -100000.0;
};

// Widens the extents to take in the centre (x, y) (y positive upwards).
void include_in_limits(StructureLimits& limits, double x, double y);

// Raises the top by a tenth and lowers the base by four tenths of the height (height in single
// precision).
void apply_limit_margins(StructureLimits& limits);

// Writes modeltoseismic.txt (header with increment_label, then the records) and limits.txt.
// Both files are opened before anything is written, so a file that cannot be created leaves
// both untouched. Returns "" on success, else "<path>: <reason>".
[[nodiscard]] std::string write_element_model_files(int increment_label, const std::vector<ElementRecord>& records,
                                                    const StructureLimits& limits,
                                                    const std::string& model_path = kElementModelPath,
                                                    const std::string& limits_path = kLimitsPath);

// rastermodel's element table: eight parallel columns in file order.
struct ElementTable {
    std::size_t count = 0;
    std::vector<double> id, x, y, radius, layer_id, incr_maxshear, density, velocity;
};

// Reads modeltoseismic.txt by the reader's acceptance rules into table; false (table untouched)
// when the file cannot be opened, is no regular file, no element was accepted, a line after the
// headers is malformed, or the file holds more than kMaxElements elements. open_error, when given,
// receives the reason the file cannot be opened; refusal, when given, the reason a readable file
// was refused (naming the line; "" otherwise; nothing printed).
[[nodiscard]] bool read_element_table(const std::string& path, ElementTable& table, std::string* open_error = nullptr,
                                      std::string* refusal = nullptr);

// Reads the text of an element model file by the same rules, as if from a file holding it.
[[nodiscard]] bool read_element_table_text(const std::string& text, ElementTable& table,
                                           std::string* refusal = nullptr);

// The exact text of modeltoseismic.txt: the two header lines, then one "%d %lf %lf %lf %d %lf %lf %lf"
// line per record.
std::string element_model_text(int increment_label, const std::vector<ElementRecord>& records);

// The exact text of limits.txt: the four "%g" lines of limits as given (margins already applied).
std::string limits_text(const StructureLimits& limits);

// What one line after the headers of modeltoseismic.txt is.
enum class ElementLine {
    element,        // eight finite numbers (more are ignored), layer 0 or above
    skipped,        // blank, or a comment starting with "#"
    negative_layer, // an element of a layer below 0: dropped by rule (box walls, rigid blocks)
    malformed,      // fewer than eight numbers, or one that is not finite
};

// One element line by the reader's rules (white space stripped in place); values receives the
// eight numbers of an element.
[[nodiscard]] ElementLine classify_element_line(char* line, double values[8]);

} // namespace tessik
