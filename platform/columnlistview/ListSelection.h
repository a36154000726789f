#ifndef _LIST_SELECTION_H
#define _LIST_SELECTION_H

#include <SupportDefs.h>

class BMessage;
class BRow;
class RowList;

// Which row of a list is selected, which has the focus (where the keys move
// from) and the message a change of selection sends. Rows are held as
// pointers, so they survive a sort; the indexes kept beside them are hints,
// checked before they are trusted. What every row added or removed calls is
// inline.
class ListSelection {
public:
	ListSelection();
	~ListSelection();

	BRow* Selected() const
	{
		return fSelected;
	}
	BRow* Focus() const
	{
		return fFocus;
	}

	// The row's index, looked up first where the focus or the row added
	// last was seen.
	int32 IndexOf(const RowList& rows, const BRow* row) const;

	// Selects and focuses the row at index; false when it was selected
	// already. *old and *oldIndex (-1 when not known) say what was.
	bool Select(BRow* row, int32 index, BRow** old, int32* oldIndex);
	// The row that was selected, NULL when none.
	BRow* Deselect();
	void SetFocus(BRow* row, int32 index);

	// A live list scrolls to each row it adds: where it went is kept.
	void Added(BRow* row, int32 index)
	{
		fAdded = row;
		fAddedIndex = index;
	}
	// The row at index left the list; true when it was the selected one.
	bool Removed(const BRow* row, int32 index)
	{
		if (fFocus == row) {
			fFocus = nullptr;
			fFocusIndex = -1;
		} else if (fFocusIndex > index)
			fFocusIndex--;
		if (fAdded == row)
			fAdded = nullptr;
		if (fSelected != row)
			return false;
		fSelected = nullptr;
		return true;
	}
	// Every row left; true when one was selected.
	bool Cleared();

	// Takes the message.
	void SetMessage(BMessage* message);
	BMessage* Message() const
	{
		return fMessage;
	}

	// Where a navigation key moves the focus from current among count rows,
	// page rows to a page; -1 for a key that does not move it.
	static int32 KeyTarget(int32 key, int32 current, int32 count, int32 page);

private:
	ListSelection(const ListSelection&) = delete;
	ListSelection& operator=(const ListSelection&) = delete;

	BRow* fSelected;
	BRow* fFocus;
	mutable int32 fFocusIndex;
	BRow* fAdded;
	int32 fAddedIndex;
	BMessage* fMessage;
};

#endif
