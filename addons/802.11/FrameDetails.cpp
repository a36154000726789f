// The details decoder: one frame as a tree of fields named as display
// filters name them, for the inspector and raydrift-cli show. Unlike Handle
// it reads the whole frame, and it keeps no state at all, so any thread may
// call it.

#include "handler/FrameDetails.h"

#include "addons/802.11/ElementDecoder.h"
#include "addons/802.11/FieldTexts.h"
#include "addons/802.11/FieldWriter.h"

#include <cstdio>

namespace {

// The values of the two type bits after Decode has shifted them down. All four are named, so fType
// can index a table of four without a check.
enum FrameType {
	kManagement = 0,
	kControl = 1,
	kData = 2,
	kExtension = 3,
};

// Subtypes 0 to 6 have no name here. Of these, the code treats 0 and 1 as frames with a receiver
// address only, through its tests for fSubtype < 2.
enum ControlSubtype {
	kControlWrapper = 7,
	kBlockAckRequest = 8,
	kBlockAck = 9,
	kPsPoll = 10,
	kRts = 11,
	kCts = 12,
	kAck = 13,
	kCfEnd = 14,
	kCfEndAck = 15,
};

// 7 and 15 are left unnamed; Management tests for them by number and shows their bodies as plain
// bytes.
enum ManagementSubtype {
	kAssociationRequest = 0,
	kAssociationResponse = 1,
	kReassociationRequest = 2,
	kReassociationResponse = 3,
	kProbeRequest = 4,
	kProbeResponse = 5,
	kTimingAdvertisement = 6,
	kBeacon = 8,
	kAtim = 9,
	kDisassociation = 10,
	kAuthentication = 11,
	kDeauthentication = 12,
	kAction = 13,
	kActionNoAck = 14,
};

// Offsets from the frame's start: two bytes of frame control and two of duration, then three
// addresses of six bytes and the two-byte sequence control. Where a frame has no fourth address,
// whatever follows the header's fixed part starts at kAddress4 instead.
const uint32 kAddress1 = 4;
const uint32 kAddress2 = 10;
const uint32 kAddress3 = 16;
const uint32 kSequenceControl = 22;
const uint32 kAddress4 = 24;

// Masks for fFc, which is read little-endian, so the frame's second byte, the flags, makes up the
// upper half.
const uint16 kToDs = 0x0100;
const uint16 kFromDs = 0x0200;
const uint16 kProtected = 0x4000;
const uint16 kOrder = 0x8000;

// One row for each flag bit: the mask applies to fFc, not to the flags byte alone, and the last
// two texts are the label's ending for a set and a clear bit.
struct Flag {
	uint16 mask;
	const char* name;
	const char* label;
	const char* set;
	const char* clear;
};

const Flag kFlags[] = {
	{0x0100, "wlan.fc.tods", "To DS", "set", "not set"},
	{0x0200, "wlan.fc.fromds", "From DS", "set", "not set"},
	{0x0400, "wlan.fc.frag", "More Fragments", "more fragments follow",
		"this is the last fragment"},
	{0x0800, "wlan.fc.retry", "Retry", "frame is being retransmitted",
		"frame is not being retransmitted"},
	{0x1000, "wlan.fc.pwrmgt", "Power Management", "STA will go to sleep",
		"STA will stay up"},
	{0x2000, "wlan.fc.moredata", "More Data", "data is buffered for STA at AP",
		"no data buffered"},
	{0x4000, "wlan.fc.protected", "Protected", "data is protected",
		"data is not protected"},
	{0x8000, "wlan.fc.order", "+HTC/Order", "set", "not set"},
};

// Indexed by the low two bits of the flags byte, where To DS counts 1 and From DS counts 2.
const char* const kDsTexts[4] = {
	"Not leaving DS or network is operating in AD-HOC mode",
	"Frame from STA to DS via an AP",
	"Frame from DS to a STA via AP",
	"WDS (AP to AP) or Mesh (MP to MP) frame",
};

// Indexed by bits 5 and 6 of the QoS control, shifted down.
const char* const kAckPolicies[4] = {
	"Normal Ack",
	"No Ack",
	"No explicit acknowledgment",
	"Block Ack",
};

// A bit of the capabilities field. Bits without a row get no field of their own and show only in
// the parent's hexadecimal value.
struct Capability {
	uint16 mask;
	const char* name;
	const char* label;
};

const Capability kCapabilities[] = {
	{0x0001, "wlan.fixed.capabilities.ess", "ESS capabilities"},
	{0x0002, "wlan.fixed.capabilities.ibss", "IBSS status"},
	{0x0010, "wlan.fixed.capabilities.privacy", "Privacy"},
	{0x0020, "wlan.fixed.capabilities.short_preamble", "Short Preamble"},
	{0x0100, "wlan.fixed.capabilities.spec_man", "Spectrum Management"},
	{0x0200, "wlan.fixed.capabilities.qos", "QoS"},
	{0x0400, "wlan.fixed.capabilities.short_slot_time", "Short Slot Time"},
	{0x0800, "wlan.fixed.capabilities.apsd", "Automatic Power Save Delivery"},
	{0x1000, "wlan.fixed.capabilities.radio_measurement", "Radio Measurement"},
	{0x2000, "wlan.fixed.capabilities.epd", "EPD"},
};


// Decodes one frame. Decode sets the three frame control members first, and the other methods
// choose their layout from them. Methods that return bool give false when the frame ends too
// early, after a Malformed field has been written; the void ones that read integers rely on their
// caller having checked the bytes. It holds the writer by reference, so the writer must outlive
// it.
class Decoder {
public:
	Decoder(FieldWriter& writer) :
		fWriter(writer),
		fFc(0),
		fType(0),
		fSubtype(0)
	{
	}

	void Decode();

private:
	uint32 HeaderLength() const;
	// False, having said so, when the frame ends before the part.
	bool Part(uint32 offset, uint32 size, const char* what);
	void FrameControl();
	void Duration();
	void Address(uint32 offset, const char* name, const char* role);
	void AddressPair(uint32 offset, const char* name1, const char* role1,
		const char* name2, const char* role2);
	bool Addresses();
	void SequenceControl();
	void QosControl(uint32 offset);
	void HtControl(uint32 offset);
	void Management(uint32 offset);
	uint32 FixedSize() const;
	bool FixedFields(uint32 offset, uint32* end);
	void Capabilities(uint32 offset);
	void StatusCode(uint32 offset);
	bool Header(uint32* body);
	bool BlockAck(uint32 offset, uint32* end);
	void Body(uint32 offset);
	bool AggregateMsdu() const;
	void Subframes(uint32 offset);

	FieldWriter& fWriter;
	// The frame control as a little-endian number: bytes 88 41 give 0x4188.
	uint16 fFc;
	uint32 fType;
	uint32 fSubtype;
};


// Gives the span of the "wlan" field before any of the header past the frame control has been
// checked, so it can exceed the frame; the writer then cuts it. For management and data frames it
// must add up the same optional parts as Header, which finds the body by walking them. A QoS data
// frame with both DS bits and the order bit has 24 + 6 + 2 + 4 = 36 bytes.
uint32
Decoder::HeaderLength() const
{
	switch (fType) {
		case kControl:
			// Frames with a receiver only; the others carry a second
			// address (or a wrapper's carried frame control and HT
			// control). A block ack request's control and starting
			// sequence belong to it, and so does a block ack's bitmap.
			if (fSubtype == kCts || fSubtype == kAck || fSubtype < 2)
				return 10;
			if (fSubtype == kBlockAckRequest)
				return 20;
			// The bitmap runs to the frame's end, so the header does too, but not below the 20
			// bytes that end with the starting sequence.
			if (fSubtype == kBlockAck)
				return fWriter.Length() > 20 ? fWriter.Length() : 20;
			// Two addresses end at 4 + 6 + 6 = 16, and so does a wrapper with 4 + 6 + 2 + 4.
			return 16;
		case kManagement:
			return 24 + (fFc & kOrder ? 4 : 0);
		case kData:
		{
			uint32 length = 24;
			if ((fFc & (kToDs | kFromDs)) == (kToDs | kFromDs))
				length += 6;
			// Bit 3 of a data subtype marks QoS. Only then does the order bit add an HT control to
			// a data frame.
			if (fSubtype & 8) {
				length += 2;
				if (fFc & kOrder)
					length += 4;
			}
			return length;
		}
		default:
			return 4;
	}
}


bool
Decoder::Part(uint32 offset, uint32 size, const char* what)
{
	if (fWriter.Has(offset, size))
		return true;
	// The Malformed field covers the bytes that are there, from the part's start to the frame's
	// end. When the offset is already past the end, it covers none.
	fWriter.Malformed(offset, fWriter.Left(offset),
		"Malformed: the frame ends at byte %u, inside the %s (%u bytes from "
		"offset %u)",
		fWriter.Length(), what, size, offset);
	return false;
}


void
Decoder::FrameControl()
{
	uint8 first = fWriter.U8(0), flags = fWriter.U8(1);
	// Type and subtype are joined with the type in the upper digit, so QoS data, type 2 and
	// subtype 8, becomes 0x28.
	fWriter.Number("wlan.fc.type_subtype", 0, 1, fType << 4 | fSubtype,
		"Type/Subtype: %s (0x%04x)", frame_kind_name(fType, fSubtype),
		fType << 4 | fSubtype);
	// The parent's value keeps the order of the bytes in the frame, so 88 41 shows as 0x8841,
	// although fFc holds 0x4188.
	fWriter.Open("wlan.fc", kFrameValueNumber, first << 8 | flags, 0, 2,
		"Frame Control Field: 0x%02x%02x", first, flags);
	fWriter.Number("wlan.fc.version", 0, 1, first & 3, "Version: %u",
		first & 3);
	static const char* const kTypes[4] = {"Management frame", "Control frame",
		"Data frame", "Extension"};
	fWriter.Number("wlan.fc.type", 0, 1, fType, "Type: %s (%u)", kTypes[fType],
		fType);
	fWriter.Number("wlan.fc.subtype", 0, 1, fSubtype, "Subtype: %u", fSubtype);
	fWriter.Open("wlan.flags", kFrameValueNumber, flags, 1, 1, "Flags: 0x%02x",
		flags);
	fWriter.Number("wlan.fc.ds", 1, 1, flags & 3, "DS status: %s (0x%u)",
		kDsTexts[flags & 3], flags & 3);
	for (const Flag& flag : kFlags) {
		bool set = (fFc & flag.mask) != 0;
		fWriter.Flag(flag.name, 1, 1, set, "%s: %s", flag.label,
			set ? flag.set : flag.clear);
	}
	fWriter.Close();
	fWriter.Close();
}


void
Decoder::Duration()
{
	uint16 value = fWriter.Le16(2);
	// A PS-Poll carries an association ID here, with the top two bits set as a marker: 0xc001 is
	// ID 1. This test must come before the one for bit 15, which such a value would also pass.
	if (fType == kControl && fSubtype == kPsPoll
		&& (value & 0xc000) == 0xc000) {
		fWriter.Number("wlan.aid", 2, 2, value & 0x3fff, "Association ID: %u",
			value & 0x3fff);
	} else if (value & 0x8000) {
		// The number leaves out the marking bit, while the label shows the raw value.
		fWriter.Number("wlan.duration", 2, 2, value & 0x7fff,
			"Duration/ID: 0x%04x (not a duration)", value);
	} else {
		fWriter.Number("wlan.duration", 2, 2, value,
			"Duration: %u microseconds", value);
	}
}


void
Decoder::Address(uint32 offset, const char* name, const char* role)
{
	// AddressText fills a single buffer in the writer, so one label can hold only one address made
	// this way.
	fWriter.Address(name, offset, "%s: %s", role, fWriter.AddressText(offset));
}


void
Decoder::AddressPair(uint32 offset, const char* name1, const char* role1,
	const char* name2, const char* role2)
{
	Address(offset, name1, role1);
	Address(offset, name2, role2);
}


// Each address under every role it has in this kind of frame, as the
// display filters find it.
bool
Decoder::Addresses()
{
	// Extension frames lay out their header each in its own way.
	if (fType == kExtension)
		return true;
	if (!Part(kAddress1, 6, "Address 1"))
		return false;
	// Moves the two DS bits down to a number from 0 to 3: To DS gives 1, From DS gives 2 and both
	// give 3.
	uint32 ds = (fFc & (kToDs | kFromDs)) >> 8;
	if (fType == kControl) {
		Address(kAddress1, "wlan.ra", "Receiver address");
		// These stop after the first address. In a wrapper the carried frame control follows it,
		// and Header reads that.
		if (fSubtype == kCts || fSubtype == kAck || fSubtype == kControlWrapper
			|| fSubtype < 2)
			return true;
		if (!Part(kAddress2, 6, "Address 2"))
			return false;
		// A PS-Poll goes to the access point, so its first address is written a second time as the
		// BSS Id.
		if (fSubtype == kPsPoll) {
			fWriter.Address("wlan.bssid", kAddress1, "BSS Id: %s",
				fWriter.AddressText(kAddress1));
			Address(kAddress2, "wlan.ta", "Transmitter address");
		} else if (fSubtype == kCfEnd)
			Address(kAddress2, "wlan.bssid", "BSS Id");
		else
			Address(kAddress2, "wlan.ta", "Transmitter address");
		return true;
	}

	// Management frames take the roles of a frame between stations.
	if (fType == kManagement)
		ds = 0;
	switch (ds) {
		case 0:
			AddressPair(kAddress1, "wlan.ra", "Receiver address", "wlan.da",
				"Destination address");
			break;
		case 1:
			AddressPair(kAddress1, "wlan.ra", "Receiver address", "wlan.bssid",
				"BSS Id");
			break;
		case 2:
			AddressPair(kAddress1, "wlan.ra", "Receiver address", "wlan.da",
				"Destination address");
			break;
		default:
			Address(kAddress1, "wlan.ra", "Receiver address");
			break;
	}
	// Each address is checked only after the one before it has been written, so a short frame
	// still shows the addresses it holds whole.
	if (!Part(kAddress2, 6, "Address 2"))
		return false;
	switch (ds) {
		case 0:
		case 1:
			AddressPair(kAddress2, "wlan.ta", "Transmitter address", "wlan.sa",
				"Source address");
			break;
		case 2:
			AddressPair(kAddress2, "wlan.ta", "Transmitter address",
				"wlan.bssid", "BSS Id");
			break;
		default:
			Address(kAddress2, "wlan.ta", "Transmitter address");
			break;
	}
	if (!Part(kAddress3, 6, "Address 3"))
		return false;
	// In an A-MSDU the destination and source stand in each subframe.
	if (AggregateMsdu() && ds != 0) {
		// The address keeps a neutral name, since calling it a destination or source would give
		// filters a wrong match. With neither DS bit set it remains the BSS Id and takes the path
		// below.
		Address(kAddress3, "wlan.addr", "Address 3");
		return true;
	}
	switch (ds) {
		case 0:
			Address(kAddress3, "wlan.bssid", "BSS Id");
			break;
		// With both bits set the third address is the destination, and Header writes the source
		// from the fourth.
		case 1:
		case 3:
			Address(kAddress3, "wlan.da", "Destination address");
			break;
		case 2:
			Address(kAddress3, "wlan.sa", "Source address");
			break;
	}
	return true;
}


void
Decoder::SequenceControl()
{
	// The low four bits are the fragment and the upper twelve the sequence number: 0x1234 is
	// fragment 4 of sequence 291.
	uint16 control = fWriter.Le16(kSequenceControl);
	fWriter.Number("wlan.frag", kSequenceControl, 2, control & 0x0f,
		"Fragment number: %u", control & 0x0f);
	fWriter.Number("wlan.seq", kSequenceControl, 2, control >> 4,
		"Sequence number: %u", control >> 4);
}


void
Decoder::QosControl(uint32 offset)
{
	// A value of 0x0085 gives TID 5, ack policy 0 (Normal Ack) and, from bit 7, an A-MSDU.
	uint16 qos = fWriter.Le16(offset);
	uint32 tid = qos & 0x0f;
	uint32 ack = (qos >> 5) & 3;
	fWriter.Open("wlan.qos", kFrameValueNumber, qos, offset, 2,
		"QoS Control: 0x%04x (TID %u, %s%s)", qos, tid, kAckPolicies[ack],
		qos & 0x80 ? ", A-MSDU" : "");
	fWriter.Number("wlan.qos.tid", offset, 2, tid, "TID: %u", tid);
	fWriter.Number("wlan.qos.priority", offset, 2, qos & 7, "Priority: %u",
		qos & 7);
	// Bit 4 is the end of a service period when an AP sends it, and says
	// what the upper byte means when a station does.
	bool bit4 = qos & 0x10;
	// The DS bit stands for the sender here: a frame from the DS comes from an access point, any
	// other is read as a station's.
	if ((fFc & kFromDs) != 0) {
		fWriter.Flag("wlan.qos.eosp", offset, 2, bit4, "EOSP: %s",
			bit4 ? "End of service period" : "Service period");
	} else {
		fWriter.Flag("wlan.qos.bit4", offset, 2, bit4, "QoS bit 4: %s",
			bit4
				? "Bits 8-15 of QoS Control field are Queue Size"
				: "Bits 8-15 of QoS Control field are TXOP Duration Requested");
	}
	fWriter.Number("wlan.qos.ack", offset, 2, ack, "Ack Policy: %s (0x%u)",
		kAckPolicies[ack], ack);
	// Frames without data have no payload to call an A-MSDU.
	if (fSubtype < 12) {
		// Subtypes 8 to 11 carry data and 12 to 15 do not, as the caller comes here only for QoS
		// subtypes.
		fWriter.Flag("wlan.qos.amsdupresent", offset, 2, qos & 0x80,
			"Payload Type: %s", qos & 0x80 ? "A-MSDU" : "MSDU");
	}
	fWriter.Number("wlan.qos.upper", offset + 1, 1, qos >> 8, "%s: %u",
		bit4 ? "Queue Size" : "TXOP Limit or Duration Requested", qos >> 8);
	fWriter.Close();
}


void
Decoder::HtControl(uint32 offset)
{
	uint32 control = fWriter.Le32(offset);
	fWriter.Open("wlan.htc", kFrameValueNumber, control, offset, 4,
		"HT Control (+HTC): 0x%08x", control);
	// Only the lowest bit is split out; the rest can be read from the parent's value.
	fWriter.Flag("wlan.htc.vht", offset, 4, control & 1, "VHT: %s",
		control & 1 ? "True" : "False");
	fWriter.Close();
}


void
Decoder::Capabilities(uint32 offset)
{
	uint16 capabilities = fWriter.Le16(offset);
	fWriter.Open("wlan.fixed.capabilities", kFrameValueNumber, capabilities,
		offset, 2, "Capabilities Information: 0x%04x", capabilities);
	// For example, 0x0411 sets ESS, Privacy and Short Slot Time, and the other rows are written as
	// False.
	for (const Capability& bit : kCapabilities) {
		bool set = (capabilities & bit.mask) != 0;
		fWriter.Flag(bit.name, offset, 2, set, "%s: %s", bit.label,
			set ? "True" : "False");
	}
	fWriter.Close();
}


void
Decoder::StatusCode(uint32 offset)
{
	uint16 status = fWriter.Le16(offset);
	fWriter.Number("wlan.fixed.status_code", offset, 2, status,
		"Status code: %s (0x%04x)", status_code_text(status), status);
}


// The bytes of fixed fields before a management subtype's elements.
uint32
Decoder::FixedSize() const
{
	// These sizes must match what FixedFields steps over, or the elements would be read from the
	// wrong place. A beacon has 8 bytes of timestamp, 2 of interval and 2 of capabilities, 12 in
	// all; a reassociation request has 2 + 2 + 6 = 10.
	switch (fSubtype) {
		case kAssociationRequest:
			return 4;
		case kAssociationResponse:
		case kReassociationResponse:
		case kAuthentication:
			return 6;
		case kReassociationRequest:
		case kTimingAdvertisement:
			return 10;
		case kProbeResponse:
		case kBeacon:
			return 12;
		case kDisassociation:
		case kDeauthentication:
			return 2;
		case kAction:
		case kActionNoAck:
			return 1;
		default:
			return 0;
	}
}


// Writes the fixed fields of the management subtype that fit; *end is
// where the elements begin. False when the frame ends among them.
bool
Decoder::FixedFields(uint32 offset, uint32* end)
{
	uint32 size = FixedSize();
	*end = offset + size;
	if (size == 0)
		return true;

	fWriter.Open("wlan.fixed.all", kFrameValueNone, 0, offset, size,
		"Fixed parameters (%u bytes)", size);
	// Checked before the fields are written, so the Malformed field comes first in the group and
	// the fields that still fit follow it.
	bool whole = Part(offset, size, "fixed parameters");
	uint32 at = offset;
	// Captures at by reference, so each call tests the current position.
	auto fits = [&](uint32 count) { return fWriter.Has(at, count); };
	switch (fSubtype) {
		case kProbeResponse:
		case kBeacon:
		case kTimingAdvertisement:
			if (fits(8)) {
				fWriter.Number("wlan.fixed.timestamp", at, 8, fWriter.Le64(at),
					"Timestamp: %llu microseconds",
					static_cast<unsigned long long>(fWriter.Le64(at)));
			}
			// The position moves on even when the field did not fit. With 9 bytes of a beacon's
			// 12, the timestamp is shown, and the interval and the capabilities both fail their
			// tests.
			at += 8;
			if (fSubtype != kTimingAdvertisement) {
				if (fits(2)) {
					uint16 interval = fWriter.Le16(at);
					// One TU is 1024 microseconds, so an interval of 100 gives 0.102400 seconds.
					fWriter.Number("wlan.fixed.beacon", at, 2, interval,
						"Beacon Interval: %u TU (%.6f seconds)", interval,
						interval * 1024 / 1e6);
				}
				at += 2;
			}
			if (fits(2))
				Capabilities(at);
			break;
		case kAssociationRequest:
		case kReassociationRequest:
			if (fits(2))
				Capabilities(at);
			at += 2;
			if (fits(2)) {
				fWriter.Number("wlan.fixed.listen_ival", at, 2,
					fWriter.Le16(at), "Listen Interval: %u beacon intervals",
					fWriter.Le16(at));
			}
			at += 2;
			if (fSubtype == kReassociationRequest && fits(6)) {
				fWriter.Address("wlan.fixed.current_ap", at, "Current AP: %s",
					fWriter.AddressText(at));
			}
			break;
		case kAssociationResponse:
		case kReassociationResponse:
			if (fits(2))
				Capabilities(at);
			at += 2;
			if (fits(2))
				StatusCode(at);
			at += 2;
			if (fits(2)) {
				// The top two bits are not part of the ID: 0xc001 is association 1.
				uint16 aid = fWriter.Le16(at);
				fWriter.Number("wlan.fixed.aid", at, 2, aid & 0x3fff,
					"Association ID: %u", aid & 0x3fff);
			}
			break;
		case kAuthentication:
			if (fits(2)) {
				uint16 algorithm = fWriter.Le16(at);
				fWriter.Number("wlan.fixed.auth.alg", at, 2, algorithm,
					"Authentication Algorithm: %s (%u)",
					auth_algorithm_text(algorithm), algorithm);
			}
			at += 2;
			if (fits(2)) {
				fWriter.Number("wlan.fixed.auth_seq", at, 2, fWriter.Le16(at),
					"Authentication SEQ: %u", fWriter.Le16(at));
			}
			at += 2;
			if (fits(2))
				StatusCode(at);
			break;
		case kDisassociation:
		case kDeauthentication:
			if (fits(2)) {
				uint16 reason = fWriter.Le16(at);
				fWriter.Number("wlan.fixed.reason_code", at, 2, reason,
					"Reason code: %s (0x%04x)", reason_code_text(reason),
					reason);
			}
			break;
		case kAction:
		case kActionNoAck:
			if (fits(1)) {
				uint8 category = fWriter.U8(at);
				fWriter.Number("wlan.fixed.category_code", at, 1, category,
					"Category code: %s (%u)", action_category_text(category),
					category);
			}
			break;
	}
	fWriter.Close();
	// The fields that fit have been written either way; the result tells Management whether to go
	// on past them.
	return whole;
}


void
Decoder::Management(uint32 offset)
{
	// A subtype with fixed fields says when they are missing.
	if (fWriter.Left(offset) == 0 && FixedSize() == 0)
		return;
	fWriter.Open("wlan.mgt", kFrameValueNone, 0, offset, fWriter.Left(offset),
		"IEEE 802.11 Wireless Management");
	uint32 end;
	// When the fixed fields are cut short nothing after them is decoded, but the Close at the end
	// still runs.
	if (FixedFields(offset, &end)) {
		// The fixed part of an action frame is just its category, so end points at the action code
		// and the details start one byte later. Left gives 0 when that is past the frame, so an
		// empty action needs no check of its own.
		if (fSubtype == kAction || fSubtype == kActionNoAck) {
			if (fWriter.Has(end, 1)) {
				fWriter.Number("wlan.fixed.action_code", end, 1,
					fWriter.U8(end), "Action code: %u", fWriter.U8(end));
			}
			if (fWriter.Left(end + 1) > 0) {
				fWriter.Bytes("wlan.fixed.action_details", end + 1,
					fWriter.Left(end + 1), "Action details: %u bytes",
					fWriter.Left(end + 1));
			}
		} else if (fSubtype == kAtim || fSubtype > kActionNoAck
			|| fSubtype == 7) {
			// ATIM and the two unnamed subtypes are not taken to hold elements, so their bytes are
			// shown undivided.
			if (fWriter.Left(end) > 0) {
				fWriter.Bytes("wlan.body", end, fWriter.Left(end),
					"Frame body: %u bytes", fWriter.Left(end));
			}
		} else
			decode_elements(fWriter, end);
	}
	fWriter.Close();
}


// Writes the control and starting sequence fields, and the bitmap of a block ack. It sets *end
// only when it returns true.
bool
Decoder::BlockAck(uint32 offset, uint32* end)
{
	if (!Part(offset, 2, "Block Ack control"))
		return false;
	uint16 control = fWriter.Le16(offset);
	// Bits 1 to 4 are the kind and the top four the TID: 0x5005 asks for an immediate
	// acknowledgement, is Compressed (2) and has TID 5. Kinds from 4 up have no text in the table,
	// hence the bound check before each lookup.
	uint32 kind = (control >> 1) & 0x0f;
	static const char* const kKinds[4] = {"Basic", "Extended Compressed",
		"Compressed", "Multi-TID"};
	const char* what = fSubtype == kBlockAck ? "BlockAck" : "BlockAckReq";
	fWriter.Open("wlan.ba.control", kFrameValueNumber, control, offset, 2,
		"%s Control: 0x%04x (%s, TID %u)", what, control,
		kind < 4 ? kKinds[kind] : "Reserved", control >> 12);
	fWriter.Flag("wlan.ba.control.ackpolicy", offset, 2, control & 1,
		"BA Ack Policy: %s",
		control & 1 ? "Immediate Acknowledgement required"
					: "Normal Acknowledgement");
	fWriter.Number("wlan.ba.control.ba_type", offset, 2, kind, "BA Type: %s",
		kind < 4 ? kKinds[kind] : "Reserved");
	fWriter.Number("wlan.ba.basic.tidinfo", offset, 2, control >> 12,
		"TID for which a Basic BlockAck frame is requested: 0x%04x",
		control >> 12);
	fWriter.Close();
	uint32 at = offset + 2;
	if (!Part(at, 2, "Block Ack starting sequence control"))
		return false;
	// Laid out like a sequence control: 0x0640 is fragment 0 and sequence 100.
	uint16 ssc = fWriter.Le16(at);
	fWriter.Open("wlan.fixed.ssc", kFrameValueNumber, ssc, at, 2,
		"Block Ack Starting Sequence Control (SSC): 0x%04x", ssc);
	fWriter.Number("wlan.fixed.ssc.fragment", at, 2, ssc & 0x0f, "Fragment: %u",
		ssc & 0x0f);
	fWriter.Number("wlan.fixed.ssc.sequence", at, 2, ssc >> 4,
		"Starting Sequence Number: %u", ssc >> 4);
	fWriter.Close();
	at += 2;
	// The bitmap's size is not worked out from the kind; all that remains is taken as bitmap.
	// Moving at to the frame's end leaves Body nothing to show. In a request, leftover bytes
	// become the frame body.
	if (fSubtype == kBlockAck && fWriter.Left(at) > 0) {
		fWriter.Bytes("wlan.ba.bm", at, fWriter.Left(at),
			"Block Ack Bitmap: %u bytes", fWriter.Left(at));
		at = fWriter.Length();
	}
	*end = at;
	return true;
}


// The QoS control's A-MSDU bit, read without decoding the QoS field.
bool
Decoder::AggregateMsdu() const
{
	// The frame must be data, with the QoS bit (8) set and the no-data bit (4) clear; otherwise
	// the byte tested below is not a QoS control or has no payload to describe.
	if (fType != kData || (fSubtype & 8) == 0 || (fSubtype & 4) != 0)
		return false;
	uint32 qos = (fFc & (kToDs | kFromDs)) == (kToDs | kFromDs) ? 30 : 24;
	// Addresses calls this before Header has checked the QoS control, so the byte needs its own
	// test. The low byte comes first in the frame, which puts bit 7 at this offset.
	return fWriter.Has(qos, 1) && (fWriter.U8(qos) & 0x80) != 0;
}


// Walks the subframes, each with a 14-byte header of two addresses and a length. Every full round
// moves at by at least 14 bytes, so the loop ends.
void
Decoder::Subframes(uint32 offset)
{
	fWriter.Open("wlan_aggregate", kFrameValueNone, 0, offset,
		fWriter.Left(offset), "A-MSDU (%u bytes)", fWriter.Left(offset));
	uint32 at = offset;
	while (fWriter.Left(at) > 0) {
		if (!Part(at, 14, "A-MSDU subframe header"))
			break;
		// This length has its high byte first, unlike the little-endian MAC header fields, so Le16
		// would not do.
		uint16 length = static_cast<uint16>(
			fWriter.U8(at + 12) << 8 | fWriter.U8(at + 13));
		uint32 have = fWriter.Left(at + 14);
		// Shows only what the frame holds, so a length of 500 with 40 bytes left gives an MSDU of
		// 40 bytes.
		uint32 shown = length < have ? length : have;
		fWriter.Open("wlan_aggregate.a_mdsu.subframe", kFrameValueNone, 0, at,
			14 + shown, "A-MSDU Subframe: %u bytes", length);
		Address(at, "wlan.da", "Destination address");
		Address(at + 6, "wlan.sa", "Source address");
		fWriter.Number("wlan_aggregate.a_mdsu.length", at + 12, 2, length,
			"A-MSDU Length: %u", length);
		if (shown > 0) {
			fWriter.Bytes("wlan.body", at + 14, shown, "MSDU: %u bytes", shown);
		}
		// After a length that overruns the frame there is no next subframe to find. The subframe
		// is closed before leaving the loop, and the Close after the loop then ends the aggregate.
		if (length > have) {
			fWriter.Malformed(at + 12, 2,
				"Malformed: the subframe's length %u runs past the end of "
				"the frame (%u bytes left)",
				length, have);
			fWriter.Close();
			break;
		}
		fWriter.Close();
		// Subframes but the last are padded to a multiple of 4 bytes.
		at += 14 + length;
		// The outer remainder turns a padding of 4 into 0. A length of 100 makes 114 bytes, which
		// is 2 over a multiple of 4, so 2 more are skipped. If that passes the frame's end, Left
		// gives 0 and the loop stops.
		at += (4 - (14 + length) % 4) % 4;
	}
	fWriter.Close();
}


void
Decoder::Body(uint32 offset)
{
	// Protection is tested first, because encrypted bytes read as elements or subframes would give
	// meaningless fields. This holds for management frames and A-MSDUs too.
	uint32 left = fWriter.Left(offset);
	if (fFc & kProtected) {
		if (left > 0) {
			fWriter.Bytes("wlan.body", offset, left,
				"Protected frame body: %u bytes", left);
		}
	} else if (fType == kManagement) {
		// Also without a body: one with fixed fields says they are missing.
		Management(offset);
	} else if (left == 0)
		return;
	else if (AggregateMsdu())
		Subframes(offset);
	else {
		fWriter.Bytes("wlan.body", offset, left, "Frame body: %u bytes", left);
	}
}


// The MAC header, and for block ack frames what follows their addresses;
// false, having said so, when the frame ends inside it.
bool
Decoder::Header(uint32* body)
{
	// Needs the two frame control bytes that Decode has checked. From here each part is checked,
	// written and stepped over in the order it has in the frame.
	FrameControl();
	if (!Part(2, 2, "Duration/ID"))
		return false;
	Duration();
	if (!Addresses())
		return false;

	if (fType == kControl) {
		*body = HeaderLength();
		if (fSubtype == kControlWrapper) {
			if (!Part(10, 2, "carried frame control"))
				return false;
			// A wrapper has the carried frame's control at 10 and the HT control at 12, right
			// after the receiver address.
			fWriter.Number("wlan.cfc", 10, 2, fWriter.Le16(10),
				"Carried Frame Control: 0x%04x", fWriter.Le16(10));
			if (!Part(12, 4, "HT control"))
				return false;
			HtControl(12);
		} else if (fSubtype == kBlockAckRequest || fSubtype == kBlockAck)
			return BlockAck(16, body);
		// Other control frames end with their addresses, so the length from HeaderLength stands as
		// the start of the body.
		return true;
	}
	if (fType == kExtension) {
		*body = HeaderLength();
		return true;
	}

	if (!Part(kSequenceControl, 2, "sequence control"))
		return false;
	SequenceControl();
	// From here at follows the optional parts. A frame with both DS bits has its QoS control at
	// 30, another at 24, the same offsets AggregateMsdu uses.
	uint32 at = kAddress4;
	if (fType == kData && (fFc & (kToDs | kFromDs)) == (kToDs | kFromDs)) {
		if (!Part(at, 6, "Address 4"))
			return false;
		Address(at, "wlan.sa", "Source address");
		at += 6;
	}
	bool qos = fType == kData && (fSubtype & 8) != 0;
	if (qos) {
		if (!Part(at, 2, "QoS control"))
			return false;
		QosControl(at);
		at += 2;
	}
	// In a data frame without QoS the order bit announces no HT control, so reading one would take
	// four bytes from the body. HeaderLength makes the same distinction.
	if ((fFc & kOrder) && (qos || fType == kManagement)) {
		if (!Part(at, 4, "HT control"))
			return false;
		HtControl(at);
		at += 4;
	}
	*body = at;
	return true;
}


void
Decoder::Decode()
{
	// Without both frame control bytes there is no type to choose a layout by, so a root field
	// with the error inside is all that is written.
	if (fWriter.Length() < 2) {
		fWriter.Open("wlan", kFrameValueNone, 0, 0, fWriter.Length(),
			"IEEE 802.11 frame of %u bytes", fWriter.Length());
		fWriter.Malformed(0, fWriter.Length(),
			"Malformed: the frame ends at byte %u, inside the frame control "
			"(2 bytes from offset 0)",
			fWriter.Length());
		fWriter.Close();
		return;
	}

	// For bytes 88 41, fFc is 0x4188: type 2, subtype 8, with To DS and Protected set. All three
	// must be set before HeaderLength and Header, which depend on them.
	fFc = fWriter.Le16(0);
	fType = (fFc >> 2) & 3;
	fSubtype = (fFc >> 4) & 15;
	uint32 header = HeaderLength();

	fWriter.Open("wlan", kFrameValueNone, 0, 0, header, "IEEE 802.11 %s%s%s%s",
		frame_kind_name(fType, fSubtype), fFc & 0x0800 ? ", retry" : "",
		fFc & kProtected ? ", protected" : "",
		fFc & kOrder ? ", +HTC/order" : "");
	// Set by Header only on success, and read only then.
	uint32 body;
	bool whole = Header(&body);
	// Closed before the body, so "wlan" covers the header alone and the body's fields stand beside
	// it at the top level. An error in the header lands inside "wlan".
	fWriter.Close();
	if (whole)
		Body(body);
}

}


// C linkage and default visibility export the function under its plain name. Null bytes count as
// an empty frame, since the writer sets the length to 0, and give the same error tree.
extern "C" __attribute__((visibility("default"))) void
decode_frame_details(const uint8* bytes, uint32 length,
	const FrameFieldSink* sink)
{
	if (sink == nullptr)
		return;
	// The writer is made for this call alone, and its destructor closes any field still open
	// before the function returns.
	FieldWriter writer(bytes, length, sink);
	Decoder(writer).Decode();
}
