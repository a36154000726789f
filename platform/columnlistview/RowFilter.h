#ifndef _ROW_FILTER_H
#define _ROW_FILTER_H

class BRow;

// Decides which rows of a list view are shown. A row it refuses stays in
// the list (CountRows, RowAt, IndexOf and sorting still count it) but is
// not drawn, selected or scrolled to. The list asks when the filter is set,
// for each row added and again after each sort, so the answer for a row
// must not change until the filter is set again; asking is cheap enough
// for a million rows in one pass.
class BRowFilter {
public:
	virtual ~BRowFilter()
	{
	}

	virtual bool Shows(const BRow* row) = 0;
};

#endif
