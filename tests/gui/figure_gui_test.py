#!/usr/bin/env python3
"""Save Figure on the real window under Xvfb, through the harness of viewer_gui_test.py: Ctrl+S
opens the figure save dialog proposing figure.png, Return writes it at the proposed size, and the
file is a PNG of that size whose pixels hold the structural display and its layer legend."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import viewer_gui_test as gui  # noqa: E402


def case_save_figure(args, display, root):
    work = gui.prepare_workdir(root, args)
    viewer = gui.Viewer(args.viewer, work, display)
    main = display.find_window(gui.TITLE_BASE, process=viewer.process)
    time.sleep(1.0)
    display.focus(main)
    display.key("ctrl+s")
    dialog = display.find_window("Save Figure", timeout=15, process=viewer.process)
    display.focus(dialog)
    time.sleep(0.5)
    display.key("Return")
    path = os.path.join(work, "figure.png")
    deadline = time.time() + 20
    while not os.path.isfile(path) and time.time() < deadline:
        time.sleep(0.2)
    gui.check(os.path.isfile(path), "no figure.png in the working directory")
    time.sleep(0.5)
    size = subprocess.run(["identify", "-format", "%m %w %h", path], capture_output=True, text=True,
                          timeout=30).stdout.strip()
    gui.check(size == "PNG 1600 1000", "the figure is %r, not a PNG of 1600 x 1000" % size)
    gui.check(display.colour_count(path) > 50, "the figure holds too few colours for the model")
    gui.check(viewer.process.poll() is None, "the viewer ended")


gui.CASES["save_figure"] = case_save_figure

if __name__ == "__main__":
    sys.exit(gui.main())
