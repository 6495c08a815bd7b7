// Sequential deposition of discs under gravity: fall, roll over supports, rest.
#include "tools/models/disc_packing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/models/model_random.h"

namespace tessik {

namespace {

// Fills a box with discs one at a time by geometry alone, without forces or time steps.
// pack_discs_under_gravity draws a drop position and a radius, settle_disc alternates falls with
// rolls over pivots until the disc is held, and an accepted disc goes into both the list and the
// DiscGrid that later drops search. Placed discs do not move again, so the order of drops and
// random draws shapes the packing. largest_relative_overlap stands apart and measures a finished
// list with a grid of its own.
constexpr double kTiny = 1e-9; // m, tolerance of contact tests

// Uniform grid of cells holding the indices of the discs whose centres lie in them.
struct DiscGrid {
    double cell = 50.0; // m
    int cols = 0;
    int rows = 0;
    std::vector<std::vector<int>> cells; // rows * cols, row-major
    // Lets fall skip the empty rows above the pile; insert_disc must keep it in step with cells.
    std::vector<int> top_row;            // highest occupied row per column, -1 when empty
};

DiscGrid make_grid(const PackingBox& box) {
    DiscGrid g;
    g.cell = 2.0 * box.max_radius;
    g.cols = std::max(1, static_cast<int>(std::ceil(box.width / g.cell)));
    // The extra four radii leave room above box.height, so an accepted disc, whose centre is at or
    // below that height, lies in a real row and is not clamped into the top one.
    g.rows = std::max(1, static_cast<int>(std::ceil((box.height + 4.0 * box.max_radius) / g.cell)));
    g.cells.resize(static_cast<std::size_t>(g.rows) * static_cast<std::size_t>(g.cols));
    g.top_row.assign(static_cast<std::size_t>(g.cols), -1);
    return g;
}

// Positions outside the grid map to the edge cells, so searches that reach past a wall or the
// floor still get valid indices.
int clamp_index(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }
int col_of(const DiscGrid& g, double x) { return clamp_index(static_cast<int>(std::floor(x / g.cell)), g.cols); }
int row_of(const DiscGrid& g, double y) { return clamp_index(static_cast<int>(std::floor(y / g.cell)), g.rows); }

// The disc must already be in discs, as its centre is read from there. The grid stores indices,
// which stay valid because the list only grows.
void insert_disc(DiscGrid& g, const std::vector<Disc>& discs, int index) {
    const int c = col_of(g, discs[static_cast<std::size_t>(index)].x);
    const int r = row_of(g, discs[static_cast<std::size_t>(index)].y);
    g.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(g.cols) + static_cast<std::size_t>(c)].push_back(
        index);
    g.top_row[static_cast<std::size_t>(c)] = std::max(g.top_row[static_cast<std::size_t>(c)], r);
}

// Indices of discs whose centres lie within reach of (x, y).
void gather_near(const DiscGrid& g, double x, double y, double reach, std::vector<int>& out) {
    out.clear();
    const int c0 = col_of(g, x - reach), c1 = col_of(g, x + reach);
    const int r0 = row_of(g, y - reach), r1 = row_of(g, y + reach);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const auto& cell =
                g.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(g.cols) + static_cast<std::size_t>(c)];
            out.insert(out.end(), cell.begin(), cell.end());
        }
    }
}

// Where a disc of radius r falling straight down at x from height y_from first touches: the
// supporting disc (-1 for the floor) and the contact height.
struct Landing {
    int support = -1;
    double y = 0.0;
};

Landing fall(const DiscGrid& g, const std::vector<Disc>& discs, double x, double y_from, double r, double max_r) {
    // The floor is the fallback: the centre of a disc resting on it is at height r, and a contact
    // must be higher than that to replace it.
    Landing best{-1, r};
    const int c0 = col_of(g, x - r - max_r), c1 = col_of(g, x + r + max_r);
    int top = -1;
    for (int c = c0; c <= c1; ++c) {
        top = std::max(top, g.top_row[static_cast<std::size_t>(c)]);
    }
    // The first drop starts from infinity, which must not be converted to a row index; any start
    // above the grid uses the highest occupied row instead.
    const int start_row = y_from > g.rows * g.cell ? top : std::min(top, row_of(g, y_from + r + max_r));
    for (int row = start_row; row >= 0; --row) {
        // Centres in this row lie below (row + 1) * cell, so a contact can be no higher than that
        // plus r + max_r. Once best reaches this bound, lower rows cannot beat it.
        if (best.y >= (row + 1) * g.cell + r + max_r) {
            break;
        }
        for (int c = c0; c <= c1; ++c) {
            for (int j : g.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.cols) +
                                 static_cast<std::size_t>(c)]) {
                const Disc& d = discs[static_cast<std::size_t>(j)];
                const double reach = r + d.radius;
                const double dx = x - d.x;
                if (std::fabs(dx) >= reach - kTiny) {
                    continue;
                }
                // At contact the centres are reach apart. With both radii 10, a disc at (100, 10)
                // and x = 112, reach is 20 and dx is 12, so the contact height is 10 + 16 = 26.
                const double yc = d.y + std::sqrt(reach * reach - dx * dx);
                // The tolerance is wider than the 1e-7 step down after a roll, so a disc touched
                // at the current height still counts as a support.
                if (yc > y_from + 1e-6) {
                    continue; // above the falling disc
                }
                if (yc > best.y) {
                    best = Landing{j, yc};
                }
            }
        }
    }
    return best;
}

// Non-overlap check of a resting place against the neighbours (guards the rare numerical slip).
bool position_is_free(const DiscGrid& g, const std::vector<Disc>& discs, double x, double y, double r, double max_r,
                      std::vector<int>& scratch) {
    gather_near(g, x, y, r + max_r, scratch);
    for (int j : scratch) {
        const Disc& d = discs[static_cast<std::size_t>(j)];
        // Reach is shortened by 1e-6 so that the supports the disc merely touches do not count as
        // overlaps.
        const double dx = x - d.x, dy = y - d.y, reach = r + d.radius - 1e-6;
        if (dx * dx + dy * dy < reach * reach) {
            return false;
        }
    }
    return true;
}

// What ends a disc's roll over its pivot: nothing (it leaves the arc's free end and falls on), a
// second disc it comes to touch, or a wall or the floor.
enum class ArcStop { free_end, disc, wall_or_floor };

// Lets a disc of radius r dropped at x settle; returns false when it comes to rest above the box.
bool settle_disc(const DiscGrid& g, const std::vector<Disc>& discs, const PackingBox& box, double x, double r,
                 ModelRng& rng, std::vector<int>& scratch, double& out_x, double& out_y) {
    const double max_r = box.max_radius;
    double px = x;
    double py = std::numeric_limits<double>::infinity();
    // Each event is one fall followed by rolls from pivot to pivot. Only leaving an arc's free end
    // starts another event; rest, the floor or the roll limit ends the loop. Both limits bound the
    // work, and the final position is checked in either case.
    for (int event = 0; event < 400; ++event) {
        const Landing land = fall(g, discs, px, py, r, max_r);
        py = land.y;
        if (land.support < 0) {
            break; // on the floor
        }
        int pivot = land.support;
        bool resting = false;
        bool falling = false;
        for (int roll = 0; roll < 400 && !resting && !falling; ++roll) {
            const Disc& a = discs[static_cast<std::size_t>(pivot)];
            const double reach_a = r + a.radius;
            double dir = px > a.x ? 1.0 : -1.0;
            // A disc dropped on the very top of its pivot has no downhill side, so a random draw
            // picks one.
            if (std::fabs(px - a.x) < 1e-9) {
                dir = next_unit(rng) < 0.5 ? -1.0 : 1.0;
            }
            // Multiplying by dir mirrors leftward rolls, so the arc runs from dx0 up to reach_a on
            // either side and the nearest obstacle is the one with the smallest offset.
            const double dx0 = (px - a.x) * dir;
            // First obstacle along the arc dx0 .. reach_a (dx = horizontal offset from the pivot).
            double best_dx = reach_a;
            ArcStop best_kind = ArcStop::free_end;
            int best_disc = -1;
            const double wall_x = dir > 0 ? box.width - r : r;
            const double dxw = (wall_x - a.x) * dir;
            if (dxw < best_dx) {
                // A disc already at or past the wall offset stays where it is instead of being
                // moved back up the arc.
                best_dx = std::max(dxw, dx0);
                best_kind = ArcStop::wall_or_floor;
            } // at or before the wall
            // A disc larger than a low pivot meets the floor before the arc ends. For a pivot of
            // radius 10 on the floor and r = 20, reach_a is 30 and the stop is at sqrt(900 - 100)
            // = 28.28.
            if (a.y < r) {
                const double q = reach_a * reach_a - (r - a.y) * (r - a.y);
                if (q > 0.0) {
                    const double dxf = std::sqrt(q);
                    if (dxf > dx0 + kTiny && dxf < best_dx) {
                        best_dx = dxf;
                        best_kind = ArcStop::wall_or_floor;
                    }
                }
            }
            // Touching both the pivot and a neighbour requires their centres to be within reach_a
            // + r + the neighbour's radius, so this reach covers the largest neighbour.
            gather_near(g, a.x, a.y, reach_a + r + max_r, scratch);
            for (int j : scratch) {
                if (j == pivot) {
                    continue;
                }
                const Disc& b = discs[static_cast<std::size_t>(j)];
                const double reach_b = r + b.radius;
                const double ex = b.x - a.x, ey = b.y - a.y;
                const double d2 = ex * ex + ey * ey;
                const double d = std::sqrt(d2);
                // The two circles of possible centres do not cross when they are apart, nested or
                // concentric.
                if (d >= reach_a + reach_b || d <= std::fabs(reach_a - reach_b) || d < kTiny) {
                    continue;
                }
                // The rolling centre touches both discs where the circles of radius reach_a and
                // reach_b cross. With all radii 10 and centres at (0, 10) and (30, 10), along is
                // 15 and h is sqrt(400 - 225) = 13.23, giving crossings at (15, 23.23) and (15,
                // -3.23).
                const double along = (reach_a * reach_a - reach_b * reach_b + d2) / (2.0 * d);
                const double h2 = reach_a * reach_a - along * along;
                if (h2 < 0.0) {
                    continue;
                }
                const double h = std::sqrt(h2);
                const double mx = a.x + along * ex / d, my = a.y + along * ey / d;
                for (int sgn = -1; sgn <= 1; sgn += 2) {
                    const double qx = mx + sgn * h * (-ey) / d;
                    const double qy = my + sgn * h * ex / d;
                    // The arc ends level with the pivot's centre, so crossings below it are out of
                    // reach.
                    if (qy < a.y) {
                        continue;
                    }
                    const double dxq = (qx - a.x) * dir;
                    // Only contacts ahead of the present position count; otherwise the disc just
                    // rolled off, still touching, would stop the new roll at once.
                    if (dxq > dx0 + kTiny && dxq < best_dx) {
                        best_dx = dxq;
                        best_kind = ArcStop::disc;
                        best_disc = j;
                    }
                }
            }
            const double nx = a.x + dir * best_dx;
            const double ny = a.y + std::sqrt(std::max(0.0, reach_a * reach_a - best_dx * best_dx));
            px = nx;
            py = best_kind == ArcStop::free_end ? a.y : ny;
            if (best_kind == ArcStop::free_end) {
                falling = true;
                break;
            }
            if (best_kind == ArcStop::wall_or_floor) {
                resting = true;
                break;
            }
            const Disc& b = discs[static_cast<std::size_t>(best_disc)];
            // With one support on the left and one on the right, the disc cannot roll down either
            // way.
            if ((a.x - px) * (b.x - px) < 0.0) {
                resting = true;
                break;
            }
            // Both supports on one side: roll on over the new one if that moves the disc away from
            // the old one, else the disc is wedged.
            const double rx = px - b.x, ry = py - b.y;
            // (tx, ty) is the downhill direction around b. With the centre at (12, 16) from b and
            // (24, 7) from a, it is (16, -12), and its product with the offset from a is 384 - 84
            // = 300. That is positive, so the disc leaves a and b becomes the pivot.
            const double s = px > b.x ? 1.0 : -1.0;
            const double tx = s * ry, ty = -s * rx;
            if (ry > 0.0 && tx * (px - a.x) + ty * (py - a.y) > 0.0) {
                pivot = best_disc;
            } else {
                resting = true;
                break;
            }
        }
        if (resting) {
            break;
        }
        if (!falling) {
            break;
        }
        // Falling from the end of an arc: step down from a tangential contact.
        py -= 1e-7;
    }
    out_x = px;
    out_y = py;
    // An overlapping result is rejected like one above the box, so the caller treats both as a
    // failed drop.
    if (!position_is_free(g, discs, px, py, r, max_r, scratch)) {
        return false;
    }
    return py <= box.height;
}

} // namespace

std::vector<Disc> pack_discs_under_gravity(const PackingBox& box) {
    ModelRng rng{box.seed};
    DiscGrid g = make_grid(box);
    std::vector<Disc> discs;
    std::vector<int> scratch;
    // Drop positions come from bins of the floor that are not yet full.
    const double bin = 10.0;
    // Bins are stretched to fill the width: 95 m gives 9 bins of 10.56 m each.
    const int nbins = std::max(1, static_cast<int>(std::floor(box.width / bin)));
    std::vector<int> open(static_cast<std::size_t>(nbins));
    for (int i = 0; i < nbins; ++i) {
        open[static_cast<std::size_t>(i)] = i;
    }
    while (!open.empty()) {
        // The index stays in range as long as next_unit is below 1.
        const std::size_t pick = static_cast<std::size_t>(next_unit(rng) * static_cast<double>(open.size()));
        const int b = open[pick];
        const double r = next_between(rng, box.min_radius, box.max_radius);
        double x = (b + next_unit(rng)) * (box.width / nbins);
        // Keeps the disc between the walls, which needs a box at least 2 * r wide.
        x = std::min(std::max(x, r), box.width - r);
        double rx = 0.0, ry = 0.0;
        if (settle_disc(g, discs, box, x, r, rng, scratch, rx, ry)) {
            discs.push_back(Disc{rx, ry, r});
            insert_disc(g, discs, static_cast<int>(discs.size()) - 1);
        } else {
            // One failed drop closes the bin for every radius. Overwriting it with the last entry
            // avoids shifting the list, whose order does not matter, and the shrinking list is
            // what ends the loop.
            open[pick] = open.back();
            open.pop_back();
        }
    }
    return discs;
}

double largest_relative_overlap(const std::vector<Disc>& discs) {
    if (discs.empty()) {
        return 0.0;
    }
    double max_r = 0.0, min_x = discs[0].x, max_x = discs[0].x, min_y = discs[0].y, max_y = discs[0].y;
    for (const Disc& d : discs) {
        max_r = std::max(max_r, d.radius);
        min_x = std::min(min_x, d.x);
        max_x = std::max(max_x, d.x);
        min_y = std::min(min_y, d.y);
        max_y = std::max(max_y, d.y);
    }
    // Overlapping centres are less than 2 * max_r apart, so they lie in the same or adjacent
    // cells. The lower bound avoids dividing by zero when the radii are all 0.
    const double cell = std::max(2.0 * max_r, 1e-3);
    // The added 1 gives the outermost disc a cell: a span of 100 with cells of 50 puts it at index
    // 2, so 3 columns are needed.
    const int cols = static_cast<int>((max_x - min_x) / cell) + 1;
    const int rows = static_cast<int>((max_y - min_y) / cell) + 1;
    std::vector<std::vector<int>> cells(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    auto cell_of = [&](const Disc& d) {
        const int c = static_cast<int>((d.x - min_x) / cell), r = static_cast<int>((d.y - min_y) / cell);
        return std::make_pair(c, r);
    };
    for (std::size_t i = 0; i < discs.size(); ++i) {
        auto [c, r] = cell_of(discs[i]);
        cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)].push_back(
            static_cast<int>(i));
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < discs.size(); ++i) {
        auto [c, r] = cell_of(discs[i]);
        for (int rr = std::max(0, r - 1); rr <= std::min(rows - 1, r + 1); ++rr) {
            for (int cc = std::max(0, c - 1); cc <= std::min(cols - 1, c + 1); ++cc) {
                for (int j : cells[static_cast<std::size_t>(rr) * static_cast<std::size_t>(cols) +
                                   static_cast<std::size_t>(cc)]) {
                    // Visits each pair once and skips the disc itself.
                    if (static_cast<std::size_t>(j) <= i) {
                        continue;
                    }
                    const Disc& a = discs[i];
                    const Disc& b = discs[static_cast<std::size_t>(j)];
                    const double dx = a.x - b.x, dy = a.y - b.y;
                    const double gap = a.radius + b.radius - std::sqrt(dx * dx + dy * dy);
                    if (gap > 0.0) {
                        // Radii 10 and 20 with centres 27 apart overlap by 3, which counts as 3 /
                        // 10 = 0.3.
                        worst = std::max(worst, gap / std::min(a.radius, b.radius));
                    }
                }
            }
        }
    }
    return worst;
}

} // namespace tessik
