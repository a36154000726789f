/*
 * Keeps the list's sort columns and applies their order to a RowList. The row work goes through
 * one RowOrder, so a full sort, a single insertion and a merged batch agree on where a row
 * belongs.
 */
#include "SortKeys.h"

#include "RowList.h"

#include <ColumnListView.h>

#include <algorithm>

namespace {

std::vector<BRow*>
RowsOf(const RowList& rows)
{
	std::vector<BRow*> all;
	all.reserve(rows.Count());
	rows.ForEach([&all](BRow* row) { all.push_back(row); });
	return all;
}

}


// fOrder holds a reference to fKeys, so later changes to the keys reach it without being passed
// on.
SortKeys::SortKeys() :
	fOrder(fKeys),
	fEnabled(false)
{
}


int32
SortKeys::KeyIndex(const BColumn* column) const
{
	auto found = std::find(fKeys.begin(), fKeys.end(), column);
	if (found == fKeys.end())
		return -1;
	return static_cast<int32>(found - fKeys.begin());
}


void
SortKeys::Set(BColumn* column, bool add, bool ascending)
{
	// The direction lives in the column, so a column that is already a key keeps its place and
	// only turns around.
	column->fSortAscending = ascending;
	if (!add) {
		fKeys.clear();
		fKeys.push_back(column);
	} else if (KeyIndex(column) < 0) {
		fKeys.push_back(column);
	}
}


bool
SortKeys::Remove(const BColumn* column)
{
	int32 index = KeyIndex(column);
	if (index < 0)
		return false;
	fKeys.erase(fKeys.begin() + index);
	return true;
}


void
SortKeys::Clear()
{
	fKeys.clear();
}


void
SortKeys::Sort(RowList* rows) const
{
	if (rows->Count() < 2 || fKeys.empty())
		return;
	std::vector<BRow*> all = RowsOf(*rows);
	if (fOrder.Sort(&all))
		rows->Reorder(all);
}


// A row that does not sort before the last one goes last after a single
// comparison.
int32
SortKeys::SortedPlace(const RowList& rows, const BRow* row) const
{
	int32 count = rows.Count();
	RowOrder::Probe probe(fOrder, row);
	if (count == 0 || probe.CompareTo(rows.Last()) >= 0)
		return count;
	return rows.FirstWhere(
		[&probe](const BRow* other) { return probe.CompareTo(other) < 0; });
}


void
SortKeys::MergeAppended(RowList* rows, int32 before) const
{
	std::vector<BRow*> all = RowsOf(*rows);
	std::vector<BRow*> added(all.begin() + before, all.end());
	// Even when the added rows were in order, they must still be merged if others stand before
	// them.
	if (!fOrder.Sort(&added) && before == 0)
		return;
	std::copy(added.begin(), added.end(), all.begin() + before);
	// The merge is stable and needs both halves sorted, so the first before rows must be in key
	// order already.
	std::inplace_merge(all.begin(), all.begin() + before, all.end(),
		[this](const BRow* first, const BRow* second) {
			return fOrder.Compare(first, second) < 0;
		});
	rows->Reorder(all);
}
