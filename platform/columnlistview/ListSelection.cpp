/*
 * Tracks the selected row, the focus row and the row added last, as pointers with remembered
 * indexes for the latter two. Lookups offer such an index to RowList as a hint, so a stale one
 * costs a search, not a wrong answer. Selecting a row moves the focus with it, while Deselect
 * leaves the focus in place.
 */
#include "ListSelection.h"

#include "RowList.h"

#include <InterfaceDefs.h>
#include <Message.h>

#include <algorithm>


ListSelection::ListSelection() :
	fSelected(nullptr),
	fFocus(nullptr),
	fFocusIndex(-1),
	fAdded(nullptr),
	fAddedIndex(-1),
	fMessage(nullptr)
{
}


ListSelection::~ListSelection()
{
	delete fMessage;
}


int32
ListSelection::IndexOf(const RowList& rows, const BRow* row) const
{
	if (row == nullptr)
		return -1;
	int32 hint = -1;
	if (row == fFocus)
		hint = fFocusIndex;
	else if (row == fAdded)
		hint = fAddedIndex;
	int32 index = rows.IndexOf(row, hint);
	// The index just found becomes the new hint, so a sort costs the focus row one search.
	if (row == fFocus)
		fFocusIndex = index;
	return index;
}


bool
ListSelection::Select(BRow* row, int32 index, BRow** old, int32* oldIndex)
{
	// The selected row is nearly always the focus row, whose index is known.
	*oldIndex = fSelected == fFocus ? fFocusIndex : -1;
	*old = fSelected;
	// This overwrites fFocusIndex, so the old index had to be read before it.
	SetFocus(row, index);
	if (row == fSelected)
		return false;
	fSelected = row;
	return true;
}


BRow*
ListSelection::Deselect()
{
	BRow* old = fSelected;
	fSelected = nullptr;
	return old;
}


// The focus row is not drawn apart from the others.
void
ListSelection::SetFocus(BRow* row, int32 index)
{
	fFocus = row;
	fFocusIndex = row == nullptr ? -1 : index;
}


bool
ListSelection::Cleared()
{
	fFocus = nullptr;
	fFocusIndex = -1;
	fAdded = nullptr;
	return Deselect() != nullptr;
}


void
ListSelection::SetMessage(BMessage* message)
{
	if (message == fMessage)
		return;
	delete fMessage;
	fMessage = message;
}


// count must be at least 1, as std::clamp needs ordered bounds. With 10 rows and pages of 4, page
// down from 8 gives 12, clamped to 9.
int32
ListSelection::KeyTarget(int32 key, int32 current, int32 count, int32 page)
{
	int32 target;
	switch (key) {
		case B_UP_ARROW:
			target = current < 0 ? 0 : current - 1;
			break;
		case B_DOWN_ARROW:
			target = current < 0 ? 0 : current + 1;
			break;
		case B_PAGE_UP:
			target = current < 0 ? 0 : current - page;
			break;
		case B_PAGE_DOWN:
			target = current < 0 ? 0 : current + page;
			break;
		case B_HOME:
			target = 0;
			break;
		case B_END:
			target = count - 1;
			break;
		default:
			return -1;
	}
	return std::clamp(target, 0, count - 1);
}
