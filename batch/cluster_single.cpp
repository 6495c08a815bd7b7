// The build without MPI: one process, one rank.
#include "batch/cluster.h"

namespace tessik {

Cluster start_cluster(int&, char**&) { return Cluster{}; }
void stop_cluster() {}

std::vector<IncrementRecord> coordinate_increments(const std::vector<int>&,
                                                   const std::function<void(const IncrementRecord&)>&) {
    return {};
}

void serve_increments(int, const std::function<IncrementRecord(int)>&) {}

bool all_ranks_agree(bool ok) { return ok; }

} // namespace tessik
