#ifndef _MENU_H
#define _MENU_H

#include <InterfaceDefs.h>
#include <Messenger.h>
#include <View.h>

#include <memory>
#include <vector>

class BMenuItem;
class MenuWindow;
struct MenuResult;

// A list of items laid out in a row (a menu bar) or a column. A menu that
// is not a menu bar opens in a pop-up window of its own, tracks the mouse
// and the keyboard (arrows, Enter, Escape), and closes when an item is
// chosen, on Escape, or on a click outside it. The menu owns its items.
class BMenu : public BView {
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BMenu();

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* menu);
	bool AddSeparatorItem();
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);

	int32 CountItems() const;
	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 IndexOf(BMenuItem* item) const;
	BMenuItem* FindItem(const char* label) const;
	// The first item, here or in a submenu, whose message has that code.
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindMarked() const;

	// Sets the target of every item, submenus' included.
	virtual status_t SetTargetForItems(BHandler* handler);
	virtual status_t SetTargetForItems(BMessenger messenger);
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	// Radio mode: marking an item unmarks the others, choosing marks it.
	virtual void SetRadioMode(bool on);
	bool IsRadioMode() const;
	// With label from marked, the item that shows this menu in its parent
	// takes the marked item's label.
	virtual void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked();
	BMenuItem* Superitem() const;
	BMenu* Supermenu() const;
	menu_layout Layout() const;

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void AttachedToWindow();
	virtual void GetPreferredSize(float* width, float* height);

protected:
	BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
		menu_layout layout, bool resizeToFit);

	void SetItemMargins(float left, float top, float right, float bottom);
	void GetItemMargins(float* left, float* top, float* right,
		float* bottom) const;
	// Lays the items out again and, with resize to fit, resizes the view.
	void InvalidateLayout();

private:
	friend class BMenuItem;
	friend class BMenuBar;
	friend class BMenuField;
	friend class BPopUpMenu;
	friend class BWindow;
	friend class MenuFieldBar;
	friend class MenuWindow;

	// Runs the shortcut of an enabled item here or in a submenu; true when
	// one matched.
	bool RunShortcut(uint32 key, uint32 modifiers);

	// Everything below runs on the thread of the window that shows the
	// menu's root (its menu bar or field); an open menu's window only ever
	// sees a copy of the items and reports back by message.
	void LayoutColumn(float minWidth, float* width, float* height);
	void LayoutRow(float* width, float* height);
	void FillSnapshot(BMessage* snapshot);
	// Opens the menu's window with its left-top at where (screen), moved
	// to stay on the screen. Choices go to owner, or into result.
	status_t OpenWindow(BPoint where, float minWidth, BMessenger owner,
		int32 serial, std::shared_ptr<MenuResult> result,
		BRect* screenFrame = NULL, bool highlightFirst = false);
	// Closes the menu's window and those of its open submenus.
	void CloseWindow();
	void CloseSubmenus();
	bool IsOpen() const;
	// This menu, or its open submenu that has no open submenu itself.
	BMenu* DeepestOpen();
	// Marks in radio mode and invokes; false for a disabled item or menu.
	bool ChooseItem(BMenuItem* item);
	void ItemChanged();
	void MarkedChanged(BMenuItem* marked);
	bool IsEnabledInTree() const;
	bool ContainsMenu(const BMenu* menu) const;
	BMenu* RootMenu();
	float ItemHeight() const;
	BMenuItem* ItemAtPoint(BPoint where) const;
	// Resize to fit: rows keep their width unless a subclass knows better.
	virtual void FitContent(float width, float height);

	std::vector<BMenuItem*> fItems;
	BMenuItem* fSuperitem;
	BMessenger fMenuWindow;
	menu_layout fLayout;
	float fMargins[4];
	float fOpenMinWidth;
	bool fResizeToFit;
	bool fLayoutDirty;
	bool fEnabled;
	bool fRadioMode;
	bool fLabelFromMarked;
};

#endif
