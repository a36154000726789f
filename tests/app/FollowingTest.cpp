// Following the newest frame during a live capture: what holds it, what
// resumes it, switching it from the View menu, and a list sorted so new
// rows do not land last.

#include "tests/app/WatchFixture.h"

#include "app/AppMessages.h"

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


class FollowingTest : public WatchTest {
protected:
	void StartCapture(bool scrollInView)
	{
		WatchTest::StartCapture(scrollInView, Beacons(1, kFirstFrames));
		ASSERT_EQ(CountRows(), kFirstFrames);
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
