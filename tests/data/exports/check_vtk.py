# Reads a .pvd collection of the exports and every dataset it names with VTK's own XML readers
# (vtkXMLImageDataReader, vtkXMLPolyDataReader) and compares them with the result files they were
# written from. Arguments: the .pvd, then "increment=working directory" for each increment.
import os
import sys
import xml.etree.ElementTree as ET

import numpy as np
from vtkmodules.util.numpy_support import vtk_to_numpy
from vtkmodules.vtkIOXML import vtkXMLImageDataReader, vtkXMLPolyDataReader

from result_files import grids, limits, parameters, particles, same_bits

pvd = sys.argv[1]
roots = {int(a.split("=", 1)[0]): a.split("=", 1)[1] for a in sys.argv[2:]}
failures = []


def expect(what, got, want):
    if not np.array_equal(np.asarray(got), np.asarray(want)):
        failures.append("%s: %r, expected %r" % (what, got, want))


collection = ET.parse(pvd).getroot()
expect("file type", collection.get("type"), "Collection")
seen = {}
for entry in collection.iter("DataSet"):
    step = int(entry.get("timestep"))
    path = os.path.join(os.path.dirname(pvd), entry.get("file"))
    if step not in roots:
        failures.append("timestep %d is not an increment of the run" % step)
        continue
    proc = os.path.join(roots[step], "seismicprocessing")
    params, lim = parameters(proc), limits(proc)
    seen.setdefault(step, []).append(path)
    if path.endswith(".vti"):
        reader = vtkXMLImageDataReader()
        reader.SetFileName(path)
        reader.Update()
        image = reader.GetOutput()
        nx, ny, nz = image.GetDimensions()
        point_data = image.GetPointData()
        if point_data.GetNumberOfArrays() == 0:
            failures.append(path + " holds no array")
        for a in range(point_data.GetNumberOfArrays()):
            name = point_data.GetArrayName(a)
            values, rows, cols, kind, _ = grids(proc)[name]
            expect(name + " dimensions", (nx, ny, nz), (cols, rows, 1))
            step_y = params["DT"] if kind == "time" else params["DZ"]
            top = 0.0 if kind == "time" else lim["max_structure_y"]
            # limits.txt holds six significant digits; the batch and the viewer use the extents in full.
            want_origin = (lim["min_structure_x"], top - (rows - 1) * step_y, 0.0)
            if not np.allclose(image.GetOrigin(), want_origin, rtol=5e-6, atol=0.0):
                failures.append("%s origin: %r, expected %r" % (name, image.GetOrigin(), want_origin))
            expect(name + " spacing", image.GetSpacing(), (params["DX"], step_y, 1.0))
            got = vtk_to_numpy(point_data.GetArray(a))
            # Missing values (a short grid file) are NaN; rows run from the deepest up.
            full = np.full(rows * cols, np.nan, dtype=np.float32)
            full[:min(values.size, rows * cols)] = values[:rows * cols]
            want = np.flipud(full.reshape(rows, cols)).ravel()
            present = ~np.isnan(want)
            if not same_bits(got[present], want[present]) or not np.all(np.isnan(got[~present])):
                failures.append("%s in %s differs from its grid file" % (name, path))
    elif path.endswith(".vtp"):
        reader = vtkXMLPolyDataReader()
        reader.SetFileName(path)
        reader.Update()
        poly = reader.GetOutput()
        x, y, radius, layer, density, vp = particles(proc)
        points = vtk_to_numpy(poly.GetPoints().GetData())
        expect("particle count", poly.GetNumberOfPoints(), x.size)
        expect("vertices", poly.GetNumberOfVerts(), x.size)
        expect("particle x", points[:, 0], x)
        expect("particle y", points[:, 1], y)
        data = poly.GetPointData()
        for name, want in (("radius", radius), ("layer", layer), ("Vp", vp), ("density", density)):
            if data.GetArray(name) is None:
                failures.append("%s: no array %s" % (path, name))
            else:
                expect("particle " + name, vtk_to_numpy(data.GetArray(name)), want)
    else:
        failures.append("unexpected dataset " + path)
expect("timesteps", sorted(seen), sorted(roots))
print("\n".join(failures) if failures else "ok")
sys.exit(1 if failures else 0)
