#ifndef _MENU_TESTING_H
#define _MENU_TESTING_H

#include <OS.h>

class BMenuField;
class BMenuItem;
class BWindow;

// Test helpers for menus on the headless display; never used by the system
// itself. They click as a user would: the title in the menu bar, then the
// item in the menu's own window.
namespace MenuTesting {

// Opens the menu titled menuLabel in the window's key menu bar and clicks
// the item labelled itemLabel. B_OK once the item was chosen and the window
// has handled what choosing it posted there; B_ERROR when the menu or the
// item is missing or disabled (the menu is closed again with Escape).
status_t ChooseMenuItem(BWindow* window, const char* menuLabel,
	const char* itemLabel, bigtime_t timeout = 5000000);

// The item labelled so in the window's key menu bar, its menus included.
BMenuItem* FindMenuItem(BWindow* window, const char* itemLabel);

// Opens the field's pop-up by clicking it and clicks the item labelled so;
// B_ERROR as ChooseMenuItem.
status_t ChoosePopUpItem(BMenuField* field, const char* itemLabel,
	bigtime_t timeout = 5000000);

// The newest open menu window, waiting for one that was not open before
// the given count of menu windows (see CountMenuWindows); NULL on time out.
BWindow* WaitForMenuWindow(int32 openBefore, bigtime_t timeout = 5000000);
int32 CountMenuWindows();

}

#endif
