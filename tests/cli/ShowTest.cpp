// The show command in-process: the frames it picks, its two forms and their
// values, and how it ends on captures it refuses, damage and frames that are
// not there. The details themselves are tested against tshark (tests/details).

#include "tests/capture/file/CaptureBytes.h"
#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// With this magic the second number of a record's time counts microseconds, so 500000 in a record
// is half a second.
const uint32 kMicroMagic = 0xa1b2c3d4;

// An acknowledgment to 00:1b:2c:3d:4e:5f with a duration of 314 us.
const Bytes kAck = {0xd4, 0x00, 0x3a, 0x01, 0x00, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};


class ShowTest : public testing::Test {
protected:
	// The file name goes before the options, and the tool runs in this process, so its status and
	// both output streams come back as values. A second call in one test writes its capture to the
	// same path.
	CliResult Show(const CaptureBytes& capture,
		const std::vector<std::string>& options = {})
	{
		// EXPECT, not ASSERT: a fatal assertion returns without a value and would not compile in a
		// function that returns a result.
		EXPECT_TRUE(capture.WriteTo(Path()));
		std::vector<std::string> arguments = {"show", Path()};
		arguments.insert(arguments.end(), options.begin(), options.end());
		return RunTool(arguments);
	}

	std::string Path() const
	{
		return fDirectory.Path("capture.pcap");
	}

	// Frames 1 to count: beacons marked with their number, and an
	// acknowledgment at frame 2, a quarter of a second after the first.
	CaptureBytes Frames(uint32 count)
	{
		CaptureBytes capture;
		capture.PcapHeader(kMicroMagic, 105);
		for (uint32 i = 1; i <= count; i++) {
			// Time moves on by 250 ms a frame and the microseconds stay below a million: frame 2
			// is at 100.500000, and frame 4 carries over to 101.000000.
			capture.PcapRecord(100 + i / 4, (i % 4) * 250000,
				i == 2 ? kAck : Beacon(i));
		}
		return capture;
	}

	// The search resumes one character after each hit, so overlapping matches count too: "aa" is
	// found twice in "aaa".
	static size_t Count(const std::string& text, const std::string& part)
	{
		size_t count = 0;
		for (size_t at = text.find(part); at != std::string::npos;
			 at = text.find(part, at + 1))
			count++;
		return count;
	}

	TemporaryDirectory fDirectory;
};

}


TEST_F(ShowTest, JsonIsOneArrayOfTheFramesAskedForWithTypedValues)
{
	// Repeated and unordered numbers show each frame once, in file order.
	CliResult result = Show(Frames(5),
		{"--format", "json", "-n", "4", "-n", "2", "-n", "4"});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "");
	// rfind() with position 0 can only match at the start, so this pins the opening of the output.
	// The value 29 comes from the first byte, 0xd4: type 1 and subtype 13 make 1 * 16 + 13, or
	// 0x1d.
	EXPECT_EQ(result.out
				  .rfind("[\n{\"frame\":2,\"time\":100.500000,\"fields\":["
						 "{\"name\":\"wlan\",\"label\":\"IEEE 802.11 "
						 "ACK\",\"value\":null,\"offset\":0,\"length\":"
						 "10,\"children\":[{\"name\":\"wlan.fc.type_"
						 "subtype\",\"label\":\"Type/Subtype: ACK "
						 "(0x001d)\",\"value\":29,\"offset\":0,"
						 "\"length\":1,\"children\":[]},",
					  0),
		0u)
		<< result.out;
	// The flags are the second byte of the frame, hence offset 1. The value must be a bare JSON
	// false, neither 0 nor a quoted string.
	EXPECT_NE(result.out.find("{\"name\":\"wlan.fc.retry\",\"label\":\"Retry: "
							  "frame is not being retransmitted\",\"value\":"
							  "false,\"offset\":1,\"length\":1,\"children\":"
							  "[]}"),
		std::string::npos);
	// Two bytes of frame control and two of duration put the address at offset 4, and its six
	// bytes end the frame at 10. The brackets after it close the address, the wlan field and frame
	// 2, so frame 4 must follow directly.
	EXPECT_NE(result.out.find("{\"name\":\"wlan.ra\",\"label\":\"Receiver "
							  "address: 00:1b:2c:3d:4e:5f\",\"value\":\"00:1b:"
							  "2c:3d:4e:5f\",\"offset\":4,\"length\":6,"
							  "\"children\":[]}]}]},\n{\"frame\":4,\"time\":"
							  "101.000000,"),
		std::string::npos)
		<< result.out;
	EXPECT_EQ(Count(result.out, "{\"frame\":"), 2u);
	EXPECT_EQ(result.out.substr(result.out.size() - 5), "]}\n]\n");
}


TEST_F(ShowTest, TextIsATreeIndentedByDepthUnderEachFramesHeading)
{
	CliResult result = Show(Frames(3), {"-n", "2"});
	ASSERT_EQ(result.status, 0) << result.err;
	// 100.5 seconds are one minute and 40.5 seconds past midnight. The frame control is printed in
	// the order of its bytes, d4 then 00.
	EXPECT_EQ(result.out.rfind("Frame 2: 10 bytes, 1970-01-01 00:01:40.500000 "
							   "UTC (100.500000 seconds since 1970)\n"
							   "IEEE 802.11 ACK\n"
							   "    Type/Subtype: ACK (0x001d)\n"
							   "    Frame Control Field: 0xd400\n"
							   "        Version: 0\n",
				  0),
		0u)
		<< result.out;
	// Twelve spaces are three levels of four. The newline in front makes the indent exact, as a
	// deeper line would otherwise match too.
	EXPECT_NE(result.out.find("\n            Retry: frame is not being "
							  "retransmitted\n"),
		std::string::npos);
	// The duration is stored low byte first: 3a 01 is 0x013a, which is 314.
	EXPECT_NE(result.out.find("\n    Duration: 314 microseconds\n"
							  "    Receiver address: 00:1b:2c:3d:4e:5f\n"),
		std::string::npos);

	CliResult all = Show(Frames(3));
	// Three frames give two matches, because the first heading has no newline before it; the next
	// check covers that one. The indented "Frame Control Field" lines do not match.
	EXPECT_EQ(Count(all.out, "\nFrame "), 2u);
	EXPECT_EQ(all.out.rfind("Frame 1: ", 0), 0u);
}


TEST_F(ShowTest, TextValuesOfAnyBytesMakeValidJson)
{
	// An SSID holding a quote, a backslash, a control byte and a byte that
	// is not UTF-8.
	Bytes beacon = Beacon(1);
	// The 24-byte header and the 12 bytes of fixed beacon fields end here, so the element inserted
	// below is the first one read.
	beacon.resize(36);
	Bytes ssid = {0x00, 0x05, 'a', '"', '\\', 0x0a, 0xff};
	beacon.insert(beacon.end(), ssid.begin(), ssid.end());
	CaptureBytes capture;
	capture.PcapHeader(kMicroMagic, 105);
	capture.PcapRecord(1, 0, beacon);
	CliResult result = Show(capture, {"--format", "json"});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_NE(result.out.find("\"name\":\"wlan.ssid\",\"label\":\"SSID: "
							  "a\\\"\\\\x5c\\\\x0a\\\\xff\",\"value\":"
							  "\"a\\\"\\\\\\u000a\\u00ff\""),
		std::string::npos)
		<< result.out;
}


TEST_F(ShowTest, ItEndsAsPrintDoesAndSaysWhichFrameIsNotThere)
{
	struct Case {
		std::vector<std::string> options;
		int status;
		const char* error;
	} cases[] = {
		{{"-n", "0"}, 2, "show: -n takes a frame number from 1, not '0'"},
		{{"-n", "two"}, 2, "show: -n takes a frame number from 1, not 'two'"},
		{{"--format", "tsv"}, 2, "show: unknown format 'tsv' (text or json)"},
		{{"-n", "3", "-n", "9"}, 1, "no frame 9: the capture has 5 frames"},
	};
	// Bad usage ends with 2. A frame that is not there ends with 1, since it takes reading the
	// capture to find that out.
	for (const Case& test : cases) {
		CliResult result = Show(Frames(5), test.options);
		EXPECT_EQ(result.status, test.status) << test.error;
		EXPECT_NE(result.err.find(test.error), std::string::npos) << result.err;
		// Frame 3 was there and is shown before the error.
		if (test.status == 1) {
			EXPECT_EQ(result.out.rfind("Frame 3: ", 0), 0u);
		}
	}

	// Show() puts a path in every call, so this case runs the tool directly.
	CliResult none = RunTool({"show"});
	EXPECT_EQ(none.status, 2);
	EXPECT_NE(none.err.find("show: no FILE given"), std::string::npos);
}


TEST_F(ShowTest, AFilterKeepsTheFramesItMatchesWithTheirNumbers)
{
	struct Case {
		std::vector<std::string> options;
		std::vector<std::string> headings;
	} cases[] = {
		{{"-f", "wlan type ctl"}, {"Frame 2: "}},
		{{"-f", "wlan type mgt subtype beacon"},
			{"Frame 1: ", "Frame 3: ", "Frame 4: "}},
		// Of the frames named, those it matches; a frame it leaves out is
		// no frame missing.
		{{"-f", "wlan type mgt", "-n", "2", "-n", "3"}, {"Frame 3: "}},
		{{"-f", "wlan type data"}, {}},
	};
	for (const Case& test : cases) {
		CliResult result = Show(Frames(4), test.options);
		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.err, "");
		std::vector<std::string> headings;
		// Collects the headings line by line, each cut after the colon and the space, as in "Frame
		// 2: ". After a last line without a newline, at becomes npos, the largest size_t, which
		// ends the loop.
		for (size_t at = 0; at < result.out.size();) {
			size_t end = result.out.find('\n', at);
			std::string line = result.out.substr(at, end - at);
			if (line.rfind("Frame ", 0) == 0)
				headings.push_back(line.substr(0, line.find(':') + 2));
			at = end == std::string::npos ? end : end + 1;
		}
		EXPECT_EQ(headings, test.headings) << test.options[1];
	}
	// A filter that matches nothing still gives a whole JSON document.
	EXPECT_EQ(Show(Frames(4), {"--format", "json", "-f", "wlan type data"}).out,
		"[]\n");

	CaptureBytes damaged = Frames(3);
	// A fourth record header: seconds, microseconds, captured length and original length, with no
	// data behind it.
	damaged.U32(5).U32(0).U32(300000).U32(300000);
	CliResult result = Show(damaged, {"-f", "wlan type mgt"});
	EXPECT_EQ(result.status, 1);
	// Each heading holds " bytes, " once. Frames 1 and 3 are beacons and are shown; frame 2 is a
	// control frame and is not, so the message has to tell frames read from frames shown.
	EXPECT_EQ(Count(result.out, " bytes, "), 2u);
	EXPECT_NE(result.err.find("(of the 3 frames before it, the 2 the filter "
							  "matched were shown)"),
		std::string::npos)
		<< result.err;
}


TEST_F(ShowTest, FramesBeforeDamageAreShownAndTheArrayIsClosed)
{
	CaptureBytes capture = Frames(2);
	// A record header announcing more than the window reads.
	capture.U32(5).U32(0).U32(300000).U32(300000);
	CliResult result = Show(capture, {"--format", "json"});
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(Count(result.out, "{\"frame\":"), 2u);
	// The closing bracket has to come even when reading fails, or the output would not parse.
	EXPECT_EQ(result.out.substr(result.out.size() - 3), "\n]\n");
	EXPECT_NE(result.err.find("record 3"), std::string::npos) << result.err;
	EXPECT_NE(result.err.find("(the 2 frames before it were read)"),
		std::string::npos)
		<< result.err;

	// This kind of file is refused as a whole, so not even a heading may reach standard output.
	CaptureBytes pcapng;
	pcapng.Section().Interface(105);
	CliResult refused = Show(pcapng);
	EXPECT_EQ(refused.status, 1);
	EXPECT_NE(refused.err.find("a pcapng file"), std::string::npos);
	EXPECT_EQ(refused.out, "");
}
