#ifndef _COLUMN_LIST_DATA_H
#define _COLUMN_LIST_DATA_H

#include <ColumnListView.h>
#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>

#include "ListScrollBar.h"
#include "RowList.h"
#include "RowOrder.h"

#include <vector>

class BMessage;

// The inner state and working of a BColumnListView: rows, columns, sort
// keys, selection, scrolling, drawing and mouse tracking. Everything runs
// with the window locked. The view draws its header, rows and scroll bars
// itself and never moves its own origin: offsets are kept here, in content
// pixels, as doubles (a million rows of 16 pixels are beyond a float's
// whole numbers).
class ColumnListData {
public:
	ColumnListData(BColumnListView* view, border_style border,
		bool showHorizontalScrollBar);
	~ColumnListData();

	// A column's width, visibility or alignment changed.
	static void ColumnChanged(BColumnListView* list);

	struct Layout {
		BRect header;
		BRect data;
		BRect vertical;
		BRect horizontal;
		BRect corner;
	};

	Layout ComputeLayout() const;
	void HeaderFontChanged();
	// Frames and proportions of the scroll bars, offsets clamped; redraws
	// a bar only when its look changed.
	void UpdateScrollBars();
	void UpdateScrollBar(bool vertical, const Layout& layout);

	// Columns.
	void AddColumn(BColumn* column, int32 logicalFieldIndex);
	void RemoveColumn(BColumn* column, bool deleteIt);
	int32 ColumnIndex(const BColumn* column) const;
	double ColumnsWidth() const;
	// The column's cell in view coordinates, across rows top to bottom.
	BRect ColumnRect(int32 displayIndex, const Layout& layout, double top,
		double bottom) const;

	// Sorting.
	bool IsSorting() const;
	void Sort();
	void SetSortColumn(BColumn* column, bool add, bool ascending);

	// Rows.
	// Where the row goes among the others when sorting is on.
	int32 SortedPlace(const BRow* row) const;
	void AddRow(BRow* row, int32 index);
	void AddRows(BRow* const* rows, int32 count);
	void RemoveRow(BRow* row);
	void UpdateRow(BRow* row);
	void Clear(bool deleteRows);
	int32 IndexOf(const BRow* row) const;
	BRow* RowAt(BPoint point) const;

	// Selection and focus; Select sends the selection message on a change.
	void Select(BRow* row, int32 index);
	void SetFocus(BRow* row, int32 index);
	void Send(BMessage* message);
	void SendSelection();
	void Invoke(int32 index);
	void MoveSelection(int32 key);

	// Scrolling, in content pixels.
	void ScrollTo(double x, double y);
	void ScrollToIndex(int32 index);
	double LineHeight() const;

	// Invalidation.
	void InvalidateAll();
	void InvalidateData();
	void InvalidateRowsFrom(int32 index, bool onlyThisRow);
	void InvalidateRow(const BRow* row, int32 index);
	void InvalidateHeader();

	// Drawing.
	void Draw(BRect update);
	void DrawHeader(const Layout& layout, BRect update);
	void DrawRows(const Layout& layout, BRect update);
	void DrawSortMark(BRect cell, int32 key, bool ascending, alignment align);
	rgb_color RowBackground(const BRow* row, int32 index) const;
	rgb_color RowText(const BRow* row) const;

	// Mouse.
	void MouseDown(BPoint where);
	void MouseMoved(BPoint where, uint32 transit);
	void MouseUp(BPoint where);
	void Wheel(float deltaX, float deltaY);

	enum Tracking {
		kNotTracking,
		kResizingColumn,
		kVerticalThumb,
		kHorizontalThumb,
		kScrollBarPress,
		kColumnEvents,
	};

	BColumnListView* fView;
	std::vector<BColumn*> fColumns;
	std::vector<BColumn*> fSortColumns;
	RowOrder fOrder;
	RowList fRows;
	bool fSortingEnabled;

	BRow* fSelected;
	BRow* fFocus;
	// Where fFocus was last seen; checked before it is trusted.
	mutable int32 fFocusIndex;
	// The row added last and where it went, checked the same way: a live
	// list scrolls to each row it adds.
	BRow* fAdded;
	int32 fAddedIndex;
	BMessage* fSelectionMessage;

	BFont fRowFont;
	BFont fHeaderFont;
	float fHeaderHeight;
	rgb_color fColors[B_COLOR_TOTAL];
	border_style fBorder;
	bool fShowHorizontal;

	// The bounds the scroll bars were last laid out for.
	BRect fLayoutBounds;
	double fScrollX;
	double fScrollY;
	ListScrollBar fVerticalBar;
	ListScrollBar fHorizontalBar;

	// What was handed to BView::Invalidate and not drawn yet, so that a
	// storm of appends or removals asks for each area once per frame.
	bool fDataInvalid;
	bool fVerticalInvalid;
	bool fHorizontalInvalid;
	bool fHeaderInvalid;

	Tracking fTracking;
	BColumn* fTrackedColumn;
	BRow* fTrackedRow;
	float fTrackStart;
	float fTrackOffset;
	ListScrollBar::Part fPressedPart;
	bool fPressedVertical;
};

#endif
