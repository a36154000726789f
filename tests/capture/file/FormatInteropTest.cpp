// The capture-file module against files that tools written elsewhere made
// and read: tshark reads what the window and raydrift-cli write, and every
// file of scapy, text2pcap, editcap and mergecap is read as tshark reads
// it, each program by its own rule. The window's open and print take only
// little-endian microsecond pcap of link type 105; convert takes them all
// to the bare 802.11 frames.

#include "tests/capture/file/CaptureTools.h"
#include "tests/capture/store/PcapBuilder.h"
#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CliRun.h"

#include "capture/Capture.h"
#include "capture/Packet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string
Tools(const std::string& command, const std::string& argument)
{
	std::string output;
	EXPECT_TRUE(CaptureTools::Run(command, argument, &output))
		<< command << " " << argument;
	return output;
}


// One frame as "length seconds micros hex"; seconds and micros are -1 where
// the writing tool chose the stamps itself.
struct FrameLine {
	std::string length;
	int64 seconds;
	int64 micros;
	std::string hex;

	bool operator==(const FrameLine& other) const = default;
};


std::ostream&
operator<<(std::ostream& stream, const FrameLine& line)
{
	return stream << line.length << " " << line.seconds << "." << line.micros
				  << " " << line.hex.substr(0, 40)
				  << (line.hex.size() > 40 ? "..." : "");
}


std::vector<FrameLine>
ParseLines(std::istream& input)
{
	std::vector<FrameLine> lines;
	FrameLine line;
	while (input >> line.length >> line.seconds >> line.micros >> line.hex)
		lines.push_back(line);
	return lines;
}


std::vector<FrameLine>
TsharkFrames(const std::string& path)
{
	std::istringstream input(Tools("frames", path));
	return ParseLines(input);
}


std::vector<FrameLine>
ExpectedFrames(const std::string& path)
{
	std::ifstream input(path);
	EXPECT_TRUE(input.good()) << path;
	return ParseLines(input);
}


std::vector<FrameLine>
CaptureFrames(Capture* capture, bool withStamps = true)
{
	std::vector<FrameLine> lines;
	for (int32 i = 0; BPacket* packet = capture->GetPacketAt(i); i++) {
		FrameLine line;
		line.length = std::to_string(packet->fLength);
		line.seconds = withStamps ? packet->fTimestamp / 1000000 : -1;
		line.micros = withStamps ? packet->fTimestamp % 1000000 : -1;
		line.hex = Hex(
			std::vector<uint8>(packet->fData, packet->fData + packet->fLength));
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
	ASSERT_EQ(actual.size(), expected.size()) << what;
	for (size_t i = 0; i < expected.size(); i++)
		EXPECT_EQ(actual[i], expected[i]) << what << ", frame " << i;
}


// "MICROS HEX" per frame, as the window loads it.
std::vector<std::string>
StoreLines(const std::string& path, const char* prefix = "")
{
	std::vector<LoadedFrame> frames;
	EXPECT_TRUE(LoadFrames(path, &frames)) << path;
	std::vector<std::string> lines;
	for (const LoadedFrame& frame : frames) {
		std::string hex = Hex(frame.bytes);
		lines.push_back(prefix + std::to_string(frame.timestamp) + " "
			+ (hex.empty() ? "-" : hex));
	}
	return lines;
}


class CaptureFileInteropTest : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sMissing = new std::string(CaptureTools::Missing());
		if (!sMissing->empty())
			return;
		sFiles = new TemporaryDirectory;
		sWriteOutput = new std::string;
		sWritten = CaptureTools::Run("write", sFiles->Path(), sWriteOutput,
			true);
	}

	static void TearDownTestSuite()
	{
		delete sFiles;
		delete sWriteOutput;
		delete sMissing;
		sFiles = nullptr;
		sWriteOutput = nullptr;
		sMissing = nullptr;
	}

	void SetUp() override
	{
		if (!sMissing->empty()) {
			GTEST_SKIP() << "needs " << *sMissing
						 << " (scripts/install-deps.sh installs them)";
		}
		ASSERT_TRUE(sWritten)
			<< "could not write the other tools' files: " << *sWriteOutput;
	}

	static std::string File(const std::string& name)
	{
		return sFiles->Path(name);
	}

	TemporaryDirectory fDirectory;

	static std::string* sMissing;
	static TemporaryDirectory* sFiles;
	static std::string* sWriteOutput;
	static bool sWritten;
};

std::string* CaptureFileInteropTest::sMissing = nullptr;
TemporaryDirectory* CaptureFileInteropTest::sFiles = nullptr;
std::string* CaptureFileInteropTest::sWriteOutput = nullptr;
bool CaptureFileInteropTest::sWritten = false;

}


TEST_F(CaptureFileInteropTest, TsharkReadsWhatTheWindowSaved)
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
	for (int round = 0; round < 4; round++) {
		for (size_t i = 0; i < std::size(stamps); i++) {
			std::vector<uint8> data = pattern_bytes(lengths[(i + round) % 8],
				seed++);
			data[0] = (i & 1) ? 0x80 : 0xd4;
			data[1] = 0;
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


TEST_F(CaptureFileInteropTest, TsharkReadsWhatCaptureWroteFrameForFrame)
{
	std::string file = fDirectory.Path("air.pcap");
	CliResult result = RunProgram(
		{"capture", "rt25xx/1", "-w", file, "-c", "300"});
	ASSERT_EQ(result.status, 0) << result.err;

	std::vector<std::string> tshark = Lines(Tools("raw", file));
	EXPECT_EQ(tshark.size(), 300u);
	EXPECT_EQ(tshark, StoreLines(file));
}


TEST_F(CaptureFileInteropTest, EachProgramReadsOtherToolsFilesByItsOwnRule)
{
	// window: the window opens the file and print prints it. whole: the
	// frames are bare 802.11 already (some too odd for tshark to call them
	// that), so convert keeps every byte tshark reads; otherwise convert
	// gives the 802.11 frames tshark finds inside. expected: what the
	// writing tool was given, with or without the stamps it was given.
	struct Case {
		const char* file;
		bool window;
		bool whole;
		const char* expected = nullptr;
		bool stamps = false;
	} cases[] = {
		{"scapy-105.pcap", true, true, "scapy-105.expected", true},
		{"text2pcap-105.pcap", true, true, "text2pcap-105.expected", false},
		{"scapy-swapped.pcap", false, true},
		{"scapy-nano.pcap", false, true},
		{"scapy-ethernet.pcap", false, false},
		{"text2pcap-ethernet.pcap", false, false},
		{"scapy-radiotap.pcap", false, false},
		{"scapy-radiotap-be.pcap", false, false},
		{"scapy-radiotap.pcapng", false, false},
		{"scapy-prism.pcap", false, false},
		{"text2pcap-radiotap.pcapng", false, false},
		{"editcap-nsec.pcap", false, false},
		{"editcap-radiotap.pcapng", false, false},
		{"mergecap-mixed.pcapng", false, false},
		{"crafted-sections.pcapng", false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file);
		std::string path = File(c.file);

		std::vector<std::string> bare;
		size_t others = 0;
		for (const std::string& line : Lines(Tools("bare", path))) {
			if (line.rfind("wlan ", 0) == 0)
				bare.push_back(line);
			else if (line.rfind("other eth", 0) == 0)
				others++;
		}
		// tshark reads them all: they are good files, if not all the
		// window's.
		EXPECT_FALSE(bare.empty() && others == 0);
		std::vector<FrameLine> whole;
		if (c.whole)
			whole = TsharkFrames(path);

		Capture capture(nullptr);
		EXPECT_EQ(capture.LoadPackets(path.c_str()), c.window);
		if (c.window) {
			// What the writing tool meant, and what tshark reads in it.
			ExpectSameFrames(CaptureFrames(&capture, c.stamps),
				ExpectedFrames(File(c.expected)), "the window");
			ExpectSameFrames(CaptureFrames(&capture), whole, "tshark");
		} else
			EXPECT_EQ(capture.GetPacketAt(0), nullptr);

		CliResult printed = RunProgram({"print", path});
		EXPECT_EQ(printed.status, c.window ? 0 : 1) << printed.err;
		if (c.window)
			EXPECT_EQ(Lines(printed.out).size(), whole.size());
		else {
			EXPECT_NE(printed.err.find("'raydrift-cli convert'"),
				std::string::npos)
				<< printed.err;
		}

		std::string out = fDirectory.Path(std::string(c.file) + ".converted");
		CliResult converted = RunProgram({"convert", path, "-w", out});
		ASSERT_EQ(converted.status, 0) << converted.err;
		Capture result(nullptr);
		ASSERT_TRUE(result.LoadPackets(out.c_str()));
		if (c.whole)
			ExpectSameFrames(CaptureFrames(&result), whole, "convert");
		else {
			std::vector<std::string> frames = StoreLines(out, "wlan ");
			ASSERT_EQ(frames.size(), bare.size());
			for (size_t i = 0; i < bare.size(); i++)
				EXPECT_EQ(frames[i], bare[i]) << "frame " << i + 1;
		}
		if (others > 0) {
			EXPECT_NE(converted.err.find(std::to_string(others)
						  + " of link type 1 (Ethernet)"),
				std::string::npos)
				<< converted.err;
		}

		// And the window's reading of it prints.
		CliResult again = RunProgram({"print", out});
		EXPECT_EQ(again.status, 0) << again.err;
		EXPECT_EQ(Lines(again.out).size(), CaptureFrames(&result).size());
	}
}
