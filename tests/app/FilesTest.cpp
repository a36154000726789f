// Saving and opening capture files through the file panels.

#include "tests/app/AppFixture.h"

#include "app/AppMessages.h"
#include "capture/Capture.h"
#include "capture/Packet.h"

#include <AppDefs.h>
#include <Entry.h>
#include <InterfaceTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace InterfaceTesting;

namespace {

const int kFrames = 5;


std::shared_ptr<ScriptedDriver>
Radio()
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(3, kFrames));
	return radio;
}


void
Put32(std::string* bytes, uint32 value)
{
	for (int i = 0; i < 4; i++)
		bytes->push_back(static_cast<char>(value >> (8 * i)));
}


// A pcap file: the header with the link type, then the given records.
std::string
PcapFile(uint32 linkType, const std::vector<std::vector<uint8>>& frames,
	uint32 firstSeconds = 100)
{
	std::string bytes;
	Put32(&bytes, 0xa1b2c3d4);
	bytes += std::string("\x02\x00\x04\x00", 4);
	Put32(&bytes, 0);
	Put32(&bytes, 0);
	Put32(&bytes, 65535);
	Put32(&bytes, linkType);
	uint32 micros = 0;
	for (const std::vector<uint8>& frame : frames) {
		Put32(&bytes, firstSeconds);
		Put32(&bytes, micros);
		Put32(&bytes, frame.size());
		Put32(&bytes, frame.size());
		bytes.append(reinterpret_cast<const char*>(frame.data()), frame.size());
		micros += 250000;
	}
	return bytes;
}


void
WriteFile(const std::string& path, const std::string& bytes)
{
	std::ofstream file(path, std::ios::binary);
	file << bytes;
}

}


class FilesTest : public AppTest {};


TEST_F(FilesTest, SavedCaptureOpensAgainWithTheSameRows)
{
	Launch(Radio());
	Capture();
	ASSERT_EQ(CountRows(), kFrames);
	std::vector<std::string> sources;
	for (int32 i = 0; i < kFrames; i++)
		sources.push_back(Text(i, 2));

	std::string path = TemporaryDirectory() + "/capture.pcap";
	SaveAs(path);
	EXPECT_EQ(Title(), "Raydrift [capture.pcap]");

	::Capture saved(NULL);
	ASSERT_TRUE(saved.LoadPackets(path.c_str()));
	for (int32 i = 0; i < kFrames; i++) {
		BPacket* packet = saved.GetPacketAt(i);
		ASSERT_NE(packet, nullptr);
		std::vector<uint8> expected = BeaconFrame(3, i);
		ASSERT_EQ(packet->fLength, expected.size());
		EXPECT_EQ(memcmp(packet->fData, expected.data(), expected.size()), 0);
	}
	EXPECT_EQ(saved.GetPacketAt(kFrames), nullptr);

	// Saved: opening asks nothing and lists the file from frame 1.
	OpenFile(path);
	EXPECT_EQ(Title(), "Raydrift [capture.pcap]");
	ASSERT_EQ(CountRows(), kFrames);
	for (int32 i = 0; i < kFrames; i++) {
		EXPECT_EQ(FrameNumber(i), i + 1);
		EXPECT_EQ(Text(i, 2), sources[i]);
	}
	EXPECT_EQ(Time(0), 0.0f);
	EXPECT_FALSE(IsEnabled(FILE_SAVE_AS));
	Quit({}, true);
}


TEST_F(FilesTest, TimesAreRelativeToTheFilesFirstFrame)
{
	Launch(Radio());
	// A first frame stamped 0 (converted captures without times are) is
	// the reference all the same.
	for (uint32 firstSeconds : {100u, 0u}) {
		SCOPED_TRACE(firstSeconds);
		std::string path = TemporaryDirectory() + "/quarters-"
			+ std::to_string(firstSeconds) + ".pcap";
		WriteFile(path,
			PcapFile(105, {BeaconFrame(1), BeaconFrame(2), BeaconFrame(3)},
				firstSeconds));
		OpenFile(path);
		ASSERT_EQ(CountRows(), 3);
		EXPECT_FLOAT_EQ(Time(0), 0.0f);
		EXPECT_FLOAT_EQ(Time(1), 0.25f);
		EXPECT_FLOAT_EQ(Time(2), 0.5f);
		EXPECT_EQ(Text(2, 2), StationAddress(3));
	}
}


struct BrokenFile {
	const char* name;
	std::string bytes;
};


class BrokenFileTest : public FilesTest,
					   public ::testing::WithParamInterface<BrokenFile> {};


// A file that cannot be read lists nothing, not even its readable part.
TEST_P(BrokenFileTest, ShowsTheErrorAndAnEmptyList)
{
	Launch(Radio());
	Capture();
	std::string path = TemporaryDirectory() + "/broken.pcap";
	WriteFile(path, GetParam().bytes);

	Choose("File", "Open\xE2\x80\xA6");
	Answer("Warning", "Save capture?", "Don't save");
	Idle();
	BWindow* panel = OtherWindow();
	ASSERT_NE(panel, nullptr);
	ASSERT_EQ(PressKey(panel, 'l', B_COMMAND_KEY), B_OK);
	ASSERT_EQ(TypeText(panel, path.c_str()), B_OK);
	ASSERT_EQ(PressButton(panel, "Open"), B_OK);
	Answer("Stop", "Unable to open file", "Ok");
	Idle();

	EXPECT_EQ(Title(), "Raydrift");
	EXPECT_EQ(CountRows(), 0);
	EXPECT_TRUE(IsEnabled(FILE_OPEN));
	EXPECT_TRUE(IsEnabled(CAPTURE_START));
	Quit({}, true);
}


INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest,
	::testing::Values(BrokenFile{"Empty", ""},
		BrokenFile{"ShortHeader", PcapFile(105, {}).substr(0, 20)},
		BrokenFile{"OtherLinkType", PcapFile(1, {BeaconFrame(1)})},
		BrokenFile{"CutInARecord",
			PcapFile(105, {BeaconFrame(1), BeaconFrame(2)})
				.substr(0, 24 + 16 + BeaconFrame(1).size() + 20)},
		BrokenFile{"NotPcap", std::string(200, 'x')}),
	[](const ::testing::TestParamInfo<BrokenFile>& info) {
		return info.param.name;
	});


TEST_F(FilesTest, FailedSaveChangesNothing)
{
	Launch(Radio());
	Capture();
	// A regular file where the directory should be.
	std::string notDirectory = TemporaryDirectory() + "/file";
	WriteFile(notDirectory, "x");
	BEntry entry(notDirectory.c_str());
	entry_ref ref;
	ASSERT_EQ(entry.GetRef(&ref), B_OK);
	BMessage* save = new BMessage(B_SAVE_REQUESTED);
	save->AddRef("directory", &ref);
	save->AddString("name", "capture.pcap");
	fWindow->PostMessage(save);

	Answer("Stop", "Unable to save file", "Ok");
	Idle();
	EXPECT_EQ(Title(), "Raydrift [Untitled 1]");
	EXPECT_TRUE(IsEnabled(FILE_SAVE_AS));
	Quit({"Don't save"}, true);
}


// "Don't save" at Open… lets the rows go even when no file is chosen.
TEST_F(FilesTest, DontSaveThenCancelledPanelKeepsRowsButAsksNoMore)
{
	Launch(Radio());
	Capture();
	Choose("File", "Open\xE2\x80\xA6");
	Answer("Warning", "Save capture?", "Don't save");
	Idle();
	BWindow* panel = OtherWindow();
	ASSERT_NE(panel, nullptr);
	PressPanelButton(panel, "Cancel");
	EXPECT_EQ(CountRows(), kFrames);
	EXPECT_EQ(Title(), "Raydrift [Untitled 1]");
	Quit({}, true);
}


TEST_F(FilesTest, SavePanelProposesTheCurrentNumber)
{
	Launch(Radio());
	Capture();
	Choose("File", "Save as\xE2\x80\xA6");
	Idle();
	BWindow* panel = OtherWindow();
	ASSERT_NE(panel, nullptr);
	ASSERT_EQ(WaitForIdle(panel, 5000000), B_OK);
	std::string path = TemporaryDirectory() + "/";
	// The proposed name is saved under the typed folder.
	ASSERT_EQ(PressKey(panel, 'l', B_COMMAND_KEY), B_OK);
	ASSERT_EQ(TypeText(panel, path.c_str()), B_OK);
	PressPanelButton(panel, "Save");
	EXPECT_EQ(Title(), "Raydrift [Untitled 1]");
	EXPECT_TRUE(BEntry((path + "Untitled 1").c_str()).Exists());
	Quit({}, true);
}
