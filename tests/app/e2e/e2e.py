#!/usr/bin/python3
"""Raydrift end to end on a real X display, with real input through xdotool:
Capture > Start, a device picked in the pop-up, "Scroll in view" ticked,
Start; frames stream in; Ctrl+S stops; File > Save as... saves; tshark reads
the file; File > Open... opens it again; a second capture is quit with both
questions answered.

    e2e.py PROGRAM OUTPUT-DIR radio|tap|file|keys

The file mode starts Raydrift with files on its command line instead; the
keys mode opens a capture that way and drives the menus from the keyboard
and holds a scroll arrow.

With RAYDRIFT_SCALE=2 in the environment every mode runs with the windows
drawn at twice their size (as on a 192 dpi screen); the report's rectangles
are device pixels, where xdotool clicks, and a layout line says the scale.

Needs DISPLAY (a running X server with a window manager), xdotool, import
(ImageMagick) and tshark. The tap mode also needs root: it makes a TAP
interface with link type 803 and checks that the frames written into it come
out of the saved file unchanged. Screenshots go to OUTPUT-DIR, and so does
what Raydrift reports of its windows (report.txt): the script clicks where
the report says things are and waits for what it says happened."""

import os
import re
import shutil
import struct
import subprocess
import sys
import time

TIMEOUT = 30
# How often a wait looks again at what it waits for; it never sleeps for
# anything else.
POLL = 0.02


class Failure(Exception):
    pass


def run(*args, check=True):
    result = subprocess.run(args, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise Failure("%s: %s" % (" ".join(args), result.stderr.strip()))
    return result.stdout


def xdo(*args, check=True):
    return run("xdotool", *args, check=check)


def wait_for(what, predicate, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(POLL)


def rect(field):
    return tuple(int(v) for v in field.split())


def middle(r):
    return ((r[0] + r[2]) // 2, (r[1] + r[3]) // 2)


class Window:
    """What Raydrift last said of one of its windows."""

    def __init__(self, report, wid, title, frame):
        self.report = report
        self.id = wid
        self.title = title
        self.frame = frame
        self.shown = True
        self.views = {}
        self.texts = {}
        self.items = []
        self.alert = None
        self.active = False
        self.scale = 1.0
        # Where in the report it last laid out and went idle.
        self.laid_out = -1
        self.idle = -1

    def view(self, name=None, label=None):
        for view_name, (r, view_label, state) in self.views.items():
            if name in (None, view_name) and label in (None, view_label):
                return r, view_label, state
        return None

    def item(self, label):
        for item_label, r, state in self.items:
            if item_label == label:
                return r, state
        return None

    def find_x(self):
        """Its X window if the X server shows it. Windows are told apart by
        title; one just closed may still be on the screen under the same
        title (an alert after an alert), so an X window once found for
        another window is never this one's, and of the rest the newest is."""
        owners = self.report.x_owners
        newest = None
        for xid in visible(self.title):
            owner = owners.get(xid)
            if owner == self.id:
                return xid
            if owner is None and (newest is None or int(xid) > int(newest)):
                newest = xid
        if newest is not None:
            owners[newest] = self.id
        return newest

    def x_window(self):
        """Its X window, once the X server shows it under the title it last
        reported (the two may change the title in either order)."""
        def find():
            self.report.update()
            return self.find_x()
        return wait_for("window %s on the X server" % self.title, find)


class Report:
    """Raydrift's report channel (RAYDRIFT_UI_REPORT): which windows are
    shown, where their views and menu items are on the screen, and when each
    has handled and drawn what it was given. Lines are numbered as they
    come; a wait looks only at what came after the mark it is given."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = b""
        self.count = 0
        self.windows = {}
        # X window id -> the id of the window it was found for.
        self.x_owners = {}

    def mark(self):
        self.update()
        return self.count

    def update(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        self.offset += len(data)
        *lines, self.partial = (self.partial + data).split(b"\n")
        for line in lines:
            self.take(line.decode("utf-8").split("\t"))

    def take(self, fields):
        self.count += 1
        kind, wid = fields[0], int(fields[1])
        window = self.windows.get(wid)
        if kind == "shown":
            self.windows[wid] = Window(self, wid, fields[2], rect(fields[3]))
        elif window is None:
            return
        elif kind == "hidden":
            window.shown = False
        elif kind == "layout":
            window.title, window.frame = fields[2], rect(fields[3])
            state = fields[4].split()
            window.active = "active" in state
            # Rectangles are device pixels; this many make a logical one.
            window.scale = next((float(w[6:]) for w in state
                                 if w.startswith("scale=")), 1.0)
            window.views, window.items, window.alert = {}, [], None
            window.texts = {}
            window.laid_out = self.count
        elif kind == "view":
            window.views[fields[2]] = (rect(fields[3]), fields[4], fields[5])
        elif kind == "text":
            window.texts[fields[2]] = fields[3]
        elif kind == "item":
            window.items.append((fields[2], rect(fields[3]), fields[4]))
        elif kind == "alert":
            window.alert = fields[2]
        elif kind == "idle":
            window.idle = self.count

    def wait(self, what, predicate, timeout=TIMEOUT):
        def check():
            self.update()
            return predicate()
        return wait_for(what, check, timeout)

    def ready(self, predicate, after):
        """The newest window shown that satisfies predicate, has laid out
        since the mark, gone idle since and is on the X server."""
        for window in reversed(list(self.windows.values())):
            if (window.shown and window.laid_out > after
                    and window.idle > window.laid_out and predicate(window)
                    and window.find_x()):
                return window
        return None

    def shown_window(self, title, after, what=None):
        return self.wait(what or "window " + title, lambda: self.ready(
            lambda window: window.title == title, after))

    def until(self, window, what, predicate, timeout=TIMEOUT):
        """Waits until the window's latest layout satisfies predicate."""
        def holds():
            now = self.windows.get(window.id)
            return now is not None and now.shown and predicate(now)
        return self.wait(what, holds, timeout)

    def gone(self, window):
        self.wait("window %s to close" % window.title,
                  lambda: not self.windows[window.id].shown)


def visible(title):
    """The X windows shown with exactly that title."""
    return xdo("search", "--onlyvisible", "--name",
               "^" + re.escape(title) + "$", check=False).split()


def centred_on_screen(report, window):
    """The window stands in the middle of the screen, as the X server told
    the program (a move made before the window was first shown used to be
    undone by the window manager's placement, in the screen's corner)."""
    out = run("xdotool", "getdisplaygeometry").split()
    screen = (int(out[0]), int(out[1]))

    def centred(w):
        x, y = middle(w.frame)
        return (abs(x - screen[0] // 2) <= 40
                and abs(y - screen[1] // 2) <= 40)
    report.until(window, "%s to be centred on the screen" % window.title,
                 centred)


def x_origin(wid):
    """Where the X server has the window's top left corner on the screen."""
    out = run("xwininfo", "-id", wid)
    x = re.search(r"Absolute upper-left X:\s+(-?\d+)", out)
    y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", out)
    return int(x.group(1)), int(y.group(1))


def click_at(window, r):
    """Clicks the middle of a rectangle the window reported. A menu lies
    exactly where it was put; other windows are placed by the window
    manager, which may move them after they said where they are, so those
    are clicked relative to the window, and only once the window says it
    has the keyboard: SDL drops a click that comes with the focus."""
    x, y = middle(r)
    if window.title == "menu":
        xdo("mousemove", "--sync", str(x), str(y))
        xdo("click", "1")
        return
    # Relative to the frame of the layout the rectangle came from: a later
    # layout may have the window elsewhere (the window manager's frame
    # moves a dialog just shown by its title bar).
    x, y = x - window.frame[0], y - window.frame[1]
    wid = window.x_window()
    window.report.update()
    if not window.active:
        activate(wid)
        window.report.until(window, "window %s to be active"
                            % window.title, lambda w: w.active)
    # Not while a move is on its way: the pointer would be left behind.
    window.report.until(window, "window %s to stand where it says"
                        % window.title,
                        lambda w: x_origin(wid) == tuple(w.frame[:2]))
    xdo("mousemove", "--window", wid, "--sync", str(x), str(y))
    xdo("click", "1")


def click_view(window, name=None, label=None):
    found = window.view(name, label)
    if found is None:
        raise Failure("%s has no view %s" % (window.title, name or label))
    click_at(window, found[0])


def click_item(window, label):
    found = window.item(label)
    if found is None:
        raise Failure("%s has no item %r" % (window.title, label))
    r, state = found
    if "disabled" in state.split():
        raise Failure("%s: %r is disabled" % (window.title, label))
    click_at(window, r)


def activate(wid):
    """Asks for the window to take the keyboard; true once it has it."""
    xdo("windowactivate", "--sync", wid, check=False)
    return xdo("getactivewindow", check=False).strip() == wid


def keys(window, *names):
    # On a loaded machine a window just shown may not have the keyboard yet,
    # and keys sent then go to the window behind it.
    wid = window.x_window()
    wait_for("window %s to take the keyboard" % window.title,
             lambda: activate(wid))
    xdo("key", "--clearmodifiers", *names)


def type_into(report, window, field, text):
    """Types the text into the window's focused text field and waits until
    the field holds it. Under load a key typed through xdotool is, rarely,
    lost before it reaches the program (typed into the field alone, 140 times
    on two loaded cores, none was); the run says so and types the text
    again over the selected field."""
    for attempt in range(3):
        if attempt:
            print("the %s field holds %r after %r was typed; typing it again"
                  % (field, window.texts.get(field), text))
            keys(window, "ctrl+a")
        xdo("type", "--delay", "15", text)
        try:
            report.until(window, "the %s field to hold %r" % (field, text),
                         lambda w: w.texts.get(field) == text, timeout=10)
            return
        except Failure:
            pass
    raise Failure("the %s field never held %r" % (field, text))


def rows(window):
    """The rows of the window's list, as its list view reports them."""
    for _, _, state in window.views.values():
        for word in state.split():
            if word.startswith("rows="):
                return int(word[5:])
    return -1


def choose(report, window, menu, item):
    """Opens the menu from the window's menu bar and clicks the item."""
    mark = report.mark()
    click_item(window, menu)
    opened = report.shown_window("menu", mark, "the %s menu" % menu)
    click_item(opened, item)
    report.gone(opened)


def pick_device(report, dialog, device, shot=None):
    """Opens the device pop-up and clicks the device."""
    current = dialog.items[0][0]
    mark = report.mark()
    click_item(dialog, current)
    opened = report.shown_window("menu", mark, "the device pop-up")
    if shot:
        screenshot(shot)
    click_item(opened, device)
    report.gone(opened)
    report.until(dialog, "the pop-up to show " + device,
                 lambda w: w.items and w.items[0][0] == device)


def answer(report, text, button):
    """Presses the button of the alert asking text."""
    alert = report.wait("the alert %r" % text, lambda: report.ready(
        lambda window: window.alert == text, 0))
    click_view(alert, label=button)
    report.gone(alert)


def screenshot(path):
    run("import", "-window", "root", path)


def read_pcap(path):
    data = open(path, "rb").read()
    if len(data) < 24:
        raise Failure(path + ": no pcap header")
    magic, major, minor, _, _, _, link = struct.unpack_from("<IHHiIII", data)
    if magic != 0xA1B2C3D4 or (major, minor) != (2, 4) or link != 105:
        raise Failure(path + ": not a little-endian pcap 2.4 with link 105")
    records = []
    offset = 24
    while offset < len(data):
        seconds, micros, included, original = struct.unpack_from(
            "<IIII", data, offset)
        offset += 16
        frame = data[offset:offset + included]
        if len(frame) != included or included != original:
            raise Failure(path + ": record cut short")
        records.append((seconds * 1000000 + micros, frame))
        offset += included
    return records


def check_with_tshark(path, records):
    out = run("tshark", "-r", path, "-T", "fields", "-e", "frame.number",
              "-e", "frame.time_epoch", "-e", "frame.len")
    lines = [line.split("\t") for line in out.splitlines() if line]
    if len(lines) != len(records):
        raise Failure("tshark reads %d frames, the file holds %d records"
                      % (len(lines), len(records)))
    previous = 0
    for index, (fields, (stamp, frame)) in enumerate(zip(lines, records)):
        if int(fields[0]) != index + 1:
            raise Failure("tshark's frame numbers are not consecutive")
        if int(fields[2]) != len(frame):
            raise Failure("frame %d: tshark sees %s bytes, the file %d"
                          % (index + 1, fields[2], len(frame)))
        if abs(float(fields[1]) * 1e6 - stamp) > 2:
            raise Failure("frame %d: time stamps differ" % (index + 1))
        if stamp < previous:
            raise Failure("frame %d: time stamps out of order" % (index + 1))
        previous = stamp
    print("tshark reads %d frames, consecutive, in time order" % len(lines))


def radiotap_frames(count):
    """Radiotap-wrapped 802.11 frames, and the bare frames they carry."""
    wrapped, bare = [], []
    for i in range(count):
        frame = bytes([0x08, 0x02, 0x00, 0x00]
                      + [0x00, 0x11, 0x22, 0x33, 0x44, 0x55]
                      + [0x02, 0xAA, 0xBB, 0xCC, 0xDD, i & 0xFF]
                      + [0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE]
                      + [(i << 4) & 0xFF, (i >> 4) & 0xFF]
                      + [0xAA, 0xAA, 0x03, 0, 0, 0, 0x08, 0x00]
                      + [(i * 7 + k) & 0xFF for k in range(40 + i % 50)])
        # Version 0, length 8, no fields present.
        header = struct.pack("<BBHI", 0, 0, 8, 0)
        wrapped.append(header + frame)
        bare.append(frame)
    return wrapped, bare


def write_pcap(path, frames):
    """A little-endian pcap 2.4 file with link type 105, a frame every
    quarter second."""
    with open(path, "wb") as f:
        f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 105))
        for i, frame in enumerate(frames):
            f.write(struct.pack("<IIII", 100 + i // 4, (i % 4) * 250000,
                                len(frame), len(frame)))
            f.write(frame)


def isolated_env(report_path):
    """The environment a run starts in: its report, and settings of its own
    beside it rather than the user's."""
    return dict(os.environ, RAYDRIFT_UI_REPORT=report_path,
                XDG_CONFIG_HOME=os.path.join(os.path.dirname(
                    os.path.abspath(report_path)), "config"))


def start(program, report_path, *args):
    if os.path.exists(report_path):
        os.unlink(report_path)
    return subprocess.Popen(
        [program, *args], stderr=subprocess.PIPE, text=True,
        env=isolated_env(report_path))


def listed_window(report, title, count):
    """The window titled so once it has listed count frames and drawn them."""
    window = report.shown_window(title, 0)
    report.until(window, "the %d frames to be listed" % count,
                 lambda w: rows(w) == count and w.idle > w.laid_out)
    return window


def quit_without_questions(raydrift, window, report=None):
    """Ctrl+Q; with a report, the save prompt an import leaves is answered
    "Don't save"."""
    keys(window, "ctrl+q")
    if report is not None:
        answer(report, "Save capture?", "Don't save")
    status = raydrift.wait(timeout=TIMEOUT)
    if status != 0:
        raise Failure("Raydrift ended with status %d" % status)


def open_from_command_line(program, out_dir):
    """Raydrift FILE, as a terminal or a file manager starts it: the file is
    imported and listed; then an unopenable file with another after it: the open alert,
    the other named as ignored, and a window that goes on."""
    _, frames = radiotap_frames(40)
    folder = os.path.join(out_dir, "my captures")
    os.makedirs(folder, exist_ok=True)
    capture = os.path.join(folder, "air capture.pcap")
    write_pcap(capture, frames)
    report_path = os.path.join(out_dir, "report.txt")

    report = Report(report_path)
    raydrift = start(program, report_path, capture)
    try:
        window = listed_window(report, "Raydrift [air capture.pcap]",
                               len(frames))
        screenshot(os.path.join(out_dir, "1-opened.png"))
        print("Raydrift FILE lists the %d frames of %s"
              % (len(frames), capture))
        # Imported, so unsaved: quitting asks.
        quit_without_questions(raydrift, window, report)
        said = raydrift.stderr.read()
        if said:
            raise Failure("one file named, yet Raydrift said: " + said)
    finally:
        if raydrift.poll() is None:
            screenshot(os.path.join(out_dir, "failed.png"))
            raydrift.kill()

    broken = os.path.join(out_dir, "notes.txt")
    with open(broken, "w") as f:
        f.write("not a capture\n" * 20)
    report = Report(report_path)
    raydrift = start(program, report_path, broken, capture)
    try:
        alert = report.wait("the open alert", lambda: report.ready(
            lambda w: w.alert == "Unable to open file", 0))
        screenshot(os.path.join(out_dir, "2-unopenable.png"))
        click_view(alert, label="Ok")
        report.gone(alert)
        window = report.shown_window("Raydrift", 0)
        if rows(window) != 0:
            raise Failure("an unopenable file lists %d rows" % rows(window))
        quit_without_questions(raydrift, window)
        said = raydrift.stderr.read()
        ignored = "Raydrift: only the first file is opened; ignored %s\n" \
            % capture
        if said != ignored:
            raise Failure("Raydrift said %r, not %r" % (said, ignored))
        print("an unopenable file gives the open alert and the window "
              "goes on; the second file is named as ignored")
    finally:
        if raydrift.poll() is None:
            screenshot(os.path.join(out_dir, "failed.png"))
            raydrift.kill()


def open_menu(report, key, title):
    """Presses the key and waits for the menu it opens, whose first item is
    the one given."""
    mark = report.mark()
    xdo("key", "--clearmodifiers", key)
    return report.wait("%s to open a menu at %r" % (key, title),
                       lambda: report.ready(
                           lambda w: w.title == "menu" and w.items
                           and w.items[0][0] == title, mark))


def highlighted(window):
    for label, _, state in window.items:
        if "highlighted" in state.split():
            return label
    return None


def press_in_menu(report, menu, key, label):
    """Presses the key in the open menu and waits until label is the item
    highlighted."""
    xdo("key", "--clearmodifiers", key)
    report.until(menu, "%s to highlight %r" % (key, label),
                 lambda w: highlighted(w) == label)


def scroll_offset(window):
    for _, _, state in window.views.values():
        for word in state.split():
            if word.startswith("top="):
                return int(word[4:])
    return -1


def keyboard_and_scroll_bars(program, out_dir):
    """The main window's menus from the keyboard: F10, Alt with a title's
    letter, the arrows (past the separators), Escape and Enter;
    then the list's down arrow held with the mouse scrolls until it is let
    go."""
    _, frames = radiotap_frames(300)
    capture = os.path.join(out_dir, "long capture.pcap")
    write_pcap(capture, frames)
    report_path = os.path.join(out_dir, "report.txt")
    report = Report(report_path)
    raydrift = start(program, report_path, capture)
    try:
        window = listed_window(report, "Raydrift [long capture.pcap]",
                               len(frames))
        wid = window.x_window()
        wait_for("the window to take the keyboard", lambda: activate(wid))

        menu = open_menu(report, "F10", "Open\u2026")
        if highlighted(menu) != "Open\u2026":
            raise Failure("F10 opens File with %r highlighted"
                          % highlighted(menu))
        # An imported capture is unsaved, so "Save as..." is enabled; the
        # separator after it is passed.
        press_in_menu(report, menu, "Down", "Import\u2026")
        press_in_menu(report, menu, "Down", "Save as\u2026")
        press_in_menu(report, menu, "Down", "About Raydrift\u2026")
        screenshot(os.path.join(out_dir, "1-f10-down.png"))
        capture_menu = open_menu(report, "Right", "Start")
        report.gone(menu)
        if highlighted(capture_menu) != "Start":
            raise Failure("Right opens Capture with %r highlighted"
                          % highlighted(capture_menu))
        screenshot(os.path.join(out_dir, "2-right.png"))
        xdo("key", "--clearmodifiers", "Escape")
        report.gone(capture_menu)

        menu = open_menu(report, "alt+c", "Start")
        screenshot(os.path.join(out_dir, "3-alt-c.png"))
        xdo("key", "--clearmodifiers", "Escape")
        report.gone(menu)
        menu = open_menu(report, "alt+f", "Open\u2026")
        xdo("key", "--clearmodifiers", "Escape")
        report.gone(menu)
        print("F10, Alt+C and Alt+F open their menus; the arrows pass the "
              "separators; Escape closes")

        # The vertical bar's down arrow lies above the horizontal bar, at
        # the list's right edge; clicked relative to the window, which the
        # window manager may have moved.
        report.update()
        window = report.windows[window.id]
        r = window.view("clv")[0]
        half, bar = 7 * window.scale, 14 * window.scale
        x = int(r[2] - half - window.frame[0])
        y = int(r[3] - bar - half - window.frame[1])
        xdo("mousemove", "--window", wid, "--sync", str(x), str(y))
        xdo("mousedown", "1")
        try:
            # Ten rows are more than the press's own step.
            report.until(window, "the held arrow to scroll ten rows",
                         lambda w: scroll_offset(w) >= 160)
            screenshot(os.path.join(out_dir, "4-held-arrow.png"))
        finally:
            xdo("mouseup", "1")
        # The key comes after the release, so once its menu is open the
        # release was handled; then the list stays where it is while the
        # menu closes and opens again.
        menu = open_menu(report, "F10", "Open\u2026")
        held = scroll_offset(report.windows[window.id])
        xdo("key", "--clearmodifiers", "Escape")
        report.gone(menu)
        menu = open_menu(report, "F10", "Open\u2026")
        press_in_menu(report, menu, "Up", "Quit")
        screenshot(os.path.join(out_dir, "5-up-to-quit.png"))
        now = scroll_offset(report.windows[window.id])
        if now != held:
            raise Failure("the list went on scrolling after the release "
                          "(%d, then %d)" % (held, now))
        print("the held arrow scrolled %d pixels and stopped when let go"
              % held)
        xdo("key", "--clearmodifiers", "Return")
        # The capture was imported, so it is unsaved.
        answer(report, "Save capture?", "Don't save")
        status = raydrift.wait(timeout=TIMEOUT)
        if status != 0:
            raise Failure("Raydrift ended with status %d" % status)
        print("Enter on Quit quits, status 0")
    finally:
        if raydrift.poll() is None:
            screenshot(os.path.join(out_dir, "failed.png"))
            raydrift.kill()


def main():
    program, out_dir, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(out_dir, exist_ok=True)
    if mode == "file":
        open_from_command_line(program, out_dir)
        return
    if mode == "keys":
        keyboard_and_scroll_bars(program, out_dir)
        return
    for name in ("saved.pcap", "reopen.pcap"):
        path = os.path.join(out_dir, name)
        if os.path.exists(path):
            os.unlink(path)

    tap = None
    sent = []
    # Unique on the machine: another run may have its own interface up.
    tap_name = "rdtap%d" % (os.getpid() % 1000000)
    if mode == "tap":
        wrapped, sent = radiotap_frames(60)
        frames_path = os.path.join(out_dir, "tap-frames.bin")
        with open(frames_path, "wb") as f:
            for frame in wrapped:
                f.write(struct.pack("<I", len(frame)) + frame)
        tap = subprocess.Popen(
            [sys.executable, os.path.join(os.path.dirname(__file__),
                                          "tap_frames.py"),
             tap_name, frames_path],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if tap.stdout.readline().strip() != "ready":
            raise Failure("no TAP interface (needs root)")
    report_path = os.path.join(out_dir, "report.txt")
    if os.path.exists(report_path):
        os.unlink(report_path)
    report = Report(report_path)
    raydrift = subprocess.Popen([program], env=isolated_env(report_path))
    try:
        main_window = report.shown_window("Raydrift", 0)
        screenshot(os.path.join(out_dir, "1-started.png"))

        mark = report.mark()
        choose(report, main_window, "Capture", "Start")
        dialog = report.shown_window("Start", mark)
        # It centres itself before it is shown.
        centred_on_screen(report, dialog)
        # /dev/net lists the monitor bridge's interfaces first, then the
        # simulated radio's two devices.
        pick_device(report, dialog,
                    "wm3b2200bg/" + tap_name if mode == "tap" else "rt25xx/1",
                    shot=os.path.join(out_dir, "2-devices.png"))
        click_view(dialog, "scroll")
        report.until(dialog, "Scroll in view to be ticked",
                     lambda w: "value=1" in w.view("scroll")[2].split())
        screenshot(os.path.join(out_dir, "3-start-dialog.png"))
        click_view(dialog, "start")
        report.gone(dialog)
        report.until(main_window, "the capture to start",
                     lambda w: w.title == "Raydrift [Untitled 1]")

        if mode == "tap":
            tap.stdin.write("send\n")
            tap.stdin.flush()
            tap.stdout.readline()
            report.until(main_window, "the %d frames to be listed" % len(sent),
                         lambda w: rows(w) == len(sent))
        else:
            report.until(main_window, "frames to stream in",
                         lambda w: rows(w) >= 50)
        screenshot(os.path.join(out_dir, "4-capturing.png"))
        keys(main_window, "ctrl+s")

        saved = os.path.join(out_dir, "saved.pcap")
        mark = report.mark()
        choose(report, main_window, "File", "Save as\u2026")
        panel = report.shown_window("Save", mark)
        keys(panel, "ctrl+l")
        report.until(panel, "the location field to take the keys",
                     lambda w: "focus" in (w.view("location") or
                                           ((), "", ""))[2].split())
        type_into(report, panel, "location", saved)
        keys(panel, "Return")
        report.until(main_window, "the save",
                     lambda w: w.title == "Raydrift [saved.pcap]")
        records = read_pcap(saved)
        if not records:
            raise Failure("nothing was captured")
        print("saved %d frames" % len(records))
        check_with_tshark(saved, records)
        if mode == "tap":
            got = [frame for _, frame in records]
            if got != sent:
                raise Failure("the saved frames are not the %d written into "
                              "the tap (got %d)" % (len(sent), len(got)))
            print("the %d frames written into the tap are saved unchanged"
                  % len(sent))

        reopen = os.path.join(out_dir, "reopen.pcap")
        shutil.copyfile(saved, reopen)
        mark = report.mark()
        choose(report, main_window, "File", "Open\u2026")
        panel = report.shown_window("Open", mark)
        keys(panel, "ctrl+l")
        report.until(panel, "the location field to take the keys",
                     lambda w: "focus" in (w.view("location") or
                                           ((), "", ""))[2].split())
        type_into(report, panel, "location", reopen)
        keys(panel, "Return")
        report.until(main_window, "the file to open",
                     lambda w: w.title == "Raydrift [reopen.pcap]"
                     and rows(w) == len(records) and w.idle > w.laid_out)
        screenshot(os.path.join(out_dir, "5-reopened.png"))

        # A second capture, quit while it runs: both questions, once each.
        mark = report.mark()
        choose(report, main_window, "Capture", "Start")
        dialog = report.shown_window("Start", mark)
        # Named even where the first device would do: a monitor-mode
        # interface another program made meanwhile comes first and is quiet.
        pick_device(report, dialog, "rt25xx/0")
        click_view(dialog, "start")
        report.gone(dialog)
        report.until(main_window, "the second capture",
                     lambda w: w.title == "Raydrift [Untitled 2]"
                     and rows(w) > 0)
        keys(main_window, "ctrl+q")
        answer(report, "Capture in progress", "Stop")
        answer(report, "Save capture?", "Don't save")
        status = raydrift.wait(timeout=TIMEOUT)
        if status != 0:
            raise Failure("Raydrift ended with status %d" % status)
        print("quit with both questions answered, status 0")
    except Failure:
        if raydrift.poll() is not None:
            print("Raydrift had ended with status %d" % raydrift.returncode)
        raise
    finally:
        if raydrift.poll() is None:
            screenshot(os.path.join(out_dir, "failed.png"))
            raydrift.kill()
        if tap is not None:
            tap.stdin.close()
            tap.wait()


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAILED:", failure)
        sys.exit(1)
