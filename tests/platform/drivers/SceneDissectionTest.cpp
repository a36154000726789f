/*
 * Has tshark, an independent dissector, judge the frames of RadioScene. WriteScene saves ten
 * seconds of a scene as a pcap file and notes which frame numbers are odd; the test then reads
 * tshark's output line by line and accepts a malformed report for those numbers alone. The test is
 * skipped when tshark is not installed.
 */
#include "capture/file/PcapFormat.h"

#include <RadioScene.h>
#include <SimulatedRadio.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

namespace {

const bigtime_t kSpan = 10000000;

bool
IsOdd(const std::vector<uint8>& frame)
{
	if (frame.size() < 10)
		return true;
	uint8 type = (frame[0] >> 2) & 3;
	// Control frames pass from 10 bytes on, since CTS and ACK are that short; other types need the
	// 24-byte header.
	return type == 3 || (type != 1 && frame.size() < 24);
}


// Writes the scene's first seconds as a pcap with link type 105 and
// returns the numbers (from 1) of the deliberately odd frames.
std::set<int>
WriteScene(uint32 seed, const std::string& path, int* count)
{
	FILE* file = fopen(path.c_str(), "wb");
	uint8 header[PcapFormat::kFileHeaderSize];
	PcapFormat::WriteFileHeader(header);
	fwrite(header, sizeof(header), 1, file);
	std::set<int> odd;
	RadioScene scene(seed);
	*count = 0;
	for (; scene.Peek().fTime < kSpan; scene.Pop()) {
		const RadioScene::Frame& frame = scene.Peek();
		uint8 record[PcapFormat::kRecordHeaderSize];
		// pcap splits the time: 2500000 microseconds become 2 seconds and 500000. Both lengths are
		// equal because nothing is cut off.
		PcapFormat::WriteRecordHeader(record, uint32(frame.fTime / 1000000),
			uint32(frame.fTime % 1000000), uint32(frame.fData.size()),
			uint32(frame.fData.size()));
		fwrite(record, sizeof(record), 1, file);
		fwrite(frame.fData.data(), 1, frame.fData.size(), file);
		// Counted before the odd check, so numbers start at 1 as tshark's frame.number does.
		++*count;
		if (IsOdd(frame.fData))
			odd.insert(*count);
	}
	fclose(file);
	return odd;
}

}


TEST(SceneDissectionTest, TsharkFindsOnlyTheOddFramesMalformed)
{
	if (system("tshark --version >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "tshark is not installed";

	for (int entry = 0; entry < 2; entry++) {
		SCOPED_TRACE("entry " + std::to_string(entry));
		std::string path = "/tmp/raydrift-scene-" + std::to_string(getpid())
			+ "-" + std::to_string(entry) + ".pcap";
		int count = 0;
		std::set<int> odd = WriteScene(SimulatedRadio::SeedOf(entry), path,
			&count);
		ASSERT_FALSE(odd.empty());

		std::string command = "tshark -n -r " + path
			+ " -T fields -e frame.number -e _ws.expert.message 2>/dev/null";
		FILE* output = popen(command.c_str(), "r");
		ASSERT_NE(output, nullptr);
		char line[4096];
		int frames = 0;
		int malformed = 0;
		while (fgets(line, sizeof(line), output) != nullptr) {
			frames++;
			if (strstr(line, "Malformed") == nullptr)
				continue;
			malformed++;
			// The frame number is the first field, so atoi stops at the tab after it.
			int number = atoi(line);
			EXPECT_EQ(odd.count(number), 1u) << "frame " << line;
		}
		EXPECT_EQ(pclose(output), 0);
		unlink(path.c_str());
		EXPECT_EQ(frames, count);
		// The odd frames prove the check sees what tshark flags.
		EXPECT_GT(malformed, 0);
		// An upper bound, not equality: an odd frame need not be reported as malformed.
		EXPECT_LE(malformed, int(odd.size()));
	}
}
