#include <MenuBar.h>

#include "MenuWindow.h"

#include <AppDefs.h>
#include <List.h>
#include <MenuItem.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Window.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

using namespace MenuMetrics;

namespace {

const float kClickSlop = 3;

}


// Sits in the bar's window while one of its menus is open: keys go to the
// menu, a click anywhere else in the window closes it, and so does the
// window losing the focus.
class MenuBarFilter : public BMessageFilter {
public:
	MenuBarFilter(BMenuBar* bar) :
		BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE),
		fBar(bar)
	{
	}

	virtual filter_result Filter(BMessage* message, BHandler**)
	{
		if (!fBar->IsTracking())
			return B_DISPATCH_MESSAGE;
		switch (message->what) {
			case B_KEY_DOWN:
			{
				// F10 again closes; Alt with another title's letter
				// switches to that menu.
				if (BMenuBar::IsMenuBarKey(message)) {
					fBar->CloseMenu();
					return B_SKIP_MESSAGE;
				}
				int32 index = fBar->MenuForKey(message);
				if (index >= 0 && index != fBar->fOpenIndex)
					fBar->OpenMenu(index, true);
				else if (index < 0)
					fBar->ForwardToMenu(message);
				return B_SKIP_MESSAGE;
			}
			case B_KEY_UP:
				return B_SKIP_MESSAGE;
			case B_MOUSE_DOWN:
			{
				BPoint where;
				if (message->FindPoint("where", &where) != B_OK)
					return B_DISPATCH_MESSAGE;
				// The bar handles clicks on its own titles.
				if (fBar->Bounds().Contains(fBar->ConvertFromWindow(where)))
					return B_DISPATCH_MESSAGE;
				fBar->CloseMenu();
				return B_SKIP_MESSAGE;
			}
			case B_WINDOW_ACTIVATED:
			{
				bool active = true;
				if (message->FindBool("active", &active) == B_OK && !active)
					fBar->CloseMenu();
				return B_DISPATCH_MESSAGE;
			}
		}
		return B_DISPATCH_MESSAGE;
	}

private:
	BMenuBar* fBar;
};


BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode,
	menu_layout layout, bool resizeToFit) :
	BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout,
		resizeToFit),
	fBorder(B_BORDER_FRAME),
	fFilter(NULL),
	fOpenIndex(-1),
	fSerial(0)
{
	fPressPoint.Set(-1e6, -1e6);
	// The height is final at once: windows lay out below the bar by its
	// bounds right after adding it.
	InvalidateLayout();
}


BMenuBar::~BMenuBar()
{
	CloseMenu();
	// Deleted while attached, the view base detaches too late to reach
	// DetachedFromWindow here: the window's filter must not outlive the bar.
	BWindow* window = Window();
	if (window != NULL && fFilter != NULL
		&& window->RemoveCommonFilter(fFilter))
		delete fFilter;
	fFilter = NULL;
	if (window != NULL && window->KeyMenuBar() == this)
		window->SetKeyMenuBar(NULL);
}


void
BMenuBar::SetBorder(menu_bar_border border)
{
	fBorder = border;
	Invalidate();
}


menu_bar_border
BMenuBar::Border() const
{
	return fBorder;
}


void
BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	// First in line, so an open menu gets its keys before any filter of
	// the window's own (a dialog's Escape filter) sees them.
	fFilter = new MenuBarFilter(this);
	Window()->AddCommonFilter(fFilter);
	BList* filters = Window()->CommonFilterList();
	if (filters != NULL && filters->RemoveItem(fFilter))
		filters->AddItem(fFilter, 0);
	if (Window()->KeyMenuBar() == NULL)
		Window()->SetKeyMenuBar(this);
}


void
BMenuBar::DetachedFromWindow()
{
	CloseMenu();
	BWindow* window = Window();
	if (window != NULL) {
		// The window may have dropped its filters already.
		if (fFilter != NULL && window->RemoveCommonFilter(fFilter))
			delete fFilter;
		if (window->KeyMenuBar() == this)
			window->SetKeyMenuBar(NULL);
	}
	fFilter = NULL;
	BMenu::DetachedFromWindow();
}


void
BMenuBar::FitContent(float width, float height)
{
	// A window's menu bar spans its parent; its height follows the font.
	float fullWidth = Bounds().Width();
	if (Parent() != NULL)
		fullWidth = Parent()->Bounds().Width();
	else if (Window() != NULL)
		fullWidth = Window()->Bounds().Width();
	if (Layout() != B_ITEMS_IN_ROW)
		fullWidth = std::max(fullWidth, width - 1);
	ResizeTo(fullWidth, height - 1);
}


void
BMenuBar::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	SetHighColor(background);
	FillRect(bounds & updateRect);
	if (fBorder == B_BORDER_FRAME || fBorder == B_BORDER_CONTENTS) {
		SetHighColor(tint_color(background, B_DARKEN_2_TINT));
		StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
	}
	BMenu::Draw(updateRect);
}


void
BMenuBar::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	BMenuItem* item = ItemAtPoint(where);
	int32 index = IndexOf(item);
	if (item == NULL || (IsTracking() && index == fOpenIndex)) {
		CloseMenu();
		return;
	}
	OpenMenu(index);
	// The release may come over the open menu: a press, drag and release
	// chooses as well as two clicks.
	fPressPoint = ConvertToScreen(where);
	SetMouseEventMask(B_POINTER_EVENTS);
}


void
BMenuBar::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	// A release where the press was is a click, even when a pop-up opened
	// under the pointer: the menu stays open.
	BPoint screen = ConvertToScreen(where);
	BPoint moved = screen - fPressPoint;
	if (fabsf(moved.x) <= kClickSlop && fabsf(moved.y) <= kClickSlop)
		return;
	if (fOpenFrame.Contains(screen)) {
		BMessage release(kMsgMenuRelease);
		release.AddPoint("where", screen);
		SubmenuAt(fOpenIndex)->fMenuWindow.SendMessage(&release);
	}
}


void
BMenuBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	// While the button is held after opening, the pointer comes here; the
	// open menu still follows it.
	if (IsTracking()) {
		BPoint screen = ConvertToScreen(where);
		if (fOpenFrame.Contains(screen)) {
			BMessage moved(B_MOUSE_MOVED);
			moved.AddPoint("where", screen - fOpenFrame.LeftTop());
			moved.AddInt32("buttons", int32(B_PRIMARY_MOUSE_BUTTON));
			SubmenuAt(fOpenIndex)->fMenuWindow.SendMessage(&moved);
		}
	}
	// With a menu open, the pointer over another title opens that one.
	if (IsTracking() && Bounds().Contains(where)) {
		BMenuItem* item = ItemAtPoint(where);
		int32 index = IndexOf(item);
		if (item != NULL && index != fOpenIndex && item->Submenu() != NULL
			&& item->IsEnabled())
			OpenMenu(index);
	}
	BMenu::MouseMoved(where, transit, dragMessage);
}


void
BMenuBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgMenuChosen:
		{
			void* pointer = NULL;
			int32 index = -1;
			int32 serial = -1;
			message->FindPointer("menu", &pointer);
			message->FindInt32("index", &index);
			message->FindInt32("serial", &serial);
			if (serial == fSerial)
				CloseMenu();
			// The menu may be gone since it was opened; only a menu still
			// in this bar's tree is looked at.
			BMenu* menu = static_cast<BMenu*>(pointer);
			if (menu != NULL && ContainsMenu(menu))
				menu->ChooseItem(menu->ItemAt(index));
			break;
		}
		case kMsgMenuOpenSubmenu:
			OpenSubmenu(message);
			break;
		case kMsgMenuClosed:
		{
			int32 serial = -1;
			message->FindInt32("serial", &serial);
			if (serial != fSerial || fOpenIndex < 0)
				break;
			// Escape or Left in a submenu closes only that one.
			void* pointer = NULL;
			message->FindPointer("menu", &pointer);
			BMenu* menu = static_cast<BMenu*>(pointer);
			int32 step = 0;
			message->FindInt32("step", &step);
			if (menu != NULL && menu != SubmenuAt(fOpenIndex)
				&& ContainsMenu(menu) && !message->HasPoint("where")
				&& step <= 0) {
				menu->CloseWindow();
				BMenu* parent = menu->Supermenu();
				if (parent != NULL)
					parent->fMenuWindow.SendMessage(kMsgMenuSubmenuClosed);
				break;
			}
			int32 closedIndex = fOpenIndex;
			CloseMenu();
			BPoint where;
			if (step != 0) {
				fOpenIndex = closedIndex;
				StepMenu(step);
			} else if (message->FindPoint("where", &where) == B_OK) {
				// A click outside that landed on another title opens it.
				BPoint point = ConvertFromScreen(where);
				if (Window() != NULL && Bounds().Contains(point)) {
					int32 index = IndexOf(ItemAtPoint(point));
					if (index >= 0 && index != closedIndex)
						OpenMenu(index);
				}
			}
			break;
		}
		default:
			BMenu::MessageReceived(message);
	}
}


BPoint
BMenuBar::MenuLocation(BMenuItem* item, float* minWidth)
{
	*minWidth = 0;
	BRect frame = item->Frame();
	return ConvertToScreen(BPoint(frame.left, Bounds().bottom + 1));
}


bool
BMenuBar::IsMenuBarKey(BMessage* message)
{
	int8 byte = 0;
	message->FindInt8("byte", &byte);
	uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
	return byte == B_FUNCTION_KEY && message->GetInt32("key", 0) == B_F10_KEY
		&& (modifiers
			   & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY))
		== 0;
}


int32
BMenuBar::MenuForKey(BMessage* message) const
{
	if (message->what != B_KEY_DOWN || Window() == NULL)
		return -1;
	if (IsMenuBarKey(message)) {
		for (int32 i = 0; i < CountItems(); i++) {
			if (CanOpen(i))
				return i;
		}
		return -1;
	}
	// Alt alone: with the command key the press is a shortcut, and those
	// are never taken over.
	uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
	const char* bytes = NULL;
	if ((modifiers & B_OPTION_KEY) == 0
		|| (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_MENU_KEY)) != 0
		|| message->FindString("bytes", &bytes) != B_OK || bytes == NULL
		|| strlen(bytes) != 1 || !isalnum(static_cast<unsigned char>(bytes[0])))
		return -1;
	int letter = tolower(static_cast<unsigned char>(bytes[0]));
	for (int32 i = 0; i < CountItems(); i++) {
		const char* label = ItemAt(i)->Label();
		if (label != NULL
			&& tolower(static_cast<unsigned char>(label[0])) == letter)
			return CanOpen(i) ? i : -1;
	}
	return -1;
}


bool
BMenuBar::CanOpen(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != NULL && item->Submenu() != NULL && item->IsEnabled()
		&& IsEnabled() && Window() != NULL && item->Submenu()->CountItems() > 0;
}


void
BMenuBar::OpenMenu(int32 index, bool byKeyboard)
{
	if (!CanOpen(index))
		return;
	BMenuItem* item = ItemAt(index);
	BMenu* menu = item->Submenu();

	bool wasTracking = fOpenIndex >= 0;
	if (wasTracking) {
		BMenuItem* open = ItemAt(fOpenIndex);
		if (open != NULL) {
			open->Highlight(false);
			if (open->Submenu() != NULL)
				open->Submenu()->CloseWindow();
		}
	} else
		Window()->MenusBeginning();

	fSerial++;
	fOpenIndex = index;
	item->Highlight(true);
	float minWidth;
	BPoint where = MenuLocation(item, &minWidth);
	menu->OpenWindow(where, minWidth, BMessenger(this), fSerial, NULL,
		&fOpenFrame, byKeyboard);
}


void
BMenuBar::CloseMenu()
{
	if (fOpenIndex < 0)
		return;
	BMenu* menu = SubmenuAt(fOpenIndex);
	if (menu != NULL)
		menu->CloseWindow();
	EndTracking();
}


void
BMenuBar::EndTracking()
{
	if (fOpenIndex < 0)
		return;
	BMenuItem* item = ItemAt(fOpenIndex);
	if (item != NULL) {
		item->Highlight(false);
		if (item->Submenu() != NULL)
			item->Submenu()->fMenuWindow = BMessenger();
	}
	fOpenIndex = -1;
	// A new serial, so late reports of the closed menu are ignored.
	fSerial++;
	if (Window() != NULL)
		Window()->MenusEnded();
}


bool
BMenuBar::IsTracking() const
{
	BMenu* menu = SubmenuAt(fOpenIndex);
	return menu != NULL && menu->IsOpen();
}


void
BMenuBar::ForwardToMenu(BMessage* message)
{
	BMenu* menu = SubmenuAt(fOpenIndex);
	if (menu != NULL)
		menu->DeepestOpen()->fMenuWindow.SendMessage(message);
}


void
BMenuBar::OpenSubmenu(BMessage* message)
{
	void* pointer = NULL;
	int32 index = -1;
	int32 serial = -1;
	BPoint where;
	message->FindPointer("menu", &pointer);
	message->FindInt32("index", &index);
	message->FindInt32("serial", &serial);
	BMenu* top = SubmenuAt(fOpenIndex);
	BMenu* menu = static_cast<BMenu*>(pointer);
	if (serial != fSerial || top == NULL || menu == NULL
		|| !top->ContainsMenu(menu) || !menu->IsOpen()
		|| message->FindPoint("where", &where) != B_OK)
		return;
	menu->CloseSubmenus();
	BMenuItem* item = menu->ItemAt(index);
	if (item == NULL || item->Submenu() == NULL || !item->IsEnabled()
		|| !menu->IsEnabledInTree() || item->Submenu()->CountItems() == 0)
		return;
	item->Submenu()->OpenWindow(where, 0, BMessenger(this), fSerial, NULL, NULL,
		message->GetBool("keyboard", false));
}


void
BMenuBar::StepMenu(int32 step)
{
	int32 count = CountItems();
	int32 index = fOpenIndex;
	fOpenIndex = -1;
	if (count < 2 || Layout() != B_ITEMS_IN_ROW)
		return;
	for (int32 tries = 1; tries < count; tries++) {
		int32 next = ((index + step * tries) % count + count) % count;
		if (CanOpen(next)) {
			OpenMenu(next, true);
			return;
		}
	}
}
