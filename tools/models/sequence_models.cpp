// The deformation sequence. The pre-kinematic discs are packed once in the starting box and carried
// forward through every slip step of a listric fault (vertical simple shear: rollover in the
// hanging wall, the right wall moving out by the heave). After each step the new space is filled to
// a rising flat datum with the discs of a fresh packing: the growth layer of that step, thicker in
// the hanging wall, which later steps carry along with everything below it.
#include "tools/models/sequence_models.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "tools/models/disc_packing.h"
#include "tools/models/kinematics.h"

namespace tessik {

namespace {

struct SequenceSetup {
    int increments = 12;     // files written, one per slip step
    int increment_step = 10; // the DEM run writes every this many increments
    double width = 5000.0;   // starting inner width of the box, m
    double height = 1200.0;  // top of the pre-kinematic strata above the floor, m
    int layers = 14;         // pre-kinematic layers
    double heave = 60.0;     // horizontal slip of each step, m
    double rise = 35.0;      // datum rise of each step, m
    ShearFault fault;
    std::uint64_t seed = 9001;
};

SequenceSetup setup_for(SequenceSize size) {
    SequenceSetup s;
    if (size == SequenceSize::small) {
        s.increments = 4;
        s.width = 1800.0;
        s.height = 600.0;
        s.layers = 8;
        s.heave = 50.0;
        s.rise = 30.0;
        s.seed = 9101;
    }
    s.fault.shape = 0;
    s.fault.x_top = s.width * 0.4;
    s.fault.y_top = s.height + s.rise * s.increments + 200.0;
    s.fault.y_flat = s.height * 0.08;
    s.fault.length = s.width * 0.25;
    s.fault.drag = 0.3;
    s.fault.drag_width = 120.0;
    return s;
}

// One slip step forward: the hanging wall moves out by the heave and down along the fault.
void advance_step(const SequenceSetup& s, Point2& p) { restore_shear_fault(s.fault, -s.heave, p); }

double datum_after(const SequenceSetup& s, int step) { return s.height + s.rise * step; }

// Discs of the growth layer of a step, where they were deposited (after that step's slip).
std::vector<ModelElement> growth_discs(const SequenceSetup& s, int step) {
    const double floor_y = datum_after(s, step - 1) - 2.5 * s.heave - 60.0;
    PackingBox box;
    box.width = s.width + step * s.heave;
    box.height = datum_after(s, step) - floor_y + 30.0;
    box.seed = s.seed + 100 + static_cast<std::uint64_t>(step);
    std::vector<ModelElement> out;
    for (const Disc& d : pack_discs_under_gravity(box)) {
        Point2 p{d.x, d.y + floor_y};
        if (p.y >= datum_after(s, step)) {
            continue;
        }
        Point2 before = p;
        restore_shear_fault(s.fault, s.heave, before);
        if (before.y <= datum_after(s, step - 1)) {
            continue; // space the older layers still fill
        }
        out.push_back(ModelElement{p.x, p.y, d.radius, s.layers + step});
    }
    return out;
}

void add_box_walls(const SequenceSetup& s, int step, std::vector<ModelElement>& out) {
    const double r = 10.0;
    const double right = s.width + step * s.heave + r;
    const double top = datum_after(s, s.increments) + 150.0;
    auto wall = [&](double x0, double y0, double x1, double y1) {
        const double len = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        const int n = static_cast<int>(len / (2.0 * r)) + 1;
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            out.push_back(ModelElement{x0 + t * (x1 - x0), y0 + t * (y1 - y0), r, kBoxWallLayer});
        }
    };
    wall(-r, -r, right, -r);
    wall(-r, r, -r, top);
    wall(right, r, right, top);
}

} // namespace

std::vector<int> sequence_increments(SequenceSize size) {
    const SequenceSetup s = setup_for(size);
    std::vector<int> list;
    for (int k = 1; k <= s.increments; ++k) {
        list.push_back(k * s.increment_step);
    }
    return list;
}

std::vector<ExampleModel> build_sequence_models(SequenceSize size) {
    const SequenceSetup s = setup_for(size);
    PackingBox box;
    box.width = s.width;
    box.height = s.height + 30.0;
    box.seed = s.seed;
    const Strata strata = make_strata(0.0, s.height, s.layers, s.seed + 1);
    std::vector<ModelElement> discs; // every deposited disc at the current step
    for (const Disc& d : pack_discs_under_gravity(box)) {
        if (d.y >= s.height) {
            continue;
        }
        discs.push_back(ModelElement{d.x, d.y, d.radius, std::max(1, layer_in_strata(strata, d.y))});
    }
    std::vector<ExampleModel> models;
    for (int step = 1; step <= s.increments; ++step) {
        for (ModelElement& e : discs) {
            Point2 p{e.x, e.y};
            advance_step(s, p);
            e.x = p.x;
            e.y = p.y;
        }
        const std::vector<ModelElement> growth = growth_discs(s, step);
        discs.insert(discs.end(), growth.begin(), growth.end());
        ExampleModel m;
        m.increment = step * s.increment_step;
        m.name = "Growing Listric Fault";
        add_box_walls(s, step, m.main);
        m.main.insert(m.main.end(), discs.begin(), discs.end());
        models.push_back(std::move(m));
    }
    return models;
}

std::string write_sequence_models(SequenceSize size, const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const ExampleModel& m : build_sequence_models(size)) {
        const std::string path = dir + "/modelresults" + std::to_string(m.increment) + ".txt";
        if (!write_text_file(path, format_model_results(m.main))) {
            return path;
        }
    }
    return "";
}

} // namespace tessik
