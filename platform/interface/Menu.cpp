/*
 * Keeps an ordered list of owned items, lays them out as a row or a column, and opens a column in
 * a separate MenuWindow. That window is given a snapshot message of labels, flags and frames, and
 * is reached through a messenger afterwards. Changes to the items go through ItemChanged, which
 * lays out again or defers that, and sends an open window a new snapshot. Menus form a tree
 * through fSubmenu and fSuperitem; closing, searching and shortcuts walk down it, while enabled
 * checks walk up.
 */
#include <Menu.h>

#include "MenuWindow.h"

#include <MenuItem.h>
#include <Message.h>
#include <Screen.h>
#include <Window.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

using namespace MenuMetrics;


BMenu::BMenu(const char* name, menu_layout layout) :
	BView(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	fSuperitem(NULL),
	fLayout(layout),
	fMargins{0, 0, 0, 0},
	fOpenMinWidth(0),
	fResizeToFit(true),
	fLayoutDirty(false),
	fEnabled(true),
	fRadioMode(false),
	fLabelFromMarked(false)
{
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
}


BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	menu_layout layout, bool resizeToFit) :
	BView(frame, name, resizingMode, flags),
	fSuperitem(NULL),
	fLayout(layout),
	fMargins{0, 0, 0, 0},
	fOpenMinWidth(0),
	fResizeToFit(resizeToFit),
	fLayoutDirty(false),
	fEnabled(true),
	fRadioMode(false),
	fLabelFromMarked(false)
{
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
}


BMenu::~BMenu()
{
	// Closing walks the items to reach their submenus, so it comes before they are deleted.
	CloseWindow();
	for (BMenuItem* item : fItems) {
		// Unlinked first, so that the item does not point to a menu under destruction while it is
		// deleted.
		item->fSuper = NULL;
		delete item;
	}
}


bool
BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}


// Takes ownership on success. On false, for an item already in a menu or an index outside 0 to
// CountItems(), the item stays the caller's.
bool
BMenu::AddItem(BMenuItem* item, int32 index)
{
	if (item == NULL || item->fSuper != NULL || index < 0
		|| index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->fSuper = this;
	// In radio mode a newly added marked item takes the mark from the others.
	if (item->fMarked && fRadioMode) {
		for (BMenuItem* other : fItems)
			other->fMarked = other == item;
	}
	if (item->fMarked)
		MarkedChanged(FindMarked());
	ItemChanged();
	return true;
}


bool
BMenu::AddItem(BMenu* menu)
{
	if (menu == NULL || menu->fSuperitem != NULL)
		return false;
	BMenuItem* item = new BMenuItem(menu);
	if (!AddItem(item)) {
		// Both links are cut before the item is deleted, so the menu remains the caller's and
		// keeps no pointer to the deleted item.
		item->fSubmenu = NULL;
		menu->fSuperitem = NULL;
		delete item;
		return false;
	}
	return true;
}


bool
BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem);
}


// The item is detached, not deleted: ownership passes back to the caller.
bool
BMenu::RemoveItem(BMenuItem* item)
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	if (found == fItems.end())
		return false;
	fItems.erase(found);
	item->fSuper = NULL;
	item->fSelected = false;
	if (item->fSubmenu != NULL)
		item->fSubmenu->CloseWindow();
	// The item is already out of the list, so the label comes from a remaining mark, or from the
	// menu's name if there is none.
	if (item->fMarked)
		MarkedChanged(FindMarked());
	ItemChanged();
	return true;
}


BMenuItem*
BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item != NULL)
		RemoveItem(item);
	return item;
}


int32
BMenu::CountItems() const
{
	return int32(fItems.size());
}


BMenuItem*
BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return NULL;
	return fItems[index];
}


BMenu*
BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != NULL ? item->Submenu() : NULL;
}


int32
BMenu::IndexOf(BMenuItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found != fItems.end() ? int32(found - fItems.begin()) : -1;
}


// Looks through this menu's own items before going into submenus, so a match here wins over an
// earlier one nested deeper.
BMenuItem*
BMenu::FindItem(const char* label) const
{
	if (label == NULL)
		return NULL;
	for (BMenuItem* item : fItems) {
		if (strcmp(item->Label(), label) == 0)
			return item;
	}
	for (BMenuItem* item : fItems) {
		if (item->fSubmenu != NULL) {
			BMenuItem* found = item->fSubmenu->FindItem(label);
			if (found != NULL)
				return found;
		}
	}
	return NULL;
}


BMenuItem*
BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		// An item without a message does not match, even when the command sought is 0.
		if (item->Message() != NULL && item->Command() == command)
			return item;
	}
	for (BMenuItem* item : fItems) {
		if (item->fSubmenu != NULL) {
			BMenuItem* found = item->fSubmenu->FindItem(command);
			if (found != NULL)
				return found;
		}
	}
	return NULL;
}


BMenuItem*
BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item->fMarked)
			return item;
	}
	return NULL;
}


// An item with a submenu passes the handler down and keeps its own target. A failure does not stop
// the loop; the first error is returned.
status_t
BMenu::SetTargetForItems(BHandler* handler)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->fSubmenu != NULL
			? item->fSubmenu->SetTargetForItems(handler)
			: item->SetTarget(handler);
		if (status != B_OK && result == B_OK)
			result = status;
	}
	return result;
}


status_t
BMenu::SetTargetForItems(BMessenger messenger)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->fSubmenu != NULL
			? item->fSubmenu->SetTargetForItems(messenger)
			: item->SetTarget(messenger);
		if (status != B_OK && result == B_OK)
			result = status;
	}
	return result;
}


void
BMenu::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (!enabled)
		CloseWindow();
	// The supermenu shows this menu's item, so it has to be refreshed too.
	if (fSuperitem != NULL && fSuperitem->fSuper != NULL)
		fSuperitem->fSuper->ItemChanged();
	if (Window() != NULL)
		Invalidate();
}


bool
BMenu::IsEnabled() const
{
	return fEnabled;
}


// Climbs from this menu to the root, testing both the menu and the item that holds it at each
// level, so one disabled ancestor disables everything below.
bool
BMenu::IsEnabledInTree() const
{
	for (const BMenu* menu = this; menu != NULL; menu = menu->Supermenu()) {
		if (!menu->fEnabled)
			return false;
		if (menu->fSuperitem != NULL && !menu->fSuperitem->fEnabled)
			return false;
	}
	return true;
}


// Turning the mode off changes no marks. Turning it on keeps the mark FindMarked would return, so
// a label taken from the marked item stays right.
void
BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
	if (!on)
		return;
	// Keep the first mark only.
	bool seen = false;
	for (BMenuItem* item : fItems) {
		if (item->fMarked) {
			item->fMarked = !seen;
			seen = true;
		}
	}
	ItemChanged();
}


bool
BMenu::IsRadioMode() const
{
	return fRadioMode;
}


// Turning this off leaves the superitem with the label it last had.
void
BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	if (on)
		MarkedChanged(FindMarked());
}


bool
BMenu::IsLabelFromMarked()
{
	return fLabelFromMarked;
}


BMenuItem*
BMenu::Superitem() const
{
	return fSuperitem;
}


BMenu*
BMenu::Supermenu() const
{
	return fSuperitem != NULL ? fSuperitem->fSuper : NULL;
}


menu_layout
BMenu::Layout() const
{
	return fLayout;
}


void
BMenu::Draw(BRect updateRect)
{
	for (BMenuItem* item : fItems) {
		if (item->fBounds.Intersects(updateRect))
			item->Draw();
	}
}


void
BMenu::MouseDown(BPoint where)
{
	// A column menu placed in a window as a plain view: a click chooses.
	if (fLayout == B_ITEMS_IN_ROW)
		return;
	BMenuItem* item = ItemAtPoint(where);
	if (item != NULL)
		ChooseItem(item);
}


void
BMenu::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}


void
BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}


void
BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	BView::KeyDown(bytes, numBytes);
}


void
BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
	InvalidateLayout();
}


// Lays out as it measures, so the items' frames are rewritten too, for a column without
// fOpenMinWidth. The layout gives pixel counts; the result is one less, as a rect's width and
// height are.
void
BMenu::GetPreferredSize(float* width, float* height)
{
	float w;
	float h;
	if (fLayout == B_ITEMS_IN_ROW)
		LayoutRow(&w, &h);
	else
		LayoutColumn(0, &w, &h);
	if (width != NULL)
		*width = w - 1;
	if (height != NULL)
		*height = h - 1;
}


void
BMenu::SetItemMargins(float left, float top, float right, float bottom)
{
	fMargins[0] = left;
	fMargins[1] = top;
	fMargins[2] = right;
	fMargins[3] = bottom;
	InvalidateLayout();
}


void
BMenu::GetItemMargins(float* left, float* top, float* right,
	float* bottom) const
{
	if (left != NULL)
		*left = fMargins[0];
	if (top != NULL)
		*top = fMargins[1];
	if (right != NULL)
		*right = fMargins[2];
	if (bottom != NULL)
		*bottom = fMargins[3];
}


// Lays out at once rather than marking the layout stale; ItemChanged does the deferring.
void
BMenu::InvalidateLayout()
{
	float width;
	float height;
	if (fLayout == B_ITEMS_IN_ROW)
		LayoutRow(&width, &height);
	else
		LayoutColumn(fOpenMinWidth, &width, &height);
	if (fResizeToFit)
		FitContent(width, height);
	if (Window() != NULL)
		Invalidate();
}


// Only the height follows the content; the view keeps its width.
void
BMenu::FitContent(float, float height)
{
	ResizeTo(Bounds().Width(), height - 1);
}


float
BMenu::ItemHeight() const
{
	font_height height;
	GetFontHeight(&height);
	return ceilf(height.ascent + height.descent) + kItemExtraHeight;
}


// Margins count towards the row's height but lie outside the items: a row of 20 with a top margin
// of 2 and a bottom margin of 3 gives item frames from y 2 to 16.
void
BMenu::LayoutRow(float* width, float* height)
{
	fLayoutDirty = false;
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	float rowHeight = ceilf(fontHeight.ascent + fontHeight.descent)
		+ kRowExtraHeight + fMargins[1] + fMargins[3];
	float x = kRowLeft + fMargins[0];
	for (BMenuItem* item : fItems) {
		float itemWidth;
		item->GetContentSize(&itemWidth, NULL);
		// Rounded up to whole pixels, so that neighbouring items meet without a gap or an overlap.
		itemWidth = ceilf(itemWidth) + 2 * kRowItemPadding;
		item->fBounds = BRect(x, fMargins[1], x + itemWidth - 1,
			rowHeight - fMargins[3] - 1);
		x += itemWidth;
	}
	*width = x + fMargins[2];
	*height = rowHeight;
}


// Labels and shortcuts have separate maximums, as they stand in separate columns: labels of 40 and
// 60 with shortcuts of 30 and 20 need 60 + 30, plus gaps and padding.
void
BMenu::LayoutColumn(float minWidth, float* width, float* height)
{
	fLayoutDirty = false;
	float labelWidth = 0;
	float shortcutWidth = 0;
	bool hasSubmenu = false;
	float y = kBorder + kColumnPadding + fMargins[1];
	float itemHeight = ItemHeight();
	for (BMenuItem* item : fItems) {
		float h = itemHeight;
		if (dynamic_cast<BSeparatorItem*>(item) != NULL)
			h = kSeparatorHeight;
		else {
			float w;
			item->GetContentSize(&w, NULL);
			labelWidth = std::max(labelWidth, w);
			BString shortcut = item->ShortcutLabel();
			if (shortcut.Length() > 0)
				shortcutWidth = std::max(shortcutWidth,
					StringWidth(shortcut.String()));
			hasSubmenu |= item->fSubmenu != NULL;
		}
		// The right edge is provisional; it is set below, once the widest item is known.
		item->fBounds = BRect(kBorder, y, kBorder, y + h - 1);
		y += h;
	}
	float w = kLabelLeft + labelWidth + kRightPadding + fMargins[0]
		+ fMargins[2];
	if (shortcutWidth > 0)
		w += kShortcutGap + shortcutWidth;
	if (hasSubmenu)
		w += kSubmenuArrow;
	w = ceilf(std::max(w, minWidth));
	for (BMenuItem* item : fItems)
		item->fBounds.right = w - 1 - kBorder;
	*width = w;
	*height = y + kColumnPadding + kBorder + fMargins[3];
}


// The fields are parallel arrays: entry i of label, shortcut, flags, top and bottom belongs to
// item i. An item must add to all five, separators included, or later entries would shift.
void
BMenu::FillSnapshot(BMessage* snapshot)
{
	float width;
	float height;
	LayoutColumn(fOpenMinWidth, &width, &height);
	snapshot->AddFloat("width", width);
	snapshot->AddFloat("height", height);
	// Asked once for the whole menu, since the answer depends on its ancestors and not on the
	// item.
	bool enabled = IsEnabledInTree();
	for (BMenuItem* item : fItems) {
		uint32 flags = 0;
		if (dynamic_cast<BSeparatorItem*>(item) != NULL)
			flags |= kMenuEntrySeparator;
		else if (enabled && item->IsEnabled())
			flags |= kMenuEntryEnabled;
		if (item->fMarked)
			flags |= kMenuEntryMarked;
		if (item->fSubmenu != NULL)
			flags |= kMenuEntrySubmenu;
		snapshot->AddString("label", item->Label());
		snapshot->AddString("shortcut", item->ShortcutLabel());
		snapshot->AddInt32("flags", int32(flags));
		snapshot->AddFloat("top", item->fBounds.top);
		snapshot->AddFloat("bottom", item->fBounds.bottom);
	}
}


status_t
BMenu::OpenWindow(BPoint where, float minWidth, BMessenger owner, int32 serial,
	std::shared_ptr<MenuResult> result, BRect* screenFrame, bool highlightFirst)
{
	CloseWindow();
	// Set before the snapshot is filled, since the column layout in FillSnapshot reads it.
	fOpenMinWidth = minWidth;
	BMessage snapshot(kMsgMenuRefresh);
	FillSnapshot(&snapshot);
	float width = 0;
	float height = 0;
	snapshot.FindFloat("width", &width);
	snapshot.FindFloat("height", &height);
	// The marked item of a radio menu is highlighted whether or not highlightFirst is set. Without
	// one, highlightFirst picks the first enabled item that is no separator, and the field is left
	// out if there is none.
	if (fRadioMode && FindMarked() != NULL)
		snapshot.AddInt32("highlight", IndexOf(FindMarked()));
	else if (highlightFirst) {
		for (BMenuItem* item : fItems) {
			if (item->IsEnabled()
				&& dynamic_cast<BSeparatorItem*>(item) == NULL) {
				snapshot.AddInt32("highlight", IndexOf(item));
				break;
			}
		}
	}

	// Kept on the screen: pushed left and up from the far edges first, so
	// a menu larger than the screen still shows its top-left.
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	// On a screen whose right edge is 1279, a menu 200 wide asked for at 1200 would end at 1399,
	// so it moves to 1080 and ends at 1279.
	if (where.x + width - 1 > screen.right)
		where.x = screen.right - width + 1;
	if (where.y + height - 1 > screen.bottom)
		where.y = screen.bottom - height + 1;
	where.x = std::max(where.x, screen.left);
	where.y = std::max(where.y, screen.top);

	BRect frame(where.x, where.y, where.x + width - 1, where.y + height - 1);
	MenuWindow* window = new MenuWindow(frame, snapshot, owner, this, serial,
		result);
	// Only a messenger is kept, not the window's pointer; IsOpen tests whether it is valid.
	fMenuWindow = BMessenger(window);
	if (screenFrame != NULL)
		*screenFrame = frame;
	window->Show();
	return B_OK;
}


// Works with CloseSubmenus to close the whole branch, deepest windows first. The close is a
// message, so the window may outlast this call, but IsOpen is false at once because the messenger
// is dropped.
void
BMenu::CloseWindow()
{
	CloseSubmenus();
	if (fMenuWindow.IsValid())
		fMenuWindow.SendMessage(kMsgMenuClose);
	fMenuWindow = BMessenger();
}


void
BMenu::CloseSubmenus()
{
	for (BMenuItem* item : fItems) {
		if (item->fSubmenu != NULL)
			item->fSubmenu->CloseWindow();
	}
}


// Follows the first open submenu at each level. Returns this menu when no submenu is open, even if
// it is not open itself.
BMenu*
BMenu::DeepestOpen()
{
	for (BMenuItem* item : fItems) {
		if (item->fSubmenu != NULL && item->fSubmenu->IsOpen())
			return item->fSubmenu->DeepestOpen();
	}
	return this;
}


bool
BMenu::IsOpen() const
{
	return fMenuWindow.IsValid();
}


// False means nothing was sent: the item is foreign, disabled, a separator or a submenu's holder,
// or an ancestor is disabled. True says it was chosen, not that its message was delivered.
bool
BMenu::ChooseItem(BMenuItem* item)
{
	if (item == NULL || item->fSuper != this || !item->IsEnabled()
		|| !IsEnabledInTree() || item->fSubmenu != NULL
		|| dynamic_cast<BSeparatorItem*>(item) != NULL)
		return false;
	// Marked before the message is sent, so a receiver that looks at the menu finds the new mark.
	if (fRadioMode)
		item->SetMarked(true);
	item->Invoke();
	return true;
}


void
BMenu::ItemChanged()
{
	// A shown row lays out at once (its size is the bar's); a column waits
	// until its frames are asked for or it opens, so filling a long menu
	// does not measure every label once per item added.
	if (fLayout == B_ITEMS_IN_ROW || Window() != NULL || IsOpen())
		InvalidateLayout();
	else
		fLayoutDirty = true;
	if (IsOpen()) {
		BMessage refresh(kMsgMenuRefresh);
		FillSnapshot(&refresh);
		fMenuWindow.SendMessage(&refresh);
	}
}


// With no mark left, the superitem goes back to the menu's name.
void
BMenu::MarkedChanged(BMenuItem* marked)
{
	if (!fLabelFromMarked || fSuperitem == NULL)
		return;
	fSuperitem->SetLabel(marked != NULL ? marked->Label() : Name());
}


// A menu counts as containing itself.
bool
BMenu::ContainsMenu(const BMenu* menu) const
{
	if (menu == this)
		return true;
	for (BMenuItem* item : fItems) {
		if (item->fSubmenu != NULL && item->fSubmenu->ContainsMenu(menu))
			return true;
	}
	return false;
}


BMenu*
BMenu::RootMenu()
{
	BMenu* menu = this;
	while (menu->Supermenu() != NULL)
		menu = menu->Supermenu();
	return menu;
}


// Relies on the frames from the last layout and does not lay out itself.
BMenuItem*
BMenu::ItemAtPoint(BPoint where) const
{
	for (BMenuItem* item : fItems) {
		if (item->fBounds.Contains(where))
			return item;
	}
	return NULL;
}


// Searches depth first in item order and stops at the first item that can be chosen. A disabled
// menu is skipped with all its submenus.
bool
BMenu::RunShortcut(uint32 key, uint32 modifiers)
{
	if (!fEnabled || key == 0)
		return false;
	const uint32 kExtra = B_SHIFT_KEY | B_OPTION_KEY;
	for (BMenuItem* item : fItems) {
		if (item->fSubmenu != NULL) {
			if (item->fSubmenu->RunShortcut(key, modifiers))
				return true;
			continue;
		}
		// Shortcuts match without regard to case, for ASCII keys only; the range check also keeps
		// tolower within the values it accepts.
		if (item->fShortcut == 0 || key > 0x7f
			|| tolower(int(key))
				!= tolower(static_cast<unsigned char>(item->fShortcut)))
			continue;
		// Shift may come along with a letter; the option key must match.
		uint32 wanted = item->fModifiers & kExtra;
		// An item with neither extra modifier runs with Shift held but not with Option; one that
		// asks for Shift needs it.
		if ((modifiers & wanted) != wanted
			|| (modifiers & B_OPTION_KEY) != (wanted & B_OPTION_KEY))
			continue;
		// A match that cannot be chosen, such as a disabled item, lets the search go on to another
		// with the same key.
		if (ChooseItem(item))
			return true;
	}
	return false;
}
