// The layer property table file: default rows, the table's reader and writer, the export's
// 200-slot view and the check of a typed cell value.
#include "model/layer_table.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "exchange/parameter_ranges.h"
#include "exchange/text_util.h"

namespace tessik {

namespace {

const char* skip_blanks(const char* p, const char* end) {
    while (p < end && is_blank(*p)) {
        ++p;
    }
    return p;
}

// A whole number at p (optional sign, digits) that ends at a blank or the end of the text.
[[nodiscard]] bool scan_whole_number(const char*& p, const char* end, int& value) {
    const char* start = p;
    if (start + 1 < end && *start == '+' && start[1] != '-') {
        ++start;
    }
    int parsed = 0;
    const auto result = std::from_chars(start, end, parsed);
    if (result.ec != std::errc() || (result.ptr < end && !is_blank(*result.ptr))) {
        return false;
    }
    value = parsed;
    p = result.ptr;
    return true;
}

// A real number at p; with need_blank_after, it must end at a blank or the end of the text.
[[nodiscard]] bool scan_real_number(const char*& p, const char* end, double& value, bool need_blank_after) {
    const std::string token(p, end);
    const char* stop = nullptr;
    const double parsed = parse_c_double(token.c_str(), &stop);
    if (stop == token.c_str()) {
        return false;
    }
    const char* after = p + (stop - token.c_str());
    if (need_blank_after && after < end && !is_blank(*after)) {
        return false;
    }
    value = parsed;
    p = after;
    return true;
}

// One table row from a line: a whole number and two reals separated by blanks; the rest of the
// line is ignored.
[[nodiscard]] bool parse_table_row(const std::string& line, LayerProperty& row) {
    const char* p = line.data();
    const char* end = p + line.size();
    LayerProperty parsed;
    p = skip_blanks(p, end);
    if (!scan_whole_number(p, end, parsed.layer)) {
        return false;
    }
    p = skip_blanks(p, end);
    if (!scan_real_number(p, end, parsed.vp, true)) {
        return false;
    }
    p = skip_blanks(p, end);
    if (!scan_real_number(p, end, parsed.density, false)) {
        return false;
    }
    row = parsed;
    return true;
}

// Reads the next piece of at most max_chars characters, ending after a line feed if one comes
// first (the behaviour of a fixed line buffer). False at the end of the file.
bool read_line_piece(std::FILE* file, std::string& piece, std::size_t max_chars) {
    piece.clear();
    int c = 0;
    while (piece.size() < max_chars && (c = std::fgetc(file)) != EOF) {
        piece.push_back(static_cast<char>(c));
        if (c == '\n') {
            break;
        }
    }
    return !piece.empty();
}

// Reads a whole line without its line end (a carriage return before the line feed is dropped).
bool read_full_line(std::FILE* file, std::string& line) {
    if (!read_whole_line(file, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

void set_default_slot(LayerSlots& slots, int i) {
    double vp = 3000.0;
    double density = 2500.0; // i mod 6 of 3 or 5
    switch (i % 6) {
    case 0:
        density = 2200.0;
        break;
    case 1:
        density = 2700.0;
        break;
    case 2:
        density = 2000.0;
        break;
    case 4:
        vp = 2000.0;
        density = 2700.0;
        break;
    default:
        break;
    }
    slots.vp[static_cast<std::size_t>(i)] = vp;
    slots.density[static_cast<std::size_t>(i)] = density;
}

} // namespace

const LayerProperty* find_layer_row(const LayerTable& table, int layer) {
    for (const LayerProperty& row : table) {
        if (row.layer == layer) {
            return &row;
        }
    }
    return nullptr;
}

LayerTable default_layer_table() {
    struct Pair {
        double vp;      // m/s
        double density; // kg/m3
    };
    const Pair p1{2200.0, 2100.0};
    const Pair p2{2800.0, 2350.0};
    const Pair p3{3500.0, 2500.0};
    const Pair p4{4200.0, 2650.0};
    // Layers 1-32 cycle P1..P4; layers 33-42 and 43-50 each restart the cycle at P3.
    const Pair cycle_from_p1[4] = {p1, p2, p3, p4};
    const Pair cycle_from_p3[4] = {p3, p4, p1, p2};
    LayerTable table;
    table.reserve(50);
    for (int layer = 1; layer <= 50; ++layer) {
        Pair pair{};
        if (layer <= 32) {
            pair = cycle_from_p1[(layer - 1) % 4];
        } else if (layer <= 42) {
            pair = cycle_from_p3[(layer - 33) % 4];
        } else {
            pair = cycle_from_p3[(layer - 43) % 4];
        }
        table.push_back(LayerProperty{layer, pair.vp, pair.density});
    }
    return table;
}

std::string read_layer_table(const std::string& path, LayerTable& table, bool* missing) {
    FileHandle file;
    const std::string refusal = open_regular_file(path, kMaxLayerTableBytes, file, missing);
    if (!refusal.empty()) {
        return refusal;
    }
    LayerTable rows;
    std::string line;
    for (long number = 1; read_full_line(file.get(), line); ++number) {
        const char* start = skip_blanks(line.data(), line.data() + line.size());
        if (start == line.data() + line.size() || *start == '#') {
            continue;
        }
        const std::string where = path + ": line " + std::to_string(number);
        LayerProperty row;
        if (!parse_table_row(line, row)) {
            return where + ": \"" + line.substr(0, 40) + (line.size() > 40 ? "..." : "") +
                   "\" is not a layer row (a layer number, then Vp and density)";
        }
        const std::string layer_where = where + ": layer " + std::to_string(row.layer);
        std::string bad = check_parameter_value(layer_where, "velocity", row.vp, general_text(row.vp));
        if (bad.empty()) {
            bad = check_parameter_value(layer_where, "density", row.density, general_text(row.density));
        }
        if (!bad.empty()) {
            return bad;
        }
        rows.push_back(row);
    }
    if (std::ferror(file.get()) != 0) {
        return describe_file_error(path, EIO);
    }
    table.swap(rows);
    return std::string();
}

bool load_layer_table(LayerTable& table, const std::string& path, std::string* error) {
    const std::string failure = read_layer_table(path, table);
    if (error != nullptr) {
        *error = failure;
    }
    return failure.empty();
}

std::string layer_table_text(const LayerTable& table) {
    std::string text;
    text.reserve(table.size() * 24);
    for (const LayerProperty& row : table) {
        append_int(text, row.layer);
        text.push_back('\t');
        append_fixed(text, row.vp, 2);
        text.push_back('\t');
        append_fixed(text, row.density, 2);
        text.push_back('\n');
    }
    return text;
}

std::string save_layer_table(const LayerTable& table, const std::string& path) {
    return write_whole_file(path, layer_table_text(table), Durability::synced);
}

namespace {

// The slots of an open layer file, read from where it stands.
LayerSlots read_layer_slots_from(std::FILE* file) {
    LayerSlots slots;
    for (int i = 1; i <= kLayerSlotCount; ++i) {
        set_default_slot(slots, i);
    }
    if (file == nullptr) {
        return slots;
    }
    const ScopedCNumericLocale c_numbers;
    std::string piece;
    std::size_t next_slot = 1;
    while (next_slot <= static_cast<std::size_t>(kLayerSlotCount) && read_line_piece(file, piece, 127)) {
        if (piece[0] == '#' || piece[0] == '\n' || piece[0] == '\r') {
            continue;
        }
        int layer = 0;
        float vp = 0.0f;
        float density = 0.0f;
        if (std::sscanf(piece.c_str(), "%d %f %f", &layer, &vp, &density) == 3) {
            slots.vp[next_slot] = static_cast<double>(vp);
            slots.density[next_slot] = static_cast<double>(density);
            ++next_slot;
        }
    }
    return slots;
}

} // namespace

LayerSlots read_layer_slots(const std::string& path) {
    FileHandle file;
    if (!open_regular_file(path, kMaxLayerTableBytes, file).empty()) {
        return read_layer_slots_from(nullptr);
    }
    return read_layer_slots_from(file.get());
}

LayerSlots layer_slots_of(const LayerTable& table) {
    std::string text = layer_table_text(table);
    FileHandle file(text.empty() ? nullptr : fmemopen(text.data(), text.size(), "rb"));
    return read_layer_slots_from(file.get());
}

bool parse_positive_value(const std::string& text, double& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    p = skip_blanks(p, end);
    double parsed = 0.0;
    if (!scan_real_number(p, end, parsed, true)) {
        return false;
    }
    if (skip_blanks(p, end) != end || !std::isfinite(parsed) || !(parsed > 0.0)) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace tessik
