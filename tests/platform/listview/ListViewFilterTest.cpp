// Rows a row filter refuses: hidden, never removed, and in step with every
// change of the list.

#include "tests/platform/listview/ListTestSupport.h"

#include <InterfaceTesting.h>
#include <RowFilter.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The comma operator runs UseHeadlessDisplay() while statics are initialized, ahead of the test
// bodies; the constant itself just holds true.
const bool kHeadless = (InterfaceTesting::UseHeadlessDisplay(), true);


// Shows rows with an even id, and counts how often it is asked.
class EvenIds : public BRowFilter {
public:
	bool Shows(const BRow* row) override
	{
		// Counted on every call, refused rows included, so the total is the number of questions
		// and not of rows shown.
		fAsked++;
		return RowId(row) % 2 == 0;
	}

	int64 fAsked = 0;
};


std::vector<int32>
ShownIds(const BColumnListView* list)
{
	std::vector<int32> ids;
	for (int32 i = 0; i < list->CountShownRows(); i++)
		ids.push_back(RowId(list->ShownRowAt(i)));
	return ids;
}


// What the filter should show: every row's order, the refused left out.
std::vector<int32>
Expected(const BColumnListView* list)
{
	// The parity rule is repeated here instead of asking the filter, so this check stays
	// independent of it and leaves fAsked alone.
	std::vector<int32> ids;
	for (int32 id : RowIds(list)) {
		if (id % 2 == 0)
			ids.push_back(id);
	}
	return ids;
}

}


TEST(ListViewFilter, HiddenRowsStayAndTheShownFollowEveryChange)
{
	for (bool sorting : {true, false}) {
		SCOPED_TRACE(sorting ? "sorted" : "unsorted");
		auto list = MakeList();
		list->SetSortingEnabled(sorting);
		if (sorting)
			list->SetSortColumn(list->ColumnAt(0), false, true);
		// Numbers out of id order, so sorting moves rows.
		for (int32 id = 0; id < 10; id++)
			list->AddRow(MakeRow({id, (id * 7) % 10, {}, {}}));
		// The numbers given to ids 0 to 9 are 0, 7, 4, 1, 8, 5, 2, 9, 6, 3. Sorted, the ids stand
		// 0, 3, 6, 9, 2, 5, 8, 1, 4, 7, of which 0, 6, 2, 8, 4 are shown.
		EvenIds filter;
		list->SetRowFilter(&filter);
		ASSERT_EQ(list->CountRows(), 10);
		ASSERT_EQ(list->CountShownRows(), 5);
		EXPECT_EQ(ShownIds(list.get()), Expected(list.get()));

		BRow* hidden = MakeRow({11, 4, {}, {}});
		BRow* shown = MakeRow({12, 5, {}, {}});
		BRow* appended = MakeRow({14, 99, {}, {}});
		// The steps run in this order and depend on it: the removals and the change act on rows
		// that earlier steps added.
		struct Step {
			const char* name;
			std::function<void()> change;
		} steps[] = {
			{"hidden row added", [&] { list->AddRow(hidden, 3); }},
			{"shown row added", [&] { list->AddRow(shown, 2); }},
			{"shown row appended", [&] { list->AddRow(appended); }},
			{"rows added together",
				[&] {
					BRow* rows[] = {MakeRow({16, 1, {}, {}}),
						MakeRow({17, 8, {}, {}}), MakeRow({18, 0, {}, {}})};
					list->AddRows(rows, 3);
				}},
			{"hidden row removed",
				[&] {
					// Removing a row hands it back to the caller, so the test deletes it.
					list->RemoveRow(hidden);
					delete hidden;
				}},
			{"shown row removed",
				[&] {
					list->RemoveRow(shown);
					delete shown;
				}},
			{"shown row changed",
				[&] {
					static_cast<BIntegerField*>(appended->GetField(0))
						->SetValue(-5);
					// SetValue() changes only the field; UpdateRow() is what lets the list move
					// the row. With -5 it goes from last to first when sorted ascending.
					list->UpdateRow(appended);
				}},
			{"sorted the other way",
				[&] { list->SetSortColumn(list->ColumnAt(0), false, false); }},
		};
		for (const Step& step : steps) {
			SCOPED_TRACE(step.name);
			step.change();
			EXPECT_EQ(ShownIds(list.get()), Expected(list.get()));
		}
		// Ten rows, three added singly and three together, less the two removed, make 14.
		EXPECT_EQ(list->CountRows(), 14) << "nothing hidden is removed";
		EXPECT_EQ(list->IndexOf(list->RowAt(7)), 7)
			<< "indexes are among every row";

		list->SetRowFilter(NULL);
		EXPECT_EQ(ShownIds(list.get()), RowIds(list.get()));
	}
}


TEST(ListViewFilter, AHiddenRowLosesSelectionAndFocusAndIsNotScrolledTo)
{
	auto list = MakeList();
	for (int32 id = 0; id < 200; id++)
		list->AddRow(MakeRow({id, id, {}, {}}));
	BRow* odd = list->RowAt(151);
	BRow* even = list->RowAt(150);
	list->AddToSelection(odd);
	EvenIds filter;
	list->SetRowFilter(&filter);
	EXPECT_EQ(list->CurrentSelection(), nullptr);
	EXPECT_EQ(list->FocusRow(), nullptr);
	EXPECT_FALSE(list->IsInView(odd));

	// Row 150 is the 76th shown: out of view until scrolled to.
	EXPECT_FALSE(list->IsInView(even));
	list->ScrollTo(odd);
	EXPECT_FALSE(list->IsInView(even)) << "a hidden row scrolls nothing";
	list->ScrollTo(even);
	EXPECT_TRUE(list->IsInView(even));

	// A shown selection stays, and in view.
	list->AddToSelection(list->RowAt(0));
	// Scrolling far past the end takes row 0 out of view, so only setting the filter again can
	// bring it back.
	list->ScrollTo(BPoint(0, 1e9));
	list->SetRowFilter(&filter);
	EXPECT_EQ(list->CurrentSelection(), list->RowAt(0));
	EXPECT_TRUE(list->IsInView(list->RowAt(0)));
}


TEST(ListViewFilter, AMillionRowsAreAskedOnceEachWhenTheFilterIsSet)
{
	auto list = MakeList();
	const int32 kRows = 1000000;
	std::vector<BRow*> rows;
	rows.reserve(kRows);
	for (int32 id = 0; id < kRows; id++)
		rows.push_back(MakeRow({id, id, {}, {}}));
	// The rows go in before there is a filter, so loading them adds nothing to fAsked.
	list->AddRows(rows.data(), kRows);
	EvenIds filter;
	list->SetRowFilter(&filter);
	EXPECT_EQ(filter.fAsked, kRows);
	EXPECT_EQ(list->CountShownRows(), kRows / 2);
	EXPECT_EQ(RowId(list->ShownRowAt(kRows / 2 - 1)), kRows - 2);
	// A row that sorts last is asked alone.
	list->AddRow(MakeRow({kRows, kRows, {}, {}}));
	EXPECT_EQ(filter.fAsked, kRows + 1);
	// The new id 1000000 is even and follows the 500000 rows already shown, which puts it at shown
	// index 500000.
	EXPECT_EQ(RowId(list->ShownRowAt(kRows / 2)), kRows);
}
