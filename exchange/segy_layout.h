// The SEG-Y header layouts, named where both the view state and the SEG-Y writer see them.
#pragma once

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

} // namespace tessik
