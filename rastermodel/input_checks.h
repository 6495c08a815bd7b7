// rastermodel's checks of what it reads and writes: element values and finite output grids.
#pragma once

#include <string>
#include <vector>

#include "exchange/element_model.h"
#include "exchange/grid.h"

namespace tessik {

// "" when the velocity and density of every element lie in their ranges of the shared table, else
// "Error: <path>: element <n> (id <id>): <column> = <value> is refused: ..." for the first that
// does not (n counts the accepted element lines from 1).
[[nodiscard]] std::string check_element_values(const ElementTable& elements, const std::string& path);

// A grid that is about to be written, with the name of its file.
struct NamedGrid {
    std::string name; // file name, e.g. "velocity.txt"
    const Grid<double>* grid;
    bool single_precision; // written as 32-bit floats
};

// "" when every value of every grid is finite (and inside the float range where written as
// floats), else "Error: " and the name and first bad cell of the first grid that is not.
[[nodiscard]] std::string check_output_grids(const std::vector<NamedGrid>& grids);

} // namespace tessik
