#!/usr/bin/env python3
"""Drives the viewer under its own Xvfb with xdotool, in a temporary working directory prepared
like work/: start-up, the single-instance rule, the missing parameter file, a processing run with
Ctrl+R, the layer table editor and the bitmap snapshot. Exit code 0 passes, 77 skips (a tool
missing)."""

import argparse
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

TITLE_BASE = "tessikseis v. 1.4.5"
TITLE_STALE = TITLE_BASE + " \u2014 [Status: Model Modified / Processing Required]"
TITLE_READY = TITLE_BASE + " \u2014 [Status: Seismic Processed & Ready]"
LAYER_WINDOW = "Seismic Simulation: DEM Layer Properties"  # a regular expression for xdotool
DENIED_LINE = "Application launch denied, already running\n"
SEGY_FILES = ["tessik_migrated.segy", "tessik_stack.segy", "tessik_impedance.segy",
              "tessik_smoothedvel.segy", "seismic_parameters_summary.txt"]
SKIP = 77


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Display:
    """An Xvfb server on a display number it picks itself (-displayfd), for one test."""

    def __init__(self, home, screen="1280x1024x24"):
        read_fd, write_fd = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            self.close()
            raise Failure("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        runtime = os.path.join(home, "run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.name, "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1", "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_DATA_HOME": os.path.join(home, "data"), "GTK_A11Y": "none", "LANG": "C.UTF-8", "GSETTINGS_BACKEND": "memory",
        })
        self.env.pop("WAYLAND_DISPLAY", None)

    def close(self):
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()

    def xdotool(self, *args, timeout=10):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        return result.stdout.strip()

    def find_window(self, name, timeout=30.0, process=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--name", name).split()
            if found:
                return found[0]
            if process is not None and process.poll() is not None:
                raise Failure("the viewer ended with code %d before showing %r" % (process.returncode, name))
            time.sleep(0.2)
        raise Failure("no window named %r within %.0f s" % (name, timeout))

    def title(self, window):
        return self.xdotool("getwindowname", window)

    def visible_windows(self):
        return set(self.xdotool("search", "--onlyvisible", "--name", "").split())

    def wait_title(self, window, title, timeout, process=None):
        """Waits for the window title; a box that opens meanwhile (a failed stage, a refused
        value) ends the wait at once with its text."""
        deadline = time.time() + timeout
        known = self.visible_windows()
        last = ""
        while time.time() < deadline:
            last = self.title(window)
            if last == title:
                return
            if process is not None and process.poll() is not None:
                raise Failure("the viewer ended while waiting for the title %r" % title)
            boxes = [self.title(w) for w in self.visible_windows() - known]
            boxes = [name for name in boxes if name]  # the toolkit's own helper windows have none
            if boxes:
                raise Failure("%s opened while waiting for the title %r" % (" and ".join(map(repr, boxes)), title))
            time.sleep(0.25)
        raise Failure("title stayed %r, expected %r" % (last, title))

    def focus(self, window):
        self.xdotool("windowfocus", window)
        time.sleep(0.3)

    def key(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)
        time.sleep(0.3)

    def type_text(self, text):
        self.xdotool("type", "--delay", "60", text)
        time.sleep(0.2)

    def click(self, window, x, y, button=1, repeat=1):
        self.xdotool("mousemove", "--window", window, str(x), str(y))
        time.sleep(0.2)
        self.xdotool("click", "--repeat", str(repeat), "--delay", "90", str(button))
        time.sleep(0.4)

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def close_request(self, window):
        """Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW)."""
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

        connection = x11.XOpenDisplay(self.name.encode())
        check(connection, "cannot open %s" % self.name)
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = int(window)
        event.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))
        x11.XFlush(connection)
        x11.XCloseDisplay(connection)
        time.sleep(0.5)

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def colour_count(self, path):
        out = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True,
                             timeout=30).stdout
        return int(out.strip() or "0")


RUNNING_VIEWERS = []  # stopped by main, after the screenshot of a failure


class Viewer:
    def __init__(self, exe, workdir, display, env=None):
        RUNNING_VIEWERS.append(self)
        self.out = open(os.path.join(workdir, "viewer.out"), "w")
        self.err_path = os.path.join(workdir, "viewer.err")
        self.err = open(self.err_path, "w")
        self.process = subprocess.Popen([exe], cwd=workdir, env=env or display.env, stdout=self.out,
                                        stderr=self.err)

    def stop(self):
        if self.out.closed:
            return
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.out.close()
        self.err.close()

    def stderr_text(self):
        self.err.flush()
        with open(self.err_path) as f:
            return f.read()


EXAMPLE_INCREMENTS = (65, 295, 263, 474, 317, 475)


def write_layer_cake_model(path):
    """A small model results file: discs of 14.5 m on a hexagonal packing, 4 km by 1.5 km, in
    layers of 125 m offset by 150 m across a vertical fault at x = 2 km."""
    radius = 15.0
    elements = []
    y, row = radius, 0
    while y < 1500.0:
        x = radius + (radius if row % 2 else 0.0)
        while x < 4000.0:
            throw = 150.0 if x > 2000.0 else 0.0
            layer = int(max(y - throw, 0.0) // 125.0) + 1
            elements.append("%.3f %.3f %.3f %d" % (x, y, radius * 0.97, layer))
            x += 2.0 * radius
        y += radius * 3.0 ** 0.5
        row += 1
    with open(path, "w") as f:
        f.write("%d\n%s\n" % (len(elements), "\n".join(elements)))


def write_stage(work, name, body):
    """Puts a stand-in stage program, a shell script, in place of work/name (a link is replaced,
    not written through)."""
    path = os.path.join(work, name)
    if os.path.lexists(path):
        os.remove(path)
    with open(path, "w") as f:
        f.write(body)
    os.chmod(path, 0o755)
    return path


def prepare_workdir(root, args, with_params=True):
    work = os.path.join(root, "work")
    processing = os.path.join(work, "seismicprocessing")
    os.makedirs(processing)
    os.makedirs(os.path.join(work, "Segyoutput"))
    os.makedirs(os.path.join(work, "savedincrements"))
    if with_params:
        shutil.copy(args.params, os.path.join(processing, "seisparams.txt"))
    examples = sorted(os.listdir(args.examples)) if os.path.isdir(args.examples) else []
    examples = [name for name in examples if name.startswith("modelresults") and name.endswith(".txt")]
    for name in examples:
        shutil.copy(os.path.join(args.examples, name), processing)
    if not examples:
        # Without the generated examples every example name gets the same small faulted model.
        first = os.path.join(processing, "modelresults%d.txt" % EXAMPLE_INCREMENTS[0])
        write_layer_cake_model(first)
        for increment in EXAMPLE_INCREMENTS[1:]:
            shutil.copy(first, os.path.join(processing, "modelresults%d.txt" % increment))
    guide = os.path.join(work, "SeismicProcessing.pdf")
    if args.guide and os.path.isfile(args.guide):
        shutil.copy(args.guide, guide)
    else:
        with open(guide, "w") as f:
            f.write("%PDF-1.4\n%%EOF\n")
    for program in (args.viewer, args.rastermodel, args.depthmig, args.psfimage):
        if program:
            os.symlink(os.path.abspath(program), os.path.join(work, os.path.basename(program)))
    return work


def read_lines(path):
    with open(path) as f:
        return f.read().splitlines()


# --- cases -------------------------------------------------------------------------------------

def case_startup(args, display, root):
    work = prepare_workdir(root, args)
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    display.find_window(LAYER_WINDOW, process=viewer.process)
    check(display.title(main) == TITLE_STALE, "start-up title is %r" % display.title(main))
    layers = read_lines(os.path.join(work, "seismicprocessing", "implayers.txt"))
    check(len(layers) == 50, "the default layer table has %d rows" % len(layers))
    check(layers[0] == "1\t2200.00\t2100.00", "first default row %r" % layers[0])
    for name in ("modeltoseismic.txt", "limits.txt"):
        check(os.path.getsize(os.path.join(work, "seismicprocessing", name)) > 0,
              "start-up export wrote no %s" % name)
    # The start-up example is the third, increment 263; the export labels it with the next number.
    label = read_lines(os.path.join(work, "seismicprocessing", "modeltoseismic.txt"))[0]
    check(label == "model_increment_number_264", "start-up export of %r" % label)
    time.sleep(1.0)
    shot = os.path.join(args.artifacts, "startup-structural.png")
    display.screenshot(shot)
    colours = display.colour_count(shot)
    check(colours > 12, "the structural display shows only %d colours" % colours)
    check(viewer.process.poll() is None, "the viewer ended on its own")


def case_second_instance(args, display, root):
    work = prepare_workdir(root, args)
    first = Viewer(args.viewer, work, display)
    display.find_window(TITLE_BASE, process=first.process)
    second = subprocess.Popen([args.viewer], cwd=work, env=display.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    # With a display the second instance says why it ends, in a box of its own.
    box = display.find_window("^tessikseis$", timeout=20, process=second)
    display.focus(box)
    display.key("Return")
    second.wait(30)
    check(second.returncode == 1, "second instance ended with %d" % second.returncode)
    with open(os.path.join(work, "tessiklog.txt")) as f:
        log = f.read()
    check(log == DENIED_LINE, "tessiklog.txt holds %r" % log)
    time.sleep(0.5)
    check(first.process.poll() is None, "the first instance ended")


def case_missing_params(args, display, root):
    work = prepare_workdir(root, args, with_params=False)
    run = subprocess.run([args.viewer], cwd=work, env=display.env, capture_output=True, text=True, timeout=30)
    check(run.returncode == 0, "exit code %d without a parameter file" % run.returncode)
    lines = [line for line in run.stderr.splitlines() if line.strip()]
    check(len(lines) >= 1 and "seisparams.txt" in lines[0], "stderr says %r" % run.stderr)
    check("make run" in run.stderr, "stderr does not point to make run: %r" % run.stderr)
    check(not display.xdotool("search", "--name", TITLE_BASE), "a window was shown")
    # The parameter file is looked for before the display: without either the answer is the same.
    env = dict(display.env)
    env.pop("DISPLAY", None)
    run = subprocess.run([args.viewer], cwd=work, env=env, capture_output=True, text=True, timeout=30)
    check(run.returncode == 0, "exit code %d without a parameter file and a display" % run.returncode)
    check("seisparams.txt" in run.stderr, "stderr without a display says %r" % run.stderr)


def case_no_display(args, display, root):
    """A viewer that cannot open its display ends with code 1 and says why."""
    work = prepare_workdir(root, args)
    env = dict(display.env)
    env.pop("DISPLAY", None)
    run = subprocess.run([args.viewer], cwd=work, env=env, capture_output=True, text=True, timeout=30)
    check(run.returncode == 1, "exit code %d without a display" % run.returncode)
    check("cannot open the display" in run.stderr, "stderr says %r" % run.stderr)
    check(not os.path.exists(os.path.join(work, "seismicprocessing", "modeltoseismic.txt")),
          "the model was exported without a window")
    # The lock went with the failed start: the next viewer starts.
    viewer = Viewer(args.viewer, work, display)
    display.find_window(TITLE_BASE, process=viewer.process)


def case_quick_guide(args, display, root):
    """The quick guide goes to the desktop's program for PDF files, with the working directory's
    SeismicProcessing.pdf; a recording program stands in for the reader."""
    work = prepare_workdir(root, args)
    opened = os.path.join(root, "opened.txt")
    applications = os.path.join(display.env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    os.makedirs(display.env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(applications, "tessik-test-reader.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Test Reader\nMimeType=application/pdf;\n"
                "Exec=/bin/sh -c 'echo \"$1\" >> %s' sh %%f\n" % opened)
    with open(os.path.join(display.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\napplication/pdf=tessik-test-reader.desktop\n")
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    time.sleep(0.5)
    display.focus(main)
    display.key("F10", "Right", "Right", "Up", "Return")  # the workflow menu's last item
    deadline = time.time() + 15
    while not os.path.isfile(opened) and time.time() < deadline:
        time.sleep(0.2)
    check(os.path.isfile(opened), "the guide was not handed to the PDF program")
    time.sleep(0.3)
    check(read_lines(opened) == [os.path.join(os.path.realpath(work), "SeismicProcessing.pdf")],
          "the PDF program was given %r" % read_lines(opened))
    check(viewer.process.poll() is None, "the viewer ended")


def case_program(args, display, root):
    """Runs a test program under this display (GTK widget tests)."""
    run = subprocess.run([args.program], cwd=root, env=display.env, capture_output=True, text=True, timeout=90)
    sys.stdout.write(run.stdout[-6000:])
    sys.stdout.write(run.stderr[-3000:])
    check(run.returncode == 0, "%s ended with %d" % (os.path.basename(args.program), run.returncode))


def open_context_submenu_item(display, main, x, y, item, sub_item):
    """Right click at (x, y) in the main window and choose sub_item (0-based) of submenu item."""
    display.click(main, x, y, button=3)
    time.sleep(0.5)  # the menu pops up
    display.key(*(["Down"] * (item + 1)))
    display.key("Right")
    if sub_item:
        display.key(*(["Down"] * sub_item))
    display.key("Return")
    time.sleep(1.5)


def comma_locale_env(display, root):
    """The display's environment under a locale that writes a decimal comma (compiled into the
    test's folder), or None when this system cannot build one."""
    folder = os.path.join(root, "locale")
    os.makedirs(folder)
    build = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(folder, "de_DE.UTF-8")],
                           capture_output=True, timeout=60) if shutil.which("localedef") else None
    if build is None or not os.path.isdir(os.path.join(folder, "de_DE.UTF-8")):
        return None
    env = dict(display.env)
    env.update({"LOCPATH": folder, "LC_ALL": "de_DE.UTF-8", "LANG": "de_DE.UTF-8"})
    return env


def case_pipeline(args, display, root):
    work = prepare_workdir(root, args)
    # Under a decimal-comma locale every file the viewer writes still uses ".".
    comma_env = comma_locale_env(display, root)
    if comma_env is None:
        print("note: no decimal-comma locale could be built; the run uses the C locale")
    viewer = Viewer(args.viewer, work, display, comma_env)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    table = display.find_window(LAYER_WINDOW, process=viewer.process)
    display.focus(main)
    display.key("ctrl+r")
    display.wait_title(main, TITLE_READY, args.run_timeout, viewer.process)
    for name in SEGY_FILES:
        path = os.path.join(work, "Segyoutput", name)
        check(os.path.isfile(path) and os.path.getsize(path) > 0, "no %s after the run" % name)
    with open(os.path.join(work, "Segyoutput", "seismic_parameters_summary.txt"), "rb") as f:
        summary = f.read().decode("latin-1").splitlines()
    spacing = [line for line in summary if line.startswith("Grid Spacing DX:")]
    check(spacing and re.search(r"\d\.\d\d m$", spacing[0]), "the summary gives %r" % spacing)
    check(not any(re.search(r"\d,\d", line) for line in summary), "the summary has a decimal comma")
    # The table window goes to the bottom right corner, over the status bar's empty end, so
    # the screenshots show the whole plot; it comes back for the editing below.
    display.xdotool("windowmove", table, "1200", "1000")
    time.sleep(1.5)
    shot = os.path.join(args.artifacts, "display-4-depth-migrated.png")
    display.screenshot(shot)
    check(display.colour_count(shot) > 12, "the migrated section looks empty")

    # The other displays through the plot's context menu, for the record.
    _, _, width, height = display.geometry(main)
    px, py = width // 2 + 150, height // 3
    for index, name in ((0, "display-1-structural"), (1, "display-2-impedance"),
                        (2, "display-3-stack")):
        open_context_submenu_item(display, main, px, py, 0, index)
        display.screenshot(os.path.join(args.artifacts, name + ".png"))
    check(display.title(main) == TITLE_READY, "changing the display made the results stale")

    # Layer table: Escape leaves the file alone; Enter stores the value and stales the results.
    layers_path = os.path.join(work, "seismicprocessing", "implayers.txt")
    before = read_lines(layers_path)
    x, y = LAYER_COLUMN_X[2], LAYER_ROW_Y0 + LAYER_ROW_HEIGHT
    display.xdotool("windowmove", table, "100", "600")
    time.sleep(0.5)
    display.focus(table)
    display.click(table, x, y, repeat=2)
    time.sleep(0.6)  # the editor opens
    display.type_text("999")
    display.key("Escape")
    time.sleep(0.5)
    check(read_lines(layers_path) == before, "Escape changed implayers.txt")
    check(display.title(main) == TITLE_READY, "Escape made the results stale")

    display.click(table, LAYER_COLUMN_X[1], LAYER_ROW_Y0, repeat=2)
    time.sleep(0.6)
    display.type_text("3000")
    display.key("Return")
    time.sleep(0.5)
    after = read_lines(layers_path)
    check(after[0] == "1\t3000.00\t2100.00", "after the edit the first row reads %r" % after[0])
    check(after[1:] == before[1:], "the edit changed other rows")
    display.wait_title(main, TITLE_STALE, 5, viewer.process)


STUBBORN_STAGE = """#!/bin/sh
# A gridding stage that ignores the request to stop and never ends on its own.
trap '' TERM
echo $$ > stage.pid
while :; do sleep 0.2; done
"""


def case_close_during_run(args, display, root):
    """Closing the window during a run asks first; No keeps the run, Yes stops the stage (TERM,
    then KILL for a stage that ignores it) and the viewer ends without finishing the run."""
    work = prepare_workdir(root, args)
    write_stage(work, "rastermodel", STUBBORN_STAGE)
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    time.sleep(0.5)
    display.focus(main)
    display.key("ctrl+r")
    pid_file = os.path.join(work, "stage.pid")
    deadline = time.time() + 20
    while not os.path.isfile(pid_file) and time.time() < deadline:
        time.sleep(0.2)
    check(os.path.isfile(pid_file), "the gridding stage did not start")
    time.sleep(0.2)
    stage_pid = int(read_lines(pid_file)[0])

    display.close_request(main)
    box = display.find_window("^tessikseis$", timeout=10, process=viewer.process)
    display.focus(box)
    display.key("alt+n")
    time.sleep(0.5)
    check(viewer.process.poll() is None, "No closed the viewer")
    check(box not in display.visible_windows(), "the question stayed open after No")
    os.kill(stage_pid, 0)  # the stage runs on

    display.close_request(main)
    box = display.find_window("^tessikseis$", timeout=10, process=viewer.process)
    display.focus(box)
    display.key("alt+y")
    try:
        code = viewer.process.wait(15)
    except subprocess.TimeoutExpired:
        raise Failure("the viewer did not end after Yes")
    check(code == 0, "the viewer ended with %d" % code)
    try:
        os.kill(stage_pid, 0)
        alive = True
    except ProcessLookupError:
        alive = False
    check(not alive, "the stage that ignores TERM still runs")
    check(not os.listdir(os.path.join(work, "Segyoutput")), "the stopped run exported results")


def case_layer_table_keys(args, display, root):
    """The cell editor's keys: Tab commits and moves on to the density, Shift+Tab from the Vp of
    the first row commits and reopens that cell, and the editor losing the focus commits."""
    work = prepare_workdir(root, args)
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    table = display.find_window(LAYER_WINDOW, process=viewer.process)
    layers_path = os.path.join(work, "seismicprocessing", "implayers.txt")
    time.sleep(0.5)
    display.focus(table)
    display.click(table, LAYER_COLUMN_X[1], LAYER_ROW_Y0, repeat=2)
    time.sleep(0.6)  # the editor opens
    display.type_text("2500")
    display.key("Tab")
    time.sleep(0.6)  # the next editor opens on the density
    display.type_text("2222")
    display.key("shift+Tab")  # back to the Vp of the same row
    time.sleep(0.6)
    display.key("shift+Tab")  # from the Vp of the first row: the same cell again
    time.sleep(0.6)
    display.type_text("2600")
    display.key("Return")
    time.sleep(0.5)
    rows = read_lines(layers_path)
    check(rows[0] == "1\t2600.00\t2222.00", "after Tab and Shift+Tab the first row reads %r" % rows[0])

    display.click(table, LAYER_COLUMN_X[2], LAYER_ROW_Y0 + LAYER_ROW_HEIGHT, repeat=2)
    time.sleep(0.6)
    display.type_text("2400")
    display.focus(main)  # the table window loses the keyboard
    time.sleep(0.6)
    rows = read_lines(layers_path)
    check(rows[1] == "2\t2800.00\t2400.00", "after the focus left the second row reads %r" % rows[1])
    check(display.title(main) == TITLE_STALE, "title %r" % display.title(main))


def read_bmp_header(path):
    with open(path, "rb") as f:
        header = f.read(54)
    check(len(header) == 54 and header[:2] == b"BM", "not a bitmap file")
    size, offset, info, width, height, planes, bits, compression = struct.unpack_from("<I4xIIiiHHI", header, 2)
    return size, offset, info, width, height, planes, bits, compression


def case_snapshot(args, display, root):
    work = prepare_workdir(root, args)
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    time.sleep(1.0)
    display.focus(main)
    display.key("alt+f")
    display.key("Return")
    dialog = display.find_window("Select Output Bmp File", timeout=15, process=viewer.process)
    display.focus(dialog)
    display.key("Return")
    path = os.path.join(work, "savedincrements", "increment.bmp")
    deadline = time.time() + 15
    while not os.path.isfile(path) and time.time() < deadline:
        time.sleep(0.2)
    check(os.path.isfile(path), "no savedincrements/increment.bmp")
    time.sleep(0.5)
    size, offset, info, width, height, planes, bits, compression = read_bmp_header(path)
    _, _, window_width, window_height = display.geometry(main)
    check((offset, info, planes, bits, compression) == (54, 40, 1, 32, 0), "unexpected bitmap header")
    check(width == window_width, "bitmap width %d, client width %d" % (width, window_width))
    check(window_height - 60 < height < window_height, "bitmap height %d in a window %d high" %
          (height, window_height))
    check(size == 54 + width * height * 4 == os.path.getsize(path), "file size does not match")


def param_line(work, key):
    for line in read_lines(os.path.join(work, "seismicprocessing", "seisparams.txt")):
        if line.startswith(key + " = "):
            return line
    return ""


def case_parameters_dialog(args, display, root):
    """The parameters dialog through the keyboard: a dx of 0 is refused with a box and the dialog
    stays open; 20 is accepted and written."""
    work = prepare_workdir(root, args)
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    time.sleep(0.5)
    display.focus(main)
    display.key("F10", "Right", "Right", "Down", "Down", "Down", "Return")
    dialog = display.find_window("Seismic Processing Parameters", timeout=10, process=viewer.process)
    time.sleep(0.5)
    display.key("ctrl+a")
    display.type_text("0")
    display.key("Return")
    time.sleep(0.8)
    boxes = display.xdotool("search", "--onlyvisible", "--name", "Seismic Processing Parameters").split()
    check(len(boxes) == 2, "a dx of 0 was not refused with a box (%d windows)" % len(boxes))
    check(param_line(work, "DX") == "DX = 30.00", "the refused value reached the file")
    display.key("Return")  # closes the box; the dialog is still open
    time.sleep(0.5)
    check(dialog in display.visible_windows(), "the dialog closed on a refused value")
    display.focus(dialog)
    display.key("ctrl+a")
    display.type_text("20")
    display.key("Return")
    time.sleep(1.0)
    check(dialog not in display.visible_windows(), "OK did not close the dialog")
    check(param_line(work, "DX") == "DX = 20.00", "the file holds %r" % param_line(work, "DX"))
    check(display.title(main) == TITLE_STALE, "title after OK is %r" % display.title(main))


LAPTOP_SCREEN = (1366, 768)
TITLE_BAR = 30  # what a window manager's title bar takes above a window


def case_dialogs_fit_laptop(args, display, root):
    """On a 1366 x 768 screen every dialog opens whole on screen with room for a title bar, so its
    buttons lie on screen: the parameters, display, load and Save Figure dialogs, and the well-log
    window."""
    work = prepare_workdir(root, args)
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    time.sleep(0.5)
    dialogs = [
        ("Seismic Processing Parameters", ("F10", "Right", "Right", "Down", "Down", "Down", "Return")),
        ("Colour Map, SEGY and DEM Overlay", ("F10", "Right", "Right") + ("Down",) * 7 + ("Return",)),
        ("Select a tessikdesktop Model", ("F10", "Right", "Right", "Down", "Return")),
        ("Save Figure", ("ctrl+s",)),
    ]
    width, height = LAPTOP_SCREEN
    for title, keys in dialogs:
        display.focus(main)
        display.key(*keys)
        dialog = display.find_window(title, timeout=15, process=viewer.process)
        time.sleep(1.0)
        x, y, w, h = display.geometry(dialog)
        check(h + TITLE_BAR <= height and w <= width, "%s is %d x %d, more than the screen holds" % (title, w, h))
        check(x >= 0 and y >= TITLE_BAR // 2 and x + w <= width and y + h <= height,
              "%s lies at %d,%d %d x %d, not all on the screen" % (title, x, y, w, h))
        display.focus(dialog)
        display.key("Escape")
        time.sleep(0.8)
        check(dialog not in display.visible_windows(), "Escape did not close %s" % title)
    # The well-log window from the plot's context menu, its readout at the bottom on screen too.
    _, _, main_width, main_height = display.geometry(main)
    display.click(main, main_width // 2 + 150, main_height // 3, button=3)
    time.sleep(0.5)
    display.key(*(["Down"] * 10), "Return")  # "View Single Trace Well Log Strip..."
    strip = display.find_window("^Well Log & Amplitude View", timeout=15, process=viewer.process)
    time.sleep(1.0)
    x, y, w, h = display.geometry(strip)
    check(x >= 0 and y >= TITLE_BAR // 2 and x + w <= width and y + h <= height,
          "the well-log window lies at %d,%d %d x %d, not all on the screen" % (x, y, w, h))
    check(h >= 300, "the well-log window is only %d high" % h)
    display.screenshot(os.path.join(args.artifacts, "laptop-well-log.png"))
    check(viewer.process.poll() is None, "the viewer ended")


def case_shrunk_window(args, display, root):
    """A main window shrunk to 250 x 200 lays out its menu bar, plot and status bar without a
    toolkit warning, and grows back."""
    work = prepare_workdir(root, args)
    viewer = Viewer(args.viewer, work, display)
    main = display.find_window(TITLE_BASE, process=viewer.process)
    time.sleep(0.5)
    for size in ((250, 200), (1000, 700)):
        display.xdotool("windowsize", main, str(size[0]), str(size[1]))
        time.sleep(1.0)
    check(viewer.process.poll() is None, "the viewer ended")
    warnings = [line for line in viewer.stderr_text().splitlines() if "CRITICAL" in line or "WARNING" in line]
    check(not warnings, "toolkit warnings: %s" % warnings)


CASES = {
    "dialogs_fit_laptop": case_dialogs_fit_laptop,
    "shrunk_window": case_shrunk_window,
    "parameters_dialog": case_parameters_dialog,
    "startup": case_startup,
    "second_instance": case_second_instance,
    "missing_params": case_missing_params,
    "pipeline": case_pipeline,
    "snapshot": case_snapshot,
    "no_display": case_no_display,
    "close_during_run": case_close_during_run,
    "layer_table_keys": case_layer_table_keys,
    "quick_guide": case_quick_guide,
    "program": case_program,
}

# Layer table geometry in window pixels: column centres and the first row's centre.
LAYER_COLUMN_X = (70, 210, 350)
LAYER_ROW_Y0 = 36
LAYER_ROW_HEIGHT = 24


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--rastermodel", default="")
    parser.add_argument("--depthmig", default="")
    parser.add_argument("--psfimage", default="")
    parser.add_argument("--examples", required=True, help="folder of the generated example models")
    parser.add_argument("--params", required=True)
    parser.add_argument("--guide", default="", help="the built SeismicProcessing.pdf")
    parser.add_argument("--program", default="", help="test program for the program case")
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--run-timeout", type=float, default=240.0)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import", "identify"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            return SKIP
    root = tempfile.mkdtemp(prefix="tessik-gui-%s-" % args.case)
    display = None
    try:
        display = Display(root, "%dx%dx24" % LAPTOP_SCREEN if args.case == "dialogs_fit_laptop" else "1280x1024x24")
        CASES[args.case](args, display, root)
        print("passed: %s" % args.case)
        return 0
    except (Failure, subprocess.TimeoutExpired) as error:
        print("FAILED: %s: %s" % (args.case, error))
        for name in ("viewer.err", "viewer.out", "seismicprocessing/rastermodel.log",
                     "seismicprocessing/depthmig.log"):
            path = os.path.join(root, "work", name)
            if os.path.isfile(path):
                with open(path) as f:
                    text = f.read().strip()
                if text:
                    print("--- %s ---\n%s" % (name, text[-3000:]))
        if display is not None:
            try:
                display.screenshot(os.path.join(args.artifacts, "failed-%s.png" % args.case))
            except Exception:
                pass
        return 1
    finally:
        for viewer in RUNNING_VIEWERS:
            viewer.stop()
        if display is not None:
            display.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
