// Kinematic restorations of faulted and folded sections: each operator takes a point of the
// deformed section back to where it lay before that deformation step.
#pragma once

#include <vector>

namespace tessik {

struct Point2 {
    double x = 0.0; // m
    double y = 0.0; // m, positive upwards
};

// Layer tops of a stratigraphic column before deformation.
struct Strata {
    double base = 0.0;        // base of layer 1, m
    std::vector<double> tops; // top of layer k at index k - 1, m, increasing
};

// Layers of random thickness between mean * 0.8 and mean * 1.2, scaled to fill base .. top.
Strata make_strata(double base, double top, int count, unsigned long long seed);

// Layer (1-based) holding height y0; 0 below the base, count + 1 at or above the top.
int layer_in_strata(const Strata& strata, double y0);

// A fault-propagation fold: the trishear velocity field around a propagating fault tip.
struct TrishearFault {
    double tip_x = 0.0;           // initial tip, m
    double tip_y = 0.0;           // m
    double dip_deg = 60.0;        // fault dip
    int dips_to = 1;              // +1: dips towards +x (hanging wall on the +x side), -1: towards -x
    double slip = 0.0;            // total slip, m; positive reverse (hanging wall up-dip), negative normal
    double propagation = 2.0;     // tip advance per unit slip
    double half_angle_deg = 30.0; // half the apical angle of the triangular shear zone
    int steps = 60;               // integration steps
};

// Moves p back through the whole slip of the fault.
void restore_trishear(const TrishearFault& fault, Point2& p);

// A planar fault whose hanging wall slides along the fault plane, with drag that decays away
// from the plane (normal drag: beds bend against the slip near the fault).
struct PlanarFault {
    double x_ref = 0.0; // a point on the fault, m
    double y_ref = 0.0; // m
    double dip_deg = 60.0;
    int dips_to = 1;           // as for TrishearFault
    double hw_drag = 0.25;     // share of the slip taken up by drag in the hanging wall
    double fw_drag = 0.1;      // share of the slip by which the footwall is dragged
    double drag_width = 150.0; // decay distance of the drag, m
};

// Signed distance of p from the fault plane, positive in the hanging wall.
double planar_fault_side(const PlanarFault& fault, const Point2& p);

// Moves p back by slip (positive normal, down-dip; negative reverse).
void restore_planar_fault(const PlanarFault& fault, double slip, Point2& p);

// A curved fault given by its height below which lies the footwall, y = fault_height(x). The
// hanging wall moves horizontally and drops or rises to stay on the fault (vertical simple shear):
// listric faults give rollover, ramps give fault-bend folds.
struct ShearFault {
    int shape = 0;             // 0 listric normal fault dipping towards +x, 1 ramp rising towards -x, 2 ramp
                               // falling towards +x from the surface to a flat
    double x_top = 0.0;        // listric: where the fault reaches y_top; ramp: foot of the ramp side, m
    double y_top = 0.0;        // upper end of the fault, m
    double y_flat = 0.0;       // detachment or lower flat, m
    double length = 1500.0;    // listric: decay length of the fault height; ramps: unused, m
    double dip_deg = 30.0;     // ramps: dip of the ramp
    double bend = 150.0;       // ramps: rounding of the bends, m
    double x_ramp = 0.0;       // ramp 1: where the ramp meets y_top (emergence), ramp 2: where it leaves y_top, m
    double drag = 0.0;         // share of the heave taken up by drag next to the fault
    double drag_width = 120.0; // m
};

double shear_fault_height(const ShearFault& fault, double x);

// Moves p back by the horizontal heave of the hanging wall (positive: hanging wall moved to +x).
void restore_shear_fault(const ShearFault& fault, double heave, Point2& p);

} // namespace tessik
