#ifndef _COLUMN_LAYOUT_H
#define _COLUMN_LAYOUT_H

#include <ColumnListView.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <vector>

// The columns of a list in display order and where each one stands. It owns
// the columns it holds. Each visible column takes its width plus one pixel:
// the cell of a column of width w spans w + 1 pixels, Width() == w, as the
// columns' drawing expects. Positions are doubles, as the list's offsets.
class ColumnLayout {
public:
	ColumnLayout();
	~ColumnLayout();

	int32 Count() const
	{
		return static_cast<int32>(fColumns.size());
	}
	// NULL out of range.
	BColumn* At(int32 index) const;
	int32 IndexOf(const BColumn* column) const;

	// Binds the column to the list and the field, its width clamped. A
	// column already showing the field gives up its place and is returned,
	// for the caller to delete; *refused is set (and the column stays the
	// caller's) when it is NULL, already in a list or the index negative.
	BColumn* Add(BColumn* column, int32 field, BColumnListView* list,
		bool* refused);
	// Unbinds the column; false when it is not here.
	bool Remove(BColumn* column);
	// False when the column is not here.
	bool Move(BColumn* column, int32 index);

	double Width() const;
	// The column's cell, the first column's left edge at left.
	BRect CellRect(int32 index, double left, double top, double bottom) const;

	// A column's cell with its left edge at left.
	static BRect Cell(const BColumn* column, double left, double top,
		double bottom)
	{
		return BRect(static_cast<float>(left), static_cast<float>(top),
			static_cast<float>(left + column->Width()),
			static_cast<float>(bottom));
	}

	// Calls visit(index, column, cellLeft) for each visible column in turn
	// while it returns true.
	template<typename Visit>
	void ForEachVisible(double left, Visit visit) const;
	// Calls visit(column, cell, visible) for each visible column whose cell
	// from top to bottom meets clip, visible being the part within it.
	template<typename Visit>
	void ForEachCellIn(BRect clip, double left, double top, double bottom,
		Visit visit) const;

private:
	ColumnLayout(const ColumnLayout&) = delete;
	ColumnLayout& operator=(const ColumnLayout&) = delete;

	static float Extent(const BColumn* column)
	{
		return column->Width() + 1;
	}
	static bool IsVisible(const BColumn* column)
	{
		return column->IsVisible();
	}

	std::vector<BColumn*> fColumns;
};


template<typename Visit>
void
ColumnLayout::ForEachVisible(double left, Visit visit) const
{
	double x = left;
	for (int32 i = 0; i < Count(); i++) {
		BColumn* column = fColumns[i];
		if (!IsVisible(column))
			continue;
		if (!visit(i, column, x))
			return;
		x += Extent(column);
	}
}


template<typename Visit>
void
ColumnLayout::ForEachCellIn(BRect clip, double left, double top, double bottom,
	Visit visit) const
{
	ForEachVisible(left, [&](int32, BColumn* column, double x) {
		BRect cell = Cell(column, x, top, bottom);
		if (cell.left > clip.right)
			return false;
		BRect visible = cell & clip;
		if (visible.IsValid())
			visit(column, cell, visible);
		return true;
	});
}

#endif
