// FrameFilter by itself: a bad expression changes nothing, the frame's
// length on the air is the one "len" sees, and threads compile and match
// at once.

#include "tests/capture/file/CaptureBytes.h"

#include "capture/filter/FrameFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(FrameFilterTest, AnExpressionThatDoesNotCompileLeavesTheFilterAsItWas)
{
	FrameFilter filter;
	EXPECT_FALSE(filter.IsSet());
	// A filter with no expression lets every frame through, so a beacon passes here and again
	// after Clear().
	EXPECT_TRUE(filter.Matches(Beacon(1).data(), Beacon(1).size()));

	std::string error;
	ASSERT_TRUE(filter.Compile("wlan type data", &error)) << error;
	Bytes data = DataFrame(1, 10);
	EXPECT_TRUE(filter.Matches(data.data(), data.size()));
	EXPECT_FALSE(filter.Matches(Beacon(1).data(), Beacon(1).size()));

	struct Case {
		const char* expression;
		const char* message;
	} cases[] = {
		{"wlan type foo", "unknown 802.11 type name \"foo\""},
		{"wlan type mgt and (", "syntax error"},
		{"wlan addr2 00:11:22", "bogus ethernet address"},
		{"udp port 70000", "illegal port number 70000 > 65535"},
	};
	for (const Case& c : cases) {
		// Emptied for each case, so a message left by the previous one cannot satisfy the search
		// below.
		error.clear();
		EXPECT_FALSE(filter.Compile(c.expression, &error)) << c.expression;
		EXPECT_NE(error.find(c.message), std::string::npos)
			<< c.expression << ": " << error;
		// Both the text and the matching are checked: the data frame still passes and the beacon
		// still fails, so the old program is the one in use.
		EXPECT_EQ(filter.Expression(), "wlan type data");
		EXPECT_TRUE(filter.Matches(data.data(), data.size())) << c.expression;
		EXPECT_FALSE(filter.Matches(Beacon(1).data(), Beacon(1).size()))
			<< c.expression;
	}

	filter.Clear();
	EXPECT_FALSE(filter.IsSet());
	EXPECT_EQ(filter.Expression(), "");
	EXPECT_TRUE(filter.Matches(Beacon(1).data(), Beacon(1).size()));
}


TEST(FrameFilterTest, LengthIsTheFramesLengthOnTheAirAndLoadsStopAtWhatWasKept)
{
	FrameFilter longer;
	FrameFilter lastByte;
	std::string error;
	ASSERT_TRUE(longer.Compile("len > 100", &error)) << error;
	// A byte past what was captured cannot match, whatever the frame was.
	ASSERT_TRUE(lastByte.Compile("wlan[40] == 7", &error)) << error;

	Bytes frame = DataFrame(1, 100);
	// DataFrame() put 17 here (mark 1 plus body index 16), so without this line "wlan[40] == 7"
	// could not match.
	frame[40] = 7;
	// The frame is 124 bytes: 24 of header and 100 of body. An original of 0 makes the captured
	// length count, so 60 is not over 100, while 60 of 124 is. Byte 40 needs at least 41 captured
	// bytes, so 40 of 124 fails lastByte although the frame was longer.
	struct Case {
		uint32 captured;
		uint32 original;
		bool longer;
		bool lastByte;
	} cases[] = {
		{static_cast<uint32>(frame.size()), 0, true, true},
		{60, 0, false, true},
		{60, static_cast<uint32>(frame.size()), true, true},
		{40, static_cast<uint32>(frame.size()), true, false},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(longer.Matches(frame.data(), c.captured, c.original),
			c.longer)
			<< c.captured << " of " << c.original;
		EXPECT_EQ(lastByte.Matches(frame.data(), c.captured, c.original),
			c.lastByte)
			<< c.captured << " of " << c.original;
	}
}


TEST(FrameFilterTest, ThreadsCompileAndMatchAtOnce)
{
	const char* expressions[] = {"wlan type data", "wlan type mgt",
		"not wlan type data", "wlan subtype beacon"};
	// Answers for the data frame, in the order of expressions; only the first accepts it.
	const bool matchesData[] = {true, false, false, false};
	Bytes data = DataFrame(3, 30);

	std::vector<std::thread> threads;
	// One counter per thread: each writes only its own element, so no lock is needed, and the test
	// reads them after the joins.
	std::vector<int> wrong(8, 0);
	for (int t = 0; t < 8; t++) {
		// t is captured by value because the loop changes it; what is captured by reference
		// outlives the threads, which are joined below.
		threads.emplace_back([&, t] {
			for (int round = 0; round < 50; round++) {
				FrameFilter filter;
				std::string error;
				// Neighbouring threads start on different expressions and each moves on by one per
				// round, so different programs are compiled side by side.
				int which = (t + round) % 4;
				if (!filter.Compile(expressions[which], &error)
					|| filter.Matches(data.data(), data.size())
						!= matchesData[which])
					wrong[t]++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(wrong, std::vector<int>(8, 0));
}
