#ifndef _MENU_BAR_H
#define _MENU_BAR_H

#include <Menu.h>

class BMessageFilter;

enum menu_bar_border {
	B_BORDER_FRAME,
	B_BORDER_CONTENTS,
	B_BORDER_EACH_ITEM,
};

// The row of menus at the top of a window. With resize to fit it takes the
// height of its items and, following the window's left and right, its
// width. The first menu bar added to a window is its key menu bar.
class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	virtual ~BMenuBar();

	virtual void SetBorder(menu_bar_border border);
	menu_bar_border Border() const;

	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void MessageReceived(BMessage* message);

private:
	friend class BMenuField;
	friend class BWindow;
	friend class MenuBarFilter;
	friend class MenuFieldBar;

	// The menu a key press opens: F10 the first one that can open, Alt
	// with a letter the first whose title starts with it (in any case);
	// -1 for any other key or when that menu cannot open.
	int32 MenuForKey(BMessage* message) const;
	static bool IsMenuBarKey(BMessage* message);
	bool CanOpen(int32 index) const;
	// Opens the menu of the item at index, closing another one first; from
	// the keyboard with its first item highlighted.
	void OpenMenu(int32 index, bool byKeyboard = false);
	void CloseMenu();
	// The open menu's window is gone: forget it without telling it.
	void EndTracking();
	bool IsTracking() const;
	void ForwardToMenu(BMessage* message);
	void OpenSubmenu(BMessage* message);
	void StepMenu(int32 step);
	virtual BPoint MenuLocation(BMenuItem* item, float* minWidth);
	virtual void FitContent(float width, float height);

	menu_bar_border fBorder;
	BMessageFilter* fFilter;
	BRect fOpenFrame;
	BPoint fPressPoint;
	int32 fOpenIndex;
	int32 fSerial;
};

#endif
