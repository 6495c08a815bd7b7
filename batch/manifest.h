// OUT/manifest.csv: one row per increment with its input, status, message, run times and outputs.
#pragma once

#include <string>
#include <vector>

#include "batch/stages.h"

namespace tessik {

// The header line and one line per record, fields quoted where they hold a comma, a quote or a
// line break; outputs separated by ";".
std::string manifest_text(const std::vector<IncrementRecord>& records);

// Writes OUT/manifest.csv through a temporary file; "" or the failure.
[[nodiscard]] std::string write_manifest(const std::string& out_dir, const std::vector<IncrementRecord>& records);

// A record as one line of text and back, for handing records between processes.
std::string encode_record(const IncrementRecord& record);
IncrementRecord decode_record(const std::string& text);

} // namespace tessik
