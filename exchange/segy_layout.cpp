// Names of the SEG-Y header layouts.
#include "exchange/segy_layout.h"

namespace tessik {

// Maps the SEG-Y header layouts to names and back; parsing compares with the printed names, so the
// two directions cannot drift apart.
const char* segy_layout_name(SegyLayout layout) { return layout == SegyLayout::standard ? "standard" : "specified"; }

bool parse_segy_layout(const std::string& name, SegyLayout& layout) {
    // A new layout must join this list to be readable.
    for (SegyLayout l : {SegyLayout::specified, SegyLayout::standard}) {
        if (name == segy_layout_name(l)) {
            layout = l;
            return true;
        }
    }
    return false;
}

} // namespace tessik
