/*
 * Declares a labeled view that opens a menu through a menu bar it creates as its child.
 */
#ifndef _MENU_FIELD_H
#define _MENU_FIELD_H

#include <Menu.h>
#include <View.h>

class BMenuBar;

// A label and, from the divider on, a one-item menu bar that opens its
// menu. The field owns the menu.
class BMenuField : public BView {
public:
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BMenuField();

	BMenu* Menu() const;
	BMenuBar* MenuBar() const;
	// The bar's first item; the constructor adds none when it is given no menu.
	BMenuItem* MenuItem() const;

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	virtual void SetAlignment(alignment label);
	alignment Alignment() const;
	virtual void SetDivider(float position);
	float Divider() const;

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void GetPreferredSize(float* width, float* height);

private:
	// The field's own copy, freed by it; NULL when there is no label.
	char* fLabel;
	// Kept for Menu(); it is deleted through the bar's item, not by the field's destructor.
	BMenu* fMenu;
	BMenuBar* fMenuBar;
	alignment fAlignment;
	// The x, in the field's coordinates, where the bar starts.
	float fDivider;
	bool fEnabled;
};

#endif
