// The decoder compiled into the test, so AddressSanitizer watches every byte
// it reads.

#include "tests/decoder/DecodedRow.h"

#include "capture/Packet.h"
#include "handler/PacketHandler.h"

#include <Row.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// These texts must spell, in lowercase, the bytes MakeFrame puts at offsets 4, 10 and 16. If one
// side changes without the other, the expectations built on them fail.
const char* const kAddress1 = "00:0a:ff:10:a0:5e";
const char* const kAddress2 = "02:00:5e:10:a0:ff";
const char* const kAddress3 = "c0:ff:ee:00:00:01";

// Frame control, duration, three addresses, sequence control and a fourth
// address: a four-address header of 30 bytes.
std::vector<uint8>
MakeFrame(uint8 fc0, uint8 fc1)
{
	// Bytes 0 and 1 are placeholders, overwritten below. The first three addresses start at
	// offsets 4, 10 and 16. The fourth, at 24, is filled with 0e, and as no expected text spells
	// it, a row that shows it fails the comparison.
	std::vector<uint8> frame = ParseHex("00 00 3a 01"
										" 00 0A FF 10 A0 5E"
										" 02 00 5E 10 A0 FF"
										" C0 FF EE 00 00 01"
										" 10 00"
										" 0e 0e 0e 0e 0e 0e");
	frame[0] = fc0;
	frame[1] = fc1;
	return frame;
}


// What a table row expects in an address slot. kNone means the slot is not set at all, kEmpty that
// it is set to an empty text, and the comparison keeps the two apart. kA1 to kA3 are the only
// values whose result depends on the length of the frame.
enum Shown {
	kNone,
	kEmpty,
	kUnknown,
	kA1,
	kA2,
	kA3
};


// The text a slot shows and the shortest frame that holds it.
std::optional<std::string>
ExpectedText(Shown shown, size_t length)
{
	// The fixed texts ignore the length: an acknowledgment cut to 2 bytes is still expected to
	// show "" as its source.
	switch (shown) {
		case kNone:
			return std::nullopt;
		case kEmpty:
			return std::string("");
		case kUnknown:
			return std::string("unknown");
		case kA1:
			// Address 1 covers bytes 4 to 9, so it takes 10 bytes. At length 9 the slot is
			// expected to be unset, not partly filled.
			return length >= 10 ? std::optional<std::string>(kAddress1)
								: std::nullopt;
		case kA2:
			// The same sum gives 10 + 6 = 16 for address 2 and 16 + 6 = 22 for address 3 below.
			return length >= 16 ? std::optional<std::string>(kAddress2)
								: std::nullopt;
		case kA3:
			return length >= 22 ? std::optional<std::string>(kAddress3)
								: std::nullopt;
	}
	// Reached only by a value outside the enumerators, as each of them returns above.
	return std::nullopt;
}


// The tables fill this by position: two header bytes, the type and information texts, then source
// before destination. A plain row therefore ends in kA2, kA1, because the sender is the second
// address in the frame.
struct FrameCase {
	uint8 fc0;
	uint8 fc1;
	const char* type;
	const char* information;
	Shown source;
	Shown destination;
};


// Type and information depend on the first two bytes only, so they are due from length 2 on, while
// each address waits for its own bytes. B4 00 cut to 12 bytes gives "request to send" with
// kAddress1 as destination and no source.
DecodedRow
ExpectedRow(const FrameCase& frameCase, size_t length)
{
	// Without both frame control bytes no slot is expected, not even a fixed text such as
	// "unknown".
	if (length < 2)
		return DecodedRow{};
	return DecodedRow{ExpectedText(frameCase.source, length),
		ExpectedText(frameCase.destination, length), frameCase.type,
		frameCase.information};
}


// Identifies a table row in failure messages by its header bytes, for example "b4 00".
std::string
Describe(const FrameCase& frameCase)
{
	char text[16];
	// Each uint8 prints as exactly two digits, so the text needs 5 characters and a terminator,
	// which fits in 16.
	snprintf(text, sizeof(text), "%02x %02x", frameCase.fc0, frameCase.fc1);
	return text;
}


// Every type and subtype, neither ToDS nor FromDS set.
const FrameCase kSubtypeCases[] = {
	{0x00, 0x00, "management", "association request", kA2, kA1},
	{0x10, 0x00, "management", "association response", kA2, kA1},
	{0x20, 0x00, "management", "reassociation request", kA2, kA1},
	{0x30, 0x00, "management", "reassociation response", kA2, kA1},
	{0x40, 0x00, "management", "probe request", kA2, kA1},
	{0x50, 0x00, "management", "probe response", kA2, kA1},
	{0x60, 0x00, "management", "reserved", kA2, kA1},
	{0x70, 0x00, "management", "reserved", kA2, kA1},
	{0x80, 0x00, "management", "beacon", kA2, kA1},
	{0x90, 0x00, "management", "ATIM", kA2, kA1},
	{0xA0, 0x00, "management", "dissassociation", kA2, kA1},
	{0xB0, 0x00, "management", "authentication", kA2, kA1},
	{0xC0, 0x00, "management", "deauthentication", kA2, kA1},
	{0xD0, 0x00, "management", "reserved", kA2, kA1},
	{0xE0, 0x00, "management", "reserved", kA2, kA1},
	{0xF0, 0x00, "management", "reserved", kA2, kA1},

	{0x04, 0x00, "control", "reserved", kNone, kNone},
	{0x14, 0x00, "control", "reserved", kNone, kNone},
	{0x24, 0x00, "control", "reserved", kNone, kNone},
	{0x34, 0x00, "control", "reserved", kNone, kNone},
	{0x44, 0x00, "control", "reserved", kNone, kNone},
	{0x54, 0x00, "control", "reserved", kNone, kNone},
	{0x64, 0x00, "control", "reserved", kNone, kNone},
	{0x74, 0x00, "control", "reserved", kNone, kNone},
	{0x84, 0x00, "control", "reserved", kNone, kNone},
	{0x94, 0x00, "control", "reserved", kNone, kNone},
	{0xA4, 0x00, "control", "power save poll", kA2, kA1},
	{0xB4, 0x00, "control", "request to send", kA2, kA1},
	{0xC4, 0x00, "control", "clear to send", kEmpty, kA1},
	{0xD4, 0x00, "control", "acknowledgment", kEmpty, kA1},
	{0xE4, 0x00, "control", "contention free end", kA2, kA1},
	{0xF4, 0x00, "control", "contention free end acknowledgment", kA2, kA1},

	{0x08, 0x00, "data", "data", kA2, kA1},
	{0x18, 0x00, "data", "data contention free acknowledgment", kA2, kA1},
	{0x28, 0x00, "data", "data contention free poll", kA2, kA1},
	{0x38, 0x00, "data", "data contention free acknowledgment poll", kA2, kA1},
	{0x48, 0x00, "data", "null function", kA2, kA1},
	{0x58, 0x00, "data", "contention free acknowledgment no data", kA2, kA1},
	{0x68, 0x00, "data", "contention free poll no data", kA2, kA1},
	{0x78, 0x00, "data", "data contention free acknowledgment poll no data",
		kA2, kA1},
	{0x88, 0x00, "data", "reserved", kA2, kA1},
	{0x98, 0x00, "data", "reserved", kA2, kA1},
	{0xA8, 0x00, "data", "reserved", kA2, kA1},
	{0xB8, 0x00, "data", "reserved", kA2, kA1},
	{0xC8, 0x00, "data", "reserved", kA2, kA1},
	{0xD8, 0x00, "data", "reserved", kA2, kA1},
	{0xE8, 0x00, "data", "reserved", kA2, kA1},
	{0xF8, 0x00, "data", "reserved", kA2, kA1},

	{0x0C, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0x1C, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0x2C, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0x3C, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0x4C, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0x5C, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0x6C, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0x7C, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0x8C, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0x9C, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0xAC, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0xBC, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0xCC, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0xDC, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0xEC, 0x00, "reserved", "reserved", kUnknown, kUnknown},
	{0xFC, 0x00, "reserved", "reserved", kUnknown, kUnknown},
};

// Every ToDS/FromDS combination (byte 1 bits 0 and 1): only data frames
// look at them.
const FrameCase kDistributionCases[] = {
	{0x80, 0x01, "management", "beacon", kA2, kA1},
	{0x80, 0x02, "management", "beacon", kA2, kA1},
	{0x80, 0x03, "management", "beacon", kA2, kA1},
	{0xB4, 0x01, "control", "request to send", kA2, kA1},
	{0xB4, 0x02, "control", "request to send", kA2, kA1},
	{0xB4, 0x03, "control", "request to send", kA2, kA1},
	{0xD4, 0x01, "control", "acknowledgment", kEmpty, kA1},
	{0xD4, 0x02, "control", "acknowledgment", kEmpty, kA1},
	{0xD4, 0x03, "control", "acknowledgment", kEmpty, kA1},
	{0x74, 0x03, "control", "reserved", kNone, kNone},
	{0x08, 0x01, "data", "data", kA2, kA3},
	{0x08, 0x02, "data", "data", kA3, kA1},
	{0x08, 0x03, "data", "data", kNone, kNone},
	{0x48, 0x01, "data", "null function", kA2, kA3},
	{0x48, 0x02, "data", "null function", kA3, kA1},
	{0x48, 0x03, "data", "null function", kNone, kNone},
	{0x88, 0x01, "data", "reserved", kA2, kA3},
	{0x88, 0x02, "data", "reserved", kA3, kA1},
	{0x88, 0x03, "data", "reserved", kNone, kNone},
	{0x0C, 0x01, "reserved", "reserved", kUnknown, kUnknown},
	{0x0C, 0x02, "reserved", "reserved", kUnknown, kUnknown},
	{0x0C, 0x03, "reserved", "reserved", kUnknown, kUnknown},
};


// GoogleTest builds a new fixture for each test, so tests share no handler. Within one test the
// same handler decodes frame after frame, so anything it wrongly carried over from one frame could
// show up in a later row.
class DecoderTest : public ::testing::Test {
protected:
	std::unique_ptr<BPacketHandler> fHandler{instantiate_packet_handler()};

	// Sends fc0 and fc1 but takes the expectation from frameCase. They are separate so that a
	// caller can alter the header bytes and still demand the row of the unaltered case.
	void CheckEveryLength(const FrameCase& frameCase, uint8 fc0, uint8 fc1)
	{
		std::vector<uint8> frame = MakeFrame(fc0, fc1);
		// Both ends are included: 0 is the empty frame and 30 the full header, which makes 31 cuts
		// for each call.
		for (size_t length = 0; length <= frame.size(); length++) {
			// EXPECT_EQ goes on after a mismatch, so one run reports each length that fails. The
			// casts to int in the message matter, since a stream prints a uint8 as a character.
			EXPECT_EQ(Decode(*fHandler, frame, length),
				ExpectedRow(frameCase, length))
				<< "frame " << Describe(frameCase) << " sent as " << std::hex
				<< int(fc0) << " " << int(fc1) << std::dec << ", cut to "
				<< length << " bytes";
		}
	}
};


// The table has 4 types of 16 subtypes, so this compares 64 * 31 = 1984 rows.
TEST_F(DecoderTest, EveryTypeAndSubtypeAtEveryLength)
{
	for (const FrameCase& frameCase : kSubtypeCases)
		CheckEveryLength(frameCase, frameCase.fc0, frameCase.fc1);
}


// For data frames each bit moves one slot to address 3: 08 01 takes the destination from there, 08
// 02 the source, and 08 03 sets neither. Cut to 20 bytes, 08 01 still shows its source, which
// needs 16, but not its destination, which needs 22.
TEST_F(DecoderTest, DistributionBitsMatterToDataFramesOnly)
{
	for (const FrameCase& frameCase : kDistributionCases)
		CheckEveryLength(frameCase, frameCase.fc0, frameCase.fc1);
}


// Protocol version (byte 0 bits 0-1) and the flags of byte 1 above FromDS
// (more fragments, retry, power management, more data, protected, order).
TEST_F(DecoderTest, VersionAndOtherFlagsChangeNothing)
{
	// Version 0 is missing because the tables themselves use it. The flags are tried one bit at a
	// time and then all six together as 0xFC; none of them touches the ToDS and FromDS bits, which
	// do change the row.
	const uint8 kVersions[] = {0x01, 0x02, 0x03};
	const uint8 kFlags[] = {0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFC};
	// Runs one table row through 3 versions and 7 flag values, 10 altered headers at 31 lengths
	// each.
	auto check = [&](const FrameCase& frameCase) {
		// OR is enough because the tables leave the low two bits of fc0 clear: 0x80 with version 1
		// is sent as 0x81 and must still decode as a beacon.
		for (uint8 version : kVersions)
			CheckEveryLength(frameCase, frameCase.fc0 | version, frameCase.fc1);
		for (uint8 flags : kFlags)
			CheckEveryLength(frameCase, frameCase.fc0, frameCase.fc1 | flags);
	};
	for (const FrameCase& frameCase : kSubtypeCases)
		check(frameCase);
	// These rows combine the other flags with set distribution bits, up to 0x03 | 0xFC = 0xFF.
	for (const FrameCase& frameCase : kDistributionCases)
		check(frameCase);
}


// A frame written out as hex text with the full row it must give; expected lists source,
// destination, type and information in that order.
struct EdgeCase {
	const char* what;
	const char* frame;
	DecodedRow expected;
};


// Unlike the frames of MakeFrame, several of these carry a body after the header, which must not
// affect the row. Others end right after their last address: the acknowledgment has 10 bytes and
// the request to send 16. Control subtype 7 has 16 bytes too, yet both its address slots must stay
// unset.
const EdgeCase kEdgeCases[] = {
	{"beacon to broadcast",
		"80 00 00 00 FF FF FF FF FF FF 00 1B 2C 3D 4E 5F 00 1B 2C 3D 4E 5F"
		" 30 12 64 00 00 00 00 00 00 00 64 00 11 04",
		{"00:1b:2c:3d:4e:5f", "ff:ff:ff:ff:ff:ff", "management", "beacon"}},
	{"acknowledgment", "D4 00 00 00 00 1B 2C 3D 4E 5F",
		{"", "00:1b:2c:3d:4e:5f", "control", "acknowledgment"}},
	{"clear to send", "C4 00 3A 01 A0 B1 C2 D3 E4 F5",
		{"", "a0:b1:c2:d3:e4:f5", "control", "clear to send"}},
	{"request to send", "B4 00 3A 01 A0 B1 C2 D3 E4 F5 00 1B 2C 3D 4E 5F",
		{"00:1b:2c:3d:4e:5f", "a0:b1:c2:d3:e4:f5", "control",
			"request to send"}},
	{"data to the distribution system",
		"08 01 2C 00 A0 B1 C2 D3 E4 F5 00 1B 2C 3D 4E 5F 02 00 5E 10 A0 FF"
		" 10 00 AA AA 03 00 00 00 08 00",
		{"00:1b:2c:3d:4e:5f", "02:00:5e:10:a0:ff", "data", "data"}},
	{"data from the distribution system",
		"08 02 2C 00 A0 B1 C2 D3 E4 F5 00 1B 2C 3D 4E 5F 02 00 5E 10 A0 FF"
		" 10 00 AA AA 03 00 00 00 08 00",
		{"02:00:5e:10:a0:ff", "a0:b1:c2:d3:e4:f5", "data", "data"}},
	{"data between distribution systems",
		"08 03 2C 00 A0 B1 C2 D3 E4 F5 00 1B 2C 3D 4E 5F 02 00 5E 10 A0 FF"
		" 10 00 66 77 88 99 AA BB AA AA 03 00 00 00 08 00",
		{std::nullopt, std::nullopt, "data", "data"}},
	{"QoS data to the distribution system",
		"88 01 2C 00 A0 B1 C2 D3 E4 F5 00 1B 2C 3D 4E 5F 02 00 5E 10 A0 FF"
		" 10 00 00 00 AA AA 03 00 00 00 08 00",
		{"00:1b:2c:3d:4e:5f", "02:00:5e:10:a0:ff", "data", "reserved"}},
	{"reserved frame type", "0C 00 00 00 01 02 03 04 05 06",
		{"unknown", "unknown", "reserved", "reserved"}},
	{"control subtype 7", "74 00 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C",
		{std::nullopt, std::nullopt, "control", "reserved"}},
	{"beacon with protocol version 1",
		"81 00 00 00 FF FF FF FF FF FF 00 1B 2C 3D 4E 5F 00 1B 2C 3D 4E 5F",
		{"00:1b:2c:3d:4e:5f", "ff:ff:ff:ff:ff:ff", "management", "beacon"}},
	{"management frame with ToDS",
		"80 01 00 00 FF FF FF FF FF FF 00 1B 2C 3D 4E 5F 66 77 88 99 AA BB",
		{"00:1b:2c:3d:4e:5f", "ff:ff:ff:ff:ff:ff", "management", "beacon"}},
	{"data to the distribution system, protected",
		"08 41 2C 00 A0 B1 C2 D3 E4 F5 00 1B 2C 3D 4E 5F 02 00 5E 10 A0 FF"
		" 10 00 01 02 03 04",
		{"00:1b:2c:3d:4e:5f", "02:00:5e:10:a0:ff", "data", "data"}},
	{"lowercase hex digits", "40 00 00 00 00 0A FF AB CD EF 9F 8E 7D 6C 5B 4A",
		{"9f:8e:7d:6c:5b:4a", "00:0a:ff:ab:cd:ef", "management",
			"probe request"}},
	{"null function to the access point",
		"48 11 2C 00 A0 B1 C2 D3 E4 F5 00 1B 2C 3D 4E 5F A0 B1 C2 D3 E4 F5 20 00",
		{"00:1b:2c:3d:4e:5f", "a0:b1:c2:d3:e4:f5", "data", "null function"}},
};


TEST_F(DecoderTest, DescribedEdgeCases)
{
	// The message carries edge.what because a mismatched row alone would not tell which entry
	// failed.
	for (const EdgeCase& edge : kEdgeCases)
		EXPECT_EQ(Decode(*fHandler, ParseHex(edge.frame)), edge.expected)
			<< edge.what;
}


// Every byte value in every position of an address prints as "%.2x".
TEST_F(DecoderTest, AddressBytesPrintAsTwoLowercaseDigits)
{
	// Adding a fixed offset modulo 256 only shifts the values, so over the 256 rounds each of the
	// 12 address bytes takes every value once.
	for (int first = 0; first < 256; first++) {
		// A management frame with no distribution bits shows both addresses written below: offset
		// 10 as source and offset 4 as destination.
		std::vector<uint8> frame = MakeFrame(0x80, 0x00);
		for (int i = 0; i < 6; i++) {
			// The casts wrap: with first = 250 and i = 1, 293 becomes 0x25 and -12 becomes 0xf4.
			// The steps 43 and 17 keep the bytes within an address different, so swapped positions
			// are noticed. With first = 0 the destination is 00:2b:56:81:ac:d7 and the source
			// ff:ee:dd:cc:bb:aa.
			frame[4 + i] = static_cast<uint8>(first + 43 * i);
			frame[10 + i] = static_cast<uint8>(255 - first - 17 * i);
		}
		// Six pairs of digits, five colons and the terminator make 18.
		char destination[18];
		char source[18];
		snprintf(destination, sizeof(destination),
			"%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", frame[4], frame[5], frame[6],
			frame[7], frame[8], frame[9]);
		snprintf(source, sizeof(source), "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x",
			frame[10], frame[11], frame[12], frame[13], frame[14], frame[15]);

		DecodedRow row = Decode(*fHandler, frame);
		// An unset slot compares unequal to any text, so a missing address fails here as well.
		EXPECT_EQ(row.source, source);
		EXPECT_EQ(row.destination, destination);
	}
}


// Each slot holds its own copy: a second frame decoded into another row
// leaves the first row's addresses as they were.
TEST_F(DecoderTest, RowsKeepTheirOwnAddressTexts)
{
	// With FromDS set the source is address 3 and the destination address 1. The frames differ in
	// every address and have 22 bytes, just enough for address 3.
	std::vector<uint8> first = ParseHex(
		"08 02 00 00 11 11 11 11 11 11 22 22 22 22 22 22 33 33 33 33 33 33");
	std::vector<uint8> second = ParseHex(
		"08 02 00 00 44 44 44 44 44 44 55 55 55 55 55 55 66 66 66 66 66 66");

	BPacket firstPacket(first.data(), first.size(), 0);
	BPacket secondPacket(second.data(), second.size(), 0);
	std::unique_ptr<BRow> firstRow(new BRow);
	std::unique_ptr<BRow> secondRow(new BRow);
	// Both rows are filled before either is read. Reading the first row earlier would miss a text
	// buffer that the second call overwrites.
	fHandler->Handle(&firstPacket, firstRow.get());
	fHandler->Handle(&secondPacket, secondRow.get());

	// If the rows shared their texts, this one would show the 66 and 44 addresses of the second
	// frame.
	EXPECT_EQ(ReadRow(firstRow.get()),
		(DecodedRow{"33:33:33:33:33:33", "11:11:11:11:11:11", "data", "data"}));
	EXPECT_EQ(ReadRow(secondRow.get()),
		(DecodedRow{"66:66:66:66:66:66", "44:44:44:44:44:44", "data", "data"}));
}

}
