#include "RowOrder.h"

#include "TextOrder.h"

#include <ColumnTypes.h>
#include <Row.h>

#include <algorithm>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

namespace {

// One row in a sort: its index and its first key's field, or that field's
// text.
struct SortItem {
	const void* key;
	int32 index;
};

// The same with the text's rank among the texts sorted, -1 for none.
struct RankItem {
	int32 rank;
	int32 index;
};

// Rows sorted by another column lie scattered in memory, so every
// comparison would wait for two fields to be fetched. The merges below walk
// their runs in order and fetch the fields a few steps ahead.
const size_t kSortRun = 16;
const size_t kFetchAhead = 8;
// Texts are ranked while there are at most one distinct text in this many
// rows, and this many distinct texts at most.
const size_t kRowsPerText = 8;
const size_t kMostRankedTexts = 65536;


inline void
Fetch(const SortItem& item)
{
	__builtin_prefetch(item.key);
}


// A rank is at hand.
inline void
Fetch(const RankItem&)
{
}


template<typename Item>
inline void
FetchAhead(const Item* items, size_t index, size_t end)
{
	if (index + kFetchAhead < end)
		Fetch(items[index + kFetchAhead]);
}


template<typename Item, typename Before>
bool
IsInOrder(const std::vector<Item>& items, Before before)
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
template<typename Item, typename Before>
void
MergeSort(std::vector<Item>& items, Before before)
{
	size_t count = items.size();
	for (size_t start = 0; start < count; start += kSortRun) {
		size_t end = std::min(count, start + kSortRun);
		for (size_t i = start; i < end; i++)
			Fetch(items[i]);
		for (size_t i = start + 1; i < end; i++) {
			Item item = items[i];
			size_t j = i;
			for (; j > start && before(item, items[j - 1]); j--)
				items[j] = items[j - 1];
			items[j] = item;
		}
	}

	std::vector<Item> buffer(count);
	Item* from = items.data();
	Item* to = buffer.data();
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


// One key's verdict on two rows' fields, NULL where a row has none: -1, 0
// or 1. The one comparison every sort and insertion makes.
inline int
CompareKey(BColumn* column, bool ascending, BField* field1, BField* field2)
{
	int result;
	if (field1 == nullptr || field2 == nullptr)
		result = (field1 != nullptr) - (field2 != nullptr);
	else {
		// Only the sign counts, so that reversing it cannot overflow.
		int compared = column->CompareFields(field1, field2);
		result = (compared > 0) - (compared < 0);
	}
	return ascending ? result : -result;
}


// The same for a plain string column, from the fields' texts.
inline int
CompareKey(bool ascending, const char* text1, const char* text2)
{
	int result;
	if (text1 == nullptr || text2 == nullptr)
		result = (text1 != nullptr) - (text2 != nullptr);
	else {
		int compared = CompareTexts(text1, text2);
		result = (compared > 0) - (compared < 0);
	}
	return ascending ? result : -result;
}


// The keys from the first given on, in turn, until one tells two rows
// apart; fields1(k) and fields2(k) give each row's field for key k. The
// one walk through the keys for every comparison of rows.
template<typename Fields1, typename Fields2>
inline int
CompareKeys(const std::vector<BColumn*>& keys, size_t from, Fields1 fields1,
	Fields2 fields2)
{
	int result = 0;
	for (size_t k = from; result == 0 && k < keys.size(); k++) {
		BColumn* column = keys[k];
		result = CompareKey(column, column->IsSortAscending(), fields1(k),
			fields2(k));
	}
	return result;
}


// Puts the rows in the items' order once the items are sorted; false when
// they were in order already.
template<typename Item, typename Before>
bool
SortItems(std::vector<BRow*>* rows, std::vector<Item>& items, Before before)
{
	if (IsInOrder(items, before))
		return false;
	MergeSort(items, before);
	std::vector<BRow*> sorted(items.size());
	for (size_t i = 0; i < items.size(); i++)
		sorted[i] = (*rows)[items[i].index];
	rows->swap(sorted);
	return true;
}


// Rows of a capture share a few dozen addresses, and integers compare far
// faster than texts: each text is replaced by its rank among the distinct
// texts, in their order, -1 where there is none. False when the texts are
// too many different ones for that to pay.
bool
RankTexts(const std::vector<SortItem>& items, std::vector<RankItem>* ranked)
{
	size_t limit = std::min(items.size() / kRowsPerText, kMostRankedTexts);
	std::unordered_map<std::string_view, int32> ids;
	std::vector<const char*> distinct;
	ranked->resize(items.size());
	for (size_t i = 0; i < items.size(); i++) {
		const char* text = static_cast<const char*>(items[i].key);
		int32 id = -1;
		if (text != nullptr) {
			auto found = ids.try_emplace(text,
				static_cast<int32>(distinct.size()));
			if (found.second) {
				if (distinct.size() == limit)
					return false;
				distinct.push_back(text);
			}
			id = found.first->second;
		}
		(*ranked)[i] = {id, items[i].index};
	}

	std::vector<int32> order(distinct.size());
	for (size_t i = 0; i < order.size(); i++)
		order[i] = static_cast<int32>(i);
	std::sort(order.begin(), order.end(), [&distinct](int32 a, int32 b) {
		return CompareTexts(distinct[a], distinct[b]) < 0;
	});
	std::vector<int32> rankOf(distinct.size());
	for (size_t rank = 0; rank < order.size(); rank++)
		rankOf[order[rank]] = static_cast<int32>(rank);
	for (RankItem& item : *ranked) {
		if (item.rank >= 0)
			item.rank = rankOf[item.rank];
	}
	return true;
}

}


RowOrder::RowOrder(const std::vector<BColumn*>& keys) :
	fKeys(keys)
{
}


inline BField*
RowOrder::KeyField(const BRow* row, size_t key) const
{
	BColumn* column = fKeys[key];
	BField* field = row->GetField(column->LogicalFieldNum());
	if (field != nullptr && !column->AcceptsField(field))
		return nullptr;
	return field;
}


int
RowOrder::Compare(const BRow* first, const BRow* second) const
{
	return Probe(*this, first).CompareTo(second);
}


RowOrder::Probe::Probe(const RowOrder& order, const BRow* row) :
	fOrder(order),
	fRow(row),
	fFirst(order.fKeys.empty() ? nullptr : order.KeyField(row, 0))
{
}


int
RowOrder::Probe::CompareTo(const BRow* other) const
{
	return CompareKeys(
		fOrder.fKeys, 0,
		[this](size_t k) { return k == 0 ? fFirst : fOrder.KeyField(fRow, k); },
		[this, other](size_t k) { return fOrder.KeyField(other, k); });
}


bool
RowOrder::Sort(std::vector<BRow*>* rows) const
{
	size_t count = rows->size();
	size_t keys = fKeys.size();
	if (count < 2 || keys == 0)
		return false;

	// Each row's key fields are looked up and checked once, not at every
	// comparison. The first key's field travels with its row's index, or
	// for a plain string column the field's text, which spares two calls
	// into the fields at every comparison; further keys, wanted only on
	// ties, stay in a table.
	BColumn* first = fKeys[0];
	bool ascending = first->IsSortAscending();
	bool texts = typeid(*first) == typeid(BStringColumn);
	std::vector<SortItem> items(count);
	std::vector<BField*> more(count * (keys - 1));
	for (size_t i = 0; i < count; i++) {
		const BRow* row = (*rows)[i];
		BField* key = KeyField(row, 0);
		items[i].index = static_cast<int32>(i);
		if (texts && key != nullptr)
			items[i].key = static_cast<BStringField*>(key)->String();
		else
			items[i].key = key;
		for (size_t k = 1; k < keys; k++)
			more[i * (keys - 1) + k - 1] = KeyField(row, k);
	}
	auto ties = [this, keys, &more](const auto& a, const auto& b) {
		return CompareKeys(
			fKeys, 1,
			[&](size_t k) { return more[a.index * (keys - 1) + k - 1]; },
			[&](size_t k) { return more[b.index * (keys - 1) + k - 1]; });
	};

	std::vector<RankItem> ranked;
	if (texts && RankTexts(items, &ranked)) {
		// Distinct texts have distinct ranks, and no text ranks lowest.
		return SortItems(rows, ranked,
			[ascending, keys, &ties](const RankItem& a, const RankItem& b) {
				if (a.rank != b.rank)
					return ascending ? a.rank < b.rank : a.rank > b.rank;
				return keys > 1 && ties(a, b) < 0;
			});
	}
	if (texts) {
		return SortItems(rows, items,
			[ascending, keys, &ties](const SortItem& a, const SortItem& b) {
				int result = CompareKey(ascending,
					static_cast<const char*>(a.key),
					static_cast<const char*>(b.key));
				if (result == 0 && keys > 1)
					result = ties(a, b);
				return result < 0;
			});
	}
	return SortItems(rows, items,
		[first, ascending, keys, &ties](const SortItem& a, const SortItem& b) {
			int result = CompareKey(first, ascending,
				static_cast<BField*>(const_cast<void*>(a.key)),
				static_cast<BField*>(const_cast<void*>(b.key)));
			if (result == 0 && keys > 1)
				result = ties(a, b);
			return result < 0;
		});
}
