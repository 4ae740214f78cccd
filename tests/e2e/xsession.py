# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X display for driving the real program the way a person does.

Starts Xvfb on a display number it picks itself, a small window manager
(openbox) so that closing a window sends the close request a desktop sends,
and the program in a working folder. Input goes through xdotool, windows are
found by process id, screenshots are taken with ImageMagick's import. Every
process started here is stopped when the session ends, whatever happened.
"""

import os
import shutil
import signal
import subprocess
import time

TOOLS = ["Xvfb", "openbox", "xdotool", "wmctrl", "xwininfo", "import"]

RED = (255, 0, 0)
LIME = (0, 255, 0)


class E2EFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise E2EFailure(message)


def wait_for(what, probe, timeout=10.0, interval=0.05):
    """Polls probe() until it returns something truthy; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise E2EFailure("timed out waiting for " + what)
        time.sleep(interval)


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


class Screenshot:
    """The whole screen as 8-bit RGB, read from a binary PPM."""

    def __init__(self, data):
        magic, size, maxval, pixels = data.split(b"\n", 3)
        check(magic == b"P6" and maxval == b"255", "unexpected screenshot format")
        self.width, self.height = map(int, size.split())
        self.pixels = pixels

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def find_first(self, color, left, top, width, height):
        """Top-most, then left-most pixel of color inside the rectangle."""
        row_bytes = bytes(color)
        for y in range(max(top, 0), min(top + height, self.height)):
            start = (y * self.width + max(left, 0)) * 3
            end = (y * self.width + min(left + width, self.width)) * 3
            row = self.pixels[start:end]
            offset = row.find(row_bytes)
            while offset >= 0 and offset % 3 != 0:
                offset = row.find(row_bytes, offset + 1)
            if offset >= 0:
                return (max(left, 0) + offset // 3, y)
        return None


class Session:
    """Xvfb + openbox + the program under test, all stopped by close()."""

    def __init__(self, scratch, width=1024, height=768):
        self.scratch = scratch
        self.processes = []
        self.app = None
        self.env = dict(os.environ)
        # The real X11 platform at scale 1, whatever the calling test run uses.
        for name in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                     "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
                     "WAYLAND_DISPLAY", "XAUTHORITY"):
            self.env.pop(name, None)
        # Keep the desktop's own settings (openbox key bindings, Qt settings) out.
        home = os.path.join(scratch, "home")
        runtime = os.path.join(scratch, "runtime")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        os.chmod(runtime, 0o700)
        self.env["XDG_CONFIG_HOME"] = os.path.join(home, "config")
        self.env["XDG_CACHE_HOME"] = os.path.join(home, "cache")
        self.env["XDG_RUNTIME_DIR"] = runtime
        try:
            self._start_display(width, height)
            self._start_window_manager()
        except BaseException:
            self.close()
            raise

    # --- processes ---------------------------------------------------------

    def _spawn(self, args, **kwargs):
        log = open(os.path.join(self.scratch, os.path.basename(args[0]) + ".log"), "ab")
        process = subprocess.Popen(args, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, **kwargs)
        log.close()
        self.processes.append(process)
        return process

    def _start_display(self, width, height):
        read_end, write_end = os.pipe()
        try:
            self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                         "%dx%dx24" % (width, height), "-nolisten", "tcp", "-noreset"],
                        pass_fds=(write_end,))
        finally:
            os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        check(number.isdigit(), "Xvfb did not report a display number")
        self.env["DISPLAY"] = ":" + number.decode()

    def _start_window_manager(self):
        self._spawn(["openbox", "--sm-disable"])
        wait_for("the window manager", lambda: self.run_ok(["wmctrl", "-m"]))

    def start_app(self, program, workdir, arguments=()):
        check(self.app is None or self.app.poll() is not None, "the program is already running")
        self.app = self._spawn([program] + list(arguments), cwd=workdir)
        return self.app

    def wait_app_exit(self, timeout=10.0):
        wait_for("the program to end", lambda: self.app.poll() is not None, timeout)
        return self.app.returncode

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # --- X tools -----------------------------------------------------------

    def run(self, args):
        return subprocess.run(args, env=self.env, capture_output=True, timeout=20)

    def run_ok(self, args):
        return self.run(args).returncode == 0

    def output(self, args):
        result = self.run(args)
        check(result.returncode == 0,
              "%s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace")))
        return result.stdout.decode()

    def xdotool(self, *args):
        self.output(["xdotool"] + [str(a) for a in args])

    def app_windows(self):
        """Visible top-level windows of the program, by window id."""
        result = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid)])
        return [int(line) for line in result.stdout.decode().split()]

    def window_name(self, window):
        result = self.run(["xdotool", "getwindowname", str(window)])
        return result.stdout.decode("utf-8", errors="replace").rstrip("\n")

    def window_named(self, name, timeout=10.0):
        def probe():
            for window in self.app_windows():
                if self.window_name(window) == name:
                    return window
            return None
        return wait_for("a window named %r" % name, probe, timeout)

    def window_gone(self, window, timeout=10.0):
        wait_for("window %d to close" % window, lambda: window not in self.app_windows(),
                 timeout)

    def geometry(self, window):
        """Client area on the screen: left, top, width, height."""
        values = {}
        for line in self.output(["xwininfo", "-id", str(window)]).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)

    def popup_after(self, before, action, timeout=5.0):
        """Runs action() and waits for a new window of the program (a menu or a
        dialog) to show; returns its id."""
        action()

        def probe():
            new = [w for w in self.app_windows() if w not in before]
            return new[0] if new else None
        return wait_for("a new window of the program", probe, timeout)

    def screenshot(self, path=None):
        result = self.run(["import", "-window", "root", "-depth", "8", "ppm:-"])
        check(result.returncode == 0, "import failed: " + result.stderr.decode(errors="replace"))
        if path:
            with open(path, "wb") as out:
                out.write(result.stdout)
        return Screenshot(result.stdout)

    def save_window_png(self, window, path):
        self.output(["import", "-frame", "-window", str(window), path])

    def save_area_png(self, path, left, top, width, height):
        """A part of the screen: a window with a menu open over it."""
        self.output(["import", "-window", "root", "-crop",
                     "%dx%d+%d+%d" % (width, height, left, top), "+repage", path])


def scratch_folder(path):
    """An empty folder at path (removed and made again)."""
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def install_sigterm_handler():
    """Turns the test runner's SIGTERM (on timeout) into an exception, so the
    session's cleanup still stops Xvfb and the program."""
    def handler(signum, frame):
        raise E2EFailure("stopped by signal %d" % signum)
    signal.signal(signal.SIGTERM, handler)
