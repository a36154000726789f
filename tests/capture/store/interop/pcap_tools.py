#!/usr/bin/python3
"""Writes capture files with scapy and text2pcap, and reports what tshark
reads in a file, for the capture store's interop tests.

Frames are reported one per line as "length seconds micros hex" ("-" for no
bytes), the form the tests compare.

  pcap_tools.py scapy DIR       scapy-105.pcap (+ .expected) and refused files
  pcap_tools.py text2pcap DIR   text2pcap-105.pcap (+ .expected), Ethernet file
  pcap_tools.py tshark FILE     the frames as tshark reads them
"""

import json
import os
import random
import subprocess
import sys


def frames():
    """A deterministic 802.11 mix: beacons, ACK/CTS, data, and the lengths
    at the edges of the reader's buffers."""
    rng = random.Random(105)
    result = []
    stamp = 1700000000 * 1000000 + 1
    lengths = [10, 14, 24, 60, 120, 250, 300, 1500, 2047, 2048, 2049, 4000, 65535]
    for i, length in enumerate(lengths + [rng.choice([10, 14, 180, 1500]) for _ in range(40)]):
        kind = [0x80, 0xd4, 0xc4, 0x08, 0x88][i % 5]
        body = bytes([kind, 0]) + bytes(rng.getrandbits(8) for _ in range(length - 2))
        stamp += rng.choice([1, 7, 1024, 102400, 999999, 1000000, 3000001])
        result.append((stamp // 1000000, stamp % 1000000, body))
    # Stamps at the ends of the range of the record fields.
    result.append((0, 0, bytes([0x80, 0]) + bytes(30)))
    result.append((0xffffffff, 999999, bytes([0xd4, 0]) + bytes(8)))
    return result


def frame_line(seconds, micros, data):
    return "%d %d %d %s" % (len(data), seconds, micros, data.hex() or "-")


def write_expected(path, items):
    with open(path, "w") as out:
        for seconds, micros, data in items:
            out.write(frame_line(seconds, micros, data) + "\n")


def write_scapy(directory):
    import logging
    from decimal import Decimal
    from scapy.packet import Raw
    from scapy.utils import wrpcap

    # Raw frames under link type 105 are what is meant, not a mistake.
    logging.getLogger("scapy.runtime").setLevel(logging.ERROR)
    items = frames()
    packets = []
    for seconds, micros, data in items:
        packet = Raw(data)
        packet.time = Decimal(seconds) + Decimal(micros) / 1000000
        packets.append(packet)

    def write(name, **options):
        wrpcap(os.path.join(directory, name), packets, snaplen=262144, **options)

    write("scapy-105.pcap", linktype=105, endianness="<")
    write_expected(os.path.join(directory, "scapy-105.expected"), items)
    write("scapy-swapped.pcap", linktype=105, endianness=">")
    write("scapy-nano.pcap", linktype=105, endianness="<", nano=True)
    write("scapy-ethernet.pcap", linktype=1, endianness="<")


def write_text2pcap(directory):
    items = frames()[:20]
    dump = os.path.join(directory, "text2pcap.txt")
    with open(dump, "w") as out:
        for seconds, micros, data in items:
            for offset in range(0, len(data), 16):
                chunk = data[offset:offset + 16]
                out.write("%06x %s\n" % (offset, " ".join("%02x" % b for b in chunk)))
            out.write("\n")
    for link, name in ((105, "text2pcap-105.pcap"), (1, "text2pcap-ethernet.pcap")):
        subprocess.run(["text2pcap", "-q", "-F", "pcap", "-l", str(link), dump,
                        os.path.join(directory, name)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # text2pcap stamps frames itself; only lengths and bytes are known here.
    write_expected(os.path.join(directory, "text2pcap-105.expected"),
                   [(-1, -1, data) for _, _, data in items])


def dump_tshark(path):
    output = subprocess.run(["tshark", "-r", path, "-T", "json", "-x"],
                            check=True, capture_output=True).stdout
    for packet in json.loads(output or b"[]"):
        layers = packet["_source"]["layers"]
        frame = layers["frame"]
        length = int(frame["frame.cap_len"])
        if int(frame["frame.len"]) != length:
            raise SystemExit("frame.len %s differs from frame.cap_len %d"
                             % (frame["frame.len"], length))
        seconds, _, fraction = frame["frame.time_epoch"].partition(".")
        nanos = int((fraction + "000000000")[:9])
        if nanos % 1000:
            raise SystemExit("stamp finer than a microsecond: " + frame["frame.time_epoch"])
        raw = layers.get("frame_raw", [""])[0] if length else ""
        print(frame_line(int(seconds), nanos // 1000, bytes.fromhex(raw)))


def main(argv):
    if len(argv) != 3 or argv[1] not in ("scapy", "text2pcap", "tshark"):
        raise SystemExit(__doc__)
    {"scapy": write_scapy, "text2pcap": write_text2pcap, "tshark": dump_tshark}[argv[1]](argv[2])


if __name__ == "__main__":
    main(sys.argv)
