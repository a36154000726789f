#ifndef _POP_UP_MENU_H
#define _POP_UP_MENU_H

#include <Menu.h>

class BMenuItem;

// A menu opened on its own, from a menu field or at a point. In radio mode
// with label from marked, its field shows the marked item, or the menu's
// name while none is marked.
class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true,
		bool labelFromMarked = true, menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BPopUpMenu();

	// Opens the menu with its left-top at where (screen coordinates) and
	// returns the chosen item, or NULL. Waits unless async; must not be
	// called from the window that owns the menu when not async.
	BMenuItem* Go(BPoint where, bool deliversMessage = false,
		bool openAnyway = false, bool async = false);
};

#endif
