#!/usr/bin/python3
"""The inspector end to end on a real X display with real input: a capture
on the simulated radio, an inspector opened by a double click on a row and
another by the keyboard (a click, then Enter), a field clicked and the bytes
the program says it highlights checked against the frame, Ctrl+C copied to
the X clipboard, Escape and Ctrl+W closing them, then the capture stopped
and the program quit. Screenshots go to OUTPUT-DIR.

    inspector_e2e.py PROGRAM OUTPUT-DIR

Uses the helpers of e2e.py beside it; needs DISPLAY with a window manager,
xdotool, import (ImageMagick) and xclip."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Failure, keys, rect, screenshot  # noqa: E402


class Report(e2e.Report):
    """The report, with the parts of views: the list's rows, the tree's
    rows and the dump's lines (part WINDOW VIEW LABEL RECT STATE)."""

    def take(self, fields):
        super().take(fields)
        window = self.windows.get(int(fields[1]))
        if window is None:
            return
        if fields[0] == "layout":
            window.parts = []
        elif fields[0] == "part":
            window.parts.append((fields[2], fields[3], rect(fields[4]),
                                 fields[5].split()))


def parts(window, view):
    return [(label, r, state) for name, label, r, state
            in getattr(window, "parts", []) if name == view]


def state_word(window, view, key):
    found = window.view(view)
    if found is None:
        return None
    for word in found[2].split():
        if word.startswith(key + "="):
            return word[len(key) + 1:]
    return None


def double_click_at(window, r):
    e2e.click_at(window, r)
    e2e.xdo("click", "1")


def inspector(report, mark, number):
    return report.shown_window("Frame %d" % number, mark)


def main():
    program, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    report_path = os.path.join(out_dir, "report.txt")
    raydrift = e2e.start(program, report_path)
    report = Report(report_path)
    try:
        main_window = report.shown_window("Raydrift", 0)
        mark = report.mark()
        e2e.choose(report, main_window, "Capture", "Start")
        dialog = report.shown_window("Start", mark)
        e2e.pick_device(report, dialog, "rt25xx/0")
        e2e.click_view(dialog, "start")
        report.gone(dialog)
        report.until(main_window, "frames to stream in",
                     lambda w: e2e.rows(w) >= 30
                     and len(parts(w, "clv")) >= 10)

        # A double click on the fourth row: frame 4, the list being sorted
        # by frame number and not scrolled.
        row = [r for _, r, state in parts(main_window, "clv")
               if "index=3" in state][0]
        mark = report.mark()
        double_click_at(main_window, row)
        first = inspector(report, mark, 4)
        print("double click opened", first.title)

        # The keyboard: a click selects the seventh row, Enter opens it.
        main_window = report.windows[main_window.id]
        row = [r for _, r, state in parts(main_window, "clv")
               if "index=6" in state][0]
        e2e.click_at(main_window, row)
        report.until(main_window, "row 7 to be selected",
                     lambda w: any("index=6" in s and "selected" in s
                                   for _, _, s in parts(w, "clv")))
        mark = report.mark()
        keys(main_window, "Return")
        second = inspector(report, mark, 7)
        print("Enter opened", second.title)

        # The capture goes on; the inspectors keep their frames. Stop it.
        keys(main_window, "ctrl+s")

        # A click on the transmitter's address highlights its six bytes.
        second = report.windows[second.id]
        field = [(label, r) for label, r, _ in parts(second, "fields")
                 if label.startswith("Transmitter address")]
        if not field:
            raise Failure("frame 7 shows no transmitter address: %s"
                          % [p[0] for p in parts(second, "fields")])
        label, r = field[0]
        e2e.click_at(second, r)
        report.until(second, "bytes 10 to 15 to be highlighted",
                     lambda w: state_word(w, "dump", "highlight") == "10+6")
        screenshot(os.path.join(out_dir, "1-inspector.png"))
        print("%r highlights bytes 10+6" % label)

        # A click on byte 2 of the dump selects the duration field.
        second = report.windows[second.id]
        line, cell = None, None
        for label, r, state in parts(second, "dump"):
            if "offset=0" in state:
                line = r
                cell = float([w for w in state if w.startswith("cell=")][0][5:])
        if line is None:
            raise Failure("the dump reports no first line")
        x = int(line[0] + 2 * cell + cell / 3)
        y = (line[1] + line[3]) // 2
        e2e.click_at(second, (x, y, x, y))
        report.until(second, "the duration field to be selected",
                     lambda w: any(lab.startswith("Duration")
                                   and "selected" in s
                                   for lab, _, s in parts(w, "fields")))
        report.until(second, "its bytes to be highlighted",
                     lambda w: state_word(w, "dump", "highlight") == "2+2")
        screenshot(os.path.join(out_dir, "2-byte-clicked.png"))
        print("byte 2 selects the duration field")

        # The click gave the dump the keys; Tab gives them back to the tree,
        # whose Ctrl+C puts the field on the X clipboard.
        keys(second, "Tab")
        report.until(second, "the tree to take the keys",
                     lambda w: "focus" in w.view("fields")[2].split())
        keys(second, "ctrl+c")
        copied = e2e.wait_for("the clipboard to hold the field", lambda: (
            lambda text: text if text.startswith("Duration") else None)(
                e2e.run("xclip", "-o", "-selection", "clipboard",
                        check=False)))
        print("copied %r" % copied)

        keys(second, "Escape")
        report.gone(second)
        first = report.windows[first.id]
        keys(first, "ctrl+w")
        report.gone(first)
        print("Escape and Ctrl+W closed them")

        main_window = report.windows[main_window.id]
        keys(main_window, "ctrl+q")
        e2e.answer(report, "Save capture?", "Don't save")
        status = raydrift.wait(timeout=e2e.TIMEOUT)
        if status != 0:
            raise Failure("Raydrift ended with status %d" % status)
    except Failure:
        if raydrift.poll() is not None:
            print("Raydrift had ended with status %d" % raydrift.returncode)
        raise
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
