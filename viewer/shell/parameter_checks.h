// The checks of the parameter file and of typed values against the ranges the processing
// programs accept (exchange/parameter_ranges.h), so that neither the dialog nor a hand edit
// leads to a run that is refused.
#pragma once

#include <string>

// "" when value is accepted for key (or key has no range), else "<where>: <key> = <text> is
// refused: <key> must be a number from <lowest> to <highest> <unit> (<why>)".
namespace tessik {

std::string parameter_value_refusal(const std::string& where, const std::string& key, double value,
                                    const std::string& text);

// The first line of the parameter file whose value the programs refuse: the file, the key and the
// text found there, and why; "" when every value is usable or the file cannot be read.
std::string check_parameter_file(const std::string& path);

// The value text of the last "key = value" line of the file (blanks stripped); "" when none.
std::string parameter_file_text(const std::string& path, const std::string& key);

} // namespace tessik
