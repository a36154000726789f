/*
 * Draws the header's titles and sort marks and turns mouse presses there into column resizing or
 * sorting. A press near a resizable column's right edge records the column, the mouse position and
 * the starting width; MouseMoved then sets widths from these until Forget clears the column. Any
 * other press on a title changes the sort keys through the list, which also supplies the view,
 * colours and columns used for drawing.
 */
#include "ListHeader.h"

#include "ColumnListData.h"
#include "ListColors.h"
#include "ListFrames.h"

#include <ColumnListView.h>
#include <View.h>

#include <cmath>

namespace {

// Pixels each side of a header edge that grab it for resizing.
const float kResizeSlop = 3;
const float kHeaderPadding = 8;

}


ListHeader::ListHeader(ColumnListData& list) :
	fList(list),
	fFont(be_plain_font),
	fResized(nullptr),
	fStartX(0),
	fStartWidth(0)
{
	// Sets fHeight, which the initializer list leaves out.
	FontChanged();
}


void
ListHeader::FontChanged()
{
	font_height height;
	fFont.GetHeight(&height);
	// Rounded up to whole pixels before the padding: ascent 10.2 and descent 3.1 give 14 + 8 = 22.
	fHeight = std::ceil(height.ascent + height.descent) + kHeaderPadding;
}


void
ListHeader::Draw(const ListFrames& frames, BRect update)
{
	BView* view = fList.View();
	const ListColors& colors = fList.Colors();
	BRect header = frames.header;
	// The qualified call runs BView's own SetFont even if the view's class overrides it.
	view->BView::SetFont(&fFont);
	view->SetHighColor(colors.Get(B_COLOR_HEADER_BACKGROUND));
	view->FillRect(header & update);
	view->SetHighColor(colors.Get(B_COLOR_SEPARATOR_LINE));
	view->StrokeLine(BPoint(header.left, header.bottom),
		BPoint(header.right, header.bottom));

	BRect titles = header;
	// Keeps titles and column separators off the line just drawn along the header's bottom.
	titles.bottom--;
	const SortKeys& keys = fList.Keys();
	fList.Columns().ForEachCellIn(titles & update, fList.ColumnsLeft(frames),
		titles.top, titles.bottom,
		[&](BColumn* column, BRect cell, BRect visible) {
			// Each column draws within its own pushed state, so its clipping and colours do not
			// reach the next one.
			view->PushState();
			view->ClipToRect(visible);
			view->SetHighColor(colors.Get(B_COLOR_HEADER_TEXT));
			column->DrawTitle(cell, view);
			int32 key = keys.KeyIndex(column);
			if (keys.IsEnabled() && key >= 0) {
				DrawSortMark(cell, key, column->IsSortAscending(),
					column->Alignment());
			}
			view->SetHighColor(colors.Get(B_COLOR_SEPARATOR_LINE));
			view->StrokeLine(BPoint(cell.right, cell.top + 2),
				BPoint(cell.right, cell.bottom - 2));
			view->PopState();
		});
}


void
ListHeader::DrawSortMark(BRect cell, int32 key, bool ascending, alignment align)
{
	// The primary key's mark is dark, further keys' lighter; it sits away
	// from the title's side.
	BView* view = fList.View();
	const ListColors& colors = fList.Colors();
	float size = 7;
	// In a cell from 0 to 99 the mark spans 88 to 95, or 4 to 11 when the title is right-aligned.
	float left = align == B_ALIGN_RIGHT ? cell.left + 4 : cell.right - 4 - size;
	float middle = std::floor((cell.top + cell.bottom) / 2);
	float top = middle - 2;
	float bottom = middle + 2;
	rgb_color text = colors.Get(B_COLOR_HEADER_TEXT);
	view->SetHighColor(key == 0
			? text
			: ListColors::Mix(text, colors.Get(B_COLOR_HEADER_BACKGROUND),
				0.55f));
	if (ascending) {
		view->FillTriangle(BPoint(left + size / 2, top), BPoint(left, bottom),
			BPoint(left + size, bottom));
	} else {
		view->FillTriangle(BPoint(left, top), BPoint(left + size, top),
			BPoint(left + size / 2, bottom));
	}
}


bool
ListHeader::MouseDown(BPoint where, const ListFrames& frames, int32 modifiers)
{
	// The nearest edge within reach resizes the column left of it;
	// elsewhere, or on a fixed column's edge, the click sorts.
	BColumn* edge = nullptr;
	// Starts just beyond the reach, so the first edge within 3 pixels wins until a strictly nearer
	// one comes. With edges at 100 and 105, a press at 103 is 3 and 2 away and takes the second.
	float nearest = kResizeSlop + 1;
	BColumn* under = nullptr;
	fList.Columns().ForEachVisible(fList.ColumnsLeft(frames),
		[&](int32, BColumn* column, double left) {
			BRect cell = ColumnLayout::Cell(column, left, frames.header.top,
				frames.header.bottom);
			float distance = std::fabs(where.x - cell.right);
			if (distance <= kResizeSlop && distance < nearest) {
				nearest = distance;
				edge = column;
			}
			if (where.x >= cell.left && where.x <= cell.right)
				under = column;
			return true;
		});
	if (edge != nullptr && edge->MinWidth() < edge->MaxWidth()) {
		fResized = edge;
		fStartX = where.x;
		fStartWidth = edge->Width();
		return true;
	}
	if (under != nullptr && fList.Keys().IsEnabled())
		SortClicked(under, modifiers);
	return false;
}


// A click makes the column the only key, ascending, and a second click
// reverses it; with Shift it joins the keys, or reverses where it is one.
void
ListHeader::SortClicked(BColumn* column, int32 modifiers)
{
	const SortKeys& keys = fList.Keys();
	bool isKey = keys.KeyIndex(column) >= 0;
	// The second argument tells whether the column joins the existing keys or replaces them.
	// Without Shift, a column that is one of several keys becomes the sole key, ascending, rather
	// than being reversed.
	if ((modifiers & B_SHIFT_KEY) != 0)
		fList.SetSortColumn(column, true,
			isKey ? !column->IsSortAscending() : true);
	else if (isKey && keys.Count() == 1)
		fList.SetSortColumn(column, false, !column->IsSortAscending());
	else
		fList.SetSortColumn(column, false, true);
}


void
ListHeader::MouseMoved(BPoint where)
{
	// Measured from the press rather than the last move, so rounding or limits on the way do not
	// add up: width 120 pressed at 300 and moved to 290 asks for 110.
	if (fResized != nullptr)
		fResized->SetWidth(fStartWidth + where.x - fStartX);
}
