// The details decoder on small frames: what a cut or malformed frame shows
// and where it says so, and the readable forms that the comparison with
// tshark does not look at (labels). The decoder's sources are compiled in.

#include "handler/FieldTree.h"

#include "addons/802.11/LabelText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Three addresses in 18 bytes: broadcast, then the same station twice. After the four bytes of
// frame control and duration they end at offset 22, where the sequence control starts; expected
// offsets further down rest on this.
const char kAddresses[] = "ff ff ff ff ff ff 00 1b 2c 3d 4e 5f "
						  "00 1b 2c 3d 4e 5f";
// A beacon's header, sequence control and fixed fields; elements follow.
const std::string kBeacon = std::string("80 00 00 00 ") + kAddresses
	+ " 10 00 00 00 00 00 00 00 00 00 64 00 11 04 ";


// Reads two hex digits at a time and skips the spaces between pairs: "d4 00" gives {0xd4, 0x00}.
// The digits must come in pairs, because strtoul gets whatever two characters stand at the
// position. An empty string gives an empty vector, which is how the empty frame is written.
std::vector<uint8>
Bytes(const std::string& hex)
{
	std::vector<uint8> bytes;
	size_t at = 0;
	while (at < hex.size()) {
		if (hex[at] == ' ') {
			at++;
			continue;
		}
		bytes.push_back(static_cast<uint8>(
			strtoul(hex.substr(at, 2).c_str(), nullptr, 16)));
		at += 2;
	}
	return bytes;
}


// Every field lies inside its parent's bytes (the frame's at the top), and
// so does every value.
void
ExpectInside(const std::vector<FieldNode>& fields, uint32 begin, uint32 end,
	const std::string& where)
{
	// The expectations here are non-fatal, so one stray field does not hide the others.
	for (const FieldNode& field : fields) {
		EXPECT_GE(field.offset, begin) << where << ": " << field.name;
		EXPECT_LE(field.offset + field.length, end)
			<< where << ": " << field.name << " at " << field.offset;
		// A value may be shorter than its field, or absent, but not longer.
		EXPECT_LE(field.bytes.size(), field.length)
			<< where << ": " << field.name;
		if (field.kind == kFrameValueAddress) {
			EXPECT_EQ(field.bytes.size(), 6u) << where << ": " << field.name;
		}
		// The window narrows to this field, so a child that leaves its parent fails even when it
		// is still inside the frame. Under a parent at offset 24 with length 12, children must
		// stay within 24 to 36.
		ExpectInside(field.children, field.offset, field.offset + field.length,
			where);
	}
}


// One broken frame and the report expected for it. The frame is a std::string because many cases
// are joined from kBeacon or kAddresses, and a plain pointer to such a temporary would dangle.
struct MalformedCase {
	const char* what;
	std::string frame;
	// Where the decoder says the frame goes wrong, and what it says.
	uint32 offset;
	// Only a part of the label, so the words around it may change without breaking the case.
	const char* says;
	// A field that is still shown, though the frame is malformed ("" for
	// none).
	const char* shown;
};


class MalformedTest : public ::testing::TestWithParam<MalformedCase> {};


TEST_P(MalformedTest, ShowsWhatIsThereAndSaysWhereItGoesWrong)
{
	const MalformedCase& test = GetParam();
	std::vector<uint8> frame = Bytes(test.frame);
	FieldTree tree;
	tree.Build(&decode_frame_details, frame);

	EXPECT_TRUE(tree.Balanced()) << test.what;
	ExpectInside(tree.Fields(), 0, frame.size(), test.what);
	std::vector<const FieldNode*> malformed = tree.FindAll("_ws.malformed");
	// Decoding must report one error per frame, not a chain of them. The check is fatal because
	// the lines after it index the first entry.
	ASSERT_EQ(malformed.size(), 1u) << test.what;
	EXPECT_EQ(malformed[0]->offset, test.offset) << test.what;
	EXPECT_NE(malformed[0]->label.find(test.says), std::string::npos)
		<< test.what << ": " << malformed[0]->label;
	if (test.shown[0] != '\0') {
		EXPECT_NE(tree.Find(test.shown), nullptr) << test.what;
	}
}


// Offsets count from the start of the frame. kBeacon is 36 bytes, 24 of header and 12 of fixed
// fields, so the first element has its number at 36 and its length at 37. In the RSN case the
// suites start at 46, after version, group suite and count; 14 - 8 leaves 6 bytes, which hold one
// whole suite of four, so the error lies at 50. In the A-MSDU case 24 bytes of header, 2 of QoS
// control and 12 of addresses put the subframe's length at 38.
INSTANTIATE_TEST_SUITE_P(Frames, MalformedTest,
	::testing::Values(MalformedCase{"empty frame", "", 0,
						  "inside the frame control", "wlan"},
		MalformedCase{"one byte", "80", 0, "inside the frame control", "wlan"},
		MalformedCase{"frame control only", "d4 00", 2,
			"inside the Duration/ID", "wlan.fc.retry"},
		MalformedCase{"beacon cut in Address 2",
			"80 00 00 00 ff ff ff ff ff ff 00 1b", 10, "inside the Address 2",
			"wlan.ra"},
		MalformedCase{"beacon cut before sequence control",
			std::string("80 00 00 00 ") + kAddresses, 22,
			"inside the sequence control", "wlan.bssid"},
		MalformedCase{"beacon cut in its fixed fields",
			std::string("80 00 00 00 ") + kAddresses + " 10 00 01 02 03 04 05",
			24, "inside the fixed parameters", "wlan.seq"},
		MalformedCase{"association request without its fixed fields",
			std::string("00 00 00 00 ") + kAddresses + " 10 00", 24,
			"inside the fixed parameters", "wlan.fixed.all"},
		MalformedCase{"element running past the frame", kBeacon + "00 08 61",
			37, "tag length 8 runs past the end of the frame (1 bytes left",
			"wlan.tag.data"},
		MalformedCase{"DS parameter set of the wrong length",
			kBeacon + "03 02 06 00 00 03 61 62 63", 37,
			"tag length 2 wrong, must be 1", "wlan.ssid"},
		MalformedCase{"TIM below its minimum", kBeacon + "05 02 00 01", 37,
			"tag length 2 below the minimum of 4", "wlan.tag.number"},
		MalformedCase{"country below its minimum", kBeacon + "07 02 44 45", 37,
			"tag length 2 below the minimum of 3", "wlan.tag.length"},
		MalformedCase{"one byte after the last element",
			kBeacon + "00 01 61 dd", 39, "too few for an element", "wlan.ssid"},
		MalformedCase{"RSN announcing more suites than it holds",
			kBeacon + "30 0e 01 00 00 0f ac 04 05 00 00 0f ac 04 00 0f", 50,
			"5 suites need 20 bytes, the element has 6", "wlan.rsn.pcs.type"},
		MalformedCase{"QoS data cut in its QoS control",
			std::string("88 01 00 00 ") + kAddresses + " 00 00 05", 24,
			"inside the QoS control", "wlan.seq"},
		MalformedCase{"four-address data cut in Address 4",
			std::string("08 03 00 00 ") + kAddresses + " 00 00 a0 b1 c2", 24,
			"inside the Address 4", "wlan.da"},
		MalformedCase{"block ack cut after its control",
			"94 00 00 00 a0 b1 c2 d3 e4 f5 00 1b 2c 3d 4e 5f 05 00", 18,
			"inside the Block Ack starting sequence control",
			"wlan.ba.control"},
		MalformedCase{"A-MSDU subframe running past the frame",
			std::string("88 01 00 00 ") + kAddresses + " 00 00 80 00 "
				+ std::string(kAddresses).substr(0, 35) + " 00 40 aa",
			38, "runs past the end of the frame (1 bytes left)",
			"wlan_aggregate.a_mdsu.length"}));


TEST(DetailsTest, EveryKindOfFrameCutAtAnyLengthKeepsItsFieldsInside)
{
	// Every type and subtype, with each DS combination and the protected
	// and +HTC/order flags, followed by bytes that make a QoS control with
	// an A-MSDU and element headers of many lengths; cut at every length.
	const uint8 kFlags[] = {0x00, 0x01, 0x02, 0x03, 0x40, 0x80, 0x83, 0xc3};
	// Steps of 4 leave the two low bits, the protocol version, at zero and walk the type and
	// subtype bits above them: 64 values.
	for (uint32 first = 0; first < 0x100; first += 4) {
		for (uint8 flags : kFlags) {
			std::vector<uint8> frame = {static_cast<uint8>(first), flags};
			// Fills the frame to 48 bytes. At offset 24, where the QoS control of a three-address
			// frame stands, 24 * 37 + 0x80 is 1016, cut to 0xf8; its top bit announces an A-MSDU.
			for (uint32 i = 2; i < 48; i++)
				frame.push_back(static_cast<uint8>(i * 37 + 0x80));
			// The flags are the second byte on the air and so the high one of the little-endian
			// field: 0x88 with 0x01 gives 0x0188, which the message prints as 392.
			uint32 fc = first | flags << 8;
			// Both ends count: 0 is the empty frame and frame.size() the whole one.
			for (size_t length = 0; length <= frame.size(); length++) {
				// A copy of exactly this length, so a read past the cut leaves the vector instead
				// of quietly finding the rest of the frame.
				std::vector<uint8> cut(frame.begin(), frame.begin() + length);
				FieldTree tree;
				tree.Build(&decode_frame_details, cut);
				std::string where = "frame control " + std::to_string(fc) + ", "
					+ std::to_string(length) + " bytes";
				EXPECT_TRUE(tree.Balanced()) << where;
				// Even zero bytes must give a field. Being fatal, this ends the whole sweep at the
				// first empty tree.
				ASSERT_FALSE(tree.Fields().empty()) << where;
				ExpectInside(tree.Fields(), 0, cut.size(), where);
			}
		}
	}
}


// A frame and the complete label that one of its fields must carry.
struct LabelCase {
	std::string frame;
	const char* name;
	// Which of the fields of that name.
	size_t index;
	const char* label;
};


class LabelTest : public ::testing::TestWithParam<LabelCase> {};


TEST_P(LabelTest, ReadableFormsGoInTheLabel)
{
	const LabelCase& test = GetParam();
	FieldTree tree;
	tree.Build(&decode_frame_details, Bytes(test.frame));
	std::vector<const FieldNode*> fields = tree.FindAll(test.name);
	// Keeps the index below in range when the decoder gives fewer fields of that name than the
	// case expects.
	ASSERT_GT(fields.size(), test.index) << test.name;
	EXPECT_EQ(fields[test.index]->label, test.label);
}


INSTANTIATE_TEST_SUITE_P(Fields, LabelTest,
	::testing::Values(LabelCase{kBeacon + "01 03 82 8b 0c",
						  "wlan.supported_rates", 0,
						  "Supported Rates: 1 Mb/s (basic) (0x82)"},
		LabelCase{kBeacon + "01 03 82 8b 0c", "wlan.supported_rates", 1,
			"Supported Rates: 5.5 Mb/s (basic) (0x8b)"},
		LabelCase{kBeacon + "01 03 82 8b 0c", "wlan.supported_rates", 2,
			"Supported Rates: 6 Mb/s (0x0c)"},
		LabelCase{std::string("c0 00 00 00 ") + kAddresses + " 00 00 07 00",
			"wlan.fixed.reason_code", 0,
			"Reason code: Class 3 frame received from nonassociated STA "
			"(0x0007)"},
		LabelCase{kBeacon + "00 04 61 0a 5c ff", "wlan.ssid", 0,
			"SSID: a\\x0a\\x5c\\xff"},
		LabelCase{kBeacon + "dd 07 00 50 f2 02 00 01 00",
			"wlan.tag.vendor.oui.type", 0,
			"Vendor Specific OUI Type: 2 WMM/WME"},
		LabelCase{"88 02 00 00 a0 b1 c2 d3 e4 f5 00 1b 2c 3d 4e 5f 02 00 5e 10 "
				  "a0 ff 00 00 35 00",
			"wlan.qos", 0, "QoS Control: 0x0035 (TID 5, No Ack)"},
		LabelCase{"08 41 00 00 " + std::string(kAddresses) + " 00 00 de ad",
			"wlan.body", 0, "Protected frame body: 2 bytes"}));


// The sink states its own size, one byte short of the current struct here. The decoder must then
// make no call at all, although the frame is a complete acknowledgment that would otherwise open
// fields.
TEST(DetailsTest, ASinkOfAnOlderSmallerLayoutGetsNothing)
{
	int opened = 0;
	// Lambdas without captures convert to the plain function pointers the sink holds, so the count
	// has to travel through the cookie.
	FrameFieldSink sink = {sizeof(FrameFieldSink) - 1, &opened,
		[](void* cookie, const FrameField*) { ++*static_cast<int*>(cookie); },
		[](void*) {}};
	std::vector<uint8> frame = Bytes("d4 00 00 00 00 1b 2c 3d 4e 5f");
	decode_frame_details(frame.data(), frame.size(), &sink);
	EXPECT_EQ(opened, 0);
}

}


namespace {

// Formats with LabelText, or says that it fell back.
std::string __attribute__((format(printf, 1, 2))) Label(const char* format, ...)
{
	char text[64];
	va_list arguments;
	va_start(arguments, format);
	// When Format returns false the buffer is ignored and a marker returned, so a test can tell a
	// fallback from matching text.
	bool known = LabelText(text, sizeof(text)).Format(format, arguments);
	va_end(arguments);
	return known ? std::string(text) : std::string("(vsnprintf)");
}


// The reference for Label: the same buffer size, so both have to cut at the same place.
std::string __attribute__((format(printf, 1, 2)))
Printed(const char* format, ...)
{
	char text[64];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(text, sizeof(text), format, arguments);
	va_end(arguments);
	return text;
}


TEST(LabelTextTest, GivesWhatPrintfGivesForTheConversionsLabelsUse)
{
	// Each pair is formatted while the array is built and kept as strings, so the temporary
	// arguments need not outlive their calls. INT_MIN is there because its magnitude does not fit
	// an int, and 0x1234 with %02x because a width is a minimum and must not drop digits. The two
	// 40-character strings meet a 64-byte buffer: 40 a's, 23 b's and the terminator remain.
	const struct {
		std::string label;
		std::string printed;
	} cases[] = {
		{Label("Tag length: %u", 0u), Printed("Tag length: %u", 0u)},
		{Label("%u", UINT_MAX), Printed("%u", UINT_MAX)},
		{Label("%d|%d|%d", 0, -128, INT_MIN),
			Printed("%d|%d|%d", 0, -128, INT_MIN)},
		{Label("0x%02x 0x%04x 0x%08x", 0x5u, 0xabcu, 0xdeadbeefu),
			Printed("0x%02x 0x%04x 0x%08x", 0x5u, 0xabcu, 0xdeadbeefu)},
		{Label("%02x", 0x1234u), Printed("%02x", 0x1234u)},
		{Label("%llu", ~0ull), Printed("%llu", ~0ull)},
		{Label("%.6f s", 0.1024), Printed("%.6f s", 0.1024)},
		{Label("%s: %s%%", "SSID", ""), Printed("%s: %s%%", "SSID", "")},
		// Cut to the buffer as snprintf cuts.
		{Label("%s%s", std::string(40, 'a').c_str(),
			 std::string(40, 'b').c_str()),
			Printed("%s%s", std::string(40, 'a').c_str(),
				std::string(40, 'b').c_str())},
	};
	for (const auto& test : cases)
		EXPECT_EQ(test.label, test.printed);

	// What it does not know it leaves to vsnprintf.
	EXPECT_EQ(Label("%5u", 7u), "(vsnprintf)");
	// A precision on an integer is refused, although the zero-padded %02x is handled.
	EXPECT_EQ(Label("%.2x", 7u), "(vsnprintf)");
	EXPECT_EQ(Label("%c", 'x'), "(vsnprintf)");
}

}
