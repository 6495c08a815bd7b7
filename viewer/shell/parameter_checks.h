// The check of the parameter file against the ranges the processing programs accept
// (exchange/parameter_ranges.h), so that a hand edit does not lead to a run that is refused.
#pragma once

#include <string>

namespace tessik {

// The first line of the parameter file whose value the programs refuse: the file, the key and the
// text found there, and why; "" when every value is usable or the file cannot be read.
[[nodiscard]] std::string check_parameter_file(const std::string& path);

} // namespace tessik
