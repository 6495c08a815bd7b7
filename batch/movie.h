// The flip-book of a sequence: an animated GIF with one frame per increment, the structural model
// above the depth-migrated section and, when the run imaged with the PSF, the PSF-simulated section
// below it; the sections of one row at one amplitude scale, all rows at one depth scale.
#pragma once

#include <string>
#include <vector>

#include "exchange/grid.h"
#include "exchange/seismic_parameters.h"
#include "model/particle_formats.h"

namespace tessik {

struct MovieFrameSource {
    int number = 0;            // increment number shown on the frame
    std::string model_path;    // model results or particle file of the increment
    std::string migrated_segy; // its tessik_migrated.segy ("": the run did not migrate)
    std::string psf_segy;      // its tessik_psf.segy ("": the run did not image with the PSF)
    bool frame_known = false;  // true: the section's first trace lies at section_x0
    double section_x0 = 0.0;   // x of the first trace, m (the run's frame)
    ParticleImport import;     // how the file is read
    SnapshotEntry snapshot;    // which of its snapshots
};

// Reads a SEG-Y file of our writer with IEEE (5) or IBM (1) samples into section: samples rows of
// traces columns. "" or the failure (section untouched).
[[nodiscard]] std::string read_segy_section(const std::string& path, Grid<float>& section);

// Writes the movie through a temporary file; "" or the failure naming the file. A movie already
// at path with more frames than this run has (an earlier, fuller run) is kept: the new one is then
// written beside it, as "<name>-<frames>frames<extension>", and *note (when given) says so.
[[nodiscard]] std::string write_sequence_movie(const std::vector<MovieFrameSource>& frames,
                                               const SeismicParameters& params, int width, int height, int delay_cs,
                                               const std::string& path, std::string* note = nullptr);

// The frames of the GIF at path; 0 when there is none or it does not read as a GIF.
int count_movie_frames(const std::string& path);

} // namespace tessik
