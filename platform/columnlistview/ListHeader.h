#ifndef _LIST_HEADER_H
#define _LIST_HEADER_H

#include <Font.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BColumn;
class ColumnListData;
struct ListFrames;

// The titles across the top of a list view: drawn with the sort keys'
// marks, an edge dragged to resize the column left of it, a click elsewhere
// to sort by the column.
class ListHeader {
public:
	explicit ListHeader(ColumnListData& list);

	BFont* Font()
	{
		return &fFont;
	}
	const BFont& Font() const
	{
		return fFont;
	}
	float Height() const
	{
		return fHeight;
	}
	void FontChanged();

	void Draw(const ListFrames& frames, BRect update);

	// True when the press took a column's edge and resizing follows the
	// mouse; otherwise a click on a title sorts by its column.
	bool MouseDown(BPoint where, const ListFrames& frames, int32 modifiers);
	void MouseMoved(BPoint where);
	bool Tracks(const BColumn* column) const
	{
		return column == fResized;
	}
	void Forget()
	{
		fResized = nullptr;
	}

private:
	void DrawSortMark(BRect cell, int32 key, bool ascending, alignment align);
	void SortClicked(BColumn* column, int32 modifiers);

	ColumnListData& fList;
	BFont fFont;
	float fHeight;

	BColumn* fResized;
	float fStartX;
	float fStartWidth;
};

#endif
