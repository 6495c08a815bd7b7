// The readers' fuzz entries: each input is handed to its reader as an in-memory file.
#include "fuzz/fuzz_entries.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "depthmig/driver.h"
#include "depthmig/parameter_checks.h"
#include "depthmig/parameters.h"
#include "depthmig/text_grid.h"
#include "exchange/element_model.h"
#include "exchange/grid_files.h"
#include "exchange/parameter_ranges.h"
#include "exchange/seismic_parameters.h"
#include "rastermodel/gridding_params.h"
#include "rastermodel/input_checks.h"
#include "model/dem_model.h"
#include "model/layer_table.h"
#include "model/particle_formats.h"

using namespace tessik;

namespace {

// The input as a file that lives only in memory, named /proc/self/fd/<n> while it is open.
struct MemoryFile {
    int fd = -1;
    std::string path;
    MemoryFile(const void* data, std::size_t size) {
        fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        const char* bytes = static_cast<const char*>(data);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, bytes + done, size - done);
            if (n <= 0) {
                std::abort();
            }
            done += static_cast<std::size_t>(n);
        }
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    ~MemoryFile() { ::close(fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
};

// A private folder for inputs whose file names matter, removed at the end.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        char pattern[] = "/tmp/tessik_fuzz_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Lists the snapshots of a particle file in the given format and reads the first few that list as
// good; then the viewer's load, which finds the format by content.
void read_particle_file(const std::uint8_t* data, std::size_t size, DemFormat format) {
    MemoryFile input(data, size);
    ParticleImport import;
    import.format = format;
    std::vector<SnapshotEntry> entries;
    if (list_snapshots(input.path, import, entries).empty()) {
        int read = 0;
        for (const SnapshotEntry& entry : entries) {
            if (entry.error.empty() && read++ < 4) {
                DemModel model;
                (void)load_snapshot(model, input.path, import, entry);
            }
        }
    }
    DemModel model;
    (void)load_dem_file(model, input.path, ParticleImport{});
}

} // namespace

int fuzz_model_results(const std::uint8_t* data, std::size_t size) {
    MemoryFile input(data, size);
    DemModel model;
    (void)load_model_file(model, input.path); // a refusal is a fine answer; only a crash is a finding
    return 0;
}

int fuzz_model_companion(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = text.find('\n');
    footwall_companion_path(text.substr(0, line_end));
    if (line_end == std::string::npos) {
        return 0;
    }
    const std::string rest = text.substr(line_end + 1);
    const std::size_t split = rest.find("\n----\n");
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.path / "modelresults");
    std::filesystem::create_directory(scratch.path / "footwallposn");
    const std::filesystem::path main_path = scratch.path / "modelresults" / "modelresults120.txt";
    write_bytes(main_path, rest.substr(0, split));
    if (split != std::string::npos) {
        write_bytes(footwall_companion_path(main_path.string()), rest.substr(split + 6));
    }
    DemModel model;
    (void)load_model_file(model, main_path.string()); // a refusal is a fine answer
    return 0;
}

int fuzz_element_model(const std::uint8_t* data, std::size_t size) {
    MemoryFile input(data, size);
    ElementTable table;
    if (read_element_table(input.path, table)) {
        // Here and below: the targets look for crashes and runaway allocations, so a refusal
        // of the input is a correct outcome and its text is not needed.
        static_cast<void>(check_element_values(table, input.path));
    }
    return 0;
}

int fuzz_viewer_parameters(const std::uint8_t* data, std::size_t size) {
    MemoryFile input(data, size);
    SeismicParameters params;
    static_cast<void>(read_seismic_parameters(params, input.path)); // params as read, or the defaults
    seismic_parameters_text(params);
    // The dialog's check of what the file holds, key by key.
    for (const ParameterRange& range : parameter_ranges()) {
        static_cast<void>(check_parameter_text("field", range.key, find_parameter_text(input.path, range.key)));
    }
    return 0;
}

int fuzz_gridding_parameters(const std::uint8_t* data, std::size_t size) {
    MemoryFile input(data, size);
    GriddingParams params;
    static_cast<void>(read_gridding_params(input.path, params)); // params as read, or the defaults
    static_cast<void>(check_gridding_params(params, input.path));
    return 0;
}

int fuzz_migration_parameters(const std::uint8_t* data, std::size_t size) {
    MemoryFile input(data, size);
    try {
        const ParameterMap map = read_key_values(input.path);
        const MigrationParameters params = take_migration_parameters(map);
        check_parameter_ranges(params, map, input.path);
        check_migration_parameters(params);
        check_working_size(params, 200, 600, 4, 1.0e9L);
        check_filter_sizes(params, 200, 600, 1.0e9L);
    } catch (const std::exception&) {
    }
    return 0;
}

int fuzz_layer_table(const std::uint8_t* data, std::size_t size) {
    MemoryFile input(data, size);
    LayerTable table;
    (void)load_layer_table(table, input.path); // a refusal is a fine answer
    read_layer_slots(input.path);
    return 0;
}

int fuzz_text_grid(const std::uint8_t* data, std::size_t size) {
    MemoryFile input(data, size);
    try {
        const Grid<double> grid = load_text_grid(input.path);
        check_input_grids(grid, grid);
    } catch (const std::exception&) {
    }
    return 0;
}

int fuzz_grid_dims(const std::uint8_t* data, std::size_t size) {
    MemoryFile input(data, size);
    GridDims dims;
    if (read_grid_dims(input.path, dims).empty()) {
        std::vector<float> values;
        std::size_t floats_read = 0;
        // The target looks for crashes and runaway allocations; a refusal is a correct outcome.
        static_cast<void>(read_float_grid(input.path,
                                          static_cast<std::size_t>(dims.rows) * static_cast<std::size_t>(dims.cols),
                                          values, floats_read));
    }
    return 0;
}

int fuzz_lammps_dump(const std::uint8_t* data, std::size_t size) {
    read_particle_file(data, size, DemFormat::lammps);
    return 0;
}

int fuzz_yade_text(const std::uint8_t* data, std::size_t size) {
    read_particle_file(data, size, DemFormat::yade);
    return 0;
}

int fuzz_mercury_data(const std::uint8_t* data, std::size_t size) {
    read_particle_file(data, size, DemFormat::mercury);
    return 0;
}

int fuzz_column_file(const std::uint8_t* data, std::size_t size) {
    read_particle_file(data, size, DemFormat::columns);
    return 0;
}

const std::vector<FuzzTarget>& fuzz_targets() {
    static const std::vector<FuzzTarget> targets = {
        {"model_results", fuzz_model_results},
        {"model_companion", fuzz_model_companion},
        {"element_model", fuzz_element_model},
        {"viewer_parameters", fuzz_viewer_parameters},
        {"gridding_parameters", fuzz_gridding_parameters},
        {"migration_parameters", fuzz_migration_parameters},
        {"layer_table", fuzz_layer_table},
        {"text_grid", fuzz_text_grid},
        {"grid_dims", fuzz_grid_dims},
        {"lammps_dump", fuzz_lammps_dump},
        {"yade_text", fuzz_yade_text},
        {"mercury_data", fuzz_mercury_data},
        {"column_file", fuzz_column_file},
    };
    return targets;
}
