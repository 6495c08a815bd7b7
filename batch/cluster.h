// Spreading increments over the processes of an MPI run: rank 0 hands them out as ranks ask and
// collects the records; every other rank runs its increments in its own job threads. Without MPI
// in the build (or in a run of one process) there is one rank and nothing to spread.
#pragma once

#include <functional>
#include <vector>

#include "batch/increments.h"
#include "batch/stages.h"

namespace tessik {

struct Cluster {
    int rank = 0;
    int size = 1;
    int local_size = 1; // processes of this run on this machine that run increments
};

// Starts MPI when the program was built with it; safe to call in a run without mpirun.
Cluster start_cluster(int& argc, char**& argv);
void stop_cluster();

// Rank 0 of a run of several: hands out the increments at the given indices to the other ranks
// and returns their records in the order of indices; finished is called as each arrives.
std::vector<IncrementRecord> coordinate_increments(const std::vector<int>& indices,
                                                   const std::function<void(const IncrementRecord&)>& finished);

// Every other rank: asks rank 0 for increments, runs up to jobs at a time with run, and sends the
// records back, until rank 0 has none left.
void serve_increments(int jobs, const std::function<IncrementRecord(int index)>& run);

// The status of every rank combined: true when all ranks pass true.
bool all_ranks_agree(bool ok);

} // namespace tessik
