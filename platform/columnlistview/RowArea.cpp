/*
 * Paints the rows of a list view and handles the mouse on them, converting between view
 * coordinates and content offsets with the scroller's Y. Drawing first fills the row backgrounds
 * and the space below them, then lays the cells over them column by column. A press is offered to
 * the columns that want events; if one takes it, fColumn and fRow remember the pair and later
 * moves and the release go there. Otherwise the press selects the row.
 */
#include "RowArea.h"

#include "ColumnListData.h"
#include "ListColors.h"
#include "ListFrames.h"

#include <ColumnListView.h>
#include <Message.h>
#include <Row.h>
#include <Window.h>

#include <algorithm>


RowArea::RowArea(ColumnListData& list) :
	fList(list),
	fFont(be_plain_font),
	fColumn(nullptr),
	fRow(nullptr)
{
}


double
RowArea::RowTop(int32 index, const ListFrames& frames) const
{
	return frames.data.top - fList.Scroller().Y() + fList.Rows().Top(index);
}


rgb_color
RowArea::Background(const BRow* row, int32 index) const
{
	const ListColors& colors = fList.Colors();
	if (row == fList.Selection().Selected()) {
		return fList.View()->IsFocus()
			? colors.Get(B_COLOR_SELECTION)
			: colors.Get(B_COLOR_NON_FOCUS_SELECTION);
	}
	if (index % 2 == 1) {
		return ListColors::Mix(colors.Get(B_COLOR_BACKGROUND),
			colors.Get(B_COLOR_ROW_DIVIDER), 0.35f);
	}
	return colors.Get(B_COLOR_BACKGROUND);
}


rgb_color
RowArea::Text(const BRow* row) const
{
	const ListColors& colors = fList.Colors();
	return row == fList.Selection().Selected()
		? colors.Get(B_COLOR_SELECTION_TEXT)
		: colors.Get(B_COLOR_TEXT);
}


void
RowArea::Draw(const ListFrames& frames, BRect update)
{
	BRect area = frames.data & update;
	if (!area.IsValid())
		return;

	BView* view = fList.View();
	const RowList& rows = fList.Rows();
	// Only the rows under the update area are looked at.
	double base = frames.data.top - fList.Scroller().Y();
	// IndexAt clamps to the last row, so an area wholly below the rows has to be ruled out first.
	// With ten rows of 16 pixels the total is 160, and an area reaching to 300 is cut to 159,
	// which is row 9.
	double total = rows.TotalHeight();
	int32 first = -1;
	int32 last = -1;
	if (rows.Count() > 0 && area.top - base < total) {
		first = rows.IndexAt(area.top - base);
		last = rows.IndexAt(std::min<double>(area.bottom - base, total - 1));
	}

	// Starting one pixel above the area makes the fill below cover all of it when no row is in
	// view.
	float rowsBottom = area.top - 1;
	for (int32 i = first; first >= 0 && i <= last; i++) {
		BRow* row = rows.At(i);
		double top = base + rows.Top(i);
		// A BRect includes its bottom edge, hence the 1 taken off: a 16 pixel row at 32 covers 32
		// to 47.
		BRect rect(area.left, static_cast<float>(top), area.right,
			static_cast<float>(top + row->Height() - 1));
		view->SetHighColor(Background(row, i));
		view->FillRect(rect & area);
		rowsBottom = rect.bottom;
	}
	if (rowsBottom < area.bottom) {
		view->SetHighColor(fList.Colors().Get(B_COLOR_BACKGROUND));
		view->FillRect(BRect(area.left, std::max(area.top, rowsBottom + 1),
			area.right, area.bottom));
	}
	if (first < 0)
		return;

	// Column by column, each clipped once to its strip.
	view->BView::SetFont(&fFont);
	fList.Columns().ForEachCellIn(area, fList.ColumnsLeft(frames), area.top,
		area.bottom, [&](BColumn* column, BRect strip, BRect clip) {
			// The pushed state confines the clipping to this column; without the pop the next
			// strip would be cut by it.
			view->PushState();
			view->ClipToRect(clip);
			int32 field = column->LogicalFieldNum();
			for (int32 i = first; i <= last; i++) {
				BRow* row = rows.At(i);
				BField* found = row->GetField(field);
				// A cell without a field, or with one the column does not accept, just shows the
				// row's background.
				if (found == nullptr || !column->AcceptsField(found))
					continue;
				double top = base + rows.Top(i);
				BRect cell(strip.left, static_cast<float>(top), strip.right,
					static_cast<float>(top + row->Height() - 1));
				view->SetHighColor(Text(row));
				column->DrawField(found, cell, view);
			}
			view->PopState();
		});
}


BRow*
RowArea::RowAt(BPoint point, const ListFrames& frames) const
{
	if (!frames.data.Contains(point))
		return nullptr;
	const RowList& rows = fList.Rows();
	// From view to content coordinates: with the data area starting at 20 and the list scrolled by
	// 100, a point at 50 is at 130 in the content.
	double y = point.y - frames.data.top + fList.Scroller().Y();
	if (y >= rows.TotalHeight())
		return nullptr;
	int32 index = rows.IndexAt(y);
	return index < 0 ? nullptr : rows.At(index);
}


bool
RowArea::MouseDown(BPoint where, const ListFrames& frames, uint32 buttons,
	int32 clicks)
{
	BRow* row = RowAt(where, frames);
	if (row == nullptr)
		return false;
	const RowList& rows = fList.Rows();
	int32 index = rows.IndexAt(
		where.y - frames.data.top + fList.Scroller().Y());

	double top = RowTop(index, frames);
	double bottom = top + row->Height() - 1;
	BColumn* taker = nullptr;
	BColumnListView* view = fList.View();
	// The cell handed to a column is in view coordinates and spans the whole row height, even
	// where the row is partly scrolled out of view.
	fList.Columns().ForEachVisible(fList.ColumnsLeft(frames),
		[&](int32, BColumn* column, double left) {
			if (!column->WantsEvents())
				return true;
			BRect cell = ColumnLayout::Cell(column, left, top, bottom);
			if (!cell.Contains(where))
				return true;
			if (!column->MouseDown(view, row,
					row->GetField(column->LogicalFieldNum()), cell, where,
					buttons)) {
				return true;
			}
			taker = column;
			return false;
		});
	if (taker != nullptr) {
		// Set only once a column has accepted, so moves and releases after a plain selecting press
		// find no column from it. MouseUp leaves both set; Forget clears them.
		fColumn = taker;
		fRow = row;
		return true;
	}

	fList.Select(row, index);
	// The selection is already in place when the list is told of it, and a double click invokes
	// the row after that.
	fList.UserSelected(row, 0);
	if (clicks >= 2)
		fList.Invoke(row);
	return false;
}


void
RowArea::MouseMoved(BPoint where, uint32 transit)
{
	if (fColumn == nullptr || fRow == nullptr)
		return;
	// Frames and cell are worked out anew for each move, because the list may have scrolled or its
	// columns changed since the press.
	ListFrames frames = fList.Frames();
	int32 index = fList.IndexOf(fRow);
	double top = RowTop(index, frames);
	BRect cell = fList.Columns().CellRect(fList.Columns().IndexOf(fColumn),
		fList.ColumnsLeft(frames), top, top + fRow->Height() - 1);
	// Stays 0 when there is no current message or it carries no buttons.
	uint32 buttons = 0;
	BMessage* message = fList.View()->Window()->CurrentMessage();
	if (message != nullptr) {
		int32 value = 0;
		if (message->FindInt32("buttons", &value) == B_OK)
			buttons = static_cast<uint32>(value);
	}
	fColumn->MouseMoved(fList.View(), fRow,
		fRow->GetField(fColumn->LogicalFieldNum()), cell, where, buttons,
		static_cast<int32>(transit));
}


void
RowArea::MouseUp()
{
	if (fColumn != nullptr && fRow != nullptr)
		fColumn->MouseUp(fList.View(), fRow,
			fRow->GetField(fColumn->LogicalFieldNum()));
}
