// VTK XML files of the results, written directly (appended raw little-endian data, 64-bit block
// headers): the grids as image data (.vti, one file per grid size, one point-data array per
// product), the particles as poly data (.vtp: one vertex per particle with radius, layer, Vp and
// density), and a collection (.pvd) naming each increment's datasets with the increment as
// timestep, which ParaView plays as a sequence.
//
// Coordinates, in model metres: x is model x (column k at min_structure_x + k DX); y is the
// elevation (positive upwards), so depth row j lies at datum_elevation - j DZ and the particles
// keep their own x and y. Rows are stored from the deepest up (VTK's y index grows upwards); the
// values are the float32 samples of the binary grids, unchanged. The stack's image puts time row
// j at y = -j DT (seconds) under model x.
#pragma once

#include <string>
#include <vector>

#include "exchange/atomic_file.h"
#include "exports/run_products.h"

namespace tessik {

// One dataset of an increment: its file and what it shows.
struct VtkDataset {
    std::string path;  // as written
    std::string label; // "depth", "model_depth", "time", "particles"
};

// Writes the increment's datasets beside each other as "<stem>_<rows dimension>.vti" (one per grid
// size) and "<stem>_particles.vtp" (when the run has particles). datasets receives what was
// written, in order. Returns "" or the first "<path>: <reason>" (the files before it stay written).
std::string write_vtk_results(const std::string& stem, const RunProducts& run, std::vector<VtkDataset>& datasets,
                              Durability durability = Durability::renamed);

// One entry of a collection: the increment (timestep), the part and the file, relative to the
// collection's folder.
struct PvdEntry {
    int timestep = 0;
    int part = 0;
    std::string file;
};

// Writes a .pvd collection. Returns "" or "<path>: <reason>".
std::string write_pvd(const std::string& path, const std::vector<PvdEntry>& entries,
                      Durability durability = Durability::renamed);

// The collection entries of one increment's datasets, with paths relative to folder.
std::vector<PvdEntry> pvd_entries(int timestep, const std::vector<VtkDataset>& datasets, const std::string& folder);

} // namespace tessik
