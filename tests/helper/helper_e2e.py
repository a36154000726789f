#!/usr/bin/python3
"""Captures through the capture helper as an ordinary user would.

    helper_e2e.py HELPER RAYDRIFT-CLI
    helper_e2e.py --installed HELPER RAYDRIFT-CLI GROUP

Makes a group and two users of its own (one in the group, one outside it), a
copy of HELPER owned by root and the group, mode 0750, with cap_net_raw, and
a TAP interface of link type 803. With --installed, HELPER is the installed
helper, left as the package set it, GROUP its group, and raydrift-cli finds
the helper where it was built to look. As the member, with no capability of its
own, raydrift-cli captures from the TAP through the helper and must get every
frame written into it; as the outsider, running the helper is refused and
raydrift-cli says why and that the device cannot be opened. Everything made
is removed at the end. Needs root; exits 77 (skipped) without it."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
TIMEOUT = 60
TAP_FRAMES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          os.pardir, "app", "e2e", "tap_frames.py")


class Failure(Exception):
    pass


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def frames(count):
    """Radiotap-wrapped data frames of varied lengths, and the bare frames
    the bridge delivers."""
    wrapped, bare = [], []
    for i in range(count):
        frame = bytes([0x08, 0x02, 0x00, 0x00]
                      + [0x00, 0x11, 0x22, 0x33, 0x44, 0x55]
                      + [0x02, 0xAA, 0xBB, 0xCC, 0xDD, i & 0xFF]
                      + [0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE]
                      + [(i << 4) & 0xFF, (i >> 4) & 0xFF]
                      + [(i * 13 + k) & 0xFF for k in range(i * 29 % 1500)])
        wrapped.append(struct.pack("<BBHI", 0, 0, 8, 0) + frame)
        bare.append(frame)
    return wrapped, bare


def pcap_frames(path):
    data = open(path, "rb").read()
    magic, _, _, _, _, _, link = struct.unpack_from("<IHHiIII", data, 0)
    if magic != 0xA1B2C3D4 or link != 105:
        raise Failure("%s is not a pcap file of link type 105" % path)
    offset, found = 24, []
    while offset < len(data):
        _, _, length, _ = struct.unpack_from("<IIII", data, offset)
        offset += 16
        found.append(data[offset:offset + length])
        offset += length
    return found


def bound_by(uid, index):
    """True once a packet socket of uid is bound to the interface index."""
    with open("/proc/net/packet") as table:
        next(table)
        for line in table:
            fields = line.split()
            if int(fields[4]) == index and int(fields[7]) == uid:
                return True
    return False


def effective_capabilities(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("CapEff:"):
                return int(line.split()[1], 16)
    raise Failure("no CapEff for process %d" % pid)


def as_user(user, group, command, helper, cwd):
    """command run as user with group as its own, its supplementary groups
    from the group database, and no capability at all. setpriv still holds
    root's capabilities when it executes, so it executes a shell that
    executes the command: the permission to execute is checked for the
    user alone."""
    return subprocess.Popen(
        ["setpriv", "--reuid", user, "--regid", group, "--init-groups",
         "--inh-caps=-all", "--", "/bin/sh", "-c", 'exec "$0" "$@"']
        + command,
        cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
        env=dict({"PATH": "/usr/bin:/bin", "HOME": cwd},
                 **({"RAYDRIFT_CAPTURE_HELPER": helper} if helper else {})))


def member_captures(cli, variable, tap, tap_name, member, work):
    wrapped, sent = frames(60)
    output = os.path.join(work, "member", "capture.pcap")
    index = int(open("/sys/class/net/%s/ifindex" % tap_name).read())
    uid = int(subprocess.check_output(["id", "-u", member]))
    capture = as_user(member, "nogroup",
                      [cli, "capture", "wm3b2200bg/" + tap_name, "-w", output,
                       "-c", str(len(sent))],
                      variable, os.path.dirname(output))
    try:
        deadline = time.monotonic() + TIMEOUT
        while not bound_by(uid, index):
            if capture.poll() is not None:
                raise Failure("raydrift-cli ended before capturing: "
                              + capture.stderr.read())
            if time.monotonic() > deadline:
                raise Failure("no socket of %s was bound to %s"
                              % (member, tap_name))
            time.sleep(0.01)
        if effective_capabilities(capture.pid) != 0:
            raise Failure("the capturing program holds capabilities")

        tap.stdin.write("send\n")
        tap.stdin.flush()
        if tap.stdout.readline().split() != ["sent", str(len(sent))]:
            raise Failure("the frames could not be written into the TAP")
        _, errors = capture.communicate(timeout=TIMEOUT)
    finally:
        if capture.poll() is None:
            capture.kill()
            capture.wait()
    if capture.returncode != 0:
        raise Failure("raydrift-cli ended with %d: %s"
                      % (capture.returncode, errors))
    if "CAP_NET_RAW" in errors:
        raise Failure("the helper was not used as it should be: " + errors)
    got = pcap_frames(output)
    if got != sent:
        raise Failure("%d frames written into the TAP, %d captured, or not "
                      "the same bytes" % (len(sent), len(got)))
    print("as %s, in the group: the %d frames written into %s were captured "
          "through the helper unchanged" % (member, len(sent), tap_name))


def outsider_refused(cli, helper, variable, tap_name, outsider, group, work):
    cwd = os.path.join(work, "outsider")
    direct = as_user(outsider, "nogroup", [helper, tap_name], variable, cwd)
    _, errors = direct.communicate(timeout=TIMEOUT)
    if direct.returncode == 0 or "Permission denied" not in errors:
        raise Failure("the helper ran for %s: %d %s"
                      % (outsider, direct.returncode, errors))

    device = "wm3b2200bg/" + tap_name
    capture = as_user(outsider, "nogroup",
                      [cli, "capture", device, "-w",
                       os.path.join(cwd, "capture.pcap"), "-c", "1"],
                      variable, cwd)
    _, errors = capture.communicate(timeout=TIMEOUT)
    wanted = [
        "%s: capturing needs CAP_NET_RAW, and cannot run the capture helper "
        "%s: Permission denied; it runs for members of the group %s only"
        % (device, helper, group),
        "raydrift-cli: %s: cannot open /dev/net/%s: Permission denied"
        % (device, device),
    ]
    if capture.returncode != 1 or any(w not in errors for w in wanted):
        raise Failure("raydrift-cli as %s ended with %d and said:\n%s"
                      % (outsider, capture.returncode, errors))
    print("as %s, outside the group: the helper is refused and raydrift-cli "
          "says why:\n%s" % (outsider, errors), end="")


def main():
    installed = sys.argv[1] == "--installed"
    arguments = sys.argv[2:] if installed else sys.argv[1:]
    helper_given, cli = (os.path.abspath(path) for path in arguments[:2])
    if os.geteuid() != 0:
        print("skipped: making users and a TAP interface needs root")
        return SKIPPED
    for tool in ("setcap", "getcap", "setpriv", "useradd", "groupadd"):
        if shutil.which(tool) is None:
            print("skipped: %s is missing (scripts/install-deps.sh)" % tool)
            return SKIPPED
    # The users must reach the programs, their library and add-on; the
    # installed helper is their group's only.
    for path in [cli] if installed else [cli, helper_given]:
        if not os.access(path, os.R_OK) or os.stat(path).st_mode & 0o005 != 5:
            print("skipped: %s is not world-readable and executable" % path)
            return SKIPPED

    suffix = os.getpid() % 100000
    group = arguments[2] if installed else "rdcap%d" % suffix
    member = "rdcapin%d" % suffix
    outsider = "rdcapout%d" % suffix
    tap_name = "rdhelp%d" % suffix
    work = tempfile.mkdtemp(prefix="raydrift-helper-", dir="/tmp")
    made = []
    tap = None
    try:
        os.chmod(work, 0o755)
        if not installed:
            run("groupadd", "--system", group)
            made.append(("groupdel", group))
        for user, groups in ((member, [group]), (outsider, [])):
            command = ["useradd", "--system", "--no-create-home",
                       "--home-dir", "/nonexistent", "--shell",
                       "/usr/sbin/nologin", "--gid", "nogroup"]
            if groups:
                command += ["--groups", ",".join(groups)]
            run(*command, user)
            made.insert(0, ("userdel", user))

        if installed:
            helper = helper_given
        else:
            helper = os.path.join(work, "libexec", "raydrift-capture-helper")
            os.makedirs(os.path.dirname(helper), mode=0o755)
            shutil.copy(helper_given, helper)
            os.chown(helper, 0, int(subprocess.check_output(
                ["getent", "group", group], text=True).split(":")[2]))
            os.chmod(helper, 0o750)
            run("setcap", "cap_net_raw+ep", helper)
        capabilities = subprocess.check_output(["getcap", helper], text=True)
        if "cap_net_raw=ep" not in capabilities:
            raise Failure("the helper has the capabilities '%s'"
                          % capabilities.strip())
        for user, folder in ((member, "member"), (outsider, "outsider")):
            os.mkdir(os.path.join(work, folder))
            shutil.chown(os.path.join(work, folder), user)

        wrapped, _ = frames(60)
        frames_path = os.path.join(work, "tap-frames.bin")
        with open(frames_path, "wb") as f:
            for frame in wrapped:
                f.write(struct.pack("<I", len(frame)) + frame)
        tap = subprocess.Popen([sys.executable, TAP_FRAMES, tap_name,
                                frames_path],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               text=True)
        if tap.stdout.readline().strip() != "ready":
            raise Failure("no TAP interface")

        variable = None if installed else helper
        member_captures(cli, variable, tap, tap_name, member, work)
        outsider_refused(cli, helper, variable, tap_name, outsider, group,
                         work)
    except (Failure, subprocess.SubprocessError, OSError) as failure:
        print("helper_e2e: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if tap is not None:
            tap.stdin.close()
            tap.wait()
        for command in made:
            subprocess.run(command, stdout=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
