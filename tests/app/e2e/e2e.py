#!/usr/bin/python3
"""Raydrift end to end on a real X display, with real input through xdotool:
Capture > Start, a device picked in the pop-up, "Scroll in view" ticked,
Start; frames stream in; Ctrl+S stops; File > Save as... saves; tshark reads
the file; File > Open... opens it again; a second capture is quit with both
questions answered.

    e2e.py PROGRAM OUTPUT-DIR radio|tap

Needs DISPLAY (a running X server with a window manager), xdotool, import
(ImageMagick) and tshark. The tap mode also needs root: it makes a TAP
interface with link type 803 and checks that the frames written into it come
out of the saved file unchanged. Screenshots go to OUTPUT-DIR."""

import os
import re
import shutil
import struct
import subprocess
import sys
import time

# Where things are, in window coordinates, with the platform's fonts: the
# menu titles and items, the start dialog's controls (its pop-up opens with
# the marked item over the field, one item every 21 pixels) and the alerts'
# buttons.
MENU_Y = 10
FILE_X = 15
CAPTURE_X = 60
FILE_ITEMS = {"open": 35, "save": 56, "about": 86, "quit": 116}
CAPTURE_ITEMS = {"start": 35, "stop": 56}
DEVICE_FIELD = (110, 27)
POP_UP_ITEM_HEIGHT = 21
SCROLL_BOX = (16, 49)
START_BUTTON = (252, 176)
ALERT_BUTTONS = {"Cancel": (50, 70), "Don't save": (176, 70),
                 "Save": (260, 70), "Stop": (260, 70)}
TIMEOUT = 20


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
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


def window(title):
    """The id of the shown window titled exactly so."""
    def find():
        out = xdo("search", "--onlyvisible", "--name",
                  "^" + re.escape(title) + "$", check=False).split()
        return out[0] if out else None
    return wait_for("window " + title, find)


def title_of(wid):
    return xdo("getwindowname", wid, check=False).strip()


def click(wid, x, y):
    xdo("mousemove", "--window", wid, "--sync", str(x), str(y))
    xdo("click", "1")


def activate(wid):
    """Asks for the window to take the keyboard; true once it has it."""
    xdo("windowactivate", "--sync", wid, check=False)
    return xdo("getactivewindow", check=False).strip() == wid


def keys(wid, *names):
    # On a loaded machine a window just shown may not have the keyboard yet,
    # and keys sent then go to the window behind it.
    wait_for("window %s to take the keyboard" % wid, lambda: activate(wid))
    xdo("key", "--clearmodifiers", *names)


def type_text(text):
    xdo("type", "--delay", "15", text)


def choose(wid, menu_x, item_y):
    click(wid, menu_x, MENU_Y)
    time.sleep(0.3)
    click(wid, menu_x, item_y)


def pick_device(dialog, index, marked=0, shot=None):
    """Opens the device pop-up and clicks the device at that index."""
    click(dialog, *DEVICE_FIELD)
    time.sleep(0.3)
    if shot:
        screenshot(shot)
    click(dialog, DEVICE_FIELD[0],
          DEVICE_FIELD[1] + (index - marked) * POP_UP_ITEM_HEIGHT)
    time.sleep(0.2)


def answer(text, button):
    """Presses the button of the alert asking text; the alert is found by
    its title, the text is in the screenshot."""
    wid = window("Warning")
    time.sleep(0.3)
    click(wid, *ALERT_BUTTONS[button])
    wait_for("the alert %r to close" % text,
             lambda: not xdo("search", "--onlyvisible", "--name",
                             "^Warning$", check=False).split()
             or xdo("search", "--onlyvisible", "--name", "^Warning$",
                    check=False).split()[0] != wid)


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


def main():
    program, out_dir, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(out_dir, exist_ok=True)
    for name in ("saved.pcap", "reopen.pcap"):
        path = os.path.join(out_dir, name)
        if os.path.exists(path):
            os.unlink(path)

    tap = None
    sent = []
    if mode == "tap":
        wrapped, sent = radiotap_frames(60)
        frames_path = os.path.join(out_dir, "tap-frames.bin")
        with open(frames_path, "wb") as f:
            for frame in wrapped:
                f.write(struct.pack("<I", len(frame)) + frame)
        tap = subprocess.Popen(
            [sys.executable, os.path.join(os.path.dirname(__file__),
                                          "tap_frames.py"),
             "rdtap0", frames_path],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if tap.stdout.readline().strip() != "ready":
            raise Failure("no TAP interface (needs root)")
    raydrift = subprocess.Popen([program])
    try:
        main_window = window("Raydrift")
        time.sleep(0.5)
        screenshot(os.path.join(out_dir, "1-started.png"))

        choose(main_window, CAPTURE_X, CAPTURE_ITEMS["start"])
        dialog = window("Start")
        time.sleep(0.3)
        # /dev/net lists the monitor bridge's interfaces first, then the
        # simulated radio's two devices.
        pick_device(dialog, 0 if mode == "tap" else 1,
                    shot=os.path.join(out_dir, "2-devices.png"))
        click(dialog, *SCROLL_BOX)
        time.sleep(0.2)
        screenshot(os.path.join(out_dir, "3-start-dialog.png"))
        click(dialog, *START_BUTTON)
        wait_for("the capture to start",
                 lambda: title_of(main_window) == "Raydrift [Untitled 1]")

        if mode == "tap":
            tap.stdin.write("send\n")
            tap.stdin.flush()
            tap.stdout.readline()
        time.sleep(3)
        screenshot(os.path.join(out_dir, "4-capturing.png"))
        keys(main_window, "ctrl+s")
        time.sleep(0.5)

        saved = os.path.join(out_dir, "saved.pcap")
        choose(main_window, FILE_X, FILE_ITEMS["save"])
        panel = window("Save")
        keys(panel, "ctrl+l")
        time.sleep(0.3)
        type_text(saved)
        keys(panel, "Return")
        wait_for("the save", lambda: title_of(main_window)
                 == "Raydrift [saved.pcap]")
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
        choose(main_window, FILE_X, FILE_ITEMS["open"])
        panel = window("Open")
        keys(panel, "ctrl+l")
        time.sleep(0.3)
        type_text(reopen)
        keys(panel, "Return")
        wait_for("the file to open", lambda: title_of(main_window)
                 == "Raydrift [reopen.pcap]")
        time.sleep(0.5)
        screenshot(os.path.join(out_dir, "5-reopened.png"))

        # A second capture, quit while it runs: both questions, once each.
        choose(main_window, CAPTURE_X, CAPTURE_ITEMS["start"])
        dialog = window("Start")
        time.sleep(0.3)
        if mode == "tap":
            pick_device(dialog, 1)
        click(dialog, *START_BUTTON)
        wait_for("the second capture", lambda: title_of(main_window)
                 == "Raydrift [Untitled 2]")
        time.sleep(1)
        keys(main_window, "ctrl+q")
        answer("Capture in progress", "Stop")
        answer("Save capture?", "Don't save")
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
