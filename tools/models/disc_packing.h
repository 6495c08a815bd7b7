// Dense random packing of discs settled under gravity in a box, by sequential deposition: each disc
// falls from above, then rolls over the discs it meets until two supports (or a wall or the floor)
// hold it. Discs never overlap.
#pragma once

#include <cstdint>
#include <vector>

namespace tessik {

struct Disc {
    double x = 0.0;      // centre, m
    double y = 0.0;      // centre, m, positive upwards, floor at 0
    double radius = 0.0; // m
};

struct PackingBox {
    double width = 0.0;       // inner width, walls at x = 0 and x = width, m
    double height = 0.0;      // discs are deposited until their centres would lie above this, m
    double min_radius = 8.0;  // m
    double max_radius = 25.0; // m
    std::uint64_t seed = 1;
};

// Deposits discs of uniformly distributed radii into the box until it is full to its height.
std::vector<Disc> pack_discs_under_gravity(const PackingBox& box);

// The largest overlap of two discs, as a fraction of the smaller radius (0 when none touch).
double largest_relative_overlap(const std::vector<Disc>& discs);

} // namespace tessik
