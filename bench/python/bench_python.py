#!/usr/bin/env python3
"""The Python route beside tessikbatch on the start-up example: the same increment, the same threads.

    PYTHONPATH=build/python python3 bench/python/bench_python.py BUILD_DIR [REPEATS]

The Python route is read, grid, stack, migrate, crop and the four SEG-Y files; the batch run also
writes its text grids and summary (figures off). Prints the median of each and their ratio (goal:
the Python route within 5 % of the batch).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import tessik

THREADS = 4


def python_route(model, out):
    params = tessik.Parameters()
    particles = tessik.read_model(model)
    grids = tessik.grid(particles, tessik.LayerTable(), params, threads=THREADS)
    stack = tessik.model_stack(grids, params, threads=THREADS)
    image = tessik.migrate(stack, params=params, threads=THREADS)
    crops = tessik.crop(image, grids, params)
    for kind, array in (("migrated", image.image), ("stack", stack.stack), ("impedance", crops.impedance),
                        ("smoothedvel", crops.velocity)):
        tessik.write_segy(os.path.join(out, f"tessik_{kind}.segy"), array, kind, params, model=model,
                          increment=particles.increment)


def batch_route(batch, model, out):
    subprocess.run([batch, "--figures", "none", "--segy-layout", "standard", "--threads", str(THREADS), "--quiet",
                    "--force", "--out", out, model], check=True)


def timed(run, repeats):
    seconds = []
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        seconds.append(time.perf_counter() - start)
    return statistics.median(seconds)


def main(build, repeats):
    model = os.path.join(build, "examples", "modelresults263.txt")
    batch = os.path.join(build, "bin", "tessikbatch")
    with tempfile.TemporaryDirectory() as out:
        python_route(model, out)  # warm the caches of both once
        batch_route(batch, model, out)
        py_s = timed(lambda: python_route(model, out), repeats)
        batch_s = timed(lambda: batch_route(batch, model, out), repeats)
    print(f"start-up example, {THREADS} OpenMP threads, median of {repeats}:")
    print(f"  python route   {py_s:7.3f} s")
    print(f"  tessikbatch    {batch_s:7.3f} s")
    print(f"  python / batch {py_s / batch_s:7.3f} (goal: at most 1.05)")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5)
