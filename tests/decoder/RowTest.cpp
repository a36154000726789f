/*
 * Checks who owns the fields of a row and whether string and integer fields keep their values. A
 * field handed to SetField belongs to the row from then on: it is deleted when replaced, when the
 * row goes, or at once when the index is refused. The ownership tests see this through a counter
 * that each field's destructor raises, so the counter has to outlive the row. The last test fills
 * and frees many rows over several rounds, so that memory given out twice shows up as changed
 * values.
 */
#include <ColumnListView.h>
#include <ColumnTypes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts its own destruction, so ownership faults show as wrong counts.
class CountedField : public BField {
public:
	// The counter stays with the caller and may be shared by several fields, which then add up in
	// it.
	CountedField(int* deleted) :
		fDeleted(deleted)
	{
	}

	~CountedField() override
	{
		(*fDeleted)++;
	}

private:
	int* fDeleted;
};


TEST(RowTest, FieldsStayAtTheirIndexWithLowerOnesEmpty)
{
	// Declared before the row and so destroyed after it; the row's destructor still counts into it
	// at the end of the test.
	int deleted = 0;
	BRow row;
	EXPECT_EQ(row.Height(), 16.0f);
	EXPECT_EQ(row.CountFields(), 0);

	BField* four = new CountedField(&deleted);
	BField* five = new CountedField(&deleted);
	EXPECT_EQ(row.SetField(four, 4), B_OK);
	EXPECT_EQ(row.SetField(five, 5), B_OK);

	// The count is the highest index used plus one, not the number of fields set, which is two.
	EXPECT_EQ(row.CountFields(), 6);
	// Gaps below the set fields and indexes outside the row, -1 included, both read as null.
	for (int32 index : {-1, 0, 1, 2, 3, 6, 100})
		EXPECT_EQ(row.GetField(index), nullptr) << index;
	EXPECT_EQ(row.GetField(4), four);
	EXPECT_EQ(row.GetField(5), five);
	EXPECT_EQ(deleted, 0);
}


TEST(RowTest, ReplacingAFieldDeletesTheOldOneOnly)
{
	int deleted = 0;
	BRow row(20.5f);
	EXPECT_EQ(row.Height(), 20.5f);

	BField* first = new CountedField(&deleted);
	row.SetField(first, 2);
	// Deleting the old field without comparing pointers would leave the row holding a freed one.
	row.SetField(first, 2);
	EXPECT_EQ(deleted, 0) << "setting the same field again must keep it";

	BField* second = new CountedField(&deleted);
	row.SetField(second, 2);
	EXPECT_EQ(deleted, 1);
	EXPECT_EQ(row.GetField(2), second);

	// Setting null deletes the field and empties the slot, but the row does not shrink: the count
	// stays 3.
	row.SetField(nullptr, 2);
	EXPECT_EQ(deleted, 2);
	EXPECT_EQ(row.GetField(2), nullptr);
	EXPECT_EQ(row.CountFields(), 3);
}


TEST(RowTest, DeletingARowDeletesEveryFieldAlsoBeyondTheInlineSlots)
{
	int deleted = 0;
	BRow* row = new BRow;
	const int32 kIndexes[] = {0, 5, 6, 7, 13, 40};
	for (int32 index : kIndexes)
		ASSERT_EQ(row->SetField(new CountedField(&deleted), index), B_OK);
	EXPECT_EQ(row->CountFields(), 41);
	// Visits the gaps too, so a slot left unset as the row grew must read as null.
	for (int32 index = 0; index < 41; index++) {
		bool set = std::find(std::begin(kIndexes), std::end(kIndexes), index)
			!= std::end(kIndexes);
		EXPECT_EQ(row->GetField(index) != nullptr, set) << index;
	}

	delete row;
	// Six fields, six deletions; the 35 empty slots add nothing.
	EXPECT_EQ(deleted, static_cast<int>(std::size(kIndexes)));
}


TEST(RowTest, AFieldThatCannotBeHeldIsDeletedAndReported)
{
	int deleted = 0;
	BRow row;
	// The row takes the field even when it fails, so a caller must not delete it after an error.
	// For INT32_MAX the count, index + 1, would not fit in an int32.
	EXPECT_EQ(row.SetField(new CountedField(&deleted), -1), B_BAD_INDEX);
	EXPECT_EQ(row.SetField(new CountedField(&deleted), INT32_MAX), B_BAD_INDEX);
	EXPECT_EQ(deleted, 2);
	EXPECT_EQ(row.CountFields(), 0);
}


TEST(StringFieldTest, KeepsItsOwnCopyOfShortAndLongTexts)
{
	// The two digit texts have 23 and 24 characters, so storage that is one byte short for the
	// terminator is likely to show at one of them.
	const char* const kTexts[] = {
		"",
		"data",
		"02:00:5e:10:a0:ff",
		"reassociation response",
		"12345678901234567890123",
		"123456789012345678901234",
		"data contention free acknowledgment poll no data",
		"a text far longer than the largest block of the row allocator, which "
		"therefore has to come from the general heap instead of the pool; it "
		"goes on until it is well past two hundred and fifty-six bytes long, "
		"just to be sure of it.",
	};
	for (const char* text : kTexts) {
		std::string source(text);
		BStringField field(source.data());
		// Overwrites the caller's buffer while the field is alive; a field that kept only the
		// pointer would now read as x's.
		std::fill(source.begin(), source.end(), 'x');
		EXPECT_STREQ(field.String(), text);
	}
}


TEST(StringFieldTest, SetStringMovesBetweenInlineAndBlockTexts)
{
	// The lengths go 5, 34, 48, 0, 17, 34, so the text both grows and shrinks between calls.
	const char* const kSequence[] = {
		"short",
		"contention free end acknowledgment",
		"data contention free acknowledgment poll no data",
		"",
		"02:00:5e:10:a0:ff",
		"contention free end acknowledgment",
	};
	BStringField field(nullptr);
	EXPECT_STREQ(field.String(), "");
	for (const char* text : kSequence) {
		EXPECT_EQ(field.SetString(text), B_OK);
		EXPECT_STREQ(field.String(), text);
	}

	// Its own text, long and short, given back to it.
	EXPECT_EQ(field.SetString(field.String()), B_OK);
	EXPECT_STREQ(field.String(), "contention free end acknowledgment");
	// The argument points into the field's own text, past the 20 characters of "contention free
	// end ", so it must be copied before the old storage is released or overwritten.
	EXPECT_EQ(field.SetString(field.String() + 20), B_OK);
	EXPECT_STREQ(field.String(), "acknowledgment");
	// Now the text is short and moves by 3 within itself, so old and new bytes may overlap.
	EXPECT_EQ(field.SetString(field.String() + 3), B_OK);
	EXPECT_STREQ(field.String(), "nowledgment");
	EXPECT_EQ(field.SetString(nullptr), B_OK);
	EXPECT_STREQ(field.String(), "");
}


TEST(IntegerFieldTest, HoldsItsValue)
{
	BIntegerField field(-5);
	EXPECT_EQ(field.Value(), -5);
	for (int32 value : {0, 1, INT32_MAX, INT32_MIN}) {
		field.SetValue(value);
		EXPECT_EQ(field.Value(), value);
	}
}


// Deleted through BField*, each kind frees the block of its own size; a
// mistake here corrupts the allocator's free lists, which the next round of
// rows would show as overlapping fields.
TEST(RowTest, ManyRowsOfMixedFieldsDoNotOverlap)
{
	const int kRows = 20000;
	std::vector<std::unique_ptr<BRow>> rows;
	// Later rounds can get the blocks freed by earlier ones, which is where a damaged free list
	// would show.
	for (int round = 0; round < 3; round++) {
		for (int i = 0; i < kRows; i++) {
			BRow* row = new BRow;
			row->SetField(new BIntegerField(i), 0);
			row->SetField(new BStringField(std::to_string(i).c_str()), 2);
			std::string longText = "information " + std::to_string(i)
				+ " that does not fit inside the field";
			row->SetField(new BStringField(longText.c_str()), 5);
			// Every third row gets a fourth field, so rows differ in size and in what they
			// allocate.
			if (i % 3 == 0)
				row->SetField(new BIntegerField(-i), 9);
			rows.emplace_back(row);
		}
		// Checking starts only after all rows exist, so a block given out twice has already been
		// overwritten by its later owner.
		for (int i = 0; i < kRows; i++) {
			BRow* row = rows[i].get();
			ASSERT_EQ(static_cast<BIntegerField*>(row->GetField(0))->Value(),
				i);
			ASSERT_STREQ(static_cast<BStringField*>(row->GetField(2))->String(),
				std::to_string(i).c_str());
			std::string longText = "information " + std::to_string(i)
				+ " that does not fit inside the field";
			ASSERT_STREQ(static_cast<BStringField*>(row->GetField(5))->String(),
				longText.c_str());
			if (i % 3 == 0) {
				ASSERT_EQ(static_cast<BIntegerField*>(row->GetField(9))
							  ->Value(),
					-i);
			}
		}
		// Free every other row, then the rest, so blocks return out of order.
		for (int i = 0; i < kRows; i += 2)
			rows[i].reset();
		// The even rows are null by now, so this deletes the odd ones.
		rows.clear();
	}
}

}
