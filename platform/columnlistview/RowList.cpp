#include "RowList.h"

#include <Row.h>

#include <algorithm>
#include <cmath>

namespace {

// Below this the gap is never closed; above it, once it is twice as large as
// the rows, so a gap just opened for new first rows is not closed again by
// the next removal of the first row.
const size_t kMinGapToClose = 1024;

}


RowList::RowList() :
	fStart(0),
	fHeight(0),
	fMixedHeights(false)
{
}


void
RowList::Added(BRow* row)
{
	if (Count() == 1 && !fMixedHeights) {
		fHeight = row->Height();
		return;
	}
	if (!fMixedHeights && row->Height() != fHeight) {
		fMixedHeights = true;
		fTops.clear();
	}
}


void
RowList::Append(BRow* row)
{
	fRows.push_back(row);
	Added(row);
}


void
RowList::Insert(int32 index, BRow* row)
{
	if (index == 0 && fStart == 0 && fRows.size() >= kMinGapToClose) {
		// Rows arriving first again and again (a list sorted newest first)
		// open a gap as large as the list, so each costs O(1) amortised.
		size_t gap = fRows.size();
		fRows.insert(fRows.begin(), gap, nullptr);
		fStart = gap;
		fTops.clear();
	}
	if (index == 0 && fStart > 0) {
		fRows[--fStart] = row;
		CutTops(fStart);
	} else {
		fRows.insert(fRows.begin() + fStart + index, row);
		CutTops(fStart + index);
	}
	Added(row);
}


void
RowList::Erase(int32 index)
{
	if (index == 0) {
		fStart++;
		if (fStart == fRows.size()) {
			Clear();
			return;
		}
		if (fStart >= kMinGapToClose
			&& fStart > 2 * static_cast<size_t>(Count())) {
			fRows.erase(fRows.begin(), fRows.begin() + fStart);
			fStart = 0;
			fTops.clear();
		}
		return;
	}
	fRows.erase(fRows.begin() + fStart + index);
	CutTops(fStart + index);
}


void
RowList::Clear()
{
	// A cleared list of a million rows gives its 8 MB back.
	std::vector<BRow*>().swap(fRows);
	std::vector<double>().swap(fTops);
	fStart = 0;
	fHeight = 0;
	fMixedHeights = false;
}


void
RowList::Reordered()
{
	fTops.clear();
}


int32
RowList::IndexOf(const BRow* row, int32 hint) const
{
	int32 count = Count();
	if (count == 0 || row == nullptr)
		return -1;
	if (hint >= 0 && hint < count && At(hint) == row)
		return hint;
	if (Last() == row)
		return count - 1;
	for (int32 i = 0; i < count; i++) {
		if (At(i) == row)
			return i;
	}
	return -1;
}


void
RowList::CutTops(size_t storageIndex)
{
	if (fTops.size() > storageIndex + 1)
		fTops.resize(storageIndex + 1);
}


double
RowList::StorageTop(size_t storageIndex) const
{
	if (fTops.empty())
		fTops.push_back(0);
	while (fTops.size() <= storageIndex) {
		size_t k = fTops.size() - 1;
		fTops.push_back(fTops[k] + fRows[k]->Height());
	}
	return fTops[storageIndex];
}


double
RowList::Top(int32 index) const
{
	if (!fMixedHeights)
		return static_cast<double>(index) * fHeight;
	return StorageTop(fStart + index) - StorageTop(fStart);
}


double
RowList::HeightOf(int32 index) const
{
	return At(index)->Height();
}


double
RowList::TotalHeight() const
{
	return Top(Count());
}


int32
RowList::IndexAt(double y) const
{
	int32 count = Count();
	if (count == 0)
		return -1;
	if (y <= 0)
		return 0;
	int32 index;
	if (!fMixedHeights) {
		if (fHeight <= 0)
			return 0;
		index = static_cast<int32>(
			std::min<double>(std::floor(y / fHeight), count - 1));
	} else {
		// The last row whose top is at or above y.
		int32 low = 0;
		int32 high = count - 1;
		while (low < high) {
			int32 middle = low + (high - low + 1) / 2;
			if (Top(middle) <= y)
				low = middle;
			else
				high = middle - 1;
		}
		index = low;
	}
	return index;
}
