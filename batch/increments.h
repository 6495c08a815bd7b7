// The increments of a batch run: which model results files the inputs name, in increment order.
#pragma once

#include <string>
#include <vector>

#include "model/particle_formats.h"

namespace tessik {

struct IncrementInput {
    std::string path;  // model results or particle file
    int number = -1;   // increment number: the snapshot's timestep or index, else from the file name, else 1
    std::string error; // why this input cannot be processed ("" when it can)
    DemFormat format = DemFormat::results; // the file's format
    SnapshotEntry snapshot;                // which snapshot of a particle file
};

// The increment number of a model results file name: the digits after "modelresults" (else the
// last run of digits before the extension); -1 when there are none.
int increment_number(const std::string& path);

// Every input in command-line order, each snapshot of a particle file an increment of its own; a
// directory gives its modelresults*.txt and the files of the particle format asked for (in auto:
// LAMMPS/LIGGGHTS, YADE and MercuryDPM files) in increment order. Missing paths, unreadable files,
// snapshots that do not read and repeated increment numbers come back with an error.
std::vector<IncrementInput> collect_increments(const std::vector<std::string>& inputs,
                                               const ParticleImport& import = ParticleImport{});

// "increment_<N>".
std::string increment_dir_name(int number);

} // namespace tessik
