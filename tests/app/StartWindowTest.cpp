// The start dialog as the user meets it: the device pop-up, the scroll
// check box, its two buttons, Enter, Escape and where it opens.

#include "tests/app/AppFixture.h"

#include "app/AppMessages.h"
#include "app/StartWindow.h"
#include "capture/Capture.h"

#include <AllocatorTesting.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <EntryRef.h>
#include <InterfaceTesting.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <MenuTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

using namespace InterfaceTesting;

namespace {

// Both devices belong to one driver but send beacons of different stations, 1 for device 0 and 2
// for device 1, so the source address in a listed row tells which device was captured from.
std::shared_ptr<ScriptedDriver>
TwoRadios(int frames)
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(1, frames));
	radio->AddDevice("1", Beacons(2, frames));
	return radio;
}


// Reads the item the menu field itself shows, not the marked item in its menu. The result stays
// empty if the field is not found or the dialog cannot be locked.
std::string
FieldLabel(BWindow* dialog)
{
	std::string label;
	BMenuField* field = dynamic_cast<BMenuField*>(FindView(dialog, "device"));
	if (field != NULL && dialog->Lock()) {
		BMenuItem* item = field->MenuItem();
		label = item != NULL ? item->Label() : "<no item>";
		dialog->Unlock();
	}
	return label;
}

}


class StartWindowTest : public AppTest {
protected:
	// The row at the bottom of the list's visible area.
	int32 LastVisibleFrame()
	{
		// Stays -1 when the window cannot be locked, no row lies at the point, or the row's first
		// field is no integer.
		int32 number = -1;
		BColumnListView* list = List();
		if (fWindow->Lock()) {
			BRect bounds = list->Bounds();
			// The point is 30 above the bottom edge, so rows may still show below the one found;
			// the tests compare against wide limits, not an exact frame.
			BRow* row = list->RowAt(
				BPoint(bounds.left + 20, bounds.bottom - 30));
			if (row != NULL) {
				// The number is the value in the row's first field, not the row's index in the
				// list.
				BIntegerField* field = dynamic_cast<BIntegerField*>(
					row->GetField(0));
				number = field != NULL ? field->Value() : -1;
			}
			fWindow->Unlock();
		}
		return number;
	}
};


TEST_F(StartWindowTest, ListsDevicesWithTheFirstMarkedAndStartsTheChosenOne)
{
	Launch(TwoRadios(2));
	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	EXPECT_TRUE(dialog->IsModal());
	EXPECT_EQ(FieldLabel(dialog), "rt25xx/0");

	ChooseDevice(dialog, "rt25xx/1");
	// The choice is handled on the dialog's own thread, so the label is read only once that is
	// idle.
	ASSERT_EQ(WaitForIdle(dialog, 5000000), B_OK);
	EXPECT_EQ(FieldLabel(dialog), "rt25xx/1");

	StartAndDrain(dialog);
	ASSERT_EQ(CountRows(), 2);
	EXPECT_EQ(Text(0, 2), StationAddress(2));
	// A count of one covers the whole run: neither listing the devices nor choosing one adds an
	// open.
	EXPECT_EQ(fRadio->CountOpens(), 1);
}


// Enter presses the default button: device 0, no scrolling.
TEST_F(StartWindowTest, EnterStartsTheFirstDeviceWithoutScrolling)
{
	Launch(TwoRadios(200));
	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	PressKeyAndWaitGone(dialog, B_ENTER);
	// A blocked read means the script has handed out all its frames; only then does waiting for
	// idle guarantee that they are all listed.
	ASSERT_TRUE(fRadio->WaitForBlockedReads(1, 5000000));
	Idle();
	ASSERT_EQ(CountRows(), 200);
	EXPECT_EQ(Text(0, 2), StationAddress(1));
	EXPECT_LT(LastVisibleFrame(), 100);
}


// Each click toggles the box, which starts off, so only an odd number of clicks makes the list
// scroll.
struct ScrollCase {
	const char* name;
	int clicks;
	bool scrolls;
};


class ScrollOptionTest : public StartWindowTest,
						 public ::testing::WithParamInterface<ScrollCase> {};


TEST_P(ScrollOptionTest, FollowsTheCheckBox)
{
	Launch(TwoRadios(200));
	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	BView* box = FindView(dialog, "scroll");
	ASSERT_NE(box, nullptr);
	for (int i = 0; i < GetParam().clicks; i++) {
		ASSERT_EQ(ClickView(box, BPoint(6, 6)), B_OK);
		ASSERT_EQ(WaitForIdle(dialog, 5000000), B_OK);
	}
	StartAndDrain(dialog);
	ASSERT_EQ(CountRows(), 200);
	// With 200 frames the two outcomes lie far apart: a list that follows ends above 190, one left
	// at its top shows frames below 100.
	if (GetParam().scrolls)
		EXPECT_GT(LastVisibleFrame(), 190);
	else
		EXPECT_LT(LastVisibleFrame(), 100);
}


INSTANTIATE_TEST_SUITE_P(Clicks, ScrollOptionTest,
	::testing::Values(ScrollCase{"Off", 0, false}, ScrollCase{"On", 1, true},
		ScrollCase{"OnThenOff", 2, false}),
	[](const ::testing::TestParamInfo<ScrollCase>& info) {
		return info.param.name;
	});


TEST_F(StartWindowTest, EscapeCancelsAndOtherKeysDoNot)
{
	Launch(TwoRadios(1));
	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	ASSERT_EQ(PressKey(dialog, 'x'), B_OK);
	ASSERT_EQ(PressKey(dialog, B_TAB), B_OK);
	ASSERT_EQ(WaitForIdle(dialog, 5000000), B_OK);
	// With both keys already handled, a timeout of 0 is enough to see that the dialog is still
	// there.
	EXPECT_EQ(WaitForWindow("Start", 0), dialog);

	PressKeyAndWaitGone(dialog, B_ESCAPE);
	Idle();
	EXPECT_EQ(Title(), "Raydrift");
	EXPECT_EQ(fRadio->CountOpens(), 0);
	EXPECT_TRUE(IsEnabled(CAPTURE_START));
	EXPECT_FALSE(IsEnabled(CAPTURE_STOP));
}


TEST_F(StartWindowTest, WithoutDevicesStartStillAsksAndFails)
{
	Launch(DeviceTree());
	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	// With no device to mark, the field shows the fallback label "device".
	EXPECT_EQ(FieldLabel(dialog), "device");
	ASSERT_EQ(PressButton(dialog, "Start"), B_OK);
	Answer("Stop", "Device is already opened", "Ok");
	Idle();
	EXPECT_TRUE(IsEnabled(CAPTURE_START));
	EXPECT_EQ(Title(), "Raydrift");
}


// Made while no message can be had, the dialog still lists every device
// rather than writing into a message that is not there.
TEST_F(StartWindowTest, MadeWithoutMemoryForMessagesItStillListsTheDevices)
{
	Launch(TwoRadios(1));
	::Capture capture(fWindow);
	std::vector<BMessage*> held;
	AllocatorTesting::SetSystemMemoryExhausted(true);
	// Takes messages until none can be had and holds on to them, so that the constructor below
	// cannot reuse a freed one.
	while (BMessage* message = new BMessage('hold'))
		held.push_back(message);
	StartWindow* dialog = new StartWindow(&capture);
	// Memory comes back before the dialog is shown; only its construction runs without.
	AllocatorTesting::SetSystemMemoryExhausted(false);
	for (BMessage* message : held)
		delete message;

	dialog->Show();
	ASSERT_EQ(WaitForIdle(dialog, 5000000), B_OK);
	EXPECT_EQ(FieldLabel(dialog), "rt25xx/0");
	BMenuField* field = dynamic_cast<BMenuField*>(FindView(dialog, "device"));
	ASSERT_NE(field, nullptr);
	ASSERT_TRUE(dialog->Lock());
	EXPECT_EQ(field->Menu()->CountItems(), 2);
	// Quit needs the lock taken above and destroys the window, so the dialog is not deleted here,
	// and it is gone before the capture it points to.
	dialog->Quit();
}


// The corner is the expected left top. A dialog 300 by 200 on the default screen, whose frame ends
// at 1023 and 767, gives (1023 - 300) / 2 = 361.5 and (767 - 200) / 2 = 283.5. On a screen too
// small the corner stops at 0, 0 instead of going negative.
struct PlacementCase {
	const char* name;
	float screenWidth;
	float screenHeight;
	BPoint corner;
};


class PlacementTest : public StartWindowTest,
					  public ::testing::WithParamInterface<PlacementCase> {
protected:
	// The screen size outlasts a test, so it is set back for those that follow, after the
	// application has been torn down.
	void TearDown() override
	{
		StartWindowTest::TearDown();
		SetHeadlessScreenSize(1024, 768);
	}
};


TEST_P(PlacementTest, CentredWhenTheScreenHoldsIt)
{
	// Set before the launch, so that the application starts on this screen.
	SetHeadlessScreenSize(GetParam().screenWidth, GetParam().screenHeight);
	Launch(TwoRadios(0));
	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	BRect frame = dialog->Frame();
	// Half a pixel of tolerance accepts a corner rounded either way, 361 or 362 for 361.5.
	EXPECT_NEAR(frame.left, GetParam().corner.x, 0.5);
	EXPECT_NEAR(frame.top, GetParam().corner.y, 0.5);
	PressButton(dialog, "Cancel");
}


INSTANTIATE_TEST_SUITE_P(Screens, PlacementTest,
	::testing::Values(PlacementCase{"Default", 1024, 768, BPoint(361.5, 283.5)},
		PlacementCase{"SmallerThanTheDialog", 200, 150, BPoint(0, 0)}),
	[](const ::testing::TestParamInfo<PlacementCase>& info) {
		return info.param.name;
	});
