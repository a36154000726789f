"""Writes the captures the decoder is compared with tshark on.

make_fixtures.py DIR writes into DIR:
  crafted.pcap   frames built with scapy: every type, subtype and
                 ToDS/FromDS combination, each with addresses of its own
  dumped.pcap    realistic and cut-short frames, written as a hex dump and
                 turned into a capture by text2pcap -l 105
"""

import os
import subprocess
import sys

from scapy.layers.dot11 import Dot11, Dot11QoS
from scapy.packet import Raw
from scapy.utils import wrpcap


def address(role, index):
    """A unicast address naming its role (1 to 4) and its frame."""
    return "%02x:%02x:%02x:c0:fe:%02x" % (
        0x02 + 0x10 * role, (index >> 8) & 0xFF, index & 0xFF, 0xA0 + role)


def crafted_frames():
    frames = []
    for frame_type in range(4):
        for subtype in range(16):
            for ds in range(4):
                index = len(frames)
                frame = Dot11(type=frame_type, subtype=subtype, FCfield=ds,
                              addr1=address(1, index), addr2=address(2, index),
                              addr3=address(3, index), addr4=address(4, index))
                # Without their QoS control field tshark cannot dissect
                # QoS data subtypes at all.
                if frame_type == 2 and subtype >= 8:
                    frame = frame / Dot11QoS(TID=index % 8)
                # Nor a control wrapper without the frame control and HT
                # control of the frame it carries (here an ACK).
                if frame_type == 1 and subtype == 7:
                    frame = frame / Raw(bytes.fromhex("d400 00000000"))
                frames.append(frame)
    return frames


AP = "00 1B 2C 3D 4E 5F"
STATION = "A0 B1 C2 D3 E4 F5"
ROUTER = "02 00 5E 10 A0 FF"
BROADCAST = "FF FF FF FF FF FF"
LLC_IPV4 = "AA AA 03 00 00 00 08 00 45 00 00 1C 00 01 00 00 40 11"

DUMPED_FRAMES = [
    # beacon with SSID "raydrift", rates, DS parameter set
    "80 00 00 00 " + BROADCAST + " " + AP + " " + AP +
    " 30 12 00 01 02 03 04 05 06 07 64 00 11 04"
    " 00 08 72 61 79 64 72 69 66 74 01 04 82 84 8B 96 03 01 06",
    # probe request to broadcast, probe response
    "40 00 00 00 " + BROADCAST + " " + STATION + " " + BROADCAST +
    " 40 00 00 00 01 04 82 84 8B 96",
    "50 00 3A 01 " + STATION + " " + AP + " " + AP +
    " 50 12 00 01 02 03 04 05 06 07 64 00 11 04 00 08 72 61 79 64 72 69 66 74",
    # authentication, association request, deauthentication
    "B0 00 3A 01 " + AP + " " + STATION + " " + AP + " 60 00 00 00 01 00 00 00",
    "00 00 3A 01 " + AP + " " + STATION + " " + AP +
    " 70 00 11 04 0A 00 00 08 72 61 79 64 72 69 66 74",
    "C0 00 3A 01 " + STATION + " " + AP + " " + AP + " 80 00 07 00",
    # control: RTS, CTS, ACK, PS-Poll, CF-End
    "B4 00 2C 01 " + AP + " " + STATION,
    "C4 00 18 01 " + STATION,
    "D4 00 00 00 " + AP,
    "A4 10 01 C0 " + AP + " " + STATION,
    "E4 00 00 00 " + BROADCAST + " " + AP,
    # data to and from the distribution system, between stations, and
    # between distribution systems
    "08 01 2C 00 " + AP + " " + STATION + " " + ROUTER + " 90 00 " + LLC_IPV4,
    "08 02 2C 00 " + STATION + " " + AP + " " + ROUTER + " A0 00 " + LLC_IPV4,
    "08 00 2C 00 " + STATION + " " + AP + " " + AP + " B0 00 " + LLC_IPV4,
    "08 03 2C 00 " + AP + " " + STATION + " " + ROUTER + " C0 00 " +
    "66 77 88 99 AA BB " + LLC_IPV4,
    # protected data, QoS data, null function, QoS null
    "08 41 2C 00 " + AP + " " + STATION + " " + ROUTER +
    " D0 00 01 00 00 20 00 00 00 00 DE AD BE EF",
    "88 01 2C 00 " + AP + " " + STATION + " " + ROUTER + " E0 00 05 00 " +
    LLC_IPV4,
    "48 11 2C 00 " + AP + " " + STATION + " " + AP + " F0 00",
    "C8 01 2C 00 " + AP + " " + STATION + " " + AP + " 00 01 00 00",
    # reserved frame type
    "0C 00 00 00 " + STATION + " " + AP,
    # cut short: no frame control, frame control only, a beacon without
    # its Address 2, data to the distribution system without all of
    # Address 3, a CTS without all of Address 1
    "80",
    "D4 00",
    "80 00 00 00 " + BROADCAST + " 00 1B",
    "08 01 2C 00 " + AP + " " + STATION + " 02 00 5E 10",
    "C4 00 18 01 A0 B1 C2",
]


def write_hex_dump(path):
    with open(path, "w") as dump:
        for frame in DUMPED_FRAMES:
            octets = frame.split()
            for offset in range(0, len(octets), 16):
                dump.write("%06x %s\n" % (offset,
                                          " ".join(octets[offset:offset + 16])))
            dump.write("\n")


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_fixtures.py DIR\n")
        return 2
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)

    wrpcap(os.path.join(directory, "crafted.pcap"), crafted_frames(),
           linktype=105)

    dump = os.path.join(directory, "dumped.txt")
    write_hex_dump(dump)
    subprocess.run(["text2pcap", "-q", "-F", "pcap", "-l", "105", dump,
                    os.path.join(directory, "dumped.pcap")],
                   check=True, stdout=subprocess.DEVNULL)
    return 0


if __name__ == "__main__":
    sys.exit(main())
