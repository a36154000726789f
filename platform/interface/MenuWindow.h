#ifndef RAYDRIFT_MENU_WINDOW_H
#define RAYDRIFT_MENU_WINDOW_H

#include <Messenger.h>
#include <String.h>
#include <Window.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class BMenu;
class MenuView;

// Messages between an open menu's window and the menu bar (or field) that
// opened it, which lives on another window's thread.
enum {
	// To the owner: "menu" (pointer), "index" (int32), "serial" (int32).
	kMsgMenuChosen = '_MCH',
	// To the owner: "serial"; "where" (screen BPoint) when a click outside
	// closed it, "step" (int32, -1 or 1) for Left and Right.
	kMsgMenuClosed = '_MCL',
	// To the menu window: a new copy of the items.
	kMsgMenuRefresh = '_MRF',
	// To the menu window: close without a choice.
	kMsgMenuClose = '_MQT',
	// To the menu window: the button came up at "where" (screen BPoint)
	// after a press that began on the owner.
	kMsgMenuRelease = '_MRL',
	// To the owner: open the submenu of item "index" (int32; -1 closes any
	// open one) of "menu" (pointer) at "where" (screen BPoint); "serial",
	// and "keyboard" (bool) when keys asked for it.
	kMsgMenuOpenSubmenu = '_MSB',
	// To the menu window: the submenu it opened has closed.
	kMsgMenuSubmenuClosed = '_MSC',
};

// What a copy of the items says about each.
enum {
	kMenuEntryEnabled = 0x01,
	kMenuEntryMarked = 0x02,
	kMenuEntrySeparator = 0x04,
	kMenuEntrySubmenu = 0x08,
	// Only in MenuWindow::Items: the item the keys would choose.
	kMenuEntryHighlighted = 0x10,
};

// Geometry shared by the layout (owner side) and the drawing (menu side).
namespace MenuMetrics {
const float kBorder = 1;
const float kColumnPadding = 3;
const float kLabelLeft = 22;
const float kRightPadding = 14;
const float kShortcutGap = 28;
const float kSubmenuArrow = 12;
const float kSeparatorHeight = 9;
const float kItemExtraHeight = 8;
const float kRowItemPadding = 8;
const float kRowExtraHeight = 8;
const float kRowLeft = 2;
}

// Where a menu opened without an owner window (BPopUpMenu::Go) leaves its
// answer: the chosen index, or -1 when it closed without one.
struct MenuResult {
	std::mutex lock;
	std::condition_variable changed;
	bool done = false;
	int32 index = -1;
	// Go(async) with deliversMessage: the menu window chooses the item
	// itself, as no one waits for the answer.
	BMenu* asyncMenu = NULL;

	void Finish(int32 chosen);
	// Waits for the answer; on a window's thread keeps that window drawing.
	int32 Wait();
};

// The window an open menu shows in: borderless, at the exact position
// asked, drawing a copy of the items. Choosing, Escape, a click outside,
// Left and Right are reported to the owner and close the window.
class MenuWindow : public BWindow {
public:
	MenuWindow(BRect frame, const BMessage& snapshot, BMessenger owner,
		const BMenu* menu, int32 serial, std::shared_ptr<MenuResult> result);
	virtual ~MenuWindow();

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);

	void Choose(int32 index);
	void Close(const BPoint* screenWhere, int32 step);
	void OpenSubmenu(int32 index, float top, bool byKeyboard);

	// The items as drawn, separators left out; frames in the window's
	// coordinates. On the window's thread.
	struct Item {
		BString label;
		BRect frame;
		uint32 flags;
	};
	std::vector<Item> Items() const;

private:
	void ReportClosed(const BPoint* screenWhere, int32 step);
	void Report(BMessage* message);

	MenuView* fView;
	BMessenger fOwner;
	const BMenu* fMenu;
	int32 fSerial;
	int32 fOpenSubmenu;
	std::shared_ptr<MenuResult> fResult;
	bool fReported;
};

#endif
