#!/usr/bin/python3
"""The window run by an ordinary user, on a real X display with real input:
a member of the capture helper's group starts a capture on a radiotap TAP
and every frame written into it is listed; an outsider gets the start
dialog's usual alert, "Device is already opened", and the reason on
standard error.

    helper_window_e2e.py HELPER PROGRAM OUTPUT-DIR

Needs root (users, a TAP), DISPLAY with a window manager the users may
connect to, xdotool and import; exits 77 (skipped) without root. The users,
the group and the TAP are HelperWorld's (helper_e2e.py). Screenshots go to
OUTPUT-DIR."""

import os
import subprocess
import sys

# Puts the window's end-to-end module on the path first.
from helper_e2e import (SKIPPED, TIMEOUT, Failure, HelperWorld, Skip,
                        effective_capabilities)
import e2e  # noqa: E402


def start(world, user, program):
    report_path = os.path.join(world.folder(user), "report.txt")
    raydrift = world.as_user(user, [program],
                             {"DISPLAY": os.environ["DISPLAY"],
                              "RAYDRIFT_UI_REPORT": report_path})
    report = e2e.Report(report_path)
    return raydrift, report, report.shown_window("Raydrift", 0)


def start_capture(report, main_window, device):
    mark = report.mark()
    e2e.choose(report, main_window, "Capture", "Start")
    dialog = report.shown_window("Start", mark)
    e2e.pick_device(report, dialog, device)
    e2e.click_view(dialog, "start")
    report.gone(dialog)


def finish(raydrift, user):
    status = raydrift.wait(timeout=TIMEOUT)
    errors = raydrift.stderr.read()
    if status != 0:
        raise Failure("Raydrift as %s ended with %d: %s"
                      % (user, status, errors))
    return errors


def member_captures(world, program, out_dir):
    raydrift, report, main_window = start(world, world.member, program)
    try:
        start_capture(report, main_window, world.device())
        report.until(main_window, "the capture to start",
                     lambda w: w.title == "Raydrift [Untitled 1]")
        if effective_capabilities(raydrift.pid) != 0:
            raise Failure("the window holds capabilities")
        world.send()
        count = len(world.sent)
        report.until(main_window, "the %d frames to be listed" % count,
                     lambda w: e2e.rows(w) == count and w.idle > w.laid_out)
        e2e.screenshot(os.path.join(out_dir, "member-capturing.png"))
        e2e.keys(main_window, "ctrl+q")
        e2e.answer(report, "Capture in progress", "Stop")
        e2e.answer(report, "Save capture?", "Don't save")
        errors = finish(raydrift, world.member)
    finally:
        if raydrift.poll() is None:
            e2e.screenshot(os.path.join(out_dir, "member-failed.png"))
            raydrift.kill()
            raydrift.wait()
    if "CAP_NET_RAW" in errors:
        raise Failure("the helper was not used as it should be: " + errors)
    print("as %s, in the group: the window listed the %d frames written "
          "into %s" % (world.member, count, world.tap_name))


def outsider_refused(world, program, out_dir):
    raydrift, report, main_window = start(world, world.outsider, program)
    try:
        start_capture(report, main_window, world.device())
        text = "Device is already opened"
        alert = report.wait("the alert %r" % text, lambda: report.ready(
            lambda window: window.alert == text, 0))
        e2e.screenshot(os.path.join(out_dir, "outsider-refused.png"))
        e2e.click_view(alert, label="Ok")
        report.gone(alert)
        report.until(main_window, "the window to be idle again",
                     lambda w: w.title == "Raydrift" and e2e.rows(w) == 0)
        e2e.keys(main_window, "ctrl+q")
        errors = finish(raydrift, world.outsider)
    finally:
        if raydrift.poll() is None:
            e2e.screenshot(os.path.join(out_dir, "outsider-failed.png"))
            raydrift.kill()
            raydrift.wait()
    if world.refusal() not in errors:
        raise Failure("Raydrift as %s said: %s" % (world.outsider, errors))
    print("as %s, outside the group: \"Device is already opened\", and on "
          "standard error:\n%s" % (world.outsider, errors), end="")


def main():
    helper, program, out_dir = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(out_dir, exist_ok=True)
    try:
        with HelperWorld(helper, [program]) as world:
            member_captures(world, program, out_dir)
            outsider_refused(world, program, out_dir)
    except Skip as reason:
        print("skipped: %s" % reason)
        return SKIPPED
    except (Failure, e2e.Failure, subprocess.SubprocessError,
            OSError) as failure:
        print("helper_window_e2e: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
