#include "ColumnListView.h"

#include "ColumnListData.h"

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>


BColumnListView::BColumnListView(BRect rect, const char* name,
	uint32 resizingMode, uint32 flags, border_style border,
	bool showHorizontalScrollbar) :
	// Its scroll bars follow its size, so it always wants to hear of it.
	BView(rect, name, resizingMode, flags | B_FRAME_EVENTS),
	BInvoker(),
	fData(new ColumnListData(this, border, showHorizontalScrollbar))
{
	SetViewColor(fData->fColors[B_COLOR_BACKGROUND]);
}


BColumnListView::~BColumnListView()
{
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
	fData->RemoveColumn(column, false);
}


int32
BColumnListView::CountColumns() const
{
	return static_cast<int32>(fData->fColumns.size());
}


BColumn*
BColumnListView::ColumnAt(int32 displayIndex) const
{
	if (displayIndex < 0 || displayIndex >= CountColumns())
		return NULL;
	return fData->fColumns[displayIndex];
}


void
BColumnListView::MoveColumn(BColumn* column, int32 index)
{
	int32 from = fData->ColumnIndex(column);
	if (from < 0)
		return;
	std::vector<BColumn*>& columns = fData->fColumns;
	columns.erase(columns.begin() + from);
	index = std::clamp<int32>(index, 0, static_cast<int32>(columns.size()));
	columns.insert(columns.begin() + index, column);
	fData->UpdateScrollBars();
	fData->InvalidateAll();
}


// #pragma mark - Sorting


void
BColumnListView::SetSortingEnabled(bool enabled)
{
	if (enabled == fData->fSortingEnabled)
		return;
	fData->fSortingEnabled = enabled;
	fData->InvalidateHeader();
	if (enabled)
		fData->Sort();
}


bool
BColumnListView::SortingEnabled() const
{
	return fData->fSortingEnabled;
}


void
BColumnListView::SetSortColumn(BColumn* column, bool add, bool ascending)
{
	fData->SetSortColumn(column, add, ascending);
}


void
BColumnListView::ClearSortColumns()
{
	fData->fSortColumns.clear();
	fData->InvalidateHeader();
}


// #pragma mark - Rows


int32
BColumnListView::CountRows(BRow* parent) const
{
	return parent == NULL ? fData->fRows.Count() : 0;
}


BRow*
BColumnListView::RowAt(int32 index, BRow* parent) const
{
	if (parent != NULL || index < 0 || index >= fData->fRows.Count())
		return NULL;
	return fData->fRows.At(index);
}


BRow*
BColumnListView::RowAt(BPoint point) const
{
	return fData->RowAt(point);
}


int32
BColumnListView::IndexOf(BRow* row)
{
	return fData->IndexOf(row);
}


void
BColumnListView::AddRow(BRow* row, BRow* parent)
{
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
	fData->Clear(true);
}


// #pragma mark - Scrolling


void
BColumnListView::ScrollTo(const BRow* row)
{
	fData->ScrollToIndex(fData->IndexOf(row));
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
	return lastSelected == NULL ? fData->fSelected : NULL;
}


void
BColumnListView::AddToSelection(BRow* row)
{
	int32 index = fData->IndexOf(row);
	if (index >= 0)
		fData->Select(row, index);
}


void
BColumnListView::DeselectAll()
{
	if (fData->fSelected == NULL)
		return;
	fData->InvalidateRow(fData->fSelected, -1);
	fData->fSelected = NULL;
	fData->SendSelection();
}


void
BColumnListView::SetFocusRow(int32 index, bool select)
{
	SetFocusRow(RowAt(index), select);
}


void
BColumnListView::SetFocusRow(BRow* row, bool select)
{
	int32 index = fData->IndexOf(row);
	if (index < 0)
		return;
	if (select)
		fData->Select(row, index);
	else
		fData->SetFocus(row, index);
}


BRow*
BColumnListView::FocusRow() const
{
	return fData->fFocus;
}


void
BColumnListView::SetSelectionMessage(BMessage* message)
{
	if (message == fData->fSelectionMessage)
		return;
	delete fData->fSelectionMessage;
	fData->fSelectionMessage = message;
}


BMessage*
BColumnListView::SelectionMessage()
{
	return fData->fSelectionMessage;
}


uint32
BColumnListView::SelectionCommand() const
{
	return fData->fSelectionMessage != NULL ? fData->fSelectionMessage->what
											: 0;
}


void
BColumnListView::SetInvocationMessage(BMessage* message)
{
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
	if (newFont == NULL)
		return;
	BFont* target = font == B_FONT_HEADER ? &fData->fHeaderFont
										  : &fData->fRowFont;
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
		fData->HeaderFontChanged();
		fData->UpdateScrollBars();
	}
	fData->InvalidateAll();
}


void
BColumnListView::GetFont(ColumnListViewFont font, BFont* currentFont) const
{
	if (currentFont != NULL)
		*currentFont = font == B_FONT_HEADER ? fData->fHeaderFont
											 : fData->fRowFont;
}


void
BColumnListView::SetColor(ColumnListViewColor index, rgb_color color)
{
	if (index < 0 || index >= B_COLOR_TOTAL)
		return;
	fData->fColors[index] = color;
	if (index == B_COLOR_BACKGROUND)
		SetViewColor(color);
	fData->InvalidateAll();
}


rgb_color
BColumnListView::Color(ColumnListViewColor index) const
{
	if (index < 0 || index >= B_COLOR_TOTAL)
		return fData->fColors[B_COLOR_BACKGROUND];
	return fData->fColors[index];
}


// #pragma mark - Hooks


void
BColumnListView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	if (fData->fSelected != NULL)
		fData->InvalidateRow(fData->fSelected, -1);
}


void
BColumnListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	fData->UpdateScrollBars();
	fData->InvalidateAll();
}


void
BColumnListView::DetachedFromWindow()
{
	fData->fTracking = ColumnListData::kNotTracking;
	fData->fDataInvalid = false;
	fData->fVerticalInvalid = false;
	fData->fHorizontalInvalid = false;
	fData->fHeaderInvalid = false;
	BView::DetachedFromWindow();
}


void
BColumnListView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float deltaX = 0;
		float deltaY = 0;
		message->FindFloat("be:wheel_delta_x", &deltaX);
		message->FindFloat("be:wheel_delta_y", &deltaY);
		fData->Wheel(deltaX, deltaY);
		return;
	}
	BView::MessageReceived(message);
}


void
BColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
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
				fData->ScrollTo(fData->fScrollX
						+ (bytes[0] == B_LEFT_ARROW ? -16 : 16),
					fData->fScrollY);
				return;
			case B_ENTER:
			case '\r':
			{
				BRow* row = fData->fFocus != NULL ? fData->fFocus
												  : fData->fSelected;
				fData->Invoke(fData->IndexOf(row));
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
	fData->UpdateScrollBars();
	fData->InvalidateAll();
}


void
BColumnListView::Draw(BRect updateRect)
{
	fData->Draw(updateRect);
}
