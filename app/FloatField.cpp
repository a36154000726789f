/*
 * Keeps a float as a list field and gives the column that prints and sorts such fields.
 */
#include "app/FloatField.h"

#include <cmath>
#include <cstdio>


BFloatField::BFloatField(float value) :
	fValue(value)
{
}


void
BFloatField::SetValue(float value)
{
	fValue = value;
}


float
BFloatField::Value() const
{
	return fValue;
}


BFloatColumn::BFloatColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align) :
	BTitledColumn(title, width, minWidth, maxWidth, align)
{
}


void
BFloatColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	char text[64];
	// The cast is unchecked, so this column may only hold BFloatField. The largest float needs 39
	// digits before the point, which fits.
	snprintf(text, sizeof(text), "%.6f",
		static_cast<double>(static_cast<BFloatField*>(field)->Value()));
	DrawTruncated(text, parent, rect);
}


int
BFloatColumn::CompareFields(BField* field1, BField* field2)
{
	float value1 = static_cast<BFloatField*>(field1)->Value();
	float value2 = static_cast<BFloatField*>(field2)->Value();
	if (value1 < value2)
		return -1;
	if (value1 > value2)
		return 1;
	if (value1 == value2)
		return 0;
	// NaN sorts after every number, so the order stays total.
	if (std::isnan(value1))
		return std::isnan(value2) ? 0 : 1;
	// Only the second value is NaN here, so the first sorts before it.
	return -1;
}
