#include "tests/platform/listview/ListTestSupport.h"

#include <InterfaceTesting.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Fonts are measured even by a list that is in no window.
const bool kHeadless = (InterfaceTesting::UseHeadlessDisplay(), true);

struct SortKey {
	int32 column;
	bool ascending;
};

struct SortCase {
	const char* name;
	std::vector<RowSpec> rows;
	std::vector<SortKey> keys;
	std::vector<int32> expected;
};


// Columns: 0 a BIntegerColumn, 1 a BStringColumn, 2 a BFloatColumn, each on
// the field of its own index.
std::unique_ptr<BColumnListView>
MakeList()
{
	auto list = std::make_unique<BColumnListView>(BRect(0, 0, 539, 379), "clv",
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE, B_NO_BORDER, true);
	list->AddColumn(new BIntegerColumn("Number", 100, 100, 1000, B_ALIGN_RIGHT),
		0);
	list->AddColumn(new BStringColumn("Text", 135, 135, 1000, B_TRUNCATE_END),
		1);
	list->AddColumn(new BFloatColumn("Time", 100, 100, 100, B_ALIGN_RIGHT), 2);
	return list;
}


void
SetKeys(BColumnListView* list, const std::vector<SortKey>& keys)
{
	for (size_t i = 0; i < keys.size(); i++) {
		list->SetSortColumn(list->ColumnAt(keys[i].column), i > 0,
			keys[i].ascending);
	}
}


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
	{"a missing field passes to the next key",
		{{1, 2, "x", {}}, {2, 1, {}, {}}, {3, 0, "x", {}}},
		{{1, true}, {0, true}}, {3, 2, 1}},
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
		for (const RowSpec& spec : test.rows)
			sorted->AddRow(MakeRow(spec));
		SetKeys(sorted.get(), test.keys);
		sorted->SetSortingEnabled(true);
		EXPECT_EQ(RowIds(sorted.get()), test.expected) << "re-sort";

		// Keys first, then the rows: each goes to its sorted place.
		auto inserted = MakeList();
		SetKeys(inserted.get(), test.keys);
		inserted->SetSortingEnabled(true);
		for (const RowSpec& spec : test.rows)
			inserted->AddRow(MakeRow(spec), inserted->CountRows());
		EXPECT_EQ(RowIds(inserted.get()), test.expected) << "insert";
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
	list->SetSortColumn(list->ColumnAt(2), false, true);
	list->SetSortColumn(list->ColumnAt(0), false, true);
	std::vector<int32> ids = RowIds(list.get());
	ASSERT_EQ(ids.size(), 2000u);
	for (size_t i = 1; i < ids.size(); i++) {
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


TEST(ListViewSorting, StringColumnSkipsFieldsOfAnotherType)
{
	auto list = MakeList();
	list->SetSortColumn(list->ColumnAt(1), false, true);
	list->SetSortColumn(list->ColumnAt(0), true, true);
	list->SetSortingEnabled(true);
	// Row 1 holds a number where the text column looks: the text key is
	// skipped for it and the number decides.
	BRow* odd = MakeRow({1, 2, {}, {}});
	odd->SetField(new BIntegerField(42), 1);
	list->AddRow(odd);
	list->AddRow(MakeRow({2, 1, "a", {}}));
	list->AddRow(MakeRow({3, 3, "z", {}}));
	EXPECT_EQ(RowIds(list.get()), (std::vector<int32>{2, 1, 3}));
}


TEST(ListViewSorting, AppendingInOrderComparesOnlyWithTheLastRow)
{
	int64 comparisons = 0;
	auto list = MakeList();
	list->AddColumn(new CountingColumn(&comparisons), 0);
	list->SetSortColumn(list->ColumnAt(0), false, true);
	list->SetSortingEnabled(true);

	for (int32 i = 0; i < 1000; i++) {
		int64 before = comparisons;
		list->AddRow(MakeRow({i, i, {}, {}}), list->CountRows());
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
	EXPECT_LE(comparisons - before, 12);
	EXPECT_EQ(RowId(list->RowAt(0)), -1);
	EXPECT_EQ(list->CountRows(), 1002);
}


TEST(ListViewRows, WithoutSortingARowGoesToItsIndexClampedToTheEnd)
{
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
	EXPECT_EQ(list->CountRows(list->RowAt(0)), 0);
	list->AddRow(NULL);
	EXPECT_EQ(list->CountRows(), 1);
}


TEST(ListViewColumns, AddColumnClampsTheWidthAndReplacesByFieldIndex)
{
	auto list = MakeList();
	BStringColumn* wide = new BStringColumn("Wide", 5000, 135, 1000,
		B_TRUNCATE_END);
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
	EXPECT_EQ(first->LogicalFieldNum(), 0);
}


namespace {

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

	list->AddRow(row, 0);
	EXPECT_EQ(list->IndexOf(row), 0);
	list->Clear();
	EXPECT_TRUE(deleted);
	EXPECT_EQ(list->CountRows(), 0);
}


TEST(ListViewRows, RemovingTheFirstRowEmptiesAMillionRows)
{
	const int32 kRows = 1000000;
	auto list = MakeList();
	list->SetSortColumn(list->ColumnAt(0), false, true);
	list->SetSortingEnabled(true);
	std::vector<BRow*> rows;
	rows.reserve(kRows);
	for (int32 i = 0; i < kRows; i++) {
		rows.push_back(MakeRow({i, i, {}, {}}));
		list->AddRow(rows.back(), list->CountRows());
	}
	ASSERT_EQ(list->CountRows(), kRows);

	int32 removed = 0;
	while (BRow* row = list->RowAt(0)) {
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
	float top = 0;
	while (top < 100 && list->RowAt(BPoint(5, top)) == NULL)
		top++;
	ASSERT_LT(top, 100);

	float y = top;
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
