// Kinematic restorations: trishear, planar faults with drag, vertical-shear faults.
#include "tools/models/kinematics.h"

#include <algorithm>
#include <cmath>

#include "tools/models/model_random.h"

namespace tessik {

Strata make_strata(double base, double top, int count, unsigned long long seed) {
    ModelRng rng{seed};
    std::vector<double> thick(static_cast<std::size_t>(count));
    double sum = 0.0;
    for (double& t : thick) {
        t = next_between(rng, 0.8, 1.2);
        sum += t;
    }
    Strata s;
    s.base = base;
    double y = base;
    for (double t : thick) {
        y += t / sum * (top - base);
        s.tops.push_back(y);
    }
    // Rounding in the running sum can leave the last top slightly off; setting it exactly makes
    // layer_in_strata return count + 1 from top itself upwards.
    s.tops.back() = top;
    return s;
}

int layer_in_strata(const Strata& strata, double y0) {
    if (y0 < strata.base) {
        return 0;
    }
    // The first top strictly above y0 is taken, so a height on a boundary belongs to the upper
    // layer: with tops 40 and 100, y0 = 40 gives 2 and y0 = 100 gives 3.
    const auto it = std::upper_bound(strata.tops.begin(), strata.tops.end(), y0);
    return static_cast<int>(it - strata.tops.begin()) + 1;
}

namespace {

struct FaultAxes {
    Point2 up;   // unit vector up the dip
    Point2 side; // unit normal pointing into the hanging wall
};

// The two axes are perpendicular, which the drag in restore_planar_fault relies on. A dip of 60
// towards +x gives up = (-0.5, 0.866) and side = (0.866, 0.5); a dips_to of 0 counts as towards
// -x.
FaultAxes fault_axes(double dip_deg, int dips_to) {
    const double c = cos_deg(dip_deg), s = sin_deg(dip_deg);
    if (dips_to > 0) {
        return FaultAxes{{-c, s}, {s, c}};
    }
    return FaultAxes{{c, s}, {-s, c}};
}

// Trishear velocity per unit slip rate at p, with the tip at tip.
Point2 trishear_velocity(const FaultAxes& ax, double m, const Point2& tip, const Point2& p) {
    const double dx = p.x - tip.x, dy = p.y - tip.y;
    const double xp = dx * ax.up.x + dy * ax.up.y;
    const double yp = dx * ax.side.x + dy * ax.side.y;
    // Behind the tip there is no shear zone: the hanging wall moves rigidly and the footwall
    // rests. Returning here also keeps xp positive for the division further down.
    if (xp <= 0.0) {
        return yp > 0.0 ? ax.up : Point2{0.0, 0.0};
    }
    if (yp >= xp * m) {
        return ax.up;
    }
    if (yp <= -xp * m) {
        return Point2{0.0, 0.0};
    }
    const double q = yp / (xp * m);
    const double vx = 0.5 * (q + 1.0), vy = 0.5 * m * (q * q - 1.0);
    return Point2{vx * ax.up.x + vy * ax.side.x, vx * ax.up.y + vy * ax.side.y};
}

// Rounds the corner where a and b cross: the result rises above the larger one by k / 4 at a = b
// and by nothing once they differ by k. With k = 0 the first case is taken, so nothing is divided
// by zero.
double smooth_max(double a, double b, double k) {
    const double d = std::fabs(a - b);
    const double m = std::max(a, b);
    return d >= k ? m : m + (k - d) * (k - d) / (4.0 * k);
}

double smooth_min(double a, double b, double k) { return -smooth_max(-a, -b, k); }

} // namespace

void restore_trishear(const TrishearFault& f, Point2& p) {
    const FaultAxes ax = fault_axes(f.dip_deg, f.dips_to);
    const double m = tan_deg(f.half_angle_deg);
    const double advance = f.propagation * std::fabs(f.slip);
    const double ds = f.slip / f.steps;
    // Steps run from last to first because the tip has to retreat as the slip is undone. Each is a
    // midpoint step: a half step with the tip at the end of the interval, then a full step with
    // the velocity found there. A slip of 120 m at propagation 2 in 60 steps undoes 2 m while the
    // tip retreats 4 m.
    for (int k = f.steps; k >= 1; --k) {
        const double t1 = static_cast<double>(k) / f.steps;
        const double tm = (k - 0.5) / f.steps;
        const Point2 tip1{f.tip_x + advance * t1 * ax.up.x, f.tip_y + advance * t1 * ax.up.y};
        const Point2 tipm{f.tip_x + advance * tm * ax.up.x, f.tip_y + advance * tm * ax.up.y};
        const Point2 v1 = trishear_velocity(ax, m, tip1, p);
        const Point2 mid{p.x - 0.5 * ds * v1.x, p.y - 0.5 * ds * v1.y};
        const Point2 v2 = trishear_velocity(ax, m, tipm, mid);
        p.x -= ds * v2.x;
        p.y -= ds * v2.y;
    }
}

double planar_fault_side(const PlanarFault& f, const Point2& p) {
    const FaultAxes ax = fault_axes(f.dip_deg, f.dips_to);
    return (p.x - f.x_ref) * ax.side.x + (p.y - f.y_ref) * ax.side.y;
}

void restore_planar_fault(const PlanarFault& f, double slip, Point2& p) {
    const FaultAxes ax = fault_axes(f.dip_deg, f.dips_to);
    const double s = planar_fault_side(f, p);
    // The move is parallel to the fault, so s is the same before and after it and the drag can be
    // taken from the deformed position. With slip 100 and the default drags, a point on the plane
    // moves 75 m and a footwall point just beside it 10 m.
    const double a = s >= 0.0 ? slip * (1.0 - f.hw_drag * portable_exp(-s / f.drag_width))
                              : slip * f.fw_drag * portable_exp(s / f.drag_width);
    // Normal slip moved the point down the dip: restoring moves it up.
    p.x += a * ax.up.x;
    p.y += a * ax.up.y;
}

double shear_fault_height(const ShearFault& f, double x) {
    if (f.shape == 0) {
        const double span = f.y_top - f.y_flat;
        if (x <= f.x_top) {
            return f.y_top + (f.x_top - x) * span / f.length;
        }
        // At x_top the exponential meets the straight line in both height and slope (-span /
        // length), so beds carried across it get no kink.
        return f.y_flat + span * portable_exp(-(x - f.x_top) / f.length);
    }
    const double slope = tan_deg(f.dip_deg);
    if (f.shape == 1) {
        const double line = f.y_top - (x - f.x_ramp) * slope;
        // The inner maximum joins ramp and lower flat, the outer minimum caps the ramp at y_top.
        return smooth_min(f.y_top, smooth_max(f.y_flat, line, f.bend), f.bend);
    }
    const double line = f.y_top - (x - f.x_ramp) * slope;
    return smooth_max(f.y_flat, line, f.bend);
}

void restore_shear_fault(const ShearFault& f, double heave, Point2& p) {
    const double h = shear_fault_height(f, p.x);
    if (p.y <= h) {
        return;
    }
    const double above = p.y - h;
    const double eff = heave * (1.0 - f.drag * portable_exp(-above / f.drag_width));
    const double x0 = p.x - eff;
    // Adding the change in fault height keeps the point's vertical distance above the fault. The
    // drag depends on that distance alone, so it is the same before and after the move.
    p.y += shear_fault_height(f, x0) - h;
    p.x = x0;
}

} // namespace tessik
