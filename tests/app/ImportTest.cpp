// File ▸ Import…: every capture raydrift-cli convert reads lists the frames
// convert writes for it, as unsaved frames that Save as… writes.

#include "tests/app/AppFixture.h"
#include "tests/capture/file/CaptureBytes.h"
#include "tests/cli/CliRun.h"

#include "app/AppMessages.h"

#include <Alert.h>
#include <InterfaceTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <functional>

using namespace InterfaceTesting;

namespace {

const uint32 kMicroMagic = 0xa1b2c3d4;
const uint32 kNanoMagic = 0xa1b23c4d;
const uint32 kBase = 1700000000;
const bigtime_t kWait = 10000000;


std::shared_ptr<ScriptedDriver>
Radio()
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(3, 2));
	return radio;
}


Bytes
Fcs()
{
	return {0xde, 0xad, 0xbe, 0xef};
}


Bytes
PrismHeader()
{
	CaptureBytes header;
	header.U32(0x44).U32(144);
	while (header.fBytes.size() < 144)
		header.U8(0);
	return header.fBytes;
}


Bytes
WithRadiotap(const Bytes& frame)
{
	return Concatenate(RadiotapFlags(true), Concatenate(frame, Fcs()));
}


// Each capture's frames come from beacons and data frames of their own
// marks, so a frame lost or reordered shows.
struct Format {
	const char* name;
	std::function<CaptureBytes()> make;
};


void
PrintTo(const Format& format, std::ostream* out)
{
	*out << format.name;
}


const Format kFormats[] = {
	{"PcapLittleEndianMicroseconds",
		[] {
			CaptureBytes in;
			in.PcapHeader(kMicroMagic, 105);
			in.PcapRecord(kBase, 5, Beacon(1));
			in.PcapRecord(kBase + 1, 250000, DataFrame(2, 60));
			return in;
		}},
	{"PcapBigEndianNanoseconds",
		[] {
			CaptureBytes in(true);
			in.PcapHeader(kNanoMagic, 105);
			in.PcapRecord(kBase, 123456789, Beacon(3));
			in.PcapRecord(kBase, 999999999, DataFrame(4, 20));
			return in;
		}},
	{"PcapWithFcsBitsInTheLinkType",
		[] {
			CaptureBytes in;
			in.PcapHeader(kMicroMagic, 105 | 0x04000000 | 2u << 28);
			in.PcapRecord(kBase, 1, Concatenate(Beacon(5), Fcs()));
			in.PcapRecord(kBase, 2, Concatenate(DataFrame(6, 30), Fcs()));
			return in;
		}},
	{"PcapRadiotap",
		[] {
			CaptureBytes in;
			in.PcapHeader(kMicroMagic, 127);
			in.PcapRecord(kBase, 1, WithRadiotap(Beacon(7)));
			in.PcapRecord(kBase, 2,
				Concatenate(RadiotapFlags(false), DataFrame(8, 10)));
			return in;
		}},
	{"PcapPrism",
		[] {
			CaptureBytes in;
			in.PcapHeader(kMicroMagic, 119);
			in.PcapRecord(kBase, 1, Concatenate(PrismHeader(), Beacon(9)));
			return in;
		}},
	{"PcapngRadiotapNanoseconds",
		[] {
			CaptureBytes in;
			in.Section().Interface(127, in.Option(9, {9}));
			in.Enhanced(0, uint64(kBase) * 1000000000 + 5000,
				WithRadiotap(Beacon(10)));
			in.Enhanced(0, uint64(kBase) * 1000000000 + 7000,
				WithRadiotap(DataFrame(11, 40)));
			return in;
		}},
	{"PcapngBigEndianMixedInterfaces",
		[] {
			CaptureBytes in(true);
			in.Section().Interface(105).Interface(127);
			in.Enhanced(1, 20, WithRadiotap(Beacon(12)));
			in.Enhanced(0, 21, DataFrame(13, 8));
			return in;
		}},
};


class ImportTest : public AppTest {
protected:
	// What convert writes for the capture at path.
	std::vector<LoadedFrame> Converted(const std::string& path)
	{
		std::string out = TemporaryDirectory() + "/converted.pcap";
		CliResult result = RunTool({"convert", path, "-w", out});
		EXPECT_EQ(result.status, 0) << result.err;
		std::vector<LoadedFrame> frames;
		EXPECT_TRUE(LoadFrames(out, &frames));
		return frames;
	}

	// File ▸ Import… with the file, for one that holds the window in an
	// alert; the save prompt, when there is one, answered first.
	void ImportHeldByAlert(const std::string& path,
		const char* promptAnswer = NULL)
	{
		BWindow* panel = PanelFor("Import\xE2\x80\xA6", path.c_str(),
			promptAnswer);
		ASSERT_NE(panel, nullptr);
		ASSERT_EQ(PressButton(panel, "Import"), B_OK);
	}
};


class FormatImportTest : public ImportTest,
						 public ::testing::WithParamInterface<Format> {};

}


// The frames listed are convert's frames: a save of them is convert's
// output, frame for frame, stamp for stamp.
TEST_P(FormatImportTest, ListsTheFramesConvertWritesAsUnsaved)
{
	std::string path = TemporaryDirectory() + "/other tool.cap";
	ASSERT_TRUE(GetParam().make().WriteTo(path));
	std::vector<LoadedFrame> expected = Converted(path);
	ASSERT_FALSE(expected.empty());

	Launch(Radio());
	ImportFile(path);
	EXPECT_EQ(Title(), "Raydrift [other tool.cap]");
	ASSERT_EQ(CountRows(), static_cast<int32>(expected.size()));
	EXPECT_EQ(FrameNumber(0), 1);
	EXPECT_EQ(Time(0), 0);
	EXPECT_TRUE(IsEnabled(FILE_SAVE_AS)) << "an import is not yet saved";

	std::string saved = TemporaryDirectory() + "/saved.pcap";
	SaveAs(saved);
	EXPECT_EQ(Title(), "Raydrift [saved.pcap]");
	std::vector<LoadedFrame> frames;
	ASSERT_TRUE(LoadFrames(saved, &frames)) << "not a pcap 105 file";
	EXPECT_EQ(frames, expected);
	Quit({}, true);
}


INSTANTIATE_TEST_SUITE_P(Import, FormatImportTest,
	::testing::ValuesIn(kFormats),
	[](const ::testing::TestParamInfo<Format>& info) {
		return info.param.name;
	});


// Quitting after an import asks to save, as after a capture.
TEST_F(ImportTest, QuittingAfterAnImportAsksToSave)
{
	std::string path = TemporaryDirectory() + "/air.pcapng";
	ASSERT_TRUE(kFormats[5].make().WriteTo(path));
	Launch(Radio());
	ImportFile(path);
	Quit({"Cancel"}, false);
	EXPECT_EQ(CountRows(), 2);
	Quit({"Don't save"}, true);
}


// What a killed capture leaves: the frames before the cut are listed, and
// the alert says how many and that the file ends early.
TEST_F(ImportTest, ACutOffFileListsTheFramesBeforeTheCut)
{
	struct Case {
		const char* what;
		std::function<void(CaptureBytes*)> cut;
	} cases[] = {
		{"pcap, inside a record's data",
			[](CaptureBytes* in) {
				in->U32(kBase).U32(3).U32(100).U32(100).Append(Bytes(30, 1));
			}},
		{"pcap, inside a record header",
			[](CaptureBytes* in) { in->U32(kBase).U32(3); }},
	};
	Launch(Radio());
	const char* prompt = NULL;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		CaptureBytes in;
		in.PcapHeader(kMicroMagic, 105);
		in.PcapRecord(kBase, 1, Beacon(1)).PcapRecord(kBase, 2, Beacon(2));
		c.cut(&in);
		std::string path = TemporaryDirectory() + "/cut.pcap";
		ASSERT_TRUE(in.WriteTo(path));

		ImportHeldByAlert(path, prompt);
		Answer("Import",
			"The file ends early; 2 frames were read before its end.", "Ok");
		Idle();
		EXPECT_EQ(CountRows(), 2);
		EXPECT_EQ(Title(), "Raydrift [cut.pcap]");
		// The frames listed are unsaved from now on.
		prompt = "Don't save";
	}

	CaptureBytes pcapng;
	pcapng.Section().Interface(127);
	pcapng.Enhanced(0, 1, WithRadiotap(Beacon(1)));
	pcapng.U32(6).U32(400).Append(Bytes(40, 0));
	std::string path = TemporaryDirectory() + "/cut.pcapng";
	ASSERT_TRUE(pcapng.WriteTo(path));
	ImportHeldByAlert(path, prompt);
	Answer("Import", "The file ends early; 1 frame was read before its end.",
		"Ok");
	Idle();
	EXPECT_EQ(CountRows(), 1);
	Quit({"Don't save"}, true);
}


// Frames of other link types are counted and said; a capture of nothing
// else lists nothing and has nothing to save.
TEST_F(ImportTest, FramesOfOtherLinkTypesAreCountedAndSaid)
{
	CaptureBytes mixed;
	mixed.Section().Interface(105).Interface(1).Interface(147);
	mixed.Enhanced(0, 1, Beacon(1));
	mixed.Enhanced(1, 2, Bytes(60, 0xee));
	mixed.Enhanced(1, 3, Bytes(60, 0xee));
	mixed.Enhanced(2, 4, Bytes(20, 0x45));
	std::string path = TemporaryDirectory() + "/mixed.pcapng";
	ASSERT_TRUE(mixed.WriteTo(path));

	Launch(Radio());
	ImportHeldByAlert(path);
	Answer("Import",
		"2 frames of link type 1 (Ethernet) were left out: the window lists "
		"802.11 frames only.\n\n1 frame of link type 147 was left out: the "
		"window lists 802.11 frames only.",
		"Ok");
	Idle();
	EXPECT_EQ(CountRows(), 1);
	EXPECT_TRUE(IsEnabled(FILE_SAVE_AS));

	CaptureBytes ethernet;
	ethernet.PcapHeader(kMicroMagic, 1);
	ethernet.PcapRecord(kBase, 1, Bytes(60, 0xee));
	path = TemporaryDirectory() + "/ethernet.pcap";
	ASSERT_TRUE(ethernet.WriteTo(path));
	ImportHeldByAlert(path, "Don't save");
	Answer("Import",
		"1 frame of link type 1 (Ethernet) was left out: the window lists "
		"802.11 frames only.",
		"Ok");
	Idle();
	EXPECT_EQ(CountRows(), 0);
	EXPECT_EQ(Title(), "Raydrift [ethernet.pcap]");
	EXPECT_FALSE(IsEnabled(FILE_SAVE_AS));
	Quit({}, true);
}


// A file no reader takes, or one damaged past its header, is the open
// alert's, and leaves an empty list behind.
TEST_F(ImportTest, AnUnreadableFileShowsTheOpenAlert)
{
	struct Case {
		const char* what;
		std::string bytes;
	} cases[] = {
		{"not a capture", std::string(200, 'x')},
		{"damaged record",
			[] {
				CaptureBytes in;
				in.PcapHeader(kMicroMagic, 127);
				in.PcapRecord(kBase, 1, WithRadiotap(Beacon(1)));
				// A radiotap header longer than its record.
				in.PcapRecord(kBase, 2, Bytes{0, 0, 200, 0, 0, 0, 0, 0, 1, 2});
				return std::string(in.fBytes.begin(), in.fBytes.end());
			}()},
	};
	Launch(Radio());
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::string path = TemporaryDirectory() + "/bad";
		{
			CaptureBytes in;
			in.fBytes.assign(c.bytes.begin(), c.bytes.end());
			ASSERT_TRUE(in.WriteTo(path));
		}
		ImportHeldByAlert(path);
		Answer("Stop", "Unable to open file", "Ok");
		Idle();
		EXPECT_EQ(CountRows(), 0);
		EXPECT_EQ(Title(), "Raydrift");
		EXPECT_FALSE(IsEnabled(FILE_SAVE_AS));
	}
	Quit({}, true);
}


// Raydrift FILE imports: another tool's radiotap pcapng is listed, and a
// capture of other link types says so and leaves the program running.
TEST_F(ImportTest, AFileNamedOnTheCommandLineIsImported)
{
	std::string path = TemporaryDirectory() + "/air.pcapng";
	ASSERT_TRUE(kFormats[5].make().WriteTo(path));
	std::string said = LaunchWith(Radio(), {path});
	EXPECT_EQ(said, "");
	fWindow = WaitForWindow("Raydrift [air.pcapng]", kWait);
	ASSERT_NE(fWindow, nullptr);
	Idle();
	EXPECT_EQ(CountRows(), 2);
	EXPECT_TRUE(IsEnabled(FILE_SAVE_AS));
	Quit({"Don't save"}, true);
	TearDown();

	CaptureBytes ethernet;
	ethernet.PcapHeader(kMicroMagic, 1);
	ethernet.PcapRecord(kBase, 1, Bytes(60, 0xee));
	path = TemporaryDirectory() + "/ethernet.pcap";
	ASSERT_TRUE(ethernet.WriteTo(path));
	said = LaunchWith(Radio(), {path});
	EXPECT_EQ(said, "");
	Answer("Import",
		"1 frame of link type 1 (Ethernet) was left out: the window lists "
		"802.11 frames only.",
		"Ok");
	fWindow = WaitForWindow("Raydrift [ethernet.pcap]", kWait);
	ASSERT_NE(fWindow, nullptr);
	Idle();
	EXPECT_EQ(CountRows(), 0);
	EXPECT_TRUE(IsEnabled(FILE_OPEN));
	Quit({}, true);
}
