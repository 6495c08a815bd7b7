// The six example structures and the user-style run: packing, kinematic restoration of every
// disc to its place of deposition, layer numbers, walls.
#include "tools/models/example_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/models/disc_packing.h"
#include "tools/models/kinematics.h"
#include "tools/models/model_random.h"

namespace tessik {

namespace {

constexpr int kAir = -1000; // classification of a point above the deposited section

// What a structure needs: the final box and where each point of it came from.
struct StructureSetup {
    int increment = 0;
    std::string name;
    double width = 10000.0;          // final inner width of the box, m
    double floor_y = 0.0;            // box floor, m
    bool pusher = false;             // the right wall is a pusher
    bool footwall_companion = false; // rigid-block elements go to the footwall companion
    unsigned long long seed = 1;
    std::function<int(double, double)> classify; // layer at a point of the final section, or kAir
};

// Growth history: a sequence of slip steps, each optionally followed by deposition up to a flat
// datum. A point's layer is the step in which it was deposited, or its place in the older strata.
struct GrowthHistory {
    std::vector<double> datum;     // flat surface after step i (index 0: before step 1), m
    std::vector<bool> deposits;    // step i lays down layer first_growth_layer + i - 1 (index 0 unused)
    std::vector<int> growth_layer; // layer deposited in step i (index 0 unused)
};

int classify_growth(const GrowthHistory& g, const std::function<void(Point2&, int)>& undo_step, const Strata& pre,
                    Point2 p) {
    const int steps = static_cast<int>(g.datum.size()) - 1;
    for (int i = steps; i >= 1; --i) {
        const bool dep = g.deposits[static_cast<std::size_t>(i)];
        if (dep && p.y > g.datum[static_cast<std::size_t>(i)]) {
            return kAir;
        }
        Point2 q = p;
        undo_step(q, i);
        if (dep && q.y > g.datum[static_cast<std::size_t>(i - 1)]) {
            return g.growth_layer[static_cast<std::size_t>(i)];
        }
        p = q;
    }
    if (p.y > g.datum[0]) {
        return kAir;
    }
    const int k = layer_in_strata(pre, p.y);
    return std::max(1, std::min(k, static_cast<int>(pre.tops.size())));
}

// Layer of a restored point in a column above a rigid basement, or kAir above the top.
int layer_over_basement(const Strata& s, const Point2& p0) {
    if (p0.y < s.base) {
        return kRigidBlockLayer;
    }
    if (p0.y >= s.tops.back()) {
        return kAir;
    }
    return layer_in_strata(s, p0.y);
}

// 65: a basement-involved reverse fault with a fault-propagation fold in the cover.
StructureSetup reverse_fault_setup() {
    StructureSetup s;
    s.increment = 65;
    s.name = "Reverse Fault";
    s.width = 10000.0;
    s.floor_y = -400.0;
    s.pusher = true;
    s.seed = 6501;
    const Strata strata = make_strata(300.0, 2000.0, 24, 6502);
    TrishearFault f;
    f.tip_x = 5200.0;
    f.tip_y = 300.0;
    f.dip_deg = 50.0;
    f.dips_to = 1;
    f.slip = 600.0;
    f.propagation = 2.0;
    f.half_angle_deg = 30.0;
    s.classify = [strata, f](double x, double y) {
        Point2 p{x, y};
        restore_trishear(f, p);
        return layer_over_basement(strata, p);
    };
    return s;
}

// 295: two basement normal faults, a staircase of tilted blocks with forced folds and drag.
StructureSetup normal_faulting_setup() {
    StructureSetup s;
    s.increment = 295;
    s.name = "Normal Faulting";
    s.width = 10500.0;
    s.floor_y = -600.0;
    s.seed = 29501;
    const Strata strata = make_strata(400.0, 2000.0, 24, 29502);
    TrishearFault f1;
    f1.tip_x = 3400.0;
    f1.tip_y = 400.0;
    f1.dip_deg = 60.0;
    f1.slip = -520.0;
    f1.propagation = 3.4;
    f1.half_angle_deg = 25.0;
    TrishearFault f2 = f1;
    f2.tip_x = 6900.0;
    f2.slip = -380.0;
    f2.propagation = 3.6;
    s.classify = [strata, f1, f2](double x, double y) {
        Point2 p{x, y};
        restore_trishear(f2, p);
        restore_trishear(f1, p);
        return layer_over_basement(strata, p);
    };
    return s;
}

// 263: a listric growth fault with rollover, a crestal graben of a synthetic and an antithetic
// fault, and growth strata thickening into the hanging wall.
StructureSetup growth_fault_setup() {
    StructureSetup s;
    s.increment = 263;
    s.name = "Synthetic, Antithetic+Growth";
    const int steps = 10;
    const double heave = 110.0;
    s.width = 9000.0 + steps * heave;
    s.seed = 26301;
    const Strata pre = make_strata(0.0, 1500.0, 18, 26302);
    GrowthHistory g;
    g.datum.push_back(1500.0);
    g.deposits.push_back(false);
    g.growth_layer.push_back(0);
    for (int i = 1; i <= steps; ++i) {
        g.datum.push_back(1500.0 + 70.0 * i);
        g.deposits.push_back(true);
        g.growth_layer.push_back(18 + i);
    }
    ShearFault master;
    master.shape = 0;
    master.x_top = 3000.0;
    master.y_top = g.datum.back();
    master.y_flat = 120.0;
    master.length = 1500.0;
    master.drag = 0.3;
    master.drag_width = 150.0;
    const double graben_base = 900.0; // the crestal faults end where they meet
    PlanarFault synthetic;
    synthetic.x_ref = 4900.0;
    synthetic.y_ref = g.datum.back();
    synthetic.dip_deg = 60.0;
    synthetic.dips_to = 1;
    synthetic.hw_drag = 0.2;
    synthetic.fw_drag = 0.1;
    synthetic.drag_width = 100.0;
    PlanarFault antithetic = synthetic;
    antithetic.x_ref = 6300.0;
    antithetic.dips_to = -1;
    const double crestal_slip = 45.0;
    auto undo = [=](Point2& p, int i) {
        const double shift = (steps - i) * heave; // later heave carried the crestal faults to +x
        if (p.y > shear_fault_height(master, p.x) && p.y > graben_base) {
            PlanarFault a = antithetic, b = synthetic;
            a.x_ref -= shift;
            b.x_ref -= shift;
            // Each crestal fault ends against the other: the graben between them drops, the
            // blocks outside move only by drag.
            const bool left_of_antithetic = planar_fault_side(a, p) >= 0.0;
            const bool right_of_synthetic = planar_fault_side(b, p) >= 0.0;
            if (right_of_synthetic) {
                restore_planar_fault(a, crestal_slip, p);
            }
            if (left_of_antithetic) {
                restore_planar_fault(b, crestal_slip, p);
            }
        }
        restore_shear_fault(master, heave, p);
    };
    s.classify = [g, undo, pre](double x, double y) { return classify_growth(g, undo, pre, Point2{x, y}); };
    return s;
}

// 474: an extensional growth fault, buried under post-rift layers, then inverted: the syn-rift
// wedge is pushed up into a hanging-wall anticline.
StructureSetup inversion_setup() {
    StructureSetup s;
    s.increment = 474;
    s.name = "Inverted Extensional Fault";
    const int rift_steps = 8, post_steps = 5, inversion_steps = 3;
    const double rift_heave = 120.0, inversion_heave = -125.0;
    s.width = 9600.0 + rift_steps * rift_heave + inversion_steps * inversion_heave;
    s.pusher = true;
    s.seed = 47401;
    const Strata pre = make_strata(0.0, 1100.0, 14, 47402);
    GrowthHistory g;
    g.datum.push_back(1100.0);
    g.deposits.push_back(false);
    g.growth_layer.push_back(0);
    double top = 1100.0;
    int layer = 14;
    for (int i = 1; i <= rift_steps + post_steps + inversion_steps; ++i) {
        const bool dep = i <= rift_steps + post_steps;
        if (dep) {
            top += i <= rift_steps ? 60.0 : 85.0;
        }
        g.datum.push_back(top);
        g.deposits.push_back(dep);
        g.growth_layer.push_back(dep ? ++layer : 0);
    }
    ShearFault master;
    master.shape = 0;
    master.x_top = 3600.0;
    master.y_top = top;
    master.y_flat = 100.0;
    master.length = 1400.0;
    master.drag = 0.3;
    master.drag_width = 120.0;
    // The footwall buttresses the inverted hanging wall: the uplift fades towards the fault.
    ShearFault reactivated = master;
    reactivated.drag = 0.85;
    reactivated.drag_width = 600.0;
    auto undo = [=](Point2& p, int i) {
        if (i <= rift_steps) {
            restore_shear_fault(master, rift_heave, p);
        } else if (i > rift_steps + post_steps) {
            restore_shear_fault(reactivated, inversion_heave, p);
        }
    };
    s.classify = [g, undo, pre](double x, double y) { return classify_growth(g, undo, pre, Point2{x, y}); };
    return s;
}

// Caldera and pipe geometry (distances from the pipe axis, heights above the box floor), m.
struct CalderaShape {
    double basement_top = 250.0; // top of the rigid basement the pipe cuts
    double section_top = 2200.0; // surface before the collapse
    double inner_depth = 500.0;  // subsidence of the central block
    double ring_depth = 200.0;   // subsidence of the block between the ring faults
    double pipe_depth = 950.0;   // down-drag in the pipe
    double drag_width = 140.0;   // decay of the drag next to the ring faults
};

double pipe_half_width(double y) { return y < 900.0 ? 230.0 : 230.0 + (y - 900.0) * 0.12; }

// Subsidence by the ring faults: the inner ones run from the pipe top to the surface, the outer
// ones cut the upper section; beds next to each fault are dragged down with the falling block.
double ring_fault_subsidence(const CalderaShape& c, double dx, double y) {
    const double inner = 330.0 + (y - 600.0) * 0.62;   // half width of the central block
    const double outer = 1250.0 + (y - 1250.0) * 0.72; // half width of the ring block
    const double w = c.drag_width;
    if (y > 600.0 && dx < inner) {
        return c.inner_depth * (1.0 - 0.15 * portable_exp(-(inner - dx) / w));
    }
    if (y > 1250.0 && dx < outer) {
        return c.ring_depth * (1.0 - 0.15 * portable_exp(-(outer - dx) / w)) +
               0.1 * c.inner_depth * portable_exp(-(dx - inner) / w);
    }
    double sub = 0.0;
    if (y > 1250.0) {
        sub = 0.15 * c.ring_depth * portable_exp(-(dx - outer) / w);
    }
    if (y > 600.0) {
        sub = std::max(sub, 0.1 * c.inner_depth * portable_exp(-(dx - inner) / w));
    }
    return sub;
}

// Down-drag into the pipe, strongest at its axis, brecciated in its core, fading upwards into the
// caldera floor; blended with the ring-fault subsidence.
double pipe_subsidence(const CalderaShape& c, double x, double dx, double y, double ring) {
    const double fade = y < 700.0 ? 1.0 : (y > 1500.0 ? 0.0 : (1500.0 - y) / 800.0);
    if (fade <= 0.0) {
        return ring;
    }
    const double half = pipe_half_width(y);
    double pipe = dx < half ? c.pipe_depth * (1.0 - 0.45 * portable_exp(-(half - dx) / 70.0))
                            : 0.35 * c.pipe_depth * portable_exp(-(dx - half) / 90.0);
    if (dx < 0.75 * half) {
        pipe += (hash_unit(x, y, 317) - 0.5) * 360.0; // breccia
    }
    return std::max(ring, fade * pipe + (1.0 - fade) * ring);
}

// 317: collapse into a pipe through a rigid basement: a chimney of brecciated, down-dragged beds
// below a caldera bounded by ring faults, partly filled by younger layers.
StructureSetup caldera_setup() {
    StructureSetup s;
    s.increment = 317;
    s.name = "Caldera/Pipe";
    s.width = 10000.0;
    s.seed = 31701;
    const CalderaShape c;
    const Strata strata = make_strata(c.basement_top, c.section_top, 24, 31702);
    const double xc = 5000.0;
    s.classify = [=](double x, double y) {
        const double dx = std::fabs(x - xc);
        if (y < c.basement_top && dx >= pipe_half_width(y)) {
            return kRigidBlockLayer;
        }
        const double y0 = y + pipe_subsidence(c, x, dx, y, ring_fault_subsidence(c, dx, y));
        if (y0 < c.basement_top) {
            return 1;
        }
        if (y0 < c.section_top) {
            return layer_in_strata(strata, y0);
        }
        // Caldera fill: four flat layers onlapping the collapse.
        const double fill_base = c.section_top - c.inner_depth * 0.92, fill_thick = 75.0;
        if (y >= fill_base + 4.0 * fill_thick) {
            return kAir;
        }
        const int k = static_cast<int>(std::floor((y - fill_base) / fill_thick));
        return 25 + std::max(0, std::min(3, k));
    };
    return s;
}

// 475: an imbricate thrust wedge: five thrusts breaking forward from the pusher over a basal
// detachment, each with a fault-bend fold, the older ones carried piggyback.
StructureSetup thrust_wedge_setup() {
    StructureSetup s;
    s.increment = 475;
    s.name = "Thrust Wedge";
    const double slips[5] = {500.0, 460.0, 430.0, 400.0, 380.0};
    const double fronts[5] = {8400.0, 6900.0, 5500.0, 4200.0, 3000.0}; // emergence of each ramp
    double total = 0.0;
    for (double v : slips) {
        total += v;
    }
    s.width = 12600.0 - total;
    s.pusher = true;
    s.seed = 47501;
    const Strata strata = make_strata(0.0, 1700.0, 26, 47502);
    std::vector<ShearFault> thrusts;
    for (int k = 0; k < 5; ++k) {
        ShearFault f;
        f.shape = 1;
        f.y_top = 1700.0;
        f.y_flat = 70.0;
        f.x_ramp = fronts[k];
        f.dip_deg = 28.0 + 2.0 * k;
        f.bend = 220.0;
        thrusts.push_back(f);
    }
    s.classify = [=](double x, double y) {
        Point2 p{x, y};
        for (int k = 4; k >= 0; --k) {
            restore_shear_fault(thrusts[static_cast<std::size_t>(k)], -slips[k], p);
        }
        if (p.y >= strata.tops.back()) {
            return kAir;
        }
        return std::max(1, layer_in_strata(strata, p.y));
    };
    return s;
}

// 120: a user-style run: a normal fault along the face of a rigid footwall block.
StructureSetup user_run_setup() {
    StructureSetup s;
    s.increment = kUserRunIncrement;
    s.name = "Footwall Block";
    const double heave = 230.0;
    s.width = 5000.0 + heave;
    s.footwall_companion = true;
    s.seed = 12001;
    const Strata strata = make_strata(0.0, 1400.0, 20, 12002);
    ShearFault f;
    f.shape = 2;
    f.y_top = 1400.0;
    f.y_flat = 40.0;
    f.x_ramp = 1700.0;
    f.dip_deg = 60.0;
    f.bend = 400.0;
    f.drag = 0.3;
    f.drag_width = 100.0;
    const double block_top = 650.0;
    const double slope = tan_deg(60.0);
    s.classify = [=](double x, double y) {
        const double face_x = 1700.0 + (1400.0 - y) / slope;
        if (y < block_top && x < face_x) {
            return kRigidBlockLayer;
        }
        Point2 p{x, y};
        restore_shear_fault(f, heave, p);
        if (p.y >= strata.tops.back()) {
            return kAir;
        }
        return std::max(1, layer_in_strata(strata, p.y));
    };
    return s;
}

StructureSetup setup_for(int increment) {
    switch (increment) {
    case 65:
        return reverse_fault_setup();
    case 295:
        return normal_faulting_setup();
    case 263:
        return growth_fault_setup();
    case 474:
        return inversion_setup();
    case 317:
        return caldera_setup();
    case 475:
        return thrust_wedge_setup();
    case kUserRunIncrement:
        return user_run_setup();
    default:
        return StructureSetup{};
    }
}

// Highest point of the section that is not air, scanned on a coarse grid.
double section_top(const StructureSetup& s, double guess) {
    double top = s.floor_y;
    for (double x = 5.0; x < s.width; x += 25.0) {
        for (double y = guess; y > top; y -= 10.0) {
            if (s.classify(x, y) != kAir) {
                top = std::max(top, y);
                break;
            }
        }
    }
    return top;
}

// A row or column of touching wall discs from (x0, y0) to (x1, y1).
void add_wall(std::vector<ModelElement>& out, double x0, double y0, double x1, double y1, int layer) {
    const double r = 10.0;
    const double len = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    const int n = std::max(1, static_cast<int>(std::floor(len / (2.0 * r)))) + 1;
    for (int i = 0; i < n; ++i) {
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        out.push_back(ModelElement{x0 + t * (x1 - x0), y0 + t * (y1 - y0), r, layer});
    }
}

} // namespace

const std::vector<int>& example_increments() {
    static const std::vector<int> list{65, 295, 263, 474, 317, 475};
    return list;
}

ExampleModel build_example_model(int increment) {
    ExampleModel model;
    const StructureSetup s = setup_for(increment);
    if (!s.classify) {
        return model;
    }
    model.increment = s.increment;
    model.name = s.name;
    const double top = section_top(s, s.floor_y + 3200.0);
    PackingBox box;
    box.width = s.width;
    box.height = top - s.floor_y + 40.0;
    box.min_radius = 8.0;
    box.max_radius = 25.0;
    box.seed = s.seed;
    const std::vector<Disc> discs = pack_discs_under_gravity(box);

    const double wall_top = top + 150.0;
    const double wr = 10.0;
    add_wall(model.main, -wr, s.floor_y - wr, s.width + wr, s.floor_y - wr, kBoxWallLayer);
    add_wall(model.main, -wr, s.floor_y + wr, -wr, wall_top, kBoxWallLayer);
    add_wall(model.main, s.width + wr, s.floor_y + wr, s.width + wr, wall_top, s.pusher ? kPusherLayer : kBoxWallLayer);
    for (const Disc& d : discs) {
        const double y = d.y + s.floor_y;
        const int layer = s.classify(d.x, y);
        if (layer == kAir) {
            continue;
        }
        const ModelElement e{d.x, y, d.radius, layer};
        if (layer == kRigidBlockLayer && s.footwall_companion) {
            model.footwall.push_back(e);
        } else {
            model.main.push_back(e);
        }
    }
    return model;
}

std::string format_model_results(const std::vector<ModelElement>& elements) {
    std::string text;
    text.reserve(elements.size() * 32 + 16);
    char line[128];
    std::snprintf(line, sizeof line, "%d\n", static_cast<int>(elements.size()));
    text += line;
    for (const ModelElement& e : elements) {
        // Fixed-point integers keep the text free of any locale's decimal separator.
        const long long x = std::llround(e.x * 1000.0), y = std::llround(e.y * 1000.0),
                        r = std::llround(e.radius * 1000.0);
        auto part = [](long long v, char* buf, std::size_t n) {
            const char* sign = v < 0 ? "-" : "";
            const long long a = v < 0 ? -v : v;
            std::snprintf(buf, n, "%s%lld.%03lld", sign, a / 1000, a % 1000);
        };
        char bx[32], by[32], br[32];
        part(x, bx, sizeof bx);
        part(y, by, sizeof by);
        part(r, br, sizeof br);
        std::snprintf(line, sizeof line, "%s %s %s %d\n", bx, by, br, e.layer);
        text += line;
    }
    return text;
}

bool write_text_file(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace tessik
