// SEG-Y encoding of one section: the textual, binary and trace headers of the two layouts and the
// sample formats (IEEE code 5, IBM code 1), all big-endian. No file access here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/grid.h"
#include "exchange/segy_layout.h"

namespace tessik {

enum class SegyDomain { depth, time };

// What the standard layout's textual header says about a file (the specified layout ignores it),
// and where its first trace lies.
struct SegyDescription {
    std::string product;  // what the samples are: "DEPTH-MIGRATED IMAGE"; "" when not known
    std::string model;    // the model results file of the run; "" when not known
    int increment = -1;   // deformation increment of that model; below 0 when not known
    double dx = 0.0;      // trace spacing, m; 0 when not known
    double first_x = 0.0; // x of the first trace, m: the structure's least x, where the viewer's
                          // distance axis and readout put trace 1
    // The datum when the sections of a sequence share one: the model elevation (y up) of the first
    // sample (depth 0, time 0), stated in the text header and, in the standard layout, in the
    // elevation and datum fields. Not stated when has_datum is false (a model's own frame).
    bool has_datum = false;
    double datum_elevation = 0.0; // m
};

// One section to encode and write: the grid (samples rows of traces columns, row-major: sample j
// of trace i at j * traces + i) with its sampling step, domain, per-trace positions (empty or
// short lists: trace i at i * 15 m, y 0), sample format, header layout and description.
struct SegySection {
    GridView<float> grid; // rows: samples per trace, cols: traces
    float step = 0.0f;    // DZ in m (depth) or DT in s (time)
    SegyDomain domain = SegyDomain::depth;
    std::vector<float> x; // trace positions, m
    std::vector<float> y;
    SegyFormat format = SegyFormat::ieee;
    SegyLayout layout = SegyLayout::specified;
    SegyDescription about;
};

// The interval fields hold two's complement 16-bit numbers, so the largest interval is 32767
// (millimetres for depth, microseconds for time) and the largest sample count 32767.
constexpr int kSegyMaxInterval = 32767;
constexpr int kSegyMaxSamples = 32767;
// Coordinates of the standard layout are centimetres: scalar -100.
constexpr int kSegyStandardCoordinateScalar = -100;

// The IBM hexadecimal float bits of an IEEE single (truncating; zero gives 0).
std::uint32_t ieee_to_ibm(float value);

// The specified layout's 3200-byte ASCII text header; card 5 states about's datum when it has one.
std::string segy_text_header(int traces, int samples, SegyDomain domain, SegyFormat format,
                             const SegyDescription& about = {});
// The standard layout's textual header as 3200 ASCII characters (40 cards C01 to C40); the
// file holds it in EBCDIC.
std::string segy_standard_text_header(const SegySection& section);

// The interval field of a step: trunc(step * 1000) millimetres for depth, trunc(step * 1000000)
// microseconds for time, the product formed in single precision (may lie outside the field).
double segy_interval_value(float step, SegyDomain domain);

// "" when every header field of the section can be represented (and its sizes fit the 32-bit
// counters of the encoding), else a message naming the field, its value and the limit.
[[nodiscard]] std::string check_segy_section(const SegySection& section);

// Fills the 400-byte binary header and trace i's 240-byte header of a checked section.
void fill_segy_binary_header(const SegySection& section, char* header);
void fill_segy_trace_header(const SegySection& section, int i, char* header);
// Trace i's samples in the file's big-endian sample format, 4 bytes each, into out.
void encode_segy_samples(const SegySection& section, int i, char* out);

} // namespace tessik
