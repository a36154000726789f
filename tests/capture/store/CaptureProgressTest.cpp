/*
 * Checks how loading and saving report their progress and how they end when told to stop. A
 * recording object stores each report and can answer false to a chosen one. Loads report bytes
 * read out of the file's size, saves report packets written out of the packet count. The
 * parameterized tests hold the exact reports expected, so a change to the reporting interval has
 * to be made here too.
 */
#include "capture/CaptureProgress.h"
#include "capture/Capture.h"
#include "capture/Packet.h"

#include "tests/capture/store/FileBytes.h"
#include "tests/capture/store/PcapBuilder.h"
#include "tests/capture/store/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Done and total of each report, in the order they came.
typedef std::vector<std::pair<int64, int64>> Reports;


// Keeps every report and answers false to the one numbered stopAt (1 the
// first; 0 never).
class RecordingProgress : public CaptureProgress {
public:
	explicit RecordingProgress(size_t stopAt = 0) :
		fStopAt(stopAt)
	{
	}

	bool Progressed(int64 done, int64 total) override
	{
		// Stores the report before comparing, so the count is already 1 at the first report. That
		// is why stopAt 1 refuses the first, and 0 matches none.
		fReports.push_back(std::make_pair(done, total));
		return fReports.size() != fStopAt;
	}

	size_t fStopAt;
	Reports fReports;
};


// The file takes 24 bytes plus 16 and length for each record: 9000 records of 10 bytes make
// 234024.
PcapBuilder
Records(int count, size_t length)
{
	PcapBuilder file;
	for (int i = 0; i < count; i++)
		file.Record(1700000000, i, pattern_bytes(length, i));
	return file;
}


// Uses the packet's number as seed and stamp, so the packets differ from each other.
void
Fill(Capture* capture, int count, size_t length)
{
	for (int i = 0; i < count; i++) {
		std::vector<uint8> bytes = pattern_bytes(length, i);
		capture->AddPacket(new BPacket(bytes.data(), bytes.size(), i));
	}
}

}


struct LoadReports {
	const char* name;
	int records;
	size_t length;
	// Bytes read at each report, the file's size as the total.
	std::vector<int64> done;
};


// Found by gtest through the argument's type; without it a failure would show the parameter as raw
// bytes.
void
PrintTo(const LoadReports& c, std::ostream* stream)
{
	*stream << c.name;
}


class LoadReportsTest : public ::testing::TestWithParam<LoadReports> {};


// Told at the first record, then every 4096 records or 4 MB, whichever
// comes first.
TEST_P(LoadReportsTest, BytesReadOfTheFile)
{
	const LoadReports& c = GetParam();
	TemporaryDirectory directory;
	std::string path = directory.Path("in.pcap");
	PcapBuilder file = Records(c.records, c.length);
	ASSERT_TRUE(file.WriteTo(path));

	Capture capture(nullptr);
	RecordingProgress progress;
	ASSERT_TRUE(capture.LoadPackets(path.c_str(), &progress));
	EXPECT_EQ(capture.fPackets->CountItems(), c.records);
	Reports expected;
	for (int64 done : c.done)
		expected.push_back(std::make_pair(done, int64(file.fBytes.size())));
	EXPECT_EQ(progress.fReports, expected);
}


// A record of 10 bytes takes 26 in the file, so the second report comes at 24 + 4096 * 26 =
// 106520. A record of 200000 takes 200016: 20 of them are 4000320 bytes, still below 4 MB
// (4194304), and 21 are 4200336, which brings the report. No report follows at the end of the
// file.
INSTANTIATE_TEST_SUITE_P(CaptureProgress, LoadReportsTest,
	::testing::Values(LoadReports{"HeaderOnly", 0, 0, {24}},
		LoadReports{"SmallRecords", 9000, 10,
			{24, 24 + 4096 * 26, 24 + 8192 * 26}},
		LoadReports{"LargeRecords", 22, 200000, {24, 24 + 21 * 200016}}),
	[](const ::testing::TestParamInfo<LoadReports>& info) {
		// Becomes part of the test's name, so it may hold only letters, digits and underscores,
		// and must be unique.
		return info.param.name;
	});


// Reports come before packets 0, 4096 and 8192 are written. The last 808 packets bring none, so
// 9000 of 9000 is never reported.
TEST(CaptureProgressTest, SaveIsToldThePacketsWritten)
{
	TemporaryDirectory directory;
	std::string path = directory.Path("out.pcap");
	Capture capture(nullptr);
	Fill(&capture, 9000, 10);
	RecordingProgress progress;
	ASSERT_TRUE(capture.SavePackets(path.c_str(), &progress));
	EXPECT_EQ(progress.fReports,
		(Reports{{0, 9000}, {4096, 9000}, {8192, 9000}}));

	Capture loaded(nullptr);
	ASSERT_TRUE(loaded.LoadPackets(path.c_str()));
	EXPECT_EQ(loaded.fPackets->CountItems(), 9000);
}


struct Stopped {
	const char* name;
	// Number of the report that is answered with false, counted from 1.
	size_t stopAt;
};


void
PrintTo(const Stopped& c, std::ostream* stream)
{
	*stream << c.name;
}


class StoppedTest : public ::testing::TestWithParam<Stopped> {};


// Stopped at the start or part-way, a load fails with the packets read
// before the stop; a save fails and leaves the file it would have
// replaced as it was, with no temporary file beside it.
TEST_P(StoppedTest, EndsAsAFailure)
{
	TemporaryDirectory directory;
	std::string path = directory.Path("capture.pcap");
	ASSERT_TRUE(Records(9000, 10).WriteTo(path));
	std::vector<uint8> before = read_file(path);

	Capture loading(nullptr);
	RecordingProgress stopLoad(GetParam().stopAt);
	EXPECT_FALSE(loading.LoadPackets(path.c_str(), &stopLoad));
	// No further report may come after the refused one.
	EXPECT_EQ(stopLoad.fReports.size(), GetParam().stopAt);
	// The first report comes before any record and the second after 4096, so stopping there leaves
	// 0 or 4096 packets.
	EXPECT_EQ(loading.fPackets->CountItems(),
		int32(4096 * (GetParam().stopAt - 1)));

	Capture saving(nullptr);
	// 12 bytes a packet where the file on disk has 10, so a file replaced by mistake would differ
	// from the old content.
	Fill(&saving, 9000, 12);
	RecordingProgress stopSave(GetParam().stopAt);
	EXPECT_FALSE(saving.SavePackets(path.c_str(), &stopSave));
	EXPECT_EQ(stopSave.fReports.size(), GetParam().stopAt);
	EXPECT_EQ(read_file(path), before);
	EXPECT_EQ(list_directory(directory.Path()),
		std::vector<std::string>{"capture.pcap"});
}


INSTANTIATE_TEST_SUITE_P(CaptureProgress, StoppedTest,
	::testing::Values(Stopped{"AtTheStart", 1}, Stopped{"PartWay", 2}),
	[](const ::testing::TestParamInfo<Stopped>& info) {
		return info.param.name;
	});
