// A whole batch run: the increments of the inputs, side by side in job threads and, in an MPI run,
// over the ranks; then the manifest and the movie.
#pragma once

#include <cstdio>

#include "batch/cluster.h"
#include "batch/options.h"

namespace tessik {

// Cores this process may use: its CPU affinity, shared with the other processes of the run on
// this machine when they were not bound to cores of their own.
int cores_for_process(const Cluster& cluster);

// Runs everything; returns the exit code (0 all done or skipped, 1 a failure, 2 a refused option).
[[nodiscard]] int run_batch(const BatchOptions& options, const Cluster& cluster, std::FILE* out, std::FILE* err);

} // namespace tessik
