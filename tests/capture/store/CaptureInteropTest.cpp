/*
 * Checks the capture file code against other programs. A Python script run through a pipe has
 * scapy and text2pcap write files, and prints what tshark reads in a given file. Both sides are
 * brought to the same list of length, stamp and hex digits, then compared frame by frame. Saving
 * is checked by letting tshark read the result, loading by comparing with the writer's own list
 * and with tshark. The tools' files have to exist before a test body runs, so the fixture writes
 * them first.
 */
#include "capture/Capture.h"
#include "capture/Packet.h"

#include "tests/capture/store/PcapBuilder.h"
#include "tests/capture/store/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const char* kTools = RAYDRIFT_SOURCE_DIR
	"/tests/capture/store/interop/pcap_tools.py";


// One frame as "length seconds micros hex"; seconds and micros are -1 where
// the writing tool chose the stamps itself.
struct FrameLine {
	std::string length;
	int64 seconds;
	int64 micros;
	std::string hex;

	// Compares the fields one by one, so a stamp of -1 matches only another -1 and is no wildcard.
	bool operator==(const FrameLine& other) const = default;
};


// Used by gtest when a comparison fails. 40 hex digits are 20 bytes, enough to tell frames apart
// without flooding the log.
std::ostream&
operator<<(std::ostream& stream, const FrameLine& line)
{
	return stream << line.length << " " << line.seconds << "." << line.micros
				  << " " << line.hex.substr(0, 40)
				  << (line.hex.size() > 40 ? "..." : "");
}


// Stops at the first line that does not give four fields. Fields are split at white space, so an
// empty one would take its value from the next line.
std::vector<FrameLine>
ParseLines(std::istream& input)
{
	std::vector<FrameLine> lines;
	FrameLine line;
	while (input >> line.length >> line.seconds >> line.micros >> line.hex)
		lines.push_back(line);
	return lines;
}


// Reads the pipe to its end before closing it, so a script with much output is not cut off. True
// needs an exit status of 0; the output is handed over even on failure.
bool
RunTools(const std::string& arguments, std::string* output = nullptr)
{
	std::string command = std::string("/usr/bin/python3 ") + kTools + " "
		+ arguments;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return false;
	std::string text;
	char block[65536];
	size_t count;
	while ((count = fread(block, 1, sizeof(block), pipe)) > 0)
		text.append(block, count);
	int status = pclose(pipe);
	if (output != nullptr)
		*output = text;
	return status == 0;
}


// EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
// value. After a failure the lines that did arrive are still parsed.
std::vector<FrameLine>
TsharkFrames(const std::string& path)
{
	std::string output;
	EXPECT_TRUE(RunTools("tshark " + path, &output)) << path;
	std::istringstream input(output);
	return ParseLines(input);
}


std::vector<FrameLine>
ExpectedFrames(const std::string& path)
{
	std::ifstream input(path);
	EXPECT_TRUE(input.good()) << path;
	return ParseLines(input);
}


// Brings packets to the form the script prints. A stamp of 1700000000123456 becomes 1700000000
// seconds and 123456 micros; without stamps both are -1, to match lists whose writer did not know
// them.
std::vector<FrameLine>
CaptureFrames(Capture* capture, bool withStamps = true)
{
	static const char kDigits[] = "0123456789abcdef";
	std::vector<FrameLine> lines;
	for (int32 i = 0; BPacket* packet = capture->GetPacketAt(i); i++) {
		FrameLine line;
		line.length = std::to_string(packet->fLength);
		line.seconds = withStamps ? packet->fTimestamp / 1000000 : -1;
		line.micros = withStamps ? packet->fTimestamp % 1000000 : -1;
		for (uint32 j = 0; j < packet->fLength; j++) {
			line.hex += kDigits[packet->fData[j] >> 4];
			line.hex += kDigits[packet->fData[j] & 0xf];
		}
		// A packet without data still needs a fourth field, or reading the line back would go
		// wrong.
		if (line.hex.empty())
			line.hex = "-";
		lines.push_back(line);
	}
	return lines;
}


void
ExpectSameFrames(const std::vector<FrameLine>& actual,
	const std::vector<FrameLine>& expected, const std::string& what)
{
	// Has to be fatal: the loop indexes both lists by the expected size. It leaves only this
	// function, and the calling test goes on.
	ASSERT_EQ(actual.size(), expected.size()) << what;
	for (size_t i = 0; i < expected.size(); i++)
		EXPECT_EQ(actual[i], expected[i]) << what << ", frame " << i;
}


class CaptureInteropTest : public testing::Test {
protected:
	// FAIL in SetUp keeps gtest from running the test body, so no test works on files that were
	// not written.
	void SetUp() override
	{
		if (!RunTools("scapy " + fDirectory.Path())
			|| !RunTools("text2pcap " + fDirectory.Path()))
			FAIL() << "could not write the other tools' files";
	}

	TemporaryDirectory fDirectory;
};

}


TEST_F(CaptureInteropTest, SavedCaptureReadsTheSameInTshark)
{
	// A mix of frame kinds and lengths, stamps from the epoch to the last
	// second the format can hold, in an order that is not sorted by time.
	Capture capture(nullptr);
	const int64 second = 1000000;
	const int64 stamps[] = {
		1700000000 * second + 123456,
		1700000000 * second + 123457,
		0,
		1,
		999999,
		second,
		0xffffffffLL * second + 999999,
		1234567890 * second,
	};
	size_t lengths[] = {10, 14, 24, 120, 300, 1500, 2048, 60};
	uint32 seed = 0;
	// Each round shifts the lengths by one against the stamps: the first stamp goes with 10 bytes,
	// then 14, 24 and 120.
	for (int round = 0; round < 4; round++) {
		for (size_t i = 0; i < std::size(stamps); i++) {
			std::vector<uint8> data = pattern_bytes(lengths[(i + round) % 8],
				seed++);
			// Alternates between two kinds of frame. The shortest length is 10, so both bytes
			// exist.
			data[0] = (i & 1) ? 0x80 : 0xd4;
			data[1] = 0;
			// Moves the stamps a little each round without leaving the range: in the last round 1
			// becomes 10, while the largest stamp drops by 9 instead of passing the limit.
			int64 stamp = stamps[i] >= 1000 ? stamps[i] - round * 3
											: stamps[i] + round * 3;
			capture.AddPacket(new BPacket(data.data(), data.size(), stamp));
		}
	}

	std::string path = fDirectory.Path("saved.pcap");
	ASSERT_TRUE(capture.SavePackets(path.c_str()));
	ExpectSameFrames(TsharkFrames(path), CaptureFrames(&capture),
		"tshark on saved file");
}


TEST_F(CaptureInteropTest, FilesOfOtherToolsLoadWithTheSameFrames)
{
	struct Case {
		const char* file;
		bool stamps;
	} cases[] = {
		{"scapy-105", true},
		{"text2pcap-105", false},
	};
	for (const Case& c : cases) {
		std::string path = fDirectory.Path(std::string(c.file) + ".pcap");
		// A new capture for each file, because loading appends to what is already there.
		Capture capture(nullptr);
		ASSERT_TRUE(capture.LoadPackets(path.c_str())) << c.file;

		// What the writing tool meant, and what tshark reads in the file.
		ExpectSameFrames(CaptureFrames(&capture, c.stamps),
			ExpectedFrames(fDirectory.Path(std::string(c.file) + ".expected")),
			c.file);
		// Compares with stamps even for text2pcap: its own list has none, but tshark reads the
		// ones in the file.
		ExpectSameFrames(CaptureFrames(&capture), TsharkFrames(path),
			std::string("tshark on ") + c.file);
	}
}


TEST_F(CaptureInteropTest, OtherFormsOfOtherToolsAreRefused)
{
	for (const char* file : {"scapy-swapped", "scapy-nano", "scapy-ethernet",
			 "text2pcap-ethernet"}) {
		std::string path = fDirectory.Path(std::string(file) + ".pcap");
		// tshark reads them: they are good files, only not ours.
		EXPECT_FALSE(TsharkFrames(path).empty()) << file;

		Capture capture(nullptr);
		EXPECT_FALSE(capture.LoadPackets(path.c_str())) << file;
		EXPECT_EQ(capture.GetPacketAt(0), nullptr) << file;
	}
}
