// The print command in-process: the window's texts for every column, its
// time latch, both output forms, and what it does with captures the window
// refuses, damaged ones and a reader that goes away.

#include "tests/capture/file/CaptureBytes.h"
#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CliRun.h"

#include "cli/Console.h"
#include "cli/PrintCommand.h"
#include "cli/RowFormatter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Runs the print command on captures built byte by byte and compares its output, messages and exit
// status with expected texts. Most tests go through a fixture that writes the bytes to one file in
// a temporary directory and passes its path to the command. The closed-pipe test calls the command
// object directly, to hand it a pipe and an error descriptor of its own, and the last test checks
// the time formatter without a capture.
const uint32 kMicroMagic = 0xa1b2c3d4;


// The window's time text for a packet, computed here the long way.
std::string
WindowTime(int64 timestamp, int64 first)
{
	// The float decides the digits. With first at 5000000, the stamps 1005007812, 1005007813 and
	// 1005007814 all round to the float 1000.0078125, so the three frames share one time text
	// although their stamps differ.
	float value = static_cast<float>(
		static_cast<long double>(timestamp - first) / 1000000);
	char text[64];
	snprintf(text, sizeof(text), "%.6f", static_cast<double>(value));
	return text;
}


// Each test gets a fresh fixture and so a directory of its own; within a test, all runs share the
// one path.
class PrintTest : public testing::Test {
protected:
	// Rewrites the same file on every call, so a test can add records to its capture and print
	// again, or run the tool on Path() afterwards and meet the bytes of the last call.
	CliResult Print(const CaptureBytes& capture,
		const std::vector<std::string>& options = {})
	{
		EXPECT_TRUE(capture.WriteTo(Path()));
		std::vector<std::string> arguments = {"print", Path()};
		arguments.insert(arguments.end(), options.begin(), options.end());
		return RunTool(arguments);
	}

	std::string Path() const
	{
		return fDirectory.Path("capture.pcap");
	}

	TemporaryDirectory fDirectory;
};

}


TEST_F(PrintTest, TheTimeColumnLatchesTheFirstStampAsTheWindowDoes)
{
	// The first frame is the reference, also when it is stamped 0. Later
	// frames may be earlier than it. Near 1000 s a float steps by 2^-14 s,
	// and 7812.5 us past it lies exactly between two printed values.
	struct Case {
		std::vector<int64> stamps;
		// May be shorter than stamps: the texts given by hand come first and the loop below
		// computes the rest.
		std::vector<std::string> expected;
	} cases[] = {
		{{0, 5000000, 0}, {"0.000000", "5.000000", "0.000000"}},
		{{5000000, 6500000, 4750000, 0, 1005007812, 1005007813, 1005007814,
			 4300005000000},
			{"0.000000", "1.500000", "-0.250000", "-5.000000"}},
	};
	for (Case& test : cases) {
		CaptureBytes capture;
		capture.PcapHeader(kMicroMagic, 105);
		// Splits each stamp into the seconds and microseconds a record header stores: 1005007812
		// becomes 1005 and 7812.
		for (int64 stamp : test.stamps)
			capture.PcapRecord(stamp / 1000000, stamp % 1000000, Beacon(1));
		// The fixed 5000000 is the second case's first stamp. The first case lists all its texts,
		// so this loop adds nothing to it.
		for (size_t i = test.expected.size(); i < test.stamps.size(); i++)
			test.expected.push_back(WindowTime(test.stamps[i], 5000000));

		CliResult result = Print(capture);
		ASSERT_EQ(result.status, 0) << result.err;
		std::vector<std::string> times;
		for (size_t start = 0; start < result.out.size();) {
			size_t end = result.out.find('\n', start);
			std::string line = result.out.substr(start, end - start);
			size_t tab = line.find('\t');
			// The time is the second field, between the first and second tab. In
			// "1\t0.000000\t..." the first tab is at 1, so the copy starts at 2 and takes 8
			// characters.
			times.push_back(
				line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
			start = end + 1;
		}
		EXPECT_EQ(times, test.expected);
	}
}


TEST_F(PrintTest, EachFrameShowsTheTextsTheDecoderSet)
{
	CaptureBytes capture;
	capture.PcapHeader(kMicroMagic, 105);
	// Beacon; acknowledgment (Source set to the empty text); control
	// subtype 7 (Source and Destination unset); one byte (nothing set);
	// reserved type.
	capture.PcapRecord(100, 0, Beacon(0x5f));
	// Frame control, duration and a single address, the receiver's, which is why only the
	// destination column gets an address.
	capture.PcapRecord(100, 250000,
		{0xd4, 0x00, 0x00, 0x00, 0x00, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f});
	capture.PcapRecord(101, 0, {0x74, 0x00, 0x00, 0x00});
	capture.PcapRecord(101, 500000, {0x80});
	capture.PcapRecord(102, 0, {0x0c, 0x00});

	CliResult tsv = Print(capture);
	EXPECT_EQ(tsv.status, 0) << tsv.err;
	EXPECT_EQ(tsv.err, "");
	// In this form an empty text and an unset column look alike: frames 2 and 3 both show nothing
	// under source. The JSON below tells them apart as "" and null.
	EXPECT_EQ(tsv.out,
		"1\t0.000000\t00:1b:2c:3d:4e:5f\tff:ff:ff:ff:ff:ff\tmanagement\tbeacon\n"
		"2\t0.250000\t\t00:1b:2c:3d:4e:5f\tcontrol\tacknowledgment\n"
		"3\t1.000000\t\t\tcontrol\treserved\n"
		"4\t1.500000\t\t\t\t\n"
		"5\t2.000000\tunknown\tunknown\treserved\treserved\n");

	CliResult json = Print(capture, {"--format", "json"});
	EXPECT_EQ(json.status, 0) << json.err;
	EXPECT_EQ(json.out,
		"[\n"
		"{\"frame\":1,\"time\":0.000000,\"source\":\"00:1b:2c:3d:4e:5f\","
		"\"destination\":\"ff:ff:ff:ff:ff:ff\",\"type\":\"management\","
		"\"information\":\"beacon\"},\n"
		"{\"frame\":2,\"time\":0.250000,\"source\":\"\","
		"\"destination\":\"00:1b:2c:3d:4e:5f\",\"type\":\"control\","
		"\"information\":\"acknowledgment\"},\n"
		"{\"frame\":3,\"time\":1.000000,\"source\":null,\"destination\":null,"
		"\"type\":\"control\",\"information\":\"reserved\"},\n"
		"{\"frame\":4,\"time\":1.500000,\"source\":null,\"destination\":null,"
		"\"type\":null,\"information\":null},\n"
		"{\"frame\":5,\"time\":2.000000,\"source\":\"unknown\","
		"\"destination\":\"unknown\",\"type\":\"reserved\","
		"\"information\":\"reserved\"}\n"
		"]\n");
	// The option also takes its value after an equals sign, and tsv is what print writes when no
	// format is given.
	EXPECT_EQ(RunTool({"print", Path(), "--format=tsv"}).out, tsv.out);

	// The same objects, each a line of its own and nothing around them.
	std::string objects = json.out.substr(2, json.out.size() - 5) + "\n";
	// The substr above drops "[\n" in front and "\n]\n" behind, 2 + 3 = 5 characters, and puts the
	// last newline back. Here the commas between objects go; a replaced match cannot be found
	// again, so the loop ends.
	for (size_t at; (at = objects.find("},\n")) != std::string::npos;)
		objects.replace(at, 3, "}\n");
	CliResult lines = Print(capture, {"--format", "jsonl"});
	EXPECT_EQ(lines.status, 0) << lines.err;
	EXPECT_EQ(lines.out, objects);
}


TEST_F(PrintTest, AnEmptyCapturePrintsNoFrame)
{
	CaptureBytes capture;
	capture.PcapHeader(kMicroMagic, 105);
	CliResult tsv = Print(capture);
	EXPECT_EQ(tsv.status, 0);
	EXPECT_EQ(tsv.out, "");
	CliResult json = Print(capture, {"--format", "json"});
	EXPECT_EQ(json.status, 0);
	// Both brackets appear even without a frame, so the output still parses as an empty array.
	EXPECT_EQ(json.out, "[\n]\n");
	CliResult lines = Print(capture, {"--format", "jsonl"});
	EXPECT_EQ(lines.status, 0);
	EXPECT_EQ(lines.out, "");
}


TEST_F(PrintTest, FramesBeforeDamageArePrintedAndTheDamageIsReported)
{
	struct Case {
		const char* what;
		// Appended raw after two good records. The first two tails begin with a record header:
		// seconds, microseconds, captured length and original length. The second one really holds
		// its 262145 bytes, one over the limit, so its length alone is the reason for the message.
		Bytes tail;
		// Damage gives 1 although frames were printed; stray bytes at the end give only a note and
		// 0.
		int status;
		size_t lines;
		const char* message;
	} cases[] = {
		{"cut inside a record's data",
			CaptureBytes()
				.U32(3)
				.U32(0)
				.U32(100)
				.U32(100)
				.Append(Bytes(20, 0))
				.fBytes,
			1, 2,
			"record 3 at offset 128 is cut off: 100 bytes of data "
			"announced, 20 present (the 2 frames before it were printed)"},
		{"a record longer than the store reads",
			CaptureBytes()
				.U32(3)
				.U32(0)
				.U32(262145)
				.U32(262145)
				.Append(Bytes(262145, 0))
				.fBytes,
			1, 2,
			"record 3 at offset 128: 262145 bytes, more than the "
			"262144 a record may hold"},
		// The store takes a record header cut short as the end.
		{"seven stray bytes", Bytes(7, 0), 0, 2,
			"ignored 7 bytes at the end, too few for a record header"},
	};
	for (const Case& c : cases) {
		CaptureBytes capture;
		capture.PcapHeader(kMicroMagic, 105);
		// These records put the tail at the offset the messages name: 24 bytes of file header and
		// two records of 16 + 36 bytes make 128.
		capture.PcapRecord(1, 0, Beacon(1)).PcapRecord(2, 0, Beacon(2));
		capture.Append(c.tail);
		for (const char* format : {"tsv", "json", "jsonl"}) {
			CliResult result = Print(capture, {"--format", format});
			EXPECT_EQ(result.status, c.status) << c.what;
			EXPECT_NE(result.err.find(Path() + ": " + c.message),
				std::string::npos)
				<< c.what << ": " << result.err;
			// Counted by key rather than by line, since the array's brackets take lines of their
			// own. The tab-separated form has no keys and must count 0.
			size_t objects = 0;
			for (size_t at = 0;
				 (at = result.out.find("\"frame\":", at)) != std::string::npos;
				 at++)
				objects++;
			size_t lines = std::count(result.out.begin(), result.out.end(),
				'\n');
			if (std::string(format) == "json") {
				EXPECT_EQ(objects, c.lines) << c.what;
				// Still a whole array.
				EXPECT_EQ(result.out.substr(result.out.size() - 3), "\n]\n");
			} else {
				EXPECT_EQ(lines, c.lines) << c.what;
				EXPECT_EQ(objects, std::string(format) == "jsonl" ? c.lines : 0)
					<< c.what;
			}
		}
	}
}


TEST_F(PrintTest, AFilterKeepsTheCapturesFrameNumbersAndTimes)
{
	// The first frame latches the time also when the filter leaves it out.
	CaptureBytes capture;
	capture.PcapHeader(kMicroMagic, 105);
	capture.PcapRecord(100, 0, Beacon(1));
	capture.PcapRecord(100, 250000, DataFrame(2, 10));
	capture.PcapRecord(101, 0, Beacon(3));
	capture.PcapRecord(101, 500000, DataFrame(4, 0));

	struct Case {
		const char* expression;
		// Frame numbers count from 1 in the unfiltered capture, so frame 2 is all[1] below.
		std::vector<size_t> frames;
	} cases[] = {
		{"wlan type data", {2, 4}},
		{"wlan type mgt subtype beacon", {1, 3}},
		{"wlan addr2 00:1b:2c:3d:4e:03", {3}},
		{"wlan type ctl", {}},
	};
	for (const char* format : {"tsv", "jsonl"}) {
		// The unfiltered output supplies the expected lines, so a filtered run that renumbered
		// frames or restarted the time would differ.
		std::vector<std::string> all = Lines(
			Print(capture, {"--format", format}).out);
		ASSERT_EQ(all.size(), 4u);
		for (const Case& c : cases) {
			std::string expected;
			for (size_t frame : c.frames)
				expected += all[frame - 1] + "\n";
			CliResult result = Print(capture,
				{"--format", format, "-f", c.expression});
			// A filter that matches nothing is no error: the status stays 0 and the output is
			// empty.
			EXPECT_EQ(result.status, 0) << c.expression << ": " << result.err;
			EXPECT_EQ(result.err, "");
			EXPECT_EQ(result.out, expected) << format << ", " << c.expression;
		}
	}
	EXPECT_EQ(Print(capture, {"--format", "json", "-f", "wlan type ctl"}).out,
		"[\n]\n");

	// Announces 100 bytes of data and supplies none, so the capture breaks after its four whole
	// frames. Frames 2 and 4 match the filter, which gives the "4" and "2" in the message.
	capture.PcapRecordHeader(102, 0, 100, 100);
	CliResult damaged = Print(capture, {"-f", "wlan type data"});
	EXPECT_EQ(damaged.status, 1);
	EXPECT_EQ(Lines(damaged.out).size(), 2u);
	EXPECT_NE(damaged.err.find("(of the 4 frames before it, the 2 the filter "
							   "matched were printed)"),
		std::string::npos)
		<< damaged.err;
}


TEST_F(PrintTest, CapturesTheWindowRefusesAreRefusedWithTheWayOut)
{
	struct Case {
		const char* what;
		// In the link type field, 0x04000000 says that an FCS length is present and 2u << 28 gives
		// it in 16-bit units, so 2 means the 4 bytes named in the message. The file of 24 'x' is
		// just long enough for a header and so gets as far as the magic number, 'x' being 78 in
		// hex.
		CaptureBytes bytes;
		// Matched as a part of the error text, so a case may give just the beginning of a longer
		// message.
		const char* message;
	};
	std::vector<Case> cases = {
		{"big-endian", CaptureBytes(true).PcapHeader(kMicroMagic, 105),
			"a pcap file in big-endian byte order; the window opens "
			"little-endian microsecond files only; 'raydrift-cli convert'"},
		{"nanoseconds", CaptureBytes().PcapHeader(0xa1b23c4d, 105),
			"a pcap file with nanosecond time stamps"},
		{"radiotap", CaptureBytes().PcapHeader(kMicroMagic, 127),
			"link type 127, not 105 (802.11 without a radio header); "
			"'raydrift-cli convert'"},
		{"Ethernet", CaptureBytes().PcapHeader(kMicroMagic, 1),
			"link type 1, not 105"},
		// The field's upper bits announce an FCS; they are no link type.
		{"802.11 with an FCS",
			CaptureBytes().PcapHeader(kMicroMagic, 105 | 0x04000000 | 2u << 28),
			"link type 105 with a 4-byte FCS after every frame, not 105 "
			"without one (802.11 without a radio header)"},
		{"radiotap with an FCS",
			CaptureBytes().PcapHeader(kMicroMagic, 127 | 0x04000000 | 2u << 28),
			"link type 127 with a 4-byte FCS after every frame, not 105 "
			"(802.11"},
		{"upper bits without an FCS length",
			CaptureBytes().PcapHeader(kMicroMagic, 105 | 0x04000000),
			"link type 105 with the upper bits of its field set (0x04000000), "
			"not 105 alone"},
		{"pcapng", CaptureBytes().Section().Interface(105),
			"a pcapng file; the window opens pcap files only: turn it into "
			"one with 'raydrift-cli convert'"},
		{"too short", CaptureBytes().U32(kMicroMagic).U32(0),
			"too short for a pcap file header (8 of 24 bytes)"},
		{"not a capture", CaptureBytes().Append(Bytes(24, 'x')),
			"not a pcap file (magic number 78 78 78 78)"},
	};
	for (const Case& c : cases) {
		CliResult result = Print(c.bytes);
		EXPECT_EQ(result.status, 1) << c.what;
		// A refused file must leave standard output empty, even of the array's brackets or other
		// framing.
		EXPECT_EQ(result.out, "") << c.what;
		EXPECT_NE(result.err.find(Path() + ": " + c.message), std::string::npos)
			<< c.what << ": " << result.err;
	}

	// Runs the tool directly, because Print would first create the file.
	CliResult missing = RunTool({"print", fDirectory.Path("missing.pcap")});
	EXPECT_EQ(missing.status, 1);
	EXPECT_NE(missing.err.find("missing.pcap: No such file or directory"),
		std::string::npos)
		<< missing.err;
	CliResult directory = RunTool({"print", fDirectory.Path()});
	EXPECT_EQ(directory.status, 1);
	EXPECT_NE(directory.err.find(": not a regular file"), std::string::npos)
		<< directory.err;
}


TEST_F(PrintTest, AReaderThatClosesThePipeEndsThePrintQuietly)
{
	CaptureBytes capture;
	capture.PcapHeader(kMicroMagic, 105);
	for (int i = 0; i < 20000; i++)
		capture.PcapRecord(i, 0, Beacon(i));
	ASSERT_TRUE(capture.WriteTo(Path()));

	// As main sets it up: a closed pipe is an EPIPE, not a signal.
	void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
	int output[2];
	ASSERT_EQ(pipe(output), 0);
	// With the read end gone before the command starts, its first write to the pipe already fails,
	// with no dependence on timing.
	close(output[0]);
	// A file in memory can take any amount of text without blocking and be read back after the
	// run.
	int errors = memfd_create("errors", 0);
	Console console(errors);
	std::string path = Path();
	// Holds the path alone: the command's own name is not among the arguments Run gets.
	const char* argv[] = {path.c_str()};
	EXPECT_EQ(PrintCommand(output[1], &console).Run(1, argv), 0);
	close(output[1]);
	// The disposition belongs to the whole process, so it is put back for the tests that follow.
	signal(SIGPIPE, previous);

	char text[256] = {};
	// Reads from offset 0 whatever the descriptor's position is; a result of 0 means that nothing
	// was reported. The zeroed buffer, read one byte short, keeps text terminated for the failure
	// message.
	EXPECT_EQ(pread(errors, text, sizeof(text) - 1, 0), 0) << text;
	close(errors);
}


TEST(TimeTextTest, TheTimeTextIsWhatPrintfGivesForEveryKindOfFloat)
{
	// A stride through every float bit pattern of either sign, so all
	// exponents are met, ties at the seventh decimal among them.
	char fast[RowFormatter::kTimeTextSize];
	// The longest text is that of a negative float near the maximum: a sign, 39 digits, the point
	// and 6 decimals, 47 characters before the terminator.
	char slow[RowFormatter::kTimeTextSize];
	size_t checked = 0;
	// 0x7f800000 is the pattern of infinity, so the loop stays among finite values. Each exponent
	// spans 2^23 patterns and is met about 2046 times.
	for (uint64 bits = 0; bits < 0x7f800000u; bits += 4099) {
		for (uint32 sign : {0u, 0x80000000u}) {
			uint32 pattern = static_cast<uint32>(bits) | sign;
			float value;
			// Copying the bytes reinterprets the pattern as a float without breaking the aliasing
			// rules.
			memcpy(&value, &pattern, sizeof(value));
			size_t length = RowFormatter::FormatTime(value, fast);
			// The formatter's result is used by its returned length; the terminator is set here
			// for the string comparison.
			fast[length] = '\0';
			snprintf(slow, sizeof(slow), "%.6f", static_cast<double>(value));
			ASSERT_STREQ(fast, slow) << "bits " << pattern;
			checked++;
		}
	}
	// Relative times that fall exactly between two printed values.
	for (float value : {0.0078125f, 1000.0078125f, 1.5000005f, -0.0000005f}) {
		// 0.0078125 is exactly 2^-7, a true tie at the sixth decimal, and printf rounds it to the
		// even digit: 0.007812.
		size_t length = RowFormatter::FormatTime(value, fast);
		fast[length] = '\0';
		snprintf(slow, sizeof(slow), "%.6f", static_cast<double>(value));
		EXPECT_STREQ(fast, slow);
	}
	// The stride gives 521858 patterns, twice that with both signs, or 1043716. A larger stride
	// could fall below this bound.
	EXPECT_GT(checked, 1000000u);
}
