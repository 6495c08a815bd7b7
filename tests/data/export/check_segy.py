# Reads a SEG-Y file with segyio and compares it with the binary grid it was written from.
# Arguments: segy path, grid path, rows, cols, interval (binary header units), format code.
import sys

import numpy as np
import segyio

segy_path, grid_path = sys.argv[1], sys.argv[2]
rows, cols, interval, fmt = (int(a) for a in sys.argv[3:7])
grid = np.fromfile(grid_path, dtype="<f4").reshape(rows, cols)
failures = []
with segyio.open(segy_path, "r", ignore_geometry=True) as f:
    if f.tracecount != cols:
        failures.append("tracecount %d, expected %d" % (f.tracecount, cols))
    if len(f.samples) != rows:
        failures.append("samples %d, expected %d" % (len(f.samples), rows))
    if f.bin[segyio.BinField.Interval] != interval:
        failures.append("interval %d, expected %d" % (f.bin[segyio.BinField.Interval], interval))
    if int(f.format) != fmt:
        failures.append("format %d, expected %d" % (int(f.format), fmt))
    for i in range(min(cols, f.tracecount)):
        trace = f.trace[i]
        if fmt == 5:
            ok = np.array_equal(trace, grid[:, i])
        else:
            ok = np.allclose(trace, grid[:, i], rtol=2.0 ** -20, atol=0.0)
        if not ok:
            failures.append("trace %d differs: %s vs %s" % (i, trace[:4], grid[:4, i]))
            break
        if f.header[i][segyio.TraceField.TRACE_SEQUENCE_LINE] != i + 1:
            failures.append("trace %d has sequence number %d" % (i, f.header[i][segyio.TraceField.TRACE_SEQUENCE_LINE]))
            break
print("\n".join(failures) if failures else "ok")
sys.exit(1 if failures else 0)
