/*
 * Loads files built byte by byte and checks what arrives in the capture. A builder puts together
 * headers and records, a helper writes them to a temporary file, loads it into a new capture and
 * copies out the result with the packets. The tests then compare these with the frames they put
 * in. They cover which file headers are accepted, how a record's fields become a packet, what
 * stays after a damaged record, and paths that are no capture file.
 */
#include "capture/Capture.h"
#include "capture/Packet.h"

#include "tests/capture/store/PcapBuilder.h"
#include "tests/capture/store/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

struct Frame {
	int64 timestamp;
	std::vector<uint8> data;
};


// Loads bytes from a file into a new capture and reports what was appended.
struct Loaded {
	// Kept apart from the frames because a failed load can still have added packets.
	bool result;
	std::vector<Frame> frames;
};


// The frames are copies, so they can still be compared once the local capture is gone.
Loaded
Load(const PcapBuilder& file)
{
	TemporaryDirectory directory;
	std::string path = directory.Path("capture.pcap");
	EXPECT_TRUE(file.WriteTo(path));

	Capture capture(nullptr);
	Loaded loaded;
	loaded.result = capture.LoadPackets(path.c_str());
	for (int32 i = 0; BPacket* packet = capture.GetPacketAt(i); i++) {
		Frame frame;
		frame.timestamp = packet->fTimestamp;
		// An empty packet leaves the vector empty without using its data pointer.
		if (packet->fLength > 0)
			frame.data.assign(packet->fData, packet->fData + packet->fLength);
		loaded.frames.push_back(frame);
	}
	return loaded;
}


// The sizes must match before the loop indexes both lists. A fatal failure here ends the helper,
// not the test that called it.
void
ExpectFrames(const Loaded& loaded, const std::vector<Frame>& expected)
{
	ASSERT_EQ(loaded.frames.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(loaded.frames[i].timestamp, expected[i].timestamp)
			<< "frame " << i;
		EXPECT_EQ(loaded.frames[i].data, expected[i].data) << "frame " << i;
	}
}


// Takes its argument by value, so the caller's bytes stay whole. Used to cut a file header to 23
// bytes, one short of complete.
std::vector<uint8>
Shortened(std::vector<uint8> bytes, size_t length)
{
	bytes.resize(length);
	return bytes;
}


// Replaces the content of frames, so a loop may pass the same vector again. The expected stamps
// are seconds times 1000000 plus micros: 1700000001 and 7 give 1700000001000007.
PcapBuilder
TwoRecords(std::vector<Frame>* frames)
{
	std::vector<uint8> first = pattern_bytes(40, 1);
	std::vector<uint8> second = pattern_bytes(14, 2);
	*frames = {
		{1700000000LL * 1000000 + 123456, first},
		{1700000001LL * 1000000 + 7, second},
	};
	PcapBuilder file;
	file.Record(1700000000, 123456, first).Record(1700000001, 7, second);
	return file;
}

}


TEST(CaptureLoadTest, HeaderAloneLoadsNoPacket)
{
	Loaded loaded = Load(PcapBuilder());
	EXPECT_TRUE(loaded.result);
	EXPECT_TRUE(loaded.frames.empty());
}


// Version, time zone, digits and snap length must not influence loading. The zone is not added to
// the stamps, so 5 seconds and 6 micros give 5000006 in each case, and a 30-byte record loads even
// where the snap length is 0.
TEST(CaptureLoadTest, FilesOfOtherVersionsAndSettingsLoad)
{
	struct Case {
		uint16 major, minor;
		int32 zone;
		uint32 sigfigs, snaplen;
	} cases[] = {
		{2, 4, 0, 0, 65535},
		{2, 3, -3600, 0, 262144},
		{1, 0, 7200, 5, 96},
		{0xffff, 0xffff, -1, 0xffffffff, 0},
	};
	std::vector<uint8> data = pattern_bytes(30, 9);
	for (const Case& c : cases) {
		PcapBuilder file;
		file.Header(0xa1b2c3d4, c.major, c.minor, c.zone, c.sigfigs, c.snaplen,
			105);
		file.Record(5, 6, data);
		Loaded loaded = Load(file);
		EXPECT_TRUE(loaded.result) << c.major << "." << c.minor;
		ExpectFrames(loaded, {{5000006, data}});
	}
}


TEST(CaptureLoadTest, EndInsideRecordHeaderIsCleanEnd)
{
	std::vector<Frame> frames;
	// A record header takes 16 bytes, so 1 to 15 are the lengths at which one has begun but is not
	// complete. The two records before it must still arrive.
	for (size_t trailing = 1; trailing <= 15; trailing++) {
		PcapBuilder file = TwoRecords(&frames);
		file.Bytes(std::vector<uint8>(trailing, 0x5a));
		Loaded loaded = Load(file);
		EXPECT_TRUE(loaded.result) << trailing << " trailing bytes";
		ExpectFrames(loaded, frames);
	}
}


TEST(CaptureLoadTest, RefusedHeadersAddNothing)
{
	struct Case {
		const char* name;
		std::vector<uint8> bytes;
	} cases[] = {
		{"empty file", {}},
		{"23 bytes", Shortened(PcapBuilder().fBytes, 23)},
		{"byte-swapped magic", PcapBuilder(0xd4c3b2a1).fBytes},
		{"nanosecond magic", PcapBuilder(0xa1b23c4d).fBytes},
		{"byte-swapped nanosecond magic", PcapBuilder(0x4d3cb2a1).fBytes},
		{"Ethernet", PcapBuilder(0xa1b2c3d4, 1).fBytes},
		{"radiotap", PcapBuilder(0xa1b2c3d4, 127).fBytes},
		{"link type 105 byte-swapped",
			PcapBuilder(0xa1b2c3d4, 0x69000000).fBytes},
	};
	for (const Case& c : cases) {
		PcapBuilder file;
		file.fBytes = c.bytes;
		// A good record follows each complete header, so an empty capture shows that the header
		// was refused and not that there was nothing to read. Files shorter than the 24-byte
		// header stay as they are.
		if (file.fBytes.size() >= 24)
			file.Record(1, 2, pattern_bytes(20, 3));
		Loaded loaded = Load(file);
		EXPECT_FALSE(loaded.result) << c.name;
		EXPECT_TRUE(loaded.frames.empty()) << c.name;
	}
}


TEST(CaptureLoadTest, ByteSwappedMagicAtFileStartIsRefused)
{
	// Sets the bytes one by one, so the test does not rest on the order in which the builder
	// writes a number.
	PcapBuilder file;
	file.fBytes[0] = 0xa1;
	file.fBytes[1] = 0xb2;
	file.fBytes[2] = 0xc3;
	file.fBytes[3] = 0xd4;
	EXPECT_FALSE(Load(file).result);
}


TEST(CaptureLoadTest, CutOffRecordFailsAndKeepsEarlierPackets)
{
	std::vector<Frame> frames;
	struct Case {
		const char* name;
		uint32 claimed;
		// How many data bytes really follow the header. For 262145 they are all there, so it is
		// the length that gets the record refused; 262144 is still accepted in
		// RecordsLongerThanLiveFramesLoadWhole.
		size_t present;
	} cases[] = {
		{"data cut short", 100, 99},
		{"no data at all", 100, 0},
		{"one byte claimed, none there", 1, 0},
		{"large record cut short", 100000, 5000},
		{"longer than any record", 262145, 262145},
		{"length from damage", 0xffffffff, 64},
	};
	for (const Case& c : cases) {
		PcapBuilder file = TwoRecords(&frames);
		// The bad record comes third, after two good ones. The load must report failure and yet
		// keep exactly those two.
		file.RecordHeader(9, 9, c.claimed, c.claimed);
		file.Bytes(pattern_bytes(c.present, 4));
		Loaded loaded = Load(file);
		EXPECT_FALSE(loaded.result) << c.name;
		ExpectFrames(loaded, frames);
	}
}


// The stamp is seconds times 1000000 plus micros, with micros neither limited nor refused: 10
// seconds and 1000000 micros give 11000000. Both fields are unsigned, so 0xffffffff must not turn
// negative. The included length alone sets the packet's size; the original length may be larger or
// smaller.
TEST(CaptureLoadTest, RecordFieldsAsRead)
{
	std::vector<uint8> data = pattern_bytes(64, 5);
	struct Case {
		const char* name;
		uint32 seconds, micros, included, original;
		int64 timestamp;
	} cases[] = {
		{"zero length", 1, 2, 0, 0, 1000002},
		{"original longer than included", 3, 4, 64, 1500, 3000004},
		{"original shorter than included", 3, 4, 64, 10, 3000004},
		{"micros of a full second", 10, 1000000, 64, 64, 11000000},
		{"largest micros", 0, 0xffffffff, 64, 64, 0xffffffffLL},
		{"largest seconds", 0xffffffff, 999999, 64, 64,
			0xffffffffLL * 1000000 + 999999},
		{"zero stamp", 0, 0, 64, 64, 0},
	};
	for (const Case& c : cases) {
		// Takes the first included bytes, which must not be more than the 64 in data.
		std::vector<uint8> bytes(data.begin(), data.begin() + c.included);
		PcapBuilder file;
		file.RecordHeader(c.seconds, c.micros, c.included, c.original)
			.Bytes(bytes);
		Loaded loaded = Load(file);
		EXPECT_TRUE(loaded.result) << c.name;
		ExpectFrames(loaded, {{c.timestamp, bytes}});
	}
}


TEST(CaptureLoadTest, RecordsLongerThanLiveFramesLoadWhole)
{
	// Several large records in a row reuse one larger buffer; small ones
	// between them still use the fixed one.
	std::vector<size_t> lengths = {2048, 2049, 262144, 10, 65536, 262143};
	PcapBuilder file;
	std::vector<Frame> frames;
	for (size_t i = 0; i < lengths.size(); i++) {
		// A different seed for each record, so data left in a reused buffer from the record before
		// cannot pass as correct.
		std::vector<uint8> data = pattern_bytes(lengths[i], i + 20);
		file.Record(i, 0, data);
		frames.push_back({static_cast<int64>(i) * 1000000, data});
	}
	Loaded loaded = Load(file);
	EXPECT_TRUE(loaded.result);
	ExpectFrames(loaded, frames);
}


TEST(CaptureLoadTest, AppendsToPacketsAlreadyThere)
{
	TemporaryDirectory directory;
	std::string path = directory.Path("capture.pcap");
	std::vector<Frame> frames;
	ASSERT_TRUE(TwoRecords(&frames).WriteTo(path));

	Capture capture(nullptr);
	uint8 byte = 7;
	// Takes index 0. The two loaded packets must follow at 1 and 2, with nothing at 3.
	capture.AddPacket(new BPacket(&byte, 1, 42));
	ASSERT_TRUE(capture.LoadPackets(path.c_str()));
	ASSERT_NE(capture.GetPacketAt(2), nullptr);
	EXPECT_EQ(capture.GetPacketAt(0)->fTimestamp, 42);
	EXPECT_EQ(capture.GetPacketAt(1)->fTimestamp, frames[0].timestamp);
	EXPECT_EQ(capture.GetPacketAt(3), nullptr);
}


// None of these paths leads to a regular file. On Linux a directory can be opened for reading and
// fails only when it is read, so a successful open is not enough to go by.
TEST(CaptureLoadTest, WhatIsNotACaptureFileFails)
{
	TemporaryDirectory directory;
	std::string fifo = directory.Path("fifo");
	// Opening a FIFO for reading normally blocks until someone opens it for writing, and here
	// nobody does.
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

	// A FIFO without a writer must fail at once rather than hang.
	const std::string paths[] = {
		directory.Path("missing.pcap"),
		directory.Path(),
		fifo,
		"",
	};
	for (const std::string& path : paths) {
		Capture capture(nullptr);
		EXPECT_FALSE(capture.LoadPackets(path.c_str())) << path;
		EXPECT_EQ(capture.GetPacketAt(0), nullptr) << path;
	}
}
