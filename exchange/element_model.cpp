// The element model file and its limits: writer texts, the limits margins and the element reader.
#include "exchange/element_model.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "exchange/atomic_file.h"
#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "exchange/parameter_ranges.h"

namespace tessik {

namespace {

// Room for this many elements before the table first grows.
constexpr std::size_t kInitialElementCapacity = 1024;

// The field order must match the eight conversions in classify_element_line, which reads these
// lines back by position. Only id and layer_id are written as integers.
void append_element_line(std::string& out, const ElementRecord& e) {
    append_int(out, e.id);
    out += ' ';
    append_fixed(out, e.x, 6);
    out += ' ';
    append_fixed(out, e.y, 6);
    out += ' ';
    append_fixed(out, e.radius, 6);
    out += ' ';
    append_int(out, e.layer_id);
    out += ' ';
    append_fixed(out, e.incr_maxshear, 6);
    out += ' ';
    append_fixed(out, e.density, 6);
    out += ' ';
    append_fixed(out, e.velocity, 6);
    out += '\n';
}

void append_limit_line(std::string& out, const char* key, double value) {
    out += key;
    out += ' ';
    append_general(out, value);
    out += '\n';
}

// Strips blank, tab, CR, LF, VT and FF from both ends of the C string in place; returns its start.
char* strip_white_space(char* text) {
    // The returned start can lie past the pointer passed in, so callers must go on with the
    // result. Text of blanks alone comes back as an empty string.
    while (is_blank(*text)) {
        ++text;
    }
    std::size_t length = std::strlen(text);
    while (length > 0 && is_blank(text[length - 1])) {
        text[--length] = '\0';
    }
    return text;
}

// The eight columns and count grow together, so one index names the same element in every column.
// Ids and layers stay doubles, as they were parsed.
void append_element(ElementTable& table, const double v[8]) {
    table.id.push_back(v[0]);
    table.x.push_back(v[1]);
    table.y.push_back(v[2]);
    table.radius.push_back(v[3]);
    table.layer_id.push_back(v[4]);
    table.incr_maxshear.push_back(v[5]);
    table.density.push_back(v[6]);
    table.velocity.push_back(v[7]);
    ++table.count;
}

// Only capacity changes here and count stays as it is. A column added to the table belongs both in
// this list and in append_element.
void reserve_elements(ElementTable& table, std::size_t capacity) {
    for (std::vector<double>* column : {&table.id, &table.x, &table.y, &table.radius, &table.layer_id,
                                        &table.incr_maxshear, &table.density, &table.velocity}) {
        column->reserve(capacity);
    }
}

} // namespace

// The tests are independent, not else-if, because the limits start inverted: a first centre (50,
// 20) has to become both maximum and minimum on each axis. Radii are not taken into account.
void include_in_limits(StructureLimits& limits, double x, double y) {
    if (y >= limits.max_structure_y) {
        limits.max_structure_y = y;
    }
    if (y <= limits.min_structure_y) {
        limits.min_structure_y = y;
    }
    if (x <= limits.min_structure_x) {
        limits.min_structure_x = x;
    }
    if (x >= limits.max_structure_x) {
        limits.max_structure_x = x;
    }
}

void apply_limit_margins(StructureLimits& limits) {
    // The height is taken before either extent moves, so both margins come from the unwidened
    // model. Extents 0 to 1000 become -400 to 1100. A second call would widen them again, and x
    // gets no margin.
    const double height = static_cast<double>(static_cast<float>(limits.max_structure_y - limits.min_structure_y));
    limits.max_structure_y = limits.max_structure_y + 0.1 * height;
    limits.min_structure_y = limits.min_structure_y - 0.4 * height;
}

std::string element_model_text(int increment_label, const std::vector<ElementRecord>& records) {
    std::string out = "model_increment_number_";
    append_int(out, increment_label);
    out += "\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n";
    // The 72 bytes per record are only an estimate that saves reallocations; longer lines still
    // fit because the string grows.
    out.reserve(out.size() + records.size() * 72);
    for (const ElementRecord& e : records) {
        append_element_line(out, e);
    }
    return out;
}

std::string limits_text(const StructureLimits& limits) {
    std::string out;
    append_limit_line(out, "max_structure_y", limits.max_structure_y);
    append_limit_line(out, "min_structure_y", limits.min_structure_y);
    append_limit_line(out, "min_structure_x", limits.min_structure_x);
    append_limit_line(out, "max_structure_x", limits.max_structure_x);
    return out;
}

std::string write_element_model_files(int increment_label, const std::vector<ElementRecord>& records,
                                      const StructureLimits& limits, const std::string& model_path,
                                      const std::string& limits_path) {
    const std::string model_text = element_model_text(increment_label, records);
    const std::string limits_bytes = limits_text(limits);
    AtomicFile model;
    AtomicFile limits_file;
    std::string failure = open_atomic_file(model_path, Durability::renamed, model);
    if (failure.empty()) {
        failure = open_atomic_file(limits_path, Durability::renamed, limits_file);
        if (!failure.empty()) {
            // The first temporary file is already open here, so it has to be closed and removed.
            // The failed second open left nothing to abandon.
            abandon_atomic_file(model);
        }
    }
    if (!failure.empty()) {
        return failure;
    }
    // Both files are written whole before either takes its name: a failure (a full disk) leaves
    // the old pair, never a new file beside an old one.
    atomic_write(model, model_text.data(), model_text.size());
    // Write failures are not tested here: atomic_write records them in each AtomicFile, and the
    // commit below turns them into the returned message.
    atomic_write(limits_file, limits_bytes.data(), limits_bytes.size());
    return commit_atomic_files({&model, &limits_file});
}

// Modifies line, which must be NUL-terminated. "7 10.0 20.0 5.0 2 0 2500 3000" is an element; with
// layer -15 in fifth place it is negative_layer, and without the last number malformed.
ElementLine classify_element_line(char* line, double values[8]) {
    const char* text = strip_white_space(line);
    if (text[0] == '\0' || text[0] == '#') {
        return ElementLine::skipped;
    }
    double v[8];
    int converted = 0;
    {
        // sscanf takes its decimal separator from the numeric locale. Where that is a comma,
        // "10.5" would stop after 10 and a good line would count as malformed.
        ScopedCNumericLocale c_numeric;
        converted = std::sscanf(text, "%lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                &v[6], &v[7]);
    }
    if (converted < 8) {
        return ElementLine::malformed;
    }
    // %lf also accepts "nan" and "inf", so eight conversions do not prove finite numbers. This
    // must precede the layer test, since a NaN layer compares false with 0 and would pass as an
    // element.
    for (double value : v) {
        if (!std::isfinite(value)) {
            return ElementLine::malformed;
        }
    }
    if (v[4] < 0.0) {
        return ElementLine::negative_layer;
    }
    // The caller's array is written only for an accepted element; after any other result it keeps
    // its earlier contents.
    std::memcpy(values, v, sizeof v);
    return ElementLine::element;
}

namespace {

// Reads an element model file opened at its start; see read_element_table. path names it in
// messages.
bool read_element_stream(std::FILE* file, const std::string& path, ElementTable& table, std::string* open_error,
                         std::string* refusal) {
    auto refuse = [&](const std::string& why) {
        if (refusal != nullptr) {
            *refusal = why;
        }
        return false;
    };
    std::string line;
    // The two header lines are read past without checking their text. A file with fewer than two
    // lines fails with no refusal text.
    if (!read_whole_line(file, line) || !read_whole_line(file, line)) {
        return false;
    }
    // Elements collect in a local table, so every failure return below leaves the caller's table
    // untouched.
    ElementTable loaded;
    reserve_elements(loaded, kInitialElementCapacity);
    double values[8];
    // Every line after the two headers is an element, a comment or blank: a line that is none of
    // these refuses the file, so that no element goes missing without a word.
    for (std::size_t number = 3; read_whole_line(file, line); ++number) {
        // The classifier needs a writable C string, so a terminator is added for the call and
        // taken off again afterwards.
        line.push_back('\0');
        const ElementLine kind = classify_element_line(&line[0], values);
        line.pop_back();
        // Dropped lines do not count towards kMaxElements, and a file holding nothing else ends in
        // the zero-count failure below.
        if (kind == ElementLine::skipped || kind == ElementLine::negative_layer) {
            continue;
        }
        if (kind == ElementLine::malformed) {
            return refuse(path + ": line " + std::to_string(number) + ": \"" + line.substr(0, 60) +
                          (line.size() > 60 ? "..." : "") +
                          "\" is not an element line (eight finite numbers: ID, x, y, radius, layer, "
                          "shear, density, velocity); the file is refused");
        }
        // Tested before appending, so exactly kMaxElements elements are accepted and the next one
        // refuses the file.
        if (loaded.count == kMaxElements) {
            return refuse("modeltoseismic.txt holds more than " + std::to_string(kMaxElements) + " elements");
        }
        append_element(loaded, values);
    }
    // The loop also ends when a read fails; without this test, the elements read so far would pass
    // as a complete table.
    if (std::ferror(file) != 0) {
        if (open_error != nullptr) {
            *open_error = std::strerror(EIO);
        }
        return false;
    }
    if (loaded.count == 0) {
        return false;
    }
    // Replaces the previous contents of table as a whole; nothing is appended to them.
    table = std::move(loaded);
    return true;
}

} // namespace

bool read_element_table(const std::string& path, ElementTable& table, std::string* open_error, std::string* refusal) {
    // Both texts are cleared first so that none survives from an earlier call. They can still be
    // empty on a false return, as when no element was accepted.
    if (open_error != nullptr) {
        open_error->clear();
    }
    if (refusal != nullptr) {
        refusal->clear();
    }
    FileHandle file;
    const std::string cannot_open = open_regular_file(path, kMaxElementModelBytes, file);
    if (!cannot_open.empty()) {
        // Also a pipe, a device, a folder or a file above the size bound, said as such.
        if (open_error != nullptr) {
            *open_error = file_error_reason(cannot_open, path);
        }
        return false;
    }
    return read_element_stream(file.get(), path, table, open_error, refusal);
}

bool read_element_table_text(const std::string& text, ElementTable& table, std::string* refusal) {
    if (refusal != nullptr) {
        refusal->clear();
    }
    // fmemopen needs a writable buffer that outlives its stream, hence a copy, declared before
    // file so that it is destroyed after it. Empty text opens no stream and returns false.
    std::string bytes = text;
    FileHandle file(bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "r"));
    return file && read_element_stream(file.get(), kElementModelName, table, nullptr, refusal);
}

} // namespace tessik
