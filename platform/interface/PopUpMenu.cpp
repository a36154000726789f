/*
 * Opens a menu without an owner window and waits for its answer in a shared MenuResult, or returns
 * at once when async.
 */
#include <PopUpMenu.h>

#include "MenuWindow.h"

#include <MenuItem.h>


BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked,
	menu_layout layout) :
	BMenu(name, layout)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
}


BPopUpMenu::~BPopUpMenu()
{
}


BMenuItem*
BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	if (CountItems() == 0 && !openAnyway)
		return NULL;
	std::shared_ptr<MenuResult> result = std::make_shared<MenuResult>();
	if (async && deliversMessage)
		result->asyncMenu = this;
	if (OpenWindow(where, 0, BMessenger(), 0, result) != B_OK)
		return NULL;
	if (async)
		return NULL;

	int32 index = result->Wait();
	fMenuWindow = BMessenger();
	// No choice gives -1 and so no item. Enabled is tested again, as it may have changed while the
	// menu was open.
	BMenuItem* item = ItemAt(index);
	if (item == NULL || !item->IsEnabled())
		return NULL;
	if (deliversMessage)
		ChooseItem(item);
	else if (IsRadioMode())
		item->SetMarked(true);
	return item;
}
