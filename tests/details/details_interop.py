#!/usr/bin/python3
"""Compares raydrift-cli show with tshark, frame by frame and field by field
by display-filter name.

  details_interop.py write DIR        writes elements.pcap into DIR: frames
                                      of every kind made with scapy, with
                                      the element sets real stations send
  details_interop.py compare CLI FILE compares show --format json with
                                      tshark -T json on FILE; prints each
                                      difference, exits 1 when there is one

Only the fields named below are compared; a name is compared in every frame
where either side has it, as the list of its values in frame order.
"""

import json
import subprocess
import sys

AP = "00:1b:2c:3d:4e:5f"
AP2 = "00:1b:2c:3d:4e:60"
STATION = "a0:b1:c2:d3:e4:f5"
STATION2 = "a0:b1:c2:d3:e4:f6"
ROUTER = "02:00:5e:10:a0:ff"
BROADCAST = "ff:ff:ff:ff:ff:ff"

NUMBERS = [
    "wlan.fc", "wlan.fc.type_subtype", "wlan.fc.version", "wlan.fc.type",
    "wlan.fc.subtype", "wlan.flags", "wlan.fc.ds", "wlan.duration", "wlan.aid",
    "wlan.seq", "wlan.frag", "wlan.qos", "wlan.qos.tid", "wlan.qos.priority",
    "wlan.qos.ack", "wlan.htc", "wlan.fixed.timestamp", "wlan.fixed.beacon",
    "wlan.fixed.capabilities", "wlan.ds.current_channel",
    "wlan.fixed.reason_code", "wlan.fixed.status_code",
    "wlan.fixed.auth.alg", "wlan.fixed.auth_seq", "wlan.fixed.listen_ival",
    "wlan.fixed.aid", "wlan.fixed.category_code", "wlan.supported_rates",
    "wlan.extended_supported_rates", "wlan.tim.dtim_count",
    "wlan.tim.dtim_period", "wlan.tim.bmapctl",
    "wlan.country_info.environment", "wlan.country_info.fnm.fcn",
    "wlan.country_info.fnm.nc", "wlan.rsn.version", "wlan.rsn.gcs",
    "wlan.rsn.gcs.oui", "wlan.rsn.gcs.type", "wlan.rsn.pcs.count",
    "wlan.rsn.pcs.oui", "wlan.rsn.pcs.type", "wlan.rsn.akms.count",
    "wlan.rsn.akms.oui", "wlan.rsn.akms.type", "wlan.rsn.capabilities",
    "wlan.tag.number", "wlan.tag.length", "wlan.tag.oui",
    "wlan.tag.vendor.oui.type", "wlan.ht.capabilities", "wlan.ht.ampduparam",
    "wlan.ht.info.primarychannel", "wlan.ht.info.delim1",
    "wlan.vht.capabilities", "wlan.vht.mcsset.rxmcsmap",
    "wlan.vht.op.channelwidth", "wlan.vht.op.channelcenter0",
    "wlan.vht.op.channelcenter1", "wlan.vht.op.basicmcsmap", "wlan.extcap",
    "wlan.ba.control", "wlan.fixed.ssc", "wlan.fixed.ssc.sequence",
    "wlan.fixed.ssc.fragment",
]
FLAGS = [
    "wlan.fc.tods", "wlan.fc.fromds", "wlan.fc.frag", "wlan.fc.retry",
    "wlan.fc.pwrmgt", "wlan.fc.moredata", "wlan.fc.protected",
    "wlan.fc.order", "wlan.qos.eosp", "wlan.qos.amsdupresent",
    "wlan.fixed.capabilities.ess", "wlan.fixed.capabilities.ibss",
    "wlan.fixed.capabilities.privacy",
    "wlan.fixed.capabilities.short_preamble",
    "wlan.fixed.capabilities.spec_man", "wlan.fixed.capabilities.qos",
    "wlan.fixed.capabilities.short_slot_time",
    "wlan.fixed.capabilities.apsd",
    "wlan.fixed.capabilities.radio_measurement",
    "wlan.rsn.capabilities.preauth", "wlan.rsn.capabilities.mfpr",
    "wlan.rsn.capabilities.mfpc", "wlan.ht.capabilities.ldpccoding",
    "wlan.ht.capabilities.width", "wlan.ht.capabilities.short20",
    "wlan.ht.capabilities.short40",
]
ADDRESSES = ["wlan.ra", "wlan.ta", "wlan.da", "wlan.sa", "wlan.bssid",
             "wlan.fixed.current_ap"]
# tshark holds these as bytes, show as text or bytes.
BYTES = ["wlan.ssid", "wlan.country_info.code", "wlan.ba.bm",
         "wlan.tim.partial_virtual_bitmap"]

COMPARED = set(NUMBERS + FLAGS + ADDRESSES + BYTES)


def element(number, info):
    from scapy.layers.dot11 import Dot11Elt
    return Dot11Elt(ID=number, info=info)


def element_sets():
    """Bodies of the elements real access points and stations send."""
    rsn_psk = bytes.fromhex("0100000fac040100000fac040100000fac020c00")
    rsn_mixed = bytes.fromhex(
        "0100000fac020200000fac04000fac020200000fac02000fac08c000")
    ht_caps = bytes.fromhex("ef0117ffff000000000000000000000000000000"
                            "000000000000")
    ht_op = bytes.fromhex("24050400000000000000000000000000000000000000")
    vht_caps = bytes.fromhex("b279c33ffaff0c03faff0c03")
    vht_op = bytes.fromhex("012a00fcff")
    wmm_parameter = bytes.fromhex(
        "0050f2020101800003a4000027a4000042435e0062322f00")
    wmm_info = bytes.fromhex("0050f202000100")
    wps = bytes.fromhex("0050f204104a0001101044000102")
    return {
        "ssid": element(0, b"raydrift"),
        "hidden": element(0, b""),
        "rates": element(1, bytes([0x82, 0x84, 0x8b, 0x96, 0x0c, 0x12, 0x18,
                                   0x24])),
        "ext_rates": element(50, bytes([0x30, 0x48, 0x60, 0x6c])),
        "ds6": element(3, b"\x06"),
        "ds36": element(3, b"\x24"),
        "tim": element(5, bytes([0, 3, 0, 0])),
        "tim_bitmap": element(5, bytes([1, 3, 0x01, 0x02, 0x40])),
        "country": element(7, b"DE \x01\x0d\x14"),
        "country_5g": element(7, b"USO\x24\x04\x17\x95\x05\x1e\x00"),
        "rsn": element(48, rsn_psk),
        "rsn_mixed": element(48, rsn_mixed),
        "ht_caps": element(45, ht_caps),
        "ht_op": element(61, ht_op),
        "vht_caps": element(191, vht_caps),
        "vht_op": element(192, vht_op),
        "ext_caps": element(127, bytes([0x04, 0x00, 0x08, 0x02, 0x00, 0x00,
                                        0x00, 0x40])),
        "wmm": element(221, wmm_parameter),
        "wmm_info": element(221, wmm_info),
        "wps": element(221, wps),
        "vendor": element(221, bytes.fromhex("00904c0408bf0c")),
        "unknown": element(200, b"\x01\x02"),
    }


def written_frames():
    from scapy.layers.dot11 import (
        Dot11, Dot11AssoReq, Dot11AssoResp, Dot11Auth,
        Dot11Beacon, Dot11Deauth, Dot11Disas, Dot11ProbeReq, Dot11ProbeResp,
        Dot11QoS, Dot11ReassoReq, Dot11ReassoResp)
    from scapy.packet import Raw

    e = element_sets()

    def mgmt(subtype, destination, source, bssid, sequence=0, flags=0):
        return Dot11(type=0, subtype=subtype, FCfield=flags, ID=314,
                     addr1=destination, addr2=source, addr3=bssid,
                     SC=sequence << 4)

    def elements(*names):
        packet = e[names[0]]
        for name in names[1:]:
            packet = packet / e[name]
        return packet

    frames = [
        mgmt(8, BROADCAST, AP, AP, 1234) / Dot11Beacon(
            timestamp=123456789012, beacon_interval=100, cap=0x0431)
        / elements("ssid", "rates", "ds6", "tim", "country", "rsn",
                   "ht_caps", "ht_op", "ext_rates", "ext_caps", "vht_caps",
                   "vht_op", "wmm", "wps", "vendor", "unknown"),
        mgmt(8, BROADCAST, AP2, AP2, 4095) / Dot11Beacon(
            timestamp=1, beacon_interval=200, cap=0x1101)
        / elements("hidden", "rates", "ds36", "tim_bitmap", "country_5g",
                   "rsn_mixed", "ht_caps", "ht_op", "vht_caps", "vht_op",
                   "wmm"),
        mgmt(4, BROADCAST, STATION, BROADCAST, 7) / Dot11ProbeReq()
        / elements("hidden", "rates", "ext_rates", "ht_caps", "ext_caps",
                   "vht_caps", "wmm_info", "wps"),
        mgmt(4, BROADCAST, STATION, BROADCAST, 8) / Dot11ProbeReq()
        / elements("ssid", "rates"),
        mgmt(5, STATION, AP, AP, 99) / Dot11ProbeResp(
            timestamp=987654321, beacon_interval=100, cap=0x0411)
        / elements("ssid", "rates", "ds6", "country", "rsn", "ht_caps",
                   "ht_op", "ext_rates", "vht_caps", "vht_op", "wmm"),
        mgmt(11, AP, STATION, AP, 10) / Dot11Auth(algo=0, seqnum=1,
                                                  status=0),
        mgmt(11, STATION, AP, AP, 11) / Dot11Auth(algo=0, seqnum=2,
                                                  status=0),
        mgmt(11, STATION, AP, AP, 12) / Dot11Auth(algo=1, seqnum=2, status=0)
        / element(16, bytes(range(128))),
        mgmt(11, STATION, AP, AP, 13) / Dot11Auth(algo=3, seqnum=1,
                                                  status=77),
        mgmt(0, AP, STATION, AP, 14) / Dot11AssoReq(cap=0x0431,
                                                    listen_interval=10)
        / elements("ssid", "rates", "ext_rates", "rsn", "ht_caps",
                   "ext_caps", "vht_caps", "wmm_info"),
        mgmt(1, STATION, AP, AP, 15) / Dot11AssoResp(cap=0x0431, status=0,
                                                     AID=0xc001)
        / elements("rates", "ext_rates", "ht_caps", "ht_op", "vht_caps",
                   "vht_op", "wmm"),
        mgmt(1, STATION, AP, AP, 16) / Dot11AssoResp(cap=0x0431, status=17,
                                                     AID=0),
        mgmt(2, AP2, STATION, AP2, 17) / Dot11ReassoReq(
            cap=0x0431, listen_interval=5, current_AP=AP)
        / elements("ssid", "rates", "rsn", "ht_caps"),
        mgmt(3, STATION, AP2, AP2, 18) / Dot11ReassoResp(
            cap=0x0431, status=0, AID=0xc002) / elements("rates", "ht_op"),
        mgmt(10, STATION, AP, AP, 19) / Dot11Disas(reason=8),
        mgmt(12, STATION, AP, AP, 20) / Dot11Deauth(reason=7),
        mgmt(12, AP, STATION, AP, 21) / Dot11Deauth(reason=3),
        mgmt(12, BROADCAST, AP, AP, 22) / Dot11Deauth(reason=1),
        mgmt(12, STATION, AP, AP, 23, flags=0x08) / Dot11Deauth(reason=15),
        # action: ADDBA request, spectrum management, SA query
        mgmt(13, AP, STATION, AP, 24) / Raw(bytes.fromhex(
            "0300011a1000000000")),
        mgmt(13, STATION, AP, AP, 25) / Raw(bytes.fromhex("0004012500")),
        mgmt(13, STATION, AP, AP, 26) / Raw(bytes.fromhex("08000102")),
        # QoS data in both directions, A-MSDU, no ack, power management
        Dot11(type=2, subtype=8, FCfield=0x01, ID=44, addr1=AP,
              addr2=STATION, addr3=ROUTER, SC=100 << 4)
        / Dot11QoS(TID=6) / Raw(bytes.fromhex("aaaa030000000800450000")),
        Dot11(type=2, subtype=8, FCfield=0x02, ID=44, addr1=STATION,
              addr2=AP, addr3=ROUTER, SC=(101 << 4) | 2)
        / Dot11QoS(TID=5, EOSP=1, Ack_Policy=1) / Raw(b"\xaa\xaa\x03"),
        Dot11(type=2, subtype=8, FCfield=0x19, ID=44, addr1=AP,
              addr2=STATION, addr3=ROUTER, SC=102 << 4)
        / Dot11QoS(TID=0, A_MSDU_Present=1) / Raw(b"\x00" * 20),
        # QoS null, null function, data with more data
        Dot11(type=2, subtype=12, FCfield=0x11, ID=0, addr1=AP,
              addr2=STATION, addr3=AP, SC=103 << 4) / Dot11QoS(TID=7),
        Dot11(type=2, subtype=4, FCfield=0x11, addr1=AP, addr2=STATION,
              addr3=AP, SC=104 << 4),
        Dot11(type=2, subtype=0, FCfield=0x22, addr1=STATION, addr2=AP,
              addr3=ROUTER, SC=105 << 4) / Raw(b"\xaa\xaa\x03\x00\x00\x00"),
        # four addresses: data and QoS data
        Dot11(type=2, subtype=0, FCfield=0x03, addr1=AP2, addr2=AP,
              addr3=ROUTER, addr4=STATION, SC=106 << 4)
        / Raw(b"\xaa\xaa\x03\x00\x00\x00\x08\x00"),
        Dot11(type=2, subtype=8, FCfield=0x03, addr1=AP2, addr2=AP,
              addr3=ROUTER, addr4=STATION, SC=107 << 4) / Dot11QoS(TID=3)
        / Raw(b"\xaa\xaa\x03"),
        # protected QoS data (CCMP)
        Dot11(type=2, subtype=8, FCfield=0x41, addr1=AP, addr2=STATION,
              addr3=ROUTER, SC=108 << 4) / Dot11QoS(TID=0)
        / Raw(bytes.fromhex("0100002000000000") + b"\x5a" * 24),
        # +HTC on QoS data
        Dot11(type=2, subtype=8, FCfield=0x81, addr1=AP, addr2=STATION,
              addr3=ROUTER, SC=109 << 4) / Dot11QoS(TID=1)
        / Raw(bytes.fromhex("0c000000") + b"\xaa\xaa\x03\x00\x00\x00"),
        # control: RTS, CTS, ACK, PS-Poll, CF-End, BAR, BA
        Dot11(type=1, subtype=11, ID=300, addr1=AP, addr2=STATION),
        Dot11(type=1, subtype=12, ID=250, addr1=STATION),
        Dot11(type=1, subtype=13, ID=0, addr1=AP),
        Dot11(type=1, subtype=10, ID=0x01c0, addr1=AP, addr2=STATION),
        Dot11(type=1, subtype=14, ID=0, addr1=BROADCAST, addr2=AP),
        Dot11(type=1, subtype=8, ID=60, addr1=AP, addr2=STATION)
        / Raw(bytes.fromhex("0450 4006")),
        Dot11(type=1, subtype=9, ID=0, addr1=STATION, addr2=AP)
        / Raw(bytes.fromhex("0550 4006 ffff000000000000")),
    ]
    return frames


def write(directory):
    from scapy.utils import wrpcap
    import os
    os.makedirs(directory, exist_ok=True)
    wrpcap(os.path.join(directory, "elements.pcap"), written_frames(),
           linktype=105)


def tshark_fields(path):
    """Per frame, a list of (name, value) in tree order."""
    output = subprocess.run(["tshark", "-n", "-r", path, "-T", "json"],
                            check=True, capture_output=True).stdout
    packets = json.loads(output, object_pairs_hook=lambda pairs: pairs)
    frames = []
    for packet in packets:
        fields = []

        def walk(pairs):
            for name, value in pairs:
                if name.endswith("_raw"):
                    continue
                if isinstance(value, list) and value and isinstance(
                        value[0], tuple):
                    walk(value)
                elif isinstance(value, str):
                    fields.append((name, value))
                elif isinstance(value, list):
                    fields.extend((name, item) for item in value
                                  if isinstance(item, str))
        source = dict(packet)["_source"]
        walk(dict(source)["layers"])
        frames.append(fields)
    return frames


def show_fields(cli, path):
    output = subprocess.run([cli, "show", path, "--format", "json"],
                            check=True, capture_output=True).stdout
    frames = []
    for frame in json.loads(output):
        fields = []

        def walk(items):
            for item in items:
                fields.append((item["name"], item["value"]))
                walk(item["children"])
        walk(frame["fields"])
        frames.append(fields)
    return frames


def tshark_value(name, text):
    if name in FLAGS:
        return text in ("1", "True")
    if name in NUMBERS:
        return int(text, 0)
    if name in ADDRESSES:
        return text.lower()
    if name == "wlan.country_info.code":
        return text.encode("latin-1")
    return bytes.fromhex(text.replace(":", ""))


def show_value(name, value):
    if name in FLAGS:
        return bool(value)
    if name in NUMBERS or name in ADDRESSES:
        return value
    if name in ("wlan.ssid", "wlan.country_info.code"):
        return value.encode("latin-1")
    return bytes.fromhex(value)


# tshark goes on into the bodies of action frames (an ADDBA request's
# parameters, a measurement request's elements); show gives their category
# and action code and the rest as bytes, so only these are compared there.
ACTION_COMPARED = set(name for name in COMPARED
                      if not name.startswith(("wlan.fixed.ssc", "wlan.tag",
                                               "wlan.supported_rates")))


# Frames whose layout tshark reads differently from the frame control on:
# the extension type, control frame extensions (their flags are a subtype of
# their own) and control wrappers (tshark decodes the carried frame in
# place, after the wrapper's own). Only the frame control's type and subtype
# are compared there, the first of each.
KIND_COMPARED = {"wlan.fc.type", "wlan.fc.subtype"}


def compared_names(fields, convert):
    kinds = [convert(name, value) for name, value in fields
             if name in ("wlan.fc.type", "wlan.fc.subtype")]
    if len(kinds) >= 2:
        if kinds[0] == 3 or (kinds[0] == 1 and kinds[1] in (6, 7)):
            return KIND_COMPARED
        if kinds[0] == 0 and kinds[1] == 13:
            return ACTION_COMPARED
    return COMPARED


# tshark also finds OUIs in elements of other numbers (some of them a
# vendor's own, 150 for one); show names the OUI of vendor elements only.
VENDOR_NAMES = {"wlan.tag.oui", "wlan.tag.vendor.oui.type"}


def by_name(fields, convert, names):
    values = {}
    element = None
    for name, value in fields:
        if name == "wlan.tag.number":
            element = convert(name, value)
        if name in VENDOR_NAMES and element != 221:
            continue
        if name in names:
            values.setdefault(name, []).append(convert(name, value))
    return values


def compare(cli, path):
    theirs = tshark_fields(path)
    ours = show_fields(cli, path)
    differences = []
    if len(theirs) != len(ours):
        differences.append("%d frames from tshark, %d from show"
                           % (len(theirs), len(ours)))
    for number, (their, our) in enumerate(zip(theirs, ours), 1):
        names = compared_names(our, show_value)
        their_values = by_name(their, tshark_value, names)
        our_values = by_name(our, show_value, names)
        # tshark stops at the first part a cut or malformed frame lacks;
        # show goes on with every whole field after it, so there only what
        # both show is compared.
        malformed = any(name == "_ws.malformed" for name, _ in their)
        if malformed:
            # Where tshark stopped, show goes on: what comes after is not
            # compared.
            our_values = {name: values[:len(their_values.get(name, []))]
                          for name, values in our_values.items()}
        if names is KIND_COMPARED:
            their_values = {name: values[:1]
                            for name, values in their_values.items()}
        for name in sorted(set(their_values) | set(our_values)):
            if malformed and name not in their_values:
                continue
            if their_values.get(name) != our_values.get(name):
                differences.append("frame %d %s: tshark %r, show %r" % (
                    number, name, their_values.get(name),
                    our_values.get(name)))
    for line in differences:
        print(line)
    compared = sum(len(by_name(frame, show_value, compared_names(
        frame, show_value))) for frame in ours)
    print("%s: %d frames, %d names compared, %d differences"
          % (path, len(ours), compared, len(differences)), file=sys.stderr)
    return 1 if differences else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == "compare":
        return compare(sys.argv[2], sys.argv[3])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
