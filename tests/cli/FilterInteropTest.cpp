// print -f against tcpdump, which no one here wrote: for a table of
// expressions, the frames print shows (found by their frame numbers in the
// capture) are exactly the frames tcpdump -r FILE -w OUT EXPR keeps, on the
// simulated radio's scene cut at a snap length and on the decoder's
// fixtures; an expression that does not compile is refused with the message
// tcpdump gives for it.

#include "tests/capture/file/CaptureBytes.h"
#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/FilterExpressions.h"

#include <RadioScene.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char kFixtures[] = RAYDRIFT_SOURCE_DIR "/tests/decoder/make_fixtures.py";
const size_t kSceneFrames = 6000;
const uint32 kSnapLength = 200;


// The frames print -f shows, by their numbers in the whole capture.
std::vector<LoadedFrame>
PrintedFrames(const std::string& path, const std::string& expression,
	const std::vector<LoadedFrame>& all)
{
	std::vector<LoadedFrame> shown;
	CliResult result = RunTool({"print", path, "-f", expression});
	EXPECT_EQ(result.status, 0) << expression << ": " << result.err;
	for (const std::string& line : Lines(result.out)) {
		size_t number = strtoull(line.c_str(), nullptr, 10);
		EXPECT_TRUE(number >= 1 && number <= all.size()) << line;
		if (number >= 1 && number <= all.size())
			shown.push_back(all[number - 1]);
	}
	return shown;
}


std::vector<LoadedFrame>
TcpdumpFrames(const std::string& path, const std::string& expression,
	const std::string& output)
{
	std::string text;
	EXPECT_TRUE(RunShell("tcpdump -r '" + path + "' -w '" + output + "' '"
			+ expression + "' 2>&1",
		&text))
		<< expression << ": " << text;
	std::vector<LoadedFrame> kept;
	EXPECT_TRUE(LoadFrames(output, &kept)) << expression;
	return kept;
}

}


TEST(FilterInteropTest, PrintShowsTheFramesTcpdumpSelects)
{
	std::string text;
	if (!RunShell("command -v tcpdump", &text))
		GTEST_SKIP() << "tcpdump is not installed (scripts/install-deps.sh)";
	TemporaryDirectory directory;
	ASSERT_TRUE(WriteFilterScene(directory.Path("scene.pcap"), kSceneFrames, 7,
		kSnapLength));
	ASSERT_TRUE(RunShell(std::string("/usr/bin/python3 ") + kFixtures + " '"
			+ directory.Path() + "' 2>&1",
		&text))
		<< text;

	struct Capture {
		const char* name;
		bool holdsEveryKind;
	} captures[] = {
		{"scene.pcap", true},
		{"crafted.pcap", false},
		{"dumped.pcap", false},
	};
	for (const Capture& capture : captures) {
		std::string path = directory.Path(capture.name);
		std::vector<LoadedFrame> all;
		ASSERT_TRUE(LoadFrames(path, &all)) << capture.name;
		std::string addr2;
		std::string host;
		ASSERT_TRUE(PickAddresses(all, &addr2, &host)) << capture.name;

		for (const char* pattern : FilterExpressions()) {
			std::string expression = ExpandExpression(pattern, addr2, host);
			std::string what = std::string(capture.name) + ": " + expression;
			std::vector<LoadedFrame> printed = PrintedFrames(path, expression,
				all);
			std::vector<LoadedFrame> kept = TcpdumpFrames(path, expression,
				directory.Path("tcpdump.pcap"));
			ASSERT_EQ(printed.size(), kept.size()) << what;
			for (size_t i = 0; i < kept.size(); i++) {
				ASSERT_EQ(printed[i].timestamp, kept[i].timestamp)
					<< what << ", frame " << i;
				ASSERT_EQ(Hex(printed[i].bytes), Hex(kept[i].bytes))
					<< what << ", frame " << i;
			}
			// Not a filter that takes everything or nothing by mistake.
			if (capture.holdsEveryKind) {
				EXPECT_GT(kept.size(), 0u) << what;
				EXPECT_LT(kept.size(), all.size()) << what;
			}
		}
	}
}


TEST(FilterInteropTest, AnExpressionThatDoesNotCompileGivesTcpdumpsMessage)
{
	std::string text;
	if (!RunShell("command -v tcpdump", &text))
		GTEST_SKIP() << "tcpdump is not installed (scripts/install-deps.sh)";
	TemporaryDirectory directory;
	std::string path = directory.Path("scene.pcap");
	ASSERT_TRUE(WriteFilterScene(path, kSceneFrames, 7, kSnapLength));

	for (const char* expression : {"wlan type foo", "wlan subtype qos-null",
			 "wlan type mgt and (", "wlan addr2 00:11:22", "udp port 70000"}) {
		// tcpdump's last line is "tcpdump: " and libpcap's message.
		RunShell("tcpdump -r '" + path + "' '" + expression
				+ "' 2>&1 >/dev/null",
			&text);
		std::vector<std::string> lines = Lines(text);
		ASSERT_FALSE(lines.empty()) << expression;
		std::string message = lines.back();
		ASSERT_EQ(message.find("tcpdump: "), 0u) << message;
		message.erase(0, 9);

		CliResult result = RunTool({"print", path, "-f", expression});
		EXPECT_EQ(result.status, 2) << expression;
		EXPECT_EQ(result.out, "");
		EXPECT_NE(result.err.find(std::string("raydrift-cli: print: -f '")
					  + expression + "': " + message + "\n"),
			std::string::npos)
			<< expression << ": " << result.err << "tcpdump: " << message;
	}
}
