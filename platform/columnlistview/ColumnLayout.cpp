/*
 * Keeps columns in display order, binds them to a list and a field, and adds up their positions.
 * At most one column shows a given field, which Add ensures by replacing.
 */
#include "ColumnLayout.h"

#include <ColumnListView.h>

#include <algorithm>


ColumnLayout::ColumnLayout()
{
}


ColumnLayout::~ColumnLayout()
{
	for (BColumn* column : fColumns)
		delete column;
}


BColumn*
ColumnLayout::At(int32 index) const
{
	if (index < 0 || index >= Count())
		return nullptr;
	return fColumns[index];
}


int32
ColumnLayout::IndexOf(const BColumn* column) const
{
	auto found = std::find(fColumns.begin(), fColumns.end(), column);
	if (found == fColumns.end())
		return -1;
	return static_cast<int32>(found - fColumns.begin());
}


BColumn*
ColumnLayout::Add(BColumn* column, int32 field, BColumnListView* list,
	bool* refused)
{
	*refused = column == nullptr || column->fList != nullptr || field < 0;
	if (*refused)
		return nullptr;
	column->fFieldID = field;
	column->fList = list;
	column->fWidth = std::clamp(column->fWidth, column->fMinWidth,
		column->fMaxWidth);

	for (BColumn*& place : fColumns) {
		if (place->fFieldID != field)
			continue;
		BColumn* old = place;
		// The new column stands where the old one stood, so the display order is kept. The old one
		// is not unbound here.
		place = column;
		return old;
	}
	fColumns.push_back(column);
	return nullptr;
}


bool
ColumnLayout::Remove(BColumn* column)
{
	int32 index = IndexOf(column);
	if (column == nullptr || index < 0)
		return false;
	fColumns.erase(fColumns.begin() + index);
	column->fList = nullptr;
	return true;
}


bool
ColumnLayout::Move(BColumn* column, int32 index)
{
	int32 from = IndexOf(column);
	if (from < 0)
		return false;
	fColumns.erase(fColumns.begin() + from);
	// The index counts places after the column was taken out: moving A to 2 in A B C D gives B C A
	// D.
	index = std::clamp<int32>(index, 0, Count());
	fColumns.insert(fColumns.begin() + index, column);
	return true;
}


double
ColumnLayout::Width() const
{
	double width = 0;
	for (const BColumn* column : fColumns) {
		if (IsVisible(column))
			width += Extent(column);
	}
	return width;
}


// The index must be in range. With visible columns of widths 100 and 50 and left 0, cell 1 spans
// 101 to 151, and Width() is 152.
BRect
ColumnLayout::CellRect(int32 index, double left, double top,
	double bottom) const
{
	double x = left;
	for (int32 i = 0; i < index; i++) {
		if (IsVisible(fColumns[i]))
			x += Extent(fColumns[i]);
	}
	return Cell(fColumns[index], x, top, bottom);
}
