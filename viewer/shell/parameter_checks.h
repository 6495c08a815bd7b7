// What the processing programs accept for each key of the parameter file, and the checks of the
// file and of typed values against it, so that neither the dialog nor a hand edit can save what a
// run refuses.
#pragma once

#include <string>

// "" when value is accepted for key (or key has no range), else "<where>: <text> is refused:
// <key> must be a number from <lowest> to <highest> <unit>.".
std::string parameter_value_refusal(const std::string& where, const std::string& key, double value,
                                    const std::string& text);

// The first line of the parameter file whose value the programs refuse: the file, the key and the
// text found there, and why; "" when every value is usable or the file cannot be read.
std::string check_parameter_file(const std::string& path);

// The value text of the last "key = value" line of the file (blanks stripped); "" when none.
std::string parameter_file_text(const std::string& path, const std::string& key);
