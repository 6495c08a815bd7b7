# Reads a SEG-Y file with segyio and compares it with the binary grid it was written from.
# Arguments: segy path, grid path, rows, cols, interval (binary header units), format code,
# and optionally the layout ("specified" or "standard"), a file holding the 3200 characters the
# text header was written from, and the trace spacing DX in metres (standard layout).
# The specified layout is opened with ignore_geometry=True and its text header is ASCII; the
# standard layout is opened with segyio's default geometry scan (inline 189, crossline 193) and
# its textual header is EBCDIC.
import sys

import numpy as np
import segyio

segy_path, grid_path = sys.argv[1], sys.argv[2]
rows, cols, interval, fmt = (int(a) for a in sys.argv[3:7])
layout = sys.argv[7] if len(sys.argv) > 7 else "specified"
text_path = sys.argv[8] if len(sys.argv) > 8 else None
dx = float(sys.argv[9]) if len(sys.argv) > 9 else 15.0
standard = layout == "standard"
grid = np.fromfile(grid_path, dtype="<f4").reshape(rows, cols)
failures = []


def expect(what, got, want):
    if got != want:
        failures.append("%s %r, expected %r" % (what, got, want))


with segyio.open(segy_path, "r", ignore_geometry=not standard) as f:
    expect("tracecount", f.tracecount, cols)
    expect("samples", len(f.samples), rows)
    expect("interval", f.bin[segyio.BinField.Interval], interval)
    expect("format", int(f.format), fmt)
    if standard:
        # The geometry segyio finds: one inline numbered 1, crosslines 1 .. cols.
        expect("sorting", f.sorting, segyio.TraceSortingFormat.INLINE_SORTING)
        expect("inlines", list(f.ilines), [1])
        expect("crosslines", list(f.xlines), list(range(1, cols + 1)))
        # segyio's sample axis divides the interval by 1000: milliseconds for time, metres for
        # depth stored in millimetres.
        expect("sample axis", [float(s) for s in f.samples[:3]], [k * interval / 1000.0 for k in range(min(3, rows))])
        expect("revision", f.bin[3501], 0x0100)
        expect("fixed length", f.bin[3503], 1)
        expect("extended headers", f.bin[3505], 0)
        expect("measurement system", f.bin[3255], 1)
        expect("sorting code", f.bin[3229], 4)
        expect("traces per ensemble", f.bin[3213], 1)
        # The whole line through the geometry: one trace per crossline.
        line = f.iline[1]
        if fmt == 5 and not np.array_equal(line, grid.T):
            failures.append("inline 1 differs from the grid")
    for i in range(min(cols, f.tracecount)):
        trace = f.trace[i]
        if fmt == 5:
            ok = np.array_equal(trace, grid[:, i])
        else:
            ok = np.allclose(trace, grid[:, i], rtol=2.0 ** -20, atol=0.0)
        if not ok:
            failures.append("trace %d differs: %s vs %s" % (i, trace[:4], grid[:4, i]))
            break
        h = f.header[i]
        n = i + 1
        expect("trace %d sequence in line" % n, h[segyio.TraceField.TRACE_SEQUENCE_LINE], n)
        expect("trace %d sequence in file" % n, h[segyio.TraceField.TRACE_SEQUENCE_FILE], n if standard else 1)
        expect("trace %d samples" % n, h[segyio.TraceField.TRACE_SAMPLE_COUNT], rows)
        expect("trace %d interval" % n, h[segyio.TraceField.TRACE_SAMPLE_INTERVAL], interval)
        if standard:
            x = int(round(np.float32(i) * np.float32(dx) * 100.0))
            expect("trace %d CDP" % n, h[segyio.TraceField.CDP], n)
            expect("trace %d CDP X" % n, h[segyio.TraceField.CDP_X], x)
            expect("trace %d source X" % n, h[segyio.TraceField.SourceX], x)
            expect("trace %d receiver X" % n, h[segyio.TraceField.GroupX], x)
            expect("trace %d CDP Y" % n, h[segyio.TraceField.CDP_Y], 0)
            expect("trace %d scalar" % n, h[segyio.TraceField.SourceGroupScalar], -100)
            expect("trace %d identification" % n, h[segyio.TraceField.TraceIdentificationCode], 1)
            expect("trace %d coordinate units" % n, h[segyio.TraceField.CoordinateUnits], 1)
            expect("trace %d inline" % n, h[segyio.TraceField.INLINE_3D], 1)
            expect("trace %d crossline" % n, h[segyio.TraceField.CROSSLINE_3D], n)
        if failures:
            break
    if text_path:
        cards = open(text_path, "rb").read().decode("ascii")
        raw = open(segy_path, "rb").read(3200)
        # The standard header is EBCDIC (code page 037); segyio's own decoding must agree.
        decoded = raw.decode("cp037") if standard else raw.decode("ascii")
        for k in range(40):
            if decoded[80 * k:80 * k + 80] != cards[80 * k:80 * k + 80]:
                failures.append("card %d reads %r, written %r" % (k + 1, decoded[80 * k:80 * k + 80],
                                                                  cards[80 * k:80 * k + 80]))
                break
        if standard:
            expect("segyio's text header", f.text[0].decode("ascii"), cards)
print("\n".join(failures) if failures else "ok")
sys.exit(1 if failures else 0)
