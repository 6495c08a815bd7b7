// Finding the model results files of a run and their increment numbers.
#include "batch/increments.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

namespace tessik {

namespace fs = std::filesystem;

namespace {

// Turns the inputs of a run into one flat list of increments. collect_increments sorts each input
// into a directory, a missing path or a file; directories are filtered by name and format, and
// add_file_increments makes one entry per snapshot of a file. Problems travel as entries with a
// non-empty error instead of ending the collection, so they keep their place in the list. The
// check for repeated numbers runs over the finished list and therefore has to stay last.
constexpr const char* kNotAFile = "is not a model results file but a directory or another special file";

// The caller must already know that s[begin, end) holds digits only. An empty range gives -1, and
// so do more than nine digits: 999999999 still fits a 32-bit int, ten digits may not. "0012" gives
// 12.
int digits_value(const std::string& s, std::size_t begin, std::size_t end) {
    if (begin >= end || end - begin > 9) {
        return -1;
    }
    int v = 0;
    for (std::size_t i = begin; i < end; ++i) {
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// What lies between prefix and suffix must be at least one character but need not be a digit:
// "modelresults.txt" has exactly 12 + 4 characters and is refused, "modelresults_a.txt" passes.
// The comparison is case-sensitive.
bool is_model_results_name(const std::string& name) {
    const std::string prefix = "modelresults";
    const std::string suffix = ".txt";
    if (name.size() <= prefix.size() + suffix.size()) {
        return false;
    }
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The last part of path, also when it ends in "/".
std::string file_name(const std::string& path) {
    // filename() of a path ending in "/" is empty, so trailing slashes go first; a path of slashes
    // alone is left as it is.
    const std::size_t end = path.find_last_not_of('/');
    return fs::path(end == std::string::npos ? path : path.substr(0, end + 1)).filename().string();
}

// Whether a directory's file is one of its model files: a modelresults*.txt, or a particle file of
// the format asked for (auto: the formats that the first line tells apart with certainty).
bool is_directory_model(const fs::directory_entry& entry, const ParticleImport& import) {
    const std::string name = entry.path().filename().string();
    if (is_model_results_name(name)) {
        return import.format == DemFormat::automatic || import.format == DemFormat::results;
    }
    DemFormat found = DemFormat::automatic;
    // With results asked for, the short circuit refuses the file before any format detection is
    // tried.
    if (import.format == DemFormat::results || !detect_dem_format(entry.path().string(), found).empty()) {
        return false;
    }
    if (import.format == DemFormat::automatic) {
        return found == DemFormat::lammps || found == DemFormat::yade || found == DemFormat::mercury;
    }
    return found == import.format;
}

// The increments of one file: one per snapshot.
void add_file_increments(const std::string& path, const ParticleImport& import, std::vector<IncrementInput>& out) {
    const int from_name = increment_number(path);
    // Used where a snapshot brings no number of its own; a file name without a usable number
    // counts as increment 1.
    const int fallback = from_name >= 0 ? from_name : 1;
    std::vector<SnapshotEntry> entries;
    DemFormat format = DemFormat::results;
    const std::string error = list_snapshots(path, import, entries, &format);
    const std::string prefix = path + ": ";
    // IncrementInput keeps the path in its own field, so a leading "path: " would only repeat it.
    // Messages without that prefix pass unchanged.
    auto without_path = [&](const std::string& message) {
        return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
    };
    // A file that cannot be listed still yields one entry, so that it shows up as a failed
    // increment.
    if (!error.empty()) {
        out.push_back(IncrementInput{path, fallback, without_path(error), format, SnapshotEntry{}});
        return;
    }
    for (const SnapshotEntry& entry : entries) {
        // Several unnumbered snapshots of one file all get the fallback; collect_increments then
        // keeps the first and marks the others as repeats.
        const int number = entry.increment >= 0 ? entry.increment : fallback;
        out.push_back(IncrementInput{path, number, without_path(entry.error), format, entry});
    }
}

} // namespace

// Digits directly after "modelresults" win: "modelresults12_v3.txt" gives 12. In
// "modelresults_v3.txt" none follow directly, so the last run of digits counts and gives 3.
int increment_number(const std::string& path) {
    const std::string name = file_name(path);
    const std::string stem = fs::path(name).stem().string();
    const std::size_t at = stem.find("modelresults");
    if (at != std::string::npos) {
        std::size_t b = at + 12, e = b;
        // isdigit is undefined for negative values, which a plain char of a non-ASCII name can
        // have.
        while (e < stem.size() && std::isdigit(static_cast<unsigned char>(stem[e]))) {
            ++e;
        }
        if (e > b) {
            return digits_value(stem, b, e);
        }
    }
    // Walks back over the tail to the end of the last digit run, then to its start:
    // "dump_0050_final" gives 50. Without digits both ends reach 0 and digits_value returns -1.
    std::size_t e = stem.size();
    while (e > 0 && !std::isdigit(static_cast<unsigned char>(stem[e - 1]))) {
        --e;
    }
    std::size_t b = e;
    while (b > 0 && std::isdigit(static_cast<unsigned char>(stem[b - 1]))) {
        --b;
    }
    return digits_value(stem, b, e);
}

std::vector<IncrementInput> collect_increments(const std::vector<std::string>& inputs, const ParticleImport& import) {
    std::vector<IncrementInput> out;
    for (const std::string& input : inputs) {
        std::error_code ec;
        // Has to be tested before the general directory case, which would search the directory for
        // models.
        if (fs::is_directory(input, ec) && is_model_results_name(file_name(input))) {
            out.push_back(
                IncrementInput{input, increment_number(input), kNotAFile, DemFormat::results, SnapshotEntry{}});
        } else if (fs::is_directory(input, ec)) {
            std::vector<IncrementInput> found;
            for (const fs::directory_entry& entry : fs::directory_iterator(input, ec)) {
                const std::string name = entry.path().filename().string();
                if (!entry.is_regular_file(ec)) {
                    // Named as a model results file but not one: a failed increment, not a silent gap.
                    if (is_model_results_name(name)) {
                        found.push_back(IncrementInput{entry.path().string(), increment_number(name), kNotAFile,
                                                       DemFormat::results, SnapshotEntry{}});
                    }
                    continue;
                }
                if (is_directory_model(entry, import)) {
                    add_file_increments(entry.path().string(), import, found);
                }
            }
            // Directory iteration has no defined order. Sorting by number, then path, makes it
            // repeatable which of two files keeps a shared number; the stable sort leaves equal
            // snapshots of one file in their listed order.
            std::stable_sort(found.begin(), found.end(), [](const IncrementInput& a, const IncrementInput& b) {
                return a.number != b.number ? a.number < b.number : a.path < b.path;
            });
            if (found.empty()) {
                out.push_back(IncrementInput{input, -1, "no modelresults*.txt or particle files in this directory",
                                             DemFormat::results, SnapshotEntry{}});
            }
            out.insert(out.end(), found.begin(), found.end());
        } else if (!fs::exists(input, ec)) {
            out.push_back(IncrementInput{input, increment_number(input), "no such file or directory",
                                         DemFormat::results, SnapshotEntry{}});
        } else {
            add_file_increments(input, import, out);
        }
    }
    // The first entry without an error owns its number, across all inputs. Entries that already
    // failed are passed over, so an unreadable file for increment 5 does not block a good one that
    // follows.
    std::map<int, std::string> seen;
    for (IncrementInput& in : out) {
        if (!in.error.empty()) {
            continue;
        }
        const auto [it, fresh] = seen.emplace(in.number, in.path);
        if (!fresh) {
            in.error = "increment " + std::to_string(in.number) + " is already given by " + it->second;
        }
    }
    return out;
}

std::string increment_dir_name(int number) { return "increment_" + std::to_string(number); }

} // namespace tessik
