// tessikbatch: the seismic processing of whole DEM runs without the window, on one machine or, under
// mpirun, on several.
#include <cstdio>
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
    const int code = run(argc, argv, cluster);
    stop_cluster();
    return code;
}
