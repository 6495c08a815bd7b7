# Opens a NetCDF file of the exports with xarray (netCDF4 engine) and compares it with the result
# files it was written from. Arguments: the NetCDF file, then one working directory per increment
# (one: a per-increment file; several: the run file with an "increment" dimension), then
# "--increments" and the increment numbers.
import os
import sys

import numpy as np
import xarray as xr

from result_files import grids, layer_table, limits, parameters, same_bits

args = sys.argv[1:]
split = args.index("--increments")
nc_path, roots, increments = args[0], args[1:split], [int(a) for a in args[split + 1:]]
failures = []


def expect(what, got, want):
    if not (got == want if not isinstance(want, np.ndarray) else np.array_equal(got, want)):
        failures.append("%s: %r, expected %r" % (what, got, want))


ds = xr.open_dataset(nc_path, engine="netcdf4")
proc0 = os.path.join(roots[0], "seismicprocessing")
params, lim = parameters(proc0), limits(proc0)
expect("Conventions", ds.attrs.get("Conventions"), "CF-1.8")
for key in ("program_version", "source", "comment"):
    if not ds.attrs.get(key):
        failures.append("global attribute %s missing" % key)
for key, value in params.items():
    expect("param_" + key, ds.attrs.get("param_" + key), value)
numbers, vp, density = layer_table(proc0)
expect("layer_number", list(np.atleast_1d(ds.attrs.get("layer_number"))), numbers)
expect("layer_vp", list(np.atleast_1d(ds.attrs.get("layer_vp"))), vp)
expect("layer_density", list(np.atleast_1d(ds.attrs.get("layer_density"))), density)
if len(roots) > 1:
    expect("increment", list(ds["increment"].values), increments)
    expect("increment dimension", ds.sizes.get("increment"), len(roots))
else:
    expect("increment attribute", int(ds.attrs.get("increment")), increments[0])

names = set()
for k, root in enumerate(roots):
    proc = os.path.join(root, "seismicprocessing")
    for name, (values, rows, cols, kind, units) in grids(proc).items():
        names.add(name)
        if name not in ds:
            failures.append("%s missing" % name)
            continue
        v = ds[name]
        data = v.values[k] if len(roots) > 1 else v.values
        expect(name + " dtype", v.dtype, np.dtype("float32"))
        if len(roots) > 1:
            # The run file: a smaller grid at the top left of its slice, NaN around it.
            outside = data.copy()
            outside[:rows, :cols] = np.nan
            if not np.all(np.isnan(outside)):
                failures.append("%s of increment %d: values outside its grid" % (name, increments[k]))
            data = data[:rows, :cols]
        expect(name + " shape", data.shape, (rows, cols))
        expect(name + " units", v.attrs.get("units"), units)
        if not v.attrs.get("long_name"):
            failures.append(name + " has no long_name")
        flat = data.ravel()
        n = min(values.size, rows * cols)
        if not same_bits(flat[:n], values[:n]):
            failures.append("%s of increment %d differs from its grid file" % (name, increments[k]))
        missing = rows * cols - n
        if missing and not np.all(np.isnan(flat[n:])):
            failures.append("%s: the %d missing values are not NaN" % (name, missing))
        row_dim, col_dim = v.dims[-2], v.dims[-1]
        rows_axis = ds[row_dim]
        if kind == "time":
            expect(name + " time", rows_axis.values[:rows], np.arange(rows) * params["DT"])
            expect(row_dim + " units", rows_axis.attrs.get("units"), "s")
        else:
            expect(name + " depth", rows_axis.values[:rows], np.arange(rows) * params["DZ"])
            expect(row_dim + " units", rows_axis.attrs.get("units"), "m")
            expect(row_dim + " positive", rows_axis.attrs.get("positive"), "down")
            expect(row_dim + " standard_name", rows_axis.attrs.get("standard_name"), "depth")
        # limits.txt holds six significant digits; the batch and the viewer use the extents in full.
        if not np.allclose(ds[col_dim].values[:cols], lim["min_structure_x"] + np.arange(cols) * params["DX"],
                           rtol=5e-6, atol=0.0):
            failures.append("%s x: %r" % (name, ds[col_dim].values[:4]))
        expect(col_dim + " units", ds[col_dim].attrs.get("units"), "m")
        expect(name + " SEG-Y traces", ds["trace"].values[:cols], np.arange(1, cols + 1))
# Exactly the products present in some directory, and _FillValue only where a value is missing.
for name in ds.data_vars:
    if ds[name].dtype == np.float32 and name not in names:
        failures.append("%s is in the file without a grid file" % name)
for name in names:
    has_nan = bool(np.isnan(ds[name].values).any())
    has_fill = "_FillValue" in ds[name].encoding
    if has_nan != has_fill:
        failures.append("%s: _FillValue %s but missing values %s" % (name, has_fill, has_nan))
print("\n".join(failures) if failures else "ok")
sys.exit(1 if failures else 0)
