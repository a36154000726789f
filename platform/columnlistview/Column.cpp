/*
 * Gives a column its limits, its state and do-nothing defaults for the drawing and mouse hooks
 * that subclasses override. Setters that affect the look report to the list through
 * ColumnListData::ColumnChanged.
 */
#include "ColumnListView.h"

#include "ColumnListData.h"

#include <algorithm>


// Limits are put in order before the width is clamped: width 50, minimum 80 and maximum 60 give 80
// for all three. The maximum is computed from fMinWidth, so that field must be declared before
// fMaxWidth.
BColumn::BColumn(float width, float minWidth, float maxWidth, alignment align) :
	fList(nullptr),
	fMinWidth(std::max(0.0f, minWidth)),
	fMaxWidth(std::max(fMinWidth, maxWidth)),
	fAlignment(align),
	fFieldID(-1),
	fVisible(true),
	fSortAscending(true),
	fWantsEvents(false)
{
	fWidth = std::clamp(width, fMinWidth, fMaxWidth);
}


BColumn::~BColumn()
{
}


void
BColumn::DrawTitle(BRect, BView*)
{
}


void
BColumn::DrawField(BField*, BRect, BView*)
{
}


// Zero means equal, so a column that does not override this puts no row before another.
int
BColumn::CompareFields(BField*, BField*)
{
	return 0;
}


void
BColumn::MouseMoved(BColumnListView*, BRow*, BField*, BRect, BPoint, uint32,
	int32)
{
}


bool
BColumn::MouseDown(BColumnListView*, BRow*, BField*, BRect, BPoint, uint32)
{
	return false;
}


void
BColumn::MouseUp(BColumnListView*, BRow*, BField*)
{
}


void
BColumn::GetColumnName(BString* into) const
{
	if (into != nullptr)
		into->SetTo("");
}


bool
BColumn::AcceptsField(const BField*) const
{
	return true;
}


float
BColumn::Width() const
{
	return fWidth;
}


void
BColumn::SetWidth(float width)
{
	float clamped = std::clamp(width, fMinWidth, fMaxWidth);
	// Compared after clamping, so dragging on past a limit causes no further layout or redraw.
	if (clamped == fWidth)
		return;
	fWidth = clamped;
	ColumnListData::ColumnChanged(fList);
}


float
BColumn::MinWidth() const
{
	return fMinWidth;
}


float
BColumn::MaxWidth() const
{
	return fMaxWidth;
}


alignment
BColumn::Alignment() const
{
	return fAlignment;
}


void
BColumn::SetAlignment(alignment align)
{
	fAlignment = align;
	ColumnListData::ColumnChanged(fList);
}


bool
BColumn::IsVisible() const
{
	return fVisible;
}


void
BColumn::SetVisible(bool visible)
{
	if (visible == fVisible)
		return;
	fVisible = visible;
	ColumnListData::ColumnChanged(fList);
}


bool
BColumn::IsSortAscending() const
{
	return fSortAscending;
}


int32
BColumn::LogicalFieldNum() const
{
	return fFieldID;
}


bool
BColumn::WantsEvents() const
{
	return fWantsEvents;
}


void
BColumn::SetWantsEvents(bool wantsEvents)
{
	fWantsEvents = wantsEvents;
}
