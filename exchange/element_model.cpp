// The element model file and its limits: writer texts, the limits margins and the element reader.
#include "exchange/element_model.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exchange/file_io.h"
#include "exchange/number_text.h"

namespace {

// Room for this many elements before the table first grows.
constexpr std::size_t kInitialElementCapacity = 1024;

// An output file opened without truncation, so that a failure to open its partner leaves it as it was.
struct PendingFile {
    int fd = -1;
    bool created = false; // the file did not exist before it was opened
};

// Opens path for writing without truncating it; returns "" or "<path>: <reason>".
std::string open_pending(const std::string& path, PendingFile& pending) {
    struct stat info;
    pending.created = ::stat(path.c_str(), &info) != 0;
    pending.fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (pending.fd < 0) {
        return describe_file_error(path, errno);
    }
    return std::string();
}

// Gives up a pending file: closes it and removes it again when it was created by open_pending.
void abandon_pending(const std::string& path, PendingFile& pending) {
    if (pending.fd >= 0) {
        ::close(pending.fd);
        if (pending.created) {
            ::unlink(path.c_str());
        }
    }
    pending.fd = -1;
}

// Truncates the pending file, writes text and closes it; returns "" or "<path>: <reason>".
std::string commit_pending(const std::string& path, PendingFile& pending, const std::string& text) {
    const int fd = pending.fd;
    pending.fd = -1;
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return describe_file_error(path, error);
    }
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        return describe_file_error(path, error);
    }
    return write_and_close(file, path, text.data(), text.size());
}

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
    while (is_blank(*text)) {
        ++text;
    }
    std::size_t length = std::strlen(text);
    while (length > 0 && is_blank(text[length - 1])) {
        text[--length] = '\0';
    }
    return text;
}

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

void reserve_elements(ElementTable& table, std::size_t capacity) {
    for (std::vector<double>* column : {&table.id, &table.x, &table.y, &table.radius, &table.layer_id,
                                        &table.incr_maxshear, &table.density, &table.velocity}) {
        column->reserve(capacity);
    }
}

} // namespace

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
    const double height = static_cast<double>(static_cast<float>(limits.max_structure_y - limits.min_structure_y));
    limits.max_structure_y = limits.max_structure_y + 0.1 * height;
    limits.min_structure_y = limits.min_structure_y - 0.4 * height;
}

std::string element_model_text(int increment_label, const std::vector<ElementRecord>& records) {
    std::string out = "model_increment_number_";
    append_int(out, increment_label);
    out += "\nID X(m) Y(m) Radius(m) LayerID Incr-maxshear Density Velocity\n";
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
    PendingFile model;
    PendingFile limits_file;
    std::string failure = open_pending(model_path, model);
    if (failure.empty()) {
        failure = open_pending(limits_path, limits_file);
        if (!failure.empty()) {
            abandon_pending(model_path, model);
        }
    }
    if (!failure.empty()) {
        return failure;
    }
    failure = commit_pending(model_path, model, element_model_text(increment_label, records));
    const std::string limits_failure = commit_pending(limits_path, limits_file, limits_text(limits));
    if (failure.empty()) {
        return limits_failure;
    }
    if (!limits_failure.empty()) {
        failure += '\n';
        failure += limits_failure;
    }
    return failure;
}

bool parse_element_line(char* line, double values[8]) {
    const char* text = strip_white_space(line);
    if (text[0] == '\0' || text[0] == '#') {
        return false;
    }
    double v[8];
    int converted = 0;
    {
        ScopedCNumericLocale c_numeric;
        converted = std::sscanf(text, "%lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3],
                                &v[4], &v[5], &v[6], &v[7]);
    }
    if (converted < 8) {
        return false;
    }
    for (double value : v) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    if (v[4] < 0.0) {
        return false;
    }
    std::memcpy(values, v, sizeof v);
    return true;
}

bool read_element_table(const std::string& path, ElementTable& table, std::string* open_error) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (open_error != nullptr) {
        open_error->clear();
    }
    if (file == nullptr) {
        if (open_error != nullptr) {
            *open_error = std::strerror(errno);
        }
        return false;
    }
    // Lines are read in pieces of at most 1023 characters, each piece taken as a line.
    char line[1024];
    if (std::fgets(line, sizeof line, file) == nullptr || std::fgets(line, sizeof line, file) == nullptr) {
        std::fclose(file);
        return false;
    }
    ElementTable loaded;
    reserve_elements(loaded, kInitialElementCapacity);
    double values[8];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (parse_element_line(line, values)) {
            append_element(loaded, values);
        }
    }
    std::fclose(file);
    if (loaded.count == 0) {
        return false;
    }
    table = std::move(loaded);
    return true;
}
