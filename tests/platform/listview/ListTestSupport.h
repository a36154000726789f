#ifndef RAYDRIFT_LIST_TEST_SUPPORT_H
#define RAYDRIFT_LIST_TEST_SUPPORT_H

#include "app/FloatField.h"

#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <IntegerField.h>
#include <Row.h>
#include <StringField.h>

#include <memory>
#include <optional>
#include <vector>

// Field index of a row's identity; no column shows it.
const int32 kIdField = 7;

// What one test row holds: its identity, and the values of its fields, each
// of which the row may lack.
struct RowValues {
	int32 id;
	std::optional<int32> number;
	std::optional<const char*> text;
	std::optional<float> time;
};

// A row with the given number at field 0, text at 1 and time at 2.
inline BRow*
MakeRow(const RowValues& values)
{
	BRow* row = new BRow(16);
	if (values.number)
		row->SetField(new BIntegerField(*values.number), 0);
	if (values.text)
		row->SetField(new BStringField(*values.text), 1);
	if (values.time)
		row->SetField(new BFloatField(*values.time), 2);
	row->SetField(new BIntegerField(values.id), kIdField);
	return row;
}

inline int32
RowId(const BRow* row)
{
	return static_cast<BIntegerField*>(row->GetField(kIdField))->Value();
}

inline std::vector<int32>
RowIds(const BColumnListView* list)
{
	std::vector<int32> ids;
	for (int32 i = 0; i < list->CountRows(); i++)
		ids.push_back(RowId(list->RowAt(i)));
	return ids;
}

// A list of three columns, not in a window: Number (field 0), Text (1),
// Time (2).
inline std::unique_ptr<BColumnListView>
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

// Counts the comparisons it is asked for.
class CountingColumn : public BIntegerColumn {
public:
	CountingColumn(int64* count) :
		BIntegerColumn("Counted", 100, 50, 500, B_ALIGN_RIGHT),
		fCount(count)
	{
	}

	int CompareFields(BField* field1, BField* field2) override
	{
		(*fCount)++;
		return BIntegerColumn::CompareFields(field1, field2);
	}

private:
	int64* fCount;
};

// Tells when it is deleted.
class WatchedColumn : public BIntegerColumn {
public:
	WatchedColumn(bool* deleted) :
		BIntegerColumn("Watched", 100, 50, 500),
		fDeleted(deleted)
	{
	}

	~WatchedColumn() override
	{
		*fDeleted = true;
	}

private:
	bool* fDeleted;
};

#endif
