#include "tests/platform/listview/ListWindow.h"

#include <InterfaceDefs.h>
#include <Looper.h>
#include <LooperTesting.h>

#include <cmath>

using namespace InterfaceTesting;

namespace {

const float kRowHeight = 16;


float
RowY(float top, int32 index)
{
	return top + index * kRowHeight + kRowHeight / 2;
}

}


TEST_F(ListWindowTest, ClicksAndKeysSelectAndEveryChangeSendsTheMessage)
{
	Open(100);
	float top = RowsTop();
	int32 page = static_cast<int32>((RowsBottom() - top + 1) / kRowHeight);

	ASSERT_EQ(Click(fWindow, BPoint(50, RowY(top, 2))), B_OK);
	EXPECT_EQ(SelectedIndex(), 2);
	EXPECT_EQ(Selections(), 1);
	// The selected row again is no change.
	Click(fWindow, BPoint(300, RowY(top, 2)));
	EXPECT_EQ(Selections(), 1);
	Click(fWindow, BPoint(50, RowY(top, 5)));
	EXPECT_EQ(SelectedIndex(), 5);
	EXPECT_EQ(Selections(), 2);

	struct {
		int32 key;
		int32 expected;
	} keys[] = {
		{B_DOWN_ARROW, 6},
		{B_UP_ARROW, 5},
		{B_END, 99},
		{B_PAGE_UP, 99 - page},
		{B_HOME, 0},
		{B_PAGE_DOWN, page},
		{B_UP_ARROW, page - 1},
		{B_END, 99},
	};
	int32 selections = 2;
	for (const auto& step : keys) {
		SCOPED_TRACE(step.key);
		ASSERT_EQ(PressKey(fWindow, step.key), B_OK);
		EXPECT_EQ(SelectedIndex(), step.expected);
		EXPECT_EQ(Selections(), ++selections);
		EXPECT_LE(FirstVisible(), step.expected);
		EXPECT_GE(LastVisible(), step.expected);
	}

	// At the end, further moves down change nothing and send nothing.
	PressKey(fWindow, B_DOWN_ARROW);
	PressKey(fWindow, B_PAGE_DOWN);
	EXPECT_EQ(SelectedIndex(), 99);
	EXPECT_EQ(Selections(), selections);
}


TEST_F(ListWindowTest, EnterAndDoubleClickSendTheInvocationWithTheIndex)
{
	Open(10);
	float top = RowsTop();
	Click(fWindow, BPoint(50, RowY(top, 3)));
	PressKey(fWindow, B_ENTER);
	EXPECT_EQ(Invocations(), (std::vector<int32>{3}));

	Click(fWindow, BPoint(50, RowY(top, 7)), B_PRIMARY_MOUSE_BUTTON, 0, 2);
	EXPECT_EQ(Invocations(), (std::vector<int32>{3, 7}));
	EXPECT_EQ(SelectedIndex(), 7);

	// A double-click below the last row selects and invokes nothing.
	Click(fWindow, BPoint(50, RowsBottom() - 1), B_PRIMARY_MOUSE_BUTTON, 0, 2);
	EXPECT_EQ(Invocations().size(), 2u);
	EXPECT_EQ(SelectedIndex(), 7);
}


TEST_F(ListWindowTest, HeaderClicksSortAndShiftClickAddsAKey)
{
	Open(8);
	float y = HeaderY();
	auto ids = [this]() {
		Idle();
		fWindow->Lock();
		std::vector<int32> result = RowIds(fList);
		fWindow->Unlock();
		return result;
	};

	// "Frame" is the only key: a click reverses it, another restores it.
	Click(fWindow, BPoint(50, y));
	EXPECT_EQ(ids(), (std::vector<int32>{7, 6, 5, 4, 3, 2, 1, 0}));
	Click(fWindow, BPoint(50, y));
	EXPECT_EQ(ids(), (std::vector<int32>{0, 1, 2, 3, 4, 5, 6, 7}));

	// "Type" (ACK, Beacon, Data, Probe Req.) becomes the only key; equal
	// types keep the order they had.
	Click(fWindow, BPoint(500, y));
	EXPECT_EQ(ids(), (std::vector<int32>{2, 6, 0, 4, 1, 5, 3, 7}));

	// Shift adds "Frame" ascending, then reverses it.
	Click(fWindow, BPoint(50, y), B_PRIMARY_MOUSE_BUTTON, B_SHIFT_KEY);
	EXPECT_EQ(ids(), (std::vector<int32>{2, 6, 0, 4, 1, 5, 3, 7}));
	Click(fWindow, BPoint(50, y), B_PRIMARY_MOUSE_BUTTON, B_SHIFT_KEY);
	EXPECT_EQ(ids(), (std::vector<int32>{6, 2, 4, 0, 5, 1, 7, 3}));

	// Other buttons on a title neither sort nor reverse.
	for (uint32 buttons : {B_SECONDARY_MOUSE_BUTTON, B_TERTIARY_MOUSE_BUTTON}) {
		Click(fWindow, BPoint(50, y), buttons);
		Click(fWindow, BPoint(500, y), buttons);
		EXPECT_EQ(ids(), (std::vector<int32>{6, 2, 4, 0, 5, 1, 7, 3}));
	}

	// With sorting off a header click changes nothing.
	fWindow->Lock();
	fList->SetSortingEnabled(false);
	fWindow->Unlock();
	Click(fWindow, BPoint(50, y));
	EXPECT_EQ(ids(), (std::vector<int32>{6, 2, 4, 0, 5, 1, 7, 3}));
}


TEST_F(ListWindowTest, SelectionAndFocusFollowTheirRowThroughAReSort)
{
	Open(8);
	Click(fWindow, BPoint(50, RowY(RowsTop(), 2)));
	EXPECT_EQ(SelectedIndex(), 2);
	Click(fWindow, BPoint(50, HeaderY()));
	EXPECT_EQ(SelectedIndex(), 5);
	// A re-sort is no change of selection.
	EXPECT_EQ(Selections(), 1);
	PressKey(fWindow, B_DOWN_ARROW);
	EXPECT_EQ(SelectedIndex(), 6);
	PressKey(fWindow, B_ENTER);
	EXPECT_EQ(Invocations(), (std::vector<int32>{6}));
	fWindow->Lock();
	EXPECT_EQ(RowId(fList->CurrentSelection()), 1);
	EXPECT_EQ(fList->FocusRow(), fList->CurrentSelection());
	fWindow->Unlock();
}


TEST_F(ListWindowTest, DraggingAHeaderEdgeResizesTheColumnWithinItsBounds)
{
	Open(5);
	float y = HeaderY();
	auto width = [this](int32 column) {
		Idle();
		fWindow->Lock();
		float result = fList->ColumnAt(column)->Width();
		fWindow->Unlock();
		return result;
	};

	// "Time" spans 101 to 201 and cannot be resized.
	MouseDown(fWindow, BPoint(201, y));
	MouseMove(fWindow, BPoint(260, y));
	MouseUp(fWindow, BPoint(260, y));
	EXPECT_EQ(width(1), 100);

	// "Frame"'s right edge is at 100; 2 pixels off still grabs it.
	MouseDown(fWindow, BPoint(102, y));
	MouseMove(fWindow, BPoint(152, y));
	EXPECT_EQ(width(0), 150);
	MouseMove(fWindow, BPoint(-300, y));
	EXPECT_EQ(width(0), 100);
	MouseMove(fWindow, BPoint(5000, y));
	EXPECT_EQ(width(0), 1000);
	MouseUp(fWindow, BPoint(5000, y));
	MouseMove(fWindow, BPoint(200, y));
	EXPECT_EQ(width(0), 1000);

	// Pressing an edge is no header click: the order stays.
	fWindow->Lock();
	std::vector<int32> order = RowIds(fList);
	fWindow->Unlock();
	EXPECT_EQ(order, (std::vector<int32>{0, 1, 2, 3, 4}));
}


TEST_F(ListWindowTest, ScrollToShowsARowScrollingAsLittleAsNeeded)
{
	Open(1000);
	auto scrollTo = [this](int32 index) {
		fWindow->Lock();
		fList->ScrollTo(fList->RowAt(index));
		fWindow->Unlock();
	};

	scrollTo(999);
	EXPECT_EQ(LastVisible(), 999);
	EXPECT_GT(FirstVisible(), 950);
	scrollTo(500);
	EXPECT_EQ(FirstVisible(), 500);
	// Already in view: nothing moves.
	scrollTo(505);
	EXPECT_EQ(FirstVisible(), 500);
	scrollTo(0);
	EXPECT_EQ(FirstVisible(), 0);

	// Offsets past the ends stop there; ones that are no number are ignored.
	auto scrollToPoint = [this](BPoint point) {
		fWindow->Lock();
		fList->ScrollTo(point);
		fWindow->Unlock();
	};
	scrollToPoint(BPoint(0, 1e12));
	EXPECT_EQ(LastVisible(), 999);
	scrollToPoint(BPoint(NAN, NAN));
	EXPECT_EQ(LastVisible(), 999);
	scrollToPoint(BPoint(-5, -1e12));
	EXPECT_EQ(FirstVisible(), 0);

	// Rows appended with scrolling keep the last one at the bottom.
	fWindow->Lock();
	for (int32 i = 0; i < 50; i++) {
		BRow* row = MakeRow({1000 + i, 1001 + i, "new", 20.0f});
		fList->AddRow(row, fList->CountRows());
		fList->ScrollTo(row);
	}
	fWindow->Unlock();
	EXPECT_EQ(LastVisible(), 1049);
}


TEST_F(ListWindowTest, RowsAddedTogetherGoToTheirPlacesAndCanBeScrolledTo)
{
	Open(5);
	// Newest first, with a hole: the list sorts them by "Frame" after the
	// five there, and its scroll bar reaches the last.
	std::vector<BRow*> rows;
	for (int32 id = 200; id >= 5; id--)
		rows.push_back(MakeRow({id, id + 1, "added", id * 0.0125f}));
	rows.insert(rows.begin() + 10, NULL);
	fWindow->Lock();
	fList->AddRows(rows.data(), static_cast<int32>(rows.size()));
	fList->ScrollTo(BPoint(0, 1e12));
	std::vector<int32> ids = RowIds(fList);
	fWindow->Unlock();
	std::vector<int32> expected(201);
	for (int32 id = 0; id < 201; id++)
		expected[id] = id;
	EXPECT_EQ(ids, expected);
	EXPECT_EQ(LastVisible(), 200);
}


TEST_F(ListWindowTest, WheelAndScrollBarsScroll)
{
	Open(1000);
	Wheel(fWindow, BPoint(200, 100), 0, 1);
	EXPECT_EQ(FirstVisible(), 3);
	Wheel(fWindow, BPoint(200, 100), 0, -5);
	EXPECT_EQ(FirstVisible(), 0);

	// The vertical bar: its down arrow, then the track below the thumb.
	float barX = fWindow->Bounds().right - 7;
	Click(fWindow, BPoint(barX, RowsBottom() - 7));
	EXPECT_EQ(FirstVisible(), 1);
	Click(fWindow, BPoint(barX, RowsBottom() - 30));
	EXPECT_GT(FirstVisible(), 15);

	// The thumb dragged far down shows the end.
	Wheel(fWindow, BPoint(200, 100), 0, -100);
	float thumbY = RowsTop() + 14 + 4;
	MouseDown(fWindow, BPoint(barX, thumbY));
	MouseMove(fWindow, BPoint(barX, RowsBottom() + 200));
	MouseUp(fWindow, BPoint(barX, RowsBottom() + 200));
	EXPECT_EQ(LastVisible(), 999);

	// The horizontal thumb dragged to the right end shows the last columns:
	// "Type" then lies at the left edge, and a click on its title sorts.
	float barY = fWindow->Bounds().bottom - 7;
	MouseDown(fWindow, BPoint(14 + 4, barY));
	MouseMove(fWindow, BPoint(1000, barY));
	MouseUp(fWindow, BPoint(1000, barY));
	Click(fWindow, BPoint(10, HeaderY()));
	Idle();
	fWindow->Lock();
	EXPECT_EQ(RowId(fList->RowAt(0)), 2);
	EXPECT_EQ(RowId(fList->RowAt(1)), 6);
	fWindow->Unlock();
}


TEST_F(ListWindowTest, ShiftTurnsTheWheelSideways)
{
	Open(8);
	// Ten notches are 480 pixels: sideways they bring "Type" (470 to 549)
	// under the left edge, where a title click then sorts by it.
	struct Case {
		uint32 modifiers;
		std::vector<int32> sortedByClick;
	} cases[] = {
		{0, {7, 6, 5, 4, 3, 2, 1, 0}},
		{B_SHIFT_KEY, {2, 6, 0, 4, 1, 5, 3, 7}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.modifiers);
		fWindow->Lock();
		fList->ScrollTo(BPoint(0, 0));
		fList->SetSortColumn(fList->ColumnAt(0), false, true);
		fWindow->Unlock();
		Wheel(fWindow, BPoint(200, 100), 0, 10, test.modifiers);
		Click(fWindow, BPoint(10, HeaderY()));
		Idle();
		fWindow->Lock();
		EXPECT_EQ(RowIds(fList), test.sortedByClick);
		fWindow->Unlock();
	}
}


TEST_F(ListWindowTest, AHeldArrowOrTrackRepeatsAfterADelayUntilReleased)
{
	UseManualTimerClock();
	Open(1000);
	float barX = fWindow->Bounds().right - 7;
	BPoint arrow(barX, RowsBottom() - 7);
	ASSERT_EQ(MouseDown(fWindow, arrow), B_OK);
	EXPECT_EQ(FirstVisible(), 1);
	struct Step {
		const char* what;
		bigtime_t advance;
		int32 first;
	} steps[] = {
		{"nothing before the delay", 299999, 1},
		{"a step once it has passed", 1, 2},
		{"then one each interval", 49999, 2},
		{"the second", 1, 3},
		{"ten more in half a second", 500000, 13},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.what);
		AdvanceTimerClock(step.advance);
		EXPECT_EQ(FirstVisible(), step.first);
	}

	// Off the arrow it waits; back on it, it goes on.
	MouseMove(fWindow, BPoint(200, 100));
	Idle();
	AdvanceTimerClock(200000);
	EXPECT_EQ(FirstVisible(), 13);
	MouseMove(fWindow, arrow);
	Idle();
	AdvanceTimerClock(50000);
	EXPECT_EQ(FirstVisible(), 14);

	// Released, it stops.
	MouseUp(fWindow, arrow);
	Idle();
	EXPECT_EQ(CountTimers(), 0);
	AdvanceTimerClock(1000000);
	EXPECT_EQ(FirstVisible(), 14);

	// The track pages until the thumb reaches the pointer, well short of
	// the end.
	BPoint track(barX, RowsTop() + (RowsBottom() - RowsTop()) / 3);
	ASSERT_EQ(MouseDown(fWindow, track), B_OK);
	int32 afterPress = FirstVisible();
	EXPECT_GT(afterPress, 14);
	AdvanceTimerClock(2000000);
	int32 stopped = FirstVisible();
	EXPECT_GT(stopped, afterPress);
	EXPECT_LT(LastVisible(), 999);
	AdvanceTimerClock(1000000);
	EXPECT_EQ(FirstVisible(), stopped);
	MouseUp(fWindow, track);
	Idle();
	EXPECT_EQ(CountTimers(), 0);
}


namespace {

class Recorder : public BLooper {
public:
	Recorder() :
		BLooper("recorder")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kSelected || message->what == kInvoked)
			fReceived.push_back(message->what);
		else
			BLooper::MessageReceived(message);
	}

	std::vector<uint32> fReceived;
};

}


TEST_F(ListWindowTest, ATargetOfItsOwnGetsTheMessagesInsteadOfTheWindow)
{
	Recorder* recorder = new Recorder;
	recorder->Run();
	fWindow->Lock();
	fList->SetTarget(recorder);
	fWindow->Unlock();
	Open(10);

	Click(fWindow, BPoint(50, RowY(RowsTop(), 1)), B_PRIMARY_MOUSE_BUTTON, 0,
		2);
	Idle();
	ASSERT_EQ(LooperTesting::WaitForLooper(recorder, 10000000), B_OK);
	recorder->Lock();
	EXPECT_EQ(recorder->fReceived, (std::vector<uint32>{kSelected, kInvoked}));
	recorder->Quit();
	EXPECT_EQ(Selections(), 0);
	EXPECT_TRUE(Invocations().empty());
}


namespace {

// Takes the mouse in its cells when asked to, and records what it gets.
class ClickableColumn : public BIntegerColumn {
public:
	ClickableColumn(bool takes) :
		BIntegerColumn("Click", 100, 100, 100),
		fTakes(takes),
		fDowns(0),
		fUps(0),
		fRow(NULL)
	{
		SetWantsEvents(true);
	}

	bool MouseDown(BColumnListView*, BRow* row, BField*, BRect, BPoint,
		uint32) override
	{
		fDowns++;
		fRow = row;
		return fTakes;
	}

	void MouseUp(BColumnListView*, BRow* row, BField*) override
	{
		if (row == fRow)
			fUps++;
	}

	bool fTakes;
	int32 fDowns;
	int32 fUps;
	BRow* fRow;
};

}


TEST_F(ListWindowTest, AColumnThatWantsEventsGetsTheMouseInItsCells)
{
	// Two such columns first: the one at 0 to 100 takes the click, the one
	// at 101 to 201 lets it through.
	ClickableColumn* taking = new ClickableColumn(true);
	ClickableColumn* passing = new ClickableColumn(false);
	fList->AddColumn(taking, 8);
	fList->AddColumn(passing, 9);
	fList->MoveColumn(taking, 0);
	fList->MoveColumn(passing, 1);
	Open(5);
	float top = RowsTop();

	Click(fWindow, BPoint(50, RowY(top, 3)));
	Idle();
	fWindow->Lock();
	EXPECT_EQ(taking->fDowns, 1);
	EXPECT_EQ(taking->fRow, fList->RowAt(3));
	EXPECT_EQ(taking->fUps, 1);
	EXPECT_EQ(fList->CurrentSelection(), nullptr);
	fWindow->Unlock();

	Click(fWindow, BPoint(150, RowY(top, 2)));
	Idle();
	fWindow->Lock();
	EXPECT_EQ(passing->fDowns, 1);
	EXPECT_EQ(passing->fUps, 0);
	EXPECT_EQ(fList->CurrentSelection(), fList->RowAt(2));
	fWindow->Unlock();
}


TEST_F(ListWindowTest, ScrollBarsFollowTheWindowsSize)
{
	Open(100);
	int32 tall = LastVisible();
	fWindow->Lock();
	fWindow->ResizeTo(399, 199);
	fWindow->Unlock();
	Idle();
	EXPECT_LT(LastVisible(), tall);

	// The bars moved with the edges: the down arrow is at the new corner.
	Click(fWindow, BPoint(399 - 7, RowsBottom() - 7));
	EXPECT_EQ(FirstVisible(), 1);
	// Seven steps of the right arrow scroll 112 pixels: "Time" (101 to
	// 201) lies under 50 and its click sorts by time, which keeps the order.
	float barY = fWindow->Bounds().bottom - 7;
	for (int32 i = 0; i < 7; i++)
		Click(fWindow, BPoint(399 - 14 - 7, barY));
	Click(fWindow, BPoint(50, HeaderY()));
	Idle();
	fWindow->Lock();
	EXPECT_EQ(RowId(fList->RowAt(0)), 0);
	EXPECT_EQ(RowId(fList->RowAt(99)), 99);
	fWindow->Unlock();
}


TEST_F(ListWindowTest, RemovingTheSelectedRowClearsTheSelection)
{
	Open(10);
	Click(fWindow, BPoint(50, RowY(RowsTop(), 4)));
	EXPECT_EQ(Selections(), 1);
	fWindow->Lock();
	BRow* row = fList->RowAt(4);
	fList->RemoveRow(row);
	EXPECT_EQ(fList->CurrentSelection(), nullptr);
	fWindow->Unlock();
	EXPECT_EQ(Selections(), 2);
	delete row;

	// Keys then start again from the first row.
	PressKey(fWindow, B_DOWN_ARROW);
	EXPECT_EQ(SelectedIndex(), 0);
}


TEST_F(ListWindowTest, RendersAPage)
{
	Open(40);
	Click(fWindow, BPoint(50, RowY(RowsTop(), 2)));
	Idle();
	EXPECT_EQ(RenderToPNG(fWindow, RAYDRIFT_BINARY_DIR "/listview-page.png"),
		B_OK);

	// Sorted by "Time" descending, scrolled right and down, with the focus
	// elsewhere.
	fWindow->Lock();
	fList->SetSortColumn(fList->ColumnAt(1), false, false);
	fList->ScrollTo(BPoint(150, 100));
	fList->MakeFocus(false);
	fWindow->Unlock();
	Idle();
	EXPECT_EQ(RenderToPNG(fWindow,
				  RAYDRIFT_BINARY_DIR "/listview-scrolled.png"),
		B_OK);
}
