// The settings an increment was made with, kept in OUT/increment_<N>/run_settings.txt: the program
// version, the options that change its files, its frame, the parameter file and the layer table.
// A later run compares them with its own and redoes an increment made with other settings, so one
// output directory never mixes them.
#pragma once

#include <string>

#include "batch/stages.h"

namespace tessik {

// The record of the settings every increment of this run is made with.
std::string settings_record_text(const RunSettings& settings);

// What differs between a stored record and this run's ("" when nothing): the names of the
// differing items, as "settings changed: figures, parameters", or that there is no record.
std::string settings_difference(const std::string& stored, const std::string& current);

// settings_difference for increment number of out_dir: "" when its folder holds this run's record.
std::string increment_settings_change(const RunSettings& settings, int number);

} // namespace tessik
