#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <Invoker.h>
#include <Rect.h>
#include <String.h>

class BMenu;
class BView;

// One entry of a menu: a label, a message it sends when chosen, and an
// optional shortcut (a character with the command key, Ctrl on this
// platform, shown as "Ctrl+O"). The item owns its message; the menu owns
// the item. An item of a submenu opens that menu instead.
class BMenuItem : public BInvoker {
public:
	BMenuItem(const char* label, BMessage* message, char shortcut = 0,
		uint32 modifiers = 0);
	BMenuItem(BMenu* submenu, BMessage* message = NULL);
	virtual ~BMenuItem();

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	virtual void SetMarked(bool marked);
	bool IsMarked() const;
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = NULL) const;

	BMenu* Submenu() const;
	BMenu* Menu() const;
	BRect Frame() const;

	// Sends the message (with "when", "source" and "index" added) to the
	// target, by default the window of the menu.
	virtual status_t Invoke(BMessage* message = NULL);

protected:
	virtual void GetContentSize(float* width, float* height);
	virtual void DrawContent();
	virtual void Draw();
	virtual void Highlight(bool on);
	bool IsSelected() const;
	BPoint ContentLocation() const;

private:
	friend class BMenu;
	friend class BMenuBar;
	friend class MenuFieldBar;

	// "Ctrl+O", "Ctrl+Shift+S"; empty without a shortcut.
	BString ShortcutLabel() const;
	float TextHeight(float* ascent) const;

	char* fLabel;
	BMenu* fSubmenu;
	BMenu* fSuper;
	BRect fBounds;
	uint32 fModifiers;
	char fShortcut;
	bool fEnabled;
	bool fMarked;
	bool fSelected;
};

// A line between groups of items; never chosen.
class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	virtual ~BSeparatorItem();

	virtual void SetEnabled(bool enabled);

protected:
	virtual void GetContentSize(float* width, float* height);
	virtual void Draw();
};

#endif
