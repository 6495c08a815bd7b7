// depthmig's entry check of its parameters against the shared table of accepted ranges.
#pragma once

#include <string>

#include "depthmig/parameters.h"

namespace tessik {

// Throws std::invalid_argument with the refusal of the first used key outside its range, naming
// path, the key and its text in map: DX, DZ, f0, n_ref, pad_x, nt and DT always; V, AP and
// noise_db when the velocity error is added, noise_db2 when ambient noise is added.
void check_parameter_ranges(const MigrationParameters& params, const ParameterMap& map, const std::string& path);

} // namespace tessik
