#!/usr/bin/python3
"""File > Import... end to end on a real X display: a radiotap pcapng that
editcap wrote from a radiotap pcap is imported through the panel and its
bare 802.11 frames listed; Save as... writes them as pcap 105, which tshark
reads with the same frames; then Raydrift FILE imports the same capture, in
a window where the first run's was.

    import_e2e.py PROGRAM OUTPUT-DIR

Needs what e2e.py needs, and editcap."""

import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import (Failure, Report, TIMEOUT, answer, check_with_tshark,
                 choose, keys, listed_window, quit_without_questions,
                 radiotap_frames, read_pcap, run, screenshot, start,
                 type_into)

FRAMES = 40


def write_radiotap_pcap(path, frames):
    """A little-endian pcap with link type 127, a frame every 10 ms."""
    with open(path, "wb") as f:
        f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 127))
        for i, frame in enumerate(frames):
            f.write(struct.pack("<IIII", 1700000000, i * 10000, len(frame),
                                len(frame)))
            f.write(frame)


def through_panel(report, window, item, title, path):
    mark = report.mark()
    choose(report, window, "File", item)
    panel = report.shown_window(title, mark)
    keys(panel, "ctrl+l")
    report.until(panel, "the location field to take the keys",
                 lambda w: "focus" in (w.view("location") or
                                       ((), "", ""))[2].split())
    type_into(report, panel, "location", path)
    keys(panel, "Return")


def main():
    program, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    wrapped, bare = radiotap_frames(FRAMES)
    classic = os.path.join(out_dir, "radiotap.pcap")
    write_radiotap_pcap(classic, wrapped)
    capture = os.path.join(out_dir, "air.pcapng")
    if os.path.exists(capture):
        os.unlink(capture)
    run("editcap", "-F", "pcapng", classic, capture)
    with open(capture, "rb") as f:
        if f.read(4) != b"\x0a\x0d\x0d\x0a":
            raise Failure("editcap did not write pcapng")
    saved = os.path.join(out_dir, "imported.pcap")
    if os.path.exists(saved):
        os.unlink(saved)
    shutil.rmtree(os.path.join(out_dir, "config"), ignore_errors=True)
    report_path = os.path.join(out_dir, "report.txt")

    report = Report(report_path)
    raydrift = start(program, report_path)
    try:
        window = report.shown_window("Raydrift", 0)
        through_panel(report, window, "Import\u2026", "Open", capture)
        window = listed_window(report, "Raydrift [air.pcapng]", FRAMES)
        first_frame = window.frame
        screenshot(os.path.join(out_dir, "1-imported.png"))
        print("File > Import... lists the %d frames of editcap's pcapng"
              % FRAMES)

        through_panel(report, window, "Save as\u2026", "Save", saved)
        report.until(window, "the save",
                     lambda w: w.title == "Raydrift [imported.pcap]")
        records = read_pcap(saved)
        if [frame for _, frame in records] != bare:
            raise Failure("the saved frames are not the %d bare frames"
                          % FRAMES)
        check_with_tshark(saved, records)
        print("Save as... writes the bare frames as pcap 105")
        quit_without_questions(raydrift, window)
    finally:
        if raydrift.poll() is None:
            screenshot(os.path.join(out_dir, "failed.png"))
            raydrift.kill()

    report = Report(report_path)
    raydrift = start(program, report_path, capture)
    try:
        window = listed_window(report, "Raydrift [air.pcapng]", FRAMES)
        screenshot(os.path.join(out_dir, "2-command-line.png"))
        print("Raydrift FILE imports the pcapng")
        # The frame kept by the first run, without the window manager's
        # edges: the window does not creep from run to run.
        if window.frame != first_frame:
            raise Failure("the window came back at %s, not %s"
                          % (window.frame, first_frame))
        print("the second run's window is where the first one was")
        quit_without_questions(raydrift, window, report)
        said = raydrift.stderr.read()
        if said:
            raise Failure("Raydrift said: " + said)
    finally:
        if raydrift.poll() is None:
            screenshot(os.path.join(out_dir, "failed.png"))
            raydrift.kill()


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAILED:", failure)
        sys.exit(1)
