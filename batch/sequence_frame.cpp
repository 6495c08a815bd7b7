// The sequence's frame from the models themselves, before any increment is exported: the same
// elements as the element export writes and the gridding reads back.
#include "batch/sequence_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "model/dem_model.h"
#include "model/particle_formats.h"

namespace tessik {

namespace {

// A value as the element file holds it ("%lf") and the gridding reads it back.
double as_written(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return std::strtod(text, nullptr);
}

struct Union {
    ModelExtents extents;
    StructureLimits limits;
    bool any = false;

    // One element of the export: the gridding reads those of layer 0 and above, the limits take
    // the layered ones (layer 1 and above).
    void add(const DemElement& e) {
        const double x = as_written(e.x);
        const double y = as_written(-e.y);
        if (e.layer_id >= 1) {
            include_in_limits(limits, e.x, -e.y);
        }
        if (e.layer_id < 0) {
            return;
        }
        const double r = as_written(e.radius);
        if (!any) {
            extents = ModelExtents{x, x, y, y, r};
            any = true;
            return;
        }
        extents.xmin = std::min(extents.xmin, x);
        extents.xmax = std::max(extents.xmax, x);
        extents.ymin = std::min(extents.ymin, y);
        extents.ymax = std::max(extents.ymax, y);
        extents.rmax = std::max(extents.rmax, r);
    }
};

} // namespace

SequenceFrame find_sequence_frame(const std::vector<IncrementInput>& increments, const ParticleImport& import) {
    Union all;
    for (const IncrementInput& input : increments) {
        ParticleImport own = import;
        own.format = input.format;
        DemModel model;
        if (!input.error.empty() || !load_snapshot(model, input.path, own, input.snapshot).empty()) {
            continue;
        }
        for (std::size_t k = 1; k < model.main.size(); ++k) {
            if (model.main[k].layer_id != kBoxWallLayer && model.main[k].layer_id != kPusherLayer) {
                all.add(model.main[k]); // box and pusher walls are not exported
            }
        }
        if (model.has_footwall) {
            for (std::size_t k = 1; k < model.footwall.size(); ++k) {
                all.add(model.footwall[k]);
            }
        }
    }
    SequenceFrame frame;
    if (all.any) {
        frame.shared = true;
        frame.extents = all.extents;
        frame.limits = all.limits;
        apply_limit_margins(frame.limits);
    }
    return frame;
}

SequenceDatum sequence_datum(const SequenceFrame& frame, double dx, double dz) {
    const GridGeometry g = compute_grid_geometry(frame.extents, dx, dz);
    // The rows are flipped after gridding: the first sample is the top row, whose centre lies
    // half a cell below the top edge of nz whole cells above the base.
    return SequenceDatum{g.ybot + (g.nz_cells - 0.5) * dz, g.xmin + 0.5 * dx};
}

std::string sequence_frame_text(const SequenceFrame& frame) {
    if (!frame.shared) {
        return "each";
    }
    const GridGeometry g = compute_grid_geometry(frame.extents, 1.0, 1.0);
    char text[200];
    std::snprintf(text, sizeof text, "union: grid top %.6f m, left edge %.6f m, width %.6f m, base %.6f m", g.ytop,
                  g.xmin, frame.extents.xmax - frame.extents.xmin, g.ybot);
    return text;
}

} // namespace tessik
