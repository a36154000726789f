#ifndef _ROW_AREA_H
#define _ROW_AREA_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>

class BColumn;
class BRow;
class ColumnListData;
struct ListFrames;

// The rows of a list view below its header: drawn, only those under the
// update area, column by column; and a press on them, which selects the row
// unless a column that wants events takes it and follows the mouse until
// the button is released.
class RowArea {
public:
	explicit RowArea(ColumnListData& list);

	BFont* Font()
	{
		return &fFont;
	}
	const BFont& Font() const
	{
		return fFont;
	}

	void Draw(const ListFrames& frames, BRect update);
	// The row under the point, NULL where there is none.
	BRow* RowAt(BPoint point, const ListFrames& frames) const;

	// True when a column took the press and tracks the mouse.
	bool MouseDown(BPoint where, const ListFrames& frames, uint32 buttons,
		int32 clicks);
	void MouseMoved(BPoint where, uint32 transit);
	void MouseUp();
	bool Tracks(const BColumn* column) const
	{
		return column == fColumn;
	}
	bool Tracks(const BRow* row) const
	{
		return row == fRow;
	}
	void Forget()
	{
		fColumn = nullptr;
		fRow = nullptr;
	}
	void ForgetRow()
	{
		fRow = nullptr;
	}

private:
	// The top of the row at index, in view coordinates.
	double RowTop(int32 index, const ListFrames& frames) const;
	rgb_color Background(const BRow* row, int32 index) const;
	rgb_color Text(const BRow* row) const;

	ColumnListData& fList;
	BFont fFont;
	BColumn* fColumn;
	BRow* fRow;
};

#endif
