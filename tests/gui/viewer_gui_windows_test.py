#!/usr/bin/env python3
"""The viewer's windows under Xvfb, on the harness of viewer_gui_test.py: the box of a second
instance, the layer table window beside the plot with its close button, the view settings
remembered from one start to the next in the user's configuration folder (a temporary one), and
the zoom, display and guide keys."""

import configparser
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import viewer_gui_test as harness  # noqa: E402

check = harness.check
Failure = harness.Failure

PLOT_LEFT = 140  # the plot's left edge in the client area; the depth axis lies left of it


def settings_path(display):
    return os.path.join(display.env["XDG_CONFIG_HOME"], "tessikseis", "view.ini")


def read_settings(display):
    parser = configparser.ConfigParser()
    check(parser.read(settings_path(display)) != [], "no %s" % settings_path(display))
    return parser


def close_viewer(display, viewer, main):
    """Closes the main window as its close button does and waits for a clean end."""
    display.close_request(main)
    try:
        code = viewer.process.wait(15)
    except subprocess.TimeoutExpired:
        raise Failure("the viewer did not end after its window was closed")
    check(code == 0, "the viewer ended with %d" % code)


def case_second_instance_box(args, display, root):
    """A second instance with a display shows a box of its own, keeps the log line and the exit
    code, and leaves the running viewer alone."""
    work = harness.prepare_workdir(root, args)
    first = harness.Viewer(args.viewer, work, display)
    main = display.find_window(harness.TITLE_BASE, process=first.process)
    before = display.title(main)
    second = subprocess.Popen([args.viewer], cwd=work, env=display.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        box = display.find_window("^tessikseis$", timeout=20, process=second)
        owned = display.xdotool("search", "--onlyvisible", "--pid", str(second.pid)).split()
        check(box in owned, "the box does not belong to the second instance")
        check(second.poll() is None, "the second instance ended before the box was answered")
        with open(os.path.join(work, "tessiklog.txt")) as f:
            check(f.read() == harness.DENIED_LINE, "the log line is missing while the box is open")
        display.focus(box)
        display.key("Return")
        code = second.wait(15)
    finally:
        if second.poll() is None:
            second.kill()
            second.wait()
    check(code == 1, "the second instance ended with %d" % code)
    check(first.process.poll() is None, "the first instance ended")
    check(display.title(main) == before, "the running viewer changed its title")
    check(box not in display.visible_windows(), "the box stayed after the second instance ended")


def case_layer_window(args, display, root):
    """The layer table opens clear of the depth axis, wide enough for its three whole columns,
    and its close button hides it until the menu item shows it again."""
    work = harness.prepare_workdir(root, args)
    viewer = harness.Viewer(args.viewer, work, display)
    main = display.find_window(harness.TITLE_BASE, process=viewer.process)
    table = display.find_window(harness.LAYER_WINDOW, process=viewer.process)
    time.sleep(1.0)
    mx, my, mw, mh = display.geometry(main)
    tx, ty, tw, th = display.geometry(table)
    check(tx >= mx + PLOT_LEFT + 200, "the table window at x %d covers the depth axis (main at x %d)" % (tx, mx))
    check(tx + tw <= 1280 and ty + th <= 1024 and tx >= 0 and ty >= 0,
          "the table window %r lies off the screen" % ((tx, ty, tw, th),))
    check(tw >= 3 * 140, "the table window is %d wide, less than its three columns" % tw)
    display.screenshot(os.path.join(args.artifacts, "layer-window-start.png"))

    # The window's own Close button, at its bottom right.
    display.click(table, tw - 30, th - 18)
    time.sleep(0.5)
    check(table not in display.visible_windows(), "the Close button did not hide the table window")
    check(viewer.process.poll() is None, "closing the table ended the viewer")
    display.focus(main)
    display.key("F10", "Right", "Right", "Down", "Down", "Down", "Down", "Return")  # "Show Vp and Density Table"
    table = display.find_window(harness.LAYER_WINDOW, timeout=10, process=viewer.process)
    # A close request from outside (a window manager's button) hides it as well.
    display.close_request(table)
    check(table not in display.visible_windows(), "a close request did not hide the table window")
    check(viewer.process.poll() is None, "the close request ended the viewer")


def case_settings_remembered(args, display, root):
    """Colour map, gain and the window's place survive a restart; a bad key in the file is
    reported on stderr and the rest of the file still counts."""
    work = harness.prepare_workdir(root, args)
    check(not os.path.exists(settings_path(display)), "a settings file exists before the first start")
    viewer = harness.Viewer(args.viewer, work, display)
    main = display.find_window(harness.TITLE_BASE, process=viewer.process)
    time.sleep(1.0)
    _, _, width, height = display.geometry(main)
    px, py = width // 2 + 150, height // 3
    harness.open_context_submenu_item(display, main, px, py, 1, 2)  # colour map "Turbo"
    harness.open_context_submenu_item(display, main, px, py, 3, 2)  # "Gain: 2.0"
    saved = read_settings(display)  # written on the change, before any exit
    check(saved.get("view", "seismic_colour_map") == "2", "colour map saved as %r" % saved.get("view", "seismic_colour_map"))
    display.xdotool("windowmove", main, "60", "40")
    display.xdotool("windowsize", main, "1000", "700")
    time.sleep(1.0)
    close_viewer(display, viewer, main)
    saved = read_settings(display)
    check(saved.get("view", "gain") == "2", "gain saved as %r" % saved.get("view", "gain"))
    place = tuple(saved.getint("window", key) for key in ("x", "y", "width", "height"))
    check(place == (60, 40, 1000, 700), "window saved at %r" % (place,))

    viewer = harness.Viewer(args.viewer, work, display)
    main = display.find_window(harness.TITLE_BASE, process=viewer.process)
    time.sleep(1.0)
    geometry = display.geometry(main)
    check(geometry == place, "the second start placed the window at %r, not %r" % (geometry, place))
    table = display.find_window(harness.LAYER_WINDOW, process=viewer.process)
    tx, _, _, _ = display.geometry(table)
    check(tx >= 60 + PLOT_LEFT + 200, "the table window at x %d covers the depth axis" % tx)
    close_viewer(display, viewer, main)
    # What the second run wrote at its end is what it read at its start.
    saved = read_settings(display)
    check(saved.get("view", "seismic_colour_map") == "2" and saved.get("view", "gain") == "2",
          "the second run did not keep the settings: %r" % dict(saved["view"]))

    with open(settings_path(display), "w") as f:
        f.write("[view]\ngain=abc\nseismic_colour_map=3\n")
    viewer = harness.Viewer(args.viewer, work, display)
    main = display.find_window(harness.TITLE_BASE, process=viewer.process)
    time.sleep(0.5)
    lines = [line for line in viewer.stderr_text().splitlines() if "view.ini" in line]
    check(len(lines) == 1 and "gain" in lines[0] and "abc" in lines[0], "stderr says %r" % lines)
    close_viewer(display, viewer, main)
    saved = read_settings(display)
    check(saved.get("view", "gain") == "1" and saved.get("view", "seismic_colour_map") == "3",
          "after a bad gain the file holds %r" % dict(saved["view"]))

    with open(settings_path(display), "wb") as f:
        f.write(b"this is not a key file\n")
    viewer = harness.Viewer(args.viewer, work, display)
    main = display.find_window(harness.TITLE_BASE, process=viewer.process)
    time.sleep(0.5)
    check("the default view settings are used" in viewer.stderr_text(), "stderr says %r" % viewer.stderr_text())
    geometry = display.geometry(main)
    check(geometry[2] == 1280, "an unreadable file still placed the window: %r" % (geometry,))


def differing_pixels(first, second):
    run = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True,
                         timeout=60)
    return int(float((run.stderr.strip() or "0").split()[0]))


def case_keys(args, display, root):
    """The zoom keys zoom and reset the plot, the display keys switch the display, and F1 without
    a program for PDF documents says where the guide is."""
    work = harness.prepare_workdir(root, args)
    viewer = harness.Viewer(args.viewer, work, display)
    main = display.find_window(harness.TITLE_BASE, process=viewer.process)
    time.sleep(1.0)
    display.focus(main)
    shots = {}

    def shot(name):
        time.sleep(0.8)
        shots[name] = os.path.join(args.artifacts, "keys-%s.png" % name)
        display.screenshot(shots[name])

    shot("start")
    for keys, name in ((["ctrl+plus"], "in"), (["ctrl+0"], "reset"), (["ctrl+equal"], "in-again"),
                       (["ctrl+minus"], "out"), (["ctrl+2"], "impedance"), (["ctrl+1"], "structural")):
        display.key(*keys)
        shot(name)
    check(differing_pixels(shots["start"], shots["in"]) > 10000, "Ctrl++ did not zoom")
    check(differing_pixels(shots["start"], shots["reset"]) == 0, "Ctrl+0 did not reset the zoom")
    check(differing_pixels(shots["in"], shots["in-again"]) == 0, "Ctrl+= did not zoom as Ctrl++ does")
    check(differing_pixels(shots["start"], shots["out"]) == 0, "Ctrl+- did not undo one step in")
    check(differing_pixels(shots["start"], shots["impedance"]) > 10000, "Ctrl+2 did not change the display")
    check(differing_pixels(shots["start"], shots["structural"]) == 0, "Ctrl+1 did not bring the structure back")
    display.key("F1")
    box = display.find_window("^Seismic Workflow Quick Guide$", timeout=10, process=viewer.process)
    display.focus(box)
    display.key("Return")
    time.sleep(0.5)
    check(box not in display.visible_windows(), "the guide's box stayed open")
    check(viewer.process.poll() is None, "the viewer ended")


CASES = {
    "keys": case_keys,
    "second_instance_box": case_second_instance_box,
    "layer_window": case_layer_window,
    "settings_remembered": case_settings_remembered,
}

if __name__ == "__main__":
    harness.CASES.update(CASES)
    sys.exit(harness.main())
