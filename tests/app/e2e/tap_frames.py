#!/usr/bin/python3
"""Makes a TAP interface that passes for a monitor-mode interface (link type
803, radiotap), and writes radiotap frames into it on request.

    tap_frames.py NAME FRAMES.bin

Creates NAME, prints "ready" once it is up, then for every line "send" on
standard input writes each frame of FRAMES.bin (records: 4-byte little-endian
length, then the bytes), printing "sent N". Ends, removing the interface, at
end of input."""

import fcntl
import os
import socket
import struct
import sys

TUNSETIFF = 0x400454CA
TUNSETLINK = 0x400454CD
IFF_TAP = 0x0002
IFF_NO_PI = 0x1000
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1
ARPHRD_IEEE80211_RADIOTAP = 803


def frames(path):
    data = open(path, "rb").read()
    offset = 0
    while offset < len(data):
        (length,) = struct.unpack_from("<I", data, offset)
        offset += 4
        yield data[offset:offset + length]
        offset += length


def main():
    name, path = sys.argv[1], sys.argv[2]
    tap = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(tap, TUNSETIFF, struct.pack("16sH", name.encode(),
                                            IFF_TAP | IFF_NO_PI))
    # The link type can change only while the interface is down.
    fcntl.ioctl(tap, TUNSETLINK, ARPHRD_IEEE80211_RADIOTAP)
    control = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    request = struct.pack("16sH", name.encode(), 0)
    flags = struct.unpack("16sH", fcntl.ioctl(control, SIOCGIFFLAGS,
                                              request))[1]
    fcntl.ioctl(control, SIOCSIFFLAGS, struct.pack("16sH", name.encode(),
                                                   flags | IFF_UP))
    print("ready", flush=True)
    for line in sys.stdin:
        if line.strip() != "send":
            continue
        count = 0
        for frame in frames(path):
            os.write(tap, frame)
            count += 1
        print("sent", count, flush=True)
    os.close(tap)


if __name__ == "__main__":
    main()
