/*
 * Ties together the parts of a column list: columns, sort keys, rows, selection, scroller, header
 * and row area. Changes come in from the view or a column, update the lists first, then the scroll
 * bars, and finally invalidate what looks different. With a filter set, fRows holds every row and
 * fShown those the filter lets through, in the same order; row positions for drawing, selection
 * and scrolling refer to the shown ones. A mouse press is given to one part, remembered in
 * fTracking until the release.
 */
#include "ColumnListData.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Row.h>
#include <Window.h>

#include <algorithm>


// The scroller, header and row area receive this object while it is still being built, so their
// constructors must not use members initialized after them.
ColumnListData::ColumnListData(BColumnListView* view, border_style border,
	bool showHorizontalScrollBar) :
	fView(view),
	fBorder(border),
	fFilter(nullptr),
	fInvalid(view),
	fScroller(*this, showHorizontalScrollBar),
	fHeader(*this),
	fRowArea(*this),
	fTracking(kNotTracking)
{
}


// Deletes the rows, hidden ones included. Clear still reads the view's bounds and may send the
// selection message, so the view must be usable at this point.
ColumnListData::~ColumnListData()
{
	Clear(true);
}


void
ColumnListData::ColumnChanged(BColumnListView* list)
{
	if (list == nullptr)
		return;
	list->fData->UpdateScrollBars();
	list->fData->InvalidateAll();
}


// Room for the first column, hidden or not, and one line of rows. The 1 taken off turns a pixel
// count into a BRect size: with a border of 1, a column of 100 and a bar of 14, the width is 2 +
// 100 + 14 - 1 = 115.
void
ColumnListData::SmallestSize(float* width, float* height) const
{
	float border = ListFrames::BorderWidth(fBorder);
	float bar = ListScrollBar::kThickness;
	BColumn* first = fColumns.At(0);
	float columnWidth = first != NULL ? first->Width() : 0;
	if (width != NULL)
		*width = 2 * border + columnWidth + bar - 1;
	if (height != NULL) {
		*height = 2 * border + fHeader.Height() + float(fScroller.LineHeight())
			+ (fScroller.ShowsHorizontal() ? bar : 0) - 1;
	}
}


ListFrames
ColumnListData::Frames() const
{
	return ListFrames::Compute(fView->Bounds(), fBorder, fHeader.Height(),
		fScroller.ShowsHorizontal());
}


void
ColumnListData::UpdateScrollBars()
{
	// Remembered so that Draw can tell when the view changed size without a call to Resized.
	fLayoutBounds = fView->Bounds();
	fScroller.UpdateBars(Frames());
}


// #pragma mark - Columns


void
ColumnListData::AddColumn(BColumn* column, int32 logicalFieldIndex)
{
	bool refused;
	BColumn* old = fColumns.Add(column, logicalFieldIndex, fView, &refused);
	if (refused)
		return;
	if (old != nullptr) {
		// Taken out of the sort keys before it is deleted, so they keep no pointer to it. The new
		// column does not inherit the key.
		bool wasKey = fKeys.Remove(old);
		delete old;
		ColumnGone(old, wasKey);
		return;
	}
	UpdateScrollBars();
	InvalidateAll();
}


void
ColumnListData::RemoveColumn(BColumn* column, bool deleteIt)
{
	if (!fColumns.Remove(column))
		return;
	bool wasKey = fKeys.Remove(column);
	if (deleteIt)
		delete column;
	ColumnGone(column, wasKey);
}


// The column may be deleted: only its address is compared.
void
ColumnListData::ColumnGone(BColumn* column, bool wasKey)
{
	// A press being tracked on the column is given up, as the next mouse move would otherwise work
	// on a column that is gone.
	if (fHeader.Tracks(column) || fRowArea.Tracks(column)) {
		fTracking = kNotTracking;
		fHeader.Forget();
		fRowArea.Forget();
	}
	// When the last key went with the column, the rows simply stay in their present order.
	if (wasKey && fKeys.IsSorting()) {
		SortRows();
		InvalidateData();
	}
	UpdateScrollBars();
	InvalidateAll();
}


void
ColumnListData::MoveColumn(BColumn* column, int32 index)
{
	if (!fColumns.Move(column, index))
		return;
	UpdateScrollBars();
	InvalidateAll();
}


// #pragma mark - Sorting


void
ColumnListData::SetSortingEnabled(bool enabled)
{
	// Turning sorting off redraws the titles but leaves the rows where they are; turning it on
	// sorts them by the keys kept meanwhile.
	if (enabled == fKeys.IsEnabled())
		return;
	fKeys.SetEnabled(enabled);
	InvalidateHeader();
	if (enabled) {
		SortRows();
		InvalidateData();
	}
}


void
ColumnListData::SetSortColumn(BColumn* column, bool add, bool ascending)
{
	if (column == nullptr || column->fList != fView)
		return;
	// The key is recorded even while sorting is disabled and takes effect once it is enabled.
	fKeys.Set(column, add, ascending);
	InvalidateHeader();
	if (fKeys.IsEnabled()) {
		SortRows();
		InvalidateData();
	}
}


// fShown follows the order of fRows, so it is rebuilt after each sort. Redrawing is left to the
// caller.
void
ColumnListData::SortRows()
{
	fKeys.Sort(&fRows);
	if (fFilter != nullptr)
		RebuildShown();
}


void
ColumnListData::ClearSortColumns()
{
	fKeys.Clear();
	InvalidateHeader();
}


// #pragma mark - Rows


void
ColumnListData::AddRow(BRow* row, int32 index)
{
	// While sorting, the index asked for is ignored. Otherwise a negative or too large one means
	// the end.
	if (row == nullptr)
		return;
	int32 count = fRows.Count();
	if (fKeys.IsSorting())
		index = fKeys.SortedPlace(fRows, row);
	else if (index < 0 || index > count)
		index = count;

	bool appended = index == count;
	if (appended)
		fRows.Append(row);
	else
		fRows.Insert(index, row);
	if (fFilter != nullptr) {
		// A hidden row changes nothing in view.
		if (!fFilter->Shows(row))
			return;
		// From here on count and index refer to the shown rows, as the selection and drawing need.
		count = fShown.Count();
		index = ShownPlace(row, index, appended);
		if (index == count)
			fShown.Append(row);
		else
			fShown.Insert(index, row);
	}
	fSelection.Added(row, index);
	fScroller.UpdateBar(true, Frames());
	// A row added at the end redraws itself alone; one put in between shifts those below. With
	// five rows, adding at 5 redraws one row, adding at 2 redraws from row 2 down.
	InvalidateRowsFrom(index, index == count);
}


void
ColumnListData::AddRows(BRow* const* rows, int32 count)
{
	if (rows == nullptr)
		return;
	int32 before = fRows.Count();
	for (int32 i = 0; i < count; i++) {
		if (rows[i] != nullptr)
			fRows.Append(rows[i]);
	}
	if (fRows.Count() == before)
		return;
	// New rows are appended first and then merged as a block starting at before, instead of
	// searching a place for each one.
	if (fKeys.IsSorting())
		fKeys.MergeAppended(&fRows, before);
	int32 shownBefore = before;
	if (fFilter != nullptr) {
		shownBefore = fShown.Count();
		// Merged rows can land anywhere, so fShown is built anew. Without sorting the new rows are
		// at the end, and only they need to be put to the filter.
		if (fKeys.IsSorting())
			RebuildShown();
		else {
			for (int32 i = before; i < fRows.Count(); i++) {
				if (fFilter->Shows(fRows.At(i)))
					fShown.Append(fRows.At(i));
			}
		}
	}
	fScroller.UpdateBar(true, Frames());
	if (fKeys.IsSorting())
		InvalidateData();
	else
		InvalidateRowsFrom(shownBefore, false);
}


// Takes the row out without deleting it; it is the caller's afterwards. A row hidden by the filter
// leaves fRows and nothing else changes.
void
ColumnListData::RemoveRow(BRow* row)
{
	int32 index = IndexOf(row);
	if (fFilter != nullptr) {
		int32 all = fRows.IndexOf(row, -1);
		if (all < 0)
			return;
		fRows.Erase(all);
		if (index < 0)
			return;
	} else if (index < 0)
		return;
	// Rows below move up: what is drawn from this row on changes.
	InvalidateRowsFrom(index, false);
	// Erased after the invalidation above, while index still names a row: for the last row it
	// would be out of range afterwards.
	if (fFilter != nullptr)
		fShown.Erase(index);
	else
		fRows.Erase(index);
	bool wasSelected = fSelection.Removed(row, index);
	if (fRowArea.Tracks(row)) {
		fRowArea.ForgetRow();
		if (fTracking == kRows)
			fTracking = kNotTracking;
	}
	fScroller.UpdateBar(true, Frames());
	// Sent last, when rows, selection and scroll bars agree again, since the receiver may look at
	// the list.
	if (wasSelected)
		SendSelection();
}


void
ColumnListData::UpdateRow(BRow* row)
{
	int32 index = IndexOf(row);
	int32 all = fFilter != nullptr ? fRows.IndexOf(row, -1) : index;
	if (all < 0)
		return;
	// Without sorting a changed field cannot move the row, so redrawing it is enough.
	if (!fKeys.IsSorting()) {
		if (index >= 0)
			InvalidateRow(row, index);
		return;
	}
	if (fFilter == nullptr) {
		Reposition(&fRows, row, index);
		return;
	}
	// The row is taken out of fRows and put back without redrawing, because the view shows fShown.
	// That list then gets the same treatment with redrawing.
	fRows.Erase(all);
	fRows.Insert(fKeys.SortedPlace(fRows, row), row);
	if (index >= 0)
		Reposition(&fShown, row, index);
}


// Inserted again at its place without being treated as new: selection and
// focus are pointers and survive.
int32
ColumnListData::Reposition(RowList* rows, const BRow* row, int32 index)
{
	BRow* moved = rows->At(index);
	// Out of the list before its place is searched: with changed fields it may stand out of order,
	// and the search needs the others sorted.
	rows->Erase(index);
	InvalidateRowsFrom(std::min(index, rows->Count()), false);
	int32 place = fKeys.SortedPlace(*rows, row);
	rows->Insert(place, moved);
	// Everything between the old and new place shifts. A row going from 6 to 2 redraws from 2
	// down.
	InvalidateRowsFrom(std::min(index, place), false);
	return place;
}


void
ColumnListData::Clear(bool deleteRows)
{
	// fRows includes the hidden rows, and fShown merely repeats some of its pointers, so deleting
	// through fRows frees each row once. With deleteRows false the rows remain the caller's.
	if (deleteRows)
		fRows.ForEach([](BRow* row) { delete row; });
	fRows.Clear();
	fShown.Clear();
	bool wasSelected = fSelection.Cleared();
	fRowArea.ForgetRow();
	if (fTracking == kRows)
		fTracking = kNotTracking;
	fScroller.ToTop();
	UpdateScrollBars();
	InvalidateData();
	if (wasSelected)
		SendSelection();
}


BRow*
ColumnListData::RowAt(BPoint point) const
{
	return fRowArea.RowAt(point, Frames());
}


// The position among all rows, hidden ones counted, as opposed to IndexOf's position among those
// shown.
int32
ColumnListData::AllIndexOf(const BRow* row) const
{
	if (fFilter == nullptr)
		return IndexOf(row);
	return fRows.IndexOf(row, -1);
}


// #pragma mark - Filter


void
ColumnListData::SetFilter(BRowFilter* filter)
{
	// Setting the same filter again is not skipped: it rebuilds the shown rows, which is how a
	// changed rule takes effect. The filter is not deleted here when it is replaced.
	if (filter == nullptr && fFilter == nullptr)
		return;
	fFilter = filter;
	if (fFilter != nullptr)
		RebuildShown();
	else
		fShown.Clear();

	// What is no longer shown cannot stay selected, focused or pressed.
	BRow* selected = fSelection.Selected();
	bool deselected = selected != nullptr && !Shows(selected);
	if (deselected)
		fSelection.Deselect();
	if (fSelection.Focus() != nullptr && !Shows(fSelection.Focus()))
		fSelection.SetFocus(nullptr, -1);
	if (fTracking == kRows) {
		fTracking = kNotTracking;
		fRowArea.Forget();
	}
	fScroller.UpdateBar(true, Frames());
	// Rows above the selected one may have come or gone, so it is scrolled to again.
	if (fSelection.Selected() != nullptr)
		ScrollToRow(fSelection.Selected());
	InvalidateData();
	if (deselected)
		SendSelection();
}


// One pass over every row, appending: no row is placed among others.
void
ColumnListData::RebuildShown()
{
	// Walking fRows in order keeps fShown sorted whenever fRows is, which SortedPlace relies on.
	fShown.Clear();
	BRowFilter* filter = fFilter;
	RowList& shown = fShown;
	fRows.ForEach([filter, &shown](BRow* row) {
		if (filter->Shows(row))
			shown.Append(row);
	});
}


// Expects the row to be in fRows at index already, but not yet in fShown. Unsorted, it counts the
// shown rows before it: for X put at 2 into A, B (hidden), C the place is 1, giving A X C. That
// asks the filter about each earlier row, which appending avoids.
int32
ColumnListData::ShownPlace(const BRow* row, int32 index, bool appended) const
{
	if (fKeys.IsSorting())
		return fKeys.SortedPlace(fShown, row);
	if (appended)
		return fShown.Count();
	int32 place = 0;
	for (int32 i = 0; i < index; i++) {
		if (fFilter->Shows(fRows.At(i)))
			place++;
	}
	return place;
}


bool
ColumnListData::IsInView(const BRow* row) const
{
	int32 index = IndexOf(row);
	if (index < 0)
		return false;
	const RowList& rows = Rows();
	// The whole row must fit. A data height of 99 is 100 pixels; scrolled by 10, a row 20 high
	// with its top at 80 covers 70 to 90 and counts, one at 100 ends at 110 and does not.
	double visible = Frames().data.Height() + 1;
	double top = rows.Top(index) - fScroller.Y();
	return top >= 0 && top + rows.HeightOf(index) <= visible;
}


// #pragma mark - Selection


void
ColumnListData::Select(BRow* row, int32 index)
{
	BRow* old;
	int32 oldIndex;
	if (!fSelection.Select(row, index, &old, &oldIndex))
		return;
	if (old != nullptr)
		InvalidateRow(old, oldIndex);
	if (row != nullptr)
		InvalidateRow(row, index);
	SendSelection();
}


// A row that is not shown is ignored. Setting the focus alone neither redraws nor sends the
// selection message.
void
ColumnListData::SetFocusRow(BRow* row, bool select)
{
	int32 index = IndexOf(row);
	if (index < 0)
		return;
	if (select)
		Select(row, index);
	else
		fSelection.SetFocus(row, index);
}


void
ColumnListData::DeselectAll()
{
	if (fSelection.Selected() == nullptr)
		return;
	// Done while the selection still knows the row. The index -1 makes InvalidateRow look it up.
	InvalidateRow(fSelection.Selected(), -1);
	fSelection.Deselect();
	SendSelection();
}


void
ColumnListData::SetSelectionMessage(BMessage* message)
{
	fSelection.SetMessage(message);
}


void
ColumnListData::Send(BMessage* message)
{
	// Without a target of its own the list tells its window; a target set
	// before its handler was attached is kept and used once it is.
	if (fView->Messenger().IsValid())
		fView->BInvoker::Invoke(message);
	else if (fView->Window() != nullptr)
		BMessenger(fView->Window()).SendMessage(message);
}


void
ColumnListData::SendSelection()
{
	if (fSelection.Message() != nullptr)
		Send(fSelection.Message());
}


void
ColumnListData::Invoke(const BRow* row)
{
	BMessage* message = fView->Message();
	int32 index = row != nullptr ? AllIndexOf(row) : -1;
	if (message == nullptr || index < 0)
		return;
	// The index goes into a copy, so the view's own message is not changed by invoking. Removing
	// the name first leaves a single "index" even if the message came with one. It counts among
	// all rows, so a filter does not alter its meaning.
	BMessage copy(*message);
	copy.RemoveName("index");
	copy.AddInt32("index", index);
	Send(&copy);
}


void
ColumnListData::MoveSelection(int32 key)
{
	const RowList& rows = Rows();
	int32 count = rows.Count();
	if (count == 0)
		return;
	ListFrames frames = Frames();
	// The number of lines that fit, at least one so that paging moves even in a tiny view. A data
	// height of 199 with lines of 20 gives 10.
	int32 page = std::max<int32>(1,
		static_cast<int32>(
			(frames.data.Height() + 1) / fScroller.LineHeight()));
	int32 target = ListSelection::KeyTarget(key, IndexOf(fSelection.Focus()),
		count, page);
	if (target < 0)
		return;
	fScroller.ScrollToIndex(target, frames);
	BRow* row = rows.At(target);
	Select(row, target);
	UserSelected(row, key);
}


void
ColumnListData::UserScrolled()
{
	fView->UserScrolled();
}


void
ColumnListData::UserSelected(BRow* row, int32 key)
{
	fView->UserSelected(row, key);
}


// #pragma mark - Look


void
ColumnListData::SetFont(ColumnListViewFont font, const BFont* newFont,
	uint32 mask)
{
	if (newFont == nullptr)
		return;
	BFont* target = font == B_FONT_HEADER ? fHeader.Font() : fRowArea.Font();
	// With the full mask the font is replaced outright; otherwise just the properties named in the
	// mask are copied and the rest of the old font is kept.
	if ((mask & B_FONT_ALL) == B_FONT_ALL)
		*target = *newFont;
	else {
		if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
			char family[B_FONT_FAMILY_LENGTH + 1];
			char style[B_FONT_STYLE_LENGTH + 1];
			newFont->GetFamilyAndStyle(family, style);
			target->SetFamilyAndStyle(family, style);
		}
		if ((mask & B_FONT_SIZE) != 0)
			target->SetSize(newFont->Size());
		if ((mask & B_FONT_FACE) != 0)
			target->SetFace(newFont->Face());
	}
	if (font == B_FONT_HEADER) {
		fHeader.FontChanged();
		// The header's height is part of the frames, so the bars have to be laid out again; the
		// row font does not enter into them.
		UpdateScrollBars();
	}
	InvalidateAll();
}


BFont
ColumnListData::Font(ColumnListViewFont font) const
{
	return font == B_FONT_HEADER ? fHeader.Font() : fRowArea.Font();
}


void
ColumnListData::SetColor(ColumnListViewColor index, rgb_color color)
{
	fColors.Set(index, color);
	// The view's own color fills areas before they are drawn, so it has to match the background.
	if (index == B_COLOR_BACKGROUND)
		fView->SetViewColor(color);
	InvalidateAll();
}


// #pragma mark - Scrolling


void
ColumnListData::ScrollTo(double x, double y)
{
	fScroller.ScrollTo(x, y);
}


void
ColumnListData::ScrollToRow(const BRow* row)
{
	fScroller.ScrollToIndex(IndexOf(row), Frames());
}


// Reports UserScrolled, as other scrolling by the user does; ScrollTo and ScrollToRow do not.
void
ColumnListData::Wheel(float deltaX, float deltaY)
{
	fScroller.Wheel(deltaX, deltaY);
	UserScrolled();
}


void
ColumnListData::RepeatScroll(int32 serial)
{
	// A repeat may still arrive after the button was released; it must not scroll any more.
	if (fTracking != kScrollBar)
		return;
	fScroller.Repeat(serial);
	UserScrolled();
}


// #pragma mark - Invalidation


void
ColumnListData::InvalidateAll()
{
	fInvalid.All();
}


void
ColumnListData::InvalidateData()
{
	// Asked first to spare computing the frames when an invalidation of rows would add nothing.
	if (fInvalid.WantsRows())
		fInvalid.Data(Frames().data);
}


void
ColumnListData::InvalidateHeader()
{
	fInvalid.Header(Frames().header);
}


void
ColumnListData::InvalidateBar(bool vertical)
{
	fInvalid.Bar(vertical, fScroller.BarFrame(vertical));
}


void
ColumnListData::InvalidateRowsFrom(int32 index, bool onlyThisRow)
{
	if (fInvalid.WantsRows())
		fInvalid.RowsFrom(Rows(), index, onlyThisRow, Frames().data,
			fScroller.Y());
}


void
ColumnListData::InvalidateRow(const BRow* row, int32 index)
{
	if (!fInvalid.WantsRows() || row == nullptr)
		return;
	const RowList& rows = Rows();
	// The index is a hint: when it is out of range or names another row, such as after rows moved,
	// the row is searched for. One that is not shown is not redrawn.
	if (index < 0 || index >= rows.Count() || rows.At(index) != row)
		index = rows.IndexOf(row);
	if (index >= 0)
		InvalidateRowsFrom(index, true);
}


// #pragma mark - Hooks


void
ColumnListData::FocusChanged()
{
	if (fSelection.Selected() != nullptr)
		InvalidateRow(fSelection.Selected(), -1);
}


void
ColumnListData::Attached()
{
	UpdateScrollBars();
	InvalidateAll();
}


void
ColumnListData::Detached()
{
	// The release of a press under way will not arrive once the view is detached.
	fTracking = kNotTracking;
	fInvalid.Forget();
}


void
ColumnListData::Resized()
{
	UpdateScrollBars();
	InvalidateAll();
}


void
ColumnListData::Draw(BRect update)
{
	// Whatever was asked for is being drawn now.
	fInvalid.Forget();

	// A resize the view was not told of (its flags changed) still moves
	// the bars.
	if (fView->Bounds() != fLayoutBounds)
		UpdateScrollBars();
	ListFrames frames = Frames();
	float border = ListFrames::BorderWidth(fBorder);
	if (border > 0) {
		BRect bounds = fView->Bounds();
		fView->SetHighColor(fColors.Get(B_COLOR_SEPARATOR_BORDER));
		fView->StrokeRect(bounds);
		if (border > 1) {
			fView->SetHighColor(fColors.Get(B_COLOR_SEPARATOR_LINE));
			fView->StrokeRect(bounds.InsetByCopy(1, 1));
		}
	}

	if (update.Intersects(frames.header))
		fHeader.Draw(frames, update);
	if (update.Intersects(frames.data))
		fRowArea.Draw(frames, update);
	// The bars are drawn whatever the update area; the scroller gets it and is told whether a
	// press on a bar is being tracked.
	fScroller.Draw(frames, update, fTracking == kScrollBar);
	if (fScroller.ShowsHorizontal() && update.Intersects(frames.corner)) {
		fView->SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		fView->FillRect(frames.corner);
	}
}


// #pragma mark - Mouse


void
ColumnListData::StartTracking(Tracking tracking)
{
	fTracking = tracking;
	// Asks for pointer events outside the view too, so a drag goes on and its release is seen when
	// the mouse leaves the list.
	fView->SetMouseEventMask(B_POINTER_EVENTS);
}


void
ColumnListData::MouseDown(BPoint where)
{
	// These stand when the window has no current message: a single click of the primary button
	// without modifiers.
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	int32 modifierKeys = 0;
	int32 clicks = 1;
	BMessage* message = fView->Window() != nullptr
		? fView->Window()->CurrentMessage()
		: nullptr;
	if (message != nullptr) {
		message->FindInt32("buttons", &buttons);
		if (message->FindInt32("modifiers", &modifierKeys) != B_OK)
			modifierKeys = static_cast<int32>(modifiers());
		message->FindInt32("clicks", &clicks);
	}
	if (!fView->IsFocus())
		fView->MakeFocus(true);

	// The press is offered to the header, then the scroll bars, then the rows, and the first to
	// take it ends the search.
	ListFrames frames = Frames();
	if (frames.header.Contains(where)) {
		// The titles sort and resize with the primary button only.
		if ((buttons & B_PRIMARY_MOUSE_BUTTON) == 0)
			return;
		if (fHeader.MouseDown(where, frames, modifierKeys))
			StartTracking(kHeader);
		return;
	}
	switch (fScroller.MouseDown(where)) {
		case ListScroller::kTracking:
			StartTracking(kScrollBar);
			UserScrolled();
			return;
		// The scroller has used up the press but has nothing to follow, so neither tracking nor
		// the rows get it.
		case ListScroller::kTaken:
			return;
		case ListScroller::kMissed:
			break;
	}
	if (fRowArea.MouseDown(where, frames, static_cast<uint32>(buttons), clicks))
		StartTracking(kRows);
}


void
ColumnListData::MouseMoved(BPoint where, uint32 transit)
{
	switch (fTracking) {
		case kHeader:
			fHeader.MouseMoved(where);
			break;
		case kScrollBar:
			fScroller.MouseMoved(where);
			UserScrolled();
			break;
		case kRows:
			fRowArea.MouseMoved(where, transit);
			break;
		case kNotTracking:
			break;
	}
}


void
ColumnListData::MouseUp(BPoint)
{
	Tracking tracking = fTracking;
	// Reset before the parts handle the release, so whatever they call back into finds no press
	// under way.
	fTracking = kNotTracking;
	if (tracking == kRows)
		fRowArea.MouseUp();
	else if (tracking == kScrollBar)
		fScroller.MouseUp();
	// Both drop what they remember of the press, whichever part had it; for the header this is all
	// a release does.
	fHeader.Forget();
	fRowArea.Forget();
}
