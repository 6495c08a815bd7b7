// SEG-Y writer: the file output of both layouts and the four exports of a run.
#include "exports/segy_writer.h"

#include <segyio/segy.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <sys/stat.h>

#include "exchange/atomic_file.h"
#include "exchange/file_io.h"
#include "exchange/grid_files.h"

namespace tessik {

namespace {

// An open output whose first failed write is remembered; later writes are skipped.
struct SegyOutput {
    AtomicFile replacement; // the SEG-Y file takes its name only when complete
    std::FILE* file = nullptr;
    int write_errno = 0;

    void write(const void* data, std::size_t size) {
        if (write_errno != 0 || size == 0) {
            return;
        }
        errno = 0;
        if (std::fwrite(data, 1, size, file) != size) {
            write_errno = errno != 0 ? errno : EIO;
        }
    }
};

// Closes the output; "" or "<path>: <reason>" for the first failed write, flush or close.
// The file is renamed over the old one only when every byte was written.
std::string close_output(SegyOutput& out) {
    out.file = nullptr;
    return commit_atomic_file(out.replacement, out.write_errno);
}

// A write's failure ("" when none) and the line that tells the user of it.
struct SegyWritten {
    std::string error;
    std::string shown;
};

SegyWritten report(std::string error) {
    std::string shown = error.empty() ? std::string() : "Error: " + error;
    return {std::move(error), std::move(shown)};
}

SegyWritten not_opened(const std::string& path, std::string error) {
    return {std::move(error), "Error: Could not open file " + path + " for writing."};
}

std::string no_trace_buffer(const std::string& path, int samples) {
    return path + ": no memory for a trace of " + std::to_string(samples) + " samples";
}

// The specified layout: an ASCII text header, so the file is written through our own stream.
SegyWritten write_specified(const std::string& path, const SegySection& s) {
    SegyOutput out;
    const int samples = static_cast<int>(s.grid.rows);
    const int traces = static_cast<int>(s.grid.cols);
    const std::string open_error = open_atomic_file(path, Durability::synced, out.replacement);
    out.file = out.replacement.file;
    if (!out.file) {
        return not_opened(path, open_error);
    }
    const std::string text = segy_text_header(traces, samples, s.domain, s.format, s.about);
    out.write(text.data(), text.size());
    char binary[SEGY_BINARY_HEADER_SIZE];
    fill_segy_binary_header(s, binary);
    out.write(binary, sizeof binary);

    // One trace buffer, filled and written per trace; the grid stays the caller's only copy.
    const std::size_t sample_bytes = static_cast<std::size_t>(samples) * 4;
    std::vector<char> trace;
    try {
        trace.resize(SEGY_TRACE_HEADER_SIZE + sample_bytes);
    } catch (const std::bad_alloc&) {
        abandon_atomic_file(out.replacement);
        return report(no_trace_buffer(path, samples));
    }
    for (int i = 0; i < traces && out.write_errno == 0; ++i) {
        fill_segy_trace_header(s, i, trace.data());
        encode_segy_samples(s, i, trace.data() + SEGY_TRACE_HEADER_SIZE);
        out.write(trace.data(), trace.size());
    }
    return report(close_output(out));
}

// The reason of a failed segyio call: the system's, or segyio's error code.
std::string segyio_failure(const std::string& path, int code, int err) {
    if (err != 0) {
        return describe_file_error(path, err);
    }
    return path + ": segyio error " + std::to_string(code);
}

// The standard layout, written through segyio (its textual header goes out in EBCDIC).
// segyio writes through a stream of its own, so it is handed the temporary file by name; the
// replacement's own stream stays open on the same file for the checked flush, sync and rename.
SegyWritten write_standard(const std::string& path, const SegySection& s) {
    AtomicFile replacement;
    const std::string open_error = open_atomic_file(path, Durability::synced, replacement);
    if (!replacement.file) {
        return not_opened(path, open_error);
    }
    const std::string written = replacement.temp_path.empty() ? path : replacement.temp_path;
    errno = 0;
    segy_file* fp = segy_open(written.c_str(), "wb");
    if (!fp) {
        const int err = errno != 0 ? errno : EIO;
        abandon_atomic_file(replacement);
        return not_opened(path, describe_file_error(path, err));
    }
    // The first failure stops the writing; the file is closed either way.
    int code = SEGY_OK;
    int err = 0;
    auto check = [&](int rc) {
        if (code == SEGY_OK && rc != SEGY_OK) {
            code = rc;
            err = errno;
        }
        return code == SEGY_OK;
    };
    const std::string text = segy_standard_text_header(s);
    char binary[SEGY_BINARY_HEADER_SIZE];
    fill_segy_binary_header(s, binary);
    errno = 0;
    check(segy_write_textheader(fp, 0, text.c_str()));
    errno = 0;
    check(segy_write_binheader(fp, binary));

    const long trace0 = segy_trace0(binary);
    const int trace_bytes = static_cast<int>(s.grid.rows) * 4;
    std::vector<char> header(SEGY_TRACE_HEADER_SIZE);
    std::vector<char> samples;
    bool have_buffer = true;
    try {
        samples.resize(static_cast<std::size_t>(trace_bytes) + 4); // never empty, so data() is valid
    } catch (const std::bad_alloc&) {
        have_buffer = false;
    }
    for (int i = 0; have_buffer && code == SEGY_OK && i < static_cast<int>(s.grid.cols); ++i) {
        fill_segy_trace_header(s, i, header.data());
        encode_segy_samples(s, i, samples.data());
        errno = 0;
        if (check(segy_write_traceheader(fp, i, header.data(), trace0, trace_bytes)) && trace_bytes > 0) {
            errno = 0;
            check(segy_writetrace(fp, i, samples.data(), trace0, trace_bytes));
        }
    }
    errno = 0;
    check(segy_close(fp));
    if (code != SEGY_OK || !have_buffer) {
        abandon_atomic_file(replacement);
        return report(code != SEGY_OK ? segyio_failure(path, code, err)
                                      : no_trace_buffer(path, static_cast<int>(s.grid.rows)));
    }
    return report(commit_atomic_file(replacement));
}

} // namespace

std::string write_segy(const std::string& path, const SegySection& s, std::string* shown) {
    const std::string refused = check_segy_section(s);
    SegyWritten written = !refused.empty()                   ? report(path + ": not written: " + refused)
                          : s.layout == SegyLayout::standard ? write_standard(path, s)
                                                             : write_specified(path, s);
    if (shown != nullptr) {
        *shown = std::move(written.shown);
    }
    return written.error;
}

const std::vector<SegyExport>& segy_exports() {
    static const std::vector<SegyExport> exports = {
        {ResultGrid::migrated_image, SegyDomain::depth, "DEPTH-MIGRATED IMAGE (PSPI)"},
        {ResultGrid::stack, SegyDomain::time, "ZERO-OFFSET STACK (EXPLODING REFLECTOR)"},
        {ResultGrid::cropped_impedance, SegyDomain::depth, "ACOUSTIC IMPEDANCE MODEL"},
        {ResultGrid::velocity_smoothed, SegyDomain::depth, "SMOOTHED MIGRATION VELOCITY (M/S)"},
        {ResultGrid::psf_image, SegyDomain::depth, "PSF-SIMULATED DEPTH IMAGE"},
    };
    return exports;
}

std::string ensure_segy_output_dir(const std::string& root) {
    const std::string dir = segy_output_path(root);
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return "";
    }
    if (mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST) {
        return "";
    }
    return describe_file_error(dir, errno);
}

SegySection segy_export_section(const SegyExport& e, GridView<float> grid, const SeismicParameters& params,
                                SegyFormat format, SegyLayout layout, const SegyDescription& about) {
    SegySection section;
    section.grid = grid;
    section.x.resize(grid.cols);
    // Trace i at the model x the screen gives it: the structure's least x plus i * DX.
    const float dx = static_cast<float>(params.DX);
    const float first_x = static_cast<float>(about.first_x);
    for (std::size_t i = 0; i < grid.cols; ++i) {
        section.x[i] = static_cast<float>(i) * dx + first_x;
    }
    section.y.assign(grid.cols, 0.0f);
    section.step = e.domain == SegyDomain::time ? params.DT : static_cast<float>(params.DZ);
    section.domain = e.domain;
    section.format = format;
    section.layout = layout;
    section.about = about;
    section.about.product = e.product;
    section.about.dx = params.DX;
    return section;
}

SegyExportReport export_segy_results(const SeismicParameters& params, SegyFormat format, const std::string& root,
                                     SegyLayout layout, const SegyDescription& about) {
    SegyExportReport result;
    const std::string dir_error = ensure_segy_output_dir(root);
    if (!dir_error.empty()) {
        result.notes.push_back("Error: " + dir_error);
        result.failures.push_back(dir_error);
        return result;
    }
    for (const SegyExport& e : segy_exports()) {
        const std::string out = segy_output_path(root, result_grid_files(e.grid).segy_name);
        const std::string dims_path = result_dims_path(root, e.grid);
        const std::string grid_path = result_grid_path(root, e.grid);
        Grid<float> grid;
        // A missing or unreadable dimension file, or a grid whose size disagrees with it, skips
        // the export with a note that names the files.
        GridDims dims;
        if (!read_grid_dims(dims_path, dims).empty() || dims.rows < 1 || dims.cols < 1) {
            result.notes.push_back("SEG-Y export of " + out + " skipped: dimension file " + dims_path +
                                   " is missing or invalid.");
            continue;
        }
        const std::string unread = read_grid_pair(grid_path, dims_path, grid);
        if (!unread.empty()) {
            result.notes.push_back("SEG-Y export of " + out + " skipped: " + unread + ".");
            continue;
        }
        const SegySection section = segy_export_section(e, grid, params, format, layout, about);
        std::string shown;
        const std::string error = write_segy(out, section, &shown);
        if (!error.empty()) {
            result.failures.push_back(error);
            result.notes.push_back(shown);
        }
    }
    return result;
}

} // namespace tessik
