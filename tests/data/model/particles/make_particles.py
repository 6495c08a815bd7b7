#!/usr/bin/env python3
"""Writes the particle-file fixtures of this folder: the same 40 discs in every format and variant.

Run it here (python3 make_particles.py) and look at the difference before committing. Every value is
a multiple of a power of two, so each text below converts back to exactly the same double, and the
scaled coordinates (box widths of 1024) multiply back exactly.
"""

def particles():
    out = []
    for row in range(5):
        for col in range(8):
            x = 20.0 * col + (row % 2) * 10.0 + 0.25 * ((col * 3 + row) % 4)
            up = 17.5 * row + 0.125 * (col % 3)           # vertical, positive upwards
            depth = 3.5 * col - 2.25 * row                # the third axis of the 3-D variants
            r = 9.5 + 0.25 * ((row + col) % 3)
            layer = 1 + row // 2
            out.append((x, up, depth, r, layer))
    return out

P = particles()
N = len(P)
f = repr  # shortest text that reads back as the same double


def write(name, text):
    with open(name, "w", newline="\n") as fh:
        fh.write(text)


def results(ps):
    return "%d\n" % len(ps) + "".join("%s %s %s %d\n" % (f(x), f(u), f(r), l) for x, u, _, r, l in ps)


def lammps_snapshot(step, header, rows, box="ITEM: BOX BOUNDS pp pp pp\n0 1024\n-256 768\n-0.5 0.5\n"):
    return ("ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%d\n%sITEM: ATOMS %s\n" % (step, len(rows), box, header)
            + "".join(" ".join(r) + "\n" for r in rows))


def custom_rows(ps, layer_shift=0):
    return [[str(i + 1), str(l + layer_shift), f(x), f(u), "0", f(r)] for i, (x, u, _, r, l) in enumerate(ps)]


# The native model the others must equal.
write("reference_modelresults.txt", results(P))

# LAMMPS/LIGGGHTS: a 2-D run (z constant) in the x y plane, unscaled.
write("lammps_custom.dump", lammps_snapshot(1000, "id type x y z radius", custom_rows(P)))
# Scaled positions inside the box 0..1024 x -256..768 x -0.5..0.5.
write("lammps_scaled.dump", lammps_snapshot(
    1000, "id type xs ys zs radius",
    [[str(i + 1), str(l), f(x / 1024.0), f((u + 256.0) / 1024.0), "0.5", f(r)] for i, (x, u, _, r, l) in enumerate(P)]))
# Diameter instead of radius, columns shuffled, a triclinic box without tilt, an ITEM of its own.
write("lammps_diameter_shuffled.dump", lammps_snapshot(
    1000, "z diameter x id y type",
    [["0", f(2 * r), f(x), str(i + 1), f(u), str(l)] for i, (x, u, _, r, l) in enumerate(P)],
    box="ITEM: UNITS\nsi\nITEM: BOX BOUNDS xy xz yz pp pp pp\n0 1024 0\n-256 768 0.0\n-0.5 0.5 0\n"))
# A LIGGGHTS 3-D run (shown in x z), unwrapped positions and velocities beside them.
write("liggghts_3d.dump", lammps_snapshot(
    1000, "id type xu yu zu vx vy vz radius",
    [[str(i + 1), str(l), f(x), f(d), f(u), "0", "0", "-0.5", f(r)] for i, (x, u, d, r, l) in enumerate(P)],
    box="ITEM: BOX BOUNDS pp pp fm\n0 1024\n-64 64\n-256 768\n"))
# Two snapshots in one file; the second has every layer one higher.
write("lammps_two_snapshots.dump",
      lammps_snapshot(100, "id type x y z radius", custom_rows(P)) +
      lammps_snapshot(200, "id type x y z radius", custom_rows(P, 1)))
# One file per snapshot.
write("series/dump.100.txt", lammps_snapshot(100, "id type x y z radius", custom_rows(P)))
write("series/dump.200.txt", lammps_snapshot(200, "id type x y z radius", custom_rows(P, 1)))
# Half the lengths with the vertical axis pointing down: read with --length-scale 2 --flip-vertical.
write("lammps_half_down.dump", lammps_snapshot(
    1000, "id type x y z radius",
    [[str(i + 1), str(l), f(x / 2), f(-u / 2), "0", f(r / 2)] for i, (x, u, _, r, l) in enumerate(P)]))

# YADE textExt: y constant, z up (shown in x z).
write("yade_matid.txt", "#format x_y_z_r_matId\n" +
      "".join("%s\t0\t%s\t%s\t%d\n" % (f(x), f(u), f(r), l) for x, u, _, r, l in P))
write("yade_attrs.txt", "#format x_y_z_r_attrs\n# x\ty\tz\tr\tmass\tmatId\n" +
      "".join("%s\t0\t%s\t%s\t2.5\t%d\n" % (f(x), f(u), f(r), l) for x, u, _, r, l in P))

# MercuryDPM: a 2-D file of two time steps (both the same particles), and a 3-D one.
def mercury_2d_step(time):
    return ("%d %s 0 -10 170 100\n" % (N, time) +
            "".join("%s %s 0 0 %s 0 0 %d\n" % (f(x), f(u), f(r), l) for x, u, _, r, l in P))
write("mercury_2d.data", mercury_2d_step("0") + mercury_2d_step("0.5"))
write("mercury_3d.data", "%d 0 0 -20 -10 170 30 100\n" % N +
      "".join("%s %s %s 0 0 0 %s 0 0 0 0 0 0 %d\n" % (f(x), f(d), f(u), f(r), l) for x, u, d, r, l in P))

# Column files: CSV with quoted names, and white space with a diameter and a constant z.
write("columns.csv", '"id","X","y","radius","layer"\n' +
      "".join("%d,%s,%s,%s,%d\n" % (i + 1, f(x), f(u), f(r), l) for i, (x, u, _, r, l) in enumerate(P)))
write("columns_blank.txt", "# x y z diameter layer\n" +
      "".join("%s %s 7 %s %d\n" % (f(x), f(u), f(2 * r), l) for x, u, _, r, l in P))
