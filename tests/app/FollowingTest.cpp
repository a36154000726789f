// Following the newest frame during a live capture: what holds it, what
// resumes it, switching it from the View menu, and a list sorted so new
// rows do not land last.

#include "tests/app/AppFixture.h"

#include "app/AppMessages.h"
#include "app/StatusView.h"

#include <ColumnListView.h>
#include <IntegerField.h>
#include <InterfaceTesting.h>
#include <MenuItem.h>
#include <Message.h>
#include <Row.h>
#include <TypeConstants.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace InterfaceTesting;

namespace {

const int kFirstFrames = 100;

}


class FollowingTest : public AppTest {
protected:
	// A capture of kFirstFrames beacons, with "Scroll in view" as given,
	// and the status bar shown.
	void StartCapture(bool scrollInView)
	{
		UseManualTimerClock();
		auto radio = std::make_shared<ScriptedDriver>("rt25xx");
		radio->AddDevice("rt0", Beacons(1, kFirstFrames));
		Launch(radio);
		BWindow* dialog = OpenStartDialog();
		ASSERT_NE(dialog, nullptr);
		if (scrollInView) {
			BView* box = FindView(dialog, "scroll");
			ASSERT_NE(box, nullptr);
			ASSERT_EQ(ClickView(box, BPoint(6, 6)), B_OK);
			ASSERT_EQ(WaitForIdle(dialog, 5000000), B_OK);
		}
		StartAndDrain(dialog);
		ASSERT_EQ(CountRows(), kFirstFrames);
		Choose("View", "Status bar");
		Idle();
	}

	// Frames as the device reader posts them.
	void Arrive(int count)
	{
		for (int i = 0; i < count; i++) {
			std::vector<uint8> frame = BeaconFrame(2,
				static_cast<uint16>(fSequence++));
			BMessage* message = new BMessage(CAPTURE_PACKET);
			message->AddData("packet", B_RAW_TYPE, frame.data(),
				frame.size());
			ASSERT_EQ(fWindow->PostMessage(message), B_OK);
		}
		Idle();
	}

	// The row with the highest frame number is shown in full.
	bool NewestInView()
	{
		bool inView = false;
		if (fWindow->Lock()) {
			BColumnListView* list = List();
			int32 count = list->CountRows();
			for (int32 i = 0; i < count; i++) {
				BRow* row = list->RowAt(i);
				BIntegerField* field = dynamic_cast<BIntegerField*>(
					row->GetField(0));
				if (field != NULL && field->Value() == count) {
					inView = list->IsInView(row);
					break;
				}
			}
			fWindow->Unlock();
		}
		return inView;
	}

	// After the next pulse of the status bar.
	std::string Status()
	{
		AdvanceTimerClock(250000);
		Idle();
		StatusView* view = dynamic_cast<StatusView*>(
			FindView(fWindow, "status"));
		if (view == NULL || !fWindow->Lock())
			return "<no status bar>";
		std::string text = view->Text();
		fWindow->Unlock();
		return text;
	}

	bool Paused()
	{
		return Status().find("Following paused") != std::string::npos;
	}

	// In the window's coordinates.
	BRect ListFrame()
	{
		fWindow->Lock();
		BRect frame = List()->Frame();
		fWindow->Unlock();
		return frame;
	}

	float RowsTop()
	{
		fWindow->Lock();
		BColumnListView* list = List();
		float y = 0;
		while (y < 100 && list->RowAt(BPoint(5, y)) == NULL)
			y++;
		fWindow->Unlock();
		return ListFrame().top + y;
	}

	BPoint InRows()
	{
		BRect frame = ListFrame();
		return BPoint(frame.left + 60, (frame.top + frame.bottom) / 2);
	}

	float BarX()
	{
		return ListFrame().right - 7;
	}

	void ChooseFollow()
	{
		Choose("View", "Follow newest frame");
		Idle();
	}

	bool FollowMarked()
	{
		fWindow->Lock();
		BMenuItem* item = Item(VIEW_FOLLOW);
		bool marked = item != NULL && item->IsMarked();
		fWindow->Unlock();
		return marked;
	}

	int fSequence = 1000;
};


TEST_F(FollowingTest, EachUserActionPausesAndEndOrTheLastRowResumes)
{
	StartCapture(true);
	ASSERT_TRUE(FollowMarked());
	ASSERT_TRUE(NewestInView());
	Arrive(5);
	ASSERT_TRUE(NewestInView());
	ASSERT_FALSE(Paused()) << Status();

	struct Case {
		const char* name;
		std::function<void()> pause;
		bool byEnd;
	} cases[] = {
		{"wheel up", [&] { Wheel(fWindow, InRows(), 0, -1); }, true},
		{"up arrow of the bar",
			[&] { Click(fWindow, BPoint(BarX(), RowsTop() + 5)); }, false},
		{"track above the thumb",
			[&] { Click(fWindow, BPoint(BarX(), RowsTop() + 30)); }, true},
		{"thumb dragged up",
			[&] {
				// At the end the thumb sits just above the down arrow.
				float bottom = ListFrame().bottom - 14 - 14 - 4;
				MouseDown(fWindow, BPoint(BarX(), bottom));
				MouseMove(fWindow, BPoint(BarX(), RowsTop()));
				MouseUp(fWindow, BPoint(BarX(), RowsTop()));
			},
			false},
		{"a row clicked", [&] { Click(fWindow, InRows()); }, true},
		{"Up key", [&] { PressKey(fWindow, B_UP_ARROW); }, false},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		test.pause();
		Idle();
		EXPECT_TRUE(Paused()) << Status();
		Arrive(5);
		EXPECT_FALSE(NewestInView()) << "the list held still";
		EXPECT_TRUE(Paused()) << Status();

		if (test.byEnd) {
			PressKey(fWindow, B_END);
		} else {
			// Scrolled back down to the last row.
			Wheel(fWindow, InRows(), 0, 1000);
		}
		Idle();
		EXPECT_TRUE(NewestInView());
		EXPECT_FALSE(Paused()) << Status();
		Arrive(5);
		EXPECT_TRUE(NewestInView()) << "following again";
	}
}


TEST_F(FollowingTest, ScrollingThatKeepsTheNewestInViewDoesNotPause)
{
	StartCapture(true);
	// Already at the end: neither the wheel down nor a sideways scroll
	// takes the newest frame out of view.
	Wheel(fWindow, InRows(), 0, 3);
	PressKey(fWindow, B_RIGHT_ARROW);
	Idle();
	EXPECT_FALSE(Paused()) << Status();
	Arrive(5);
	EXPECT_TRUE(NewestInView());
}


TEST_F(FollowingTest, SwitchedOnDuringACaptureStartedWithoutIt)
{
	StartCapture(false);
	EXPECT_FALSE(FollowMarked());
	Arrive(5);
	EXPECT_FALSE(NewestInView());

	ChooseFollow();
	EXPECT_TRUE(FollowMarked());
	EXPECT_TRUE(NewestInView()) << "switching it on goes to the newest";
	Arrive(5);
	EXPECT_TRUE(NewestInView());

	ChooseFollow();
	EXPECT_FALSE(FollowMarked());
	Wheel(fWindow, InRows(), 0, -5);
	Idle();
	EXPECT_FALSE(Paused()) << "nothing to pause while not following";
	Arrive(5);
	EXPECT_FALSE(NewestInView());

}


TEST_F(FollowingTest, SwitchingOnAgainEndsAPause)
{
	StartCapture(true);
	Wheel(fWindow, InRows(), 0, -2);
	Idle();
	ASSERT_TRUE(Paused());
	ChooseFollow();
	ChooseFollow();
	EXPECT_FALSE(Paused()) << Status();
	EXPECT_TRUE(NewestInView());
}


TEST_F(FollowingTest, NewestFirstSortFollowsToTheTopAndPausesGoingDown)
{
	StartCapture(true);
	// A second click on "Frame" sorts it descending: new rows land first.
	float header = (ListFrame().top + RowsTop()) / 2;
	Click(fWindow, BPoint(ListFrame().left + 20, header));
	Idle();
	ASSERT_EQ(FrameNumber(0), kFirstFrames);

	// Rows of the end were in view; the newest is now at the top.
	Arrive(3);
	EXPECT_TRUE(NewestInView());
	EXPECT_EQ(FrameNumber(0), kFirstFrames + 3);

	Wheel(fWindow, InRows(), 0, 5);
	Idle();
	EXPECT_TRUE(Paused()) << Status();
	Arrive(3);
	EXPECT_FALSE(NewestInView());
	Wheel(fWindow, InRows(), 0, -1000);
	Idle();
	EXPECT_FALSE(Paused()) << Status();
	Arrive(3);
	EXPECT_TRUE(NewestInView());
}
