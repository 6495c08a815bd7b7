// Element values checked against the shared ranges once at entry; output grids checked before writing.
#include "rastermodel/input_checks.h"

#include "exchange/text_util.h"
#include "exchange/parameter_ranges.h"

namespace tessik {

std::string check_element_values(const ElementTable& elements, const std::string& path) {
    const ParameterRange* velocity = find_parameter_range("velocity");
    const ParameterRange* density = find_parameter_range("density");
    for (std::size_t k = 0; k < elements.count; ++k) {
        // Density is tested before velocity, so an element with both out of range is reported for
        // its density.
        const struct {
            const ParameterRange* range;
            double value;
        } columns[] = {{density, elements.density[k]}, {velocity, elements.velocity[k]}};
        for (const auto& c : columns) {
            if (!value_in_range(*c.range, c.value)) {
                // Gives both the position, counted from 1, and the id read with the element, since
                // the two need not agree.
                const std::string where = path + ": element " + std::to_string(k + 1) + " (id " +
                                          general_text(elements.id[k]) + ", layer " +
                                          general_text(elements.layer_id[k]) + ")";
                return "Error: " + range_refusal(*c.range, where, general_text(c.value));
            }
        }
    }
    return std::string();
}

// Stops at the first failing grid, so the order of the list decides which one is named. The grids
// are only pointed to and must outlive the call.
std::string check_output_grids(const std::vector<NamedGrid>& grids) {
    for (const NamedGrid& g : grids) {
        // The precision flag matters for large values: 1e39 is finite as a double but beyond the
        // largest 32-bit float, about 3.4e38.
        const std::string failure = check_finite_grid(g.name, *g.grid, g.single_precision);
        if (!failure.empty()) {
            return "Error: " + failure;
        }
    }
    return std::string();
}

} // namespace tessik
