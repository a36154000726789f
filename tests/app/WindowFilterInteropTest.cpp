// The window's filter against print -f and tcpdump, which no one here
// wrote: for the same table of expressions, the frames the window shows,
// the frames print prints and the frames tcpdump keeps are the same frames,
// on the simulated radio's scene and on the decoder's fixtures.

#include "tests/app/WatchFixture.h"

#include "tests/capture/file/CaptureBytes.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/FilterExpressions.h"

#include <InterfaceTesting.h>
#include <RadioScene.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kFixtures[] = RAYDRIFT_SOURCE_DIR "/tests/decoder/make_fixtures.py";
const size_t kSceneFrames = 3000;


std::vector<int32>
PrintedNumbers(const std::string& path, const std::string& expression)
{
	std::vector<int32> numbers;
	CliResult result = RunTool({"print", path, "-f", expression});
	EXPECT_EQ(result.status, 0) << expression << ": " << result.err;
	for (const std::string& line : Lines(result.out))
		numbers.push_back(static_cast<int32>(strtol(line.c_str(), NULL, 10)));
	return numbers;
}


// tcpdump's frames found in the capture, in order, by time and bytes.
std::vector<int32>
TcpdumpNumbers(const std::string& path, const std::string& expression,
	const std::string& output, const std::vector<LoadedFrame>& all)
{
	std::vector<int32> numbers;
	std::string text;
	EXPECT_TRUE(RunShell("tcpdump -r '" + path + "' -w '" + output + "' '"
			+ expression + "' 2>&1",
		&text))
		<< expression << ": " << text;
	std::vector<LoadedFrame> kept;
	EXPECT_TRUE(LoadFrames(output, &kept)) << expression;
	size_t next = 0;
	for (const LoadedFrame& frame : kept) {
		while (next < all.size() && !(all[next] == frame))
			next++;
		EXPECT_LT(next, all.size()) << expression << ": a frame not found";
		if (next < all.size())
			numbers.push_back(static_cast<int32>(++next));
	}
	return numbers;
}

}


class WindowFilterInteropTest : public WatchTest {};


TEST_F(WindowFilterInteropTest, TheWindowShowsTheFramesPrintAndTcpdumpSelect)
{
	std::string text;
	if (!RunShell("command -v tcpdump", &text))
		GTEST_SKIP() << "tcpdump is not installed (scripts/install-deps.sh)";
	std::string directory = TemporaryDirectory();
	// Whole frames: the window matches the length it holds, which for a
	// frame cut at a snap length is less than tcpdump's length on the air.
	ASSERT_TRUE(
		WriteFilterScene(directory + "/scene.pcap", kSceneFrames, 11, 0));
	ASSERT_TRUE(RunShell(std::string("/usr/bin/python3 ") + kFixtures + " '"
			+ directory + "' 2>&1",
		&text))
		<< text;

	InterfaceTesting::UseManualTimerClock();
	Launch(std::make_shared<ScriptedDriver>("rt25xx"));
	for (const char* name : {"scene.pcap", "crafted.pcap", "dumped.pcap"}) {
		SCOPED_TRACE(name);
		std::string path = directory + "/" + name;
		std::vector<LoadedFrame> all;
		ASSERT_TRUE(LoadFrames(path, &all));
		OpenFile(path);
		Idle();
		ASSERT_EQ(CountRows(), static_cast<int32>(all.size()));
		std::string addr2;
		std::string host;
		ASSERT_TRUE(PickAddresses(all, &addr2, &host));

		for (const char* pattern : FilterExpressions()) {
			std::string expression = ExpandExpression(pattern, addr2, host);
			SCOPED_TRACE(expression);
			Filter(expression);
			ASSERT_EQ(FilterError(), "");
			std::vector<int32> shown = ShownFrames();
			EXPECT_EQ(shown, PrintedNumbers(path, expression));
			EXPECT_EQ(shown,
				TcpdumpNumbers(path, expression, directory + "/tcpdump.pcap",
					all));
		}
	}
}
