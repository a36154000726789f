#!/usr/bin/python3
"""Writes captures with scapy, text2pcap, editcap and mergecap, and reports
what tshark reads in a capture, for the capture-file interop tests of the
window and raydrift-cli.

  capture_tools.py write DIR    the captures below, in DIR
  capture_tools.py frames FILE  one line per frame: "LENGTH SECONDS MICROS
                                HEX" ("-" for no bytes), all bytes
  capture_tools.py bare FILE    one line per frame: "wlan MICROS HEX" for an
                                802.11 frame (its bytes from the MAC header
                                to the FCS, which is left out), "other
                                PROTOCOLS" for anything else
  capture_tools.py raw FILE     one line per frame: "MICROS HEX", all bytes

Captures written:
  scapy-105.pcap            link type 105, classic little-endian
                            microseconds, frames at the lengths around the
                            window's record buffers and stamps at the ends
                            of the record fields (+ scapy-105.expected)
  scapy-swapped.pcap        the same, big-endian
  scapy-nano.pcap           the same, nanosecond stamps
  scapy-ethernet.pcap       the same bytes under link type 1
  text2pcap-105.pcap        hex dumps through text2pcap, link type 105,
                            stamped by text2pcap (+ text2pcap-105.expected
                            without stamps)
  text2pcap-ethernet.pcap   the same under link type 1
  scapy-radiotap.pcap       link type 127: radiotap headers of several
                            shapes (Flags with and without FCS, TSFT before
                            Flags, an extended present bitmap, channel and
                            signal fields), classic little-endian pcap
  scapy-radiotap-be.pcap    the same, big-endian with nanosecond stamps
  scapy-radiotap.pcapng     the same as pcapng, written by scapy
  scapy-prism.pcap          link type 119, prism headers
  text2pcap-radiotap.pcapng hex dumps of radiotap frames through text2pcap
  editcap-nsec.pcap         editcap's nanosecond pcap of the radiotap file
  editcap-radiotap.pcapng   editcap's pcapng of the radiotap file
  mergecap-mixed.pcapng     mergecap of 802.11, radiotap and Ethernet
                            captures: three interfaces, one of them skipped
  crafted-sections.pcapng   two sections, the second big-endian; interfaces
                            with nanosecond, microsecond-by-default and
                            binary (2^-20) resolutions, unknown blocks and
                            options, enhanced, simple and obsolete packet
                            blocks
"""

import json
import os
import random
import struct
import subprocess
import sys

AP = "00:1b:2c:3d:4e:5f"
STATION = "a0:b1:c2:d3:e4:f5"
ROUTER = "02:00:5e:10:a0:ff"
BROADCAST = "ff:ff:ff:ff:ff:ff"
BASE = 1700000000


def edge_frames():
    """A deterministic 802.11 mix: beacons, ACK/CTS, data, and the lengths
    at the edges of the window's record buffers."""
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


def write_hex_dump(path, records):
    with open(path, "w") as out:
        for data in records:
            for offset in range(0, len(data), 16):
                chunk = data[offset:offset + 16]
                out.write("%06x %s\n" % (offset,
                                         " ".join("%02x" % b for b in chunk)))
            out.write("\n")


def write_scapy_edges(directory):
    import logging
    from decimal import Decimal
    from scapy.packet import Raw
    from scapy.utils import wrpcap

    # Raw frames under link type 105 are what is meant, not a mistake.
    logging.getLogger("scapy.runtime").setLevel(logging.ERROR)
    items = edge_frames()
    packets = []
    for seconds, micros, data in items:
        packet = Raw(data)
        packet.time = Decimal(seconds) + Decimal(micros) / 1000000
        packets.append(packet)

    def write(name, **options):
        wrpcap(os.path.join(directory, name), packets, snaplen=262144,
               **options)

    write("scapy-105.pcap", linktype=105, endianness="<")
    write_expected(os.path.join(directory, "scapy-105.expected"), items)
    write("scapy-swapped.pcap", linktype=105, endianness=">")
    write("scapy-nano.pcap", linktype=105, endianness="<", nano=True)
    write("scapy-ethernet.pcap", linktype=1, endianness="<")


def write_text2pcap_edges(directory):
    items = edge_frames()[:20]
    dump = os.path.join(directory, "text2pcap.txt")
    write_hex_dump(dump, [data for _, _, data in items])
    for link, name in ((105, "text2pcap-105.pcap"),
                       (1, "text2pcap-ethernet.pcap")):
        subprocess.run(["text2pcap", "-q", "-F", "pcap", "-l", str(link), dump,
                        os.path.join(directory, name)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # text2pcap stamps frames itself; only lengths and bytes are known here.
    write_expected(os.path.join(directory, "text2pcap-105.expected"),
                   [(-1, -1, data) for _, _, data in items])


def mac_frames():
    """Bare 802.11 frames of several kinds and lengths."""
    from scapy.layers.dot11 import (Dot11, Dot11Beacon, Dot11Elt,
                                    Dot11ProbeReq, Dot11QoS)
    from scapy.layers.l2 import LLC, SNAP
    from scapy.packet import Raw
    frames = [
        Dot11(type=0, subtype=8, addr1=BROADCAST, addr2=AP, addr3=AP)
        / Dot11Beacon() / Dot11Elt(ID=0, info=b"raydrift"),
        Dot11(type=0, subtype=4, addr1=BROADCAST, addr2=STATION,
              addr3=BROADCAST) / Dot11ProbeReq(),
        Dot11(type=1, subtype=13, addr1=AP),
        Dot11(type=1, subtype=11, addr1=AP, addr2=STATION),
        Dot11(type=2, subtype=0, FCfield=1, addr1=AP, addr2=STATION,
              addr3=ROUTER) / LLC() / SNAP() / Raw(b"to the router"),
        Dot11(type=2, subtype=0, FCfield=2, addr1=STATION, addr2=AP,
              addr3=ROUTER) / LLC() / SNAP() / Raw(bytes(range(200))),
        Dot11(type=2, subtype=8, FCfield=1, addr1=AP, addr2=STATION,
              addr3=ROUTER) / Dot11QoS(TID=5) / Raw(b"qos"),
        Dot11(type=2, subtype=4, FCfield=1, addr1=AP, addr2=STATION,
              addr3=AP),
    ]
    return [bytes(f) for f in frames]


def fcs(data):
    import zlib
    return struct.pack("<I", zlib.crc32(data) & 0xffffffff)


def radiotap_headers():
    """(header bytes, has FCS) of different shapes, built by hand so the
    lengths and alignments are exactly what the format says."""
    headers = []
    # Flags only, FCS flagged.
    headers.append((struct.pack("<BBHIB", 0, 0, 9, 0x2, 0x10), True))
    # Flags only, no FCS.
    headers.append((struct.pack("<BBHIB", 0, 0, 9, 0x2, 0x00), False))
    # TSFT (8-aligned at 8) then Flags with FCS, Rate, Channel (2-aligned).
    body = struct.pack("<QBBHH", 123456789, 0x10, 0x0c, 2437, 0x00a0)
    headers.append((struct.pack("<BBHI", 0, 0, 8 + len(body), 0xf) + body,
                    True))
    # Extended present bitmap: a second word, so TSFT aligns at 16.
    body = struct.pack("<I", 0) + bytes(4) + struct.pack("<QBb", 42, 0x10,
                                                          -40)
    present = 0x80000000 | 0x1 | 0x2 | 0x20
    headers.append((struct.pack("<BBHI", 0, 0, 8 + len(body), present)
                    + body, True))
    # No fields at all.
    headers.append((struct.pack("<BBHI", 0, 0, 8, 0), False))
    # Signal only, padded header.
    headers.append((struct.pack("<BBHIbxxx", 0, 0, 12, 0x20, -55), False))
    return headers


def radiotap_records():
    records = []
    headers = radiotap_headers()
    for i, frame in enumerate(mac_frames() * 2):
        header, has_fcs = headers[i % len(headers)]
        records.append(header + frame + (fcs(frame) if has_fcs else b""))
    return records


def stamps(count, step=102400):
    return [(BASE + (i * step) // 1000000, (i * step) % 1000000 + 7)
            for i in range(count)]


def write_classic(path, linktype, records, big_endian=False, nano=False):
    order = ">" if big_endian else "<"
    magic = 0xa1b23c4d if nano else 0xa1b2c3d4
    with open(path, "wb") as out:
        out.write(struct.pack(order + "IHHiIII", magic, 2, 4, 0, 0, 262144,
                              linktype))
        for (seconds, micros), data in zip(stamps(len(records)), records):
            fraction = micros * 1000 + 123 if nano else micros
            out.write(struct.pack(order + "IIII", seconds, fraction,
                                  len(data), len(data)))
            out.write(data)


def write_scapy(directory):
    import logging
    from decimal import Decimal
    from scapy.layers.dot11 import PrismHeader, RadioTap
    from scapy.utils import PcapNgWriter, wrpcap

    logging.getLogger("scapy.runtime").setLevel(logging.ERROR)
    packets = []
    for (seconds, micros), data in zip(stamps(len(radiotap_records())),
                                       radiotap_records()):
        packet = RadioTap(data)
        packet.time = Decimal(seconds) + Decimal(micros) / 1000000
        packets.append(packet)
    wrpcap(os.path.join(directory, "scapy-radiotap.pcap"), packets,
           linktype=127)
    # scapy's pcapng writer declares Ethernet unless told otherwise.
    writer = PcapNgWriter(os.path.join(directory, "scapy-radiotap.pcapng"))
    writer.linktype = 127
    writer.write(packets)
    writer.close()
    write_classic(os.path.join(directory, "scapy-radiotap-be.pcap"), 127,
                  radiotap_records(), big_endian=True, nano=True)

    # Prism headers from scapy, then AVS headers, which share the link
    # type and are told apart by their cookie.
    records = [bytes(PrismHeader(dev=b"wlan0") / frame)
               for frame in mac_frames()[:5]]
    for frame in mac_frames()[5:]:
        # Version, length, MAC and host time, PHY type, channel, rate,
        # antenna, priority, SSI type, signal, noise, preamble, encoding.
        avs = struct.pack(">IIQQIIIIIIiiII", 0x80211001, 64, 1, 2, 3, 6, 110,
                          0, 0, 1, -50, -95, 0, 0)
        records.append(avs + frame)
    write_classic(os.path.join(directory, "scapy-prism.pcap"), 119, records)


def write_text2pcap(directory):
    dump = os.path.join(directory, "radiotap.txt")
    write_hex_dump(dump, radiotap_records())
    subprocess.run(["text2pcap", "-q", "-F", "pcapng", "-l", "127", dump,
                    os.path.join(directory, "text2pcap-radiotap.pcapng")],
                   check=True, stdout=subprocess.DEVNULL)


def write_editcap(directory):
    source = os.path.join(directory, "scapy-radiotap.pcap")
    subprocess.run(["editcap", "-F", "nsecpcap", source,
                    os.path.join(directory, "editcap-nsec.pcap")], check=True)
    subprocess.run(["editcap", "-F", "pcapng", source,
                    os.path.join(directory, "editcap-radiotap.pcapng")],
                   check=True)

    bare = os.path.join(directory, "bare-105.pcap")
    write_classic(bare, 105, mac_frames())
    ethernet = os.path.join(directory, "ethernet.pcap")
    write_classic(ethernet, 1, [bytes.fromhex("ffffffffffff00112233445508060001"
                                              "080006040001") + bytes(30)] * 3)
    subprocess.run(["mergecap", "-F", "pcapng", "-w",
                    os.path.join(directory, "mergecap-mixed.pcapng"), bare,
                    source, ethernet], check=True)


def option(order, code, value):
    padded = value + bytes((4 - len(value) % 4) % 4)
    return struct.pack(order + "HH", code, len(value)) + padded


def block(order, kind, body):
    body = body + bytes((4 - len(body) % 4) % 4)
    length = 12 + len(body)
    return (struct.pack(order + "II", kind, length) + body
            + struct.pack(order + "I", length))


def section(order, comment):
    body = struct.pack(order + "IHHq", 0x1a2b3c4d, 1, 0, -1)
    body += option(order, 1, comment) + option(order, 0, b"")
    return block(order, 0x0a0d0d0a, body)


def interface(order, linktype, resolution=None, extra=b""):
    body = struct.pack(order + "HHI", linktype, 0, 262144)
    body += option(order, 2, b"wlan0mon") + extra
    if resolution is not None:
        body += option(order, 9, bytes([resolution]))
    body += option(order, 0, b"")
    return block(order, 1, body)


def enhanced(order, interface_id, units, data, options=b""):
    body = struct.pack(order + "IIIII", interface_id, units >> 32,
                       units & 0xffffffff, len(data), len(data))
    body += data + bytes((4 - len(data) % 4) % 4) + options
    return block(order, 6, body)


def obsolete(order, interface_id, units, data):
    body = struct.pack(order + "HHIIII", interface_id, 0, units >> 32,
                       units & 0xffffffff, len(data), len(data))
    return block(order, 2, body + data)


def write_crafted(directory):
    frames = mac_frames()
    records = radiotap_records()
    out = b""
    # Little-endian section: nanosecond radiotap interface, default
    # (microsecond) 802.11 interface; a name resolution block and a custom
    # block to skip; a comment option on a packet.
    le = "<"
    out += section(le, b"first section")
    out += interface(le, 127, resolution=9)
    out += block(le, 4, struct.pack(le + "HH", 0, 0))
    out += interface(le, 105)
    out += block(le, 0x40000bad, struct.pack(le + "I", 32473) + b"skip me")
    for i in range(6):
        units = (BASE + i) * 1000000000 + 123456789 + i
        out += enhanced(le, 0, units, records[i],
                        option(le, 1, b"a comment") + option(le, 0, b""))
    for i in range(3):
        out += enhanced(le, 1, (BASE + 10 + i) * 1000000 + 250000 + i,
                        frames[i])
    out += obsolete(le, 1, (BASE + 20) * 1000000 + 5, frames[3])
    # An interface statistics block, to skip.
    out += block(le, 5, struct.pack(le + "III", 0, 0, 0))

    # Big-endian section: its interfaces are numbered afresh; binary
    # resolution 2^-20; a simple packet block on interface 0.
    be = ">"
    out += section(be, b"second section")
    out += interface(be, 105, resolution=0x80 | 20)
    out += interface(be, 127, resolution=6)
    for i in range(4):
        units = (BASE + 30 + i) * (1 << 20) + (1 << 19) + i * 1000
        out += enhanced(be, 0, units, frames[4 + i])
    out += block(be, 3, struct.pack(be + "I", len(frames[0])) + frames[0])
    for i in range(4):
        out += enhanced(be, 1, (BASE + 40 + i) * 1000000 + i, records[6 + i])
    with open(os.path.join(directory, "crafted-sections.pcapng"), "wb") as f:
        f.write(out)


def tshark_frames(path):
    output = subprocess.run(["tshark", "-n", "-r", path, "-T", "json", "-x"],
                            check=True, capture_output=True).stdout
    for packet in json.loads(output):
        layers = packet["_source"]["layers"]
        frame = layers["frame"]
        # Simple packet blocks carry no time stamp.
        seconds, _, fraction = frame.get("frame.time_epoch",
                                         "0").partition(".")
        micros = int(seconds) * 1000000 + int((fraction + "000000")[:6])
        raw = layers["frame_raw"][0]
        yield layers, frame, micros, raw


def find_raw(layers, name):
    """The first "name" raw entry anywhere in the layer tree."""
    if isinstance(layers, dict):
        for key, value in layers.items():
            if key == name:
                return value
            found = find_raw(value, name)
            if found is not None:
                return found
    elif isinstance(layers, list):
        for value in layers:
            found = find_raw(value, name)
            if found is not None:
                return found
    return None


def report_bare(path):
    for layers, frame, micros, raw in tshark_frames(path):
        wlan = layers.get("wlan_raw")
        if wlan is None:
            print("other %s" % frame["frame.protocols"])
            continue
        start = wlan[1]
        end = len(raw) // 2
        fcs_raw = find_raw(layers, "wlan.fcs_raw")
        if fcs_raw is not None:
            end = fcs_raw[1]
        print("wlan %d %s" % (micros, raw[2 * start:2 * end] or "-"))


def report_frames(path):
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
            raise SystemExit("stamp finer than a microsecond: "
                             + frame["frame.time_epoch"])
        raw = layers.get("frame_raw", [""])[0] if length else ""
        print(frame_line(int(seconds), nanos // 1000, bytes.fromhex(raw)))


def report_raw(path):
    for layers, frame, micros, raw in tshark_frames(path):
        print("%d %s" % (micros, raw or "-"))


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    command, argument = sys.argv[1], sys.argv[2]
    if command == "write":
        os.makedirs(argument, exist_ok=True)
        write_scapy_edges(argument)
        write_text2pcap_edges(argument)
        write_scapy(argument)
        write_text2pcap(argument)
        write_editcap(argument)
        write_crafted(argument)
    elif command == "frames":
        report_frames(argument)
    elif command == "bare":
        report_bare(argument)
    elif command == "raw":
        report_raw(argument)
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
