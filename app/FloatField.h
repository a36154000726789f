#ifndef FLOAT_FIELD_H
#define FLOAT_FIELD_H

#include <ColumnTypes.h>
#include <Field.h>

// A 32-bit float in a row, such as a packet's time in seconds.
class BFloatField : public BField {
public:
	BFloatField(float value);

	void SetValue(float value);
	float Value() const;

private:
	float fValue;
};

// Draws a BFloatField with six decimals, elided in the middle when the cell
// is too narrow, and orders such fields by their exact values.
class BFloatColumn : public BTitledColumn {
public:
	BFloatColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);

	virtual void DrawField(BField* field, BRect rect, BView* parent);
	virtual int CompareFields(BField* field1, BField* field2);
};

#endif
