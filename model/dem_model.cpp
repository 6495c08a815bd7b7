// Model results reader (main elements and footwall companion) and the export of the element
// model and limits files.
#include "model/dem_model.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "exchange/result_files.h"
#include "model/layer_table.h"

namespace tessik {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Longest word kept from a model results file; a number never comes near it.
constexpr std::size_t kMaxWordLength = 256;

// Characters of a refused word quoted in a message.
constexpr std::size_t kQuotedWordLength = 40;

// Hands out the white-space separated words of an open file one at a time, without holding the
// file in memory. A word longer than kMaxWordLength keeps its first characters and is marked cut.
// A NUL byte ends the reading: a text model file holds none.
struct WordReader {
    std::FILE* file;
    bool found_nul = false; // a NUL byte was met; no further words are handed out
};

bool next_word(WordReader& reader, std::string& word, bool& cut) {
    word.clear();
    cut = false;
    if (reader.found_nul) {
        return false;
    }
    int c = 0;
    while ((c = std::getc(reader.file)) != EOF && is_blank(static_cast<char>(c))) {
    }
    while (c != EOF && !is_blank(static_cast<char>(c))) {
        if (c == '\0') {
            reader.found_nul = true;
            word.clear();
            return false;
        }
        if (word.size() < kMaxWordLength) {
            word.push_back(static_cast<char>(c));
        } else {
            cut = true;
        }
        c = std::getc(reader.file);
    }
    return !word.empty();
}

// A word for a message: in quotes, shortened when long.
std::string quoted(const std::string& word, bool cut) {
    if (!cut && word.size() <= kQuotedWordLength) {
        return "\"" + word + "\"";
    }
    return "\"" + word.substr(0, kQuotedWordLength) + "...\"";
}

// "<path>: <the system's reason>" when reading the file failed or met a NUL byte, else "".
std::string read_failure(const WordReader& reader, const std::string& path) {
    if (reader.found_nul) {
        return path + ": the file holds a NUL byte, so it is not a text model results file";
    }
    return std::ferror(reader.file) != 0 ? describe_file_error(path, errno != 0 ? errno : EIO) : std::string();
}

// Steps over a UTF-8 byte-order mark at the start of the file (editors on some systems write
// one); any other start is read from the first byte.
void skip_byte_order_mark(std::FILE* file) {
    unsigned char start[3] = {0, 0, 0};
    const std::size_t got = std::fread(start, 1, 3, file);
    if (got == 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) {
        return;
    }
    std::rewind(file);
}

[[nodiscard]] bool convert_int(const std::string& word, int& value) {
    const char* first = word.data();
    const char* last = first + word.size();
    if (first + 1 < last && *first == '+' && first[1] != '-') {
        ++first;
    }
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

// A finite real that takes the whole word.
[[nodiscard]] bool convert_real(const std::string& word, double& value) {
    const char* stop = nullptr;
    value = parse_c_double(word.c_str(), &stop);
    return stop == word.c_str() + word.size() && std::isfinite(value);
}

const char* const kValueNames[4] = {"x", "y", "radius", "layer"};

// Reads a model results file (the count, then x, y, radius and layer of each element) into a
// fresh 1-based array with y negated. "" on success, else "<path>: <reason>"; elements is then
// unspecified, so callers read into storage of their own.
[[nodiscard]] std::string read_model_results(const std::string& path, std::vector<DemElement>& elements) {
    FileHandle file;
    const std::string refusal = open_regular_file(path, kMaxModelFileBytes, file);
    if (!refusal.empty()) {
        return refusal;
    }
    skip_byte_order_mark(file.get());
    errno = 0;
    WordReader reader{file.get()};
    std::string word;
    bool cut = false;
    if (!next_word(reader, word, cut)) {
        const std::string failure = read_failure(reader, path);
        return failure.empty() ? path + ": the file holds no element count" : failure;
    }
    int count = 0;
    if (cut || !convert_int(word, count)) {
        return path + ": the element count " + quoted(word, cut) + " is not a whole number";
    }
    if (count < 0) {
        return path + ": the element count " + std::to_string(count) + " is below 0";
    }
    if (count > kMaxModelElements) {
        return path + ": the element count " + std::to_string(count) + " is above " + std::to_string(kMaxModelElements);
    }
    elements.assign(static_cast<std::size_t>(count) + 1, DemElement{});
    for (int i = 1; i <= count; ++i) {
        double reals[3] = {0.0, 0.0, 0.0};
        int layer = 0;
        for (int v = 0; v < 4; ++v) {
            if (!next_word(reader, word, cut)) {
                const std::string failure = read_failure(reader, path);
                return failure.empty() ? path + ": the file ends after " + std::to_string(i - 1) + " of " +
                                             std::to_string(count) + " elements"
                                       : failure;
            }
            const bool converted = !cut && (v < 3 ? convert_real(word, reals[v]) : convert_int(word, layer));
            if (!converted) {
                return path + ": element " + std::to_string(i) + ": the " + kValueNames[v] + " " + quoted(word, cut) +
                       " is not " + (v < 3 ? "a finite number" : "a whole number");
            }
        }
        DemElement& element = elements[static_cast<std::size_t>(i)];
        element.x = reals[0];
        element.y = -reals[1];
        element.radius = reals[2];
        element.layer_id = layer;
    }
    return std::string();
}

double compute_mean_radius(const std::vector<DemElement>& elements) {
    double sum = 0.0;
    std::size_t used = 0;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        if (elements[i].layer_id != kBoxWallLayer) {
            sum += elements[i].radius;
            ++used;
        }
    }
    return used == 0 ? 10.0 : sum / static_cast<double>(used);
}

void install_main_elements(DemModel& model, std::vector<DemElement>& elements) {
    model.main.swap(elements);
    model.mean_radius = compute_mean_radius(model.main);
}

// The directory above dir ("" when dir is a single name, ".." for the current directory).
std::string parent_directory(std::string dir) {
    while (dir.size() > 1 && is_separator(dir.back())) {
        dir.pop_back();
    }
    if (dir.empty() || dir == ".") {
        return "..";
    }
    if (dir.size() == 1 && is_separator(dir[0])) {
        return dir; // the root is its own parent
    }
    const std::size_t last = dir.find_last_of("/\\");
    const std::string leaf = last == std::string::npos ? dir : dir.substr(last + 1);
    if (leaf == "..") {
        return dir + "/..";
    }
    if (leaf == ".") {
        return parent_directory(dir.substr(0, last));
    }
    if (last == std::string::npos) {
        return "";
    }
    if (last == 0) {
        return dir.substr(0, 1);
    }
    return dir.substr(0, last);
}

// Vp and density of layer k: layers below 1 take slot 1, layers above the table its last slot.
std::size_t slot_of_layer(int layer) { return static_cast<std::size_t>(std::clamp(layer, 1, kLayerSlotCount)); }

ElementRecord make_record(int id, const DemElement& element, const LayerSlots& slots) {
    const std::size_t slot = slot_of_layer(element.layer_id);
    ElementRecord record;
    record.id = id;
    record.x = element.x;
    record.y = -element.y;
    record.radius = element.radius;
    record.layer_id = element.layer_id;
    record.incr_maxshear = 0.0;
    record.density = slots.density[slot];
    record.velocity = slots.vp[slot];
    return record;
}

} // namespace

std::string example_model_path(int increment) { return processing_path(".", model_results_name(increment)); }

std::string load_example_model(DemModel& model, int increment) {
    std::vector<DemElement> elements;
    const std::string error = read_model_results(example_model_path(increment), elements);
    if (!error.empty()) {
        return error;
    }
    install_main_elements(model, elements);
    return std::string();
}

void install_particle_elements(DemModel& model, std::vector<DemElement>& elements) {
    install_main_elements(model, elements);
    model.footwall.assign(1, DemElement{});
    model.has_footwall = false;
}

std::string footwall_companion_path(const std::string& path) {
    const std::size_t last = path.find_last_of("/\\");
    std::string name = last == std::string::npos ? path : path.substr(last + 1);
    const std::string dir = last == std::string::npos ? std::string() : path.substr(0, last + 1);
    const std::string marker = "modelresults";
    const std::size_t found = name.find(marker);
    if (name.size() > 11 && found != std::string::npos) {
        name.replace(found, marker.size(), "footwall");
    }
    const std::string parent = parent_directory(dir);
    const std::string companion = std::string(kFootwallFolder) + "/" + name;
    if (parent.empty()) {
        return companion;
    }
    const std::string glue = is_separator(parent.back()) ? "" : "/";
    return parent + glue + companion;
}

std::string load_model_file(DemModel& model, const std::string& path) {
    std::vector<DemElement> main_elements;
    std::string error = read_model_results(path, main_elements);
    if (!error.empty()) {
        return error;
    }
    // A companion that does not exist means the model has no footwall; one that exists but does
    // not read (also a pipe, a device or a folder in its place) is refused like a bad main file,
    // and the model stays as it was.
    const std::string companion = footwall_companion_path(path);
    std::vector<DemElement> footwall_elements{DemElement{}};
    bool has_footwall = false;
    bool missing = false;
    FileHandle probe;
    const std::string probe_failure = open_regular_file(companion, kMaxModelFileBytes, probe, &missing);
    probe.reset();
    if (!missing) {
        if (!probe_failure.empty()) {
            return probe_failure;
        }
        error = read_model_results(companion, footwall_elements);
        if (!error.empty()) {
            return error;
        }
        has_footwall = true;
    }
    install_main_elements(model, main_elements);
    model.footwall.swap(footwall_elements);
    model.has_footwall = has_footwall;
    return std::string();
}

std::vector<ElementRecord> element_records(const DemModel& model, const LayerSlots& slots, StructureLimits& limits) {
    std::vector<ElementRecord> records;
    records.reserve(model.main.size() + (model.has_footwall ? model.footwall.size() : 0));
    StructureLimits found;
    for (int j = 1; j <= main_count(model); ++j) {
        const DemElement& element = model.main[static_cast<std::size_t>(j)];
        if (element.layer_id == kBoxWallLayer || element.layer_id == kPusherLayer) {
            continue; // box and pusher walls carry no rock
        }
        records.push_back(make_record(j, element, slots));
        if (element.layer_id >= 1) {
            include_in_limits(found, records.back().x, records.back().y);
        }
    }
    if (model.has_footwall) {
        for (int j = 1; j <= footwall_count(model); ++j) {
            const DemElement& element = model.footwall[static_cast<std::size_t>(j)];
            records.push_back(make_record(j, element, slots));
            if (element.layer_id >= 1) {
                include_in_limits(found, records.back().x, records.back().y);
            }
        }
    }
    apply_limit_margins(found);
    limits = found;
    return records;
}

std::string export_element_model(const DemModel& model, int increment_label, StructureLimits& limits,
                                 const std::string& layer_path, const std::string& model_path,
                                 const std::string& limits_path) {
    // A table that exists but is refused (a row that is no row, a Vp or density that is not finite
    // or out of range) stops the export: no element may carry such a value. A missing table gives
    // the default slots.
    LayerTable checked;
    bool missing = false;
    const std::string table_refusal = read_layer_table(layer_path, checked, &missing);
    if (!table_refusal.empty() && !missing) {
        return table_refusal;
    }
    StructureLimits found;
    const std::vector<ElementRecord> records = element_records(model, read_layer_slots(layer_path), found);
    const std::string error = write_element_model_files(increment_label, records, found, model_path, limits_path);
    if (!error.empty()) {
        return error;
    }
    limits = found;
    return std::string();
}

} // namespace tessik
