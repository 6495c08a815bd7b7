"""Synthetic seismic from DEM particle models, in Python.

The same libraries as the programs: read a model, grid it, model the zero-offset stack, migrate
it and write SEG-Y files, with grids as numpy arrays that view the C++ memory (no copies). Each
step takes the batch's path, so a script gives the bytes tessikbatch gives:

    import tessik
    params = tessik.Parameters()
    model = tessik.read_model("modelresults263.txt")
    grids = tessik.grid(model, tessik.LayerTable(), params)
    stack = tessik.model_stack(grids, params)
    image = tessik.migrate(stack.stack, stack.velocity, params)
    tessik.write_segy("migrated.segy", image.image, "migrated", params)

The C++ work runs without the GIL, so Python threads overlap; threads= sets the OpenMP team of
one call (0: the OpenMP default). Bad values raise ValueError and files that cannot be read or
written OSError, with the programs' messages.
"""

from __future__ import annotations

import csv
import os

from . import _tessik
from ._tessik import Crops, Grids, LayerTable, Migration, Parameters, Particles, PsfImage, Stack, __version__

__all__ = [
    "Crops",
    "Grids",
    "LayerTable",
    "Migration",
    "Parameters",
    "Particles",
    "PsfImage",
    "Stack",
    "crop",
    "grid",
    "migrate",
    "model_stack",
    "psf_image",
    "read_model",
    "read_particles",
    "run_increment",
    "run_sequence",
    "text_matrix",
    "to_xarray",
    "write_segy",
]


def read_particles(path, format="auto", layer_column=None, plane=None, length_scale=1.0, flip_vertical=False):
    """Reads a particle file of a DEM code (or one of our model results files).

    format: "auto" (by content), "results", "lammps", "yade", "mercury" or "columns";
    layer_column: the column that numbers layers (default by format); plane: "xy", "xz", "yz"
    or None for the varying axes of a 2-D run; length_scale multiplies every length;
    flip_vertical: the file's vertical axis points down.

    Returns the Particles of the last snapshot; its ``increments`` lists the Particles of every
    snapshot in file order, numbered as tessikbatch numbers them (timestep or index, else the
    number in the file name, else 1). OSError when the file cannot be read, ValueError when it
    does not hold a readable model.
    """
    return _tessik._read_particles(os.fspath(path), format, layer_column, plane, float(length_scale),
                                   bool(flip_vertical))


def read_model(path):
    """Reads a model results file (with its footwall companion in ../footwallposn/ when present).

    Returns Particles numbered by the file name as tessikbatch numbers it; see read_particles.
    """
    return read_particles(path, format="results")


def grid(particles, layers=None, params=None, threads=0):
    """Grids a model as the gridding program does for the batch.

    Each element takes the Vp and density of its layer from the table (default table when None),
    the parameters' DX, DZ, f0 and padding values are used (defaults when None). Returns Grids:
    velocity, density, impedance, reflectivity, convolved, ... as 2-D arrays viewing the record,
    with dx, dz and origin. ValueError with the program's message for unusable values.
    """
    return _tessik._grid(particles, LayerTable() if layers is None else layers,
                         Parameters() if params is None else params, int(threads))


def model_stack(grids, params=None, threads=0):
    """Models the zero-offset stack of gridded velocity and impedance as the migration program does.

    grids: a Grids record, or anything with velocity and impedance 2-D arrays of one size (read
    at the ten digits of the grid files, as the program reads them). Ambient noise (seed 101)
    when params.add_noise2. Returns a Stack: stack (nt x traces) and velocity (the smoothed
    velocity to migrate with).
    """
    p = Parameters() if params is None else params
    return _tessik._model_stack(_field(grids, "velocity"), _field(grids, "impedance"), p, int(threads))


def migrate(stack, velocity=None, params=None, threads=0):
    """PSPI depth migration of a stack through a velocity, as the migration program does.

    stack: a 2-D array (nt x traces) or a Stack record (its stack and velocity are taken);
    velocity: depth rows x at least as many traces, normally Stack.velocity. The velocity error
    (seed 42) is added when params.add_noise. Returns a Migration: image (normalised) and the
    velocity used.
    """
    if isinstance(stack, Stack):
        velocity = stack.velocity if velocity is None else velocity
        stack = stack.stack
    if velocity is None:
        raise ValueError("velocity: needed with a stack array")
    p = Parameters() if params is None else params
    return _tessik._migrate(stack, velocity, p, int(threads))


def psf_image(grids, params=None, threads=0):
    """The PSF-simulated section of gridded velocity and impedance, as the PSF imaging program makes it.

    grids: a Grids record, or anything with velocity and impedance 2-D arrays of one size (read
    at the ten digits of the grid files, as the program reads them). The impedance's reflectivity
    is convolved with the response of a survey lighting the dips up to params.psf_max_dip (taper
    psf_dip_taper) at psf_incidence, for psf_n_vel reference velocities, by dip sectors of the
    survey line from psf_line_start to psf_line_end when both are given. Returns a PsfImage:
    image (normalised), psf (centred, peak 1) and the resolution figures at the median velocity
    (tuning_thickness, lateral_width, vertical_width, dip_low, dip_high, report). ValueError with
    the program's message for refused values.
    """
    p = Parameters() if params is None else params
    return _tessik._psf_image(_field(grids, "velocity"), _field(grids, "impedance"), p, int(threads))


def crop(migration, impedance, params=None):
    """Cuts the impedance and the migration velocity to 3500 m depth as the SEG-Y exports have them.

    Returns Crops with impedance and velocity.
    """
    p = Parameters() if params is None else params
    return _tessik._crop(migration, _field(impedance, "impedance"), p)


def write_segy(path, array, kind, params=None, layout="standard", format="ieee", model="", increment=-1, first_x=0.0):
    """Writes a 2-D array (samples down, traces across) as a SEG-Y file of the batch's exports.

    kind: "migrated", "stack", "impedance" or "smoothedvel" (the sample axis and the header's
    product); layout: "standard" (revision 1) or "specified"; format: "ieee" or "ibm". model and
    increment name the model in the standard layout's textual header; first_x is the x of the first
    trace in m (the model's least x, as the batch and the viewer write it). Samples are rounded to
    32-bit floats. OSError when the file cannot be written.
    """
    p = Parameters() if params is None else params
    _tessik._write_segy(os.fspath(path), array, kind, p, layout, format, os.fspath(model), int(increment),
                        float(first_x))


def text_matrix(array):
    """The bytes of a grid as a text matrix file ("%.10e" values, one line per row)."""
    return _tessik._text_matrix(array)


def _field(obj, name):
    """obj[name] of a mapping, obj.name of a record, else obj itself (an array)."""
    if isinstance(obj, dict):
        return obj[name]
    value = getattr(obj, name, None)
    return obj if value is None else value


def _batch_args(out_dir, options):
    args = ["--out", os.fspath(out_dir)]
    for key, value in options.items():
        option = "--" + key.replace("_", "-")
        if value is True:
            args.append(option)
        elif value is False or value is None:
            continue
        elif isinstance(value, (list, tuple)):
            args += [option, ",".join(str(v) for v in value)]
        else:
            args += [option, os.fspath(value) if isinstance(value, os.PathLike) else str(value)]
    return args


def _manifest(out_dir):
    with open(os.path.join(os.fspath(out_dir), "manifest.csv"), newline="") as f:
        return list(csv.DictReader(f))


def run_sequence(paths, out_dir, progress=None, **batch_options):
    """Runs tessikbatch in this process on model files and directories; returns its manifest.

    batch_options are the batch's long options with _ for - (segy_layout="standard",
    figures="none", keep_grids=True, imaging="pspi", export=("segy", "netcdf"), threads=2, ...);
    True gives a switch, False or None leaves it out, a list or tuple is joined with commas.
    progress, when given, is called with each progress line. Returns the rows of
    OUT/manifest.csv as dicts. ValueError for a refused option; OSError when the run could not
    start (its message); failed increments are rows with status "failed".
    """
    if isinstance(paths, (str, os.PathLike)):
        paths = [paths]
    args = _batch_args(out_dir, batch_options) + [os.fspath(p) for p in paths]
    if progress is None:
        args.append("--quiet")
    code, errors = _tessik._run_batch(args, progress)
    if code == 2:
        raise ValueError(errors.strip())
    if not os.path.exists(os.path.join(os.fspath(out_dir), "manifest.csv")):
        raise OSError(errors.strip() or "tessikbatch wrote no manifest")
    return _manifest(out_dir)


def run_increment(model_path, out_dir, progress=None, **batch_options):
    """Runs one model file through tessikbatch (see run_sequence); returns its manifest row."""
    rows = run_sequence([model_path], out_dir, progress=progress, **batch_options)
    return rows[-1] if rows else None


def to_xarray(obj):
    """An xarray Dataset of a record's grids with their axes in metres or seconds (needs xarray).

    obj: Grids, Stack, Migration, PsfImage or Crops. Depth grids have the dimensions depth and x,
    the stack time and x (sample positions: cell centres for Grids, from 0 for the others); a
    grid whose size differs from an earlier one of the record gets dimensions of its own
    (depth_velocity, x_velocity). The PSF of a PsfImage has the dimensions depth_psf and x_psf,
    its offsets from its centre. The arrays are the record's views, not copies.
    """
    import numpy as np
    import xarray as xr

    if isinstance(obj, Grids):
        x0, top = obj.origin
        half = 0.5
        parts = [(n, "depth", obj.dz) for n in ("velocity", "density", "impedance", "reflectivity", "convolved")]
        attrs = {"dx": obj.dx, "dz": obj.dz, "origin_x": x0, "origin_y": top}
    elif isinstance(obj, Stack):
        x0, half = 0.0, 0.0
        parts = [("stack", "time", obj.dt), ("velocity", "depth", obj.dz)]
        attrs = {"dx": obj.dx, "dt": obj.dt}
    elif isinstance(obj, (Migration, Crops)):
        x0, half = 0.0, 0.0
        first = "image" if isinstance(obj, Migration) else "impedance"
        parts = [(first, "depth", obj.dz), ("velocity", "depth", obj.dz)]
        attrs = {"dx": obj.dx, "dz": obj.dz}
    elif isinstance(obj, PsfImage):
        x0, half = 0.0, 0.0
        parts = [("image", "depth", obj.dz), ("psf", "depth_psf", obj.dz)]
        attrs = {"dx": obj.dx, "dz": obj.dz, "median_velocity": obj.median_velocity,
                 "tuning_thickness": obj.tuning_thickness, "lateral_width": obj.lateral_width,
                 "vertical_width": obj.vertical_width, "dip_low": obj.dip_low, "dip_high": obj.dip_high}
    else:
        raise TypeError("to_xarray: a Grids, Stack, Migration, PsfImage or Crops record is needed, not " +
                        type(obj).__name__)
    sizes = {}
    variables = {}
    for name, row_dim, step in parts:
        array = getattr(obj, name)
        dims = []
        coords = {}
        centred = name == "psf"
        x_dim = "x_psf" if centred else "x"
        for dim, n, d, start in ((row_dim, array.shape[0], step, 0.0), (x_dim, array.shape[1], obj.dx, x0)):
            if centred:
                start = -d * (n // 2)
            if sizes.get(dim, n) != n:
                dim = dim + "_" + name
            sizes[dim] = n
            dims.append(dim)
            coords[dim] = start + d * (np.arange(n) + half)
        variables[name] = xr.DataArray(array, dims=dims, coords=coords)
    return xr.Dataset(variables, attrs=attrs)
