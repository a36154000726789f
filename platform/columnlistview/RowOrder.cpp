#include "RowOrder.h"

#include <ColumnListView.h>
#include <Row.h>

#include <algorithm>

namespace {

// One row in a sort: its first key's field and its index.
struct SortItem {
	BField* key;
	int32 index;
};

// Rows sorted by another column lie scattered in memory, so every
// comparison would wait for two fields to be fetched. The merges below walk
// their runs in order and fetch the fields a few steps ahead.
const size_t kSortRun = 16;
const size_t kFetchAhead = 8;


inline void
FetchAhead(const SortItem* items, size_t index, size_t end)
{
	if (index + kFetchAhead < end)
		__builtin_prefetch(items[index + kFetchAhead].key);
}


template<typename Before>
bool
IsInOrder(const std::vector<SortItem>& items, Before before)
{
	for (size_t i = 1; i < items.size(); i++) {
		FetchAhead(items.data(), i, items.size());
		if (before(items[i], items[i - 1]))
			return false;
	}
	return true;
}


// A stable bottom-up merge sort: insertion-sorted runs, then merges that
// take from the right run only when its head sorts strictly first.
template<typename Before>
void
MergeSort(std::vector<SortItem>& items, Before before)
{
	size_t count = items.size();
	for (size_t start = 0; start < count; start += kSortRun) {
		size_t end = std::min(count, start + kSortRun);
		for (size_t i = start; i < end; i++)
			__builtin_prefetch(items[i].key);
		for (size_t i = start + 1; i < end; i++) {
			SortItem item = items[i];
			size_t j = i;
			for (; j > start && before(item, items[j - 1]); j--)
				items[j] = items[j - 1];
			items[j] = item;
		}
	}

	std::vector<SortItem> buffer(count);
	SortItem* from = items.data();
	SortItem* to = buffer.data();
	for (size_t width = kSortRun; width < count; width *= 2) {
		for (size_t left = 0; left < count; left += 2 * width) {
			size_t middle = std::min(count, left + width);
			size_t right = std::min(count, left + 2 * width);
			size_t i = left;
			size_t j = middle;
			size_t k = left;
			while (i < middle && j < right) {
				FetchAhead(from, i, middle);
				FetchAhead(from, j, right);
				if (before(from[j], from[i]))
					to[k++] = from[j++];
				else
					to[k++] = from[i++];
			}
			k = std::copy(from + i, from + middle, to + k) - to;
			std::copy(from + j, from + right, to + k);
		}
		std::swap(from, to);
	}
	if (from != items.data())
		std::copy(from, from + count, items.data());
}

}


RowOrder::RowOrder(const std::vector<BColumn*>& keys) :
	fKeys(keys)
{
}


BField*
RowOrder::KeyField(const BRow* row, size_t key) const
{
	BColumn* column = fKeys[key];
	BField* field = row->GetField(column->LogicalFieldNum());
	if (field != nullptr && !column->AcceptsField(field))
		return nullptr;
	return field;
}


int
RowOrder::CompareKey(size_t key, BField* field1, BField* field2) const
{
	BColumn* column = fKeys[key];
	int result;
	if (field1 == nullptr || field2 == nullptr)
		result = (field1 != nullptr) - (field2 != nullptr);
	else {
		// Only the sign counts, so that reversing it cannot overflow.
		int compared = column->CompareFields(field1, field2);
		result = (compared > 0) - (compared < 0);
	}
	return column->IsSortAscending() ? result : -result;
}


int
RowOrder::Compare(const BRow* first, const BRow* second) const
{
	for (size_t k = 0; k < fKeys.size(); k++) {
		int result = CompareKey(k, KeyField(first, k), KeyField(second, k));
		if (result != 0)
			return result;
	}
	return 0;
}


bool
RowOrder::Sort(std::vector<BRow*>* rows) const
{
	size_t count = rows->size();
	size_t keys = fKeys.size();
	if (count < 2 || keys == 0)
		return false;

	// Each row's key fields are looked up and checked once, not at every
	// comparison. The first key's field travels with its row's index;
	// further keys, wanted only on ties, stay in a table.
	std::vector<SortItem> items(count);
	std::vector<BField*> more(count * (keys - 1));
	for (size_t i = 0; i < count; i++) {
		const BRow* row = (*rows)[i];
		items[i] = {KeyField(row, 0), static_cast<int32>(i)};
		for (size_t k = 1; k < keys; k++)
			more[i * (keys - 1) + k - 1] = KeyField(row, k);
	}
	auto before = [this, keys, &more](const SortItem& a, const SortItem& b) {
		int result = CompareKey(0, a.key, b.key);
		for (size_t k = 1; result == 0 && k < keys; k++) {
			result = CompareKey(k, more[a.index * (keys - 1) + k - 1],
				more[b.index * (keys - 1) + k - 1]);
		}
		return result < 0;
	};
	if (IsInOrder(items, before))
		return false;
	MergeSort(items, before);

	std::vector<BRow*> sorted(count);
	for (size_t i = 0; i < count; i++)
		sorted[i] = (*rows)[items[i].index];
	rows->swap(sorted);
	return true;
}
