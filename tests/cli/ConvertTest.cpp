// The convert command in-process: every form of input it takes, what it
// removes from each frame, what it skips and counts, and that damaged input
// or an interruption leaves OUT as it was.

#include "tests/capture/file/CaptureBytes.h"
#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CliRun.h"

#include "cli/Console.h"
#include "cli/ConvertCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The magic at the head of a pcap file tells the reader both its byte order and the unit of each
// record's second stamp field: microseconds here, nanoseconds with the other one.
const uint32 kMicroMagic = 0xa1b2c3d4;
const uint32 kNanoMagic = 0xa1b23c4d;
// Microseconds in a second. As an int64 it makes kBase * kSecond a 64-bit product; 1700000000 *
// 1000000 would not fit the 32 bits of kBase.
const int64 kSecond = 1000000;
const uint32 kBase = 1700000000;

// How far the input buffer reaches: records past it are skipped unread.
const size_t kBufferSize = 1 << 20;


Bytes
Fcs()
{
	// Fixed bytes, not a checksum computed over any frame, so the tests that use them show the
	// trailer being removed by its stated length and not by its value.
	return {0xde, 0xad, 0xbe, 0xef};
}


Bytes
PrismHeader(bool bigEndian)
{
	// The two leading words are written in the chosen byte order, so the converter has to work
	// that order out from the header itself, independently of the file's.
	CaptureBytes header(bigEndian);
	header.U32(0x44).U32(144);
	header.Append(Bytes{'w', 'l', 'a', 'n', '0'});
	// Pads to the 144 bytes the length word announces, so that the 802.11 frame appended by the
	// caller begins exactly where the header says it does.
	while (header.fBytes.size() < 144)
		header.U8(0);
	return header.fBytes;
}


Bytes
AvsHeader()
{
	CaptureBytes header(true);
	// Both this header and the prism one arrive under link type 119, so the first word has to tell
	// them apart. Its fields are big-endian even though the capture around them is little-endian.
	header.U32(0x80211001).U32(64);
	while (header.fBytes.size() < 64)
		header.U8(0x11);
	return header.fBytes;
}


std::string
ReadFile(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	// A file that cannot be opened gives an empty string, so a comparison with the expected
	// contents fails for a missing file too.
	return std::string(std::istreambuf_iterator<char>(file), {});
}


// GoogleTest builds a new fixture for each test, so each has its own directory. Within one test,
// repeated conversions share the same two paths and replace what the last one left there.
class ConvertTest : public testing::Test {
protected:
	// Converts in into out.pcap; the frames the store then loads.
	CliResult Convert(const CaptureBytes& in, std::vector<LoadedFrame>* frames)
	{
		// The checks here are EXPECT and not ASSERT because a fatal assertion can only return from
		// a function without a result.
		EXPECT_TRUE(in.WriteTo(InPath()));
		CliResult result = RunTool({"convert", InPath(), "-w", OutPath()});
		if (frames != nullptr) {
			// Clearing first means a failed run leaves no frames, so a loop that reuses the vector
			// cannot pass on the frames of the case before.
			frames->clear();
			if (result.status == 0) {
				EXPECT_TRUE(LoadFrames(OutPath(), frames)) << result.err;
			}
		}
		return result;
	}

	std::string InPath() const
	{
		// The name has no extension, so a pcap and a pcapng input look alike until their first
		// bytes are read.
		return fDirectory.Path("in");
	}

	std::string OutPath() const
	{
		return fDirectory.Path("out.pcap");
	}

	TemporaryDirectory fDirectory;
};

}


TEST_F(ConvertTest,
	ClassicFilesOfEitherByteOrderAndResolutionGiveTheSameCapture)
{
	// One list serves all four variants below. Stamps are in microseconds, and the third frame has
	// no bytes: an empty record still counts as a frame.
	const std::vector<LoadedFrame> expected = {
		{kBase * kSecond + 123456, Beacon(1)},
		{(kBase + 1) * kSecond + 999999, DataFrame(2, 100)},
		{(kBase + 2) * kSecond, {}},
	};
	for (bool bigEndian : {false, true}) {
		for (bool nano : {false, true}) {
			CaptureBytes in(bigEndian);
			in.PcapHeader(nano ? kNanoMagic : kMicroMagic, 105);
			// Nanoseconds are cut to whole microseconds, not rounded.
			in.PcapRecord(kBase, nano ? 123456999 : 123456, Beacon(1));
			// The largest fraction shows why cutting matters: 999999999 ns becomes 999999 us,
			// while rounding would give 1000000 and move the frame into the next second.
			in.PcapRecord(kBase + 1, nano ? 999999999 : 999999,
				DataFrame(2, 100));
			in.PcapRecord(kBase + 2, 0, {});

			std::vector<LoadedFrame> frames;
			CliResult result = Convert(in, &frames);
			std::string what = std::string(bigEndian ? "big" : "little")
				+ "-endian " + (nano ? "nanosecond" : "microsecond");
			EXPECT_EQ(result.status, 0) << what << ": " << result.err;
			EXPECT_EQ(frames, expected) << what;
			EXPECT_NE(result.err.find("3 frames written to " + OutPath()),
				std::string::npos)
				<< what << ": " << result.err;
		}
	}
}


// Each case wraps a known frame in what a capture driver adds and expects the bare frame back.
// What is removed at the end depends on the original length as well as on the captured bytes.
TEST_F(ConvertTest, RadioHeadersAndFlaggedChecksumsAreRemoved)
{
	const Bytes frame = DataFrame(7, 40);
	const Bytes radiotap = RadiotapFlags(true);
	const Bytes withRadiotap = Concatenate(radiotap, frame);
	// With the 4 bytes of the FCS added, this is the length on the air of the two cut records. Cut
	// 20 bytes into the frame, nothing of the FCS was captured and all 20 bytes stay; cut after 2
	// bytes of the FCS, just those 2 must go.
	const uint32 headerAndFrame = withRadiotap.size();
	// record is what the file holds and expected what must remain of it. In network, the low bits
	// are the link type; bit 26 says an FCS length is present, and the top four bits give it in
	// 16-bit units, so 2u << 28 means 4 bytes.
	struct Case {
		const char* what;
		uint32 network;
		Bytes record;
		uint32 originalLength;
		Bytes expected;
	} cases[] = {
		{"radiotap, FCS flagged", 127,
			Concatenate(Concatenate(radiotap, frame), Fcs()), 0, frame},
		{"radiotap, no FCS", 127, Concatenate(RadiotapFlags(false), frame), 0,
			frame},
		{"radiotap, FCS flagged, cut inside the frame", 127,
			Bytes(withRadiotap.begin(),
				withRadiotap.begin() + radiotap.size() + 20),
			headerAndFrame + 4, Bytes(frame.begin(), frame.begin() + 20)},
		{"radiotap, FCS flagged, cut inside the FCS", 127,
			Concatenate(Concatenate(radiotap, frame), Bytes{0xde, 0xad}),
			headerAndFrame + 4, frame},
		{"prism, little-endian", 119, Concatenate(PrismHeader(false), frame), 0,
			frame},
		{"prism, big-endian", 119, Concatenate(PrismHeader(true), frame), 0,
			frame},
		{"AVS", 119, Concatenate(AvsHeader(), frame), 0, frame},
		{"802.11 with a 4-byte FCS in the link type field",
			105 | 0x04000000 | 2u << 28, Concatenate(frame, Fcs()), 0, frame},
		{"802.11 without an FCS", 105, frame, 0, frame},
	};
	for (const Case& c : cases) {
		CaptureBytes in;
		in.PcapHeader(kMicroMagic, c.network);
		in.PcapRecord(kBase, 5, c.record, c.originalLength);
		std::vector<LoadedFrame> frames;
		CliResult result = Convert(in, &frames);
		EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
		// This must stop the test on a mismatch, since the next line indexes the first frame.
		ASSERT_EQ(frames.size(), 1u) << c.what;
		EXPECT_EQ(Hex(frames[0].bytes), Hex(c.expected)) << c.what;
	}

	// pcapng states the FCS per interface.
	CaptureBytes in;
	// Interface option 13 carries the FCS length, here 4, so the four trailing bytes go although
	// neither the link type nor a radio header mentions them.
	in.Section().Interface(105, in.Option(13, {4}));
	in.Enhanced(0, 1, Concatenate(frame, Fcs()));
	std::vector<LoadedFrame> frames;
	CliResult result = Convert(in, &frames);
	ASSERT_EQ(frames.size(), 1u) << result.err;
	EXPECT_EQ(Hex(frames[0].bytes), Hex(frame));
}


TEST_F(ConvertTest, PcapngStampsOfEveryResolutionBecomeMicroseconds)
{
	// Options in the byte order of the section they stand in.
	auto resolution = [](const CaptureBytes& file, uint8 value) {
		// Option 9 is the unit of the interface's stamps: a negative power of ten, or of two when
		// the top bit is set. Thus 9 means nanoseconds and 0x80 | 20 means 2^-20 of a second.
		return file.Option(9, {value});
	};
	auto offset = [](const CaptureBytes& file, int64 seconds) {
		CaptureBytes value(file.fBigEndian);
		// The cast keeps the two's complement bits, so -100 is stored as 0xffffffffffffff9c and
		// has to be read back as a signed number.
		value.U64(static_cast<uint64>(seconds));
		return file.Option(14, value.fBytes);
	};
	// The options are a function because their bytes depend on the byte order of the file, which
	// the loop below varies. units is the raw stamp: 1700000000123 at resolution 3 is milliseconds
	// and gains three zeros; 200000000000 ns with an offset of -100 s is 200 - 100 = 100 s. In the
	// 2^-20 case, multiplying the raw stamp by 1000000 before dividing would overflow 64 bits.
	struct Case {
		std::function<Bytes(const CaptureBytes&)> options;
		uint64 units;
		int64 expected;
	} cases[] = {
		{[](const CaptureBytes&) { return Bytes(); }, 1700000000123456ull,
			1700000000123456},
		{[&](const CaptureBytes& f) { return resolution(f, 9); },
			1700000000123456789ull, 1700000000123456},
		{[&](const CaptureBytes& f) { return resolution(f, 3); },
			1700000000123ull, 1700000000123000},
		{[&](const CaptureBytes& f) { return resolution(f, 0); }, 1700000000ull,
			1700000000000000},
		{[&](const CaptureBytes& f) { return resolution(f, 12); },
			18446744073709551615ull, 18446744073709},
		// 2^-20 of a second: half a second and 1000 units of 0.95 us.
		{[&](const CaptureBytes& f) { return resolution(f, 0x80 | 20); },
			(uint64(kBase) << 20) + (1 << 19) + 1000,
			kBase * kSecond + 500000 + 953},
		// if_tsoffset adds whole seconds, also negative ones.
		{[&](const CaptureBytes& f) { return offset(f, 100); }, 5,
			100 * kSecond + 5},
		{[&](const CaptureBytes& f) {
			 return Concatenate(resolution(f, 9), offset(f, -100));
		 },
			200000000000ull, 100 * kSecond},
	};
	for (bool bigEndian : {false, true}) {
		CaptureBytes file(bigEndian);
		file.Section();
		std::vector<int64> expected;
		for (const Case& c : cases) {
			// Each case gets its own interface in one section, so interface i belongs to case i,
			// and a resolution or offset that leaked from one interface to another would show.
			file.Interface(105, c.options(file));
			expected.push_back(c.expected);
		}
		for (size_t i = 0; i < std::size(cases); i++)
			file.Enhanced(i, cases[i].units, Beacon(i));

		std::vector<LoadedFrame> frames;
		CliResult result = Convert(file, &frames);
		ASSERT_EQ(result.status, 0) << result.err;
		std::vector<int64> stamps;
		for (const LoadedFrame& frame : frames)
			stamps.push_back(frame.timestamp);
		// Comparing whole lists also catches a missing or reordered packet.
		EXPECT_EQ(stamps, expected)
			<< (bigEndian ? "big" : "little") << "-endian section";
	}
}


TEST_F(ConvertTest, SectionsInterfacesAndBlocksOfEveryKindAreWalked)
{
	CaptureBytes in;
	// Interface 0 is 802.11 and interface 1 is Ethernet, whose frames the store cannot take; the
	// packet on it must be skipped and named in the summary.
	in.Section().Interface(105).Interface(1, in.Option(2, {'e', 't', 'h'}));
	// A name resolution block and then a custom block: neither holds a packet, so they are passed
	// over and do not add to the skipped count, which stays at 1.
	in.Block(4, {0, 0, 0, 0});
	in.Block(0x40000bad, {0x00, 0x00, 0x7e, 0xd9, 's', 'k', 'i', 'p'});
	in.Enhanced(0, 10, Beacon(1));
	in.Enhanced(1, 11, Bytes(60, 0xee));
	// Simple packet block: no stamp, length from the block.
	CaptureBytes simple;
	// The block's only field is the original length. Having no interface number either, the packet
	// belongs to interface 0, and its missing stamp becomes 0 in the expected list.
	simple.U32(Beacon(2).size()).Append(Beacon(2));
	in.Block(3, simple.fBytes);
	// Obsolete packet block.
	CaptureBytes old;
	// The fields are a 16-bit interface number, a 16-bit drop count, the high and low halves of
	// the stamp, then the captured and original lengths. The low half 12 is the stamp expected
	// below.
	old.U16(0)
		.U16(0)
		.U32(0)
		.U32(12)
		.U32(Beacon(3).size())
		.U32(Beacon(3).size())
		.Append(Beacon(3));
	in.Block(2, old.fBytes);
	// Interface statistics, another block without a packet.
	in.Block(5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

	// A second section, big-endian, numbers its interfaces afresh.
	CaptureBytes second(true);
	second.Section().Interface(127);
	// Number 0 now means radiotap with an FCS. Were the first section's interface 0 still in
	// force, the frame would keep its radiotap header and its checksum.
	second.Enhanced(0, 13,
		Concatenate(RadiotapFlags(true), Concatenate(Beacon(4), Fcs())));
	in.Append(second.fBytes);

	std::vector<LoadedFrame> frames;
	CliResult result = Convert(in, &frames);
	ASSERT_EQ(result.status, 0) << result.err;
	const std::vector<LoadedFrame> expected = {
		{10, Beacon(1)},
		{0, Beacon(2)},
		{12, Beacon(3)},
		{13, Beacon(4)},
	};
	EXPECT_EQ(frames, expected);
	EXPECT_NE(result.err.find("4 frames written to " + OutPath()
				  + "; 1 skipped: 1 of link type 1 (Ethernet)"),
		std::string::npos)
		<< result.err;
	EXPECT_NE(result.err.find("1 frame from simple packet blocks"),
		std::string::npos)
		<< result.err;
}


TEST_F(ConvertTest, EachPacketFindsItsInterfaceAmongRunsOfLikeOnes)
{
	// Runs of like interfaces, as a merge of captures makes them: 802.11,
	// radiotap, 802.11 with an FCS and nanoseconds, 802.11 again.
	const Bytes frame = DataFrame(3, 20);
	CaptureBytes in;
	in.Section();
	// The packet at index i is built for interface i: after the right headers are removed, each
	// one yields the same frame.
	std::vector<std::pair<uint32, Bytes>> packets;
	for (uint32 i = 0; i < 3; i++) {
		in.Interface(105);
		packets.push_back({i, frame});
	}
	for (uint32 i = 3; i < 5; i++) {
		in.Interface(127);
		packets.push_back({i, Concatenate(RadiotapFlags(false), frame)});
	}
	// This interface forms a run of one between two 802.11 runs, so its neighbours on both sides
	// have its link type but neither its FCS nor its resolution.
	in.Interface(105, Concatenate(in.Option(13, {4}), in.Option(9, {9})));
	packets.push_back({5, Concatenate(frame, Fcs())});
	for (uint32 i = 6; i < 9; i++) {
		in.Interface(105);
		packets.push_back({i, frame});
	}
	// Out of order, and back and forth between runs.
	const uint32 order[] = {8, 0, 5, 3, 2, 4, 6, 1, 7, 5, 0};
	// The runs are 0 to 2, 3 to 4, 5, and 6 to 8. The order touches both ends of the longer ones
	// and returns to 5 and 0, so a lookup that only moves forward would fail.
	for (uint32 index : order)
		in.Enhanced(index, 7000, packets[index].second);

	std::vector<LoadedFrame> frames;
	CliResult result = Convert(in, &frames);
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_EQ(frames.size(), std::size(order));
	for (size_t i = 0; i < frames.size(); i++) {
		// A packet matched to the wrong run shows here as a leftover radiotap header or checksum,
		// or below as a wrong stamp.
		EXPECT_EQ(Hex(frames[i].bytes), Hex(frame)) << "packet " << i;
		// 7000 microseconds, or nanoseconds on the interface that says so.
		EXPECT_EQ(frames[i].timestamp, order[i] == 5 ? 7 : 7000)
			<< "packet " << i;
	}
}


TEST_F(ConvertTest, ASectionOfEndlesslyDifferentInterfacesIsRefused)
{
	// Interfaces that each differ from the one before cannot share an
	// entry; past a bound the file is refused rather than kept in memory.
	const uint32 kBound = 1 << 20;
	CaptureBytes in;
	in.Section();
	// The condition is <= so that one interface more than the bound is written. Alternating link
	// types keep any two neighbours from sharing an entry.
	for (uint32 i = 0; i <= kBound; i++)
		in.Interface(i % 2 == 0 ? 105 : 127);
	in.Enhanced(0, 1, Beacon(1));
	CliResult result = Convert(in, nullptr);
	EXPECT_EQ(result.status, 1);
	// The section header is block 1, so interface i is block i + 2 and the refused one, i =
	// kBound, is block 1048578. Its offset is the 28-byte section header plus 1048576 interface
	// blocks of 20 bytes: 20971548.
	EXPECT_NE(result.err.find("block " + std::to_string(kBound + 2)
				  + " (interface description block) at offset "
				  + std::to_string(28 + 20 * uint64(kBound))
				  + ": the section describes more than 1048576 interfaces "
					"that each differ from the one before"),
		std::string::npos)
		<< result.err;
}


TEST_F(ConvertTest, FramesTooLongForTheStoreAreSkippedAndCounted)
{
	// The longest frame the store accepts. The first two records sit on either side of it: 262144
	// bytes are kept, 262145 are skipped.
	const uint32 kLargest = 262144;
	CaptureBytes in;
	in.PcapHeader(kMicroMagic, 105);
	in.PcapRecord(kBase, 1, Bytes(kLargest, 0x08));
	in.PcapRecord(kBase, 2, Bytes(kLargest + 1, 0x08));
	// Longer than the input buffer: skipped without being read whole.
	in.PcapRecord(kBase, 3, Bytes(kBufferSize + 10, 0x08));
	// An ordinary frame after the oversized one shows that the reader skipped exactly the
	// announced length and landed on the next record header.
	in.PcapRecord(kBase, 4, Beacon(9));
	in.PcapRecord(kBase, 5, Bytes(40, 0x00));
	// The store reads what was written, the longest frame included.
	std::vector<LoadedFrame> frames;
	CliResult result = Convert(in, &frames);
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_EQ(frames.size(), 3u);
	EXPECT_EQ(frames[0].bytes.size(), kLargest);
	EXPECT_EQ(frames[1].bytes, Beacon(9));
	EXPECT_NE(result.err.find("3 frames written to " + OutPath()
				  + "; 2 skipped: 2 longer than 262144 bytes"),
		std::string::npos)
		<< result.err;

	CaptureBytes blocks;
	blocks.Section().Interface(105);
	// The same for pcapng: the block is larger than the buffer, yet its header must still lead to
	// the next block.
	blocks.Enhanced(0, 1, Bytes(kBufferSize + 100, 0x08));
	blocks.Enhanced(0, 2, Beacon(5));
	result = Convert(blocks, &frames);
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_EQ(frames.size(), 1u);
	EXPECT_EQ(frames[0].bytes, Beacon(5));
	EXPECT_NE(result.err.find("1 skipped: 1 longer than"), std::string::npos)
		<< result.err;
}


TEST_F(ConvertTest, DamagedInputIsReportedByRecordAndOutIsLeftAsItWas)
{
	// A valid start for the pcapng cases: a section header of 28 bytes and an interface block of
	// 20. What a case appends is therefore block 3 at offset 48, as the messages expect.
	auto section = [](bool bigEndian = false) {
		CaptureBytes bytes(bigEndian);
		bytes.Section().Interface(105);
		return bytes;
	};

	struct Case {
		const char* what;
		CaptureBytes bytes;
		const char* message;
	};
	std::vector<Case> cases;
	cases.push_back({"empty", CaptureBytes(), "empty file"});
	{
		CaptureBytes bytes;
		// The first half of a little-endian pcap magic: too little to recognise any format.
		bytes.U8(0xd4).U8(0xc3);
		cases.push_back({"two bytes", bytes, "too short"});
	}
	{
		CaptureBytes bytes;
		bytes.Append(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0});
		cases.push_back({"not a capture", bytes,
			"not a pcap or pcapng file (it begins with 47 49 46 38)"});
	}
	{
		CaptureBytes bytes;
		// Only 8 of the 24 bytes of a pcap file header, though the magic is whole.
		bytes.U32(kMicroMagic).U32(0);
		cases.push_back({"header cut", bytes,
			"too short for a pcap file "
			"header"});
	}
	{
		CaptureBytes bytes;
		bytes.PcapHeader(kMicroMagic, 127);
		// The eight leading bytes are a radiotap header with version 1 and length 8. The record is
		// the first, so it starts right after the 24-byte file header.
		bytes.PcapRecord(kBase, 0,
			Concatenate(Bytes{1, 0, 8, 0, 0, 0, 0, 0}, Beacon(1)));
		cases.push_back({"radiotap version", bytes,
			"record 1 at offset 24: radiotap version 1"});
	}
	{
		CaptureBytes bytes;
		bytes.PcapHeader(kMicroMagic, 127);
		bytes.PcapRecord(kBase, 0, Bytes{0, 0, 200, 0, 0, 0, 0, 0, 1, 2});
		cases.push_back({"radiotap longer than its record", bytes,
			"radiotap header of 200 bytes in a record of 10"});
	}
	{
		CaptureBytes bytes;
		bytes.PcapHeader(kMicroMagic, 127);
		// Two bytes follow a header that promises a 4-byte FCS, so there is not enough to remove.
		bytes.PcapRecord(kBase, 0,
			Concatenate(RadiotapFlags(true), Bytes{0x80, 0}));
		cases.push_back(
			{"radiotap FCS missing", bytes, "radiotap header malformed"});
	}
	{
		CaptureBytes bytes;
		bytes.PcapHeader(kMicroMagic, 119);
		// The length word reads 0x100, which is 256 in little-endian order, against 10 bytes
		// present.
		bytes.PcapRecord(kBase, 0, Bytes{0x44, 0, 0, 0, 0, 1, 0, 0, 1, 2});
		cases.push_back({"prism longer than its record", bytes,
			"prism header of 256 bytes in a record of 10"});
	}
	{
		CaptureBytes bytes;
		bytes.U32(0x0a0d0d0a).U32(28).U32(0x11223344);
		cases.push_back({"byte-order magic", bytes,
			"block 1 (section header block) at offset 0: unknown byte-order "
			"magic"});
	}
	{
		CaptureBytes bytes;
		bytes.Section(2);
		cases.push_back({"section version", bytes, "format version 2.0"});
	}
	{
		CaptureBytes bytes = section();
		// A block needs at least 12 bytes for its type and its two lengths, so 10 cannot be right.
		bytes.U32(6).U32(10).U32(0);
		cases.push_back({"block shorter than a block", bytes,
			"block 3 (enhanced packet block) at offset 48: invalid block "
			"length 10"});
	}
	{
		CaptureBytes bytes = section();
		// 38 bytes are present for the 34 announced, so the refusal is due to the length itself
		// and not to a file that ends early.
		bytes.U32(6).U32(34).Append(Bytes(30, 0));
		cases.push_back(
			{"length not a multiple of 4", bytes, "invalid block length 34"});
	}
	{
		CaptureBytes bytes = section();
		// Type, length, four bytes of body and the closing length do make 16 bytes; only the
		// repeated length at the end disagrees.
		bytes.U32(5).U32(16).U32(0).U32(20);
		cases.push_back({"closing length", bytes,
			"block 3 (block) at offset 48: its closing length 20 differs from "
			"its length 16"});
	}
	{
		CaptureBytes bytes;
		bytes.Section().Enhanced(0, 1, Beacon(1));
		cases.push_back({"packet before its interface", bytes,
			"refers to interface 0, but the section describes no interface "
			"before it"});
	}
	{
		CaptureBytes bytes = section();
		bytes.Enhanced(1, 1, Beacon(1));
		cases.push_back({"past the only interface", bytes,
			"refers to interface 1, but the section describes only interface "
			"0 before it"});
	}
	{
		CaptureBytes bytes = section();
		bytes.Interface(127).Interface(105).Enhanced(5, 1, Beacon(1));
		cases.push_back({"past the third interface", bytes,
			"refers to interface 5, but the section describes only interfaces "
			"0 to 2 before it"});
	}
	{
		// A new section numbers its interfaces afresh.
		CaptureBytes bytes = section();
		// The second section header is block 3 at offset 48 and takes 28 bytes, which puts the
		// packet at 76.
		bytes.Section().Enhanced(0, 1, Beacon(1));
		cases.push_back({"interface of the section before", bytes,
			"block 4 (enhanced packet block) at offset 76: refers to "
			"interface 0, but the section describes no interface"});
	}
	{
		CaptureBytes bytes;
		bytes.Section().Interface(127);
		bytes.Enhanced(0, 1,
			Concatenate(Bytes{1, 0, 8, 0, 0, 0, 0, 0}, Beacon(1)));
		cases.push_back({"radiotap version in a block", bytes,
			"block 3 (enhanced packet block) at offset 48: radiotap "
			"version 1"});
	}
	{
		CaptureBytes bytes;
		// Unlike a cut in a later block, this is an error: without the byte-order magic nothing
		// after it can be read, and there are no frames to save.
		bytes.U32(0x0a0d0d0a).U32(28);
		cases.push_back({"cut inside the first section header", bytes,
			"block 1 (section header block) at offset 0: cut off before its "
			"byte-order magic"});
	}
	{
		CaptureBytes bytes = section();
		CaptureBytes body;
		// Interface, two stamp halves, captured and original length, then the data. The captured
		// length is checked against what is left of the block after these fields.
		body.U32(0).U32(0).U32(0).U32(500).U32(500).Append(Beacon(1));
		bytes.Block(6, body.fBytes);
		cases.push_back({"captured length past the block", bytes,
			"captured length 500 exceeds the 36 bytes the block holds"});
	}
	{
		CaptureBytes bytes;
		bytes.Section();
		CaptureBytes body;
		body.U16(105).U16(0).U32(0).U16(2).U16(40).Append(Bytes(8, 'x'));
		bytes.Block(1, body.fBytes);
		cases.push_back({"option past the block", bytes,
			"option 2 of 40 bytes runs past the block's end"});
	}
	{
		CaptureBytes bytes;
		bytes.Section().Interface(105, bytes.Option(9, {6, 6}));
		cases.push_back({"resolution of two bytes", bytes,
			"time stamp resolution option of 2 bytes"});
	}
	{
		CaptureBytes bytes;
		// In little-endian order these bytes are -256, so a stamp of 1 us falls about 256 seconds
		// before 1970.
		bytes.Section().Interface(105,
			bytes.Option(14, {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
		bytes.Enhanced(0, 1, Beacon(1));
		cases.push_back({"stamp before 1970", bytes,
			"time stamp outside what a capture can hold"});
	}
	{
		CaptureBytes bytes = section();
		// At the default resolution this is 2^64 - 1 microseconds, more than a signed 64-bit time
		// can hold.
		bytes.Enhanced(0, ~0ull, Beacon(1));
		cases.push_back({"stamp past 64 bits of microseconds", bytes,
			"time stamp outside what a capture can hold"});
	}
	{
		CaptureBytes bytes = section();
		// In microseconds this still fits 64 bits, but a pcap record has 32 bits for the seconds
		// and 5000000000 is past 4294967295. Hence a different message from the case above.
		bytes.Enhanced(0, 5000000000ull * kSecond, Beacon(1));
		cases.push_back({"stamp past 32 bits of seconds", bytes,
			"block 3 (enhanced packet block) at offset 48: time stamp "
			"outside what a pcap record holds"});
	}

	for (const Case& c : cases) {
		// OUT is put back to known contents for each case, so the check below shows that this
		// failure, and not an earlier one, left it alone.
		ASSERT_TRUE(
			CaptureBytes().Append(Bytes{'o', 'l', 'd'}).WriteTo(OutPath()));
		CliResult result = Convert(c.bytes, nullptr);
		EXPECT_EQ(result.status, 1) << c.what;
		EXPECT_NE(result.err.find(c.message), std::string::npos)
			<< c.what << ": " << result.err;
		EXPECT_NE(result.err.find(OutPath() + " was not written"),
			std::string::npos)
			<< c.what << ": " << result.err;
		EXPECT_EQ(ReadFile(OutPath()), "old") << c.what;
		std::vector<std::string> names = ListDirectory(fDirectory.Path());
		// A directory lists its names in no particular order, so they are sorted before the
		// comparison.
		std::sort(names.begin(), names.end());
		EXPECT_EQ(names, (std::vector<std::string>{"in", "out.pcap"}))
			<< c.what << ": nothing may be left beside OUT";
	}
}


// A cut at the very end is not treated as damage: the run succeeds with status 0, writes the whole
// records and warns, whereas the malformed inputs of the test above give status 1 and no output.
TEST_F(ConvertTest, AFileCutOffInsideItsLastRecordGivesTheFramesBeforeIt)
{
	// What a capture that was killed leaves: whole records, then part of
	// one.
	CaptureBytes classic;
	classic.PcapHeader(kMicroMagic, 105);
	classic.PcapRecord(kBase, 1, Beacon(1)).PcapRecord(kBase, 2, Beacon(2));
	CaptureBytes section;
	section.Section().Interface(105);
	section.Enhanced(0, 1, Beacon(1)).Enhanced(0, 2, Beacon(2));
	// Taken before a case appends its partial record, so each size is also the offset at which
	// that record begins.
	const std::string pcapEnd = std::to_string(classic.fBytes.size());
	const std::string pcapngEnd = std::to_string(section.fBytes.size());

	struct Case {
		const char* what;
		CaptureBytes bytes;
		std::string where;
	};
	std::vector<Case> cases;
	{
		CaptureBytes bytes = classic;
		// A record header of 16 bytes is complete here; 30 of its 100 bytes of data follow.
		bytes.U32(kBase).U32(3).U32(100).U32(100).Append(Bytes(30, 1));
		cases.push_back({"pcap, inside a record's data", bytes,
			"record 3 at offset " + pcapEnd
				+ " is cut off: 100 bytes of data announced, 30 present"});
	}
	{
		// Longer than the input buffer: skipped, not read.
		CaptureBytes bytes = classic;
		bytes.U32(kBase).U32(3).U32(kBufferSize + 5).U32(kBufferSize + 5);
		bytes.Append(Bytes(1000, 1));
		cases.push_back({"pcap, inside a record too long to read", bytes,
			"record 3 at offset " + pcapEnd + " is cut off"});
	}
	{
		CaptureBytes bytes = section;
		// The 48 bytes present are the 8 of type and length plus 40 of body. Section header,
		// interface and two packets come before, which makes this block 5.
		bytes.U32(6).U32(400).Append(Bytes(40, 0));
		cases.push_back({"pcapng, inside a block", bytes,
			"block 5 (enhanced packet block) at offset " + pcapngEnd
				+ ": cut off: 400 bytes long, 48 present"});
	}
	{
		CaptureBytes bytes = section;
		bytes.U32(6).U32(32);
		cases.push_back({"pcapng, after a block header", bytes,
			"block 5 (enhanced packet block) at offset " + pcapngEnd
				+ ": cut off: 32 bytes long, 8 present"});
	}
	{
		CaptureBytes bytes = section;
		// Three bytes do not hold a whole block type, so the message can only say "block" without
		// naming its kind.
		bytes.U8(6).U8(0).U8(0);
		cases.push_back({"pcapng, inside a block header", bytes,
			"block 5 (block) at offset " + pcapngEnd
				+ ": cut off: 3 bytes where a block header needs 8"});
	}
	{
		CaptureBytes bytes = section;
		// Too long for the buffer and also cut off: skipping it must notice the end of the file
		// and not count it as a skipped frame.
		bytes.U32(6).U32(kBufferSize + 100).Append(Bytes(5000, 0));
		cases.push_back({"pcapng, inside a block too long to read", bytes,
			"block 5 (enhanced packet block) at offset " + pcapngEnd
				+ ": cut off"});
	}

	for (const Case& c : cases) {
		std::vector<LoadedFrame> frames;
		CliResult result = Convert(c.bytes, &frames);
		EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
		ASSERT_EQ(frames.size(), 2u) << c.what;
		EXPECT_EQ(frames[0].bytes, Beacon(1)) << c.what;
		EXPECT_EQ(frames[1].bytes, Beacon(2)) << c.what;
		EXPECT_NE(result.err.find("in: 2 frames written to " + OutPath()),
			std::string::npos)
			<< c.what << ": " << result.err;
		EXPECT_NE(result.err.find("in: the file ends early: " + c.where),
			std::string::npos)
			<< c.what << ": " << result.err;
		EXPECT_NE(result.err.find("; the 2 frames before it were written"),
			std::string::npos)
			<< c.what << ": " << result.err;
		std::vector<std::string> names = ListDirectory(fDirectory.Path());
		std::sort(names.begin(), names.end());
		EXPECT_EQ(names, (std::vector<std::string>{"in", "out.pcap"}))
			<< c.what;
	}
}


TEST_F(ConvertTest, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
	CaptureBytes in;
	in.PcapHeader(kMicroMagic, 105).PcapRecord(kBase, 0, Beacon(1));

	ASSERT_TRUE(CaptureBytes().Append(Bytes{'o', 'l', 'd'}).WriteTo(OutPath()));
	// A mode that a new file would not get under the common umask of 022, which gives 0644, so
	// finding it afterwards means it was carried over from the old file.
	ASSERT_EQ(chmod(OutPath().c_str(), 0640), 0);
	std::vector<LoadedFrame> frames;
	EXPECT_EQ(Convert(in, &frames).status, 0);
	EXPECT_EQ(frames.size(), 1u);
	struct stat status;
	ASSERT_EQ(stat(OutPath().c_str(), &status), 0);
	// The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
	EXPECT_EQ(status.st_mode & 07777, 0640u);

	ASSERT_EQ(unlink(OutPath().c_str()), 0);
	// With no old file to copy from, the mode is 0666 without the bits of 027, which is 0640. The
	// umask belongs to the whole process and RunTool runs inside it, so it is restored before any
	// assertion can leave the test.
	mode_t previous = umask(027);
	CliResult result = Convert(in, &frames);
	umask(previous);
	EXPECT_EQ(result.status, 0) << result.err;
	ASSERT_EQ(stat(OutPath().c_str(), &status), 0);
	EXPECT_EQ(status.st_mode & 07777, 0640u);
}


TEST_F(ConvertTest, AnOutputThatCannotBeWrittenIsReportedBeforeAnythingIsRead)
{
	CaptureBytes in;
	in.PcapHeader(kMicroMagic, 105).PcapRecord(kBase, 0, Beacon(1));
	ASSERT_TRUE(in.WriteTo(InPath()));

	// One OUT lies in a directory that does not exist and the other is itself a directory. The
	// input is valid, so the status of 1 can only come from the output.
	struct Case {
		std::string out;
		const char* message;
	} cases[] = {
		{fDirectory.Path("missing/out.pcap"),
			"cannot create a file beside it: No such file or directory"},
		{fDirectory.Path(), "not a regular file"},
	};
	for (const Case& c : cases) {
		CliResult result = RunTool({"convert", InPath(), "-w", c.out});
		EXPECT_EQ(result.status, 1) << c.out;
		EXPECT_NE(result.err.find(c.out + ": " + c.message), std::string::npos)
			<< result.err;
	}
}


TEST_F(ConvertTest, AStopRequestEndsTheConversionWithoutLeavingAFile)
{
	CaptureBytes in;
	in.PcapHeader(kMicroMagic, 105);
	for (int i = 0; i < 10000; i++)
		in.PcapRecord(kBase, i, Beacon(i));
	ASSERT_TRUE(in.WriteTo(InPath()));

	int stop[2];
	ASSERT_EQ(pipe(stop), 0);
	// The byte is in the pipe before the conversion starts, so the read end is ready from the
	// outset and the result does not depend on timing.
	ASSERT_EQ(write(stop[1], "x", 1), 1);
	// An anonymous file in memory collects the messages; unlike a pipe it cannot fill up and block
	// the writer.
	int errors = memfd_create("errors", 0);
	Console console(errors);
	std::string inPath = InPath();
	std::string outPath = OutPath();
	// The arguments begin after the command's name. The pointers stay valid because the two
	// strings they point into are locals that outlive the call.
	const char* argv[] = {inPath.c_str(), "-w", outPath.c_str()};
	EXPECT_EQ(ConvertCommand(errors, &console).Run(3, argv, stop[0]), 1);
	close(stop[0]);
	close(stop[1]);

	char text[256] = {};
	// pread at offset 0 reads from the beginning whatever position the writes left the descriptor
	// at. One byte is held back so that the zeroed buffer stays terminated.
	EXPECT_GT(pread(errors, text, sizeof(text) - 1, 0), 0);
	close(errors);
	EXPECT_NE(std::string(text).find(
				  "interrupted; " + OutPath() + " was not written"),
		std::string::npos)
		<< text;
	// Only the input remains: neither OUT nor a partly written file beside it.
	EXPECT_EQ(ListDirectory(fDirectory.Path()), std::vector<std::string>{"in"});
}
