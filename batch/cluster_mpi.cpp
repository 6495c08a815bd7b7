// The MPI build. Only each process's main thread calls MPI (MPI_THREAD_FUNNELED); job threads hand
// their records to it through a queue. Rank 0 polls for requests with a short sleep between
// probes, so that waiting does not take a core from the increments.
#include "batch/cluster.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include <mpi.h>

#include "batch/manifest.h"

namespace tessik {

namespace {

constexpr int kTagHello = 1;   // worker -> 0: its job count
constexpr int kTagRequest = 2; // worker -> 0: a finished record (or empty) and a free slot
constexpr int kTagAssign = 3;  // 0 -> worker: an index, or -1 when there is nothing left

bool mpi_started = false;

std::string receive_text(int source, int tag, MPI_Status& status) {
    MPI_Probe(source, tag, MPI_COMM_WORLD, &status);
    int length = 0;
    MPI_Get_count(&status, MPI_CHAR, &length);
    std::string text(static_cast<std::size_t>(length), '\0');
    MPI_Recv(text.data(), length, MPI_CHAR, status.MPI_SOURCE, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return text;
}

// True when a launcher (mpirun, srun) started this process as a rank of a parallel run.
bool started_by_launcher() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_SIZE", "PMI_RANK"}) {
        if (std::getenv(name) != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

Cluster start_cluster(int& argc, char**& argv) {
    Cluster c;
    // A process started on its own is a run of one: MPI is not started at all.
    if (!started_by_launcher()) {
        return c;
    }
    int provided = 0;
    if (MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS) {
        return c;
    }
    mpi_started = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &c.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &c.size);
    MPI_Comm local;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, c.rank, MPI_INFO_NULL, &local);
    MPI_Comm_size(local, &c.local_size);
    // Rank 0 only hands out increments: it leaves its cores to the ranks beside it.
    int lead_here = c.rank == 0 ? 1 : 0, lead_local = 0;
    MPI_Allreduce(&lead_here, &lead_local, 1, MPI_INT, MPI_MAX, local);
    if (c.size > 1 && lead_local && c.local_size > 1) {
        --c.local_size;
    }
    MPI_Comm_free(&local);
    return c;
}

void stop_cluster() {
    if (mpi_started) {
        MPI_Finalize();
    }
    mpi_started = false;
}

std::vector<IncrementRecord> coordinate_increments(const std::vector<int>& indices,
                                                   const std::function<void(const IncrementRecord&)>& finished) {
    int size = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    int slots = 0;
    for (int r = 1; r < size; ++r) {
        int jobs = 0;
        MPI_Recv(&jobs, 1, MPI_INT, r, kTagHello, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        slots += jobs;
    }
    std::vector<IncrementRecord> records(indices.size());
    std::vector<int> given(static_cast<std::size_t>(size), 0);
    std::size_t next = 0;
    int retired = 0;
    while (retired < slots) {
        int waiting = 0;
        MPI_Status status;
        MPI_Iprobe(MPI_ANY_SOURCE, kTagRequest, MPI_COMM_WORLD, &waiting, &status);
        if (!waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        const std::string text = receive_text(status.MPI_SOURCE, kTagRequest, status);
        if (!text.empty()) {
            // The record's position travels in front of it.
            const std::size_t bar = text.find('|');
            const std::size_t slot = static_cast<std::size_t>(std::atol(text.substr(0, bar).c_str()));
            if (slot < records.size()) {
                records[slot] = decode_record(text.substr(bar + 1));
                if (finished) {
                    finished(records[slot]);
                }
            }
        }
        int assign[2] = {-1, -1};
        if (next < indices.size()) {
            assign[0] = indices[next];
            assign[1] = static_cast<int>(next);
            ++next;
        } else {
            ++retired;
        }
        MPI_Send(assign, 2, MPI_INT, status.MPI_SOURCE, kTagAssign, MPI_COMM_WORLD);
    }
    return records;
}

void serve_increments(int jobs, const std::function<IncrementRecord(int)>& run) {
    MPI_Send(&jobs, 1, MPI_INT, 0, kTagHello, MPI_COMM_WORLD);
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> finished; // encoded records with their position, for rank 0
    std::vector<std::thread> threads;
    auto ask = [&](const std::string& text) {
        MPI_Send(text.data(), static_cast<int>(text.size()), MPI_CHAR, 0, kTagRequest, MPI_COMM_WORLD);
        int assign[2] = {-1, -1};
        MPI_Recv(assign, 2, MPI_INT, 0, kTagAssign, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        if (assign[0] < 0) {
            return false;
        }
        const int index = assign[0];
        const int position = assign[1];
        threads.emplace_back([&, index, position] {
            const IncrementRecord record = run(index);
            std::lock_guard<std::mutex> lock(mutex);
            finished.push_back(std::to_string(position) + "|" + encode_record(record));
            wake.notify_one();
        });
        return true;
    };
    int active = 0;
    for (int j = 0; j < jobs; ++j) {
        if (ask("")) {
            ++active;
        }
    }
    while (active > 0) {
        std::string text;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return !finished.empty(); });
            text = std::move(finished.front());
            finished.pop_front();
        }
        if (!ask(text)) {
            --active;
        }
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

bool all_ranks_agree(bool ok) {
    int mine = ok ? 1 : 0, all = 0;
    MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    return all == 1;
}

} // namespace tessik
