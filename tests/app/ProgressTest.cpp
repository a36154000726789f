// The progress window of a long open or save: shown while the main window
// works, cancelled through its button, never shown for short work.

#include "tests/app/AppFixture.h"

#include "app/AppMessages.h"
#include "app/Application.h"
#include "app/FileProgress.h"
#include "capture/Capture.h"
#include "capture/Packet.h"

#include <AppDefs.h>
#include <Button.h>
#include <Entry.h>
#include <InterfaceTesting.h>
#include <Messenger.h>
#include <StatusBar.h>
#include <WaitTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

using namespace InterfaceTesting;

namespace {

const bigtime_t kWait = 10000000;


// Stands in the work's way: every report is counted, and the one numbered
// holdAt (1 the first) waits until the test releases it. The state is
// shared with the hook, which may outlive a test that failed early.
class WorkGate {
public:
	WorkGate(bigtime_t delay, int holdAt) :
		fState(std::make_shared<State>())
	{
		fState->holdAt = holdAt;
		std::shared_ptr<State> state = fState;
		FileProgress::SetTestHook(delay,
			[state](bool shown) { state->Reported(shown); });
	}

	~WorkGate()
	{
		Release();
		FileProgress::ClearTestHook();
	}

	bool WaitHeld()
	{
		std::unique_lock<std::mutex> lock(fState->lock);
		return fState->changed.wait_for(lock, std::chrono::microseconds(kWait),
			[this] { return fState->held; });
	}

	void Release()
	{
		std::lock_guard<std::mutex> lock(fState->lock);
		fState->released = true;
		fState->changed.notify_all();
	}

	int Reports()
	{
		std::lock_guard<std::mutex> lock(fState->lock);
		return fState->reports;
	}

	bool AnyShown()
	{
		std::lock_guard<std::mutex> lock(fState->lock);
		return fState->anyShown;
	}

private:
	struct State {
		std::mutex lock;
		std::condition_variable changed;
		int holdAt = 0;
		int reports = 0;
		bool anyShown = false;
		bool held = false;
		bool released = false;

		void Reported(bool shown)
		{
			std::unique_lock<std::mutex> guard(lock);
			reports++;
			anyShown = anyShown || shown;
			if (reports != holdAt)
				return;
			held = true;
			changed.notify_all();
			changed.wait(guard, [this] { return released; });
		}
	};

	std::shared_ptr<State> fState;
};


// A capture file of count beacons, written by the capture store itself.
void
WriteCapture(const std::string& path, int count)
{
	::Capture capture(NULL);
	for (int i = 0; i < count; i++) {
		std::vector<uint8> frame = BeaconFrame(static_cast<uint8>(i + 1));
		capture.AddPacket(
			new BPacket(frame.data(), frame.size(), 100000000LL + i * 1000));
	}
	ASSERT_TRUE(capture.SavePackets(path.c_str()));
}


std::string
ReadFile(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file),
		std::istreambuf_iterator<char>());
}


std::vector<std::string>
Names(const std::string& directory)
{
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(directory))
		names.push_back(entry.path().filename());
	std::sort(names.begin(), names.end());
	return names;
}


std::shared_ptr<ScriptedDriver>
Radio()
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(3, 5));
	return radio;
}

}


class ProgressTest : public AppTest {
protected:
	// Writes a capture of three frames at path and opens it through the
	// panel; returns its progress window once the work is held at the
	// gate, NULL when it was not.
	// With import, through File ▸ Import… instead.
	BWindow* OpenHeld(const std::string& path, WorkGate* gate,
		bool import = false)
	{
		WriteCapture(path, 3);
		BWindow* panel = import ? PanelFor("Import\xE2\x80\xA6", path, NULL)
								: OpenPanelFor(path);
		// Not waited for: the main window is held at work.
		if (panel == NULL
			|| PressButton(panel, import ? "Import" : "Open") != B_OK)
			return NULL;
		std::string title = (import ? "Importing " : "Opening ")
			+ std::filesystem::path(path).filename().string();
		BWindow* progress = WaitForWindow(title.c_str(), kWait);
		EXPECT_TRUE(gate->WaitHeld());
		return progress;
	}

	// What the save panel sends for path in the test's directory.
	void RequestSave(const std::string& name)
	{
		BEntry directory(TemporaryDirectory().c_str());
		entry_ref ref;
		ASSERT_EQ(directory.GetRef(&ref), B_OK);
		BMessage* save = new BMessage(B_SAVE_REQUESTED);
		save->AddRef("directory", &ref);
		save->AddString("name", name.c_str());
		ASSERT_EQ(fWindow->PostMessage(save), B_OK);
	}

	// The bar's value as a fraction of its maximum, once the progress
	// window has handled what was posted to it.
	float BarFraction(BWindow* progress)
	{
		EXPECT_EQ(WaitForIdle(progress, kWait), B_OK);
		BStatusBar* bar = dynamic_cast<BStatusBar*>(
			FindView(progress, "progress"));
		EXPECT_NE(bar, nullptr);
		if (bar == NULL || !progress->Lock())
			return -1;
		float fraction = bar->CurrentValue() / bar->MaxValue();
		progress->Unlock();
		return fraction;
	}

	// Cancel in the progress window, then the held work goes on and the
	// window goes with it.
	void CancelHeldWork(BWindow* progress, WorkGate* gate)
	{
		ASSERT_EQ(PressButton(progress, "Cancel"), B_OK);
		ASSERT_EQ(WaitForIdle(progress, kWait), B_OK);
		BButton* cancel = FindButton(progress, "Cancel");
		ASSERT_NE(cancel, nullptr);
		ASSERT_TRUE(progress->Lock());
		EXPECT_FALSE(cancel->IsEnabled()) << "the press shows no effect";
		progress->Unlock();
		gate->Release();
		ASSERT_EQ(WaitForWindowToQuit(progress, kWait), B_OK);
		Idle();
	}
};


struct CancelledOpen {
	const char* name;
	// The report the work is held at: 1 while reading, 2 while building
	// rows (a file this small is reported once in each).
	int holdAt;
	float barAtLeast;
	float barAtMost;
	// Through File ▸ Import…, which shows the same window.
	bool import;
};


void
PrintTo(const CancelledOpen& c, std::ostream* stream)
{
	*stream << c.name;
}


class CancelledOpenTest : public ProgressTest,
						  public ::testing::WithParamInterface<CancelledOpen> {
};


// Cancel ends the open as a failed one does, without its alert: an empty
// list, the plain title, and a new capture holding none of the file.
TEST_P(CancelledOpenTest, EndsAsAFailedOpenWithoutTheAlert)
{
	Launch(Radio());
	std::string path = TemporaryDirectory() + "/three.pcap";

	{
		WorkGate gate(0, GetParam().holdAt);
		BWindow* progress = OpenHeld(path, &gate, GetParam().import);
		ASSERT_NE(progress, nullptr);
		float bar = BarFraction(progress);
		EXPECT_GE(bar, GetParam().barAtLeast);
		EXPECT_LE(bar, GetParam().barAtMost);
		CancelHeldWork(progress, &gate);
	}

	EXPECT_EQ(OtherWindow(), nullptr);
	EXPECT_EQ(Title(), "Raydrift");
	EXPECT_EQ(CountRows(), 0);
	EXPECT_TRUE(IsEnabled(FILE_OPEN));
	EXPECT_TRUE(IsEnabled(CAPTURE_START));
	EXPECT_FALSE(IsEnabled(FILE_SAVE_AS));

	// What the window holds now saves as a capture without frames.
	RequestSave("after.pcap");
	Idle();
	EXPECT_EQ(ReadFile(TemporaryDirectory() + "/after.pcap").size(), 24u);

	// Nothing of the cancelled open stays in the way of the next one.
	OpenFile(path);
	EXPECT_EQ(Title(), "Raydrift [three.pcap]");
	EXPECT_EQ(CountRows(), 3);
	Quit({}, true);
}


INSTANTIATE_TEST_SUITE_P(Progress, CancelledOpenTest,
	::testing::Values(CancelledOpen{"WhileReading", 1, 0.0f, 0.5f, false},
		CancelledOpen{"WhileBuildingRows", 2, 0.5f, 0.99f, false},
		CancelledOpen{"ImportWhileReading", 1, 0.0f, 0.5f, true},
		CancelledOpen{"ImportWhileBuildingRows", 2, 0.5f, 0.99f, true}),
	[](const ::testing::TestParamInfo<CancelledOpen>& info) {
		return info.param.name;
	});


// Cancel leaves the file that was there as it was, with nothing beside it,
// and the capture still unsaved.
TEST_F(ProgressTest, CancelledSaveKeepsThePreviousFile)
{
	Launch(Radio());
	Capture();
	std::string path = TemporaryDirectory() + "/old.pcap";
	WriteCapture(path, 2);
	std::string before = ReadFile(path);
	ASSERT_FALSE(before.empty());

	{
		WorkGate gate(0, 1);
		RequestSave("old.pcap");
		BWindow* progress = WaitForWindow("Saving old.pcap", kWait);
		ASSERT_NE(progress, nullptr);
		ASSERT_TRUE(gate.WaitHeld());
		EXPECT_LT(BarFraction(progress), 0.5f);
		CancelHeldWork(progress, &gate);
	}

	EXPECT_EQ(OtherWindow(), nullptr);
	EXPECT_EQ(ReadFile(path), before);
	EXPECT_EQ(Names(TemporaryDirectory()),
		std::vector<std::string>{"old.pcap"});
	EXPECT_EQ(Title(), "Raydrift [Untitled 1]");
	EXPECT_TRUE(IsEnabled(FILE_SAVE_AS));
	Quit({"Don't save"}, true);
}


// Quitting closes the progress window before the main window, which waits
// for its work: the work stops at its next report rather than running on.
TEST_F(ProgressTest, QuittingStopsTheWork)
{
	Launch(Radio());
	WorkGate gate(0, 1);
	BWindow* progress = OpenHeld(TemporaryDirectory() + "/three.pcap", &gate);
	ASSERT_NE(progress, nullptr);

	// Taken while the window surely lives: the quit deletes it.
	BMessenger progressWindow(progress);
	status_t stopped = B_ERROR;
	std::thread quitter(
		[&] { stopped = StopApplication(fApplication, kWait); });
	EXPECT_TRUE(
		WaitTesting::WaitUntil([&] { return !progressWindow.IsValid(); },
			kWait))
		<< "the progress window stays after the quit";
	gate.Release();
	quitter.join();
	fRunning = false;
	fWindow = NULL;
	EXPECT_EQ(stopped, B_OK);
	EXPECT_EQ(gate.Reports(), 1);
}


// Work shorter than the delay reports its progress but shows no window.
TEST_F(ProgressTest, SmallFilesShowNoWindow)
{
	Launch(Radio());
	Capture();
	WorkGate gate(FileProgress::kShowDelay, 0);
	std::string path = TemporaryDirectory() + "/small.pcap";
	SaveAs(path);
	EXPECT_EQ(Title(), "Raydrift [small.pcap]");
	int saveReports = gate.Reports();
	EXPECT_GT(saveReports, 0);

	OpenFile(path);
	EXPECT_EQ(Title(), "Raydrift [small.pcap]");
	EXPECT_EQ(CountRows(), 5);
	EXPECT_GT(gate.Reports(), saveReports);
	EXPECT_FALSE(gate.AnyShown());
}
