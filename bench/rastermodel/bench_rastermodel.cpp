// Times each phase of a rastermodel run on a layered model of 40,000 elements.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "exchange/element_model.h"
#include "exchange/seismic_parameters.h"
#include "rastermodel/gridding_run.h"
#include "tests/support/temp_dir.h"

using namespace tessik;

namespace {

// A 10 km by 2.5 km section of 25 flat layers of discs 8 to 25 m in radius, fixed seed.
std::vector<ElementRecord> layered_model(int count) {
    std::vector<ElementRecord> records;
    std::uint64_t state = 2024;
    auto uniform = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < count; ++k) {
        ElementRecord e;
        e.id = k + 1;
        e.x = 10000.0 * uniform();
        e.y = -2500.0 * uniform();
        e.radius = 8.0 + 17.0 * uniform();
        e.layer_id = 1 + static_cast<int>((e.y + 2500.0) / 100.0);
        e.density = 2000.0 + 20.0 * e.layer_id;
        e.velocity = 2500.0 + 60.0 * e.layer_id;
        records.push_back(e);
    }
    return records;
}

// Stops the benchmark with the reason when a fixture file could not be written.
void require_written(const std::string& failure) {
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_rastermodel: %s\n", failure.c_str());
        std::exit(1);
    }
}

} // namespace

int main() {
    const ProcessingDir work;
    const std::vector<ElementRecord> records = layered_model(40000);
    StructureLimits limits;
    for (const ElementRecord& e : records) {
        include_in_limits(limits, e.x, e.y);
    }
    apply_limit_margins(limits);
    require_written(
        write_element_model_files(1, records, limits, work.file("modeltoseismic.txt"), work.file("limits.txt")));
    for (double cell : {15.0, 5.0}) {
        SeismicParameters params;
        params.DX = cell;
        params.DZ = cell;
        require_written(write_seismic_parameters(params, work.file("seisparams.txt")));
        std::printf("40000 elements, cells of %g m:\n", cell);
        std::fflush(stdout);
        PhaseTimes times;
        if (run_rastermodel(work.dir.path, std::cout, std::cerr, &times) != 0) {
            return 1; // the program has said why on standard error
        }
        std::fflush(stdout);
    }
    return 0;
}
