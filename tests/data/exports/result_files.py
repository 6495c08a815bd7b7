# The result files of one working directory as the checkers read them, with numpy only: the
# parameters, limits, layer table, particles and every exported grid with its dimension file.
import os

import numpy as np

# Variable name -> (grid file, dimension files, row kind, units); the names and units the exports use.
# A product without dimension files is a text matrix, its values rounded once to float32.
PRODUCTS = {
    "migrated_image": ("migrated_image.bin", ["migrated_dim.txt"], "depth", "1"),
    "psf_image": ("psf_image.bin", ["psf_image_dim.txt"], "depth", "1"),
    "impedance": ("velocity_crop.bin", ["velocity_crop_dim.txt"], "depth", "kg m-2 s-1"),
    "migration_velocity": ("velocity_smoothed.bin", ["velocity_smoothed_dim.txt"], "depth", "m s-1"),
    "model_impedance": ("impedance.bin", ["seismic_dim2.txt"], "depth", "kg m-2 s-1"),
    "velocity": ("velocity.txt", [], "depth", "m s-1"),
    "density": ("density.bin", ["density_dim.txt"], "depth", "kg m-3"),
    "reflectivity": ("reflect.bin", ["seismic_dim.txt"], "depth", "1"),
    "stack": ("stack.bin", ["stack_dim.txt"], "time", "1"),
}


def parameters(proc):
    found = {}
    for line in open(os.path.join(proc, "seisparams.txt")):
        if line.startswith("#") or "=" not in line:
            continue
        key, value = line.split("=", 1)
        found[key.strip()] = float(value)
    return found


def limits(proc):
    found = {}
    for line in open(os.path.join(proc, "limits.txt")):
        name, value = line.split()
        found[name] = float(value)
    return found


def layer_table(proc):
    rows = [line.split() for line in open(os.path.join(proc, "implayers.txt")) if line.strip()]
    return [int(r[0]) for r in rows], [float(r[1]) for r in rows], [float(r[2]) for r in rows]


def particles(proc):
    """x, y, radius, layer, density, vp of every element line."""
    table = np.loadtxt(os.path.join(proc, "modeltoseismic.txt"), skiprows=2, ndmin=2)
    return table[:, 1], table[:, 2], table[:, 3], table[:, 4].astype(np.int32), table[:, 6], table[:, 7]


def grids(proc):
    """name -> (values of the file as float32 or None, rows, cols, kind, units) of every grid file present."""
    found = {}
    for name, (binary, dims, kind, units) in PRODUCTS.items():
        path = os.path.join(proc, binary)
        if not os.path.exists(path):
            continue
        if not dims:
            matrix = np.loadtxt(path, dtype=np.float64, ndmin=2)
            found[name] = (matrix.astype(np.float32).ravel(), matrix.shape[0], matrix.shape[1], kind, units)
            continue
        dim = next(os.path.join(proc, d) for d in dims if os.path.exists(os.path.join(proc, d)))
        rows, cols = (int(v) for v in open(dim).read().split())
        found[name] = (np.fromfile(path, dtype="<f4"), rows, cols, kind, units)
    return found


def same_bits(a, b):
    """Equal values bit for bit (NaN, -0.0 and the rest)."""
    a = np.ascontiguousarray(a, dtype=np.float32)
    b = np.ascontiguousarray(b, dtype=np.float32)
    return a.shape == b.shape and np.array_equal(a.view(np.uint32), b.view(np.uint32))
