/*
 * Implements the entries of a menu: their state, their measuring and drawing, and the message sent
 * when one is invoked. An item draws and measures through the menu that holds it, fSuper, and its
 * setters report changes there so the menu can update; an item in no menu just keeps the new
 * state. Each item owns its label copy and its submenu. Separators are items that stay disabled
 * and draw a line instead of text.
 */
#include <MenuItem.h>

#include "MenuWindow.h"

#include <Menu.h>
#include <Message.h>
#include <Window.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace MenuMetrics;


// A NULL label is stored as an empty string, because SetLabel passes fLabel to strcmp.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut,
	uint32 modifiers) :
	BInvoker(message, NULL),
	fLabel(strdup(label != NULL ? label : "")),
	fSubmenu(NULL),
	fSuper(NULL),
	fModifiers(modifiers),
	fShortcut(shortcut),
	fEnabled(true),
	fMarked(false),
	fSelected(false)
{
}


BMenuItem::BMenuItem(BMenu* submenu, BMessage* message) :
	BInvoker(message, NULL),
	fLabel(strdup(
		submenu != NULL && submenu->Name() != NULL ? submenu->Name() : "")),
	fSubmenu(submenu),
	fSuper(NULL),
	fModifiers(0),
	fShortcut(0),
	fEnabled(true),
	fMarked(false),
	fSelected(false)
{
	if (fSubmenu != NULL) {
		fSubmenu->fSuperitem = this;
		// The submenu may have had a marked item before it had a superitem, so the label is
		// brought up to date here.
		if (fSubmenu->fLabelFromMarked && fSubmenu->FindMarked() != NULL) {
			free(fLabel);
			fLabel = strdup(fSubmenu->FindMarked()->Label());
		}
	}
}


BMenuItem::~BMenuItem()
{
	// Leaves the menu first, so that its list does not keep a pointer to a deleted item.
	if (fSuper != NULL)
		fSuper->RemoveItem(this);
	delete fSubmenu;
	free(fLabel);
}


void
BMenuItem::SetLabel(const char* label)
{
	if (label == NULL)
		label = "";
	if (strcmp(label, fLabel) == 0)
		return;
	// Copies before freeing, so the old label survives when memory runs out.
	char* copy = strdup(label);
	if (copy == NULL)
		return;
	free(fLabel);
	fLabel = copy;
	if (fSuper != NULL)
		fSuper->ItemChanged();
}


const char*
BMenuItem::Label() const
{
	return fLabel;
}


void
BMenuItem::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (fSuper != NULL)
		fSuper->ItemChanged();
}


bool
BMenuItem::IsEnabled() const
{
	// Disabling a submenu also disables the item that shows it. Menus further up are not
	// considered here; Draw asks IsEnabledInTree for those.
	return fEnabled && (fSubmenu == NULL || fSubmenu->fEnabled);
}


void
BMenuItem::SetMarked(bool marked)
{
	if (marked == fMarked)
		return;
	// Clears the flags directly instead of calling SetMarked on the others, so the menu is told
	// once, below, and not for every item.
	if (marked && fSuper != NULL && fSuper->fRadioMode) {
		for (BMenuItem* other : fSuper->fItems)
			other->fMarked = false;
	}
	fMarked = marked;
	if (fSuper != NULL) {
		// Comes after fMarked is set, so FindMarked sees the new state; after unmarking the only
		// marked item it finds none.
		fSuper->MarkedChanged(fSuper->FindMarked());
		fSuper->ItemChanged();
	}
}


bool
BMenuItem::IsMarked() const
{
	return fMarked;
}


void
BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = modifiers;
	if (fSuper != NULL)
		fSuper->ItemChanged();
}


char
BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != NULL)
		*modifiers = fModifiers;
	return fShortcut;
}


BMenu*
BMenuItem::Submenu() const
{
	return fSubmenu;
}


BMenu*
BMenuItem::Menu() const
{
	return fSuper;
}


BRect
BMenuItem::Frame() const
{
	// The bounds are stale while a layout is pending, so it is done before they are returned.
	if (fSuper != NULL && fSuper->fLayoutDirty)
		fSuper->InvalidateLayout();
	return fBounds;
}


namespace {

// These overloads replace a field the message already has, so that it does not gain a second
// value, and add it otherwise. The value's type selects the field's type, hence the casts in
// Invoke.
void
SetField(BMessage& message, const char* name, int64 value)
{
	if (message.ReplaceInt64(name, value) != B_OK)
		message.AddInt64(name, value);
}


void
SetField(BMessage& message, const char* name, const void* value)
{
	if (message.ReplacePointer(name, value) != B_OK)
		message.AddPointer(name, value);
}


void
SetField(BMessage& message, const char* name, int32 value)
{
	if (message.ReplaceInt32(name, value) != B_OK)
		message.AddInt32(name, value);
}

}


status_t
BMenuItem::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;

	// The fields go into a copy, so the item's own message can be sent again unchanged.
	BMessage copy(*message);
	SetField(copy, "when", int64(system_time()));
	SetField(copy, "source", static_cast<const void*>(this));
	SetField(copy, "index", fSuper != NULL ? fSuper->IndexOf(this) : int32(-1));

	BMessenger messenger = Messenger();
	if (!messenger.IsTargetLocal()) {
		// The default target is the window showing the menu's root: the
		// window of the menu bar or field, never the menu's own pop-up.
		BMenu* root = fSuper != NULL ? fSuper->RootMenu() : NULL;
		BWindow* window = root != NULL ? root->Window() : NULL;
		// An item in no menu, or whose root menu is in no window, has no default target, and
		// nothing is sent.
		if (window == NULL)
			return B_NO_INIT;
		messenger = BMessenger(window);
	}
	return messenger.SendMessage(&copy);
}


void
BMenuItem::GetContentSize(float* width, float* height)
{
	float ascent;
	float textHeight = TextHeight(&ascent);
	// Measures with the menu's font, or the plain font while the item is in no menu.
	if (width != NULL) {
		*width = fSuper != NULL ? fSuper->StringWidth(fLabel)
								: be_plain_font->StringWidth(fLabel);
	}
	if (height != NULL)
		*height = textHeight;
}


float
BMenuItem::TextHeight(float* ascent) const
{
	font_height height;
	if (fSuper != NULL)
		fSuper->GetFontHeight(&height);
	else
		be_plain_font->GetHeight(&height);
	if (ascent != NULL)
		*ascent = height.ascent;
	// Only the sum is rounded up; the ascent is handed back as it is. Ascent 9.3 and descent 2.4
	// give 12.
	return ceilf(height.ascent + height.descent);
}


BPoint
BMenuItem::ContentLocation() const
{
	float ascent;
	float textHeight = TextHeight(&ascent);
	float left = fSuper != NULL && fSuper->Layout() == B_ITEMS_IN_ROW
		? kRowItemPadding
		: kLabelLeft - kBorder;
	// The y is the text's baseline, as DrawString expects. For a top of 20, a row of 18 pixels,
	// text 12 high and an ascent of 9.3, it is 20 + 3 + 9.3, rounded down to 32.
	return BPoint(fBounds.left + left,
		floorf(fBounds.top + (fBounds.Height() + 1 - textHeight) / 2 + ascent));
}


void
BMenuItem::DrawContent()
{
	if (fSuper != NULL)
		fSuper->DrawString(fLabel, ContentLocation());
}


void
BMenuItem::Draw()
{
	if (fSuper == NULL)
		return;
	bool enabled = IsEnabled() && fSuper->IsEnabledInTree();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	rgb_color fill = background;
	rgb_color text = ui_color(B_MENU_ITEM_TEXT_COLOR);
	// Only a highlighted, enabled item fills its bounds; the others rely on the background already
	// being painted. A disabled item looks the same whether selected or not.
	if (fSelected && enabled) {
		fill = ui_color(B_MENU_SELECTED_BACKGROUND_COLOR);
		text = ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR);
		fSuper->SetHighColor(fill);
		fSuper->FillRect(fBounds);
	} else if (!enabled)
		text = tint_color(background, B_DARKEN_3_TINT);
	// The low color must match what lies behind the text, as its edges are blended with it.
	// DrawContent uses both colors set here.
	fSuper->SetLowColor(fill);
	fSuper->SetHighColor(text);
	DrawContent();
}


void
BMenuItem::Highlight(bool on)
{
	if (on == fSelected)
		return;
	fSelected = on;
	// Repaints this item's area only, and only when the menu itself is in a window.
	if (fSuper != NULL && fSuper->Window() != NULL)
		fSuper->Invalidate(fBounds);
}


bool
BMenuItem::IsSelected() const
{
	return fSelected;
}


BString
BMenuItem::ShortcutLabel() const
{
	BString label;
	if (fShortcut == 0)
		return label;
	// Ctrl is written for any shortcut, whatever fModifiers holds: 's' with the shift key gives
	// "Ctrl+Shift+S".
	label << "Ctrl+";
	if (fModifiers & B_SHIFT_KEY)
		label << "Shift+";
	if (fModifiers & B_OPTION_KEY)
		label << "Alt+";
	label << char(toupper(static_cast<unsigned char>(fShortcut)));
	return label;
}


BSeparatorItem::BSeparatorItem() :
	BMenuItem("", NULL)
{
	// Calls the base version by name, since this class's own SetEnabled does nothing.
	BMenuItem::SetEnabled(false);
}


BSeparatorItem::~BSeparatorItem()
{
}


// Ignores the request, so a separator stays disabled and ChooseItem turns it down.
void
BSeparatorItem::SetEnabled(bool)
{
}


void
BSeparatorItem::GetContentSize(float* width, float* height)
{
	if (width != NULL)
		*width = 0;
	if (height != NULL)
		*height = kSeparatorHeight;
}


void
BSeparatorItem::Draw()
{
	BMenu* menu = Menu();
	if (menu == NULL)
		return;
	BRect frame = Frame();
	// A frame from 30 to 37 gives y 33, with the dark line there and the light one at 34, which
	// makes the line look engraved.
	float y = floorf((frame.top + frame.bottom) / 2);
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	menu->SetHighColor(tint_color(background, B_DARKEN_2_TINT));
	menu->StrokeLine(BPoint(frame.left + 4, y), BPoint(frame.right - 4, y));
	menu->SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
	menu->StrokeLine(BPoint(frame.left + 4, y + 1),
		BPoint(frame.right - 4, y + 1));
}
