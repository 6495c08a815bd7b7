// One entry per file reader: each takes the bytes of one input file and reads them the way its
// program reads that file. The libFuzzer targets call them, and the replay test feeds them the
// saved findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    const char* name; // target name: fuzz_<name> is its program, tests/data/fuzz/<name>/ its corpus
    FuzzEntry entry;
};

// The model results file (the viewer's reader).
int fuzz_model_results(const std::uint8_t* data, std::size_t size);
// A model file and its footwall companion: the companion path of the first line's text, then the
// two files (split at a line "----") read through the companion rule.
int fuzz_model_companion(const std::uint8_t* data, std::size_t size);
// modeltoseismic.txt (rastermodel's element reader and its value checks).
int fuzz_element_model(const std::uint8_t* data, std::size_t size);
// seisparams.txt by the viewer's reader, then the dialog's range check of every value.
int fuzz_viewer_parameters(const std::uint8_t* data, std::size_t size);
// seisparams.txt by rastermodel's reader and its entry check.
int fuzz_gridding_parameters(const std::uint8_t* data, std::size_t size);
// seisparams.txt by depthmig's reader, conversions and entry checks (with the size checks of a
// small grid).
int fuzz_migration_parameters(const std::uint8_t* data, std::size_t size);
// implayers.txt: the table rows and the export's 200-slot view.
int fuzz_layer_table(const std::uint8_t* data, std::size_t size);
// A text matrix as depthmig reads velocity.txt and impedance.txt, with its input checks.
int fuzz_text_grid(const std::uint8_t* data, std::size_t size);
// A dimension file, then a binary grid of the size it gives, as the viewer reads them.
int fuzz_grid_dims(const std::uint8_t* data, std::size_t size);

// A LAMMPS/LIGGGHTS text dump: its snapshots listed and read, and the viewer's load by content.
int fuzz_lammps_dump(const std::uint8_t* data, std::size_t size);
// A YADE textExt export, read as the batch and the viewer read it.
int fuzz_yade_text(const std::uint8_t* data, std::size_t size);
// A MercuryDPM .data file: its time steps listed and read.
int fuzz_mercury_data(const std::uint8_t* data, std::size_t size);
// A column file (CSV or white space with a header).
int fuzz_column_file(const std::uint8_t* data, std::size_t size);

// Every target, in a fixed order.
const std::vector<FuzzTarget>& fuzz_targets();
