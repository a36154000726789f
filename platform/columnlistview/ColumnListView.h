#ifndef _COLUMN_LIST_VIEW_H
#define _COLUMN_LIST_VIEW_H

#include <Field.h>
#include <Font.h>
#include <Invoker.h>
#include <Row.h>
#include <RowFilter.h>
#include <String.h>
#include <View.h>

class BColumnListView;
class ColumnListData;

// Shows one logical field index of every row. Virtual operations in this
// order: the destructor, DrawTitle, DrawField, CompareFields, MouseMoved,
// MouseDown, MouseUp, GetColumnName, AcceptsField.
class BColumn {
public:
	BColumn(float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);
	virtual ~BColumn();

	virtual void DrawTitle(BRect rect, BView* parent);
	virtual void DrawField(BField* field, BRect rect, BView* parent);
	// Negative when field1 sorts first, positive when field2 does, 0 when
	// they are equal.
	virtual int CompareFields(BField* field1, BField* field2);
	virtual void MouseMoved(BColumnListView* parent, BRow* row, BField* field,
		BRect fieldRect, BPoint point, uint32 buttons, int32 code);
	virtual bool MouseDown(BColumnListView* parent, BRow* row, BField* field,
		BRect fieldRect, BPoint point, uint32 buttons);
	virtual void MouseUp(BColumnListView* parent, BRow* row, BField* field);
	virtual void GetColumnName(BString* into) const;
	// The default accepts every field.
	virtual bool AcceptsField(const BField* field) const;

	float Width() const;
	// Clamped to the column's bounds.
	void SetWidth(float width);
	float MinWidth() const;
	float MaxWidth() const;
	alignment Alignment() const;
	void SetAlignment(alignment align);
	bool IsVisible() const;
	void SetVisible(bool visible);
	bool IsSortAscending() const;
	int32 LogicalFieldNum() const;
	bool WantsEvents() const;
	void SetWantsEvents(bool wantsEvents);

private:
	friend class BColumnListView;
	friend class ColumnLayout;
	friend class ColumnListData;
	friend class SortKeys;

	BColumn(const BColumn&) = delete;
	BColumn& operator=(const BColumn&) = delete;

	BColumnListView* fList;
	float fWidth;
	float fMinWidth;
	float fMaxWidth;
	alignment fAlignment;
	int32 fFieldID;
	bool fVisible;
	bool fSortAscending;
	bool fWantsEvents;
};

enum ColumnListViewFont {
	B_FONT_ROW = 0,
	B_FONT_HEADER = 1,
};

enum ColumnListViewColor {
	B_COLOR_BACKGROUND = 0,
	B_COLOR_TEXT = 1,
	B_COLOR_ROW_DIVIDER = 2,
	B_COLOR_SELECTION = 3,
	B_COLOR_SELECTION_TEXT = 4,
	B_COLOR_NON_FOCUS_SELECTION = 5,
	B_COLOR_EDIT_BACKGROUND = 6,
	B_COLOR_EDIT_TEXT = 7,
	B_COLOR_HEADER_BACKGROUND = 8,
	B_COLOR_HEADER_TEXT = 9,
	B_COLOR_SEPARATOR_LINE = 10,
	B_COLOR_SEPARATOR_BORDER = 11,
	B_COLOR_TOTAL = 12,
};

// A list of rows under a header of titled columns, with scroll bars. It
// owns its columns and rows. With sorting on, rows stand in the order of
// the sort columns (a click on a header sorts by it, a second click
// reverses, Shift-click adds a key); AddRow puts a row at its sorted place,
// and a row that sorts last is appended without re-sorting. Single
// selection by click and keyboard (Up, Down, Page Up, Page Down, Home,
// End; Left and Right scroll sideways); every change of selection sends a
// copy of the selection message.
// Enter or a double-click sends the invocation message with "index".
class BColumnListView : public BView, public BInvoker {
public:
	BColumnListView(BRect rect, const char* name, uint32 resizingMode,
		uint32 flags, border_style border = B_NO_BORDER,
		bool showHorizontalScrollbar = true);
	virtual ~BColumnListView();

	// Takes the column and binds it to a row field; a column already showing
	// that field is removed and deleted, and the new one takes its place.
	// The width is clamped to the column's bounds. A column already in a
	// list, or a negative index, is refused and stays the caller's.
	void AddColumn(BColumn* column, int32 logicalFieldIndex);
	// Gives the column back to the caller.
	void RemoveColumn(BColumn* column);
	int32 CountColumns() const;
	BColumn* ColumnAt(int32 displayIndex) const;
	void MoveColumn(BColumn* column, int32 index);

	void SetSortingEnabled(bool enabled);
	bool SortingEnabled() const;
	// Without add the column becomes the only sort key; with add it joins
	// the keys (or has its direction changed when it is one).
	void SetSortColumn(BColumn* column, bool add, bool ascending);
	void ClearSortColumns();
	// The sort keys, the primary first; NULL past the last. Each column's
	// IsSortAscending() gives its direction.
	int32 CountSortColumns() const;
	BColumn* SortColumnAt(int32 index) const;

	// Top-level rows; the list is flat, so a parent is always NULL.
	int32 CountRows(BRow* parent = NULL) const;
	// NULL past the end.
	BRow* RowAt(int32 index, BRow* parent = NULL) const;
	BRow* RowAt(BPoint point) const;
	int32 IndexOf(BRow* row);
	// Takes the row. With sorting on it goes to its sorted place (after the
	// rows with equal keys), otherwise to index; an index out of range
	// appends. A row belongs to one list at a time.
	void AddRow(BRow* row, BRow* parent = NULL);
	void AddRow(BRow* row, int32 index, BRow* parent = NULL);
	// Takes every row (NULL entries are skipped) and appends them in the
	// given order; with sorting on they go to their sorted places as if
	// added one by one, equal keys after the rows already there and in the
	// given order, at the cost of one sort and one redraw.
	void AddRows(BRow* const* rows, int32 count);
	// Detaches the row; the caller owns it again.
	void RemoveRow(BRow* row);
	// Re-sorts and redraws a row whose fields changed.
	void UpdateRow(BRow* row);
	// Removes and deletes every row.
	void Clear();

	// Shows only the rows the filter accepts (NULL: every row), in one pass
	// over them; the filter stays the caller's and must outlive its use. A
	// selected or focused row that is no longer shown loses its selection
	// or focus.
	void SetRowFilter(BRowFilter* filter);
	BRowFilter* RowFilter() const;
	// The rows shown, in display order; every row when no filter is set.
	int32 CountShownRows() const;
	// NULL past the end.
	BRow* ShownRowAt(int32 index) const;
	// The whole row is shown within the rows' area as scrolled now.
	bool IsInView(const BRow* row) const;

	// Makes the row visible, scrolling as little as needed.
	void ScrollTo(const BRow* row);
	// Scrolls the rows' left-top to the point, in content pixels.
	void ScrollTo(BPoint point);

	BRow* CurrentSelection(BRow* lastSelected = NULL) const;
	void AddToSelection(BRow* row);
	void DeselectAll();
	void SetFocusRow(int32 index, bool select = false);
	void SetFocusRow(BRow* row, bool select = false);
	BRow* FocusRow() const;

	// Takes the message; a copy goes to the target (the window unless one
	// was set) on every change of the selection.
	void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage();
	uint32 SelectionCommand() const;
	void SetInvocationMessage(BMessage* message);
	BMessage* InvocationMessage();
	uint32 InvocationCommand() const;

	using BView::SetFont;
	void SetFont(ColumnListViewFont font, const BFont* newFont,
		uint32 mask = B_FONT_ALL);
	void GetFont(ColumnListViewFont font, BFont* currentFont) const;
	void SetColor(ColumnListViewColor index, rgb_color color);
	rgb_color Color(ColumnListViewColor index) const;

	virtual void MakeFocus(bool focus = true);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void MessageReceived(BMessage* message);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void Draw(BRect updateRect);
	// The smallest useful size, as Width() and Height(): the titles, one
	// row and the scroll bars, as wide as the first column.
	virtual void GetPreferredSize(float* width, float* height);

	// Told, with the window locked, right after the user (never the
	// program) scrolled the rows: the wheel, the vertical or horizontal
	// scroll bar (an arrow, the track, the thumb dragged), Left or Right.
	virtual void UserScrolled();
	// Right after the user selected a row, by a click or a navigation key
	// (key is that key, 0 for a click); the selection message has been
	// sent by then.
	virtual void UserSelected(BRow* row, int32 key);

private:
	friend class ColumnListData;

	ColumnListData* fData;
};

#endif
