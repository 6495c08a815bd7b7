// The batch's NetCDF and VTK outputs, per increment and per run.
#include "batch/result_exports.h"

#include "batch/increment_record.h"

#include <algorithm>

#include "batch/increments.h"
#include "exports/netcdf_writer.h"
#include "exports/vtk_writer.h"

namespace tessik {

namespace {

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "depth" of "tessik_depth.vti": the dataset's label, which fixes its part in the collection.
std::string dataset_label(const std::string& file) {
    const std::string prefix = std::string(kIncrementVtkStem) + "_";
    if (file.compare(0, prefix.size(), prefix) != 0 || !(ends_with(file, ".vti") || ends_with(file, ".vtp"))) {
        return "";
    }
    // The prefix ends in an underscore, which neither extension contains, so the two cannot
    // overlap and the length cannot go below zero; 4 is the length of ".vti" and ".vtp".
    return file.substr(prefix.size(), file.size() - prefix.size() - 4);
}

bool finished(const IncrementRecord& r) { return r.status != IncrementStatus::failed; }

} // namespace

// Reads the products once and hands the same run to both writers. The first failure returns at
// once, so after a NetCDF error no VTK files are written. notes is replaced after a good read,
// even if a writer then fails; with neither format asked for it is left as it was.
std::string write_increment_exports(const ExportFormats& formats, const std::string& work, const std::string& model,
                                    int increment, const StructureLimits& limits, std::vector<std::string>& notes) {
    if (!formats.netcdf && !formats.vtk) {
        return "";
    }
    RunDescription about;
    about.model = model;
    about.increment = increment;
    about.has_limits = true;
    about.limits = limits;
    RunProducts run;
    const std::string error = read_run_products(work, about, run);
    if (!error.empty()) {
        return error;
    }
    notes = run.notes;
    if (formats.netcdf) {
        const std::string failure = write_netcdf_results(work + "/" + kIncrementNetcdfName, run);
        if (!failure.empty()) {
            return failure;
        }
    }
    if (formats.vtk) {
        // The list is not used further: write_run_exports works the datasets out again from the
        // file names in the records.
        std::vector<VtkDataset> datasets;
        return write_vtk_results(work + "/" + kIncrementVtkStem, run, datasets);
    }
    return "";
}

// Failures are collected, so a collection that cannot be written does not stop the combined NetCDF
// file. An empty result means success.
std::vector<std::string> write_run_exports(const std::string& out_dir, const ExportFormats& formats,
                                           bool netcdf_combined, const std::vector<IncrementRecord>& records) {
    std::vector<std::string> failures;
    // Pointers into records save copying and are not kept after this call. Failed increments are
    // left out; the sort puts the rest in order of number, whatever order the records came in.
    std::vector<const IncrementRecord*> sorted;
    for (const IncrementRecord& r : records) {
        if (finished(r)) {
            sorted.push_back(&r);
        }
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const IncrementRecord* a, const IncrementRecord* b) { return a->number < b->number; });
    if (formats.vtk) {
        // One part number per kind of dataset over the whole run, so ParaView keeps each in its place.
        std::vector<std::string> labels;
        for (const IncrementRecord* r : sorted) {
            for (const std::string& file : r->outputs) {
                const std::string label = dataset_label(file);
                if (!label.empty() && std::find(labels.begin(), labels.end(), label) == labels.end()) {
                    labels.push_back(label);
                }
            }
        }
        // Sorting makes the part numbers depend on which labels exist, not on the order files are
        // listed. With labels depth and model over the run, model is part 1 even in an increment
        // that has no depth.
        std::sort(labels.begin(), labels.end());
        std::vector<PvdEntry> entries;
        for (const IncrementRecord* r : sorted) {
            for (const std::string& file : r->outputs) {
                const std::string label = dataset_label(file);
                if (!label.empty()) {
                    const int part = static_cast<int>(std::find(labels.begin(), labels.end(), label) - labels.begin());
                    // The path is relative to out_dir, where the collection itself lies, so the
                    // folder can be moved as a whole.
                    entries.push_back(PvdEntry{r->number, part, increment_dir_name(r->number) + "/" + file});
                }
            }
        }
        const std::string error = write_pvd(out_dir + "/" + kRunPvdName, entries);
        if (!error.empty()) {
            failures.push_back(error);
        }
    }
    if (netcdf_combined) {
        std::vector<NetcdfIncrementFile> files;
        for (const IncrementRecord* r : sorted) {
            // Tests the recorded outputs and not formats.netcdf: an increment whose record does
            // not list the file is passed over.
            if (std::find(r->outputs.begin(), r->outputs.end(), kIncrementNetcdfName) != r->outputs.end()) {
                files.push_back(
                    {r->number, out_dir + "/" + increment_dir_name(r->number) + "/" + kIncrementNetcdfName});
            }
        }
        const std::string error = write_netcdf_run(out_dir + "/" + kRunNetcdfName, files);
        if (!error.empty()) {
            failures.push_back(error);
        }
    }
    return failures;
}

} // namespace tessik
