/*
 * Shows an open menu in a window of its own and turns pointer and key input into one final answer.
 * MenuView draws entries copied from a snapshot message and tracks the highlight; it calls back
 * into MenuWindow to choose, close or open a submenu. Answers pass through Report, which fills a
 * shared MenuResult or, without one, sends a message to the owner, and fReported keeps a second
 * answer from following the first. A refresh replaces the whole copy, so the view works without
 * touching the menu's own items.
 */
#include "MenuWindow.h"

#include "ModalWait.h"

#include <AppDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <View.h>

#include <cmath>
#include <cstring>

using namespace MenuMetrics;


void
MenuResult::Finish(int32 chosen)
{
	std::lock_guard<std::mutex> guard(lock);
	// The first answer stands; a later call must not overwrite an index the waiter may be about to
	// read.
	if (done)
		return;
	done = true;
	index = chosen;
	changed.notify_all();
}


int32
MenuResult::Wait()
{
	std::unique_lock<std::mutex> guard(lock);
	// The predicate is tested under the lock, so an answer given before the wait began is not
	// missed.
	WaitKeepingCallerDrawn(guard, changed, [this] { return done; });
	return index;
}


// Draws the copy of the items and tracks the pointer and the keys over it.
class MenuView : public BView {
public:
	MenuView(BRect bounds, MenuWindow* window) :
		BView(bounds, "menu", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		fWindow(window),
		fHighlight(-1)
	{
		SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
	}

	void SetEntries(const BMessage& snapshot)
	{
		fEntries.clear();
		// The list ends at the first index without a label, so separators need one too, or the
		// entries after them are lost.
		for (int32 i = 0;; i++) {
			Entry entry;
			const char* label;
			if (snapshot.FindString("label", i, &label) != B_OK)
				break;
			entry.label = label;
			const char* shortcut = "";
			snapshot.FindString("shortcut", i, &shortcut);
			entry.shortcut = shortcut;
			int32 flags = 0;
			snapshot.FindInt32("flags", i, &flags);
			entry.flags = flags;
			snapshot.FindFloat("top", i, &entry.top);
			snapshot.FindFloat("bottom", i, &entry.bottom);
			fEntries.push_back(entry);
		}
		// The highlight is carried over by index and must still be choosable in the new copy: with
		// entry 5 highlighted and only four entries left, it becomes -1.
		int32 highlight = fHighlight;
		snapshot.FindInt32("highlight", &highlight);
		fHighlight = IsChoosable(highlight) ? highlight : -1;
		Invalidate();
	}

	virtual void Draw(BRect)
	{
		BRect bounds = Bounds();
		rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
		SetHighColor(tint_color(background, B_DARKEN_3_TINT));
		StrokeRect(bounds);

		font_height height;
		GetFontHeight(&height);
		float textHeight = ceilf(height.ascent + height.descent);
		for (int32 i = 0; i < int32(fEntries.size()); i++) {
			const Entry& entry = fEntries[i];
			BRect frame(kBorder, entry.top, bounds.right - kBorder,
				entry.bottom);
			if (entry.flags & kMenuEntrySeparator) {
				// A dark line with a light one just below it looks engraved; rounding down keeps
				// both on whole pixels.
				float y = floorf((frame.top + frame.bottom) / 2);
				SetHighColor(tint_color(background, B_DARKEN_2_TINT));
				StrokeLine(BPoint(frame.left + 4, y),
					BPoint(frame.right - 4, y));
				SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
				StrokeLine(BPoint(frame.left + 4, y + 1),
					BPoint(frame.right - 4, y + 1));
				continue;
			}

			bool enabled = (entry.flags & kMenuEntryEnabled) != 0;
			bool selected = i == fHighlight && enabled;
			rgb_color fill = background;
			rgb_color text = ui_color(B_MENU_ITEM_TEXT_COLOR);
			if (selected) {
				fill = ui_color(B_MENU_SELECTED_BACKGROUND_COLOR);
				text = ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR);
				SetHighColor(fill);
				FillRect(frame);
			} else if (!enabled)
				text = tint_color(background, B_DARKEN_3_TINT);
			SetLowColor(fill);
			SetHighColor(text);

			// Centres the text. Height() is bottom minus top, so + 1 gives the rows covered: for a
			// frame from 4 to 23 (20 rows), text 14 high and an ascent of 11, the baseline is 4 +
			// 3 + 11 = 18.
			float baseline = floorf(frame.top
				+ (frame.Height() + 1 - textHeight) / 2 + height.ascent);
			if (entry.flags & kMenuEntryMarked) {
				float middle = floorf((frame.top + frame.bottom) / 2);
				SetPenSize(2);
				StrokeLine(BPoint(7, middle), BPoint(10, middle + 3));
				StrokeLine(BPoint(10, middle + 3), BPoint(15, middle - 4));
				SetPenSize(1);
			}
			DrawString(entry.label.String(), BPoint(kLabelLeft, baseline));

			// Adding kBorder cancels the frame's inset, so the padding counts from the window's
			// edge: with bounds.right 199 this is 198 - 14 + 1 = 185, and a submenu arrow moves
			// the shortcut's end to 173.
			float right = frame.right - kRightPadding + kBorder;
			if (entry.flags & kMenuEntrySubmenu) {
				float middle = floorf((frame.top + frame.bottom) / 2);
				FillTriangle(BPoint(right - 4, middle - 4),
					BPoint(right, middle), BPoint(right - 4, middle + 4));
				right -= kSubmenuArrow;
			}
			if (entry.shortcut.Length() > 0) {
				float width = StringWidth(entry.shortcut.String());
				DrawString(entry.shortcut.String(),
					BPoint(floorf(right - width), baseline));
			}
		}
	}

	virtual void MouseDown(BPoint where)
	{
		// A press only highlights; the choice waits for the release.
		SetHighlight(ChoosableAt(where));
	}

	virtual void MouseUp(BPoint where)
	{
		ReleaseAt(where);
	}

	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage*)
	{
		// Leaving for an open submenu keeps its item highlighted. The
		// display reports a pointer that left on the window's edge, so the
		// border counts as outside.
		if (transit == B_EXITED_VIEW || transit == B_OUTSIDE_VIEW
			|| !InItemArea(where)) {
			if (!HasSubmenu(fHighlight))
				SetHighlight(-1);
			return;
		}
		// Over a separator or disabled item this is -1, which drops the highlight and closes an
		// open submenu, unlike leaving the item area.
		int32 index = ChoosableAt(where);
		if (index == fHighlight)
			return;
		SetHighlight(index);
		OpenSubmenuOf(index, false);
	}

	virtual void KeyDown(const char* bytes, int32 numBytes)
	{
		if (numBytes != 1)
			return;
		switch (bytes[0]) {
			case B_UP_ARROW:
				Step(-1);
				break;
			case B_DOWN_ARROW:
				Step(1);
				break;
			case B_HOME:
				// Without a highlight, Step starts at the end it is heading away from, here entry
				// 0.
				SetHighlight(-1);
				Step(1);
				break;
			case B_END:
				SetHighlight(-1);
				Step(-1);
				break;
			case B_ENTER:
			case B_SPACE:
				if (HasSubmenu(fHighlight))
					OpenSubmenuOf(fHighlight, true);
				else if (IsChoosable(fHighlight))
					fWindow->Choose(fHighlight);
				break;
			case B_ESCAPE:
				fWindow->Close(NULL, 0);
				break;
			case B_LEFT_ARROW:
				fWindow->Close(NULL, -1);
				break;
			case B_RIGHT_ARROW:
				if (HasSubmenu(fHighlight))
					OpenSubmenuOf(fHighlight, true);
				else
					fWindow->Close(NULL, 1);
				break;
		}
	}

	// Separators are left out, so positions in the result differ from entry indexes: in Open,
	// separator, Quit, the last is entry 2 but item 1.
	void GetItems(std::vector<MenuWindow::Item>* items) const
	{
		for (int32 i = 0; i < int32(fEntries.size()); i++) {
			const Entry& entry = fEntries[i];
			if ((entry.flags & kMenuEntrySeparator) != 0)
				continue;
			uint32 flags = entry.flags;
			if (i == fHighlight)
				flags |= kMenuEntryHighlighted;
			items->push_back(MenuWindow::Item{entry.label,
				BRect(kBorder, entry.top, Bounds().right - kBorder,
					entry.bottom),
				flags});
		}
	}

	// Serves both a release in this view and kMsgMenuRelease. An item with a submenu opens it
	// instead of being chosen.
	void ReleaseAt(BPoint where)
	{
		int32 index = ChoosableAt(where);
		if (HasSubmenu(index))
			OpenSubmenuOf(index, false);
		else if (index >= 0)
			fWindow->Choose(index);
	}

private:
	struct Entry {
		BString label;
		BString shortcut;
		uint32 flags = 0;
		float top = 0;
		// Lies above top, so an entry without an extent contains no pointer position.
		float bottom = -1;
	};

	// Goes through IsChoosable, so -1 is allowed and a disabled submenu item counts as having
	// none.
	bool HasSubmenu(int32 index) const
	{
		return IsChoosable(index)
			&& (fEntries[index].flags & kMenuEntrySubmenu) != 0;
	}

	// Asks for the submenu of the item at index, or for none (-1).
	void OpenSubmenuOf(int32 index, bool byKeyboard)
	{
		// Pointing at a plain item thus asks for -1, which closes the submenu another item left
		// open.
		if (index >= 0 && !HasSubmenu(index))
			index = -1;
		fWindow->OpenSubmenu(index, index >= 0 ? fEntries[index].top : 0,
			byKeyboard);
	}

	bool IsChoosable(int32 index) const
	{
		if (index < 0 || index >= int32(fEntries.size()))
			return false;
		uint32 flags = fEntries[index].flags;
		return (flags & kMenuEntryEnabled) != 0
			&& (flags & kMenuEntrySeparator) == 0;
	}

	// Disabled items and separators are never highlighted, so a release
	// over them chooses nothing and the menu stays open.
	bool InItemArea(BPoint where) const
	{
		return Bounds().InsetByCopy(kBorder, kBorder).Contains(where);
	}

	int32 ChoosableAt(BPoint where) const
	{
		if (!InItemArea(where))
			return -1;
		for (int32 i = 0; i < int32(fEntries.size()); i++) {
			if (where.y >= fEntries[i].top && where.y <= fEntries[i].bottom)
				return IsChoosable(i) ? i : -1;
		}
		return -1;
	}

	void SetHighlight(int32 index)
	{
		if (index == fHighlight)
			return;
		fHighlight = index;
		Invalidate();
	}

	// Moves to the next choosable entry, wrapping around: from 0 upwards among 4 entries, (0 - 1 +
	// 4) % 4 = 3. The try count ends the search when nothing is choosable, leaving the highlight
	// as it was.
	void Step(int32 direction)
	{
		int32 count = int32(fEntries.size());
		int32 index = fHighlight;
		for (int32 tries = 0; tries < count; tries++) {
			if (index < 0)
				index = direction > 0 ? 0 : count - 1;
			else
				index = (index + direction + count) % count;
			if (IsChoosable(index)) {
				SetHighlight(index);
				return;
			}
		}
	}

	MenuWindow* fWindow;
	std::vector<Entry> fEntries;
	// Index into fEntries, or -1. It counts separators and goes out unchanged as the chosen index,
	// so the snapshot must keep the menu's order.
	int32 fHighlight;
};


// A non-null result takes the owner's place: Report then answers through it, and no submenus are
// opened.
MenuWindow::MenuWindow(BRect frame, const BMessage& snapshot, BMessenger owner,
	const BMenu* menu, int32 serial, std::shared_ptr<MenuResult> result) :
	BWindow(frame, "menu", B_MENU_WINDOW,
		B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE
			| B_AVOID_FOCUS),
	fView(NULL),
	fOwner(owner),
	fMenu(menu),
	fSerial(serial),
	fOpenSubmenu(-1),
	fResult(result),
	fReported(false)
{
	fView = new MenuView(Bounds(), this);
	AddChild(fView);
	fView->SetEntries(snapshot);
}


MenuWindow::~MenuWindow()
{
	// Closed from outside (the application quitting): the owner still
	// hears of it.
	if (!fReported)
		ReportClosed(NULL, 0);
}


void
MenuWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case B_MOUSE_DOWN:
		{
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK
				&& !Bounds().Contains(where)) {
				// Converted to screen coordinates because the receiver lives in another window,
				// where this window's coordinates mean nothing.
				BPoint screen = ConvertToScreen(where);
				Close(&screen, 0);
				return;
			}
			break;
		}
		case B_KEY_DOWN:
		{
			// Keys reach the menu wherever the owner's focus was.
			const char* bytes;
			if (message->FindString("bytes", &bytes) == B_OK)
				fView->KeyDown(bytes, strlen(bytes));
			return;
		}
		case B_KEY_UP:
			return;
	}
	BWindow::DispatchMessage(message, handler);
}


void
MenuWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgMenuRefresh:
		{
			// The message counts pixels, while Bounds().Width() is right minus left: a menu 200
			// wide has a width of 199, hence + 1 when comparing and - 1 when resizing.
			float width;
			float height;
			if (message->FindFloat("width", &width) == B_OK
				&& message->FindFloat("height", &height) == B_OK
				&& (width != Bounds().Width() + 1
					|| height != Bounds().Height() + 1))
				ResizeTo(width - 1, height - 1);
			fView->SetEntries(*message);
			break;
		}
		case kMsgMenuClose:
			Close(NULL, 0);
			break;
		case kMsgMenuSubmenuClosed:
			// Pointing at the same item again opens it again.
			fOpenSubmenu = -1;
			break;
		case kMsgMenuRelease:
		{
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK)
				fView->ReleaseAt(ConvertFromScreen(where));
			break;
		}
		default:
			BWindow::MessageReceived(message);
	}
}


void
MenuWindow::Choose(int32 index)
{
	if (fReported)
		return;
	BMessage chosen(kMsgMenuChosen);
	chosen.AddPointer("menu", fMenu);
	chosen.AddInt32("index", index);
	chosen.AddInt32("serial", fSerial);
	Report(&chosen);
	// Comes after the report, since Quit ends the window and its members must not be used
	// afterwards.
	Quit();
}


std::vector<MenuWindow::Item>
MenuWindow::Items() const
{
	std::vector<Item> items;
	fView->GetItems(&items);
	return items;
}


// Asks the owner to open the submenu, or to close the open one for index -1. The position allows
// for the submenu's own border and padding: an item with top 30 asks for 30 - 1 - 3 = 26.
void
MenuWindow::OpenSubmenu(int32 index, float top, bool byKeyboard)
{
	// A menu without an owner window (BPopUpMenu::Go) opens no submenus.
	if (fReported || fResult != NULL || (index < 0 && fOpenSubmenu < 0))
		return;
	// The pointer need not ask twice, but keys do, so that the owner learns the keyboard is now in
	// use.
	if (index == fOpenSubmenu && !byKeyboard)
		return;
	fOpenSubmenu = index;
	BMessage open(kMsgMenuOpenSubmenu);
	open.AddPointer("menu", fMenu);
	open.AddInt32("index", index);
	open.AddInt32("serial", fSerial);
	open.AddBool("keyboard", byKeyboard);
	// The submenu's first item lines up with its item here.
	open.AddPoint("where",
		ConvertToScreen(BPoint(Bounds().right + 1,
			top - MenuMetrics::kBorder - MenuMetrics::kColumnPadding)));
	fOwner.SendMessage(&open);
}


void
MenuWindow::Close(const BPoint* screenWhere, int32 step)
{
	if (fReported)
		return;
	ReportClosed(screenWhere, step);
	Quit();
}


// Neither checks fReported nor quits, because the destructor uses it too; callers make the check
// first.
void
MenuWindow::ReportClosed(const BPoint* screenWhere, int32 step)
{
	BMessage closed(kMsgMenuClosed);
	closed.AddPointer("menu", fMenu);
	closed.AddInt32("serial", fSerial);
	if (screenWhere != NULL)
		closed.AddPoint("where", *screenWhere);
	if (step != 0)
		closed.AddInt32("step", step);
	Report(&closed);
}


void
MenuWindow::Report(BMessage* message)
{
	// Set before anything is sent, so the destructor that runs after Quit does not report a second
	// time.
	fReported = true;
	if (fResult != NULL) {
		// A close leaves this at -1, which the waiter reads as no choice.
		int32 index = -1;
		if (message->what == kMsgMenuChosen)
			message->FindInt32("index", &index);
		// Runs on this window's thread, before Finish marks the result done.
		if (index >= 0 && fResult->asyncMenu != NULL) {
			BMenu* menu = fResult->asyncMenu;
			menu->ChooseItem(menu->ItemAt(index));
		}
		fResult->Finish(index);
		return;
	}
	fOwner.SendMessage(message);
}
