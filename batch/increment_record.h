// The record of one increment of a batch run: what became of it, why, how long each part took and
// what it wrote. The manifest writes it, the processes hand it to each other, the exports read it.
#pragma once

#include <string>
#include <vector>

namespace tessik {

// Seconds spent in each part of an increment.
struct IncrementTimes {
    double export_s = 0.0; // model read and element export
    double gridding_s = 0.0;
    double migration_s = 0.0; // imaging: modelling and migration, PSF imaging
    double output_s = 0.0;    // SEG-Y, summary, figures, moving into place
    double total_s = 0.0;
};

// What became of an increment; the manifest spells it with status_name.
enum class IncrementStatus {
    done,    // run and moved into place
    skipped, // complete from an earlier run, left alone
    failed,  // not run to the end; the message says why (also a record nobody finished)
};

// "done", "skipped" or "failed".
inline const char* status_name(IncrementStatus status) {
    switch (status) {
    case IncrementStatus::done:
        return "done";
    case IncrementStatus::skipped:
        return "skipped";
    case IncrementStatus::failed:
        break;
    }
    return "failed";
}

// One row of the manifest.
struct IncrementRecord {
    int number = -1;
    std::string input;
    IncrementStatus status = IncrementStatus::failed;
    std::string message; // why it failed or was skipped; "" when done
    IncrementTimes times;
    std::vector<std::string> outputs; // files below OUT/increment_<N>/, relative, in name order
};

} // namespace tessik
