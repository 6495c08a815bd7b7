// The SEG-Y header layouts and sample formats, named where both the view state and the SEG-Y
// writer see them.
#pragma once

#include <cstdint>
#include <string>

namespace tessik {

// The two header layouts. specified: the plain layout (ASCII text header, interval, samples and
// format in the binary header). standard: SEG-Y revision 1 (EBCDIC textual header of 40 cards,
// revision 0x0100, fixed-length traces, a 2D line with inline and crossline numbers).
enum class SegyLayout { specified, standard };

// "specified" or "standard".
const char* segy_layout_name(SegyLayout layout);

// Reads a name printed by segy_layout_name; false (layout untouched) for any other text.
[[nodiscard]] bool parse_segy_layout(const std::string& name, SegyLayout& layout);

// The sample format of a file: the code in bytes 3225-3226 of the binary header (the value of the
// enumerator), 4-byte big-endian samples either way.
enum class SegyFormat : std::int16_t {
    ibm = 1,  // IBM hexadecimal floating point
    ieee = 5, // IEEE single precision
};

// The binary header's code of a format: 1 or 5.
constexpr int segy_format_code(SegyFormat format) { return static_cast<int>(format); }

} // namespace tessik
