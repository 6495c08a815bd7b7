// make_example_models: writes the six example model results files into a folder; with --user-run
// the user-style run (modelresults/ and footwallposn/), with --pictures a PNG of each model.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/result_files.h"
#include "tools/models/example_models.h"
#include "tools/models/model_pictures.h"
#include "tools/models/sequence_models.h"

using namespace tessik;

namespace {

// Only the width is fixed; the height follows from the extent of each model.
constexpr int kPictureWidth = 2400; // pixels across a model picture

// Returns the exit code for a wrong command line, 2, so callers can tell it from a failed write,
// which gives 1.
int usage() {
    std::fprintf(stderr,
                 "usage: make_example_models OUTDIR            six examples as OUTDIR/modelresults<N>.txt\n"
                 "       make_example_models --user-run RUNDIR  RUNDIR/modelresults/modelresults120.txt and\n"
                 "                                              RUNDIR/footwallposn/footwall120.txt\n"
                 "       make_example_models --pictures OUTDIR  OUTDIR/model<N>.png of every model\n"
                 "       make_example_models --sequence DIR [--small]\n"
                 "                                              DIR/modelresults<N>.txt of the deformation sequence\n");
    return 2;
}

// Creates the parent folders first, so callers can pass paths into folders that do not exist yet.
// An error in doing so is not reported by itself; it shows when the file cannot be written.
[[nodiscard]] bool write_or_report(const std::string& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (write_text_file(path, text)) {
        return true;
    }
    std::fprintf(stderr, "make_example_models: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// The deformation sequence, full size or (with --small) the reduced one of the tests.
int write_sequence(const std::string& dir, const char* flag) {
    // A null flag means full size; a flag other than --small ends in the usage text before
    // anything is written.
    if (flag != nullptr && std::strcmp(flag, "--small") != 0) {
        return usage();
    }
    // The returned string is the path that failed, and empty means success.
    const std::string failed = write_sequence_models(flag ? SequenceSize::small : SequenceSize::full, dir);
    if (failed.empty()) {
        return 0;
    }
    std::fprintf(stderr, "make_example_models: cannot write %s: %s\n", failed.c_str(), std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // The test for '-' keeps an option given without its folder, such as a lone --pictures, from
    // being taken as the output folder; it falls through to usage().
    if (argc == 2 && argv[1][0] != '-') {
        const std::string dir = argv[1];
        const std::vector<int>& list = example_increments();
        // Sized before the parallel loop so that each iteration fills its own slot without a lock.
        // The files are written afterwards, one by one in menu order.
        std::vector<std::string> texts(list.size());
#pragma omp parallel for schedule(dynamic)
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            texts[static_cast<std::size_t>(i)] =
                format_model_results(build_example_model(list[static_cast<std::size_t>(i)]).main);
        }
        bool ok = true;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The write stands before && ok, so a failure does not skip the remaining files but
            // still makes the exit code 1.
            ok = write_or_report(dir + "/" + model_results_name(list[i]), texts[i]) && ok;
        }
        return ok ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--user-run") == 0) {
        const std::string dir = argv[2];
        const ExampleModel m = build_example_model(kUserRunIncrement);
        bool ok = write_or_report(dir + "/" + kModelResultsFolder + "/" + model_results_name(kUserRunIncrement),
                                  format_model_results(m.main));
        // As above, the footwall file is tried even when the main file failed.
        ok = write_or_report(dir + "/" + kFootwallFolder + "/" + footwall_name(kUserRunIncrement),
                             format_model_results(m.footwall)) &&
             ok;
        return ok ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--pictures") == 0) {
        const std::string dir = argv[2];
        std::error_code ec;
        // Made once before the threads start, because write_model_png does not create folders.
        std::filesystem::create_directories(dir, ec);
        // A copy, since the user-style run is appended and the shared list is const.
        std::vector<int> list = example_increments();
        list.push_back(kUserRunIncrement);
        bool ok = true;
#pragma omp parallel for schedule(dynamic)
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            // Building, drawing and saving happen in one iteration, so a model is held in memory
            // only while its own picture is made.
            const ExampleModel m = build_example_model(list[static_cast<std::size_t>(i)]);
            const std::string error =
                write_model_png(m, kPictureWidth, dir + "/model" + std::to_string(m.increment) + ".png");
#pragma omp critical
            {
                // The critical section guards ok, which the threads share, and lets them print one
                // at a time.
                if (!error.empty()) {
                    std::fprintf(stderr, "make_example_models: cannot write %s\n", error.c_str());
                }
                ok = ok && error.empty();
            }
        }
        return ok ? 0 : 1;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--sequence") == 0) {
        // argv[3] is read only when argc is 4; otherwise a null flag selects the full sequence.
        return write_sequence(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    return usage();
}
