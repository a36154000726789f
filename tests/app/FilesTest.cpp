// Saving and opening capture files through the file panels.

#include "tests/app/AppFixture.h"
#include "tests/capture/file/CaptureBytes.h"

#include "app/AppMessages.h"
#include "capture/Capture.h"
#include "capture/Packet.h"

#include <AppDefs.h>
#include <ColumnListView.h>
#include <Entry.h>
#include <InterfaceTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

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


// A pcap file: the header with the link type, then the given records.
std::string
PcapFile(uint32 linkType, const std::vector<std::vector<uint8>>& frames,
	uint32 firstSeconds = 100)
{
	CaptureBytes file;
	file.PcapHeader(0xa1b2c3d4, 2, 4, 0, 0, 65535, linkType);
	uint32 micros = 0;
	for (const std::vector<uint8>& frame : frames) {
		file.PcapRecord(firstSeconds, micros, frame);
		micros += 250000;
	}
	return std::string(file.fBytes.begin(), file.fBytes.end());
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


namespace {

// A data frame with the ToDS and FromDS bits given and addresses of the
// stations given; with both bits, a fourth address and no Destination.
std::vector<uint8>
DataFrame(uint8 flags, uint8 address1, uint8 address2, uint8 address3)
{
	std::vector<uint8> frame = {0x08, flags, 0, 0};
	for (uint8 station : {address1, address2, address3})
		frame.insert(frame.end(), {0x00, 0x11, 0x22, 0x33, 0x44, station});
	frame.insert(frame.end(), {0x10, 0x00});
	if (flags == 0x03)
		frame.insert(frame.end(), {0x00, 0x11, 0x22, 0x33, 0x44, 0x99});
	frame.insert(frame.end(), {0xaa, 0xaa, 0x03, 0, 0, 0, 0x08, 0x00});
	return frame;
}

}


// A file opened into a list sorted by Destination is listed in that order
// with the frames numbered as in the file; frames without a Destination
// stand together first, and equal ones keep the file's order.
TEST_F(FilesTest, OpeningWhileSortedListsEveryFrameInItsSortedPlace)
{
	Launch(Radio());
	std::string path = TemporaryDirectory() + "/sorted.pcap";
	WriteFile(path,
		PcapFile(105,
			{DataFrame(0x00, 2, 7, 7), DataFrame(0x03, 5, 6, 7),
				DataFrame(0x00, 1, 7, 7), DataFrame(0x03, 5, 6, 7),
				DataFrame(0x01, 7, 8, 3), DataFrame(0x02, 1, 7, 7),
				BeaconFrame(4)}));
	auto frames = [this]() {
		Idle();
		std::vector<int32> numbers;
		for (int32 i = 0; i < CountRows(); i++)
			numbers.push_back(FrameNumber(i));
		return numbers;
	};
	OpenFile(path);
	ASSERT_EQ(frames(), (std::vector<int32>{1, 2, 3, 4, 5, 6, 7}));

	// A click on the header of "Destination", found from the columns'
	// widths and where the rows begin.
	BColumnListView* list = List();
	ASSERT_TRUE(fWindow->Lock());
	float x = 0;
	for (int32 i = 0; i < 3; i++)
		x += list->ColumnAt(i)->Width() + 1;
	x += list->ColumnAt(3)->Width() / 2;
	float rowsTop = 0;
	while (rowsTop < 100 && list->RowAt(BPoint(5, rowsTop)) == NULL)
		rowsTop++;
	fWindow->Unlock();
	ASSERT_EQ(ClickView(list, BPoint(x, rowsTop / 2)), B_OK);
	const std::vector<int32> kAscending = {2, 4, 3, 6, 1, 5, 7};
	EXPECT_EQ(frames(), kAscending) << "sorted";

	OpenFile(path);
	EXPECT_EQ(frames(), kAscending) << "opened ascending";
	EXPECT_EQ(Text(0, 3), "<no text>");
	EXPECT_EQ(Text(2, 3), StationAddress(1));

	ASSERT_EQ(ClickView(list, BPoint(x, rowsTop / 2)), B_OK);
	Idle();
	OpenFile(path);
	EXPECT_EQ(frames(), (std::vector<int32>{7, 5, 1, 3, 6, 2, 4}))
		<< "opened descending";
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

	BWindow* panel = OpenPanelFor(path, "Don't save");
	ASSERT_NE(panel, nullptr);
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


// "Don't save" at Open… lets the rows go only once a file replaces them:
// with the panel cancelled they are still unsaved, and Open… and quitting
// ask again.
TEST_F(FilesTest, DontSaveThenCancelledPanelKeepsRowsUnsaved)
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
	EXPECT_TRUE(IsEnabled(FILE_SAVE_AS));

	Choose("File", "Open\xE2\x80\xA6");
	Answer("Warning", "Save capture?", "Cancel");
	Idle();
	EXPECT_EQ(OtherWindow(), nullptr);
	EXPECT_EQ(CountRows(), kFrames);
	Quit({"Don't save"}, true);
}


// Once the chosen file has replaced the frames, nothing is left to save.
TEST_F(FilesTest, DontSaveThenOpenedFileAsksNoMore)
{
	Launch(Radio());
	Capture();
	std::string path = TemporaryDirectory() + "/other.pcap";
	WriteFile(path, PcapFile(105, {BeaconFrame(1)}));
	BWindow* panel = OpenPanelFor(path, "Don't save");
	ASSERT_NE(panel, nullptr);
	PressPanelButton(panel, "Open");
	EXPECT_EQ(Title(), "Raydrift [other.pcap]");
	EXPECT_EQ(CountRows(), 1);
	EXPECT_FALSE(IsEnabled(FILE_SAVE_AS));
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


namespace {

const bigtime_t kArgumentsWait = 10000000;


}


// Files named on the command line, from a terminal or a file manager.
struct CommandLine {
	const char* name;
	// In the test's folder; the first is the one opened.
	std::vector<std::string> files;
	// Named relative to the folder, the program started inside it.
	bool relative;
};


void
PrintTo(const CommandLine& line, std::ostream* out)
{
	*out << line.name;
}


class CommandLineTest : public FilesTest,
						public ::testing::WithParamInterface<CommandLine> {};


// The first file is listed as the open panel's choice would be, and each
// of the others is named on a line of its own as ignored.
TEST_P(CommandLineTest, OpensTheFirstFileAndNamesTheOthers)
{
	const CommandLine& line = GetParam();
	std::string folder = TemporaryDirectory();
	std::vector<std::string> arguments;
	for (size_t i = 0; i < line.files.size(); i++) {
		std::filesystem::path path = folder + "/" + line.files[i];
		std::filesystem::create_directories(path.parent_path());
		// Each file's frames come from a station of its own.
		uint8 station = static_cast<uint8>(i + 1);
		WriteFile(path.string(),
			PcapFile(105,
				{BeaconFrame(station, 0), BeaconFrame(station, 1),
					BeaconFrame(station, 2)}));
		arguments.push_back(line.relative ? line.files[i] : path.string());
	}

	std::string before = std::filesystem::current_path().string();
	if (line.relative) {
		ASSERT_EQ(chdir(folder.c_str()), 0);
	}
	std::string said = LaunchWith(Radio(), arguments);
	ASSERT_EQ(chdir(before.c_str()), 0);

	std::string leaf = std::filesystem::path(line.files[0]).filename();
	fWindow = WaitForWindow(("Raydrift [" + leaf + "]").c_str(),
		kArgumentsWait);
	ASSERT_NE(fWindow, nullptr) << "the first file is not opened";
	Idle();
	ASSERT_EQ(CountRows(), 3);
	for (int32 i = 0; i < 3; i++) {
		EXPECT_EQ(FrameNumber(i), i + 1);
		EXPECT_EQ(Text(i, 2), StationAddress(1));
	}
	// Imported, so not yet saved.
	EXPECT_TRUE(IsEnabled(FILE_SAVE_AS));
	EXPECT_EQ(OtherWindow(), nullptr);

	std::string ignored;
	for (size_t i = 1; i < arguments.size(); i++) {
		ignored += "Raydrift: only the first file is opened; ignored "
			+ arguments[i] + "\n";
	}
	EXPECT_EQ(said, ignored);
	Quit({"Don't save"}, true);
}


INSTANTIATE_TEST_SUITE_P(Files, CommandLineTest,
	::testing::Values(CommandLine{"OneFile", {"one.pcap"}, false},
		CommandLine{"Several", {"first.pcap", "second.pcap", "third.pcap"},
			false},
		CommandLine{"Spaces",
			{"my captures/air 1.pcap", "my captures/air 2.pcap"}, false},
		CommandLine{"Relative", {"here.pcap", "there.pcap"}, true}),
	[](const ::testing::TestParamInfo<CommandLine>& info) {
		return info.param.name;
	});


TEST_F(FilesTest, NoFileNamedStartsAsEver)
{
	std::string said = LaunchWith(Radio(), {});
	EXPECT_EQ(said, "");
	fWindow = WaitForWindow("Raydrift", kArgumentsWait);
	ASSERT_NE(fWindow, nullptr);
	Idle();
	EXPECT_EQ(CountRows(), 0);
	EXPECT_EQ(OtherWindow(), nullptr);
	Quit({}, true);
}


struct UnopenableArgument {
	const char* name;
	// In the test's folder; NULL for an empty argument.
	const char* file;
	enum {
		CONTENT,
		NOTHING,
		FOLDER
	} kind;
	std::string bytes;
};


void
PrintTo(const UnopenableArgument& argument, std::ostream* out)
{
	*out << argument.name;
}


class UnopenableArgumentTest
	: public FilesTest,
	  public ::testing::WithParamInterface<UnopenableArgument> {};


// The menu's alert, an empty list, and a program that goes on: a good file
// opens through the menu afterwards.
TEST_P(UnopenableArgumentTest, ShowsTheOpenAlertAndKeepsRunning)
{
	const UnopenableArgument& argument = GetParam();
	std::string folder = TemporaryDirectory();
	std::string path = argument.file != NULL ? folder + "/" + argument.file
											 : std::string();
	if (argument.kind == UnopenableArgument::CONTENT)
		WriteFile(path, argument.bytes);
	else if (argument.kind == UnopenableArgument::FOLDER)
		std::filesystem::create_directories(path);

	std::string said = LaunchWith(Radio(), {path});
	EXPECT_EQ(said, "");
	Answer("Stop", "Unable to open file", "Ok");
	fWindow = WaitForWindow("Raydrift", kArgumentsWait);
	ASSERT_NE(fWindow, nullptr);
	Idle();
	EXPECT_EQ(CountRows(), 0);
	EXPECT_TRUE(IsEnabled(FILE_OPEN));
	EXPECT_TRUE(IsEnabled(CAPTURE_START));

	std::string good = folder + "/good.pcap";
	WriteFile(good, PcapFile(105, {BeaconFrame(4)}));
	OpenFile(good);
	EXPECT_EQ(Title(), "Raydrift [good.pcap]");
	EXPECT_EQ(CountRows(), 1);
	Quit({}, true);
}


INSTANTIATE_TEST_SUITE_P(Files, UnopenableArgumentTest,
	::testing::Values(UnopenableArgument{"NotPcap", "notes.pcap",
						  UnopenableArgument::CONTENT, std::string(200, 'x')},
		UnopenableArgument{"Missing", "absent.pcap",
			UnopenableArgument::NOTHING, ""},
		UnopenableArgument{"InMissingFolder", "absent/air.pcap",
			UnopenableArgument::NOTHING, ""},
		UnopenableArgument{"Folder", "folder.pcap", UnopenableArgument::FOLDER,
			""},
		UnopenableArgument{"Empty", NULL, UnopenableArgument::NOTHING, ""}),
	[](const ::testing::TestParamInfo<UnopenableArgument>& info) {
		return info.param.name;
	});
