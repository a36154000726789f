/*
 * Draws and compares the cells of titled columns that hold text or integers. DrawString places one
 * line by the column's alignment and the parent view's current font; titles and cell values both
 * end there, cell texts being truncated first when they are too wide. The string and integer
 * columns cast their fields without a check, so a field of the matching class has to be passed in;
 * AcceptsField lets a caller test that for strings.
 */
#include "ColumnTypes.h"

#include "TextOrder.h"

#include <String.h>
#include <View.h>

#include <cmath>
#include <cstdio>
#include <typeinfo>


BTitledColumn::BTitledColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align) :
	BColumn(width, minWidth, maxWidth, align),
	fTitle(title)
{
}


BTitledColumn::~BTitledColumn()
{
}


void
BTitledColumn::DrawTitle(BRect rect, BView* parent)
{
	DrawString(fTitle.String(), parent, rect);
}


void
BTitledColumn::GetColumnName(BString* into) const
{
	if (into != nullptr)
		*into = fTitle;
}


void
BTitledColumn::DrawString(const char* string, BView* parent, BRect rect)
{
	font_height height;
	parent->GetFontHeight(&height);

	float x = rect.left + 8;
	// Width() is right minus left, one less than the pixels covered, hence the + 1 when centring:
	// in a cell from 0 to 99, a text 40 wide starts at (99 + 1 - 40) / 2 = 30.
	if (Alignment() != B_ALIGN_LEFT) {
		float width = parent->StringWidth(string);
		if (Alignment() == B_ALIGN_RIGHT)
			x = rect.right - 8 - width;
		else
			x = rect.left + (rect.Width() + 1 - width) / 2;
	}
	// Centred in the cell by the font's ascent and descent.
	float textHeight = height.ascent + height.descent;
	// The baseline lies one ascent below the text's top: with top 0, Height() 19, ascent 10 and
	// descent 4 it is (20 - 14) / 2 + 10 = 13.
	float baseline = rect.top + (rect.Height() + 1 - textHeight) / 2
		+ height.ascent;
	parent->DrawString(string, BPoint(std::round(x), std::round(baseline)));
}


void
BTitledColumn::SetTitle(const char* title)
{
	fTitle.SetTo(title);
}


void
BTitledColumn::Title(BString* forTitle) const
{
	if (forTitle != nullptr)
		*forTitle = fTitle;
}


float
BTitledColumn::FontHeight() const
{
	font_height height;
	be_plain_font->GetHeight(&height);
	return height.ascent + height.descent + height.leading;
}


void
BTitledColumn::DrawTruncated(const char* text, BView* parent, BRect rect)
{
	float width = rect.Width() - 16;
	BString string(text);
	parent->TruncateString(&string, B_TRUNCATE_MIDDLE, width + 2);
	DrawString(string.String(), parent, rect);
}


BStringColumn::BStringColumn(const char* title, float width, float minWidth,
	float maxWidth, uint32 truncate, alignment align) :
	BTitledColumn(title, width, minWidth, maxWidth, align),
	fTruncate(truncate)
{
}


BStringColumn::~BStringColumn()
{
}


void
BStringColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	const char* text = static_cast<BStringField*>(field)->String();
	// Leaves out the 8 pixels DrawString keeps at either side.
	float width = rect.Width() - 16;
	// Most texts fit; they go straight to the view, whose layouts are
	// cached by their text.
	if (parent->StringWidth(text) <= width) {
		DrawString(text, parent, rect);
		return;
	}
	BString truncated(text);
	parent->TruncateString(&truncated, fTruncate, width);
	DrawString(truncated.String(), parent, rect);
}


int
BStringColumn::CompareFields(BField* field1, BField* field2)
{
	return CompareTexts(static_cast<BStringField*>(field1)->String(),
		static_cast<BStringField*>(field2)->String());
}


// Nearly every field is exactly a BStringField, which its type tells at a
// fraction of the cast's cost; every sorted insertion asks a score of times.
bool
BStringColumn::AcceptsField(const BField* field) const
{
	// Has to come first: typeid(*field) throws std::bad_typeid on a null pointer.
	if (field == nullptr)
		return false;
	return typeid(*field) == typeid(BStringField)
		|| dynamic_cast<const BStringField*>(field) != nullptr;
}


BIntegerColumn::BIntegerColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align) :
	BTitledColumn(title, width, minWidth, maxWidth, align)
{
}


void
BIntegerColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	// The longest value, -2147483648, takes 11 characters and a terminator, so it fits.
	char text[16];
	snprintf(text, sizeof(text), "%d",
		static_cast<int>(static_cast<BIntegerField*>(field)->Value()));
	DrawTruncated(text, parent, rect);
}


// The sign of the difference, taken in 64 bits so that extreme values do not
// overflow.
int
BIntegerColumn::CompareFields(BField* field1, BField* field2)
{
	int64 difference = static_cast<int64>(
						   static_cast<BIntegerField*>(field1)->Value())
		- static_cast<BIntegerField*>(field2)->Value();
	// Only the sign is returned, as the difference may not fit an int: 2147483647 against -1 gives
	// 2147483648, which would turn negative when narrowed.
	return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}
