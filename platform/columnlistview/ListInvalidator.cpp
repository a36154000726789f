/*
 * Passes redraw requests to the view and remembers which whole areas are already asked for. A set
 * flag swallows repeats for its area until Forget clears them, so Forget has to follow each draw
 * or later changes would not show.
 */
#include "ListInvalidator.h"

#include "RowList.h"

#include <View.h>

#include <algorithm>


ListInvalidator::ListInvalidator(BView* view) :
	fView(view),
	fData(false),
	fVertical(false),
	fHorizontal(false),
	fHeader(false)
{
}


void
ListInvalidator::All()
{
	if (!Attached())
		return;
	fData = true;
	fVertical = true;
	fHorizontal = true;
	fHeader = true;
	fView->Invalidate();
}


void
ListInvalidator::Data(BRect data)
{
	if (fData || !Attached())
		return;
	fData = true;
	fView->Invalidate(data);
}


void
ListInvalidator::Header(BRect header)
{
	if (fHeader || !Attached())
		return;
	fHeader = true;
	fView->Invalidate(header);
}


void
ListInvalidator::Bar(bool vertical, BRect frame)
{
	bool& pending = vertical ? fVertical : fHorizontal;
	if (pending || !Attached())
		return;
	pending = true;
	fView->Invalidate(frame);
}


void
ListInvalidator::RowsFrom(const RowList& rows, int32 index, bool onlyThisRow,
	BRect data, double scrollY)
{
	if (!WantsRows())
		return;
	double top = data.top + rows.Top(index) - scrollY;
	if (top > data.bottom)
		return;
	// When this row starts at or above the area's top, everything visible is affected, so the
	// whole area is asked for and flagged.
	if (top <= data.top && !onlyThisRow) {
		Data(data);
		return;
	}
	BRect area = data;
	area.top = static_cast<float>(std::max<double>(top, data.top));
	// Rows are inclusive in pixels: top 70 and height 20 end at 89.
	if (onlyThisRow && index < rows.Count()) {
		area.bottom = static_cast<float>(
			std::min<double>(data.bottom, top + rows.HeightOf(index) - 1));
	}
	// Sets no flag, because the rest of the rows' area may still need asking for.
	if (area.IsValid())
		fView->Invalidate(area);
}


void
ListInvalidator::Forget()
{
	fData = false;
	fVertical = false;
	fHorizontal = false;
	fHeader = false;
}
