#!/usr/bin/python3
"""Captures through the capture helper as an ordinary user would.

    helper_e2e.py HELPER RAYDRIFT-CLI
    helper_e2e.py --installed HELPER RAYDRIFT-CLI GROUP

Makes a group and two users of its own (one in the group, one outside it), a
copy of HELPER owned by root and the group, mode 0750, with cap_net_raw, and
a TAP interface of link type 803. With --installed, HELPER is the installed
helper, left as the package set it, GROUP its group, and raydrift-cli finds
the helper where it was built to look. As the member, with no capability of
its own, raydrift-cli captures from the TAP through the helper and must get
every frame written into it; as the outsider, running the helper is refused
and raydrift-cli says why and that the device cannot be opened. Everything
made is removed at the end. Needs root; exits 77 (skipped) without it.

helper_window_e2e.py does the same with the window, through HelperWorld."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
TIMEOUT = 60
E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                   "app", "e2e")
TAP_FRAMES = os.path.join(E2E, "tap_frames.py")
sys.path.insert(0, E2E)

from e2e import radiotap_frames  # noqa: E402


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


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


def effective_capabilities(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("CapEff:"):
                return int(line.split()[1], 16)
    raise Failure("no CapEff for process %d" % pid)


class HelperWorld:
    """The group, its member and an outsider, the helper with cap_net_raw
    for the group, and a radiotap TAP that writes FRAMES frames on send();
    all of it removed on leaving. Given installed, the helper and group are
    the package's and are left as they are."""

    FRAMES = 60

    def __init__(self, helper, programs, installed_group=None):
        if os.geteuid() != 0:
            raise Skip("making users and a TAP interface needs root")
        for tool in ("setcap", "getcap", "setpriv", "useradd", "groupadd"):
            if shutil.which(tool) is None:
                raise Skip("%s is missing (scripts/install-deps.sh)" % tool)
        self.installed = installed_group is not None
        # The users must reach the programs, their library and add-on; the
        # installed helper is the group's only.
        for path in programs if self.installed else programs + [helper]:
            if os.stat(path).st_mode & 0o005 != 5:
                raise Skip("%s is not world-readable and executable" % path)
        suffix = os.getpid() % 100000
        self.given = helper
        self.group = installed_group or "rdcap%d" % suffix
        self.member = "rdcapin%d" % suffix
        self.outsider = "rdcapout%d" % suffix
        self.tap_name = "rdhelp%d" % suffix
        self.wrapped, self.sent = radiotap_frames(self.FRAMES)
        self.made = []
        self.tap = None
        self.work = None

    def __enter__(self):
        try:
            self.make()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def make(self):
        self.work = tempfile.mkdtemp(prefix="raydrift-helper-", dir="/tmp")
        os.chmod(self.work, 0o755)
        if not self.installed:
            run("groupadd", "--system", self.group)
            self.made.append(("groupdel", self.group))
        for user, groups in ((self.member, [self.group]),
                             (self.outsider, [])):
            command = ["useradd", "--system", "--no-create-home",
                       "--home-dir", "/nonexistent", "--shell",
                       "/usr/sbin/nologin", "--gid", "nogroup"]
            if groups:
                command += ["--groups", ",".join(groups)]
            run(*command, user)
            self.made.insert(0, ("userdel", user))
            os.mkdir(self.folder(user))
            shutil.chown(self.folder(user), user)

        if self.installed:
            self.helper = self.given
        else:
            self.helper = os.path.join(self.work, "libexec",
                                       "raydrift-capture-helper")
            os.makedirs(os.path.dirname(self.helper), mode=0o755)
            shutil.copy(self.given, self.helper)
            os.chown(self.helper, 0, int(subprocess.check_output(
                ["getent", "group", self.group], text=True).split(":")[2]))
            os.chmod(self.helper, 0o750)
            run("setcap", "cap_net_raw+ep", self.helper)
        capabilities = subprocess.check_output(["getcap", self.helper],
                                               text=True)
        if "cap_net_raw=ep" not in capabilities:
            raise Failure("the helper has the capabilities '%s'"
                          % capabilities.strip())

        frames_path = os.path.join(self.work, "tap-frames.bin")
        with open(frames_path, "wb") as f:
            for frame in self.wrapped:
                f.write(struct.pack("<I", len(frame)) + frame)
        self.tap = subprocess.Popen(
            [sys.executable, TAP_FRAMES, self.tap_name, frames_path],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.tap.stdout.readline().strip() != "ready":
            raise Failure("no TAP interface")
        self.index = int(open("/sys/class/net/%s/ifindex"
                              % self.tap_name).read())

    def __exit__(self, *_):
        if self.tap is not None:
            self.tap.stdin.close()
            self.tap.wait()
            self.tap = None
        for command in self.made:
            subprocess.run(command, stdout=subprocess.DEVNULL)
        self.made = []
        if self.work is not None:
            shutil.rmtree(self.work, ignore_errors=True)
        return False

    def folder(self, user):
        return os.path.join(self.work, user)

    def device(self):
        return "wm3b2200bg/" + self.tap_name

    def refusal(self):
        """What the bridge writes when the user may not run the helper."""
        return ("%s: capturing needs CAP_NET_RAW, and cannot run the capture "
                "helper %s: Permission denied; it runs for members of the "
                "group %s only" % (self.device(), self.helper, self.group))

    def as_user(self, user, command, environment=None):
        """command run as user, nogroup its own group, its supplementary
        groups from the group database, and no capability at all, in its
        folder. setpriv still holds root's capabilities when it executes, so
        it executes a shell that executes the command: the permission to
        execute is checked for the user alone."""
        variables = {"PATH": "/usr/bin:/bin", "HOME": self.folder(user)}
        if not self.installed:
            variables["RAYDRIFT_CAPTURE_HELPER"] = self.helper
        variables.update(environment or {})
        return subprocess.Popen(
            ["setpriv", "--reuid", user, "--regid", "nogroup",
             "--init-groups", "--inh-caps=-all", "--", "/bin/sh", "-c",
             'exec "$0" "$@"'] + command,
            cwd=self.folder(user), stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True, env=variables)

    def bound_by(self, user):
        """True once a packet socket of user is bound to the TAP."""
        uid = int(subprocess.check_output(["id", "-u", user]))
        with open("/proc/net/packet") as table:
            next(table)
            for line in table:
                fields = line.split()
                if int(fields[4]) == self.index and int(fields[7]) == uid:
                    return True
        return False

    def wait_bound(self, user, process):
        deadline = time.monotonic() + TIMEOUT
        while not self.bound_by(user):
            if process.poll() is not None:
                raise Failure("the program ended before capturing: "
                              + process.stderr.read())
            if time.monotonic() > deadline:
                raise Failure("no socket of %s was bound to %s"
                              % (user, self.tap_name))
            time.sleep(0.01)
        if effective_capabilities(process.pid) != 0:
            raise Failure("the capturing program holds capabilities")

    def send(self):
        self.tap.stdin.write("send\n")
        self.tap.stdin.flush()
        if self.tap.stdout.readline().split() != ["sent", str(len(self.sent))]:
            raise Failure("the frames could not be written into the TAP")


def member_captures(world, cli):
    output = os.path.join(world.folder(world.member), "capture.pcap")
    capture = world.as_user(world.member,
                            [cli, "capture", world.device(), "-w", output,
                             "-c", str(len(world.sent))])
    try:
        world.wait_bound(world.member, capture)
        world.send()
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
    if got != world.sent:
        raise Failure("%d frames written into the TAP, %d captured, or not "
                      "the same bytes" % (len(world.sent), len(got)))
    print("as %s, in the group: the %d frames written into %s were captured "
          "through the helper unchanged"
          % (world.member, len(world.sent), world.tap_name))


def outsider_refused(world, cli):
    direct = world.as_user(world.outsider, [world.helper, world.tap_name])
    _, errors = direct.communicate(timeout=TIMEOUT)
    if direct.returncode == 0 or "Permission denied" not in errors:
        raise Failure("the helper ran for %s: %d %s"
                      % (world.outsider, direct.returncode, errors))

    output = os.path.join(world.folder(world.outsider), "capture.pcap")
    capture = world.as_user(world.outsider, [cli, "capture", world.device(),
                                             "-w", output, "-c", "1"])
    _, errors = capture.communicate(timeout=TIMEOUT)
    wanted = [
        world.refusal(),
        "raydrift-cli: %s: cannot open /dev/net/%s: Permission denied"
        % (world.device(), world.device()),
    ]
    if capture.returncode != 1 or any(w not in errors for w in wanted):
        raise Failure("raydrift-cli as %s ended with %d and said:\n%s"
                      % (world.outsider, capture.returncode, errors))
    print("as %s, outside the group: the helper is refused and raydrift-cli "
          "says why:\n%s" % (world.outsider, errors), end="")


def main():
    installed = sys.argv[1] == "--installed"
    arguments = sys.argv[2:] if installed else sys.argv[1:]
    helper, cli = (os.path.abspath(path) for path in arguments[:2])
    try:
        with HelperWorld(helper, [cli],
                         arguments[2] if installed else None) as world:
            member_captures(world, cli)
            outsider_refused(world, cli)
    except Skip as reason:
        print("skipped: %s" % reason)
        return SKIPPED
    except (Failure, subprocess.SubprocessError, OSError) as failure:
        print("helper_e2e: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
