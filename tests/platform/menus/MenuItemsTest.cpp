/*
 * Checks menus, marks and invokers directly, without opening a menu on screen. Each test builds
 * its own objects and looks at return values and item state. Only the last one gets a message
 * delivered, to the fixture's application, and so has to wait for that looper before reading what
 * arrived.
 */
#include "tests/platform/menus/UiTestSupport.h"

#include <Invoker.h>
#include <LooperTesting.h>
#include <Menu.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include <gtest/gtest.h>

namespace {

// The item list itself: what a menu refuses, and what marking does to the
// label of the item that shows a pop-up.
TEST_F(UiTest, MenusRefuseBadItemsAndKeepTheirOwn)
{
	BMenu menu("File");
	BMenuItem* open = new BMenuItem("Open", new BMessage('open'));
	BMenuItem* quit = new BMenuItem("Quit", new BMessage('quit'));
	EXPECT_FALSE(menu.AddItem(static_cast<BMenuItem*>(NULL)));
	// In an empty menu 0 is the only valid index.
	EXPECT_FALSE(menu.AddItem(open, 1));
	EXPECT_FALSE(menu.AddItem(open, -1));
	EXPECT_TRUE(menu.AddItem(open));
	EXPECT_FALSE(menu.AddItem(open));
	// Inserting at 0 moves Open to 1, and the separator takes 2, so index 3 is already past the
	// end.
	EXPECT_TRUE(menu.AddItem(quit, 0));
	EXPECT_TRUE(menu.AddSeparatorItem());
	EXPECT_EQ(3, menu.CountItems());
	EXPECT_EQ(quit, menu.ItemAt(0));
	EXPECT_EQ(1, menu.IndexOf(open));
	EXPECT_EQ(NULL, menu.ItemAt(3));
	EXPECT_EQ(NULL, menu.ItemAt(-1));
	EXPECT_EQ(NULL, menu.RemoveItem(7));
	EXPECT_FALSE(menu.ItemAt(2)->IsEnabled());

	// A removed item is the caller's again; deleting an item still in a
	// menu takes it out first.
	EXPECT_TRUE(menu.RemoveItem(quit));
	EXPECT_FALSE(menu.RemoveItem(quit));
	EXPECT_EQ(NULL, quit->Menu());
	// Once removed, this item is no longer freed by the menu. The next one still is in the menu,
	// and must leave it on deletion or the menu's destructor would free it again.
	delete quit;
	delete open;
	EXPECT_EQ(1, menu.CountItems());
	EXPECT_EQ(NULL, menu.FindItem('open'));
}


TEST_F(UiTest, RadioMarksFollowTheLastMarkAndNameTheSuperitem)
{
	BMenu bar("bar", B_ITEMS_IN_ROW);
	BPopUpMenu* popUp = new BPopUpMenu("device");
	BMenuItem* items[3];
	for (int32 i = 0; i < 3; i++) {
		BString label("dev");
		label << i;
		items[i] = new BMenuItem(label.String(), NULL);
		popUp->AddItem(items[i]);
	}
	BMenuItem* shown = new BMenuItem(popUp);
	bar.AddItem(shown);
	EXPECT_STREQ("device", shown->Label());

	// The steps build on each other: unmarking item 1 while 2 is marked changes nothing, but
	// unmarking 2 leaves no mark (-1) and brings back the menu's own name.
	struct Step {
		int32 item;
		bool mark;
		int32 marked;
		const char* label;
	} steps[] = {
		{1, true, 1, "dev1"},
		{2, true, 2, "dev2"},
		{1, false, 2, "dev2"},
		{2, false, -1, "device"},
		{0, true, 0, "dev0"},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(testing::Message() << step.item << " " << step.mark);
		items[step.item]->SetMarked(step.mark);
		EXPECT_EQ(step.marked < 0 ? NULL : items[step.marked],
			popUp->FindMarked());
		int32 count = 0;
		for (BMenuItem* item : items)
			count += item->IsMarked() ? 1 : 0;
		// FindMarked returns a single item, so a second mark would show only in this count.
		EXPECT_EQ(step.marked < 0 ? 0 : 1, count);
		EXPECT_STREQ(step.label, shown->Label());
	}
}


TEST_F(UiTest, InvokersReportWhyNothingWasSent)
{
	BInvoker empty;
	EXPECT_EQ(B_BAD_VALUE, empty.Invoke());
	EXPECT_EQ(0u, empty.Command());

	BInvoker untargeted(new BMessage('data'), NULL);
	EXPECT_NE(B_OK, untargeted.Invoke());
	EXPECT_EQ(uint32('data'), untargeted.Command());

	// This handler belongs to no looper, so it cannot be paired with the application.
	BHandler loose("loose");
	BInvoker mismatched;
	EXPECT_EQ(B_MISMATCHED_VALUES, mismatched.SetTarget(&loose, be_app));

	// An item in no window has no default target.
	BMenuItem item("Open", new BMessage('open'));
	EXPECT_EQ(B_NO_INIT, item.Invoke());
	EXPECT_EQ(B_OK, item.SetTarget(NULL, be_app));
	EXPECT_EQ(B_OK, item.Invoke());
	ASSERT_EQ(B_OK, LooperTesting::WaitForLooper(fApp, kUiTimeout));
	EXPECT_EQ(std::vector<uint32>{'open'}, fApp->fRecorder.TakeCodes());
}

}
