/*
 * Drives pop-up menus with simulated clicks and keys, then checks the label, the mark, the message
 * sent and the place where the menu opens. The fixture builds a modal dialog that records its
 * unhandled messages; a test acts on it, waits for the menu window to close or the dialog to go
 * idle, and only then takes the recording. A new menu window is recognised by counting the open
 * ones before the action that opens it. The dialog runs in its own thread, so tests lock it to
 * read or change its views. The last test needs no dialog and calls Go() on a bare menu.
 */
#include "tests/platform/menus/UiTestSupport.h"

#include <Box.h>
#include <InterfaceTesting.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <MenuTesting.h>
#include <MessageFilter.h>
#include <PopUpMenu.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using InterfaceTesting::PressKey;
using InterfaceTesting::WaitForIdle;
using MenuTesting::ChoosePopUpItem;

namespace {

// Atomic because the filter counts in the window's thread while the test reads in its own.
std::atomic<int32> sEscapesSeen(0);


// Like a dialog's key filter: counts the Escape presses the window sees.
filter_result
count_escape(BMessage* message, BHandler**, BMessageFilter*)
{
	int8 byte;
	// A key message without a "byte" field is not counted, and the unset variable is then never
	// read.
	if (message->FindInt8("byte", &byte) == B_OK && byte == B_ESCAPE)
		sEscapesSeen++;
	// The filter only watches: dispatching lets the key go on to its handler.
	return B_DISPATCH_MESSAGE;
}


BMessage*
DeviceMessage(int32 index)
{
	// The menu item that receives the message owns it. The index tells the recorder which item was
	// chosen; a message without one is recorded as -1.
	BMessage* message = new BMessage('devi');
	message->AddInt32("index", index);
	return message;
}


// A modal dialog with a device pop-up in a field inside a box.
class MenuFieldTest : public UiTest {
protected:
	// Each test calls this first, as the pointers below are NULL until then. Passing -1 for marked
	// matches no index and leaves every item unmarked; 0 devices gives an empty menu.
	void Build(int32 devices, int32 marked)
	{
		fDialog = new RecordingWindow(BRect(0, 0, 300, 200), "Start",
			B_MODAL_WINDOW, B_NOT_RESIZABLE | B_NOT_CLOSABLE);
		BBox* box = new BBox(BRect(-1, -1, 301, 201), "box",
			B_FOLLOW_ALL_SIDES);
		fDialog->AddChild(box);
		fPopUp = new BPopUpMenu("device");
		for (int32 i = 0; i < devices; i++) {
			BString label("rt25xx/");
			label << i;
			BMenuItem* item = new BMenuItem(label.String(), DeviceMessage(i));
			fPopUp->AddItem(item);
			if (i == marked)
				item->SetMarked(true);
		}
		fField = new BMenuField(BRect(11, 18, 301, 30), "device", "Device",
			fPopUp);
		fField->SetAlignment(B_ALIGN_LEFT);
		// The pop-up part starts 10 pixels after the label text; the divider test repeats this
		// sum.
		fField->SetDivider(fField->StringWidth("Device") + 10);
		// The dialog's own key filter comes first; the open pop-up must
		// still get Escape before it.
		fDialog->AddCommonFilter(new BMessageFilter(B_ANY_DELIVERY,
			B_ANY_SOURCE, B_KEY_DOWN, count_escape));
		box->AddChild(fField);
		// The counter outlives a single test, so it is reset before the window can receive keys.
		sEscapesSeen = 0;
		fDialog->MoveTo(360, 280);
		ShowAndWait(fDialog);
	}

	std::string FieldLabel()
	{
		EXPECT_TRUE(fDialog->Lock());
		// Copied while locked, since the window's thread may replace the item's text afterwards.
		std::string label = fField->MenuItem()->Label();
		fDialog->Unlock();
		return label;
	}

	BWindow* OpenField()
	{
		// Taken before the click, so that the wait can tell a new menu window from those already
		// open.
		int32 before = MenuTesting::CountMenuWindows();
		EXPECT_TRUE(fDialog->Lock());
		BRect bounds = fField->MenuBar()->Bounds();
		fDialog->Unlock();
		EXPECT_EQ(B_OK,
			InterfaceTesting::ClickView(fField->MenuBar(),
				BPoint(bounds.Width() / 2, bounds.Height() / 2)));
		return MenuWindows::Track(
			MenuTesting::WaitForMenuWindow(before, kUiTimeout));
	}

	RecordingWindow* fDialog = NULL;
	BPopUpMenu* fPopUp = NULL;
	BMenuField* fField = NULL;
};


TEST_F(MenuFieldTest, ChoosingAnItemMarksItLabelsTheFieldAndSendsItsMessage)
{
	Build(2, 0);
	EXPECT_EQ("rt25xx/0", FieldLabel());
	ASSERT_EQ(B_OK, ChoosePopUpItem(fField, "rt25xx/1"));

	// Take() also empties the recorder, so a second call returns only what came later.
	std::vector<Received> received = fDialog->fRecorder.Take();
	ASSERT_EQ(1u, received.size());
	EXPECT_EQ(uint32('devi'), received[0].what);
	EXPECT_EQ(1, received[0].index);
	EXPECT_EQ("rt25xx/1", FieldLabel());
	ASSERT_TRUE(fDialog->Lock());
	EXPECT_EQ(fPopUp->ItemAt(1), fPopUp->FindMarked());
	EXPECT_FALSE(fPopUp->ItemAt(0)->IsMarked());
	fDialog->Unlock();
}


TEST_F(MenuFieldTest, WithNothingMarkedTheFieldShowsTheMenuName)
{
	Build(2, -1);
	// Lower case tells the menu's name from the field's label, "Device".
	EXPECT_EQ("device", FieldLabel());

	// Unmarking the last mark goes back to the name.
	ASSERT_EQ(B_OK, ChoosePopUpItem(fField, "rt25xx/0"));
	EXPECT_EQ("rt25xx/0", FieldLabel());
	ASSERT_TRUE(fDialog->Lock());
	fPopUp->ItemAt(0)->SetMarked(false);
	fDialog->Unlock();
	EXPECT_EQ("device", FieldLabel());
}


TEST_F(MenuFieldTest, AnEmptyPopUpOpensNothing)
{
	Build(0, -1);
	EXPECT_EQ("device", FieldLabel());
	EXPECT_EQ(B_ERROR, ChoosePopUpItem(fField, "rt25xx/0"));
	ASSERT_EQ(B_OK,
		InterfaceTesting::ClickView(fField->MenuBar(), BPoint(5, 5)));
	// Without this wait, a count of 0 could just mean that the click was not handled yet.
	ASSERT_EQ(B_OK, WaitForIdle(fDialog, kUiTimeout));
	EXPECT_EQ(0, MenuTesting::CountMenuWindows());
	EXPECT_TRUE(fDialog->fRecorder.Take().empty());
}


TEST_F(MenuFieldTest, TheMarkedItemOpensOverTheField)
{
	Build(3, 2);
	BWindow* menuWindow = OpenField();
	ASSERT_NE(nullptr, menuWindow);
	ASSERT_TRUE(fDialog->Lock());
	BRect field = fField->MenuBar()->ConvertToScreen(
		fField->MenuBar()->Bounds());
	// The item's frame is in menu coordinates, which the menu window then converts to the screen.
	BRect marked = fPopUp->ItemAt(2)->Frame();
	fDialog->Unlock();
	ASSERT_TRUE(menuWindow->Lock());
	BRect onScreen = menuWindow->ConvertToScreen(marked);
	menuWindow->Unlock();
	// The item sits one pixel inside the menu's edge: a field at 371 means an item at 372.
	EXPECT_EQ(field.left, onScreen.left - 1);
	float fieldMiddle = (field.top + field.bottom) / 2;
	EXPECT_GE(fieldMiddle, onScreen.top);
	EXPECT_LE(fieldMiddle, onScreen.bottom);
	PressKey(menuWindow, B_ESCAPE);
	MenuWindows::WaitClosed(menuWindow);
}


TEST_F(MenuFieldTest, EscapeWithThePopUpOpenClosesOnlyThePopUp)
{
	Build(2, 0);
	BWindow* menuWindow = OpenField();
	ASSERT_NE(nullptr, menuWindow);
	// Typed into the dialog, as the keyboard does: the dialog's own filter
	// must not see it, or it would cancel the dialog.
	ASSERT_EQ(B_OK, PressKey(fDialog, B_ESCAPE));
	MenuWindows::WaitClosed(menuWindow);
	// Gives a leaked Escape time to reach the filter before the count is checked.
	ASSERT_EQ(B_OK, WaitForIdle(fDialog, kUiTimeout));
	EXPECT_EQ(0, sEscapesSeen.load());

	// With the menu closed the same key must be counted, which proves that the 0 above did not
	// come from a dead filter.
	ASSERT_EQ(B_OK, PressKey(fDialog, B_ESCAPE));
	ASSERT_EQ(B_OK, WaitForIdle(fDialog, kUiTimeout));
	EXPECT_EQ(1, sEscapesSeen.load());
	EXPECT_EQ("rt25xx/0", FieldLabel());
	EXPECT_TRUE(fDialog->fRecorder.Take().empty());
}


TEST_F(MenuFieldTest, KeysOpenTheFieldAndPickAnItem)
{
	Build(3, 0);
	ASSERT_TRUE(fDialog->Lock());
	fField->MakeFocus(true);
	fDialog->Unlock();
	int32 before = MenuTesting::CountMenuWindows();
	ASSERT_EQ(B_OK, PressKey(fDialog, B_SPACE));
	BWindow* menuWindow = MenuWindows::Track(
		MenuTesting::WaitForMenuWindow(before, kUiTimeout));
	ASSERT_NE(nullptr, menuWindow);
	// The selection starts at the marked item 0, so two steps down reach item 2.
	PressKey(fDialog, B_DOWN_ARROW);
	PressKey(fDialog, B_DOWN_ARROW);
	PressKey(fDialog, B_ENTER);
	MenuWindows::WaitClosed(menuWindow);
	ASSERT_EQ(B_OK, WaitForIdle(fDialog, kUiTimeout));
	ASSERT_EQ(B_OK, WaitForIdle(fDialog, kUiTimeout));
	std::vector<Received> received = fDialog->fRecorder.Take();
	ASSERT_EQ(1u, received.size());
	EXPECT_EQ(2, received[0].index);
	EXPECT_EQ("rt25xx/2", FieldLabel());
}


TEST_F(MenuFieldTest, DividerAndLabelPlaceThePopUpPart)
{
	Build(1, 0);
	ASSERT_TRUE(fDialog->Lock());
	float divider = fField->StringWidth("Device") + 10;
	EXPECT_EQ(divider, fField->Divider());
	EXPECT_EQ(divider, fField->MenuBar()->Frame().left);
	EXPECT_STREQ("Device", fField->Label());
	EXPECT_EQ(B_ALIGN_LEFT, fField->Alignment());
	// The pop-up part fits its label, within the field.
	EXPECT_GT(fField->MenuBar()->Bounds().Width(),
		fField->StringWidth("rt25xx/0"));
	EXPECT_LE(fField->MenuBar()->Frame().right, fField->Bounds().right);
	fDialog->Unlock();
}


TEST_F(UiTest, PopUpGoReturnsTheChosenItemOrNull)
{
	BPopUpMenu* menu = new BPopUpMenu("pick", false, false);
	menu->AddItem(new BMenuItem("one", new BMessage('one ')));
	menu->AddItem(new BMenuItem("two", new BMessage('two ')));

	// 1 clicks "two" and -1 presses Escape; reusing the menu also checks that it can open again.
	for (int32 choose : {1, -1}) {
		std::atomic<BMenuItem*> chosen(NULL);
		int32 before = MenuTesting::CountMenuWindows();
		// Go() blocks until the menu closes, so it needs a thread of its own while the test plays
		// the user.
		std::thread go([&] { chosen = menu->Go(BPoint(50, 60)); });
		BWindow* menuWindow = MenuWindows::Track(
			MenuTesting::WaitForMenuWindow(before, kUiTimeout));
		ASSERT_NE(nullptr, menuWindow);
		ASSERT_TRUE(menuWindow->Lock());
		EXPECT_EQ(BPoint(50, 60), menuWindow->Frame().LeftTop());
		menuWindow->Unlock();
		if (choose < 0)
			PressKey(menuWindow, B_ESCAPE);
		else {
			BRect frame = menu->ItemAt(choose)->Frame();
			InterfaceTesting::Click(menuWindow,
				BPoint(frame.left + 20, frame.top + frame.Height() / 2));
		}
		// The result is stored only once Go() has returned, so it is read after the join.
		go.join();
		EXPECT_EQ(choose < 0 ? NULL : menu->ItemAt(choose), chosen.load());
		// Gone before the next round counts the open menus.
		MenuWindows::WaitClosed(menuWindow);
	}
	// No field or window took this menu over, so the test deletes it.
	delete menu;
}

}
