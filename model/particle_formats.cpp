// Readers of the particle files of other DEM codes. Each file is streamed through a fixed buffer one
// line at a time, so memory holds one snapshot, never the file. Every refusal names the file, the
// snapshot (timestep or time step) and the line.
#include "model/particle_formats.h"

#include <omp.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "exchange/element_model.h"
#include "exchange/file_io.h"
#include "exchange/number_text.h"
#include "model/layer_table.h"

namespace tessik {

namespace {

constexpr std::size_t kLongestLine = std::size_t{1} << 20; // bytes of the longest line read
constexpr std::size_t kBufferBytes = kLongestLine * 4;     // read at a time
constexpr std::size_t kQuotedLength = 40;                  // characters of a refused text quoted

// ---------------------------------------------------------------------------------------------
// Lines of a file through a fixed buffer.

struct LineReader {
    std::FILE* file = nullptr;
    std::vector<char> buffer;
    std::size_t begin = 0; // unread bytes are buffer[begin, end)
    std::size_t end = 0;
    long long buffer_offset = 0; // file offset of buffer[0]
    bool at_eof = false;
    bool read_failed = false;
    std::string_view line;     // the line last handed out, without its line end
    long long line_offset = 0; // its byte offset
    long long line_number = 0; // its number, from 1
    bool overlong = false;     // it was longer than the buffer; line holds nothing
    bool pushed_back = false;  // hand the same line out again
};

void start_reader(LineReader& r, std::FILE* file, long long offset, long long first_line) {
    r.file = file;
    r.buffer.resize(kBufferBytes);
    r.begin = r.end = 0;
    r.buffer_offset = offset;
    r.at_eof = r.read_failed = r.overlong = r.pushed_back = false;
    r.line = std::string_view();
    r.line_offset = offset;
    r.line_number = first_line - 1;
}

void fill_buffer(LineReader& r) {
    if (r.begin > 0) {
        std::memmove(r.buffer.data(), r.buffer.data() + r.begin, r.end - r.begin);
        r.buffer_offset += static_cast<long long>(r.begin);
        r.end -= r.begin;
        r.begin = 0;
    }
    const std::size_t got = std::fread(r.buffer.data() + r.end, 1, r.buffer.size() - r.end, r.file);
    r.end += got;
    if (got == 0) {
        r.read_failed = std::ferror(r.file) != 0;
        r.at_eof = true;
    }
}

void hand_out(LineReader& r, std::size_t length, std::size_t skip) {
    const char* start = r.buffer.data() + r.begin;
    r.line_offset = r.buffer_offset + static_cast<long long>(r.begin);
    r.begin += length + skip;
    if (length > 0 && start[length - 1] == '\r') {
        --length;
    }
    r.line = std::string_view(start, length);
    ++r.line_number;
}

// The next line; false at the end of the file.
bool next_line(LineReader& r) {
    if (r.pushed_back) {
        r.pushed_back = false;
        return true;
    }
    r.overlong = false;
    for (;;) {
        const char* start = r.buffer.data() + r.begin;
        const void* newline = std::memchr(start, '\n', std::min(r.end - r.begin, kLongestLine));
        if (newline != nullptr) {
            hand_out(r, static_cast<std::size_t>(static_cast<const char*>(newline) - start), 1);
            return true;
        }
        if (r.at_eof && r.end - r.begin < kLongestLine) {
            if (r.begin == r.end) {
                return false;
            }
            hand_out(r, r.end - r.begin, 0);
            return true;
        }
        if (r.end - r.begin >= kLongestLine) {
            // A line too long: skip to its end and report it as overlong.
            r.line_offset = r.buffer_offset + static_cast<long long>(r.begin);
            ++r.line_number;
            r.begin += kLongestLine;
            for (;;) {
                const void* found = std::memchr(r.buffer.data() + r.begin, '\n', r.end - r.begin);
                if (found != nullptr) {
                    r.begin = static_cast<std::size_t>(static_cast<const char*>(found) - r.buffer.data()) + 1;
                    break;
                }
                if (r.at_eof) {
                    r.begin = r.end;
                    break;
                }
                r.begin = r.end;
                fill_buffer(r);
            }
            r.line = std::string_view();
            r.overlong = true;
            return true;
        }
        fill_buffer(r);
    }
}

void push_back(LineReader& r) { r.pushed_back = true; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool is_blank_line(std::string_view s) { return trim(s).empty(); }

void split_blank(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && is_space(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < n && !is_space(line[i])) {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
}

// Fields between separators, blanks and quotes around each taken off.
void split_separated(std::string_view line, char separator, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(separator, start);
        std::string_view field =
            trim(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (field.size() >= 2 && (field.front() == '"' || field.front() == '\'') && field.back() == field.front()) {
            field = trim(field.substr(1, field.size() - 2));
        }
        fields.push_back(field);
        if (at == std::string_view::npos) {
            return;
        }
        start = at + 1;
    }
}

std::string quoted(std::string_view text) {
    if (text.size() <= kQuotedLength) {
        return "\"" + std::string(text) + "\"";
    }
    return "\"" + std::string(text.substr(0, kQuotedLength)) + "...\"";
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Numbers. A decimal of up to 15 significant digits and a power of ten up to 22 converts exactly
// with one multiplication or division (both operands are exact doubles, so the one rounding is the
// correct one); everything else goes to from_chars. Both give the correctly rounded value, as
// strtod does for the model results reader.

constexpr double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool slow_real(const char* first, const char* last, bool negative, double& value) {
    if (first == last || *first == '+' || *first == '-') {
        return false;
    }
    double v = 0.0;
    const auto result = std::from_chars(first, last, v, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(v)) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

// A finite real that takes the whole text.
bool parse_real(std::string_view text, double& value) {
    const char* p = text.data();
    const char* const last = p + text.size();
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const first = p;
    std::uint64_t mantissa = 0;
    int significant = 0;
    int exponent = 0;
    bool any_digit = false;
    for (; p < last && *p >= '0' && *p <= '9'; ++p) {
        any_digit = true;
        if (mantissa != 0 || *p != '0') {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            ++significant;
        }
    }
    if (p < last && *p == '.') {
        for (++p; p < last && *p >= '0' && *p <= '9'; ++p) {
            any_digit = true;
            if (mantissa != 0 || *p != '0') {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
                ++significant;
            }
            --exponent;
        }
    }
    if (!any_digit || significant > 15) {
        return slow_real(first, last, negative, value);
    }
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponent_negative = false;
        if (p < last && (*p == '+' || *p == '-')) {
            exponent_negative = *p == '-';
            ++p;
        }
        if (p == last) {
            return false;
        }
        int written = 0;
        for (; p < last && *p >= '0' && *p <= '9'; ++p) {
            if (written > 100000) {
                return slow_real(first, last, negative, value);
            }
            written = written * 10 + (*p - '0');
        }
        exponent += exponent_negative ? -written : written;
    }
    if (p != last) {
        return false;
    }
    double v = static_cast<double>(mantissa);
    if (mantissa != 0) {
        if (exponent < -22 || exponent > 22) {
            return slow_real(first, last, negative, value);
        }
        v = exponent >= 0 ? v * kPowersOfTen[exponent] : v / kPowersOfTen[-exponent];
    }
    value = negative ? -v : v;
    return true;
}

// A whole number of digits (a leading "+" allowed) up to limit.
bool parse_count(std::string_view text, long long limit, long long& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 18) {
        return false;
    }
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (v > limit) {
        return false;
    }
    value = v;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The snapshot being read.

struct Refusal {
    long long line; // 0: no line
    std::string reason;
};

struct Snapshot {
    std::vector<DemElement> elements{DemElement{}}; // x and z until placed (z in .y), radius, layer
    std::vector<double> ys{0.0};                    // y of each element until placed
    double first[3] = {0.0, 0.0, 0.0};
    bool varies[3] = {false, false, false};
};

// The atom lines of one part of the read buffer, read by one thread: its particles as
// add_particle stores them, where each one's line ends, and where the part stopped. A cache line
// of its own, so that threads filling neighbouring pieces do not contend.
struct alignas(64) AtomPiece {
    std::size_t begin = 0, end = 0; // the part: buffer[begin, end), whole lines
    std::vector<DemElement> elements;
    std::vector<double> ys;
    std::vector<std::size_t> line_ends; // buffer offset after each particle's line
    long long lines = 0;                // lines read before the stop (blank ones too)
    bool stopped = false;               // a line the careful reader must see starts at stop
    std::size_t stop = 0;
    double first[3] = {0.0, 0.0, 0.0}; // the first particle's position
    bool varies[3] = {false, false, false};
};

// One open particle file.
struct Stream {
    std::string path;
    const ParticleImport* import = nullptr;
    LineReader reader;
    std::vector<std::string_view> fields;
    std::string label; // "timestep 100" or "time step 2" when the snapshot has one
    Snapshot snapshot;
    std::string layer_name;                   // the layer column in use
    SectionPlane fallback = SectionPlane::xz; // the plane of a 3-D run when none is chosen
    std::size_t header_fields = 0;            // MercuryDPM: values of the last time step header
    std::vector<AtomPiece> pieces;            // LAMMPS: the parts of the buffer read in parallel
};

[[noreturn]] void refuse(const Stream& s, const std::string& reason) { throw Refusal{s.reader.line_number, reason}; }

std::string refusal_text(const Stream& s, const Refusal& r) {
    std::string where;
    if (!s.label.empty()) {
        where += s.label + ", ";
    }
    if (r.line > 0) {
        where += "line " + std::to_string(r.line) + ": ";
    } else if (!where.empty()) {
        where.replace(where.size() - 2, 2, ": ");
    }
    return s.path + ": " + where + r.reason;
}

// The next line with something on it; false at the end of the file. An overlong line is refused.
bool next_filled_line(Stream& s) {
    while (next_line(s.reader)) {
        if (s.reader.overlong) {
            refuse(s, "the line is longer than " + std::to_string(kLongestLine) + " bytes");
        }
        if (!is_blank_line(s.reader.line)) {
            return true;
        }
    }
    if (s.reader.read_failed) {
        refuse(s, describe_file_error(s.path, errno != 0 ? errno : EIO));
    }
    return false;
}

void need_line(Stream& s, const char* what) {
    if (!next_filled_line(s)) {
        refuse(s, std::string("the file ends before ") + what);
    }
}

// Asks for huge pages under the reserved room of a large array, so that filling it takes a few
// page faults instead of one per 4 KB (a hint: nothing changes where the system declines).
template <typename T>
void advise_huge_pages(std::vector<T>& v) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(v.data() + v.size());
    const auto end = reinterpret_cast<std::uintptr_t>(v.data() + v.capacity());
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = end & ~(kHuge - 1);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

void begin_snapshot(Stream& s, long long expected, long long file_bytes_left) {
    Snapshot& snap = s.snapshot;
    snap.elements.resize(1);
    snap.ys.resize(1);
    snap.varies[0] = snap.varies[1] = snap.varies[2] = false;
    // Reserve what the count asks for only when the file can hold that many lines of a few bytes.
    const long long room = std::min(expected, std::max(0LL, file_bytes_left / 8));
    snap.elements.reserve(static_cast<std::size_t>(room) + 1);
    snap.ys.reserve(static_cast<std::size_t>(room) + 1);
    advise_huge_pages(snap.elements);
    advise_huge_pages(snap.ys);
}

// A layer the layer table holds: a whole number from kBoxWallLayer to kLayerSlotCount.
bool is_layer_number(double v) { return v == std::floor(v) && v >= kBoxWallLayer && v <= kLayerSlotCount; }

int layer_value(const Stream& s, std::string_view text) {
    double v = 0.0;
    if (!parse_real(text, v)) {
        refuse(s, "the " + s.layer_name + " " + quoted(text) + " is not a finite number");
    }
    if (!is_layer_number(v)) {
        refuse(s, "the " + s.layer_name + " " + quoted(text) +
                      " is no layer the layer table holds (whole numbers from " + std::to_string(kBoxWallLayer) +
                      " to " + std::to_string(kLayerSlotCount) + ")");
    }
    return static_cast<int>(v);
}

double real_value(const Stream& s, std::string_view text, const char* name) {
    double v = 0.0;
    if (!parse_real(text, v)) {
        refuse(s, std::string("the ") + name + " " + quoted(text) + " is not a finite number");
    }
    return v;
}

void add_particle(Stream& s, const double (&position)[3], double radius, int layer) {
    if (!(radius > 0.0)) {
        std::string text;
        append_general(text, radius);
        refuse(s, "the radius " + text + " is not above zero");
    }
    const double scale = s.import->length_scale;
    Snapshot& snap = s.snapshot;
    const bool first = snap.elements.size() == 1;
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(position[a] * scale)) {
            refuse(s, "a position times the length scale is not a finite number");
        }
        if (first) {
            snap.first[a] = position[a];
        } else if (position[a] != snap.first[a]) {
            snap.varies[a] = true;
        }
    }
    if (!std::isfinite(radius * scale)) {
        refuse(s, "the radius times the length scale is not a finite number");
    }
    if (static_cast<long long>(snap.elements.size()) > kMaxParticles) {
        refuse(s, "the snapshot holds more than " + std::to_string(kMaxParticles) + " particles");
    }
    snap.elements.push_back(DemElement{position[0], position[2], radius, layer});
    snap.ys.push_back(position[1]);
}

// The plane a snapshot is shown in: the chosen one, else its two varying axes when one axis is
// constant (a 2-D run), else the format's plane of a 3-D run.
SectionPlane snapshot_plane(const Stream& s) {
    if (s.import->plane != SectionPlane::automatic) {
        return s.import->plane;
    }
    const bool* v = s.snapshot.varies;
    if (!v[2] && (v[0] || v[1])) {
        return SectionPlane::xy;
    }
    if (!v[1] && (v[0] || v[2])) {
        return SectionPlane::xz;
    }
    if (!v[0] && (v[1] || v[2])) {
        return SectionPlane::yz;
    }
    return s.fallback;
}

// Turns the read positions into section coordinates: scaled, vertical positive upwards unless
// flipped, and stored negated as the element table keeps it.
void place_particles(Stream& s) {
    const SectionPlane plane = snapshot_plane(s);
    const double scale = s.import->length_scale;
    const bool flip = s.import->flip_vertical;
    Snapshot& snap = s.snapshot;
    for (std::size_t i = 1; i < snap.elements.size(); ++i) {
        DemElement& e = snap.elements[i];
        double horizontal = e.x;
        double vertical = e.y;
        if (plane == SectionPlane::xy) {
            vertical = snap.ys[i];
        } else if (plane == SectionPlane::yz) {
            horizontal = snap.ys[i];
        }
        e.x = horizontal * scale;
        e.y = flip ? vertical * scale : -(vertical * scale);
        e.radius *= scale;
    }
}

// Index of the first of names among the columns; -1 when none is there.
int find_column(const std::vector<std::string>& columns, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] == name) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

// The layer column: the chosen one (refused when missing), else the format's own (-1 when missing:
// every particle is then of layer 1).
int layer_column(Stream& s, const std::vector<std::string>& columns, const char* default_name) {
    const std::string& chosen = s.import->layer_column;
    s.layer_name = chosen.empty() ? default_name : chosen;
    const int at = find_column(columns, {s.layer_name.c_str()});
    if (at < 0 && !chosen.empty()) {
        refuse(s, "the layer column \"" + chosen + "\" is missing");
    }
    return at;
}

std::string column_list(std::string_view what, std::size_t count) {
    return "the line has " + std::to_string(count) + " values, " + std::string(what);
}

// ---------------------------------------------------------------------------------------------
// LAMMPS and LIGGGHTS text dumps.

bool is_item(std::string_view line) { return starts_with(trim(line), "ITEM:"); }

std::string_view item_name(std::string_view line) { return trim(trim(line).substr(5)); }

bool is_timestep_item(std::string_view line) { return is_item(line) && item_name(line) == "TIMESTEP"; }

struct Box {
    double lo[3] = {0.0, 0.0, 0.0};
    double hi[3] = {1.0, 1.0, 1.0};
    bool given = false;
};

void read_box(Stream& s, Box& box) {
    split_blank(item_name(s.reader.line).substr(10), s.fields); // after "BOX BOUNDS"
    const bool triclinic = !s.fields.empty() && s.fields[0] == "xy";
    const char* axes = "xyz";
    double tilt[3] = {0.0, 0.0, 0.0};
    for (int a = 0; a < 3; ++a) {
        need_line(s, "the box bounds");
        split_blank(s.reader.line, s.fields);
        if (s.fields.size() != (triclinic ? 3u : 2u)) {
            refuse(s, std::string("a ") + (triclinic ? "triclinic " : "") + "box bound line needs " +
                          (triclinic ? "3" : "2") + " numbers, not " + std::to_string(s.fields.size()));
        }
        const std::string name = std::string("box bound of ") + axes[a];
        box.lo[a] = real_value(s, s.fields[0], name.c_str());
        box.hi[a] = real_value(s, s.fields[1], name.c_str());
        if (triclinic) {
            tilt[a] = real_value(s, s.fields[2], "tilt factor");
        }
    }
    if (tilt[0] != 0.0 || tilt[1] != 0.0 || tilt[2] != 0.0) {
        refuse(s, "the box is triclinic with a tilt (xy xz yz not all zero); only boxes without tilt are read");
    }
    box.given = true;
}

// What each column of "ITEM: ATOMS" is for, so that an atom line is read in one pass.
struct AtomLayout {
    enum Role : unsigned char { unused, x, y, z, radius, diameter, layer };
    std::vector<Role> roles; // one per column
    bool scaled = false;
    Box box;
    double scale = 1.0;
    bool usable = false; // every value has a column of its own
};

AtomLayout atom_layout(std::size_t columns, const int (&position)[3], bool scaled, const Box& box, int radius_at,
                       int diameter_at, int layer_at, double scale) {
    AtomLayout layout;
    layout.roles.assign(columns, AtomLayout::unused);
    layout.scaled = scaled;
    layout.box = box;
    layout.scale = scale;
    layout.usable = true;
    const std::pair<int, AtomLayout::Role> uses[] = {
        {position[0], AtomLayout::x},    {position[1], AtomLayout::y},        {position[2], AtomLayout::z},
        {radius_at, AtomLayout::radius}, {diameter_at, AtomLayout::diameter}, {layer_at, AtomLayout::layer}};
    for (const auto& [at, role] : uses) {
        if (at < 0) {
            continue;
        }
        AtomLayout::Role& slot = layout.roles[static_cast<std::size_t>(at)];
        layout.usable = layout.usable && slot == AtomLayout::unused;
        slot = role;
    }
    return layout;
}

// Reads the atom line [p, end) to the values the careful loop of read_lammps_snapshot gives it.
// False for every line that loop would not take as it is (an item, a bad value, a wrong count of
// values): that loop then reads the line and says why.
bool parse_atom_line(const AtomLayout& layout, const char* p, const char* end, DemElement& element, double& y) {
    double xyz[3] = {0.0, 0.0, 0.0};
    double radius = 0.0;
    int layer = 1;
    const std::size_t columns = layout.roles.size();
    std::size_t column = 0;
    for (;;) {
        while (p < end && is_space(*p)) {
            ++p;
        }
        if (p == end) {
            break;
        }
        const char* start = p;
        while (p < end && !is_space(*p)) {
            ++p;
        }
        if (column == columns) {
            return false;
        }
        const AtomLayout::Role role = layout.roles[column++];
        if (role == AtomLayout::unused) {
            continue;
        }
        double v = 0.0;
        if (!parse_real(std::string_view(start, static_cast<std::size_t>(p - start)), v)) {
            return false;
        }
        switch (role) {
        case AtomLayout::x:
        case AtomLayout::y:
        case AtomLayout::z: {
            const int a = role - AtomLayout::x;
            xyz[a] = layout.scaled ? layout.box.lo[a] + v * (layout.box.hi[a] - layout.box.lo[a]) : v;
            break;
        }
        case AtomLayout::radius:
            radius = v;
            break;
        case AtomLayout::diameter:
            radius = v / 2.0;
            break;
        case AtomLayout::layer:
            if (!is_layer_number(v)) {
                return false;
            }
            layer = static_cast<int>(v);
            break;
        case AtomLayout::unused:
            break;
        }
    }
    if (column != columns || !(radius > 0.0) || !std::isfinite(radius * layout.scale)) {
        return false;
    }
    for (double v : xyz) {
        if (!std::isfinite(v * layout.scale)) {
            return false;
        }
    }
    element = DemElement{xyz[0], xyz[2], radius, layer};
    y = xyz[1];
    return true;
}

// The position of a stored particle along axis a (x in .x, z in .y, y beside it).
double stored_position(const DemElement& e, double y, int a) { return a == 0 ? e.x : a == 1 ? y : e.y; }

// Reads the lines of buffer[piece.begin, piece.end) until one that parse_atom_line does not take.
void read_atom_piece(const AtomLayout& layout, const char* data, AtomPiece& piece) {
    piece.elements.clear();
    piece.ys.clear();
    piece.line_ends.clear();
    piece.lines = 0;
    piece.stopped = false;
    std::fill(piece.varies, piece.varies + 3, false);
    const char* p = data + piece.begin;
    const char* const end = data + piece.end;
    while (p < end) {
        const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* q = p;
        while (q < newline && is_space(*q)) {
            ++q;
        }
        if (q < newline) {
            DemElement e;
            double y = 0.0;
            if (!parse_atom_line(layout, q, newline, e, y)) {
                piece.stopped = true;
                piece.stop = static_cast<std::size_t>(p - data);
                return;
            }
            for (int a = 0; a < 3; ++a) {
                const double v = stored_position(e, y, a);
                if (piece.elements.empty()) {
                    piece.first[a] = v;
                } else if (v != piece.first[a]) {
                    piece.varies[a] = true;
                }
            }
            piece.elements.push_back(e);
            piece.ys.push_back(y);
            piece.line_ends.push_back(static_cast<std::size_t>(newline + 1 - data));
        }
        ++piece.lines;
        p = newline + 1;
    }
}

// Adds the first take particles of a piece to the snapshot, as add_particle would one by one.
void add_piece(Snapshot& snap, const AtomPiece& piece, std::size_t take) {
    if (take == 0) {
        return;
    }
    if (snap.elements.size() == 1) {
        std::copy(piece.first, piece.first + 3, snap.first);
    }
    for (int a = 0; a < 3; ++a) {
        if (take == piece.elements.size()) {
            snap.varies[a] = snap.varies[a] || piece.varies[a] || piece.first[a] != snap.first[a];
            continue;
        }
        for (std::size_t i = 0; i < take && !snap.varies[a]; ++i) {
            snap.varies[a] = stored_position(piece.elements[i], piece.ys[i], a) != snap.first[a];
        }
    }
    const auto n = static_cast<std::ptrdiff_t>(take);
    snap.elements.insert(snap.elements.end(), piece.elements.begin(), piece.elements.begin() + n);
    snap.ys.insert(snap.ys.end(), piece.ys.begin(), piece.ys.begin() + n);
}

constexpr std::size_t kPieceBytes = std::size_t{256} << 10; // the share of one thread
// More threads than this win little on a shared machine: the parse waits on the read in between.
constexpr long kMostThreads = 8;
constexpr std::size_t kTopUpBytes = kBufferBytes / 4; // fewer unread bytes are topped up first

// Reads up to wanted atom lines from the whole lines in the buffer, in parallel pieces split at
// line ends, and moves the reader past them; stops before the first line the careful loop must
// read. Returns the particles added. Each piece's values go to the snapshot in file order, so the
// result does not depend on the thread count.
long long read_atom_block(Stream& s, const AtomLayout& layout, long long wanted) {
    LineReader& r = s.reader;
    if (r.pushed_back || wanted <= 0) {
        return 0;
    }
    if (r.end - r.begin < kTopUpBytes && !r.at_eof) {
        fill_buffer(r);
    }
    const char* data = r.buffer.data();
    std::size_t whole = r.end; // the end of the last whole line
    while (whole > r.begin && data[whole - 1] != '\n') {
        --whole;
    }
    if (whole == r.begin) {
        return 0;
    }
    const std::size_t count = std::max<std::size_t>(1, (whole - r.begin) / kPieceBytes);
    if (s.pieces.size() < count) {
        s.pieces.resize(count);
    }
    std::size_t at = r.begin;
    for (std::size_t k = 0; k < count; ++k) {
        AtomPiece& piece = s.pieces[k];
        piece.begin = at;
        piece.end = whole;
        const std::size_t nominal = r.begin + (whole - r.begin) * (k + 1) / count;
        if (k + 1 < count && nominal > at) {
            const void* newline = std::memchr(data + nominal - 1, '\n', whole - (nominal - 1));
            piece.end = static_cast<std::size_t>(static_cast<const char*>(newline) - data) + 1;
        }
        piece.end = std::max(piece.end, at);
        at = piece.end;
    }
    const long pieces = static_cast<long>(count);
    const int threads = static_cast<int>(std::min<long>({pieces, omp_get_max_threads(), kMostThreads}));
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (threads > 1)
    for (long k = 0; k < pieces; ++k) {
        read_atom_piece(layout, data, s.pieces[static_cast<std::size_t>(k)]);
    }
    long long taken = 0;
    std::size_t resume = whole;
    for (std::size_t k = 0; k < count; ++k) {
        const AtomPiece& piece = s.pieces[k];
        const std::size_t take =
            static_cast<std::size_t>(std::min(static_cast<long long>(piece.elements.size()), wanted - taken));
        add_piece(s.snapshot, piece, take);
        taken += static_cast<long long>(take);
        if (take < piece.elements.size()) { // the snapshot's atoms end inside this piece
            resume = take == 0 ? piece.begin : piece.line_ends[take - 1];
            r.line_number += std::count(data + piece.begin, data + resume, '\n');
            break;
        }
        r.line_number += piece.lines;
        if (piece.stopped) {
            resume = piece.stop;
            break;
        }
    }
    r.begin = resume;
    return taken;
}

bool read_lammps_snapshot(Stream& s, SnapshotEntry& entry, long long file_bytes) {
    if (!next_filled_line(s)) {
        return false;
    }
    entry.offset = s.reader.line_offset;
    entry.line = s.reader.line_number;
    if (!is_timestep_item(s.reader.line)) {
        refuse(s, "expected \"ITEM: TIMESTEP\", found " + quoted(trim(s.reader.line)));
    }
    need_line(s, "the timestep");
    long long step = 0;
    if (!parse_count(trim(s.reader.line), INT_MAX, step)) {
        refuse(s, "the timestep " + quoted(trim(s.reader.line)) + " is not a whole number from 0 to " +
                      std::to_string(INT_MAX));
    }
    entry.increment = static_cast<int>(step);
    s.label = "timestep " + std::to_string(step);
    long long count = -1;
    Box box;
    for (;;) {
        if (!next_filled_line(s)) {
            refuse(s, "the file ends before \"ITEM: ATOMS\"");
        }
        if (!is_item(s.reader.line)) {
            refuse(s, "expected an \"ITEM:\" line, found " + quoted(trim(s.reader.line)));
        }
        const std::string_view item = item_name(s.reader.line);
        if (item == "NUMBER OF ATOMS") {
            need_line(s, "the number of atoms");
            if (!parse_count(trim(s.reader.line), kMaxParticles, count)) {
                refuse(s, "the number of atoms " + quoted(trim(s.reader.line)) + " is not a whole number from 0 to " +
                              std::to_string(kMaxParticles));
            }
        } else if (starts_with(item, "BOX BOUNDS")) {
            read_box(s, box);
        } else if (starts_with(item, "ATOMS")) {
            break;
        } else if (item == "TIMESTEP") {
            refuse(s, "a second \"ITEM: TIMESTEP\" before the atoms");
        } else {
            // An item of its own (TIME, UNITS, ...): its value lines are not needed.
            bool more = false;
            while ((more = next_filled_line(s)) && !is_item(s.reader.line)) {
            }
            if (more) {
                push_back(s.reader); // the next item; at the end of the file nothing is handed out again
            }
        }
    }
    if (count < 0) {
        refuse(s, "\"ITEM: ATOMS\" comes before \"ITEM: NUMBER OF ATOMS\"");
    }
    std::vector<std::string> columns;
    split_blank(item_name(s.reader.line).substr(5), s.fields);
    for (std::string_view f : s.fields) {
        columns.emplace_back(f);
    }
    int position[3] = {-1, -1, -1};
    bool scaled = false;
    static const char* const kFamilies[4][3] = {
        {"x", "y", "z"}, {"xu", "yu", "zu"}, {"xs", "ys", "zs"}, {"xsu", "ysu", "zsu"}};
    for (int f = 0; f < 4 && position[0] < 0; ++f) {
        for (int a = 0; a < 3; ++a) {
            position[a] = find_column(columns, {kFamilies[f][a]});
        }
        scaled = f >= 2;
        if (position[0] >= 0 && position[1] < 0) {
            refuse(s, std::string("the atoms have a column ") + kFamilies[f][0] + " but not " + kFamilies[f][1]);
        }
    }
    if (position[0] < 0) {
        refuse(s, "the atoms have no positions (columns x y z, xu yu zu, xs ys zs or xsu ysu zsu)");
    }
    if (scaled && !box.given) {
        refuse(s, "scaled positions need \"ITEM: BOX BOUNDS\" before the atoms");
    }
    const int radius_at = find_column(columns, {"radius"});
    const int diameter_at = radius_at >= 0 ? -1 : find_column(columns, {"diameter"});
    if (radius_at < 0 && diameter_at < 0) {
        refuse(s, "the atoms have no column radius or diameter");
    }
    const int layer_at = layer_column(s, columns, "type");
    const long long bytes_left = file_bytes - s.reader.line_offset;
    begin_snapshot(s, count, bytes_left);
    const AtomLayout layout =
        atom_layout(columns.size(), position, scaled, box, radius_at, diameter_at, layer_at, s.import->length_scale);
    for (long long i = 0; i < count; ++i) {
        // Most lines in parallel blocks; one line at a time here where a block stops.
        if (layout.usable) {
            i += read_atom_block(s, layout, count - i);
            if (i == count) {
                break;
            }
        }
        if (!next_filled_line(s)) {
            refuse(s, "the file ends after " + std::to_string(i) + " of " + std::to_string(count) + " atoms");
        }
        if (is_item(s.reader.line)) {
            push_back(s.reader);
            refuse(s, "the snapshot ends after " + std::to_string(i) + " of " + std::to_string(count) + " atoms");
        }
        split_blank(s.reader.line, s.fields);
        if (s.fields.size() != columns.size()) {
            refuse(s, column_list("\"ITEM: ATOMS\" names " + std::to_string(columns.size()), s.fields.size()));
        }
        double xyz[3] = {0.0, 0.0, 0.0};
        for (int a = 0; a < 3; ++a) {
            if (position[a] < 0) {
                continue; // a dump of a 2-D run may leave z out
            }
            xyz[a] = real_value(s, s.fields[static_cast<std::size_t>(position[a])], kFamilies[scaled ? 2 : 0][a]);
            if (scaled) {
                xyz[a] = box.lo[a] + xyz[a] * (box.hi[a] - box.lo[a]);
            }
        }
        const double radius = radius_at >= 0
                                  ? real_value(s, s.fields[static_cast<std::size_t>(radius_at)], "radius")
                                  : real_value(s, s.fields[static_cast<std::size_t>(diameter_at)], "diameter") / 2.0;
        const int layer = layer_at >= 0 ? layer_value(s, s.fields[static_cast<std::size_t>(layer_at)]) : 1;
        add_particle(s, xyz, radius, layer);
    }
    if (next_filled_line(s)) {
        push_back(s.reader);
        if (!is_timestep_item(s.reader.line)) {
            refuse(s, "more atom lines than the count " + std::to_string(count));
        }
    }
    return true;
}

void skip_to_lammps_snapshot(LineReader& r) {
    while (next_line(r)) {
        if (!r.overlong && is_timestep_item(r.line)) {
            push_back(r);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// YADE textExt exports: "#format x_y_z_r", "x_y_z_r_matId" or "x_y_z_r_attrs", then one sphere per line.

bool read_yade_snapshot(Stream& s, SnapshotEntry& entry) {
    if (!next_filled_line(s)) {
        return false;
    }
    entry.offset = s.reader.line_offset;
    entry.line = s.reader.line_number;
    split_blank(s.reader.line, s.fields);
    if (s.fields.size() != 2 || s.fields[0] != "#format") {
        refuse(s, "expected \"#format x_y_z_r\", \"#format x_y_z_r_matId\" or \"#format x_y_z_r_attrs\"");
    }
    const std::string_view kind = s.fields[1];
    std::vector<std::string> columns = {"x", "y", "z", "r"};
    if (kind == "x_y_z_r_matId") {
        columns.push_back("matId");
    } else if (kind != "x_y_z_r" && kind != "x_y_z_r_attrs") {
        refuse(s, "the format " + quoted(kind) + " is not x_y_z_r, x_y_z_r_matId or x_y_z_r_attrs");
    }
    const bool attrs = kind == "x_y_z_r_attrs";
    int layer_at = -2; // not yet known: the attribute names may come in a comment
    begin_snapshot(s, 0, 0);
    while (next_filled_line(s)) {
        if (trim(s.reader.line).front() == '#') {
            split_blank(trim(s.reader.line).substr(1), s.fields);
            if (attrs && layer_at == -2 && s.fields.size() > 4 && s.fields[0] == "x" && s.fields[1] == "y") {
                columns.assign(s.fields.begin(), s.fields.end());
            }
            continue;
        }
        if (layer_at == -2) {
            layer_at = layer_column(s, columns, "matId");
        }
        split_blank(s.reader.line, s.fields);
        const bool fits = attrs ? s.fields.size() >= std::max<std::size_t>(4, static_cast<std::size_t>(layer_at + 1))
                                : s.fields.size() == columns.size();
        if (!fits) {
            refuse(s,
                   column_list("the format " + std::string(kind) + " needs " +
                                   std::to_string(attrs ? std::max(4, layer_at + 1) : static_cast<int>(columns.size())),
                               s.fields.size()));
        }
        const double xyz[3] = {real_value(s, s.fields[0], "x"), real_value(s, s.fields[1], "y"),
                               real_value(s, s.fields[2], "z")};
        const double radius = real_value(s, s.fields[3], "radius");
        const int layer = layer_at >= 0 ? layer_value(s, s.fields[static_cast<std::size_t>(layer_at)]) : 1;
        add_particle(s, xyz, radius, layer);
    }
    if (layer_at == -2) {
        layer_column(s, columns, "matId"); // a chosen column that no line has is still refused
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// MercuryDPM .data files: per time step "N time xmin ymin zmin xmax ymax zmax" (3-D) or
// "N time xmin zmin xmax zmax" (2-D), then N particle lines.

const std::vector<std::string>& mercury_columns(bool three_d) {
    static const std::vector<std::string> kThree = {"x",  "y",  "z",  "vx",   "vy",   "vz",   "rad",
                                                    "qx", "qy", "qz", "omex", "omey", "omez", "xi"};
    static const std::vector<std::string> kTwo = {"x", "z", "vx", "vz", "rad", "qz", "omez", "xi"};
    return three_d ? kThree : kTwo;
}

// A time step header; size is the header size of the file (0 while none is read: 6 or 8).
bool is_mercury_header(const std::vector<std::string_view>& fields, std::size_t size) {
    long long n = 0;
    const bool fits = size == 0 ? fields.size() == 6 || fields.size() == 8 : fields.size() == size;
    return fits && parse_count(fields[0], LLONG_MAX / 16, n);
}

bool read_mercury_snapshot(Stream& s, SnapshotEntry& entry, long long file_bytes) {
    if (!next_filled_line(s)) {
        return false;
    }
    entry.offset = s.reader.line_offset;
    entry.line = s.reader.line_number;
    s.label = "time step " + std::to_string(entry.index);
    split_blank(s.reader.line, s.fields);
    if (s.fields.size() != 6 && s.fields.size() != 8) {
        refuse(s, column_list("a time step header has 8 (3-D) or 6 (2-D): N time and the box", s.fields.size()));
    }
    const bool three_d = s.fields.size() == 8;
    const std::size_t header_size = s.fields.size();
    s.header_fields = header_size;
    long long count = 0;
    if (!parse_count(s.fields[0], kMaxParticles, count)) {
        refuse(s, "the particle count " + quoted(s.fields[0]) + " is not a whole number from 0 to " +
                      std::to_string(kMaxParticles));
    }
    for (std::size_t i = 1; i < s.fields.size(); ++i) {
        real_value(s, s.fields[i], i == 1 ? "time" : "box bound");
    }
    const std::vector<std::string>& columns = mercury_columns(three_d);
    const int layer_at = layer_column(s, columns, "xi");
    const int radius_at = three_d ? 6 : 4;
    begin_snapshot(s, count, file_bytes - s.reader.line_offset);
    for (long long i = 0; i < count; ++i) {
        if (!next_filled_line(s)) {
            refuse(s, "the file ends after " + std::to_string(i) + " of " + std::to_string(count) + " particles");
        }
        split_blank(s.reader.line, s.fields);
        if (is_mercury_header(s.fields, header_size)) {
            push_back(s.reader);
            refuse(s, "the time step ends after " + std::to_string(i) + " of " + std::to_string(count) + " particles");
        }
        if (s.fields.size() != columns.size()) {
            refuse(s, column_list(std::string("a ") + (three_d ? "3-D" : "2-D") + " particle line has " +
                                      std::to_string(columns.size()),
                                  s.fields.size()));
        }
        const double xyz[3] = {real_value(s, s.fields[0], "x"), three_d ? real_value(s, s.fields[1], "y") : 0.0,
                               real_value(s, s.fields[three_d ? 2 : 1], "z")};
        const double radius = real_value(s, s.fields[static_cast<std::size_t>(radius_at)], "radius");
        const int layer = layer_at >= 0 ? layer_value(s, s.fields[static_cast<std::size_t>(layer_at)]) : 1;
        add_particle(s, xyz, radius, layer);
    }
    if (next_filled_line(s)) {
        push_back(s.reader);
        split_blank(s.reader.line, s.fields);
        if (!is_mercury_header(s.fields, header_size)) {
            refuse(s, "more particle lines than the count " + std::to_string(count));
        }
    }
    return true;
}

void skip_to_mercury_snapshot(Stream& s) {
    while (next_line(s.reader)) {
        if (s.reader.overlong) {
            continue;
        }
        split_blank(s.reader.line, s.fields);
        if (is_mercury_header(s.fields, s.header_fields)) {
            push_back(s.reader);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Column files: a header naming the columns, then one particle per line, separated by commas
// (CSV), semicolons or blanks. Names are compared without case.

char column_separator(std::string_view header) {
    if (header.find(',') != std::string_view::npos) {
        return ',';
    }
    if (header.find(';') != std::string_view::npos) {
        return ';';
    }
    return ' ';
}

void split_columns(std::string_view line, char separator, std::vector<std::string_view>& fields) {
    if (separator == ' ') {
        split_blank(line, fields);
    } else {
        split_separated(line, separator, fields);
    }
}

std::string_view header_text(std::string_view line) {
    line = trim(line);
    while (!line.empty() && line.front() == '#') {
        line.remove_prefix(1);
    }
    return line;
}

bool read_column_snapshot(Stream& s, SnapshotEntry& entry) {
    if (!next_filled_line(s)) {
        return false;
    }
    entry.offset = s.reader.line_offset;
    entry.line = s.reader.line_number;
    const std::string_view header = header_text(s.reader.line);
    const char separator = column_separator(header);
    split_columns(header, separator, s.fields);
    std::vector<std::string> columns;
    for (std::string_view f : s.fields) {
        columns.push_back(lower(f));
    }
    // The plane's two axes are needed; the third may be missing (it is then constant).
    const SectionPlane plane = s.import->plane;
    const char* axes[3] = {"x", "y", "z"};
    int position[3];
    for (int a = 0; a < 3; ++a) {
        position[a] = find_column(columns, {axes[a]});
        const bool needed = plane == SectionPlane::automatic ? a < 2
                            : plane == SectionPlane::xy      ? a != 2
                            : plane == SectionPlane::xz      ? a != 1
                                                             : a != 0;
        if (needed && position[a] < 0) {
            refuse(s, std::string("the header names no column ") + axes[a]);
        }
    }
    const int radius_at = find_column(columns, {"radius", "rad", "r"});
    const int diameter_at = radius_at >= 0 ? -1 : find_column(columns, {"diameter", "diam"});
    if (radius_at < 0 && diameter_at < 0) {
        refuse(s, "the header names no column radius or diameter");
    }
    const std::string chosen = lower(s.import->layer_column);
    s.layer_name = chosen.empty() ? "layer" : chosen;
    const int layer_at = find_column(columns, {s.layer_name.c_str()});
    if (layer_at < 0 && !chosen.empty()) {
        refuse(s, "the layer column \"" + s.import->layer_column + "\" is missing");
    }
    begin_snapshot(s, 0, 0);
    while (next_filled_line(s)) {
        if (trim(s.reader.line).front() == '#') {
            continue;
        }
        split_columns(s.reader.line, separator, s.fields);
        if (s.fields.size() != columns.size()) {
            refuse(s, column_list("the header names " + std::to_string(columns.size()), s.fields.size()));
        }
        double xyz[3] = {0.0, 0.0, 0.0};
        for (int a = 0; a < 3; ++a) {
            if (position[a] >= 0) {
                xyz[a] = real_value(s, s.fields[static_cast<std::size_t>(position[a])], axes[a]);
            }
        }
        const double radius = radius_at >= 0
                                  ? real_value(s, s.fields[static_cast<std::size_t>(radius_at)], "radius")
                                  : real_value(s, s.fields[static_cast<std::size_t>(diameter_at)], "diameter") / 2.0;
        const int layer = layer_at >= 0 ? layer_value(s, s.fields[static_cast<std::size_t>(layer_at)]) : 1;
        add_particle(s, xyz, radius, layer);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Format detection and the snapshot loop.

bool is_particle_format(DemFormat f) { return f != DemFormat::automatic && f != DemFormat::results; }

// The format the first line tells, automatic when none.
DemFormat format_of_first_line(std::string_view line, bool complete) {
    line = trim(line);
    if (line.empty()) {
        return DemFormat::results; // the model results reader says what is missing
    }
    if (starts_with(line, "ITEM:")) {
        return DemFormat::lammps;
    }
    if (starts_with(line, "#format")) {
        return DemFormat::yade;
    }
    std::vector<std::string_view> fields;
    split_blank(line, fields);
    double v = 0.0;
    if (parse_real(fields[0], v)) {
        bool numbers = true;
        for (std::string_view f : fields) {
            numbers = numbers && parse_real(f, v);
        }
        return numbers && complete && is_mercury_header(fields, 0) ? DemFormat::mercury : DemFormat::results;
    }
    const std::string_view header = header_text(line);
    split_columns(header, column_separator(header), fields);
    for (std::string_view f : fields) {
        if (lower(f) == "x") {
            return DemFormat::columns;
        }
    }
    return DemFormat::automatic;
}

std::string open_file(const std::string& path, FileHandle& file, long long& size) {
    // A pipe, a device or a folder is refused at once; the file is streamed, so its bound is wide.
    const std::string refusal = open_regular_file(path, kMaxParticleFileBytes, file);
    if (!refusal.empty()) {
        return refusal;
    }
    size = 0;
    if (fseeko(file.get(), 0, SEEK_END) == 0) {
        size = static_cast<long long>(ftello(file.get()));
        if (fseeko(file.get(), 0, SEEK_SET) != 0) {
            return describe_file_error(path, errno != 0 ? errno : EIO);
        }
    }
    errno = 0;
    return std::string();
}

std::string resolve_format(const std::string& path, const ParticleImport& import, DemFormat& format) {
    if (import.format != DemFormat::automatic) {
        format = import.format;
        return std::string();
    }
    return detect_dem_format(path, format);
}

// Reads the next snapshot of any particle format; false at the end. A refusal lands in
// entry.error and the stream moves on to the next snapshot.
bool read_next_snapshot(Stream& s, DemFormat format, SnapshotEntry& entry, long long file_bytes) {
    s.label.clear();
    bool got = false;
    try {
        switch (format) {
        case DemFormat::lammps:
            got = read_lammps_snapshot(s, entry, file_bytes);
            break;
        case DemFormat::yade:
            got = read_yade_snapshot(s, entry);
            break;
        case DemFormat::mercury:
            got = read_mercury_snapshot(s, entry, file_bytes);
            break;
        default:
            got = read_column_snapshot(s, entry);
            break;
        }
        if (got) {
            place_particles(s);
        }
        return got;
    } catch (const Refusal& r) {
        entry.error = refusal_text(s, r);
        if (s.reader.read_failed) {
            s.reader.at_eof = true;
            s.reader.begin = s.reader.end;
        } else if (format == DemFormat::lammps) {
            skip_to_lammps_snapshot(s.reader);
        } else if (format == DemFormat::mercury) {
            skip_to_mercury_snapshot(s);
        } else {
            while (next_line(s.reader)) {
            }
        }
        return true;
    }
}

void prepare_stream(Stream& s, const std::string& path, const ParticleImport& import, DemFormat format, std::FILE* file,
                    long long offset, long long line) {
    s.path = path;
    s.import = &import;
    s.fallback = format == DemFormat::columns ? SectionPlane::xy : SectionPlane::xz;
    start_reader(s.reader, file, offset, line);
}

} // namespace

bool parse_dem_format(const std::string& text, DemFormat& format) {
    static const std::pair<const char*, DemFormat> kNames[] = {
        {"auto", DemFormat::automatic}, {"results", DemFormat::results}, {"lammps", DemFormat::lammps},
        {"yade", DemFormat::yade},      {"mercury", DemFormat::mercury}, {"columns", DemFormat::columns}};
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            format = value;
            return true;
        }
    }
    return false;
}

const char* dem_format_name(DemFormat format) {
    switch (format) {
    case DemFormat::automatic:
        return "auto";
    case DemFormat::results:
        return "results";
    case DemFormat::lammps:
        return "lammps";
    case DemFormat::yade:
        return "yade";
    case DemFormat::mercury:
        return "mercury";
    case DemFormat::columns:
        return "columns";
    }
    return "auto";
}

// The names of the section planes, as options and records spell them.
const std::pair<const char*, SectionPlane> kSectionPlaneNames[] = {
    {"auto", SectionPlane::automatic}, {"xy", SectionPlane::xy}, {"xz", SectionPlane::xz}, {"yz", SectionPlane::yz}};

const char* section_plane_name(SectionPlane plane) {
    for (const auto& [name, value] : kSectionPlaneNames) {
        if (value == plane) {
            return name;
        }
    }
    return "auto";
}

bool parse_section_plane(const std::string& text, SectionPlane& plane) {
    for (const auto& [name, value] : kSectionPlaneNames) {
        if (text == name) {
            plane = value;
            return true;
        }
    }
    return false;
}

bool parse_length_scale(const std::string& text, double& scale) {
    double v = 0.0;
    if (!parse_real(trim(text), v) || !(v > 0.0)) {
        return false;
    }
    scale = v;
    return true;
}

std::string detect_dem_format(const std::string& path, DemFormat& format) {
    FileHandle file;
    long long size = 0;
    std::string error = open_file(path, file, size);
    if (!error.empty()) {
        return error;
    }
    char head[4096];
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    if (got == 0 && std::ferror(file.get()) != 0) {
        return describe_file_error(path, errno != 0 ? errno : EIO);
    }
    std::string_view text(head, got);
    // The first line with something on it.
    std::string_view line;
    bool complete = false;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        line = text.substr(0, newline);
        complete = newline != std::string_view::npos || static_cast<long long>(got) == size;
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (!is_blank_line(line)) {
            break;
        }
    }
    const DemFormat found = format_of_first_line(line, complete);
    if (found == DemFormat::automatic) {
        return path +
               ": the file is none of the formats read (a model results file, a LAMMPS/LIGGGHTS dump, a YADE "
               "textExt export, a MercuryDPM .data file or a column file whose header names x)";
    }
    format = found;
    return std::string();
}

std::string list_snapshots(const std::string& path, const ParticleImport& import, std::vector<SnapshotEntry>& out,
                           DemFormat* format_found) {
    DemFormat format = DemFormat::automatic;
    std::string error = resolve_format(path, import, format);
    if (!error.empty()) {
        return error;
    }
    if (format_found != nullptr) {
        *format_found = format;
    }
    std::vector<SnapshotEntry> entries;
    if (!is_particle_format(format)) {
        entries.push_back(SnapshotEntry{});
        out.swap(entries);
        return std::string();
    }
    FileHandle file;
    long long size = 0;
    error = open_file(path, file, size);
    if (!error.empty()) {
        return error;
    }
    Stream s;
    prepare_stream(s, path, import, format, file.get(), 0, 1);
    for (;;) {
        SnapshotEntry entry;
        entry.index = static_cast<int>(entries.size());
        if (!read_next_snapshot(s, format, entry, size)) {
            break;
        }
        entries.push_back(entry);
        if (s.reader.read_failed) {
            return describe_file_error(path, errno != 0 ? errno : EIO);
        }
    }
    if (entries.empty()) {
        return path + ": the file holds no snapshot";
    }
    if (format == DemFormat::mercury && entries.size() > 1) {
        for (SnapshotEntry& e : entries) {
            e.increment = e.index;
        }
    }
    out.swap(entries);
    return std::string();
}

namespace {

// Finds the format of a file and opens it; a model results file is read into model at once, with
// its companion, and done set.
std::string open_particle_file(DemModel& model, const std::string& path, const ParticleImport& import,
                               DemFormat& format, FileHandle& file, long long& size, bool& done) {
    std::string error = resolve_format(path, import, format);
    if (!error.empty()) {
        return error;
    }
    if (!is_particle_format(format)) {
        done = true;
        return load_model_file(model, path);
    }
    return open_file(path, file, size);
}

} // namespace

std::string load_snapshot(DemModel& model, const std::string& path, const ParticleImport& import,
                          const SnapshotEntry& snapshot) {
    DemFormat format = DemFormat::automatic;
    FileHandle file;
    long long size = 0;
    bool done = false;
    std::string error = open_particle_file(model, path, import, format, file, size, done);
    if (!error.empty() || done) {
        return error;
    }
    if (snapshot.offset < 0 || snapshot.offset > size || fseeko(file.get(), snapshot.offset, SEEK_SET) != 0) {
        return path + ": snapshot " + std::to_string(snapshot.index) + " is not in the file";
    }
    Stream s;
    prepare_stream(s, path, import, format, file.get(), snapshot.offset, snapshot.line);
    SnapshotEntry entry;
    entry.index = snapshot.index;
    if (!read_next_snapshot(s, format, entry, size)) {
        return path + ": the file ends before snapshot " + std::to_string(snapshot.index);
    }
    if (!entry.error.empty()) {
        return entry.error;
    }
    install_particle_elements(model, s.snapshot.elements);
    return std::string();
}

std::string load_dem_file(DemModel& model, const std::string& path, const ParticleImport& import) {
    DemFormat format = DemFormat::automatic;
    FileHandle file;
    long long size = 0;
    bool done = false;
    std::string error = open_particle_file(model, path, import, format, file, size, done);
    if (!error.empty() || done) {
        return error;
    }
    // One pass: each snapshot is read over the one before, so the last one read is the file's last.
    Stream s;
    prepare_stream(s, path, import, format, file.get(), 0, 1);
    SnapshotEntry last;
    bool any = false;
    for (int index = 0;; ++index) {
        SnapshotEntry entry;
        entry.index = index;
        if (!read_next_snapshot(s, format, entry, size)) {
            break;
        }
        last = entry;
        any = true;
        if (s.reader.read_failed) {
            return describe_file_error(path, errno != 0 ? errno : EIO);
        }
    }
    if (!any) {
        return path + ": the file holds no snapshot";
    }
    if (!last.error.empty()) {
        return last.error;
    }
    install_particle_elements(model, s.snapshot.elements);
    return std::string();
}

} // namespace tessik
