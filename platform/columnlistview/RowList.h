#ifndef _ROW_LIST_H
#define _ROW_LIST_H

#include <SupportDefs.h>

#include <vector>

class BRow;

// The rows of a list view in display order, in one array of pointers. A gap
// at the front lets the first row be removed, or a new first row be added,
// again and again at O(1) each (clearing a list that way stays linear, and
// so does filling one sorted newest first). While every row has the height of
// the first, a row's top is its index times that height; once heights
// differ, tops come from prefix sums that are extended lazily and cut back
// only from the first changed position.
class RowList {
public:
	RowList();

	int32 Count() const
	{
		return static_cast<int32>(fRows.size() - fStart);
	}

	BRow* At(int32 index) const
	{
		return fRows[fStart + index];
	}
	BRow* Last() const
	{
		return fRows.back();
	}
	BRow** Begin()
	{
		return fRows.data() + fStart;
	}
	BRow** End()
	{
		return fRows.data() + fRows.size();
	}

	void Append(BRow* row);
	void Insert(int32 index, BRow* row);
	void Erase(int32 index);
	// Forgets every row without deleting them.
	void Clear();
	// The order of the rows changed (a sort).
	void Reordered();

	// -1 when the row is not in the list. The hint, the last and the first
	// rows are tried before the scan.
	int32 IndexOf(const BRow* row, int32 hint = -1) const;

	// Content coordinates, the first row's top at 0.
	double Top(int32 index) const;
	double HeightOf(int32 index) const;
	double TotalHeight() const;
	// The row covering y, clamped to the rows there are; -1 when empty.
	int32 IndexAt(double y) const;

private:
	void Added(BRow* row);
	void CutTops(size_t storageIndex);
	double StorageTop(size_t storageIndex) const;

	std::vector<BRow*> fRows;
	size_t fStart;
	float fHeight;
	bool fMixedHeights;
	// fTops[k] is the top of storage slot k, counted from slot 0.
	mutable std::vector<double> fTops;
};

#endif
