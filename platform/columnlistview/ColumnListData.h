#ifndef _COLUMN_LIST_DATA_H
#define _COLUMN_LIST_DATA_H

#include <ColumnListView.h>
#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>

#include "ColumnLayout.h"
#include "ListColors.h"
#include "ListFrames.h"
#include "ListHeader.h"
#include "ListInvalidator.h"
#include "ListScroller.h"
#include "ListSelection.h"
#include "RowArea.h"
#include "RowList.h"
#include "SortKeys.h"
#include <RowFilter.h>

class BMessage;

// The inner working of a BColumnListView: it holds the parts (columns,
// sort keys, rows, selection, scrolling, header and row area) and does what
// touches more than one of them, such as a row added at its sorted place,
// scrolled to and redrawn. Everything runs with the window locked.
class ColumnListData {
public:
	ColumnListData(BColumnListView* view, border_style border,
		bool showHorizontalScrollBar);
	~ColumnListData();

	// A column's width, visibility or alignment changed.
	static void ColumnChanged(BColumnListView* list);
	static const ColumnListData& Of(const BColumnListView* list)
	{
		return *list->fData;
	}

	BColumnListView* View() const
	{
		return fView;
	}
	const ColumnLayout& Columns() const
	{
		return fColumns;
	}
	const SortKeys& Keys() const
	{
		return fKeys;
	}
	// The rows shown, in display order: what is drawn, scrolled and
	// selected.
	const RowList& Rows() const
	{
		return fFilter != nullptr ? fShown : fRows;
	}
	// Every row, shown or not, in order.
	const RowList& AllRows() const
	{
		return fRows;
	}
	BRowFilter* Filter() const
	{
		return fFilter;
	}
	const ListSelection& Selection() const
	{
		return fSelection;
	}
	const ListColors& Colors() const
	{
		return fColors;
	}
	const ListScroller& Scroller() const
	{
		return fScroller;
	}
	ListFrames Frames() const;
	// As Width() and Height(); either may be NULL.
	void SmallestSize(float* width, float* height) const;
	// Where the first column's left edge is, scrolled.
	double ColumnsLeft(const ListFrames& frames) const
	{
		return frames.data.left - fScroller.X();
	}

	// Columns.
	void AddColumn(BColumn* column, int32 logicalFieldIndex);
	void RemoveColumn(BColumn* column, bool deleteIt);
	void MoveColumn(BColumn* column, int32 index);

	// Sorting.
	void SetSortingEnabled(bool enabled);
	void SetSortColumn(BColumn* column, bool add, bool ascending);
	void ClearSortColumns();

	// Rows.
	void AddRow(BRow* row, int32 index);
	void AddRows(BRow* const* rows, int32 count);
	void RemoveRow(BRow* row);
	void UpdateRow(BRow* row);
	void Clear(bool deleteRows);
	// The row's index among the rows shown; -1 when hidden or not here.
	int32 IndexOf(const BRow* row) const
	{
		return fSelection.IndexOf(Rows(), row);
	}
	// Among every row.
	int32 AllIndexOf(const BRow* row) const;
	void SetFilter(BRowFilter* filter);
	bool IsInView(const BRow* row) const;
	BRow* RowAt(BPoint point) const;

	// Selection and focus; a change of selection sends its message.
	void Select(BRow* row, int32 index);
	void SetFocusRow(BRow* row, bool select);
	void DeselectAll();
	void SetSelectionMessage(BMessage* message);
	// The invocation message with "index", the row's place among every
	// row, as BColumnListView::RowAt counts them.
	void Invoke(const BRow* row);
	void MoveSelection(int32 key);
	// The user, not the program, did it.
	void UserScrolled();
	void UserSelected(BRow* row, int32 key);

	// Look.
	void SetFont(ColumnListViewFont font, const BFont* newFont, uint32 mask);
	BFont Font(ColumnListViewFont font) const;
	void SetColor(ColumnListViewColor index, rgb_color color);

	// Scrolling, in content pixels.
	void ScrollTo(double x, double y);
	void ScrollToRow(const BRow* row);

	// Invalidation.
	void InvalidateAll();
	void InvalidateData();
	void InvalidateHeader();
	void InvalidateBar(bool vertical);
	void InvalidateRowsFrom(int32 index, bool onlyThisRow);
	void InvalidateRow(const BRow* row, int32 index);

	// The view's hooks.
	void FocusChanged();
	void Attached();
	void Detached();
	void Resized();
	void Draw(BRect update);
	void MouseDown(BPoint where);
	void MouseMoved(BPoint where, uint32 transit);
	void MouseUp(BPoint where);
	void Wheel(float deltaX, float deltaY);
	void RepeatScroll(int32 serial);

private:
	enum Tracking {
		kNotTracking,
		kHeader,
		kScrollBar,
		kRows,
	};

	ColumnListData(const ColumnListData&) = delete;
	ColumnListData& operator=(const ColumnListData&) = delete;

	void UpdateScrollBars();
	// Sorts every row, then the shown ones follow.
	void SortRows();
	void RebuildShown();
	bool Shows(const BRow* row) const
	{
		return fFilter == nullptr || fFilter->Shows(row);
	}
	// Where a row just put at index among every row goes among those shown.
	int32 ShownPlace(const BRow* row, int32 index, bool appended) const;
	// Takes the row out at index and puts it back at its sorted place.
	int32 Reposition(RowList* rows, const BRow* row, int32 index);
	void ColumnGone(BColumn* column, bool wasKey);
	void StartTracking(Tracking tracking);
	void Send(BMessage* message);
	void SendSelection();

	BColumnListView* fView;
	border_style fBorder;
	ColumnLayout fColumns;
	SortKeys fKeys;
	RowList fRows;
	// With a filter, the rows it shows, in the order of fRows.
	RowList fShown;
	BRowFilter* fFilter;
	ListSelection fSelection;
	ListColors fColors;
	ListInvalidator fInvalid;
	ListScroller fScroller;
	ListHeader fHeader;
	RowArea fRowArea;

	// The bounds the scroll bars were last laid out for.
	BRect fLayoutBounds;
	Tracking fTracking;
};

#endif
