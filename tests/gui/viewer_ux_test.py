#!/usr/bin/env python3
"""The viewer as its users meet it, under its own Xvfb: the axes follow a wheel zoom and a
Shift-drag pan (the tick texts the display computed, read from the main window's _TESSIK_PAINT
property, and the axis pixels themselves), a missing result file and an unusable parameter file
are named in the plot. Uses the harness of viewer_gui_test.py; exit code 0 passes, 77 skips."""

import copy
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import viewer_gui_test as harness  # noqa: E402

from viewer_gui_test import TITLE_BASE, TITLE_READY, Viewer, check, prepare_workdir  # noqa: E402

TITLE_MISSING = TITLE_BASE + " \u2014 [Status: Result Files Missing / Processing Required]"
TICK = re.compile(r" (-?[0-9.]+) ?(m|ms|m) @(-?[0-9]+),")


def paint_summary(display, window):
    """What the last paint drew: {"vertical": [(value, pixel)], "horizontal": [...], "missing": ...}."""
    out = subprocess.run(["xprop", "-id", str(window), "-notype", "_TESSIK_PAINT"], env=display.env,
                         capture_output=True, text=True, timeout=10).stdout
    match = re.search(r'_TESSIK_PAINT = "(.*)"\s*$', out, re.S)
    if not match:
        return {}
    text = match.group(1).encode("latin-1", "backslashreplace").decode("unicode_escape")
    text = text.encode("latin-1", "ignore").decode("utf-8", "replace")
    summary = {}
    for line in text.split("\n"):
        if line.startswith("vertical:"):
            axes, _, horizontal = line.partition("; horizontal:")
            summary["vertical"] = [(float(v), int(p)) for v, _, p in TICK.findall(axes[len("vertical:"):])]
            summary["horizontal"] = [(float(v), int(p)) for v, _, p in TICK.findall(horizontal)]
        elif ":" in line:
            key, _, value = line.partition(": ")
            summary[key] = value
    return summary


def wait_summary(display, window, condition, timeout=10.0):
    deadline = time.time() + timeout
    summary = {}
    while time.time() < deadline:
        summary = paint_summary(display, window)
        if summary and condition(summary):
            return summary
        time.sleep(0.3)
    raise harness.Failure("the paint summary stayed %r" % summary)


def region_bytes(display, shot, box):
    """The raw RGB bytes of box (x, y, width, height) of a screenshot."""
    x, y, w, h = box
    return subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "rgb:-"],
                          capture_output=True, timeout=30, check=True).stdout


def check_linear(ticks, what):
    """Each label is the value at its pixel of one linear mapping (within a pixel), as the raster's."""
    check(len(ticks) >= 3, "%s has only %d ticks" % (what, len(ticks)))
    (v0, p0), (v1, p1) = ticks[0], ticks[-1]
    per_pixel = (v1 - v0) / float(p1 - p0)
    for value, pixel in ticks:
        expected = v0 + (pixel - p0) * per_pixel
        check(abs(value - expected) <= abs(per_pixel) * 1.01 + 0.06,
              "%s: label %g at pixel %d, the mapping gives %g" % (what, value, pixel, expected))
    return per_pixel


def case_axes_zoom_pan(args, display, root):
    work = prepare_workdir(root, args)
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    time.sleep(1.0)
    before = wait_summary(display, main, lambda s: len(s.get("vertical", [])) > 2 and len(s.get("horizontal", [])) > 2)
    x, y, w, h = display.geometry(main)
    left_axis = (x + 40, y + 90, 95, h - 160)
    top_axis = (x + 150, y + 30, w - 300, 45)
    shot0 = os.path.join(args.artifacts, "ux-axes-zoom1.png")
    display.screenshot(shot0)
    check_linear(before["vertical"], "depth axis at zoom 1")
    check_linear(before["horizontal"], "top axis at zoom 1")
    check(before["vertical"][0][0] == 0.0, "the depth axis at zoom 1 starts at %r" % (before["vertical"][0],))

    # Eight wheel steps up about the middle of the window: 1.15^8 = 3.06x.
    display.xdotool("mousemove", "--window", main, str(w // 2), str(h // 2))
    time.sleep(0.3)
    for _ in range(8):
        display.xdotool("click", "4")
        time.sleep(0.15)
    zoomed = wait_summary(display, main, lambda s: s.get("vertical") != before["vertical"])
    depth_step = check_linear(zoomed["vertical"], "depth axis at 3x")
    x_step = check_linear(zoomed["horizontal"], "top axis at 3x")
    check(abs(depth_step) < abs(check_linear(before["vertical"], "depth")) / 2.5,
          "the depth axis did not zoom: %r" % zoomed["vertical"])
    check(abs(x_step) < abs(check_linear(before["horizontal"], "x")) / 2.5,
          "the top axis did not zoom: %r" % zoomed["horizontal"])
    check(zoomed["vertical"][0][0] > 0.0, "zoomed about the middle, the top label is still %r" % (zoomed["vertical"][0],))
    check(zoomed["horizontal"][0][0] > before["horizontal"][0][0], "the top axis still starts at the first trace")
    shot1 = os.path.join(args.artifacts, "ux-axes-zoom3.png")
    display.screenshot(shot1)
    check(region_bytes(display, shot0, left_axis) != region_bytes(display, shot1, left_axis),
          "the depth axis pixels did not change with the zoom")
    check(region_bytes(display, shot0, top_axis) != region_bytes(display, shot1, top_axis),
          "the top axis pixels did not change with the zoom")

    # Shift-drag 200 pixels right and 120 down: shallower depths and smaller x come into view.
    display.xdotool("keydown", "shift")
    display.xdotool("mousedown", "1")
    for step in range(1, 11):
        display.xdotool("mousemove", "--window", main, str(w // 2 + 20 * step), str(h // 2 + 12 * step))
        time.sleep(0.05)
    display.xdotool("mouseup", "1")
    display.xdotool("keyup", "shift")
    panned = wait_summary(display, main, lambda s: s.get("vertical") != zoomed["vertical"])
    check_linear(panned["vertical"], "depth axis after the pan")
    check_linear(panned["horizontal"], "top axis after the pan")
    check(panned["vertical"][0][0] < zoomed["vertical"][0][0], "the depth axis did not follow the pan down")
    check(panned["horizontal"][0][0] < zoomed["horizontal"][0][0], "the top axis did not follow the pan right")
    shot2 = os.path.join(args.artifacts, "ux-axes-panned.png")
    display.screenshot(shot2)
    check(region_bytes(display, shot1, left_axis) != region_bytes(display, shot2, left_axis),
          "the depth axis pixels did not change with the pan")
    check(viewer.process.poll() is None, "the viewer ended on its own")


FAKE_MIGRATION = """#!/bin/sh
cd seismicprocessing || exit 9
for g in migrated_image:migrated stack:stack velocity_crop:velocity_crop velocity_smoothed:velocity_smoothed; do
  printf '30 40\\n' > ${g#*:}_dim.txt
  head -c 4800 /dev/urandom > ${g%:*}.bin
done
exit 0
"""


def dark_pixels(shot, box):
    """Pixels of box that are neither white nor the window grey: drawn text."""
    data = region_bytes(None, shot, box)
    count = 0
    for i in range(0, len(data) - 2, 3):
        pixel = data[i:i + 3]
        if pixel not in (b"\xff\xff\xff", b"\xdc\xdc\xdc"):
            count += 1
    return count


def case_missing_result(args, display, root):
    local = copy.copy(args)
    local.rastermodel = local.depthmig = local.psfimage = ""  # small stand-in stages of the working directory
    work = prepare_workdir(root, local)
    harness.write_stage(work, "rastermodel", "#!/bin/sh\nexit 0\n")
    harness.write_stage(work, "depthmig", FAKE_MIGRATION)
    harness.write_stage(work, "psfimage", "#!/bin/sh\nexit 0\n")
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    time.sleep(0.8)
    display.focus(main)
    display.key("ctrl+r")
    display.wait_title(main, TITLE_READY, 60, viewer.process)
    os.remove(os.path.join(work, "seismicprocessing", "migrated_image.bin"))
    x, y, w, h = display.geometry(main)
    display.xdotool("mousemove", "--window", main, str(w // 2), str(h // 2))
    display.xdotool("click", "4")  # any repaint
    summary = wait_summary(display, main, lambda s: "missing" in s)
    check(summary["missing"] == "./seismicprocessing/migrated_image.bin", "missing names %r" % summary["missing"])
    display.wait_title(main, TITLE_MISSING, 10, viewer.process)
    time.sleep(0.5)
    shot = os.path.join(args.artifacts, "ux-missing-result.png")
    display.screenshot(shot)
    middle = dark_pixels(shot, (x, y + h // 2 - 20, w, 40))
    check(middle > 100, "no line in the middle of the plot (%d text pixels)" % middle)


def case_bad_parameter(args, display, root):
    work = prepare_workdir(root, args)
    path = os.path.join(work, "seismicprocessing", "seisparams.txt")
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(re.sub(r"^DZ = .*$", "DZ = -3", text, flags=re.M))
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    time.sleep(1.0)
    summary = wait_summary(display, main, lambda s: "problem" in s)
    problem = summary["problem"]
    for part in ("seisparams.txt", "DZ = -3", "is refused", "Seismic Processing Parameters"):
        check(part in problem, "the message %r does not name %r" % (problem, part))
    shot = os.path.join(args.artifacts, "ux-bad-parameter.png")
    display.screenshot(shot)
    x, y, w, h = display.geometry(main)
    data = region_bytes(display, shot, (x, y, w, h))
    red = sum(1 for i in range(0, len(data) - 2, 3) if data[i] > 120 and data[i + 1] < 70 and data[i + 2] < 70)
    check(red > 100, "the message is not drawn in the window (%d red pixels)" % red)
    check(viewer.process.poll() is None, "the viewer ended instead of staying usable")


harness.CASES.update({
    "axes_zoom_pan": case_axes_zoom_pan,
    "missing_result": case_missing_result,
    "bad_parameter": case_bad_parameter,
})

if __name__ == "__main__":
    if subprocess.run(["sh", "-c", "command -v xprop convert"], capture_output=True).returncode != 0:
        print("skipped: xprop or convert is not installed")
        sys.exit(harness.SKIP)
    sys.exit(harness.main())
