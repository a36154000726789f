#ifndef _COLUMN_TYPES_H
#define _COLUMN_TYPES_H

#include <ColumnListView.h>
#include <Field.h>
#include <IntegerField.h>
#include <StringField.h>

// A column with a title in the header.
class BTitledColumn : public BColumn {
public:
	BTitledColumn(const char* title, float width, float minWidth,
		float maxWidth, alignment align = B_ALIGN_LEFT);
	virtual ~BTitledColumn();

	virtual void DrawTitle(BRect rect, BView* parent);
	virtual void GetColumnName(BString* into) const;

	// Draws text in rect by the column's alignment, 8 pixels in from the
	// aligned edge, on the row font's baseline.
	void DrawString(const char* string, BView* parent, BRect rect);
	void SetTitle(const char* title);
	void Title(BString* forTitle) const;
	float FontHeight() const;

protected:
	// Draws text as DrawString does, truncated in the middle to fit the cell.
	void DrawTruncated(const char* text, BView* parent, BRect rect);

private:
	BString fTitle;
};

// Draws a BStringField, truncated by its mode; accepts only string fields.
class BStringColumn : public BTitledColumn {
public:
	BStringColumn(const char* title, float width, float minWidth,
		float maxWidth, uint32 truncate, alignment align = B_ALIGN_LEFT);
	virtual ~BStringColumn();

	virtual void DrawField(BField* field, BRect rect, BView* parent);
	virtual int CompareFields(BField* field1, BField* field2);
	virtual bool AcceptsField(const BField* field) const;

private:
	uint32 fTruncate;
};

// Draws a BIntegerField with "%d"; compares by difference.
class BIntegerColumn : public BTitledColumn {
public:
	BIntegerColumn(const char* title, float width, float minWidth,
		float maxWidth, alignment align = B_ALIGN_LEFT);

	virtual void DrawField(BField* field, BRect rect, BView* parent);
	virtual int CompareFields(BField* field1, BField* field2);
};

#endif
