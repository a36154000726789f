// The status bar: off at first, the room it takes from the list, and what
// it counts against a scripted driver, a full queue and the clock of its
// pulses.

#include "tests/app/WatchFixture.h"

#include "app/AppMessages.h"
#include "app/StatusView.h"
#include "capture/CaptureMessages.h"

#include <ColumnListView.h>
#include <InterfaceTesting.h>
#include <MenuItem.h>
#include <MessageFilter.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

using namespace InterfaceTesting;

namespace {

const bigtime_t kWait = 10000000;


bool
Says(const std::string& status, const std::string& part)
{
	return status.find(part) != std::string::npos;
}


// Holds the window's thread on the first frame until released, as a long
// sort or redraw would, so the reader fills its queue.
class FirstFrameHold : public BMessageFilter {
public:
	FirstFrameHold() :
		BMessageFilter(CAPTURE_PACKET)
	{
	}

	filter_result Filter(BMessage*, BHandler**) override
	{
		std::unique_lock<std::mutex> lock(fLock);
		fReleased.wait(lock, [this] { return fOpen; });
		return B_DISPATCH_MESSAGE;
	}

	void Release()
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fOpen = true;
		}
		fReleased.notify_all();
	}

private:
	std::mutex fLock;
	std::condition_variable fReleased;
	bool fOpen = false;
};

}


class StatusBarTest : public WatchTest {};


TEST_F(StatusBarTest, OffAtFirstAndTheListGivesItsRoom)
{
	StartCapture(false, Beacons(1, 10));
	Choose("View", "Status bar");
	Idle();
	BView* status = FindView(fWindow, "status");
	ASSERT_NE(status, nullptr);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_TRUE(status->IsHidden()) << "off until asked for";
	EXPECT_FALSE(Item(VIEW_STATUS_BAR)->IsMarked());
	BRect full = List()->Frame();
	EXPECT_EQ(full.bottom, fWindow->Bounds().bottom);
	fWindow->Unlock();

	Choose("View", "Status bar");
	Idle();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_FALSE(status->IsHidden());
	EXPECT_TRUE(Item(VIEW_STATUS_BAR)->IsMarked());
	EXPECT_EQ(List()->Frame().bottom + 1, status->Frame().top);
	EXPECT_EQ(status->Frame().bottom, fWindow->Bounds().bottom);
	EXPECT_EQ(List()->Frame().top, full.top);
	fWindow->Unlock();

	Choose("View", "Status bar");
	Idle();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(List()->Frame(), full) << "hiding it gives the room back";
	fWindow->Unlock();
}


TEST_F(StatusBarTest, SaysTheDeviceAndWhatItsDriverDropped)
{
	struct Case {
		const char* name;
		DeviceScript script;
		const char* says;
	} cases[] = {
		{"a count", Beacons(1, 12).Dropped(42), "driver dropped 42"},
		{"no count", Beacons(1, 12).FailDroppedRequest(),
			"driver keeps no drop count"},
	};
	for (Case& test : cases) {
		SCOPED_TRACE(test.name);
		StartCapture(false, test.script);
		std::string status = Status();
		EXPECT_TRUE(Says(status, "rt25xx/rt0 \xC2\xB7 capturing")) << status;
		EXPECT_TRUE(Says(status, " 12 frames")) << status;
		EXPECT_TRUE(Says(status, test.says)) << status;
		EXPECT_FALSE(Says(status, "shown")) << "no filter, no shown count";

		// What the driver said at Stop stays.
		Stop();
		status = Status();
		EXPECT_FALSE(Says(status, "capturing")) << status;
		EXPECT_TRUE(Says(status, test.says)) << status;
		TearDown();
	}
}


TEST_F(StatusBarTest, CountsWhatTheFullQueueRefused)
{
	// More frames than the window's queue holds while its thread is held.
	const int kFrames = B_LOOPER_PORT_DEFAULT_CAPACITY + 500;
	UseManualTimerClock();
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("rt0", Beacons(1, kFrames));
	Launch(radio);
	Choose("View", "Status bar");
	Idle();
	FirstFrameHold* hold = new FirstFrameHold;
	ASSERT_TRUE(fWindow->Lock());
	fWindow->AddCommonFilter(hold);
	fWindow->Unlock();

	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	PressAndWaitGone(dialog, "Start");
	ASSERT_TRUE(fRadio->WaitForBlockedReads(1, kWait));
	hold->Release();
	Idle();

	int32 listed = CountRows();
	int refused = kFrames - listed;
	ASSERT_GT(refused, 0);
	std::string status = Status();
	EXPECT_TRUE(Says(status, " " + std::to_string(listed) + " frames"))
		<< status;
	EXPECT_TRUE(Says(status, "queue refused " + std::to_string(refused)))
		<< status;
	ASSERT_TRUE(fWindow->Lock());
	fWindow->RemoveCommonFilter(hold);
	fWindow->Unlock();
	delete hold;
}


TEST_F(StatusBarTest, RateIsOverTheLastSecondAndNotRedrawnPerFrame)
{
	StartCapture(false, Beacons(1, 3));
	std::string before = Status();
	// Frames between pulses leave the text as it was.
	Arrive(7);
	StatusView* view = dynamic_cast<StatusView*>(FindView(fWindow, "status"));
	ASSERT_NE(view, nullptr);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(std::string(view->Text()), before);
	fWindow->Unlock();

	// 10 frames every quarter second.
	std::string status;
	for (int pulse = 0; pulse < 6; pulse++) {
		Arrive(10);
		status = Status();
	}
	EXPECT_TRUE(Says(status, " 40 frames/s")) << status;
	// A second without frames.
	for (int pulse = 0; pulse < 4; pulse++)
		status = Status();
	EXPECT_TRUE(Says(status, " 0 frames/s")) << status;
}
