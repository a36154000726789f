#include <MenuTesting.h>

#include <AppDefs.h>
#include <Application.h>
#include <InterfaceTesting.h>
#include <LooperTesting.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Messenger.h>
#include <WaitTesting.h>
#include <Window.h>

#include <Display.h>

#include <cstring>
#include <vector>

namespace {

// Asked of the display, which decides under its lock: a window of the
// application's list may be in its destructor on another thread.
std::vector<BWindow*>
MenuWindows()
{
	Display* display = Display::Running();
	if (display == NULL)
		return std::vector<BWindow*>();
	return display->OpenMenuWindows();
}


BPoint
Middle(BRect rect)
{
	return BPoint(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
}


status_t
WaitGone(const BMessenger& messenger, bigtime_t timeout)
{
	return WaitTesting::WaitUntil([&] { return !messenger.IsValid(); }, timeout)
		? B_OK
		: B_TIMED_OUT;
}


// The menu is open in menuWindow; clicks the item of menu labelled so, or
// closes the menu when that cannot choose anything. owner is the window
// that shows the menu's root.
status_t
ChooseInOpenMenu(BWindow* owner, BMenu* menu, BWindow* menuWindow,
	const char* itemLabel, bigtime_t timeout)
{
	BMessenger menuMessenger = LooperTesting::MessengerIfLive(menuWindow);
	if (!owner->Lock())
		return B_ERROR;
	BMenuItem* item = menu->FindItem(itemLabel);
	bool usable = item != NULL && item->Menu() == menu && item->IsEnabled()
		&& menu->IsEnabled();
	BPoint where = item != NULL ? Middle(item->Frame()) : BPoint();
	owner->Unlock();

	if (item != NULL && item->Menu() == menu)
		InterfaceTesting::Click(menuWindow, where);
	if (!usable) {
		// Whatever the click did, a disabled item leaves the menu open.
		InterfaceTesting::PressKey(menuWindow, B_ESCAPE);
		WaitGone(menuMessenger, timeout);
		InterfaceTesting::WaitForIdle(owner, timeout);
		return B_ERROR;
	}
	if (WaitGone(menuMessenger, timeout) != B_OK)
		return B_TIMED_OUT;
	// Once for the menu's report, once for what the item posted.
	InterfaceTesting::WaitForIdle(owner, timeout);
	return InterfaceTesting::WaitForIdle(owner, timeout);
}

// Clicks where the menu opens from and chooses in it once it is open.
status_t
OpenAndChoose(BWindow* window, BPoint where, BMenu* menu, const char* itemLabel,
	bigtime_t timeout)
{
	int32 before = MenuTesting::CountMenuWindows();
	status_t status = InterfaceTesting::Click(window, where);
	if (status != B_OK)
		return status;
	BWindow* menuWindow = MenuTesting::WaitForMenuWindow(before, timeout);
	if (menuWindow == NULL)
		return B_ERROR;
	return ChooseInOpenMenu(window, menu, menuWindow, itemLabel, timeout);
}

}


namespace MenuTesting {


int32
CountMenuWindows()
{
	return int32(MenuWindows().size());
}


BWindow*
WaitForMenuWindow(int32 openBefore, bigtime_t timeout)
{
	BWindow* found = NULL;
	WaitTesting::WaitUntil(
		[&] {
			std::vector<BWindow*> windows = MenuWindows();
			if (int32(windows.size()) <= openBefore)
				return false;
			found = windows.back();
			return true;
		},
		timeout);
	return found;
}


status_t
ChooseMenuItem(BWindow* window, const char* menuLabel, const char* itemLabel,
	bigtime_t timeout)
{
	if (window == NULL || menuLabel == NULL || itemLabel == NULL
		|| !window->Lock())
		return B_BAD_VALUE;
	BMenuBar* bar = window->KeyMenuBar();
	BMenuItem* title = NULL;
	for (int32 i = 0; bar != NULL && i < bar->CountItems(); i++) {
		BMenuItem* item = bar->ItemAt(i);
		if (item->Submenu() != NULL && strcmp(item->Label(), menuLabel) == 0)
			title = item;
	}
	bool usable = title != NULL && title->IsEnabled() && bar->IsEnabled();
	BPoint where;
	BMenu* menu = NULL;
	if (title != NULL) {
		where = bar->ConvertToWindow(Middle(title->Frame()));
		menu = title->Submenu();
	}
	window->Unlock();
	if (!usable)
		return B_ERROR;

	return OpenAndChoose(window, where, menu, itemLabel, timeout);
}


BMenuItem*
FindMenuItem(BWindow* window, const char* itemLabel)
{
	if (window == NULL || !window->Lock())
		return NULL;
	BMenuBar* bar = window->KeyMenuBar();
	BMenuItem* item = bar != NULL ? bar->FindItem(itemLabel) : NULL;
	window->Unlock();
	return item;
}


status_t
ChoosePopUpItem(BMenuField* field, const char* itemLabel, bigtime_t timeout)
{
	if (field == NULL || itemLabel == NULL)
		return B_BAD_VALUE;
	BWindow* window = field->Window();
	if (window == NULL || !window->Lock())
		return B_BAD_VALUE;
	BMenuBar* bar = field->MenuBar();
	BPoint where = bar->ConvertToWindow(Middle(bar->Bounds()));
	BMenu* menu = field->Menu();
	bool usable = field->IsEnabled() && menu != NULL && menu->CountItems() > 0;
	window->Unlock();
	if (!usable)
		return B_ERROR;

	return OpenAndChoose(window, where, menu, itemLabel, timeout);
}

}
