// tessikbatch: the seismic processing of whole DEM runs without the window, on one machine or, under
// mpirun, on several.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/cluster.h"
#include "batch/options.h"

using namespace tessik;

namespace {

int run(int argc, char** argv, const Cluster& cluster) {
    const bool lead = cluster.rank == 0;
    const ParsedCommandLine parsed = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    switch (parsed.action) {
    case ParsedCommandLine::Action::help:
        if (lead) {
            std::fputs(help_text().c_str(), stdout);
        }
        return 0;
    case ParsedCommandLine::Action::version:
        if (lead) {
            std::printf("tessikbatch %s\n", TESSIK_VERSION);
        }
        return 0;
    case ParsedCommandLine::Action::usage_error:
        if (lead) {
            std::fprintf(stderr, "tessikbatch: %s\n%s\nTry 'tessikbatch --help' for the options.\n",
                         parsed.error.c_str(), usage_line());
        }
        return 2;
    case ParsedCommandLine::Action::run:
        break;
    }
    const int code = run_batch(parsed.options, cluster, stdout, stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const Cluster cluster = start_cluster(argc, argv);
    int code = 1;
    // An allocation that fails anywhere outside an increment ends the run with a message, not in
    // std::terminate.
    try {
        code = run(argc, argv, cluster);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tessikbatch: out of memory; the run is stopped\n");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "tessikbatch: %s; the run is stopped\n", failure.what());
    }
    stop_cluster();
    return code;
}
