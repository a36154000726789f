/*
 * Shows the sorted entries of a folder and turns mouse, wheel and key input into selection,
 * scrolling and messages to the window's looper. SetItems builds the rows with their sort keys;
 * drawing, hit testing and scrolling then work from the row height and one pixel offset, fScroll,
 * which is kept between 0 and MaxScroll(). User input selects through UserSelect, which posts the
 * change, while Select alone stays silent. The scroll bar's geometry is rebuilt from the bounds
 * whenever it is needed, and only the press in fPress lasts from one event to the next.
 */
#include <FileListView.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <ScrollWheel.h>
#include <String.h>
#include <Window.h>

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

const float kIconWidth = 16.0f;
const float kInset = 4.0f;
const int32 kWheelRows = 3;
// To the list while an arrow or the track of its bar is held.
const uint32 kMsgScrollRepeat = 'flsr';


char
FoldAscii(char c)
{
	return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}


// What names are compared by before their bytes: case-folded when the name
// is UTF-8, as Linux names mostly are; an invalid one folds its ASCII only.
std::string
SortKey(const std::string& name)
{
	// Sorting and type-ahead both compare these keys, so a typed prefix must be folded here as
	// well: "README" and "readme" give the same key.
	if (g_utf8_validate(name.c_str(), gssize(name.size()), NULL)) {
		gchar* folded = g_utf8_casefold(name.c_str(), gssize(name.size()));
		std::string key = folded;
		g_free(folded);
		return key;
	}
	std::string key = name;
	for (char& c : key)
		c = FoldAscii(c);
	return key;
}


// Names that are not UTF-8 are shown with U+FFFD where they break.
std::string
Printable(const std::string& name)
{
	// For drawing only; lookups and posted messages keep the original bytes, which are what names
	// the file on disk.
	if (g_utf8_validate(name.c_str(), gssize(name.size()), NULL))
		return name;
	gchar* valid = g_utf8_make_valid(name.c_str(), gssize(name.size()));
	std::string printable = valid;
	g_free(valid);
	return printable;
}

}


FileListView::FileListView(BRect frame, const char* name, uint32 resizingMode) :
	BView(frame, name, resizingMode,
		B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS),
	fSelection(-1),
	fScroll(0),
	fPress(kMsgScrollRepeat),
	fTypedWhen(0)
{
	SetViewColor(ui_color(B_LIST_BACKGROUND_COLOR));
}


FileListView::~FileListView()
{
}


void
FileListView::SetItems(std::vector<Item> items, const char* keepSelected,
	bool keepScroll)
{
	// keepSelected is read after the old rows are destroyed, so it must not point into one of
	// them.
	fRows.clear();
	fRows.reserve(items.size());
	for (Item& item : items) {
		std::string key = SortKey(item.name);
		// The width of -1 marks the name as not yet elided; Draw does that when the row first
		// comes into view.
		fRows.push_back(
			Row{std::move(item), std::move(key), std::string(), -1.0f});
	}
	// Equal keys fall back on the bytes, so "A" stands before "a" on each reading although
	// std::sort is not stable.
	std::sort(fRows.begin(), fRows.end(), [](const Row& a, const Row& b) {
		if (a.item.isFolder != b.item.isFolder)
			return a.item.isFolder;
		int order = a.key.compare(b.key);
		return order != 0 ? order < 0 : a.item.name < b.item.name;
	});

	// Looked up after the sort, because the index refers to the new order. A name that is gone
	// gives -1.
	fSelection = keepSelected != NULL ? IndexOf(keepSelected) : -1;
	// There may be fewer rows than before, so a kept offset is cut to the new maximum.
	fScroll = keepScroll ? std::min(fScroll, MaxScroll()) : 0;
	// A name typed in one folder means nothing in the next.
	if (!keepScroll)
		fTyped.clear();
	if (fSelection >= 0)
		ScrollToSelection();
	Invalidate();
}


int32
FileListView::CountItems() const
{
	return int32(fRows.size());
}


const FileListView::Item*
FileListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= int32(fRows.size()))
		return NULL;
	// The pointer holds until the next SetItems, which replaces the rows.
	return &fRows[size_t(index)].item;
}


int32
FileListView::IndexOf(const char* name) const
{
	if (name == NULL)
		return -1;
	for (size_t i = 0; i < fRows.size(); i++) {
		if (fRows[i].item.name == name)
			return int32(i);
	}
	return -1;
}


BRect
FileListView::ItemFrame(int32 index) const
{
	BRect list = ListFrame();
	// With rows of 20 pixels and an offset of 30, row 2 starts 10 pixels below the top of the
	// list. A row scrolled out of sight gets a frame outside the list.
	float top = list.top + index * RowHeight() - fScroll;
	return BRect(list.left, top, list.right, top + RowHeight() - 1);
}


int32
FileListView::CurrentSelection() const
{
	return fSelection;
}


void
FileListView::Select(int32 index)
{
	// An index past the end selects nothing rather than the nearest row.
	if (index < -1 || index >= int32(fRows.size()))
		index = -1;
	if (index == fSelection)
		return;
	fSelection = index;
	ScrollToSelection();
	Invalidate();
}


void
FileListView::UserSelect(int32 index)
{
	int32 previous = fSelection;
	float scroll = fScroll;
	Select(index);
	// Select may have found nothing to change, for instance on a click on the row already
	// selected; the window is told only of a real change.
	if (fSelection == previous || Post(FILE_LIST_SELECTION_CHANGED, fSelection))
		return;
	// The window would not hear of the change: the list stays as it was.
	Select(previous);
	// Selecting the previous row may itself have scrolled, so the offset is put back last.
	SetScroll(scroll);
}


void
FileListView::ScrollToSelection()
{
	if (fSelection < 0)
		return;
	// Scrolls by the least that shows the whole row: with 20-pixel rows, 100 pixels in view and
	// offset 0, row 6 spans 120 to 140 and the offset becomes 40.
	float top = fSelection * RowHeight();
	float bottom = top + RowHeight();
	// BRect::Height() is bottom minus top, one less than the pixels covered, hence the + 1
	// wherever a visible height is computed.
	float visible = ListFrame().Height() + 1;
	if (top < fScroll)
		SetScroll(top);
	else if (bottom > fScroll + visible)
		SetScroll(bottom - visible);
}


void
FileListView::SetEmptyText(const char* text)
{
	fEmptyText = text != NULL ? text : "";
	if (fRows.empty())
		Invalidate();
}


float
FileListView::RowHeight() const
{
	font_height height;
	GetFontHeight(&height);
	// Rounded up so that row edges fall on whole pixels; Draw centres the text in the 6 pixels to
	// spare.
	return ceilf(height.ascent + height.descent + height.leading) + 6;
}


// Both lie inside the one-pixel frame that shows the focus.
BRect
FileListView::ListFrame() const
{
	BRect frame = Bounds().InsetByCopy(1, 1);
	frame.right -= ListScrollBar::kThickness;
	return frame;
}


ListScrollBar
FileListView::ScrollBar() const
{
	ListScrollBar bar(B_VERTICAL);
	BRect frame = Bounds().InsetByCopy(1, 1);
	// The + 1 starts the bar on the pixel right of ListFrame(), so the two neither overlap nor
	// leave a gap.
	frame.left = frame.right - ListScrollBar::kThickness + 1;
	bar.SetFrame(frame);
	bar.SetProportion(ContentHeight(), ListFrame().Height() + 1);
	return bar;
}


void
FileListView::Step(ListScrollBar::Part part)
{
	// A page overlaps the last one by a row: 100 pixels in view with rows of 20 move by 80. In a
	// view hardly taller than a row it still moves by one row.
	float page = std::max(RowHeight(), ListFrame().Height() + 1 - RowHeight());
	switch (part) {
		case ListScrollBar::kDecrementArrow:
			SetScroll(fScroll - RowHeight());
			break;
		case ListScrollBar::kIncrementArrow:
			SetScroll(fScroll + RowHeight());
			break;
		case ListScrollBar::kTrackBefore:
			SetScroll(fScroll - page);
			break;
		case ListScrollBar::kTrackAfter:
			SetScroll(fScroll + page);
			break;
		// The thumb and kNoPart step nothing; a dragged thumb is followed in MouseMoved.
		default:
			break;
	}
}


float
FileListView::ContentHeight() const
{
	return fRows.size() * RowHeight();
}


float
FileListView::MaxScroll() const
{
	// 0 while the rows fit, which also keeps the upper limit of the clamp in SetScroll from
	// falling below the lower one.
	return std::max(0.0f, ContentHeight() - (ListFrame().Height() + 1));
}


int32
FileListView::VisibleRows() const
{
	// Counts whole rows only, but at least one, so that paging moves even in a tiny view.
	return std::max(int32(1), int32((ListFrame().Height() + 1) / RowHeight()));
}


int32
FileListView::RowAt(BPoint where) const
{
	// -1 stands for the focus frame, the scroll bar and the blank space below the last row;
	// MouseDown clears the selection when a click lands in that space.
	if (!ListFrame().Contains(where))
		return -1;
	int32 row = int32(
		floorf((where.y - ListFrame().top + fScroll) / RowHeight()));
	return row >= 0 && row < int32(fRows.size()) ? row : -1;
}


void
FileListView::SetScroll(float offset)
{
	// Callers may pass offsets beyond either end, as the wheel and Step do; they are cut here.
	// Flooring keeps the rows on whole pixels while the thumb is dragged.
	offset = std::clamp(floorf(offset), 0.0f, MaxScroll());
	if (offset == fScroll)
		return;
	fScroll = offset;
	Invalidate();
}


void
FileListView::DrawIcon(BRect frame, bool isFolder)
{
	rgb_color outline = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR),
		B_DARKEN_4_TINT);
	if (isFolder) {
		BRect tab(frame.left, frame.top + 2, frame.left + 6, frame.top + 4);
		BRect body(frame.left, frame.top + 4, frame.right, frame.bottom - 1);
		SetHighColor(make_color(232, 184, 80));
		FillRect(tab);
		FillRect(body);
		SetHighColor(make_color(160, 110, 30));
		StrokeRect(body);
	} else {
		BRect page(frame.left + 2, frame.top + 1, frame.right - 2,
			frame.bottom - 1);
		SetHighColor(make_color(255, 255, 255));
		FillRect(page);
		SetHighColor(outline);
		StrokeRect(page);
		for (float y = page.top + 3; y < page.bottom - 1; y += 2)
			StrokeLine(BPoint(page.left + 2, y), BPoint(page.right - 2, y));
	}
}


void
FileListView::Draw(BRect updateRect)
{
	BRect list = ListFrame();
	float rowHeight = RowHeight();
	font_height height;
	GetFontHeight(&height);

	SetHighColor(ui_color(B_LIST_BACKGROUND_COLOR));
	FillRect(list & updateRect);

	if (fRows.empty() && !fEmptyText.empty()) {
		SetHighColor(
			tint_color(ui_color(B_LIST_BACKGROUND_COLOR), B_DARKEN_3_TINT));
		SetLowColor(ui_color(B_LIST_BACKGROUND_COLOR));
		BString text(fEmptyText.c_str());
		TruncateString(&text, B_TRUNCATE_END, list.Width() - 2 * kInset);
		DrawString(text.String(),
			BPoint(list.left + kInset, list.top + kInset + height.ascent));
	}

	// Only the rows that meet the update area are drawn.
	int32 first = std::max(int32(0),
		int32(floorf((updateRect.top - list.top + fScroll) / rowHeight)));
	// With 20-pixel rows, offset 30 and an update area from 0 to 49 below the list's top, rows 1
	// to 3 are drawn. An empty list gives -1 here, and the loop does not run.
	int32 last = std::min(int32(fRows.size()) - 1,
		int32(floorf((updateRect.bottom - list.top + fScroll) / rowHeight)));

	PushState();
	// The first and last rows may stick out of the list; the clip keeps them off the frame around
	// it.
	ClipToRect(list);
	float textLeft = list.left + kInset + kIconWidth + kInset;
	float textWidth = list.right - kInset - textLeft;
	for (int32 i = first; i <= last; i++) {
		Row& row = fRows[size_t(i)];
		float top = list.top + i * rowHeight - fScroll;
		BRect frame(list.left, top, list.right, top + rowHeight - 1);
		rgb_color background = ui_color(B_LIST_BACKGROUND_COLOR);
		rgb_color text = ui_color(B_LIST_ITEM_TEXT_COLOR);
		if (i == fSelection) {
			// Strong while the keys move it, quiet otherwise.
			if (IsFocus()) {
				background = ui_color(B_MENU_SELECTED_BACKGROUND_COLOR);
				text = ui_color(B_LIST_SELECTED_ITEM_TEXT_COLOR);
			} else {
				background = ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
			}
			SetHighColor(background);
			FillRect(frame);
		}
		float iconTop = floorf(top + (rowHeight - kIconWidth) / 2);
		DrawIcon(BRect(list.left + kInset, iconTop,
					 list.left + kInset + kIconWidth - 1,
					 iconTop + kIconWidth - 1),
			row.item.isFolder);

		// The elided name is kept with the row and made again only when the text width changes, as
		// after a resize.
		if (row.shownWidth != textWidth) {
			BString shown(Printable(row.item.name).c_str());
			TruncateString(&shown, B_TRUNCATE_MIDDLE, textWidth);
			row.shown = shown.String();
			row.shownWidth = textWidth;
		}
		SetHighColor(text);
		SetLowColor(background);
		// Centres the text: a row of 22 with ascent 12 and descent 4 puts the baseline at 15,
		// leaving 3 pixels above and 3 below.
		float baseline = floorf(
			top + (rowHeight + height.ascent - height.descent) / 2);
		DrawString(row.shown.c_str(), BPoint(textLeft, baseline));
	}
	PopState();

	// Drawn after PopState because the bar lies outside the clip set for the rows.
	ScrollBar().Draw(this, fScroll, fPress.Pressed());

	if (IsFocus()) {
		SetHighColor(ui_color(B_NAVIGATION_BASE_COLOR));
		StrokeRect(Bounds());
	} else {
		SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
		StrokeRect(Bounds());
	}
}


int32
FileListView::CurrentModifiers() const
{
	// KeyDown is not handed the modifiers, so they are taken from the message the window is
	// handling; without one they count as 0.
	int32 modifierKeys = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("modifiers", &modifierKeys);
	return modifierKeys;
}


void
FileListView::MouseDown(BPoint where)
{
	if (!IsFocus())
		MakeFocus(true);

	ListScrollBar bar = ScrollBar();
	if (bar.Frame().Contains(where)) {
		ListScrollBar::Part part = fPress.Begin(bar, where, fScroll, this);
		if (part == ListScrollBar::kNoPart)
			return;
		// The release and the moves come here, wherever the pointer goes.
		SetMouseEventMask(B_POINTER_EVENTS);
		Invalidate(bar.Frame());
		// The first step comes at once, and kMsgScrollRepeat brings the later ones. The thumb
		// moves only with the pointer.
		if (part != ListScrollBar::kThumb)
			Step(part);
		return;
	}

	int32 clicks = 1;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
	int32 row = RowAt(where);
	// Compared before UserSelect changes fSelection: a double-click whose clicks hit different
	// rows selects the second row but does not invoke it.
	bool again = row >= 0 && row == fSelection;
	UserSelect(row);
	if (clicks >= 2 && again)
		Post(FILE_LIST_INVOKED, row);
}


void
FileListView::MouseUp(BPoint)
{
	if (fPress.Pressed() == ListScrollBar::kNoPart)
		return;
	fPress.End();
	// Draw takes the pressed part from fPress, so the bar must be painted again once the press has
	// ended.
	Invalidate(ScrollBar().Frame());
}


void
FileListView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	fPress.Moved(where);
	if (fPress.TracksThumb())
		SetScroll(fPress.ThumbValue(ScrollBar(), where));
}


bigtime_t
FileListView::CurrentWhen() const
{
	// The time in the message is preferred to the clock, so keys that had to queue while the
	// window was busy still count as typed quickly.
	int64 when;
	if (Window() != NULL && Window()->CurrentMessage() != NULL
		&& Window()->CurrentMessage()->FindInt64("when", &when) == B_OK)
		return when;
	return system_time();
}


bool
FileListView::TypeAhead(const char* bytes, int32 numBytes)
{
	bigtime_t when = CurrentWhen();
	// A key stamped earlier than the last one starts a new name, as does one that comes more than
	// a second later.
	bool continues = !fTyped.empty() && when >= fTypedWhen
		&& when - fTypedWhen <= kTypeAheadInterval;
	// Takes a multi-byte character by its lead byte, or printable ASCII. Control codes such as the
	// arrows and Enter, and 0x7f, are refused and left to KeyDown.
	uint8 first = uint8(bytes[0]);
	// A space is part of a name only once the name has begun.
	bool character = numBytes > 1
		? first >= 0xc0
		: (first > 0x20 && first < 0x7f) || (first == ' ' && continues);
	if (!character)
		return false;
	std::string typed(bytes, size_t(numBytes));
	if (!continues)
		fTyped.clear();
	fTyped += typed;
	fTypedWhen = when;

	int32 count = int32(fRows.size());
	auto find = [&](const std::string& prefix, int32 start) {
		std::string key = SortKey(prefix);
		for (int32 step = 0; step < count; step++) {
			// start may equal count when the last row is selected; the modulo then wraps it to row
			// 0. Each row is looked at once, the selected one last when the search starts after
			// it.
			int32 index = (start + step) % count;
			if (fRows[size_t(index)].key.compare(0, key.size(), key) == 0)
				return index;
		}
		return int32(-1);
	};
	// A longer name may still fit the entry selected; a fresh one looks
	// past it, so that a key pressed again after a pause finds the next.
	int32 found = find(fTyped,
		continues ? std::max(int32(0), fSelection) : fSelection + 1);
	// The same key pressed quickly again and again, fitting no name as a
	// whole, walks the entries it begins.
	bool repeated = fTyped.size() > typed.size();
	for (size_t at = 0; repeated && at < fTyped.size(); at += typed.size())
		repeated = fTyped.compare(at, typed.size(), typed) == 0;
	// With "apple" selected and "avocado" next, a quick second "a" makes "aa", which fits neither;
	// the search for "a" alone then moves on to "avocado".
	if (found < 0 && repeated)
		found = find(typed, fSelection + 1);
	if (found >= 0)
		UserSelect(found);
	// True even when no entry matched: the key was part of a name and must not go on to act as
	// anything else.
	return true;
}


void
FileListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes <= 0) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	int32 count = int32(fRows.size());
	// A page keeps one row of the last page in sight.
	int32 page = std::max(int32(1), VisibleRows() - 1);
	// No selection counts as row 0 for paging. With five whole rows in view a page is 4, so Page
	// Down then selects row 4, if there are that many.
	int32 current = std::max(int32(0), fSelection);
	// With the command key held, a letter is a shortcut and must not be added to the name.
	if ((CurrentModifiers() & B_COMMAND_KEY) == 0 && TypeAhead(bytes, numBytes))
		return;
	// Any other key ends the name being typed.
	fTyped.clear();
	if (numBytes == 1) {
		switch (bytes[0]) {
			case B_UP_ARROW:
				if (count > 0)
					UserSelect(fSelection < 0
							? count - 1
							: std::max(int32(0), fSelection - 1));
				return;
			case B_DOWN_ARROW:
				// With nothing selected fSelection is -1, so this picks row 0; the up arrow picks
				// the last row in that case.
				if (count > 0)
					UserSelect(std::min(count - 1, fSelection + 1));
				return;
			case B_HOME:
				if (count > 0)
					UserSelect(0);
				return;
			case B_END:
				if (count > 0)
					UserSelect(count - 1);
				return;
			case B_PAGE_UP:
				if (count > 0)
					UserSelect(std::max(int32(0), current - page));
				return;
			case B_PAGE_DOWN:
				if (count > 0)
					UserSelect(std::min(count - 1, current + page));
				return;
			case B_ENTER:
				if (fSelection >= 0)
					Post(FILE_LIST_INVOKED, fSelection);
				return;
			case B_BACKSPACE:
				// No entry has index -1, so the message goes out without a name.
				Post(FILE_LIST_GO_UP, -1);
				return;
			default:
				break;
		}
	}
	BView::KeyDown(bytes, numBytes);
}


void
FileListView::MakeFocus(bool focus)
{
	// Called for the view losing the focus after the window moved it.
	BView::MakeFocus(focus);
	// The frame and the selected row are coloured by focus, so both have to be painted again.
	Invalidate();
}


void
FileListView::MessageReceived(BMessage* message)
{
	float deltaX;
	float deltaY;
	// A vertical delta of 1 moves three rows, 60 pixels with rows of 20.
	if (ScrollWheel::Deltas(message, &deltaX, &deltaY)) {
		// The list never scrolls sideways: Shift's sideways wheel, or a
		// wheel that rolls sideways, leaves it where it is.
		SetScroll(fScroll + deltaY * kWheelRows * RowHeight());
		return;
	}
	if (message->what == kMsgScrollRepeat) {
		if (fPress.Repeats(message->GetInt32("serial", -1), ScrollBar(),
				fScroll))
			Step(fPress.Pressed());
		return;
	}
	BView::MessageReceived(message);
}


void
FileListView::FrameResized(float, float)
{
	// A taller view lowers MaxScroll(); setting the same offset again cuts it, so that no blank
	// space opens below the last row. SetScroll does nothing when the offset still fits, hence the
	// Invalidate after it.
	SetScroll(fScroll);
	Invalidate();
}


bool
FileListView::Post(uint32 what, int32 index)
{
	// With no looper there is nobody to tell. That counts as success, or UserSelect would undo the
	// selection.
	if (Looper() == NULL)
		return true;
	BMessage* message = new (std::nothrow) BMessage(what);
	if (message == NULL)
		return false;
	const Item* item = ItemAt(index);
	if (message->AddInt32("index", index) != B_OK
		|| (item != NULL
			&& message->AddString("name", item->name.c_str()) != B_OK)) {
		delete message;
		return false;
	}
	return Looper()->PostMessage(message) == B_OK;
}
