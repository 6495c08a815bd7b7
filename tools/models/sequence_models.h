// A deformation sequence: one run of a growing listric normal fault written at several increments,
// the same discs displaced step by step and growth strata laid down after each step.
#pragma once

#include <string>
#include <vector>

#include "tools/models/example_models.h"

namespace tessik {

// Size of a sequence: the full example, or a small one that a test runs in seconds.
enum class SequenceSize { full, small };

// Increment numbers of the files of a sequence, in run order (the DEM run writes every tenth).
std::vector<int> sequence_increments(SequenceSize size);

// The model of every increment of the sequence, in run order.
std::vector<ExampleModel> build_sequence_models(SequenceSize size);

// Writes dir/modelresults<N>.txt for every increment; "" or the path that could not be written.
[[nodiscard]] std::string write_sequence_models(SequenceSize size, const std::string& dir);

} // namespace tessik
