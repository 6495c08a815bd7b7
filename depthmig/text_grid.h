// Reading the text matrices that the gridding program writes (velocity.txt, impedance.txt).
#pragma once

#include <string>

#include "exchange/grid.h"

namespace tessik {

// One row per line that holds numbers; the first such line sets the column count, shorter rows
// are padded with 0.0 and longer rows cut. Blank lines and lines starting with "#" are skipped;
// a row ends at the first token that is not a number. Empty grid when the file cannot be opened,
// is no regular file of at most kMaxTextGridBytes or holds no numbers. *failure (when given)
// receives "<path>: <reason>" for a path that names something that cannot be read, "" otherwise
// (a missing file among them). Throws std::length_error naming the sizes and the limit when padding the
// short rows would need more than 4 cells per number read plus 2^20, or more than kMaxGridCells.
Grid<double> load_text_grid(const std::string& path, std::string* failure = nullptr);

} // namespace tessik
