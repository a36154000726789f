/*
 * Puts the public list interface on top of one ColumnListData, which each view creates in its
 * constructor and deletes in its destructor. Queries read that object's parts through const
 * accessors, while changes go through its own methods, which can touch several parts at once. Two
 * row numberings exist side by side: RowAt(index), IndexOf() and CountRows() count every row,
 * whereas CountShownRows() and ShownRowAt() count only those the filter lets through. Window hooks
 * and input end up in the same object, with BView's own handling kept around them where the base
 * class needs it.
 */
#include "ColumnListView.h"

#include "ColumnListData.h"

#include <AppDefs.h>
#include <Message.h>
#include <ScrollWheel.h>
#include <Window.h>


BColumnListView::BColumnListView(BRect rect, const char* name,
	uint32 resizingMode, uint32 flags, border_style border,
	bool showHorizontalScrollbar) :
	// Its scroll bars follow its size, so it always wants to hear of it.
	BView(rect, name, resizingMode, flags | B_FRAME_EVENTS),
	BInvoker(),
	fData(new ColumnListData(this, border, showHorizontalScrollbar))
{
	// Exposed areas are filled with the view colour before Draw() runs, so it is taken from the
	// list's own background. The initializer list has already built fData by now.
	SetViewColor(fData->Colors().Get(B_COLOR_BACKGROUND));
}


BColumnListView::~BColumnListView()
{
	// This runs before the BInvoker and BView destructors, so the parts go while the view they
	// point back to still has its bases.
	delete fData;
}


// #pragma mark - Columns


void
BColumnListView::AddColumn(BColumn* column, int32 logicalFieldIndex)
{
	fData->AddColumn(column, logicalFieldIndex);
}


void
BColumnListView::RemoveColumn(BColumn* column)
{
	// With false the column is only taken out, and the caller owns it again.
	fData->RemoveColumn(column, false);
}


int32
BColumnListView::CountColumns() const
{
	return fData->Columns().Count();
}


BColumn*
BColumnListView::ColumnAt(int32 displayIndex) const
{
	return fData->Columns().At(displayIndex);
}


void
BColumnListView::MoveColumn(BColumn* column, int32 index)
{
	fData->MoveColumn(column, index);
}


// #pragma mark - Sorting


void
BColumnListView::SetSortingEnabled(bool enabled)
{
	fData->SetSortingEnabled(enabled);
}


bool
BColumnListView::SortingEnabled() const
{
	return fData->Keys().IsEnabled();
}


void
BColumnListView::SetSortColumn(BColumn* column, bool add, bool ascending)
{
	fData->SetSortColumn(column, add, ascending);
}


void
BColumnListView::ClearSortColumns()
{
	fData->ClearSortColumns();
}


int32
BColumnListView::CountSortColumns() const
{
	return fData->Keys().Count();
}


BColumn*
BColumnListView::SortColumnAt(int32 index) const
{
	return fData->Keys().At(index);
}


// #pragma mark - Rows


int32
BColumnListView::CountRows(BRow* parent) const
{
	// No row has children in a flat list, so asking below any parent gives 0.
	return parent == NULL ? fData->AllRows().Count() : 0;
}


BRow*
BColumnListView::RowAt(int32 index, BRow* parent) const
{
	if (parent != NULL || index < 0 || index >= fData->AllRows().Count())
		return NULL;
	return fData->AllRows().At(index);
}


BRow*
BColumnListView::RowAt(BPoint point) const
{
	return fData->RowAt(point);
}


int32
BColumnListView::IndexOf(BRow* row)
{
	return fData->AllIndexOf(row);
}


void
BColumnListView::AddRow(BRow* row, BRow* parent)
{
	// An index of -1 is out of range, which means append when no sorting decides the place.
	AddRow(row, -1, parent);
}


// The list is flat: a row given a parent is added at the top level rather
// than lost.
void
BColumnListView::AddRow(BRow* row, int32 index, BRow*)
{
	fData->AddRow(row, index);
}


void
BColumnListView::AddRows(BRow* const* rows, int32 count)
{
	fData->AddRows(rows, count);
}


void
BColumnListView::RemoveRow(BRow* row)
{
	fData->RemoveRow(row);
}


void
BColumnListView::UpdateRow(BRow* row)
{
	fData->UpdateRow(row);
}


void
BColumnListView::Clear()
{
	// True deletes the rows too, unlike RemoveRow(), which hands its row back.
	fData->Clear(true);
}


// #pragma mark - Filter


void
BColumnListView::SetRowFilter(BRowFilter* filter)
{
	fData->SetFilter(filter);
}


BRowFilter*
BColumnListView::RowFilter() const
{
	return fData->Filter();
}


int32
BColumnListView::CountShownRows() const
{
	// Rows() is the full list when no filter is set, so this then equals CountRows().
	return fData->Rows().Count();
}


BRow*
BColumnListView::ShownRowAt(int32 index) const
{
	// The limit is the shown count: with 10 rows of which 3 are shown, index 3 gives NULL here
	// although RowAt(3) still finds a row.
	if (index < 0 || index >= fData->Rows().Count())
		return NULL;
	return fData->Rows().At(index);
}


bool
BColumnListView::IsInView(const BRow* row) const
{
	return fData->IsInView(row);
}


// #pragma mark - Scrolling


void
BColumnListView::ScrollTo(const BRow* row)
{
	fData->ScrollToRow(row);
}


void
BColumnListView::ScrollTo(BPoint point)
{
	fData->ScrollTo(point.x, point.y);
}


// #pragma mark - Selection


BRow*
BColumnListView::CurrentSelection(BRow* lastSelected) const
{
	// One row at most is selected: nothing follows it.
	return lastSelected == NULL ? fData->Selection().Selected() : NULL;
}


void
BColumnListView::AddToSelection(BRow* row)
{
	// Selecting goes through the focus, so the row becomes the focus row as well.
	fData->SetFocusRow(row, true);
}


void
BColumnListView::DeselectAll()
{
	fData->DeselectAll();
}


void
BColumnListView::SetFocusRow(int32 index, bool select)
{
	// The index counts every row, hidden ones included; one out of range reaches the other
	// overload as NULL.
	SetFocusRow(RowAt(index), select);
}


void
BColumnListView::SetFocusRow(BRow* row, bool select)
{
	fData->SetFocusRow(row, select);
}


BRow*
BColumnListView::FocusRow() const
{
	return fData->Selection().Focus();
}


void
BColumnListView::SetSelectionMessage(BMessage* message)
{
	fData->SetSelectionMessage(message);
}


BMessage*
BColumnListView::SelectionMessage()
{
	return fData->Selection().Message();
}


uint32
BColumnListView::SelectionCommand() const
{
	BMessage* message = fData->Selection().Message();
	// 0 stands for no message, so a message whose what is 0 looks the same to the caller.
	return message != NULL ? message->what : 0;
}


void
BColumnListView::SetInvocationMessage(BMessage* message)
{
	// BInvoker keeps and owns this message; the selection message lives in fData instead.
	SetMessage(message);
}


BMessage*
BColumnListView::InvocationMessage()
{
	return Message();
}


uint32
BColumnListView::InvocationCommand() const
{
	return Command();
}


// #pragma mark - Look


void
BColumnListView::SetFont(ColumnListViewFont font, const BFont* newFont,
	uint32 mask)
{
	fData->SetFont(font, newFont, mask);
}


void
BColumnListView::GetFont(ColumnListViewFont font, BFont* currentFont) const
{
	if (currentFont != NULL)
		*currentFont = fData->Font(font);
}


void
BColumnListView::SetColor(ColumnListViewColor index, rgb_color color)
{
	// B_COLOR_TOTAL is the number of colours, not a colour, so valid indexes run from 0 to 11.
	if (index < 0 || index >= B_COLOR_TOTAL)
		return;
	fData->SetColor(index, color);
}


rgb_color
BColumnListView::Color(ColumnListViewColor index) const
{
	// A colour must be returned in any case, so a bad index reads as the background.
	if (index < 0 || index >= B_COLOR_TOTAL)
		return fData->Colors().Get(B_COLOR_BACKGROUND);
	return fData->Colors().Get(index);
}


// #pragma mark - Hooks


void
BColumnListView::MakeFocus(bool focus)
{
	// The base goes first so that IsFocus() already gives the new state when FocusChanged() runs.
	BView::MakeFocus(focus);
	fData->FocusChanged();
}


void
BColumnListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	fData->Attached();
}


void
BColumnListView::DetachedFromWindow()
{
	// The reverse of attaching: the list's parts let go before the base class does.
	fData->Detached();
	BView::DetachedFromWindow();
}


void
BColumnListView::MessageReceived(BMessage* message)
{
	float deltaX;
	float deltaY;
	// The deltas are set only when this returns true, so they must not be read past this block.
	if (ScrollWheel::Deltas(message, &deltaX, &deltaY)) {
		fData->Wheel(deltaX, deltaY);
		return;
	}
	if (message->what == kMsgScrollRepeat) {
		fData->RepeatScroll(message->GetInt32("serial", -1));
		return;
	}
	BView::MessageReceived(message);
}


void
BColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
	// Longer input is a multi-byte character, never one of these keys, and goes to the base class.
	if (numBytes == 1) {
		switch (bytes[0]) {
			case B_UP_ARROW:
			case B_DOWN_ARROW:
			case B_PAGE_UP:
			case B_PAGE_DOWN:
			case B_HOME:
			case B_END:
				fData->MoveSelection(bytes[0]);
				return;
			case B_LEFT_ARROW:
			case B_RIGHT_ARROW:
				// One press moves 16 pixels sideways and passes the current Y back unchanged: from
				// X 40, Left asks for 24 and Right for 56.
				fData->ScrollTo(fData->Scroller().X()
						+ (bytes[0] == B_LEFT_ARROW ? -16 : 16),
					fData->Scroller().Y());
				// ScrollTo() serves the program too, so the user's part in it is reported
				// separately.
				fData->UserScrolled();
				return;
			case B_ENTER:
			case '\r':
			{
				const ListSelection& selection = fData->Selection();
				// Focus and selection can differ, since SetFocusRow() may move the focus without
				// selecting. The focus row wins, and row is NULL when there is neither.
				BRow* row = selection.Focus() != NULL ? selection.Focus()
													  : selection.Selected();
				fData->Invoke(row);
				return;
			}
			default:
				break;
		}
	}
	BView::KeyDown(bytes, numBytes);
}


void
BColumnListView::MouseDown(BPoint where)
{
	fData->MouseDown(where);
}


void
BColumnListView::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
	fData->MouseMoved(where, transit);
}


void
BColumnListView::MouseUp(BPoint where)
{
	fData->MouseUp(where);
}


void
BColumnListView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	fData->Resized();
}


void
BColumnListView::GetPreferredSize(float* width, float* height)
{
	fData->SmallestSize(width, height);
}


void
BColumnListView::Draw(BRect updateRect)
{
	fData->Draw(updateRect);
}


// Does nothing by default, so an override need not call it.
void
BColumnListView::UserScrolled()
{
}


void
BColumnListView::UserSelected(BRow*, int32)
{
}
