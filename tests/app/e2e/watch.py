#!/usr/bin/python3
"""Watching a live capture end to end on a real X display, with real input
through xdotool: a capture on the simulated radio with "Scroll in view",
View > Status bar, following paused by one turn of the wheel and resumed by
End, then View > Filter... typed during the capture: a filter libpcap
refuses, one it takes, and Escape.

    watch.py PROGRAM OUTPUT-DIR

Needs what e2e.py needs; its helpers are used as they are. Screenshots and
the program's report (report.txt) go to OUTPUT-DIR."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import (Failure, Report, answer, choose, click_view, keys,  # noqa
                 pick_device, rows, screenshot, start, type_into, xdo)


def state(window, name):
    found = window.view(name)
    return found[2] if found else None


def word(window, name, key):
    """A number the list reports, such as rows= or top=."""
    for part in (state(window, name) or "").split():
        if part.startswith(key + "="):
            return int(part[len(key) + 1:])
    return -1


def status(window):
    return state(window, "status") or ""


def wheel_up(window):
    """One notch up over the middle of the list."""
    r = window.view("clv")[0]
    x = (r[0] + r[2]) // 2 - window.frame[0]
    y = (r[1] + r[3]) // 2 - window.frame[1]
    xdo("mousemove", "--window", window.x_window(), "--sync", str(x), str(y))
    xdo("click", "4")


def watch(program, out_dir):
    report_path = os.path.join(out_dir, "report.txt")
    report = Report(report_path)
    raydrift = start(program, report_path)
    try:
        window = report.shown_window("Raydrift", 0)
        mark = report.mark()
        choose(report, window, "Capture", "Start")
        dialog = report.shown_window("Start", mark)
        pick_device(report, dialog, "rt25xx/1")
        click_view(dialog, "scroll")
        report.until(dialog, "Scroll in view to be ticked",
                     lambda w: "value=1" in w.view("scroll")[2].split())
        click_view(dialog, "start")
        report.gone(dialog)
        report.until(window, "the capture to start",
                     lambda w: w.title == "Raydrift [Untitled 1]")

        choose(report, window, "View", "Status bar")
        report.until(window, "the status bar to say the capture runs",
                     lambda w: "capturing" in status(w))
        report.until(window, "a list taller than the window",
                     lambda w: rows(w) >= 80 and word(w, "clv", "top") > 0)
        report.until(window, "the status bar to give a rate",
                     lambda w: " 0 frames/s" not in status(w)
                     and "frames/s" in status(w))
        screenshot(os.path.join(out_dir, "1-following.png"))
        print("following: %s" % status(report.windows[window.id]))

        wheel_up(report.windows[window.id])
        report.until(window, "the status bar to say following paused",
                     lambda w: "Following paused" in status(w))
        held = word(report.windows[window.id], "clv", "top")
        listed = rows(report.windows[window.id])
        report.until(window, "thirty more frames",
                     lambda w: rows(w) >= listed + 30)
        now = report.windows[window.id]
        if word(now, "clv", "top") != held:
            raise Failure("paused, the list still moved (%d, then %d)"
                          % (held, word(now, "clv", "top")))
        screenshot(os.path.join(out_dir, "2-paused.png"))
        print("one wheel notch up holds the list at %d while frames arrive"
              % held)

        keys(report.windows[window.id], "End")
        report.until(window, "End to resume following",
                     lambda w: "Following paused" not in status(w)
                     and word(w, "clv", "top") > held)
        moved = word(report.windows[window.id], "clv", "top")
        report.until(window, "the list to follow new frames",
                     lambda w: word(w, "clv", "top") > moved)
        screenshot(os.path.join(out_dir, "3-resumed.png"))
        print("End resumes: the list follows again")

        keys(report.windows[window.id], "ctrl+f")
        report.until(window, "the filter field to take the keys",
                     lambda w: "focus" in (state(w, "filter") or "").split())
        type_into(report, report.windows[window.id], "filter",
                  "wlan type mgt subtype nonsense")
        keys(report.windows[window.id], "Return")
        report.until(window, "the refused filter to be shown",
                     lambda w: "refused:" in (state(w, "filterbar") or ""))
        now = report.windows[window.id]
        if word(now, "clv", "shown") != rows(now) and "shown" in status(now):
            raise Failure("a refused filter changed the list: " + status(now))
        screenshot(os.path.join(out_dir, "4-refused.png"))
        print("refused: %s" % state(now, "filterbar"))

        keys(report.windows[window.id], "ctrl+a")
        type_into(report, report.windows[window.id], "filter",
                  "wlan type mgt subtype beacon")
        keys(report.windows[window.id], "Return")
        report.until(window, "the filter to hide rows",
                     lambda w: 0 < word(w, "clv", "shown") < rows(w)
                     and "refused:" not in (state(w, "filterbar") or "")
                     and " shown" in status(w))
        first = word(report.windows[window.id], "clv", "shown")
        report.until(window, "beacons to go on arriving",
                     lambda w: word(w, "clv", "shown") > first)
        screenshot(os.path.join(out_dir, "5-filtered.png"))
        print("filtered during the capture: %s" %
              status(report.windows[window.id]))

        keys(report.windows[window.id], "Escape")
        report.until(window, "Escape to clear and hide the filter",
                     lambda w: w.view("filterbar") is None
                     and word(w, "clv", "shown") == rows(w))
        keys(report.windows[window.id], "ctrl+s")
        report.until(window, "the capture to stop",
                     lambda w: "capturing" not in status(w))
        screenshot(os.path.join(out_dir, "6-stopped.png"))
        keys(report.windows[window.id], "ctrl+q")
        answer(report, "Save capture?", "Don't save")
        code = raydrift.wait(timeout=30)
        if code != 0:
            raise Failure("Raydrift ended with status %d" % code)
        print("stopped and quit, status 0")
    finally:
        if raydrift.poll() is None:
            screenshot(os.path.join(out_dir, "failed.png"))
            raydrift.kill()


def main():
    program, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    try:
        watch(program, out_dir)
    except Failure as failure:
        print("FAILED: %s" % failure)
        sys.exit(1)


if __name__ == "__main__":
    main()
