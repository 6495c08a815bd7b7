// SEG-Y writer: text, binary and trace headers big-endian, samples as IEEE or IBM floats.
#include "viewer/export/segy_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "exchange/file_io.h"
#include "exchange/grid_files.h"

namespace {

constexpr int kTextHeaderBytes = 3200;
constexpr int kBinaryHeaderBytes = 400;
constexpr int kTraceHeaderBytes = 240;

void put_be16(unsigned char* p, int v) {
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<unsigned char>(u >> 8);
    p[1] = static_cast<unsigned char>(u & 0xFF);
}

void put_be32(unsigned char* p, std::uint32_t u) {
    p[0] = static_cast<unsigned char>(u >> 24);
    p[1] = static_cast<unsigned char>((u >> 16) & 0xFF);
    p[2] = static_cast<unsigned char>((u >> 8) & 0xFF);
    p[3] = static_cast<unsigned char>(u & 0xFF);
}

void put_be32s(unsigned char* p, std::int32_t v) { put_be32(p, static_cast<std::uint32_t>(v)); }

std::uint32_t float_bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// One 80-character card: the text cut at 80 and padded with blanks.
void put_card(std::string& header, int line, const std::string& text) {
    const std::size_t at = static_cast<std::size_t>(line - 1) * 80;
    header.replace(at, std::min<std::size_t>(80, text.size()), text.substr(0, 80));
}

// Interval field: the step in millimetres (depth) or microseconds (time), formed in single precision.
int sample_interval(float step, SegyDomain domain) {
    const float product = domain == SegyDomain::depth ? step * 1000.0f : step * 1000000.0f;
    if (!std::isfinite(product)) return 0;
    // The low 16 bits of the truncated product, also for products beyond any integer type.
    const double low = std::fmod(std::trunc(static_cast<double>(product)), 65536.0);
    return static_cast<int>(low < 0 ? low + 65536.0 : low) & 0xFFFF;
}

// A position as a 32-bit coordinate (scalar 1), saturated for values a 32-bit field cannot hold.
std::int32_t coordinate(float position) {
    const double v = std::trunc(1.0 * static_cast<double>(position));
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

} // namespace

std::uint32_t ieee_to_ibm(float value) {
    const std::uint32_t b = float_bits(value);
    if ((b & 0x7FFFFFFFu) == 0) return 0;
    std::uint32_t m = (b & 0x7FFFFFu) | 0x800000u;
    int e = static_cast<int>((b >> 23) & 0xFFu) - 126;
    const int r = e % 4; // sign of e, as C++ does
    if (r < 0) {
        m >>= -r;
        e -= r;
    } else if (r > 0) {
        m >>= 4 - r;
        e = e - r + 4;
    }
    const int ibm_exponent = e / 4;
    return (b & 0x80000000u) | (static_cast<std::uint32_t>(ibm_exponent + 64) << 24) | m;
}

std::string segy_text_header(int traces, int samples, SegyDomain domain, int format_code) {
    std::string header(kTextHeaderBytes, ' ');
    char line[256];
    put_card(header, 1, "C 1 CLIENT: INTERNAL MIGRATION PIPELINE                          ");
    std::snprintf(line, sizeof line, "C 2 FORMAT: %-48s", format_code == 1 ? "IBM FLOAT (CODE 1)" : "IEEE FLOAT (CODE 5)");
    put_card(header, 2, line);
    std::snprintf(line, sizeof line, "C 3 DOMAIN: %s                                     ",
                  domain == SegyDomain::depth ? "DEPTH (m)" : "TIME (s)");
    put_card(header, 3, line);
    std::snprintf(line, sizeof line, "C 4 GRID: %d TRACES x %d SAMPLES                                 ", traces,
                  samples);
    put_card(header, 4, line);
    return header;
}

namespace {

// An open output whose first failed write is remembered; later writes are skipped.
struct SegyOutput {
    AtomicFile replacement; // the SEG-Y file takes its name only when complete
    std::FILE* file = nullptr;
    int write_errno = 0;

    void write(const void* data, std::size_t size) {
        if (write_errno != 0 || size == 0) return;
        errno = 0;
        if (std::fwrite(data, 1, size, file) != size) write_errno = errno != 0 ? errno : EIO;
    }
};

// Closes the output; "" or "<path>: <reason>" for the first failed write, flush or close.
// The file is renamed over the old one only when every byte was written.
std::string close_output(SegyOutput& out) {
    out.file = nullptr;
    return commit_atomic_file(out.replacement, out.write_errno);
}

// Fills one trace (its 240-byte header, then its samples) into buffer.
void fill_trace(unsigned char* h, std::size_t trace_bytes, const float* grid, int i, int samples, int traces,
                int interval, float xpos, float ypos, int code) {
    std::memset(h, 0, trace_bytes);
    const std::int32_t n = i + 1;
    const std::int32_t X = coordinate(xpos);
    const std::int32_t Y = coordinate(ypos);
    put_be32s(h + 0, n);   // trace sequence number within line
    put_be32s(h + 4, 1);   // trace sequence number within file: 1 in every trace
    put_be32s(h + 8, n);   // field record number
    put_be32s(h + 20, n);  // ensemble number
    put_be16(h + 70, 1);   // scalar for coordinates
    put_be32s(h + 72, X);  // source x, y
    put_be32s(h + 76, Y);
    put_be32s(h + 80, X);  // group x, y
    put_be32s(h + 84, Y);
    put_be16(h + 114, samples);
    put_be16(h + 116, interval);
    put_be32s(h + 180, X); // ensemble x, y
    put_be32s(h + 184, Y);
    unsigned char* s = h + kTraceHeaderBytes;
    for (int j = 0; j < samples; ++j) {
        const float v = grid[static_cast<std::size_t>(j) * static_cast<std::size_t>(traces) + static_cast<std::size_t>(i)];
        put_be32(s + 4 * j, code == 1 ? ieee_to_ibm(v) : float_bits(v));
    }
}

} // namespace

std::string write_segy(const std::string& path, const float* grid, int samples, int traces, float step,
                       SegyDomain domain, const std::vector<float>& x, const std::vector<float>& y,
                       int format_code) {
    const int code = format_code == 1 ? 1 : 5;
    if (samples < 0 || traces < 0) return path + ": negative grid size";
    SegyOutput out;
    const std::string open_error = open_atomic_file(path, Durability::synced, out.replacement);
    out.file = out.replacement.file;
    if (!out.file) {
        std::fprintf(stderr, "Error: Could not open file %s for writing.\n", path.c_str());
        return open_error;
    }
    const std::string text = segy_text_header(traces, samples, domain, code);
    out.write(text.data(), text.size());

    const int interval = sample_interval(step, domain);
    unsigned char binary[kBinaryHeaderBytes] = {};
    put_be16(binary + 16, interval);  // bytes 3217-3218
    put_be16(binary + 20, samples);   // bytes 3221-3222
    put_be16(binary + 24, code);      // bytes 3225-3226
    out.write(binary, sizeof binary);

    // One trace buffer, filled and written per trace; the grid stays the caller's only copy.
    const std::size_t trace_bytes = kTraceHeaderBytes + static_cast<std::size_t>(samples) * 4;
    std::vector<unsigned char> trace;
    try {
        trace.resize(trace_bytes);
    } catch (const std::bad_alloc&) {
        abandon_atomic_file(out.replacement);
        const std::string error = path + ": no memory for a trace of " + std::to_string(samples) + " samples";
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return error;
    }
    for (int i = 0; i < traces && out.write_errno == 0; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const float xpos = k < x.size() ? x[k] : static_cast<float>(i) * 15.0f;
        const float ypos = k < y.size() ? y[k] : 0.0f;
        fill_trace(trace.data(), trace_bytes, grid, i, samples, traces, interval, xpos, ypos, code);
        out.write(trace.data(), trace_bytes);
    }
    std::string error = close_output(out);
    if (!error.empty()) std::fprintf(stderr, "Error: %s\n", error.c_str());
    return error;
}

const std::vector<SegyExport>& segy_exports() {
    static const std::vector<SegyExport> exports = {
        {"Segyoutput/tessik_migrated.segy", "seismicprocessing/migrated_image.bin",
         "seismicprocessing/migrated_dim.txt", SegyDomain::depth},
        {"Segyoutput/tessik_stack.segy", "seismicprocessing/stack.bin", "seismicprocessing/stack_dim.txt",
         SegyDomain::time},
        {"Segyoutput/tessik_impedance.segy", "seismicprocessing/velocity_crop.bin",
         "seismicprocessing/velocity_crop_dim.txt", SegyDomain::depth},
        {"Segyoutput/tessik_smoothedvel.segy", "seismicprocessing/velocity_smoothed.bin",
         "seismicprocessing/velocity_smoothed_dim.txt", SegyDomain::depth},
    };
    return exports;
}

std::string ensure_segy_output_dir(const std::string& root) {
    const std::string dir = root + "/Segyoutput";
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "";
    if (mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST) return "";
    return describe_file_error(dir, errno);
}

std::vector<std::string> export_segy_results(const SeismicParameters& params, int format_code,
                                             const std::string& root) {
    std::vector<std::string> failures;
    const std::string dir_error = ensure_segy_output_dir(root);
    if (!dir_error.empty()) {
        std::fprintf(stderr, "Error: %s\n", dir_error.c_str());
        failures.push_back(dir_error);
        return failures;
    }
    for (const SegyExport& e : segy_exports()) {
        const std::string out = root + "/" + e.output;
        const std::string dims_path = root + "/" + e.dims;
        const std::string grid_path = root + "/" + e.grid;
        GridDims dims;
        if (!read_grid_dims(dims_path, dims) || dims.rows < 1 || dims.cols < 1) {
            std::fprintf(stderr, "SEG-Y export of %s skipped: dimension file %s is missing or invalid.\n",
                         out.c_str(), dims_path.c_str());
            continue;
        }
        const std::size_t count = static_cast<std::size_t>(dims.rows) * static_cast<std::size_t>(dims.cols);
        // Check the file's size before reading, so a damaged dimension file cannot ask for a
        // buffer far larger than the grid.
        struct stat info {};
        const bool long_enough = stat(grid_path.c_str(), &info) == 0 &&
                                 static_cast<std::uint64_t>(info.st_size) / sizeof(float) >= count;
        std::vector<float> values;
        const long got = long_enough ? read_float_grid(grid_path, count, values) : -1;
        if (got < 0 || static_cast<std::size_t>(got) < count) {
            std::fprintf(stderr, "SEG-Y export of %s skipped: grid file %s is missing or shorter than %d x %d.\n",
                         out.c_str(), grid_path.c_str(), dims.rows, dims.cols);
            continue;
        }
        std::vector<float> x(static_cast<std::size_t>(dims.cols));
        const float dx = static_cast<float>(params.DX);
        for (int i = 0; i < dims.cols; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(i) * dx;
        const std::vector<float> y(static_cast<std::size_t>(dims.cols), 0.0f);
        const float step = e.domain == SegyDomain::time ? params.DT : static_cast<float>(params.DZ);
        std::string error = write_segy(out, values.data(), dims.rows, dims.cols, step, e.domain, x, y, format_code);
        if (!error.empty()) failures.push_back(error);
    }
    return failures;
}
