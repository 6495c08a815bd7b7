// Particle files of the DEM codes our users run -- LAMMPS/LIGGGHTS text dumps, YADE textExt
// exports, MercuryDPM .data files and column files (CSV or white-space with a header) -- read one
// snapshot at a time into the element table of a DemModel.
#pragma once

#include <string>
#include <vector>

#include "model/dem_model.h"

namespace tessik {

enum class DemFormat { automatic, results, lammps, yade, mercury, columns };

// The section plane: its horizontal axis first, the vertical second.
enum class SectionPlane { automatic, xy, xz, yz };

// Most particles one snapshot of a particle file may hold.
inline constexpr long long kMaxParticles = 20000000;

// How particle files map to elements.
struct ParticleImport {
    DemFormat format = DemFormat::automatic;
    SectionPlane plane = SectionPlane::automatic; // automatic: the varying axes of a 2-D run, else x z
    double length_scale = 1.0;                    // multiplies every length
    bool flip_vertical = false;                   // the file's vertical axis points down
    std::string layer_column;                     // "": type, matId, xi or layer by format
};

// "auto", "results", "lammps", "yade", "mercury", "columns"; false (format untouched) otherwise.
[[nodiscard]] bool parse_dem_format(const std::string& text, DemFormat& format);
const char* dem_format_name(DemFormat format);

// "xy", "xz", "yz" or "auto"; false (plane untouched) otherwise.
[[nodiscard]] bool parse_section_plane(const std::string& text, SectionPlane& plane);
const char* section_plane_name(SectionPlane plane);

// A whole length scale option: one finite number above zero; false (scale untouched) otherwise.
[[nodiscard]] bool parse_length_scale(const std::string& text, double& scale);

// Where one snapshot of a file starts, and whether it reads.
struct SnapshotEntry {
    int index = 0;        // order in the file, from 0
    int increment = -1;   // its timestep (LAMMPS), its index when a MercuryDPM file holds several; else -1
    long long offset = 0; // byte offset of its first line
    long long line = 1;   // its first line
    std::string error;    // why it does not read; "" when it does
};

// The format of a file by its first bytes. "" on success, else "<path>: <reason>" (format untouched).
[[nodiscard]] std::string detect_dem_format(const std::string& path, DemFormat& format);

// The snapshots of a file in order, each read and checked once, one at a time, so memory stays that
// of one snapshot. A model results file is one snapshot. A snapshot that does not read is listed
// with its error and the ones after it still read. Returns "" or why the file cannot be read at all
// (unopenable, unknown format, a read error); the format found goes to *format when given.
[[nodiscard]] std::string list_snapshots(const std::string& path, const ParticleImport& import,
                                         std::vector<SnapshotEntry>& out, DemFormat* format = nullptr);

// Reads one listed snapshot into the main elements; a model results file is read with its footwall
// companion, particle files have none. On failure the model stays as it was.
[[nodiscard]] std::string load_snapshot(DemModel& model, const std::string& path, const ParticleImport& import,
                                        const SnapshotEntry& snapshot);

// The viewer's load: a model results file with its companion, or the last snapshot of a particle file.
[[nodiscard]] std::string load_dem_file(DemModel& model, const std::string& path, const ParticleImport& import);

} // namespace tessik
