#ifndef _LIST_INVALIDATOR_H
#define _LIST_INVALIDATOR_H

#include <Rect.h>
#include <View.h>

class RowList;

// What a list view handed to BView::Invalidate and has not drawn yet, so
// that a storm of appends or removals asks for each area once per frame.
// Nothing is asked for while the view is in no window.
class ListInvalidator {
public:
	explicit ListInvalidator(BView* view);

	void All();
	void Data(BRect data);
	void Header(BRect header);
	void Bar(bool vertical, BRect frame);
	// The rows from index on (only that one with onlyThisRow) as they stand
	// in data, scrolled to scrollY; all of data when they start above it.
	void RowsFrom(const RowList& rows, int32 index, bool onlyThisRow,
		BRect data, double scrollY);
	// False when the rows' area is asked for already or cannot be.
	bool WantsRows() const
	{
		return !fData && Attached();
	}
	// Drawn, or out of the window: nothing is pending.
	void Forget();

private:
	bool Attached() const
	{
		return fView->Window() != nullptr;
	}

	BView* fView;
	bool fData;
	bool fVertical;
	bool fHorizontal;
	bool fHeader;
};

#endif
