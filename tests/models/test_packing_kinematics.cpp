// Disc deposition, portable elementary functions and the kinematic restorations of the generator.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/models/disc_packing.h"
#include "tools/models/kinematics.h"
#include "tools/models/model_random.h"

using namespace tessik;

namespace {

// The seed is the only thing that varies between calls, so differences between two packings come
// from it alone.
std::vector<Disc> small_packing(std::uint64_t seed) {
    PackingBox box;
    box.width = 1200.0;
    box.height = 500.0;
    box.seed = seed;
    return pack_discs_under_gravity(box);
}

} // namespace

TEST(Packing, DiscsStayInTheBoxWithoutOverlapAndFillItDensely) {
    const std::vector<Disc> discs = small_packing(7);
    ASSERT_GT(discs.size(), 300u);
    double area = 0.0;
    for (const Disc& d : discs) {
        EXPECT_GE(d.radius, 8.0);
        EXPECT_LE(d.radius, 25.0);
        EXPECT_GE(d.x, d.radius - 1e-6);
        EXPECT_LE(d.x, 1200.0 - d.radius + 1e-6);
        EXPECT_GE(d.y, d.radius - 1e-6);
        EXPECT_LE(d.y, 500.0);
        // Counts whole discs by their centre, up to 25, the largest radius, below the height of
        // 450. Discs sticking out over that line roughly make up for the parts of higher discs
        // reaching below it.
        if (d.y < 450.0 - 25.0) {
            area += 3.14159265358979 * d.radius * d.radius;
        }
    }
    EXPECT_LT(largest_relative_overlap(discs), 1e-6);
    // Random deposition of polydisperse discs fills about 0.8 of the plane (a lattice 0.91,
    // loose random piles below 0.75); measured below the rough top.
    const double fraction = area / (1200.0 * (450.0 - 25.0));
    // The reference area is 1200 by 425, or 510000, so the lower limit asks for discs covering
    // more than 387600.
    EXPECT_GT(fraction, 0.76);
    EXPECT_LT(fraction, 0.90);
}

TEST(Packing, EveryDiscRestsOnTheFloorOrOnDiscsBelowIt) {
    const std::vector<Disc> discs = small_packing(11);
    int floating = 0;
    for (std::size_t i = 0; i < discs.size(); ++i) {
        const Disc& a = discs[i];
        if (a.y - a.radius < 1e-6) {
            continue;
        }
        bool supported = false;
        for (const Disc& b : discs) {
            // Only discs with a lower centre can carry this one. The test also skips the disc
            // itself, whose gap of minus two radii would otherwise count as support.
            if (b.y >= a.y) {
                continue;
            }
            const double gap = std::hypot(a.x - b.x, a.y - b.y) - a.radius - b.radius;
            // Contact is a gap below 1e-5, to allow for rounding. An overlap gives a negative gap
            // and passes as well; the preceding test is what limits overlaps.
            if (gap < 1e-5) {
                supported = true;
            }
        }
        if (!supported) {
            ++floating;
        }
    }
    EXPECT_EQ(floating, 0);
}

TEST(Packing, SameSeedSameDiscsOtherSeedOtherDiscs) {
    const std::vector<Disc> a = small_packing(3), b = small_packing(3), c = small_packing(4);
    // The sizes must agree before the loop, which indexes both vectors with the same i. The
    // comparisons are exact because a seed has to reproduce its packing to the last bit.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].radius, b[i].radius);
    }
    EXPECT_TRUE(a.size() != c.size() || a[0].x != c[0].x);
}

TEST(Packing, OverlapMeasureSeesAnOverlap) {
    // The radii add up to 30 and the centres are 19 apart, which leaves an overlap of 11. Dividing
    // by the larger radius would give 0.55 instead, so the test also fixes the divisor.
    const std::vector<Disc> pair{{0.0, 0.0, 10.0}, {19.0, 0.0, 20.0}};
    EXPECT_NEAR(largest_relative_overlap(pair), 1.1, 1e-12); // 11 m of the smaller radius 10 m
}

TEST(PortableMaths, AgreesWithTheLibraryFunctions) {
    for (double x : {-30.0, -5.5, -1.0, -1e-3, 0.0, 0.25, 1.0, 3.7, 12.0}) {
        // The tolerance is relative because the results run from about 1e-13 at -30 to about
        // 160000 at 12.
        EXPECT_NEAR(portable_exp(x), std::exp(x), 2e-15 * std::exp(x)) << x;
    }
    // The true value, near 1e-348, is below the smallest double, so the result must be exactly
    // zero.
    EXPECT_EQ(portable_exp(-800.0), 0.0);
    for (double deg : {0.0, 1.0, 25.0, 30.0, 45.0, 60.0, 89.0, 90.0}) {
        const double rad = deg * 3.14159265358979323846 / 180.0;
        // An absolute tolerance is needed here, as sine and cosine pass through zero at 0 and 90
        // degrees.
        EXPECT_NEAR(sin_deg(deg), std::sin(rad), 1e-15) << deg;
        EXPECT_NEAR(cos_deg(deg), std::cos(rad), 1e-15) << deg;
    }
}

TEST(PortableMaths, RandomUnitsCoverTheIntervalEvenly) {
    ModelRng rng{42};
    int bins[10] = {};
    for (int i = 0; i < 100000; ++i) {
        const double u = next_unit(rng);
        ASSERT_GE(u, 0.0);
        // A value of 1.0 would index bins[10], one past the end, so this has to be a fatal
        // assertion ahead of the increment.
        ASSERT_LT(u, 1.0);
        ++bins[static_cast<int>(u * 10.0)];
    }
    for (int b : bins) {
        // A bin's standard deviation is the root of 100000 * 0.1 * 0.9, about 95. The fixed seed
        // makes the outcome the same on each run.
        EXPECT_NEAR(b, 10000, 400); // four standard deviations
    }
    // Unlike next_unit, the hash takes no generator: its value has to follow from the arguments,
    // and a shift of 0.0001 in one coordinate is enough to change it.
    EXPECT_EQ(hash_unit(1.5, 2.5, 9), hash_unit(1.5, 2.5, 9));
    EXPECT_NE(hash_unit(1.5, 2.5, 9), hash_unit(1.5, 2.5001, 9));
}

TEST(Strata, LayersAreNumberedFromTheBaseWithThicknessesInRange) {
    const Strata s = make_strata(300.0, 2000.0, 24, 5);
    ASSERT_EQ(s.tops.size(), 24u);
    // Compared exactly: the last top has to be the given height itself, not a sum of thicknesses
    // with rounding error.
    EXPECT_EQ(s.tops.back(), 2000.0);
    double below = 300.0;
    for (double top : s.tops) {
        const double mean = 1700.0 / 24.0;
        // The mean thickness is about 70.8, so each layer must be between roughly 53.1 and 88.5
        // thick.
        EXPECT_GT(top - below, 0.75 * mean);
        EXPECT_LT(top - below, 1.25 * mean);
        below = top;
    }
    // A boundary belongs to the layer above it: 300 is already layer 1 and the first top is layer
    // 2. Heights below the base give 0, and the upper surface gives 25, one more than the number
    // of layers.
    EXPECT_EQ(layer_in_strata(s, 299.0), 0);
    EXPECT_EQ(layer_in_strata(s, 300.0), 1);
    EXPECT_EQ(layer_in_strata(s, s.tops[0]), 2);
    EXPECT_EQ(layer_in_strata(s, 1999.0), 24);
    EXPECT_EQ(layer_in_strata(s, 2000.0), 25);
}

TEST(Trishear, HangingWallTranslatesRigidlyAndFootwallStays) {
    TrishearFault f;
    f.tip_x = 5000.0;
    f.tip_y = 300.0;
    f.dip_deg = 50.0;
    f.slip = 600.0;
    // Far behind the tip in the hanging wall: restored by the slip down the dip.
    Point2 hw{8000.0, 100.0};
    restore_trishear(f, hw);
    // Restoring undoes a movement up the dip towards -x, so x grows by about 385.7 and y falls by
    // about 459.6.
    EXPECT_NEAR(hw.x, 8000.0 + 600.0 * cos_deg(50.0), 1e-9);
    EXPECT_NEAR(hw.y, 100.0 - 600.0 * sin_deg(50.0), 1e-9);
    Point2 fw{2000.0, 100.0};
    restore_trishear(f, fw);
    // Exact equality is intended: a footwall point must come back unchanged, not merely close.
    EXPECT_EQ(fw.x, 2000.0);
    EXPECT_EQ(fw.y, 100.0);
    // Inside the fold ahead of the tip the displacement lies between the two.
    Point2 fold{3900.0, 1600.0}; // ahead of the final tip, on the fault line
    const Point2 start = fold;
    restore_trishear(f, fold);
    const double moved = std::hypot(fold.x - start.x, fold.y - start.y);
    EXPECT_GT(moved, 1.0);
    EXPECT_LT(moved, 600.0);
}

TEST(PlanarFault, SlipWithDragDecaysAwayFromTheFault) {
    PlanarFault f;
    f.x_ref = 1000.0;
    f.y_ref = 0.0;
    f.dip_deg = 60.0;
    f.dips_to = 1;
    f.hw_drag = 0.25;
    f.fw_drag = 0.1;
    f.drag_width = 100.0;
    Point2 far_hw{5000.0, 0.0};
    restore_planar_fault(f, 200.0, far_hw); // normal slip restored up the dip
    // The point is some 3460 from the fault, more than thirty drag widths, so no drag is left and
    // it takes the full 173.2.
    EXPECT_NEAR(far_hw.y, 200.0 * sin_deg(60.0), 1e-6);
    // Dividing by the sine turns a perpendicular distance of 1 into the horizontal offset, about
    // 1.155, at the fault's reference height.
    Point2 near_hw{1000.0 + 1.0 / sin_deg(60.0), 0.0}; // 1 m into the hanging wall
    restore_planar_fault(f, 200.0, near_hw);
    // At the fault the hanging wall loses a quarter of its slip, leaving about 129.9. The
    // tolerance of 2 allows for the small decay of drag over the first metre.
    EXPECT_NEAR(near_hw.y, 200.0 * 0.75 * sin_deg(60.0), 2.0);
    Point2 near_fw{1000.0 - 1e-6, 0.0};
    restore_planar_fault(f, 200.0, near_fw);
    // The footwall is dragged along by a tenth of the slip, about 17.3, in the same direction as
    // the hanging wall.
    EXPECT_NEAR(near_fw.y, 200.0 * 0.1 * sin_deg(60.0), 0.1);
}

TEST(ShearFault, FlatsTranslateAndRampsLift) {
    ShearFault ramp;
    ramp.shape = 1;
    ramp.y_top = 1700.0;
    ramp.y_flat = 70.0;
    ramp.x_ramp = 3000.0;
    ramp.dip_deg = 30.0;
    ramp.bend = 100.0;
    EXPECT_NEAR(shear_fault_height(ramp, 0.0), 1700.0, 1e-9);
    EXPECT_NEAR(shear_fault_height(ramp, 9000.0), 70.0, 1e-9);
    // A thrust sheet moved 500 m towards -x: behind the ramp it only slid along the flat.
    Point2 back{8000.0, 600.0};
    // The displacement is passed as it happened, -500, and restoring subtracts it, so x goes from
    // 8000 to 8500.
    restore_shear_fault(ramp, -500.0, back);
    EXPECT_NEAR(back.x, 8500.0, 1e-9);
    EXPECT_NEAR(back.y, 600.0, 1e-9);
    // Over the middle of the ramp it was lifted by 500 m times the ramp's slope.
    Point2 up{4000.0, 1500.0};
    restore_shear_fault(ramp, -500.0, up);
    // Going back down the ramp lowers the point by about 288.7, from 1500 to about 1211.3.
    EXPECT_NEAR(up.y, 1500.0 - 500.0 * tan_deg(30.0), 1e-6);
    Point2 below{4000.0, 500.0};
    restore_shear_fault(ramp, -500.0, below);
    // This point lies under the fault, so the sheet's movement must not touch it.
    EXPECT_EQ(below.x, 4000.0);
}
