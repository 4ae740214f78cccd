#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end runs of the built program in a real X session, as a person uses it.

Each scenario starts its own Xvfb and openbox (see xsession.py), runs vantrel in
a working folder, types, points, clicks and uses the menus with xdotool, closes
the window through the window manager, and then checks the files written and
the pixels on the screen.

  trace     new picture: answer the reference-lines question, trace two lines
            with clicks and the picture menu, Save from the menu, close; check
            image.csv byte for byte.
  reload    a second run in the trace folder: the table is read back and drawn
            (red guides every 10 px, the current line in lime); Alt+F4 writes
            the same file again.
  japanese  jp.txt present: the captions are Japanese and drawn with real glyphs.
  mirror    trace the sample chart's half bell, Safety, Horizontal, dismiss the
            message: H_image.csv holds the mirrored figure and the program ends.
  named     started in one folder with a picture of another folder named on the
            command line (--format: png or bmp): the caption names it, two
            clicks, close; check chart.csv byte for byte beside the picture and
            nothing written where the program started.
  choose    started as the desktop entry starts it (--choose, no file) in a
            folder with no picture: the Open dialog comes up, a path is typed
            into it, the window grows to show the wide picture whole, one click,
            close; check the table byte for byte. A second run is cancelled
            in the dialog: exit code 0, nothing written.
  zoom      Ctrl + wheel zooms in about the pointer (the guide under it stays
            under it, two screen pixels wide) and out again; clicks at 200% and
            at 67% record the picture pixels under the pointer; a fourth click
            is taken back with Ctrl+Z; close; check image.csv byte for byte.
  axes      set two reference points per axis from the picture menu, trace two
            points, export the values: image.axes and image-values.csv byte for
            byte.
  recover   a picture named on the command line, two clicks, the program killed
            with SIGKILL once both are in the journal; started again, Enter at
            the recovery question brings them back: saved from the menu,
            chart.csv holds them byte for byte, and no journal is left.
"""

import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import zlib

# Leave no bytecode cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from xsession import (LIME, RED, E2EFailure, Screenshot, Session, check,  # noqa: E402
                      install_sigterm_handler, missing_tools, scratch_folder, wait_for)

# Client layout of the main window: the command panel is the right-most 97
# pixels; control positions inside it are fixed.
PANEL_WIDTH = 97
SAVE_BUTTON = (14, 28, 67, 21)
LINE_ALWAYS_ON = (8 + 8, 136 + 14, 14, 16)  # the "On " item's round indicator
SAFETY_BUTTON = (8 + 8, 296 + 16, 65, 17)
HORIZONTAL_BUTTON = (8 + 8, 296 + 36, 65, 17)


# --- pictures and table files ------------------------------------------------

def write_white_bmp(path, width, height):
    stride = (width * 3 + 3) // 4 * 4
    header = b"BM" + struct.pack("<IHHI", 54 + stride * height, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height,
                       2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + b"\xff" * (stride * height))


def write_white_png(path, width, height):
    """An 8-bit RGB PNG, unfiltered rows, all white."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\x00" + b"\xff" * (width * 3) for _ in range(height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" +
                  chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


WHITE_PICTURE_WRITERS = {"bmp": write_white_bmp, "png": write_white_png}


def read_bmp24(path):
    """(width, height, pixel(x, y) -> (r, g, b)) of an uncompressed 24-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    check(bits == 24 and height > 0, "the sample picture is not a bottom-up 24-bit BMP")
    stride = (width * 3 + 3) // 4 * 4

    def pixel(x, y):
        i = offset + (height - 1 - y) * stride + x * 3
        b, g, r = data[i:i + 3]
        return (r, g, b)
    return width, height, pixel


def table_bytes(rows):
    """A table file: every cell followed by a comma, lines ending in CR LF."""
    return b"".join(("".join(cell + "," for cell in row) + "\r\n").encode() for row in rows)


def header_row(column_count):
    return [""] + [str((c - 1) * 10) for c in range(1, column_count)]


def line_row(label, column_count, heights):
    """Row `label` with heights {column: height}; other cells empty."""
    return [str(label)] + [str(heights[c]) if c in heights else ""
                           for c in range(1, column_count)]


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def file_equals(path, expected):
    return os.path.isfile(path) and read_file(path) == expected


def show_difference(path, expected):
    actual = read_file(path) if os.path.isfile(path) else b"<missing>"
    return "%s differs\n--- expected\n%s\n--- actual\n%s" % (
        path, expected.decode(errors="replace"), actual.decode(errors="replace"))


# --- the window -----------------------------------------------------------------

class Window:
    """The program's main window on the screen and the picture inside it."""

    def __init__(self, session, window_id):
        self.session = session
        self.id = window_id
        self.client = session.geometry(window_id)
        self.origin = None
        self.menu_spot = 0

    def find_picture(self, ready=lambda shot, origin: True, timeout=10.0):
        """Waits until the picture is drawn and ready(shot, origin) holds; the
        picture's top-left pixel is the top-most, left-most red pixel of the
        client area (the guide at x 0 starts at the top row)."""
        left, top, width, height = self.client

        def probe():
            shot = self.session.screenshot()
            origin = shot.find_first(RED, left, top, width - PANEL_WIDTH, height)
            if origin and ready(shot, origin):
                return shot, origin
            return None
        shot, self.origin = wait_for("the picture to be drawn", probe, timeout)
        return shot

    def picture_pixel(self, shot, x, y):
        return shot.pixel(self.origin[0] + x, self.origin[1] + y)

    # Pointer move and click go in one xdotool call, so the X server gets
    # them in that order.
    def click_picture(self, x, y, button=1):
        self.session.xdotool("mousemove", self.origin[0] + x, self.origin[1] + y,
                             "click", button)

    def panel_top(self):
        """The command panel's top, level with the picture area's, below the
        menu bar: the picture's top-left pixel lies inside the area's frame,
        as far from its top as from the client area's left edge."""
        left = self.client[0]
        return self.origin[1] - (self.origin[0] - left)

    def click_panel(self, control):
        left, _, width, _ = self.client
        x, y, w, h = control
        self.session.xdotool("mousemove", left + width - PANEL_WIDTH + x + w // 2,
                             self.panel_top() + y + h // 2, "click", 1)

    def picture_menu(self, key):
        """Right click on the picture, then the item's access key. Successive
        right clicks land 20 pixels apart: two at one spot in quick succession
        make a double click, which opens no menu."""
        self.menu_spot = (self.menu_spot + 20) % 100
        at = (150 + self.menu_spot, 150)
        session = self.session
        before = session.app_windows()
        menu = session.popup_after(before, lambda: self.click_picture(*at, button=3))
        session.xdotool("key", key)
        session.window_gone(menu, timeout=5.0)

    def picture_menu_at(self, x, y, key):
        """Right click on picture pixel (x, y), then the item's access key."""
        session = self.session
        before = session.app_windows()
        menu = session.popup_after(before, lambda: self.click_picture(x, y, button=3))
        session.xdotool("key", key)
        session.window_gone(menu, timeout=5.0)

    def close_by_window_manager(self):
        self.session.output(["wmctrl", "-i", "-c", hex(self.id)])

    def close_by_alt_f4(self):
        # The window manager takes Alt+F4. On a loaded machine a press can be
        # lost (seen once in CI: the window active, the program idle, never
        # closed), so press again while the program runs and shows nothing but
        # this window; a question it asks shows as a second window and stops it.
        session = self.session
        for _ in range(3):
            session.activate(self.id)
            session.xdotool("key", "alt+F4")
            try:
                wait_for("the window to close",
                         lambda: session.app.poll() is not None
                         or session.app_windows() != [self.id], 5.0)
                return
            except E2EFailure:
                pass


def answer_input_box(session, caption, keys):
    """Waits for the input box with this caption, types into it and closes it."""
    box = session.window_named(caption)
    session.activate(box)
    for kind, text in keys:
        if kind == "type":
            session.xdotool("type", "--delay", 30, text)
        else:
            session.xdotool("key", text)
    session.window_gone(box)


def main_window(session, title="Vantrel"):
    """The main window once it shows (its message and error boxes share its
    title, but not its size)."""
    def probe():
        for window in session.app_windows():
            if session.window_name(window) == title:
                _, _, width, height = session.geometry(window)
                if width >= 600 and height >= 400:
                    return window
        return None
    window_id = wait_for("the main window", probe)
    session.activate(window_id)
    return Window(session, window_id)


def finish(session, timeout=10.0):
    code = session.wait_app_exit(timeout)
    check(code == 0, "vantrel ended with exit code %d" % code)


# --- scenarios -----------------------------------------------------------------

TRACE_WIDTH, TRACE_HEIGHT = 300, 200
TRACE_COLUMNS = TRACE_WIDTH // 10 + 2  # 32

# (x, y) clicked -> (column, height): the column nearest to x (ties to the
# column whose x is a multiple of 20), the height counted up from the bottom.
LINE4_CLICKS = [
    ((25, 60), (3, 140)),    # 2.5 columns: tie, goes to x 20
    ((31, 70), (4, 130)),
    ((35, 80), (5, 120)),    # 3.5 columns: tie, goes to x 40
    ((150, 199), (16, 1)),   # bottom pixel row
    ((204, 0), (21, 200)),   # top pixel row
    ((296, 100), (31, 100)),  # rounds up to the last column, x 300
]
LINE5_CLICKS = [
    ((101, 150), (11, 50)),   # replaced by the next click in the same column
    ((100, 100), (11, 100)),
    ((112, 120), (12, 80)),
    ((118, 130), (13, 70)),
]


def reference_rows():
    # Answer 100 on a 200-high picture: lines at heights 1, 101 and 201.
    return [line_row(r, TRACE_COLUMNS, {c: (r - 1) * 100 + 1 for c in range(1, TRACE_COLUMNS)})
            for r in (1, 2, 3)]


def heights_of(clicks):
    return dict(cell for _, cell in clicks)


def start_without_reference_lines(args, session, work):
    """Starts the program in `work` on its new picture, declines the reference
    lines and returns the main window with its picture found."""
    session.start_app(args.vantrel, work)
    answer_input_box(session, "Holizonal Lines", [("key", "Return")])  # no reference lines
    window = main_window(session)
    window.find_picture()
    return window


def scenario_trace(args, session):
    work = scratch_folder(args.work)
    write_white_bmp(os.path.join(work, "image.bmp"), TRACE_WIDTH, TRACE_HEIGHT)
    session.start_app(args.vantrel, work)

    answer_input_box(session, "Holizonal Lines", [("type", "100"), ("key", "Return")])
    window = main_window(session)
    window.find_picture(lambda shot, o: shot.pixel(o[0] + 5, o[1] + 99) == RED)

    for _ in range(3):  # lines 1 to 3 hold the reference lines
        window.picture_menu("n")
    for (x, y), _ in LINE4_CLICKS:
        window.click_picture(x, y)
    window.picture_menu("s")

    csv = os.path.join(work, "image.csv")
    saved = table_bytes([header_row(TRACE_COLUMNS)] + reference_rows() +
                        [line_row(4, TRACE_COLUMNS, heights_of(LINE4_CLICKS))])
    try:
        wait_for("Save to write image.csv", lambda: file_equals(csv, saved), timeout=5.0)
    except E2EFailure:
        raise E2EFailure(show_difference(csv, saved))

    window.picture_menu("n")
    for (x, y), _ in LINE5_CLICKS:
        window.click_picture(x, y)
    window.close_by_window_manager()
    finish(session)

    closed = saved + table_bytes([line_row(5, TRACE_COLUMNS, heights_of(LINE5_CLICKS))])
    check(file_equals(csv, closed), show_difference(csv, closed))


def scenario_reload(args, session):
    work = args.work
    csv = os.path.join(work, "image.csv")
    check(os.path.isfile(csv), "the trace run left no image.csv in " + work)
    before = read_file(csv)
    session.start_app(args.vantrel, work)

    window = main_window(session)
    check(session.app_windows() == [window.id],
          "another window besides the main one: a question or an error box")
    # The current line (5, the last row read) is drawn last, in lime.
    shot = window.find_picture(lambda s, o: s.pixel(o[0] + 110, o[1] + 120) == LIME)
    px = lambda x, y: window.picture_pixel(shot, x, y)  # noqa: E731

    for x in range(0, TRACE_WIDTH, 10):
        red = sum(px(x, y) == RED for y in range(TRACE_HEIGHT))
        check(red >= TRACE_HEIGHT - 4, "guide at x %d: only %d red pixels" % (x, red))
        between = sum(px(x + 5, y) == RED for y in range(TRACE_HEIGHT))
        check(between <= 8, "x %d, between guides: %d red pixels" % (x + 5, between))
    check(px(TRACE_WIDTH, 50) != RED, "something red right of the 300-pixel picture")

    # Reference lines at heights 1 and 101 (201 lies above the picture).
    for x in (3, 157, 299):
        check(px(x, 199) == RED and px(x, 99) == RED, "reference lines missing at x %d" % x)
    # Line 4 read back: (20, 140) - (30, 130) - (40, 120), drawn red.
    for x, y in ((23, 63), (27, 67), (35, 75)):
        check(px(x, y) == RED, "line 4 not drawn at (%d, %d): %s" % (x, y, px(x, y)))
    # Line 5: (100, 100) - (110, 120) - (120, 130) in lime, one pixel per column.
    for x in range(100, 120):
        top, bottom = (100, 120) if x < 110 else (120, 130)
        check(any(px(x, y) == LIME for y in range(top, bottom + 1)),
              "current line not lime at x %d" % x)
    lime = sum(px(x, y) == LIME for x in range(TRACE_WIDTH) for y in range(TRACE_HEIGHT))
    check(lime <= 40, "%d lime pixels: more than the current line" % lime)

    window.close_by_alt_f4()
    finish(session)
    check(read_file(csv) == before, show_difference(csv, before))


def ink_mask(shot_or_image, left, top, width, height):
    """Dark pixels of a rectangle, as a set of (x, y) relative to the ink's
    bounding box, plus the box size."""
    ink = [(x, y) for y in range(height) for x in range(width)
           if sum(shot_or_image.pixel(left + x, top + y) or (255, 255, 255)) < 3 * 128]
    if not ink:
        return set(), (0, 0)
    x0 = min(x for x, _ in ink)
    y0 = min(y for _, y in ink)
    x1 = max(x for x, _ in ink)
    y1 = max(y for _, y in ink)
    return {(x - x0, y - y0) for x, y in ink}, (x1 - x0 + 1, y1 - y0 + 1)


def glyph_agreement(shown, reference):
    """Best overlap (intersection over union) of two ink masks within one
    pixel of shift."""
    best = 0.0
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            moved = {(x + dx, y + dy) for x, y in reference}
            union = len(shown | moved)
            if union:
                best = max(best, len(shown & moved) / union)
    return best


def rendered_masks(args, session, text):
    """Ink masks of the text as the window's caption font draws it, black on
    white, starting at each quarter pixel (a centred caption may start between
    two pixels)."""
    out = os.path.join(args.work, "reference.ppm")
    masks = []
    for offset in ("0", "0.25", "0.5", "0.75"):
        result = subprocess.run([args.render_text, text, out, offset], env=session.env,
                                capture_output=True, timeout=30)
        check(result.returncode == 0,
              "render_text failed: " + result.stderr.decode(errors="replace"))
        image = Screenshot(read_file(out))
        masks.append(ink_mask(image, 0, 0, image.width, image.height)[0])
    return masks


def best_agreement(shown, text_masks):
    return max(glyph_agreement(shown, mask) for mask in text_masks)


def scenario_japanese(args, session):
    work = scratch_folder(args.work)
    write_white_bmp(os.path.join(work, "image.bmp"), TRACE_WIDTH, TRACE_HEIGHT)
    open(os.path.join(work, "jp.txt"), "wb").close()
    session.start_app(args.vantrel, work)

    # The question comes in Japanese; Escape cancels it.
    answer_input_box(session, "横線", [("key", "Escape")])
    window = main_window(session)
    shot = window.find_picture()

    # The Save button's caption, inside the button's frame, against renderings
    # of 保存 (it must match) and of the English caption (it must not: this
    # keeps the comparison honest). Tofu boxes or a Latin-1 misreading of the
    # UTF-8 text match neither.
    left, _, width, _ = window.client
    x, y, w, h = SAVE_BUTTON
    shown, _ = ink_mask(shot, left + width - PANEL_WIDTH + x + 3, window.panel_top() + y + 3, w - 6,
                        h - 6)
    check(shown, "the Save button shows no caption at all")
    japanese = best_agreement(shown, rendered_masks(args, session, "保存"))
    english = best_agreement(shown, rendered_masks(args, session, "Save"))
    check(japanese >= 0.8 and english < 0.5,
          "Save button caption: agreement %.2f with 保存, %.2f with Save" % (japanese, english))

    window.close_by_window_manager()
    finish(session)


def bell_points(sample, last_x):
    """Where a person clicks on the sample's blue half bell: the top pixel of
    the curve at every guide from x 0 to last_x."""
    width, height, pixel = read_bmp24(sample)
    points = []
    for x in range(0, last_x + 1, 10):
        ys = [y for y in range(height) if pixel(x, y) == (0x00, 0x30, 0xC0)]
        check(ys, "no blue curve at x %d of the sample picture" % x)
        points.append((x, ys[0]))
    return width, height, points


def scenario_mirror(args, session):
    work = scratch_folder(args.work)
    shutil.copyfile(args.sample, os.path.join(work, "image.bmp"))
    width, height, points = bell_points(args.sample, 300)
    columns = width // 10 + 2
    window = start_without_reference_lines(args, session, work)
    window.click_panel(LINE_ALWAYS_ON)
    for x, y in points:
        window.click_picture(x, y)
    # With "Line always" on, each click redraws: the traced half bell in lime.
    last_x, last_y = points[-1]
    prev_x, prev_y = points[-2]
    mid = ((last_x + prev_x) // 2, (last_y + prev_y) // 2)
    window.find_picture(lambda s, o: any(s.pixel(o[0] + mid[0], o[1] + mid[1] + d) == LIME
                                         for d in (-1, 0, 1)))
    session.xdotool("mousemove", 0, 0)  # no cross-hair in the picture
    session.save_window_png(window.id, os.path.join(work, "window.png"))
    # The menu bar's Line menu, opened by its key, for the README.
    before = session.app_windows()
    menu = session.popup_after(before, lambda: session.xdotool("key", "alt+l"))
    left, top, _, _ = window.client
    session.save_area_png(os.path.join(work, "menu-bar.png"), left, top, 400, 160)
    session.xdotool("key", "Escape")
    session.window_gone(menu)

    window.click_panel(SAFETY_BUTTON)
    before = session.app_windows()
    message = session.popup_after(before, lambda: window.click_panel(HORIZONTAL_BUTTON))
    session.activate(message)
    session.xdotool("key", "Return")
    finish(session)

    heights = {x // 10 + 1: height - y for x, y in points}
    empty_rows = [line_row(r, columns, {}) for r in (2, 3, 4)]
    traced = table_bytes([header_row(columns), line_row(1, columns, heights)] + empty_rows)
    csv = os.path.join(work, "image.csv")
    check(file_equals(csv, traced), show_difference(csv, traced))

    # Left-right about x 0: the old column 1 (x 0) becomes the middle column,
    # old column k + 1 lands on both sides of it, k columns away.
    mirrored_columns = 2 * columns - 1
    axis = columns - 1
    mirrored = {}
    for column, value in heights.items():
        mirrored[axis + column - 1] = value
        mirrored[axis - column + 1] = value
    mirrored_empty = [line_row(r, mirrored_columns, {}) for r in (2, 3, 4)]
    expected = table_bytes([header_row(mirrored_columns), line_row(1, mirrored_columns, mirrored)]
                           + mirrored_empty)
    output = os.path.join(work, "H_image.csv")
    check(file_equals(output, expected), show_difference(output, expected))


NAMED_CLICKS = [
    ((25, 60), (3, 140)),    # 2.5 columns: tie, goes to x 20
    ((150, 199), (16, 1)),   # bottom pixel row
]


def scenario_named(args, session):
    work = scratch_folder(args.work)
    start = os.path.join(work, "start")
    charts = os.path.join(work, "charts")
    os.makedirs(start)
    os.makedirs(charts)
    name = "chart." + args.format
    WHITE_PICTURE_WRITERS[args.format](os.path.join(charts, name), TRACE_WIDTH, TRACE_HEIGHT)
    session.start_app(args.vantrel, start, [os.path.join("..", "charts", name)])

    answer_input_box(session, "Holizonal Lines", [("key", "Return")])  # no reference lines
    window = main_window(session, name + " \u2014 Vantrel")
    window.find_picture()
    for (x, y), _ in NAMED_CLICKS:
        window.click_picture(x, y)
    window.close_by_window_manager()
    finish(session)

    csv = os.path.join(charts, "chart.csv")
    expected = table_bytes([header_row(TRACE_COLUMNS),
                            line_row(1, TRACE_COLUMNS, heights_of(NAMED_CLICKS))] +
                           [line_row(r, TRACE_COLUMNS, {}) for r in (2, 3, 4)])
    check(file_equals(csv, expected), show_difference(csv, expected))
    check(sorted(os.listdir(charts)) == sorted([name, "chart.csv"]),
          "files beside the picture: %s" % sorted(os.listdir(charts)))
    check(os.listdir(start) == [], "written where the program started: %s" % os.listdir(start))
CHOOSE_WIDTH, CHOOSE_HEIGHT = 760, 300  # wider than the window without a picture
CHOOSE_COLUMNS = CHOOSE_WIDTH // 10 + 2  # 78


def scenario_choose(args, session):
    work = scratch_folder(args.work)
    start = os.path.join(work, "start")
    charts = os.path.join(work, "charts")
    home = os.path.join(work, "home")
    for folder in (start, charts, home):
        os.makedirs(folder)
    # The dialog's first folder and the recent pictures are the home's.
    session.env["HOME"] = home
    session.env["XDG_CONFIG_HOME"] = os.path.join(home, "config")
    picture = os.path.join(charts, "chart.png")
    write_white_png(picture, CHOOSE_WIDTH, CHOOSE_HEIGHT)
    session.start_app(args.vantrel, start, ["--choose"])

    dialog = session.window_named("Open picture")
    session.activate(dialog)
    session.xdotool("type", "--delay", 20, picture)
    session.xdotool("key", "Return")
    session.window_gone(dialog)
    answer_input_box(session, "Holizonal Lines", [("key", "Return")])  # no reference lines
    window = main_window(session, "chart.png \u2014 Vantrel")
    _, _, client_width, _ = window.client
    check(client_width >= CHOOSE_WIDTH + PANEL_WIDTH,
          "the window is %d wide, too narrow for the %d-pixel picture" % (client_width,
                                                                          CHOOSE_WIDTH))
    # The whole picture shows: its guide at x 750 is on the screen.
    shot = window.find_picture()
    check(window.picture_pixel(shot, 750, 150) == RED, "the picture's right part is not shown")
    window.click_picture(100, 100)  # column 11, height 200
    window.close_by_window_manager()
    finish(session)

    csv = os.path.join(charts, "chart.csv")
    expected = table_bytes([header_row(CHOOSE_COLUMNS), line_row(1, CHOOSE_COLUMNS, {11: 200})] +
                           [line_row(r, CHOOSE_COLUMNS, {}) for r in (2, 3, 4)])
    check(file_equals(csv, expected), show_difference(csv, expected))
    check(os.listdir(start) == [], "written where the program started: %s" % os.listdir(start))

    # Cancelled: the program ends at once with exit code 0, writing nothing.
    before = sorted(os.listdir(charts))
    session.start_app(args.vantrel, start, ["--choose"])
    dialog = session.window_named("Open picture")
    session.activate(dialog)
    session.xdotool("key", "Escape")
    finish(session)
    check(sorted(os.listdir(charts)) == before, "written at a cancel: %s" % os.listdir(charts))
    check(os.listdir(start) == [], "written where the program started: %s" % os.listdir(start))


ZOOM_WIDTH, ZOOM_HEIGHT = 800, 600
ZOOM_COLUMNS = ZOOM_WIDTH // 10 + 2  # 82


def scenario_zoom(args, session):
    work = scratch_folder(args.work)
    write_white_bmp(os.path.join(work, "image.bmp"), ZOOM_WIDTH, ZOOM_HEIGHT)
    window = start_without_reference_lines(args, session, work)
    ox, oy = window.origin  # the picture's top-left pixel at 100%, not scrolled

    # Two notches in over the guide at x 150: 100% -> 150% -> 200%, the pixel
    # (150, 100) kept under the pointer (the picture is larger than the area
    # at both, so the scroll range allows it).
    px, py = ox + 150, oy + 100
    session.xdotool("mousemove", px, py, "keydown", "ctrl", "click", 4, "click", 4,
                    "keyup", "ctrl")

    def zoomed(shot):
        # At 200% the guide is two screen pixels wide: pixel 150 covers the
        # pointer's screen pixel and the next; 149 and 151 are white.
        return (shot.pixel(px, py) == RED and shot.pixel(px + 1, py) == RED
                and shot.pixel(px - 1, py) != RED and shot.pixel(px + 2, py) != RED)
    wait_for("the zoom to 200% about the pointer", lambda: zoomed(session.screenshot()))

    clicks = {}
    session.xdotool("click", 1)  # (150, 100): column 16, height 500
    clicks[16] = 500
    # 21 and 9 screen pixels further at 200%: picture pixel (160, 104).
    session.xdotool("mousemove", px + 21, py + 9, "click", 1)
    clicks[17] = 496

    # Three notches out: 200% -> 150% -> 100% -> 67%. The picture (534 by 400)
    # then fits, unscrolled, at its old place; screen pixel (60, 40) holds
    # picture pixel (90, 60).
    session.xdotool("keydown", "ctrl", "click", 5, "click", 5, "click", 5, "keyup", "ctrl")

    def reduced(shot):
        # Past the reduced picture's right edge, the area's background.
        return shot.pixel(ox + 600, oy + 100) not in (RED, (255, 255, 255))
    wait_for("the zoom out to 67%", lambda: reduced(session.screenshot()))
    session.xdotool("mousemove", ox + 60, oy + 40, "click", 1)
    clicks[10] = 540

    # A fourth click at 67%, on picture pixel (180, 120), taken back with
    # Ctrl+Z: its ring goes with the undo's redraw, and the saved table has no
    # height in column 19.
    def around_fourth(shot):
        return [shot.pixel(x, y) for x in range(ox + 112, ox + 129)
                for y in range(oy + 72, oy + 89)]
    before = around_fourth(session.screenshot())
    session.xdotool("mousemove", ox + 120, oy + 80, "click", 1)
    wait_for("the fourth click's ring", lambda: around_fourth(session.screenshot()) != before)
    session.xdotool("key", "ctrl+z")
    wait_for("the undo of the fourth click", lambda: around_fourth(session.screenshot()) == before)

    window.close_by_window_manager()
    finish(session)
    empty_rows = [line_row(r, ZOOM_COLUMNS, {}) for r in (2, 3, 4)]
    expected = table_bytes([header_row(ZOOM_COLUMNS), line_row(1, ZOOM_COLUMNS, clicks)]
                           + empty_rows)
    csv = os.path.join(work, "image.csv")
    check(file_equals(csv, expected), show_difference(csv, expected))


AXES_WIDTH, AXES_HEIGHT = 300, 200
AXES_COLUMNS = AXES_WIDTH // 10 + 2  # 32
# (menu key, picture pixel, typed value): X is 0 at x 20 and 65 at x 280,
# Y is 0 at height 20 and 40 at height 180; both 0.25 per pixel.
AXES_POINTS = [
    ("x", (20, 180), "0"),
    ("x", (280, 180), "6,5e1"),
    ("y", (24, 180), "0"),
    ("y", (24, 20), "40"),
]
AXES_FILE = (b"scale x linear\nscale y linear\n"
             b"x 20 20 0\nx 280 20 65\ny 24 20 0\ny 24 180 40\n")


def number_text(value):
    """The shortest text of a double, as the export writes it."""
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def scenario_axes(args, session):
    work = scratch_folder(args.work)
    write_white_bmp(os.path.join(work, "image.bmp"), AXES_WIDTH, AXES_HEIGHT)
    window = start_without_reference_lines(args, session, work)
    for key, (x, y), value in AXES_POINTS:
        window.picture_menu_at(x, y, key)
        answer_input_box(session, "%s axis value" % key.upper(),
                         [("type", value), ("key", "Return")])
    axes = os.path.join(work, "image.axes")
    try:
        wait_for("the points in image.axes", lambda: file_equals(axes, AXES_FILE), timeout=5.0)
    except E2EFailure:
        raise E2EFailure(show_difference(axes, AXES_FILE))

    window.click_picture(40, 100)  # height 100: Y 20
    window.click_picture(61, 50)   # column x 60, height 150: Y 32.5
    window.picture_menu_at(150, 120, "v")
    choice = session.window_named("Export values")
    session.activate(choice)
    session.xdotool("key", "Return")
    # The save dialog offers image-values.csv beside the picture.
    save = session.window_named("Save values as")
    session.activate(save)
    before = session.app_windows()
    message = session.popup_after(before, lambda: session.xdotool("key", "Return"))
    session.activate(message)
    session.xdotool("key", "Return")
    session.window_gone(message)

    header = "," + ",".join(number_text((c - 1) * 10 * 0.25 - 5)
                            for c in range(1, AXES_COLUMNS)) + "\r\n"
    line1 = "1" + "".join("," + {5: "20", 7: "32.5"}.get(c, "") for c in range(1, AXES_COLUMNS))
    empty = ["%d" % r + "," * (AXES_COLUMNS - 1) for r in (2, 3, 4)]
    expected = (header + "\r\n".join([line1] + empty) + "\r\n").encode()
    values = os.path.join(work, "image-values.csv")
    check(file_equals(values, expected), show_difference(values, expected))

    window.close_by_window_manager()
    finish(session)
    check(file_equals(axes, AXES_FILE), show_difference(axes, AXES_FILE))


def journal_records(path):
    """The whole records of a journal file (see model/journal.h), 0 when it
    is missing or its header is not whole."""
    try:
        data = read_file(path)
    except OSError:
        return 0
    if len(data) < 16 or data[:8] != b"VANTRELJ":
        return 0
    (name_length,) = struct.unpack_from("<I", data, 12)
    at = 16 + name_length + 4
    records = 0
    while at + 12 <= len(data):
        (length,) = struct.unpack_from("<Q", data, at)
        (crc,) = struct.unpack_from("<I", data, at + 8)
        payload = data[at + 12:at + 12 + length]
        if len(payload) != length or zlib.crc32(payload) & 0xFFFFFFFF != crc:
            break
        records += 1
        at += 12 + length
    return records


def question_box(session, title="Vantrel"):
    """A message box of the program (its title, smaller than the main window)."""
    def probe():
        for window in session.app_windows():
            if session.window_name(window) == title:
                _, _, width, height = session.geometry(window)
                if width < 600 or height < 400:
                    return window
        return None
    return wait_for("the question box", probe)


def scenario_recover(args, session):
    work = scratch_folder(args.work)
    session.env["XDG_STATE_HOME"] = os.path.join(work, "state")
    charts = os.path.join(work, "charts")
    os.makedirs(charts)
    write_white_png(os.path.join(charts, "chart.png"), TRACE_WIDTH, TRACE_HEIGHT)
    picture = os.path.join(charts, "chart.png")
    journal = os.path.join(charts, ".chart.csv.journal")
    title = "chart.png \u2014 Vantrel"

    session.start_app(args.vantrel, work, [picture])
    answer_input_box(session, "Holizonal Lines", [("key", "Return")])  # no reference lines
    window = main_window(session, title)
    window.find_picture()
    for (x, y), _ in NAMED_CLICKS:
        window.click_picture(x, y)
    wait_for("both clicks in the journal", lambda: journal_records(journal) == 2)
    session.app.send_signal(signal.SIGKILL)
    code = session.wait_app_exit()
    check(code == -signal.SIGKILL, "the program ended with %d, not by SIGKILL" % code)
    check(not os.path.exists(os.path.join(charts, "chart.csv")),
          "a table file was written before the kill")

    session.start_app(args.vantrel, work, [picture])
    box = question_box(session)
    session.activate(box)
    session.xdotool("key", "Return")
    session.window_gone(box)
    window = main_window(session, title)
    check(session.app_windows() == [window.id],
          "another window besides the main one after the question")
    window.find_picture()
    window.picture_menu("s")
    csv = os.path.join(charts, "chart.csv")
    expected = table_bytes([header_row(TRACE_COLUMNS),
                            line_row(1, TRACE_COLUMNS, heights_of(NAMED_CLICKS))] +
                           [line_row(r, TRACE_COLUMNS, {}) for r in (2, 3, 4)])
    try:
        wait_for("Save to write chart.csv", lambda: file_equals(csv, expected), timeout=5.0)
    except E2EFailure:
        raise E2EFailure(show_difference(csv, expected))
    check(not os.path.exists(journal), "the journal outlived the save")
    window.close_by_window_manager()
    finish(session)
    check(file_equals(csv, expected), show_difference(csv, expected))
    check(sorted(os.listdir(charts)) == ["chart.csv", "chart.png"],
          "files beside the picture: %s" % sorted(os.listdir(charts)))


def scenario_cut(args, session):
    """A picture cut short in a copy: the error box names the file and says
    why under its fixed message; the table-only window then writes nothing."""
    work = scratch_folder(args.work)
    picture = os.path.join(work, "chart.png")
    write_white_png(picture, TRACE_WIDTH, TRACE_HEIGHT)
    with open(picture, "rb") as whole:
        data = whole.read()
    with open(picture, "wb") as cut:
        cut.write(data[:len(data) // 2])
    session.start_app(args.vantrel, work, ["chart.png"])
    box = question_box(session)
    session.activate(box)
    session.save_window_png(box, os.path.join(work, "error-box.png"))
    session.xdotool("key", "Return")
    session.window_gone(box)
    window = main_window(session, "chart.png \u2014 Vantrel")
    window.close_by_window_manager()
    finish(session)
    check(sorted(os.listdir(work)) == ["chart.png", "error-box.png"],
          "files beside the picture: %s" % sorted(os.listdir(work)))


SCENARIOS = {
    "trace": scenario_trace,
    "cut": scenario_cut,
    "reload": scenario_reload,
    "japanese": scenario_japanese,
    "mirror": scenario_mirror,
    "named": scenario_named,
    "choose": scenario_choose,
    "zoom": scenario_zoom,
    "axes": scenario_axes,
    "recover": scenario_recover,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--vantrel", required=True, help="the built program")
    parser.add_argument("--work", required=True, help="working folder of the run")
    parser.add_argument("--logs", help="program and display logs (default: WORK.logs)")
    parser.add_argument("--sample", help="the sample chart (mirror)")
    parser.add_argument("--render-text", help="the reference text renderer (japanese)")
    parser.add_argument("--format", choices=sorted(WHITE_PICTURE_WRITERS), default="png",
                        help="the named picture's format (named)")
    args = parser.parse_args()
    args.vantrel = os.path.abspath(args.vantrel)
    args.work = os.path.abspath(args.work)

    missing = missing_tools()
    if missing:
        print("missing tools: %s (./scripts/setup.sh installs them)" % " ".join(missing))
        return 1
    install_sigterm_handler()
    logs = os.path.abspath(args.logs or args.work + ".logs")
    shutil.rmtree(logs, ignore_errors=True)
    os.makedirs(logs)
    session = None
    try:
        session = Session(logs)
        SCENARIOS[args.scenario](args, session)
    except E2EFailure as failure:
        if session is not None:
            try:
                session.screenshot(os.path.join(logs, "failure.ppm"))
            except Exception:  # the display may be gone already
                pass
        print("FAILED: %s\n(logs and a screenshot in %s)" % (failure, logs))
        return 1
    finally:
        if session is not None:
            session.close()
    print("passed: " + args.scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
