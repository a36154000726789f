// File ▸ Import… of the captures scapy, text2pcap, editcap and mergecap
// write: the window lists the frames raydrift-cli convert writes for each,
// and Save as… writes exactly those.

#include "tests/app/AppFixture.h"
#include "tests/capture/file/CaptureTools.h"
#include "tests/cli/CliRun.h"

#include "app/AppMessages.h"

#include <InterfaceTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

using namespace InterfaceTesting;

namespace {

const bigtime_t kWait = 10000000;

// Every capture the tools write: both byte orders and resolutions,
// radiotap of several shapes, prism, pcapng from three writers, several
// sections, other link types beside 802.11 and alone.
const char* const kFiles[] = {
	"scapy-105.pcap",
	"text2pcap-105.pcap",
	"scapy-swapped.pcap",
	"scapy-nano.pcap",
	"scapy-ethernet.pcap",
	"text2pcap-ethernet.pcap",
	"scapy-radiotap.pcap",
	"scapy-radiotap-be.pcap",
	"scapy-radiotap.pcapng",
	"scapy-prism.pcap",
	"text2pcap-radiotap.pcapng",
	"editcap-nsec.pcap",
	"editcap-radiotap.pcapng",
	"mergecap-mixed.pcapng",
	"crafted-sections.pcapng",
};


std::shared_ptr<ScriptedDriver>
Radio()
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(3, 1));
	return radio;
}

}


class ImportInteropTest : public AppTest {};


TEST_F(ImportInteropTest, OtherToolsFilesListTheFramesConvertWrites)
{
	std::string missing = CaptureTools::Missing();
	if (!missing.empty())
		GTEST_SKIP() << "needs " << missing
					 << " (scripts/install-deps.sh installs them)";
	std::string folder = TemporaryDirectory();
	std::string written;
	ASSERT_TRUE(CaptureTools::Run("write", folder, &written, true)) << written;

	Launch(Radio());
	for (const char* name : kFiles) {
		SCOPED_TRACE(name);
		std::string path = folder + "/" + name;
		std::string converted = path + ".converted";
		CliResult result = RunTool({"convert", path, "-w", converted});
		ASSERT_EQ(result.status, 0) << result.err;
		std::vector<LoadedFrame> expected;
		ASSERT_TRUE(LoadFrames(converted, &expected));
		// Frames convert skips are the ones the import's alert tells of.
		bool skipped = result.err.find(" skipped:") != std::string::npos;

		BWindow* panel = PanelFor("Import\xE2\x80\xA6", path, NULL);
		ASSERT_NE(panel, nullptr);
		if (skipped) {
			// The alert holds the window until it is answered.
			ASSERT_EQ(PressButton(panel, "Import"), B_OK);
			BWindow* alert = WaitForWindow("Import", kWait);
			ASSERT_NE(alert, nullptr) << "frames were left out unsaid";
			PressAndWaitGone(alert, "Ok");
			Idle();
		} else
			PressPanelButton(panel, "Import");
		EXPECT_EQ(OtherWindow(), nullptr);
		EXPECT_EQ(Title(), std::string("Raydrift [") + name + "]");
		ASSERT_EQ(CountRows(), static_cast<int32>(expected.size()));
		if (expected.empty())
			continue;

		std::string saved = path + ".saved";
		SaveAs(saved);
		std::vector<LoadedFrame> frames;
		ASSERT_TRUE(LoadFrames(saved, &frames));
		EXPECT_EQ(frames, expected);
	}
	Quit({}, true);
}
