/*
 * Exercises a BColumnListView that is in no window by calling it directly and comparing the ids,
 * counts and pointers it reports. Sorting is checked against orders written by hand, against a
 * stable sort over optional values, and by counting comparisons. Thousands of edits are repeated
 * on a plain vector, which then tells both the order and the vertical place of each row. Rows
 * carry their identity in a field that no column shows, so they are recognised whatever their
 * keys. The tests share only constant data, and each builds its own lists.
 */
#include "tests/platform/listview/ListTestSupport.h"

#include <InterfaceTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

// Fonts are measured even by a list that is in no window.
const bool kHeadless = (InterfaceTesting::UseHeadlessDisplay(), true);

// In a list of keys the first is the primary one, and each later key only orders rows that all
// keys before it leave equal.
struct SortKey {
	int32 column;
	bool ascending;
};

// The rows are given in arrival order, and the expected ids from top to bottom.
struct SortCase {
	const char* name;
	std::vector<RowValues> rows;
	std::vector<SortKey> keys;
	std::vector<int32> expected;
};


// Columns: 0 a BIntegerColumn, 1 a BStringColumn, 2 a BFloatColumn, each on
// the field of its own index.
void
SetKeys(BColumnListView* list, const std::vector<SortKey>& keys)
{
	// The first key passes false and so replaces the keys the list had; later ones pass true and
	// are added after it. With no keys nothing is called, and the list stays without a sort key.
	for (size_t i = 0; i < keys.size(); i++) {
		list->SetSortColumn(list->ColumnAt(keys[i].column), i > 0,
			keys[i].ascending);
	}
}


// Every row has the same time, so sorting by time first ties everywhere and leaves the whole
// decision to the next key.
const std::vector<RowValues> kSomeWithoutText = {{1, 3, "b", 1.0f},
	{2, 1, {}, 1.0f}, {3, 2, "a", 1.0f}, {4, 5, {}, 1.0f}, {5, 4, "b", 1.0f},
	{6, 0, "a", 1.0f}};

// The values are picked to expose common slips. Subtracting the two extreme numbers would overflow
// an int32. The times -0.25, 0, 0.2 and 0.7 differ by less than 1, so a difference cut to int
// would call them equal. "Ack" goes before "ack" because 'A' is 65 and 'a' is 97.
const SortCase kSortCases[] = {
	{"number ascending",
		{{1, 3, {}, {}}, {2, 1, {}, {}}, {3, 4, {}, {}}, {4, 2, {}, {}}},
		{{0, true}}, {2, 4, 1, 3}},
	{"number descending",
		{{1, 3, {}, {}}, {2, 1, {}, {}}, {3, 4, {}, {}}, {4, 2, {}, {}}},
		{{0, false}}, {3, 1, 4, 2}},
	{"extreme numbers do not overflow",
		{{1, 2147483647, {}, {}}, {2, -2147483647 - 1, {}, {}}, {3, 0, {}, {}}},
		{{0, true}}, {2, 3, 1}},
	{"time descending, later before earlier",
		{{1, {}, {}, 0.0f}, {2, {}, {}, -0.25f}, {3, {}, {}, 1.5f},
			{4, {}, {}, 0.2f}, {5, {}, {}, 0.7f}},
		{{2, false}}, {3, 5, 4, 1, 2}},
	{"text, then number descending",
		{{1, 1, "b", {}}, {2, 2, "a", {}}, {3, 3, "b", {}}, {4, 4, "a", {}}},
		{{1, true}, {0, false}}, {4, 2, 3, 1}},
	{"text ignores case first, then the exact bytes decide",
		{{1, {}, "beacon", {}}, {2, {}, "Ack", {}}, {3, {}, "Beacon", {}},
			{4, {}, "ack", {}}},
		{{1, true}}, {2, 4, 3, 1}},
	{"a row without the field sorts first and the next key orders the rest",
		{{1, 2, "x", {}}, {2, 1, {}, {}}, {3, 0, "x", {}}},
		{{1, true}, {0, true}}, {2, 3, 1}},
	// Rows 2 and 4 have no text, as four-address frames have no Source.
	{"rows without the field stand together before the rest ascending",
		kSomeWithoutText, {{1, true}}, {2, 4, 3, 6, 1, 5}},
	{"and after the rest descending", kSomeWithoutText, {{1, false}},
		{1, 5, 3, 6, 2, 4}},
	{"a second key orders the rows without the field too", kSomeWithoutText,
		{{1, true}, {0, true}}, {2, 4, 6, 3, 1, 5}},
	{"descending, then a second key descending", kSomeWithoutText,
		{{1, false}, {0, false}}, {5, 1, 3, 6, 4, 2}},
	{"ascending, then a second key descending", kSomeWithoutText,
		{{1, true}, {0, false}}, {4, 2, 3, 6, 5, 1}},
	{"a key present in every row, then one some lack", kSomeWithoutText,
		{{2, true}, {1, false}}, {1, 5, 3, 6, 2, 4}},
	{"equal keys keep their arrival order",
		{{1, 5, {}, {}}, {2, 5, {}, {}}, {3, 5, {}, {}}, {4, 1, {}, {}},
			{5, 5, {}, {}}},
		{{0, true}}, {4, 1, 2, 3, 5}},
	{"no key keeps the order given",
		{{1, 3, {}, {}}, {2, 1, {}, {}}, {3, 2, {}, {}}}, {}, {1, 2, 3}},
};

}


TEST(ListViewSorting, ReSortAndSortedInsertAgreeWithTheKeys)
{
	for (const SortCase& test : kSortCases) {
		SCOPED_TRACE(test.name);

		// Rows first, then the keys: one re-sort.
		auto sorted = MakeList();
		for (const RowValues& values : test.rows)
			sorted->AddRow(MakeRow(values));
		SetKeys(sorted.get(), test.keys);
		sorted->SetSortingEnabled(true);
		EXPECT_EQ(RowIds(sorted.get()), test.expected) << "re-sort";

		// Keys first, then the rows: each goes to its sorted place.
		auto inserted = MakeList();
		SetKeys(inserted.get(), test.keys);
		inserted->SetSortingEnabled(true);
		// The index passed is always the end, yet the expected order is the sorted one: with keys
		// set, the keys decide and not the index. Only the case without keys really appends.
		for (const RowValues& values : test.rows)
			inserted->AddRow(MakeRow(values), inserted->CountRows());
		EXPECT_EQ(RowIds(inserted.get()), test.expected) << "insert";

		// All at once, and the second half at once after the first.
		for (size_t first : {size_t(0), test.rows.size() / 2}) {
			auto bulk = MakeList();
			SetKeys(bulk.get(), test.keys);
			bulk->SetSortingEnabled(true);
			std::vector<BRow*> rows;
			// With five rows and first = 2, two rows go in singly and the other three as one batch
			// that must be merged among them. With first = 0 the batch meets an empty list.
			for (size_t i = 0; i < test.rows.size(); i++) {
				if (i < first)
					bulk->AddRow(MakeRow(test.rows[i]));
				else
					rows.push_back(MakeRow(test.rows[i]));
			}
			bulk->AddRows(rows.data(), static_cast<int32>(rows.size()));
			EXPECT_EQ(RowIds(bulk.get()), test.expected)
				<< "AddRows after " << first << " rows";
		}
	}
}


namespace {

// A string column's order: case-insensitive first, then the exact bytes.
struct ColumnText {
	std::string text;

	bool operator<(const ColumnText& other) const
	{
		auto lower = [](std::string value) {
			// The cast to unsigned char is needed because tolower() is undefined for negative
			// values other than EOF, which a plain char above 127 may be.
			for (char& c : value)
				c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
			return value;
		};
		std::string folded = lower(text);
		std::string otherFolded = lower(other.text);
		// "Beacon" and "beacon" fold to the same text, so their bytes decide and 'B' (66) goes
		// first. Two texts are therefore equal only when they are identical.
		return folded != otherFolded ? folded < otherFolded : text < other.text;
	}
};


// The reference: std::optional's own order, where no value comes before
// every value, a key's direction reversing its whole result, and a stable
// sort.
std::vector<int32>
ReferenceOrder(const std::vector<RowValues>& rows,
	const std::vector<SortKey>& keys)
{
	// Builds a three-way result from operator< alone, the one comparison ColumnText has. For
	// optionals an empty one is less than any value, and two empty ones give 0, so the next key
	// decides between them.
	auto order = [](const auto& a, const auto& b) {
		return a < b ? -1 : (b < a ? 1 : 0);
	};
	// The pointer is wrapped in a ColumnText because comparing optional<const char*> values would
	// order addresses, not texts.
	auto text = [](const RowValues& row) {
		return row.text ? std::optional<ColumnText>(ColumnText{*row.text})
						: std::nullopt;
	};
	// Sorts a copy, since the caller goes on to fill its lists from the same rows in arrival
	// order.
	std::vector<RowValues> sorted = rows;
	std::stable_sort(sorted.begin(), sorted.end(),
		[&](const RowValues& a, const RowValues& b) {
			// The first key that tells the rows apart decides. Descending turns the whole result
			// round, so a row lacking the field, which gives -1 against any value, ends up after
			// the rows that have it.
			for (const SortKey& key : keys) {
				int result = key.column == 0
					? order(a.number, b.number)
					: (key.column == 1 ? order(text(a), text(b))
									   : order(a.time, b.time));
				if (result != 0)
					return key.ascending ? result < 0 : result > 0;
			}
			// Rows equal in every key are not less than each other, so stable_sort leaves them in
			// arrival order.
			return false;
		});
	std::vector<int32> ids;
	for (const RowValues& row : sorted)
		ids.push_back(row.id);
	return ids;
}

}


TEST(ListViewSorting, ManyRowsWithAndWithoutTheKeysSortAsTheReferenceDoes)
{
	// Texts a capture repeats, some equal but for case, and texts nearly
	// every row has its own of.
	std::vector<std::string> many;
	// 37 and 250 share no factor, so the first 250 numbers are all different and the last 50
	// repeat the first 50. Some repeats differ in case: i = 0 gives "Node-000" and i = 250 gives
	// "node-000".
	for (int32 i = 0; i < 300; i++) {
		char text[16];
		snprintf(text, sizeof(text), i % 3 == 0 ? "Node-%03d" : "node-%03d",
			(i * 37) % 250);
		many.push_back(text);
	}
	const struct {
		const char* name;
		std::vector<std::string> texts;
	} kTextSets[] = {
		{"a few texts", {"ack", "beacon", "data", "probe"}},
		{"a few texts, some equal but for case",
			{"Beacon", "ack", "beacon", "ACK", "Ack", "data"}},
		{"a text for nearly every row", many},
	};
	// Between them the keys cover text in both directions, text as primary and as secondary key,
	// and three keys of mixed direction.
	const std::vector<SortKey> kKeys[] = {
		{{1, true}},
		{{1, false}},
		{{1, true}, {0, false}},
		{{0, false}, {1, true}},
		{{2, true}, {1, false}, {0, true}},
	};
	for (const auto& set : kTextSets) {
		// Many rows lacking one key or another, in an order that a
		// comparison skipping missing fields gets wrong.
		std::mt19937 random(13);
		std::vector<RowValues> rows;
		// About a quarter of the rows lack a number, a third a text and a fifth a time. Numbers
		// come from 9 values and times from 7, in steps of 0.25, so ties are frequent and the
		// later keys matter.
		for (int32 id = 0; id < 400; id++) {
			RowValues row{id, {}, {}, {}};
			if (random() % 4 != 0)
				row.number = static_cast<int32>(random() % 9);
			// The row keeps only a pointer into the string held by the set, so the set's texts
			// must stay unchanged while the rows are in use.
			if (random() % 3 != 0)
				row.text = set.texts[random() % set.texts.size()].c_str();
			if (random() % 5 != 0)
				row.time = static_cast<float>(random() % 7) / 4;
			rows.push_back(row);
		}
		for (const std::vector<SortKey>& keys : kKeys) {
			SCOPED_TRACE(testing::Message()
				<< set.name << ", first key " << keys[0].column
				<< (keys[0].ascending ? " up" : " down") << ", " << keys.size()
				<< " keys");
			std::vector<int32> expected = ReferenceOrder(rows, keys);

			auto sorted = MakeList();
			for (const RowValues& values : rows)
				sorted->AddRow(MakeRow(values));
			SetKeys(sorted.get(), keys);
			sorted->SetSortingEnabled(true);
			EXPECT_EQ(RowIds(sorted.get()), expected) << "re-sort";

			auto live = MakeList();
			SetKeys(live.get(), keys);
			live->SetSortingEnabled(true);
			std::vector<BRow*> batch;
			// The first 200 rows are placed one by one and the other 200 arrive as a batch, which
			// has to be merged into rows already sorted.
			for (size_t i = 0; i < rows.size(); i++) {
				if (i < rows.size() / 2)
					live->AddRow(MakeRow(rows[i]));
				else
					batch.push_back(MakeRow(rows[i]));
			}
			live->AddRows(batch.data(), static_cast<int32>(batch.size()));
			EXPECT_EQ(RowIds(live.get()), expected) << "insert, then AddRows";
		}
	}
}


TEST(ListViewSorting, ManyEqualKeysKeepTheirOrderThroughReSorts)
{
	// Enough rows that an unstable sort would show.
	auto list = MakeList();
	for (int32 id = 0; id < 2000; id++)
		list->AddRow(MakeRow({id, id % 3, {}, static_cast<float>(id % 7)}));
	list->SetSortColumn(list->ColumnAt(0), false, false);
	list->SetSortingEnabled(true);
	// Both calls pass false, so each replaces the key. The time order then survives only as the
	// order the rows had before the last sort, which that sort must keep among equal numbers.
	list->SetSortColumn(list->ColumnAt(2), false, true);
	list->SetSortColumn(list->ColumnAt(0), false, true);
	std::vector<int32> ids = RowIds(list.get());
	ASSERT_EQ(ids.size(), 2000u);
	for (size_t i = 1; i < ids.size(); i++) {
		// The id alone tells the row's keys: id % 3 is its number and id % 7 its time. The list
		// should begin 0, 21, 42 and so on to 1995, all with number 0 and time 0, and go on with
		// 15, whose time is 1.
		int32 previous = ids[i - 1];
		int32 id = ids[i];
		ASSERT_LE(previous % 3, id % 3) << i;
		if (previous % 3 == id % 3) {
			// Equal numbers stand as the time sort left them.
			ASSERT_TRUE(previous % 7 < id % 7
				|| (previous % 7 == id % 7 && previous < id))
				<< i;
		}
	}
}


TEST(ListViewSorting, StringColumnTakesAFieldOfAnotherTypeAsEmpty)
{
	auto list = MakeList();
	list->SetSortColumn(list->ColumnAt(1), false, true);
	list->SetSortColumn(list->ColumnAt(0), true, true);
	list->SetSortingEnabled(true);
	// Rows 1 and 4 hold a number where the text column looks: they sort as
	// rows without a text, first, and the number orders them.
	for (int32 id : {1, 4}) {
		// No text is given, so MakeRow leaves field 1 unset and the integer put there next is all
		// the text column finds.
		BRow* odd = MakeRow({id, id == 1 ? 2 : 0, {}, {}});
		odd->SetField(new BIntegerField(42), 1);
		list->AddRow(odd);
	}
	list->AddRow(MakeRow({2, 1, "a", {}}));
	list->AddRow(MakeRow({3, 3, "z", {}}));
	EXPECT_EQ(RowIds(list.get()), (std::vector<int32>{4, 1, 2, 3}));
}


TEST(ListViewSorting, AppendingInOrderComparesOnlyWithTheLastRow)
{
	int64 comparisons = 0;
	auto list = MakeList();
	// Field 0 already has a column, which this one replaces in the same display place, so
	// ColumnAt(0) below is the counting column.
	list->AddColumn(new CountingColumn(&comparisons), 0);
	list->SetSortColumn(list->ColumnAt(0), false, true);
	list->SetSortingEnabled(true);

	for (int32 i = 0; i < 1000; i++) {
		int64 before = comparisons;
		list->AddRow(MakeRow({i, i, {}, {}}), list->CountRows());
		// The first row has nothing to be compared with. Each later one must cost exactly one
		// comparison, which keeps the work of a growing list proportional to its rows.
		ASSERT_EQ(comparisons - before, i == 0 ? 0 : 1) << "row " << i;
	}
	// An equal key also goes last, after the one comparison.
	int64 before = comparisons;
	list->AddRow(MakeRow({1000, 999, {}, {}}));
	EXPECT_EQ(comparisons - before, 1);
	EXPECT_EQ(RowId(list->RowAt(1000)), 1000);

	// One that sorts first is placed by a binary search.
	before = comparisons;
	list->AddRow(MakeRow({-1, -5, {}, {}}));
	// There are 1001 rows before this one: one comparison with the last row, then at most 10
	// halvings, as 2 to the 10th is 1024. That makes 11, and the bound leaves one to spare.
	EXPECT_LE(comparisons - before, 12);
	EXPECT_EQ(RowId(list->RowAt(0)), -1);
	EXPECT_EQ(list->CountRows(), 1002);
}


TEST(ListViewRows, WithoutSortingARowGoesToItsIndexClampedToTheEnd)
{
	// Index 3 equals the row count and is an ordinary append. 99 and -1 lie outside 0 to 3, and
	// both also mean the end; -1 does not mean the front.
	struct {
		int32 index;
		std::vector<int32> expected;
	} cases[] = {
		{0, {9, 1, 2, 3}},
		{1, {1, 9, 2, 3}},
		{3, {1, 2, 3, 9}},
		{99, {1, 2, 3, 9}},
		{-1, {1, 2, 3, 9}},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.index);
		auto list = MakeList();
		for (int32 id = 1; id <= 3; id++)
			list->AddRow(MakeRow({id, 0, {}, {}}));
		list->AddRow(MakeRow({9, 0, {}, {}}), test.index);
		EXPECT_EQ(RowIds(list.get()), test.expected);
	}
}


TEST(ListViewRows, RowAtAndCountRowsSeeTopLevelRowsOnly)
{
	auto list = MakeList();
	EXPECT_EQ(list->CountRows(), 0);
	EXPECT_EQ(list->RowAt(0), nullptr);
	list->AddRow(MakeRow({1, 0, {}, {}}));
	EXPECT_EQ(list->CountRows(NULL), 1);
	EXPECT_NE(list->RowAt(0, NULL), nullptr);
	EXPECT_EQ(list->RowAt(1), nullptr);
	EXPECT_EQ(list->RowAt(-1), nullptr);
	// Given a row, CountRows() counts the rows beneath it, and this one has none; NULL stands for
	// the top level.
	EXPECT_EQ(list->CountRows(list->RowAt(0)), 0);
	// A null row is ignored and adds no empty place.
	list->AddRow(NULL);
	EXPECT_EQ(list->CountRows(), 1);
}


TEST(ListViewColumns, AddColumnClampsTheWidthAndReplacesByFieldIndex)
{
	auto list = MakeList();
	BStringColumn* wide = new BStringColumn("Wide", 5000, 135, 1000,
		B_TRUNCATE_END);
	// The column asks for 5000 but allows 135 to 1000, so adding it cuts the width to 1000.
	// SetWidth() keeps the same bounds, which turns 10 into 135.
	list->AddColumn(wide, 3);
	EXPECT_EQ(wide->Width(), 1000);
	EXPECT_EQ(wide->LogicalFieldNum(), 3);
	wide->SetWidth(10);
	EXPECT_EQ(wide->Width(), 135);

	// A fixed column keeps its one width.
	BColumn* time = list->ColumnAt(2);
	time->SetWidth(300);
	EXPECT_EQ(time->Width(), 100);

	bool deleted = false;
	list->AddColumn(new WatchedColumn(&deleted), 4);
	ASSERT_EQ(list->CountColumns(), 5);
	BIntegerColumn* replacement = new BIntegerColumn("Again", 80, 80, 80);
	// Field 4 is taken, so the list deletes the column it had there and keeps the count at 5. A
	// pointer to a replaced column must not be used afterwards.
	list->AddColumn(replacement, 4);
	EXPECT_TRUE(deleted);
	EXPECT_EQ(list->CountColumns(), 5);
	EXPECT_EQ(list->ColumnAt(4), replacement);

	// The replacement takes the old column's display place.
	BIntegerColumn* first = new BIntegerColumn("First", 80, 80, 80);
	list->AddColumn(first, 0);
	EXPECT_EQ(list->ColumnAt(0), first);
	EXPECT_EQ(list->CountColumns(), 5);

	// A column already in a list, or none, changes nothing.
	list->AddColumn(first, 6);
	list->AddColumn(NULL, 6);
	EXPECT_EQ(list->CountColumns(), 5);
	// Had the refused call for field 6 touched the column, its field number would no longer be 0.
	EXPECT_EQ(first->LogicalFieldNum(), 0);
}


namespace {

// Shows from outside when a row's fields are destroyed, and so whether the list deleted the row or
// only let go of it. The bool it points to must outlive the field.
class WatchedField : public BIntegerField {
public:
	WatchedField(bool* deleted) :
		BIntegerField(7),
		fDeleted(deleted)
	{
	}

	~WatchedField() override
	{
		*fDeleted = true;
	}

private:
	bool* fDeleted;
};

}


TEST(ListViewRows, RemoveRowDetachesAndClearDeletes)
{
	auto list = MakeList();
	bool deleted = false;
	BRow* row = MakeRow({2, 5, "kept", {}});
	row->SetField(new WatchedField(&deleted), 4);
	list->AddRow(MakeRow({1, 1, {}, {}}));
	list->AddRow(row);
	list->AddRow(MakeRow({3, 9, {}, {}}));

	list->RemoveRow(row);
	// The row leaves the list whole, with its fields, and belongs to the caller until it is added
	// again.
	EXPECT_FALSE(deleted);
	EXPECT_EQ(list->CountRows(), 2);
	EXPECT_EQ(list->IndexOf(row), -1);
	EXPECT_EQ(RowIds(list.get()), (std::vector<int32>{1, 3}));
	EXPECT_STREQ(static_cast<BStringField*>(row->GetField(1))->String(),
		"kept");

	// Removing it again, or a row never added, changes nothing.
	list->RemoveRow(row);
	list->RemoveRow(NULL);
	EXPECT_EQ(list->CountRows(), 2);

	// Adding the row gives it back to the list, so Clear() deletes it and its fields with it; the
	// pointer is dead after that.
	list->AddRow(row, 0);
	EXPECT_EQ(list->IndexOf(row), 0);
	list->Clear();
	EXPECT_TRUE(deleted);
	EXPECT_EQ(list->CountRows(), 0);
}


// Guards the cost of removing at the front. Moving all remaining rows up at each removal would
// take about 500 billion moves for a million rows.
TEST(ListViewRows, RemovingTheFirstRowEmptiesAMillionRows)
{
	const int32 kRows = 1000000;
	auto list = MakeList();
	list->SetSortColumn(list->ColumnAt(0), false, true);
	list->SetSortingEnabled(true);
	// Removed rows are not deleted by the list, so these pointers remain valid and free the rows
	// at the end.
	std::vector<BRow*> rows;
	rows.reserve(kRows);
	for (int32 i = 0; i < kRows; i++) {
		rows.push_back(MakeRow({i, i, {}, {}}));
		list->AddRow(rows.back(), list->CountRows());
	}
	ASSERT_EQ(list->CountRows(), kRows);

	int32 removed = 0;
	// RowAt(0) returns null once the list is empty, which ends the loop.
	while (BRow* row = list->RowAt(0)) {
		// Halfway, ids 0 to 499999 are gone: the first row must be 500000 and the last still
		// 999999.
		if (removed == kRows / 2) {
			EXPECT_EQ(RowId(row), kRows / 2);
			EXPECT_EQ(RowId(list->RowAt(list->CountRows() - 1)), kRows - 1);
		}
		list->RemoveRow(row);
		removed++;
	}
	EXPECT_EQ(removed, kRows);
	EXPECT_EQ(list->CountRows(), 0);

	// The emptied list works as a new one.
	list->AddRow(rows[5]);
	EXPECT_EQ(list->RowAt(0), rows[5]);
	// The row has to leave the list before the loop below deletes it, or the list would hold a
	// deleted row.
	list->RemoveRow(rows[5]);
	for (BRow* row : rows)
		delete row;
}


TEST(ListViewRows, UpdateRowMovesAChangedRowToItsPlace)
{
	auto list = MakeList();
	list->SetSortColumn(list->ColumnAt(0), false, true);
	list->SetSortingEnabled(true);
	for (int32 id = 1; id <= 4; id++)
		list->AddRow(MakeRow({id, id * 10, {}, {}}));
	BRow* row = list->RowAt(0);
	// Row 1 goes from 10 to 35, which belongs between 30 and 40, so it should land between rows 3
	// and 4. The list learns of the change only through UpdateRow().
	static_cast<BIntegerField*>(row->GetField(0))->SetValue(35);
	list->UpdateRow(row);
	EXPECT_EQ(RowIds(list.get()), (std::vector<int32>{2, 3, 1, 4}));
}


TEST(ListViewRows, RowsOfDifferentHeightsAreFoundWhereTheyAreDrawn)
{
	auto list = MakeList();
	const float heights[] = {16, 40, 16, 24, 16};
	for (int32 id = 0; id < 5; id++) {
		BRow* row = new BRow(heights[id]);
		row->SetField(new BIntegerField(id), kIdField);
		list->AddRow(row);
	}
	// The header's height is not assumed: the probe moves down one pixel at a time until a point
	// hits a row, and gives up at 100.
	float top = 0;
	while (top < 100 && list->RowAt(BPoint(5, top)) == NULL)
		top++;
	ASSERT_LT(top, 100);

	float y = top;
	// Each row is probed at its first and last pixel, so a place wrong by one shows. From the top,
	// the rows start at 0, 16, 56, 72 and 96 and end at 112.
	for (int32 id = 0; id < 5; id++) {
		SCOPED_TRACE(id);
		EXPECT_EQ(RowId(list->RowAt(BPoint(5, y))), id);
		EXPECT_EQ(RowId(list->RowAt(BPoint(5, y + heights[id] - 1))), id);
		y += heights[id];
	}
	EXPECT_EQ(list->RowAt(BPoint(5, y)), nullptr);

	// Removing the tall row moves the ones below it up.
	BRow* tall = list->RowAt(1);
	list->RemoveRow(tall);
	delete tall;
	EXPECT_EQ(RowId(list->RowAt(BPoint(5, top + 16))), 2);
	EXPECT_EQ(RowId(list->RowAt(BPoint(5, top + 32))), 3);
}


TEST(ListViewRows, ANewestFirstListKeepsItsOrderAsRowsGoToTheTop)
{
	const int32 kRows = 3000;
	auto list = MakeList();
	// Every new id is the largest so far, so in descending order each row goes to the front
	// although the index passed is the end.
	list->SetSortColumn(list->ColumnAt(0), false, false);
	list->SetSortingEnabled(true);
	for (int32 id = 0; id < kRows; id++)
		list->AddRow(MakeRow({id, id, {}, {}}), list->CountRows());
	ASSERT_EQ(list->CountRows(), kRows);
	for (int32 i = 0; i < kRows; i++)
		ASSERT_EQ(RowId(list->RowAt(i)), kRows - 1 - i) << i;

	// Rows leave from the top and the middle; new ones still find their
	// place.
	std::vector<BRow*> removed = {list->RowAt(0), list->RowAt(1500)};
	for (BRow* row : removed)
		list->RemoveRow(row);
	list->AddRow(MakeRow({kRows, kRows, {}, {}}));
	list->AddRow(MakeRow({-1, 1499, {}, {}}));
	EXPECT_EQ(RowId(list->RowAt(0)), kRows);
	EXPECT_EQ(RowId(list->RowAt(1)), kRows - 2);
	EXPECT_EQ(RowId(list->RowAt(1500)), -1);
	EXPECT_EQ(list->CountRows(), kRows);
	for (BRow* row : removed)
		delete row;
}


namespace {

// Tells where the edits fall: at any index, within the first three, or within five places from the
// middle.
enum Where {
	kAnywhere,
	kAtTheFront,
	kNearTheMiddle,
};

struct EditCase {
	const char* name;
	Where where;
	bool mixedHeights;
};


// The list holds the model's rows in its order; scrolled to a row's top,
// that row is the first one drawn, down to its last pixel.
void
ExpectRows(BColumnListView* list, const std::vector<BRow*>& model)
{
	ASSERT_EQ(list->CountRows(), static_cast<int32>(model.size()));
	// Pointers are compared rather than ids, so the list must hold the very same rows as the
	// model.
	for (size_t i = 0; i < model.size(); i++)
		ASSERT_EQ(list->RowAt(static_cast<int32>(i)), model[i]) << i;
	for (size_t i = 0; i < model.size(); i += 97)
		ASSERT_EQ(list->IndexOf(model[i]), static_cast<int32>(i)) << i;

	// The rows' top is searched for with the list scrolled to the start, so that the offsets added
	// up below begin at the first row.
	list->ScrollTo(BPoint(0, 0));
	float rowsTop = 0;
	while (rowsTop < 100 && list->RowAt(BPoint(5, rowsTop)) == NULL)
		rowsTop++;
	ASSERT_LT(rowsTop, 100);
	double top = 0;
	// The last 40 rows are left out because scrolling stops at the end and could not bring them to
	// the top. The list is 380 pixels high, which is 38 rows of the smallest height, 10. Adding to
	// i instead of subtracting from size() keeps a short model from wrapping round.
	for (size_t i = 0; i + 40 < model.size(); i++) {
		if (i % 61 == 0) {
			list->ScrollTo(BPoint(0, static_cast<float>(top)));
			float height = model[i]->Height();
			ASSERT_EQ(list->RowAt(BPoint(5, rowsTop)), model[i]) << i;
			ASSERT_EQ(list->RowAt(BPoint(5, rowsTop + height - 1)), model[i])
				<< i;
			ASSERT_EQ(list->RowAt(BPoint(5, rowsTop + height)), model[i + 1])
				<< i;
		}
		top += model[i]->Height();
	}
}

}


// Rows inserted and removed thousands of times, at the front, around one
// place and anywhere, keep the order and the places a plain array gives
// them.
TEST(ListViewRows, InsertsAndRemovalsAnywhereKeepOrderAndPlaces)
{
	const EditCase kCases[] = {
		{"anywhere", kAnywhere, false},
		{"at the front", kAtTheFront, false},
		{"near the middle", kNearTheMiddle, false},
		{"anywhere, rows of different heights", kAnywhere, true},
		{"near the middle, rows of different heights", kNearTheMiddle, true},
	};
	for (const EditCase& test : kCases) {
		SCOPED_TRACE(test.name);
		std::mt19937 random(21);
		auto list = MakeList();
		std::vector<BRow*> model;
		int32 nextId = 0;
		// Mixed heights are 10, 17, 24 or 31. Numbers come from 50 values only, so the later sort
		// meets many ties.
		auto makeRow = [&]() {
			float height = test.mixedHeights ? 10 + random() % 4 * 7 : 16;
			BRow* row = new BRow(height);
			row->SetField(new BIntegerField(random() % 50), 0);
			row->SetField(new BIntegerField(nextId++), kIdField);
			return row;
		};
		// The result can lie past the end when few rows are left, so both callers limit it:
		// inserting allows the count itself, removing only the last index.
		auto place = [&](size_t count) -> size_t {
			switch (test.where) {
				case kAtTheFront:
					return random() % 3;
				case kNearTheMiddle:
					return count / 2 + random() % 5;
				default:
					return random() % (count + 1);
			}
		};
		for (int32 i = 0; i < 3000; i++) {
			model.push_back(makeRow());
			list->AddRow(model.back());
		}
		// More inserts than removals, then more removals: blocks fill,
		// split, empty and join.
		for (int32 step = 0; step < 12000; step++) {
			// The first 6000 steps insert two times in three, taking about 3000 rows to 5000. The
			// rest insert one time in five, which brings them down to about 1400.
			bool insert = step < 6000 ? random() % 3 != 0 : random() % 5 == 0;
			if (insert || model.empty()) {
				size_t index = std::min(place(model.size()), model.size());
				BRow* row = makeRow();
				model.insert(model.begin() + index, row);
				list->AddRow(row, static_cast<int32>(index));
			} else {
				size_t index = std::min(place(model.size()), model.size() - 1);
				BRow* row = model[index];
				model.erase(model.begin() + index);
				list->RemoveRow(row);
				delete row;
			}
		}

		ExpectRows(list.get(), model);
		// A failed ASSERT in ExpectRows() returns only from that function, so the test must look
		// for it and stop here itself.
		if (testing::Test::HasFatalFailure())
			return;

		// Sorted, the rows move and their places with them.
		auto number = [](const BRow* row) {
			return static_cast<BIntegerField*>(row->GetField(0))->Value();
		};
		// The model is sorted from the order the edits left, as the list will be, so rows with
		// equal numbers must agree too and the list's sort has to be stable.
		std::stable_sort(model.begin(), model.end(),
			[&](const BRow* a, const BRow* b) {
				return number(a) < number(b);
			});
		list->SetSortColumn(list->ColumnAt(0), false, true);
		list->SetSortingEnabled(true);
		ExpectRows(list.get(), model);
		if (testing::Test::HasFatalFailure())
			return;
	}
}


namespace {

// A string column of its own order: shorter texts first.
class LengthColumn : public BStringColumn {
public:
	LengthColumn() :
		BStringColumn("Length", 100, 50, 500, B_TRUNCATE_END)
	{
	}

	int CompareFields(BField* field1, BField* field2) override
	{
		// The lengths are cast to int before subtracting, because 1 - 3 in size_t would wrap to a
		// huge value. Neither field is tested for null, so the list itself has to place rows that
		// lack the field, such as row 4 below.
		return static_cast<int>(
				   strlen(static_cast<BStringField*>(field1)->String()))
			- static_cast<int>(
				strlen(static_cast<BStringField*>(field2)->String()));
	}
};

}


TEST(ListViewSorting, AStringColumnOfItsOwnOrdersByItsOwnComparison)
{
	const std::vector<RowValues> rows = {{1, {}, "aaa", {}}, {2, {}, "b", {}},
		{3, {}, "zz", {}}, {4, {}, {}, {}}};
	auto sorted = MakeList();
	// Takes the place of the "Text" column, which shows field 1.
	sorted->AddColumn(new LengthColumn, 1);
	for (const RowValues& values : rows)
		sorted->AddRow(MakeRow(values));
	sorted->SetSortColumn(sorted->ColumnAt(1), false, true);
	sorted->SetSortingEnabled(true);
	// Lengths 1, 2 and 3 give 2, 3, 1 after the row without a text. Ordering by the text itself
	// would give 4, 1, 2, 3, so a list that passed over the override would fail.
	EXPECT_EQ(RowIds(sorted.get()), (std::vector<int32>{4, 2, 3, 1}));
}
