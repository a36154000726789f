/*
 * Walks a run of 802.11 information elements, each a one-byte number, a one-byte length and a
 * body, and writes them as nested fields through a FieldWriter. decode_elements frames each
 * element, labels it with element_summary, asks minimum_length what the body must hold, and passes
 * only bodies that fit to decode_body, which picks the decoder for the number. The decoders read
 * their leading offsets without checking them again, so a length in the tables and the offsets its
 * decoder reads have to change together. Each group a function opens has to be closed on every
 * path out, or later fields would nest wrongly.
 */
#include "addons/802.11/ElementDecoder.h"

#include "addons/802.11/FieldTexts.h"
#include "addons/802.11/FieldWriter.h"

#include <cstdio>
#include <cstring>

namespace {

// Both constants hold the three OUI bytes with the first one on top, so they compare directly with
// what Be24 reads: bytes 00 50 f2 give 0x0050f2.
const uint32 kIeeeOui = 0x000fac;
const uint32 kMicrosoftOui = 0x0050f2;

// The shortest body each element kind can be decoded from; an element
// below it is shown as bytes and called malformed.
struct MinimumLength {
	uint8 id;
	uint8 length;
};

// Each value covers the bytes its decoder reads without a check of its own. Ids 3, 45, 61 and 191
// are also in kExactLengths, which is searched first, so a new length for one of them has to be
// set there too.
const MinimumLength kMinimumLengths[] = {
	{3, 1},
	{5, 4},
	{7, 3},
	{48, 2},
	{45, 26},
	{61, 22},
	{191, 12},
	{192, 5},
	{221, 3},
};

// Elements whose body has exactly one length.
const MinimumLength kExactLengths[] = {
	{3, 1},
	{45, 26},
	{61, 22},
	{191, 12},
};


// Gives the body length the element must have, and through exact whether a longer body is also
// wrong. Id 45 gives 26 with exact true; id 48 gives 2 with exact false, so an RSN body of 20
// bytes passes.
uint32
minimum_length(uint8 id, bool* exact)
{
	*exact = false;
	for (const MinimumLength& entry : kExactLengths) {
		if (entry.id == id) {
			*exact = true;
			return entry.length;
		}
	}
	for (const MinimumLength& entry : kMinimumLengths) {
		if (entry.id == id)
			return entry.length;
	}
	// Zero for an unlisted id means no length is too short, so SSID, the rate lists, extended
	// capabilities and unknown elements reach decode_body even when empty.
	return 0;
}


// The low seven bits count units of 500 kb/s and the top bit marks a basic rate. 0x8b has 11
// halves, an odd number, so it reads "5.5 Mb/s (basic)"; 0x0c has 12 and reads "6 Mb/s".
void
rate_text(uint8 rate, char* text, size_t size)
{
	uint32 halves = rate & 0x7f;
	if (halves % 2 == 0)
		snprintf(text, size, "%u Mb/s", halves / 2);
	else
		snprintf(text, size, "%u.5 Mb/s", halves / 2);
	// Appends behind the text already written, so the space passed on has to shrink by that text's
	// length.
	if (rate & 0x80)
		snprintf(text + strlen(text), size - strlen(text), " (basic)");
}


void
decode_rates(FieldWriter& writer, const char* name, const char* label,
	uint32 offset, uint32 length)
{
	// One field per octet, all under the same name, so each rate can be picked out by its own
	// offset. An empty list writes nothing.
	for (uint32 i = 0; i < length; i++) {
		uint8 rate = writer.U8(offset + i);
		char text[32];
		rate_text(rate, text, sizeof(text));
		writer.Number(name, offset + i, 1, rate, "%s: %s (0x%02x)", label, text,
			rate);
	}
}


// Needs a length of at least 4, which the minimum for id 5 ensures; below 3 the unsigned length -
// 3 would wrap to a huge bitmap size.
void
decode_tim(FieldWriter& writer, uint32 offset, uint32 length)
{
	writer.Number("wlan.tim.dtim_count", offset, 1, writer.U8(offset),
		"DTIM count: %u", writer.U8(offset));
	writer.Number("wlan.tim.dtim_period", offset + 1, 1, writer.U8(offset + 1),
		"DTIM period: %u", writer.U8(offset + 1));
	uint8 control = writer.U8(offset + 2);
	// One octet carries two values: bit 0 is the multicast flag and the upper seven bits are the
	// bitmap offset. 0x05 shows Multicast True and offset 0x02, both placed on the same byte.
	writer.Open("wlan.tim.bmapctl", kFrameValueNumber, control, offset + 2, 1,
		"Bitmap control: 0x%02x", control);
	writer.Flag("wlan.tim.bmapctl.multicast", offset + 2, 1, control & 1,
		"Multicast: %s", control & 1 ? "True" : "False");
	writer.Number("wlan.tim.bmapctl.offset", offset + 2, 1, control >> 1,
		"Bitmap Offset: 0x%02x", control >> 1);
	writer.Close();
	writer.Bytes("wlan.tim.partial_virtual_bitmap", offset + 3, length - 3,
		"Partial Virtual Bitmap: %u bytes", length - 3);
}


// Three fixed bytes, two of country code and one of environment, then triplets of first channel,
// channel count and power until fewer than three bytes are left.
void
decode_country(FieldWriter& writer, uint32 offset, uint32 length)
{
	writer.Text("wlan.country_info.code", offset, 2, "Code: %s",
		writer.EscapedText(offset, 2));
	uint8 environment = writer.U8(offset + 2);
	const char* where = environment == 'I'         ? "Indoor"
		: environment == 'O'                       ? "Outdoor"
		: environment == ' ' || environment == 'X' ? "Any"
												   : "Other";
	writer.Number("wlan.country_info.environment", offset + 2, 1, environment,
		"Environment: %s (0x%02x)", where, environment);
	uint32 at = offset + 3;
	// The test asks for a whole triplet, so no read passes the body. With a length of 10, triplets
	// start at 3 and 6, and the byte at 9 is left over for the padding field.
	for (; at + 3 <= offset + length; at += 3) {
		uint8 first = writer.U8(at), count = writer.U8(at + 1);
		// Power is a signed number of dBm, so the byte 0xff has to print as -1 and not 255.
		int8 power = static_cast<int8>(writer.U8(at + 2));
		writer.Open("wlan.country_info.fnm", kFrameValueNone, 0, at, 3,
			"Country Info: First Channel Number: %u, Number of Channels: %u, "
			"Maximum Transmit Power Level: %d dBm",
			first, count, power);
		writer.Number("wlan.country_info.fnm.fcn", at, 1, first,
			"First Channel Number: %u", first);
		writer.Number("wlan.country_info.fnm.nc", at + 1, 1, count,
			"Number of Channels: %u", count);
		// Back to uint8 so that a negative power is stored as the raw octet and not sign-extended
		// into a large number.
		writer.Number("wlan.country_info.fnm.mtpl", at + 2, 1,
			static_cast<uint8>(power), "Maximum Transmit Power Level: %d dBm",
			power);
		writer.Close();
	}
	// A pad byte keeps the element's length even.
	if (at < offset + length)
		writer.Bytes("wlan.country_info.pad", at, offset + length - at,
			"Padding");
}


// One suite: its 32 bits as one number, with the OUI and type below.
void
decode_suite(FieldWriter& writer, const char* name, const char* ouiName,
	const char* typeName, const char* label, uint32 at, bool akm)
{
	// The type number has a meaning only under its OUI, so the text tables are asked just for the
	// IEEE one. Bytes 00 0f ac 02 read "TKIP" in a cipher list and "PSK" when akm is set.
	uint32 oui = writer.Be24(at);
	uint8 type = writer.U8(at + 3);
	const char* text = oui != kIeeeOui ? "Vendor specific"
		: akm                          ? akm_suite_text(type)
									   : cipher_suite_text(type);
	writer.Open(name, kFrameValueNumber, writer.Be32(at), at, 4,
		"%s: %02x:%02x:%02x %s", label, oui >> 16, (oui >> 8) & 0xff,
		oui & 0xff, text);
	writer.Number(ouiName, at, 3, oui, "Suite OUI: %02x:%02x:%02x", oui >> 16,
		(oui >> 8) & 0xff, oui & 0xff);
	writer.Number(typeName, at + 3, 1, type, "Suite type: %s (%u)", text, type);
	writer.Close();
}


// A count, then as many suites; false when the element ends first.
bool
decode_suite_list(FieldWriter& writer, uint32* at, uint32 end,
	const char* countName, const char* listName, const char* name,
	const char* ouiName, const char* typeName, const char* label, bool akm)
{
	// The count itself may be left off; the caller then stops without a malformed note, since a
	// shorter element is allowed.
	if (*at + 2 > end)
		return false;
	uint16 count = writer.Le16(*at);
	writer.Number(countName, *at, 2, count, "%s Count: %u", label, count);
	*at += 2;
	// Widened before use: the largest count, 65535, needs 262140 bytes, which no longer fits in 16
	// bits.
	uint32 need = 4 * static_cast<uint32>(count);
	uint32 have = end - *at;
	// The group is clipped to the bytes present, so a count that is too large can't stretch it
	// past the element.
	writer.Open(listName, kFrameValueNone, 0, *at, need < have ? need : have,
		"%s List", label);
	// Decodes the whole suites that fit, even if the count asks for more. A count of 3 with 10
	// bytes left needs 12: two suites are shown, and the last 2 bytes go to the malformed note
	// below.
	for (uint32 i = 0; i < count && *at + 4 <= end; i++, *at += 4)
		decode_suite(writer, name, ouiName, typeName, label, *at, akm);
	if (need > have) {
		writer.Malformed(*at, end - *at,
			"%s List: %u suites need %u bytes, the element has %u", label,
			count, need, have);
		*at = end;
		// Moving to the end and returning false keeps the caller from reading the following parts
		// out of a broken list; the group still has to be closed first.
		writer.Close();
		return false;
	}
	writer.Close();
	return true;
}


// Moves one cursor, at, through the optional parts in their fixed order. Each part is decoded only
// if the one before it was complete, because its position depends on the length of the lists ahead
// of it.
void
decode_rsn(FieldWriter& writer, uint32 offset, uint32 length)
{
	uint32 end = offset + length;
	writer.Number("wlan.rsn.version", offset, 2, writer.Le16(offset),
		"RSN Version: %u", writer.Le16(offset));
	uint32 at = offset + 2;
	// Every part after the version may be left off, from the end.
	if (at + 4 > end)
		return;
	decode_suite(writer, "wlan.rsn.gcs", "wlan.rsn.gcs.oui",
		"wlan.rsn.gcs.type", "Group Cipher Suite", at, false);
	at += 4;
	if (!decode_suite_list(writer, &at, end, "wlan.rsn.pcs.count",
			"wlan.rsn.pcs.list", "wlan.rsn.pcs", "wlan.rsn.pcs.oui",
			"wlan.rsn.pcs.type", "Pairwise Cipher Suite", false))
		return;
	if (!decode_suite_list(writer, &at, end, "wlan.rsn.akms.count",
			"wlan.rsn.akms.list", "wlan.rsn.akms", "wlan.rsn.akms.oui",
			"wlan.rsn.akms.type", "Auth Key Management (AKM)", true))
		return;
	if (at + 2 > end)
		return;
	// Read little-endian, unlike the suites before it: bytes 80 00 give 0x0080, which is
	// protection capable but not required.
	uint16 capabilities = writer.Le16(at);
	writer.Open("wlan.rsn.capabilities", kFrameValueNumber, capabilities, at, 2,
		"RSN Capabilities: 0x%04x", capabilities);
	writer.Flag("wlan.rsn.capabilities.preauth", at, 2, capabilities & 0x0001,
		"Pre-Authentication: %s",
		capabilities & 0x0001 ? "supported" : "not supported");
	writer.Flag("wlan.rsn.capabilities.mfpr", at, 2, capabilities & 0x0040,
		"Management Frame Protection Required: %s",
		capabilities & 0x0040 ? "True" : "False");
	writer.Flag("wlan.rsn.capabilities.mfpc", at, 2, capabilities & 0x0080,
		"Management Frame Protection Capable: %s",
		capabilities & 0x0080 ? "True" : "False");
	writer.Close();
	at += 2;
	// What follows the capabilities is shown as one block of bytes, not split into its parts.
	if (at < end)
		writer.Bytes("wlan.rsn.pmkid", at, end - at,
			"PMKID count and list, group management cipher: %u bytes",
			end - at);
}


// Relies on the exact length of 26: 2 bytes of info, 1 of A-MPDU parameters, 16 of MCS set and 7
// of the rest.
void
decode_ht_capabilities(FieldWriter& writer, uint32 offset)
{
	uint16 info = writer.Le16(offset);
	uint32 streams = 0;
	// Each of the first four MCS set octets stands for one spatial stream, so an octet that isn't
	// zero counts as one. ff ff 00 00 gives 2 streams.
	for (uint32 i = 0; i < 4; i++)
		streams += writer.U8(offset + 3 + i) != 0 ? 1 : 0;
	writer.Open("wlan.ht.capabilities", kFrameValueNumber, info, offset, 2,
		"HT Capabilities Info: 0x%04x (%s MHz%s%s%s, %u spatial streams)", info,
		info & 0x0002 ? "20/40" : "20", info & 0x0001 ? ", LDPC" : "",
		info & 0x0020 ? ", short GI 20 MHz" : "",
		info & 0x0040 ? ", short GI 40 MHz" : "", streams);
	writer.Flag("wlan.ht.capabilities.ldpccoding", offset, 2, info & 0x0001,
		"LDPC coding capability: %s", info & 0x0001 ? "True" : "False");
	writer.Flag("wlan.ht.capabilities.width", offset, 2, info & 0x0002,
		"Supported Channel Width: %s",
		info & 0x0002 ? "20 MHz and 40 MHz" : "20 MHz only");
	writer.Flag("wlan.ht.capabilities.short20", offset, 2, info & 0x0020,
		"Short GI for 20 MHz: %s",
		info & 0x0020 ? "Supported" : "Not supported");
	writer.Flag("wlan.ht.capabilities.short40", offset, 2, info & 0x0040,
		"Short GI for 40 MHz: %s",
		info & 0x0040 ? "Supported" : "Not supported");
	writer.Close();
	writer.Number("wlan.ht.ampduparam", offset + 2, 1, writer.U8(offset + 2),
		"A-MPDU Parameters: 0x%02x", writer.U8(offset + 2));
	writer.Bytes("wlan.ht.mcsset", offset + 3, 16,
		"Rx Supported Modulation and Coding Scheme Set");
	writer.Bytes("wlan.ht.rest", offset + 19, 7,
		"HT Extended Capabilities, Transmit Beamforming, ASEL");
}


// Relies on the exact length of 22: the primary channel, three subsets of 1, 2 and 2 bytes, and
// the 16-byte MCS set.
void
decode_ht_operation(FieldWriter& writer, uint32 offset)
{
	uint8 primary = writer.U8(offset);
	uint8 first = writer.U8(offset + 1);
	// Indexed by the low two bits, so all four values need an entry: 1 is above, 3 is below.
	static const char* const kOffsets[4] = {"no secondary channel",
		"secondary channel above", "reserved", "secondary channel below"};
	writer.Number("wlan.ht.info.primarychannel", offset, 1, primary,
		"Primary Channel: %u", primary);
	writer.Open("wlan.ht.info.delim1", kFrameValueNumber, first, offset + 1, 1,
		"HT Operation Information Subset (1 of 3): 0x%02x", first);
	writer.Number("wlan.ht.info.secchanoffset", offset + 1, 1, first & 3,
		"Secondary channel offset: %s (0x%02x)", kOffsets[first & 3],
		first & 3);
	writer.Flag("wlan.ht.info.chanwidth", offset + 1, 1, first & 4,
		"Supported channel width: %s",
		first & 4 ? "Channel of any width supported"
				  : "20 MHz channel width only");
	writer.Close();
	writer.Number("wlan.ht.info.delim2", offset + 2, 2, writer.Le16(offset + 2),
		"HT Operation Information Subset (2 of 3): 0x%04x",
		writer.Le16(offset + 2));
	writer.Number("wlan.ht.info.delim3", offset + 4, 2, writer.Le16(offset + 4),
		"HT Operation Information Subset (3 of 3): 0x%04x",
		writer.Le16(offset + 4));
	writer.Bytes("wlan.ht.info.basic_mcs", offset + 6, 16, "Basic HT-MCS Set");
}


void
decode_vht_capabilities(FieldWriter& writer, uint32 offset)
{
	uint32 info = writer.Le32(offset);
	static const char* const kWidths[4] = {"80 MHz", "160 MHz",
		"160 MHz and 80+80 MHz", "reserved"};
	// The summary packs several bit fields of info. 0x26 has low bits 2, so the MPDU limit is
	// 11454; bits 2 and 3 give 1, "160 MHz"; and bit 5 adds short GI 80 MHz.
	writer.Number("wlan.vht.capabilities", offset, 4, info,
		"VHT Capabilities Info: 0x%08x (maximum MPDU %u, %s%s%s)", info,
		(info & 3) == 0       ? 3895
			: (info & 3) == 1 ? 7991
							  : 11454,
		kWidths[(info >> 2) & 3], info & 0x20 ? ", short GI 80 MHz" : "",
		info & 0x800 ? ", SU beamformer" : "");
	writer.Number("wlan.vht.mcsset.rxmcsmap", offset + 4, 2,
		writer.Le16(offset + 4), "Rx MCS Map: 0x%04x", writer.Le16(offset + 4));
	writer.Number("wlan.vht.mcsset.txmcsmap", offset + 8, 2,
		writer.Le16(offset + 8), "Tx MCS Map: 0x%04x", writer.Le16(offset + 8));
}


void
decode_vht_operation(FieldWriter& writer, uint32 offset)
{
	uint8 width = writer.U8(offset);
	static const char* const kWidths[4] = {"20 MHz or 40 MHz", "80 MHz",
		"160 MHz", "80+80 MHz"};
	// The width is a whole octet, so values from 4 up have to be kept away from the four-entry
	// table. The group spans only the three operation octets; the MCS map comes after it.
	writer.Open("wlan.vht.op", kFrameValueNone, 0, offset, 3,
		"VHT Operation Info: %s, center %u",
		width < 4 ? kWidths[width] : "reserved", writer.U8(offset + 1));
	writer.Number("wlan.vht.op.channelwidth", offset, 1, width,
		"Channel Width: %s (0x%02x)", width < 4 ? kWidths[width] : "Reserved",
		width);
	writer.Number("wlan.vht.op.channelcenter0", offset + 1, 1,
		writer.U8(offset + 1), "Channel Center Segment 0: %u",
		writer.U8(offset + 1));
	writer.Number("wlan.vht.op.channelcenter1", offset + 2, 1,
		writer.U8(offset + 2), "Channel Center Segment 1: %u",
		writer.U8(offset + 2));
	writer.Close();
	writer.Number("wlan.vht.op.basicmcsmap", offset + 3, 2,
		writer.Le16(offset + 3), "Basic MCS Map: 0x%04x",
		writer.Le16(offset + 3));
}


// Writes one field per octet and adds the names of the known bits set in it. The loop follows the
// element's length, so short forms work and bits beyond the end are not looked at.
void
decode_extended_capabilities(FieldWriter& writer, uint32 offset, uint32 length)
{
	// The bits people look for, by number.
	static const struct {
		uint32 bit;
		const char* name;
	} kBits[] = {
		{0, "20/40 BSS Coexistence Management Support"},
		{2, "Extended Channel Switching"},
		{19, "BSS Transition"},
		{31, "Interworking"},
		{46, "WNM Notification"},
		{62, "Opmode Notification"},
		{63, "FILS"},
	};
	for (uint32 i = 0; i < length; i++) {
		uint8 octet = writer.U8(offset + i);
		char names[200] = "";
		size_t used = 0;
		for (const auto& entry : kBits) {
			// Bit numbers run across octets, low bit first: bit 19 is in index 2 (19 / 8), shown
			// as octet 3, under mask 1 << 3. snprintf returns the length it wanted, so the test on
			// used keeps the remaining size from wrapping.
			if (entry.bit / 8 == i && (octet >> (entry.bit % 8)) & 1
				&& used < sizeof(names)) {
				used += snprintf(names + used, sizeof(names) - used, "%s%s",
					used > 0 ? ", " : ": ", entry.name);
			}
		}
		writer.Number("wlan.extcap", offset + i, 1, octet,
			"Extended Capabilities: 0x%02x (octet %u)%s", octet, i + 1, names);
	}
}


// Needs the three OUI octets, which the minimum for id 221 ensures. The type and the data behind
// it are each optional and are written only if the length reaches them.
void
decode_vendor(FieldWriter& writer, uint32 offset, uint32 length)
{
	uint32 oui = writer.Be24(offset);
	writer.Number("wlan.tag.oui", offset, 3, oui, "OUI: %02x:%02x:%02x (%s)",
		oui >> 16, (oui >> 8) & 0xff, oui & 0xff, vendor_name(oui));
	if (length < 4)
		return;
	uint8 type = writer.U8(offset + 3);
	const char* kind = "";
	// The type numbers are assigned by the owner of the OUI, so these names apply to the Microsoft
	// one alone. For other vendors kind stays empty and only the number is shown.
	if (oui == kMicrosoftOui) {
		kind = type == 1 ? "WPA Information Element"
			: type == 2  ? "WMM/WME"
			: type == 4  ? "WPS"
						 : "";
	}
	writer.Number("wlan.tag.vendor.oui.type", offset + 3, 1, type,
		"Vendor Specific OUI Type: %u%s%s", type, kind[0] != '\0' ? " " : "",
		kind);
	if (oui == kMicrosoftOui)
		writer.Number("wlan.wfa.ie.type", offset + 3, 1, type,
			"Type: %s (0x%02x)", kind[0] != '\0' ? kind : "Unknown", type);
	if (length > 4)
		writer.Bytes("wlan.tag.vendor.data", offset + 4, length - 4,
			"Vendor Specific Data: %u bytes", length - 4);
}


// The element's body, once its length is known to fit its kind.
void
decode_body(FieldWriter& writer, uint8 id, uint32 offset, uint32 length)
{
	// An id with its own case here that reads fixed offsets also needs a row in the length tables,
	// because nothing below checks the length again.
	switch (id) {
		case 0:
			// An SSID of length zero is legal and stands for any network, so it gets a marker and
			// not an empty text.
			writer.Text("wlan.ssid", offset, length, "SSID: %s",
				length == 0 ? "<broadcast>"
							: writer.EscapedText(offset, length));
			return;
		case 1:
			decode_rates(writer, "wlan.supported_rates", "Supported Rates",
				offset, length);
			return;
		case 50:
			decode_rates(writer, "wlan.extended_supported_rates",
				"Extended Supported Rates", offset, length);
			return;
		case 3:
			writer.Number("wlan.ds.current_channel", offset, 1,
				writer.U8(offset), "Current Channel: %u", writer.U8(offset));
			return;
		case 5:
			decode_tim(writer, offset, length);
			return;
		case 7:
			decode_country(writer, offset, length);
			return;
		case 48:
			decode_rsn(writer, offset, length);
			return;
		case 45:
			decode_ht_capabilities(writer, offset);
			return;
		case 61:
			decode_ht_operation(writer, offset);
			return;
		case 191:
			decode_vht_capabilities(writer, offset);
			return;
		case 192:
			decode_vht_operation(writer, offset);
			return;
		case 127:
			decode_extended_capabilities(writer, offset, length);
			return;
		case 221:
			decode_vendor(writer, offset, length);
			return;
		default:
			if (length > 0)
				writer.Bytes("wlan.tag.data", offset, length, "%u bytes",
					length);
			return;
	}
}


// A one-line summary for the element's own label.
void
element_summary(FieldWriter& writer, uint8 id, uint32 offset, uint32 length,
	char* text, size_t size)
{
	// Ids without a branch below leave the text empty, and the label is then just the element's
	// name.
	text[0] = '\0';
	// Runs before the length checks and on a body that may be cut short, so the branches that read
	// fixed offsets test the length themselves.
	if (id == 0)
		snprintf(text, size, ": \"%s\"", writer.EscapedText(offset, length));
	else if (id == 3 && length >= 1)
		snprintf(text, size, ": Current Channel: %u", writer.U8(offset));
	else if (id == 7 && length >= 2)
		snprintf(text, size, ": %s", writer.EscapedText(offset, 2));
	else if (id == 1 || id == 50) {
		size_t used = 0;
		// Stops while 24 bytes are still free: a separator and the longest rate, ", 63.5 Mb/s
		// (basic)", take 19 characters and the terminator, so no rate is cut in half.
		for (uint32 i = 0; i < length && used + 24 < size; i++) {
			char rate[32];
			rate_text(writer.U8(offset + i), rate, sizeof(rate));
			used += snprintf(text + used, size - used, "%s%s",
				i == 0 ? ": " : ", ", rate);
		}
	} else if (id == 221 && length >= 3)
		snprintf(text, size, ": %s", vendor_name(writer.Be24(offset)));
}

}


// Each round starts at an element's number and moves on by 2 plus its length, so the walk advances
// even over empty bodies and ends when no bytes are left.
void
decode_elements(FieldWriter& writer, uint32 offset)
{
	if (writer.Left(offset) == 0)
		return;
	writer.Open("wlan.tagged.all", kFrameValueNone, 0, offset,
		writer.Left(offset), "Tagged parameters (%u bytes)",
		writer.Left(offset));
	uint32 at = offset;
	while (writer.Left(at) > 0) {
		if (writer.Left(at) < 2) {
			writer.Malformed(at, 1,
				"Malformed: 1 byte at offset %u, too few for an element's "
				"number and length",
				at);
			break;
		}
		uint8 id = writer.U8(at);
		uint32 length = writer.U8(at + 1);
		uint32 body = at + 2;
		// Compares the announced length with what is really left. With 10 bytes left at the
		// element and a length of 12, body has 8 left, so cut is true and have is 8.
		bool cut = length > writer.Left(body);
		uint32 have = cut ? writer.Left(body) : length;

		char summary[200];
		element_summary(writer, id, body, have, summary, sizeof(summary));
		writer.Open("wlan.tag", kFrameValueNone, 0, at, 2 + have, "Tag: %s%s",
			element_name(id), summary);
		writer.Number("wlan.tag.number", at, 1, id, "Tag Number: %s (%u)",
			element_name(id), id);
		writer.Number("wlan.tag.length", at + 1, 1, length, "Tag length: %u",
			length);

		bool exact;
		uint32 minimum = minimum_length(id, &exact);
		// The order matters: a body that runs past the frame is ruled out first, since the later
		// branches use the full length. The malformed notes are placed on the length octet, the
		// byte that is wrong.
		if (cut) {
			if (have > 0)
				writer.Bytes("wlan.tag.data", body, have,
					"%u bytes of the %u the length announces", have, length);
			writer.Malformed(at + 1, 1,
				"Malformed: tag length %u runs past the end of the frame "
				"(%u bytes left at offset %u)",
				length, have, body);
		} else if (exact && length != minimum) {
			if (length > 0)
				writer.Bytes("wlan.tag.data", body, length, "%u bytes", length);
			writer.Malformed(at + 1, 1,
				"Malformed: tag length %u wrong, must be %u", length, minimum);
		} else if (length < minimum) {
			if (length > 0)
				writer.Bytes("wlan.tag.data", body, length, "%u bytes", length);
			writer.Malformed(at + 1, 1,
				"Malformed: tag length %u below the minimum of %u", length,
				minimum);
		} else
			decode_body(writer, id, body, length);
		writer.Close();
		// After a cut element nothing is left that could start another one. A wrong length that
		// still fits the frame doesn't stop the walk, as the next element's position is known.
		if (cut)
			break;
		at = body + length;
	}
	writer.Close();
}
