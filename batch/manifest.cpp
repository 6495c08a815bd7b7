// The manifest file and the record encoding between processes.
#include "batch/manifest.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "exchange/file_io.h"

namespace tessik {

namespace {

// Puts increment records into two text forms: the CSV manifest, and a compact string that one
// process encodes and another decodes. encode_record and decode_record are a pair and must agree
// on field order, field count and separators. The CSV rounds times to milliseconds, while the
// encoded form keeps them exact.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    return out + "\"";
}

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", s);
    return buf;
}

std::string join(const std::vector<std::string>& items, char sep) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i ? std::string(1, sep) : "") + items[i];
    }
    return out;
}

// Empty pieces are kept, so n separators give n + 1 pieces and an empty text gives one empty
// piece. decode_record's field count relies on this.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return out;
        }
        start = at + 1;
    }
}

// Control characters, because paths and messages can hold commas, semicolons and spaces.
constexpr char kFieldSep = '\x1f';
constexpr char kItemSep = '\x1e';

} // namespace

std::string manifest_text(const std::vector<IncrementRecord>& records) {
    std::string text = "increment,input,status,message,export_s,gridding_s,migration_s,output_s,total_s,outputs\n";
    for (const IncrementRecord& r : records) {
        // A skipped increment leaves its five time cells empty, so that it does not read as a run
        // of 0.000 seconds. The commas stay and keep the columns aligned.
        const bool timed = r.status != IncrementStatus::skipped;
        text += (r.number >= 0 ? std::to_string(r.number) : std::string()) + "," + csv_field(r.input) + "," +
                status_name(r.status) + "," + csv_field(r.message) + ",";
        for (double s :
             {r.times.export_s, r.times.gridding_s, r.times.migration_s, r.times.output_s, r.times.total_s}) {
            text += (timed ? seconds_text(s) : std::string()) + ",";
        }
        text += csv_field(join(r.outputs, ';')) + "\n";
    }
    return text;
}

std::string write_manifest(const std::string& out_dir, const std::vector<IncrementRecord>& records) {
    return write_whole_file(out_dir + "/manifest.csv", manifest_text(records));
}

std::string encode_record(const IncrementRecord& r) {
    // 17 significant digits bring a double back unchanged. One number takes at most 24 characters,
    // so five with four separators need 124 and fit.
    char times[160];
    std::snprintf(times, sizeof times, "%.17g%c%.17g%c%.17g%c%.17g%c%.17g", r.times.export_s, kFieldSep,
                  r.times.gridding_s, kFieldSep, r.times.migration_s, kFieldSep, r.times.output_s, kFieldSep,
                  r.times.total_s);
    return std::to_string(r.number) + kFieldSep + r.input + kFieldSep + status_name(r.status) + kFieldSep + r.message +
           kFieldSep + times + kFieldSep + join(r.outputs, kItemSep);
}

IncrementRecord decode_record(const std::string& text) {
    const std::vector<std::string> f = split(text, kFieldSep);
    IncrementRecord r;
    // Number, input, status, message, five times and the outputs make ten. Any other count gives a
    // failed record with the default number -1.
    if (f.size() != 10) {
        r.status = IncrementStatus::failed;
        r.message = "a record from another process could not be read";
        return r;
    }
    r.number = std::atoi(f[0].c_str());
    r.input = f[1];
    r.status = IncrementStatus::failed; // a status text this program does not write
    for (IncrementStatus s : {IncrementStatus::done, IncrementStatus::skipped}) {
        if (f[2] == status_name(s)) {
            r.status = s;
        }
    }
    r.message = f[3];
    r.times.export_s = std::strtod(f[4].c_str(), nullptr);
    r.times.gridding_s = std::strtod(f[5].c_str(), nullptr);
    r.times.migration_s = std::strtod(f[6].c_str(), nullptr);
    r.times.output_s = std::strtod(f[7].c_str(), nullptr);
    r.times.total_s = std::strtod(f[8].c_str(), nullptr);
    // split would turn an empty field into a list with one empty name; the check keeps an empty
    // output list empty.
    if (!f[9].empty()) {
        r.outputs = split(f[9], kItemSep);
    }
    return r;
}

} // namespace tessik
