#ifndef _SORT_KEYS_H
#define _SORT_KEYS_H

#include "RowOrder.h"

#include <SupportDefs.h>

#include <vector>

class BColumn;
class BRow;
class RowList;

// A list's sort columns, whether sorting is on, and the rows put in their
// order. The columns are the list's; this only refers to them.
class SortKeys {
public:
	SortKeys();

	bool IsEnabled() const
	{
		return fEnabled;
	}
	void SetEnabled(bool enabled)
	{
		fEnabled = enabled;
	}
	// On and with at least one key: rows stand in the keys' order.
	bool IsSorting() const
	{
		return fEnabled && !fKeys.empty();
	}
	bool IsEmpty() const
	{
		return fKeys.empty();
	}
	// The key's place among the keys, 0 for the primary; -1 for none.
	int32 KeyIndex(const BColumn* column) const;
	int32 Count() const
	{
		return static_cast<int32>(fKeys.size());
	}
	// NULL past the last key.
	BColumn* At(int32 index) const
	{
		return index >= 0 && index < Count() ? fKeys[index] : NULL;
	}

	// Without add the column becomes the only key; with add it joins them.
	void Set(BColumn* column, bool add, bool ascending);
	// True when it was a key.
	bool Remove(const BColumn* column);
	void Clear();

	// Puts the rows in the keys' order, stable.
	void Sort(RowList* rows) const;
	// Where the row goes among the others: after every row that does not
	// sort after it, so equal keys keep their arrival order.
	int32 SortedPlace(const RowList& rows, const BRow* row) const;
	// Rows from before on were just appended: sorted once, then merged after
	// the rows already there among equal keys, as if each had been added
	// alone.
	void MergeAppended(RowList* rows, int32 before) const;

private:
	SortKeys(const SortKeys&) = delete;
	SortKeys& operator=(const SortKeys&) = delete;

	std::vector<BColumn*> fKeys;
	// Refers to fKeys.
	RowOrder fOrder;
	bool fEnabled;
};

#endif
