/*
 * Keeps the filters of one owner in a BList created on the first Add or handed in through Set. The
 * fOwned flag in each filter is what enforces single ownership: Add and Set take a filter only
 * while it is clear, and Remove clears it again.
 */
#include <MessageFilterList.h>

#include <List.h>
#include <MessageFilter.h>

#include <new>


MessageFilterList::MessageFilterList() :
	fList(NULL)
{
}


MessageFilterList::~MessageFilterList()
{
	DeleteAll();
}


bool
MessageFilterList::Add(BMessageFilter* filter, BLooper* looper)
{
	if (filter == NULL || filter->fOwned)
		return false;
	if (fList == NULL) {
		fList = new (std::nothrow) BList;
		if (fList == NULL)
			return false;
	}
	// The filter is marked after it is safely in the list, so a failed AddItem leaves it unowned
	// and with the caller.
	if (!fList->AddItem(filter))
		return false;
	filter->fOwned = true;
	filter->SetLooper(looper);
	return true;
}


bool
MessageFilterList::Remove(BMessageFilter* filter)
{
	if (fList == NULL || filter == NULL || !fList->RemoveItem(filter))
		return false;
	// The list gives up ownership here: the filter is not deleted and may be added elsewhere.
	filter->fOwned = false;
	filter->SetLooper(NULL);
	return true;
}


void
MessageFilterList::Set(BList* filters, BLooper* looper)
{
	if (filters == fList)
		return;

	// Whatever the new list keeps is let go of first, so deleting the old
	// list cannot take it along.
	if (filters != NULL) {
		for (int32 i = filters->CountItems() - 1; i >= 0; i--) {
			BMessageFilter* filter = static_cast<BMessageFilter*>(
				filters->ItemAt(i));
			if (fList != NULL && fList->HasItem(filter)) {
				fList->RemoveItem(filter);
				// Clearing the flag lets the second loop take the filter again; left set, it would
				// be thrown out as owned elsewhere.
				filter->fOwned = false;
			}
		}
	}
	DeleteAll();
	fList = filters;
	if (fList == NULL)
		return;

	for (int32 i = 0; i < fList->CountItems();) {
		BMessageFilter* filter = static_cast<BMessageFilter*>(fList->ItemAt(i));
		if (filter == NULL || filter->fOwned) {
			// Also a repeat: its first occurrence was just taken.
			fList->RemoveItem(i);
			continue;
		}
		filter->fOwned = true;
		filter->SetLooper(looper);
		i++;
	}
}


void
MessageFilterList::SetLooper(BLooper* looper)
{
	if (fList == NULL)
		return;
	for (int32 i = 0; i < fList->CountItems(); i++)
		static_cast<BMessageFilter*>(fList->ItemAt(i))->SetLooper(looper);
}


BList*
MessageFilterList::List() const
{
	return fList;
}


void
MessageFilterList::DeleteAll()
{
	if (fList == NULL)
		return;
	for (int32 i = 0; i < fList->CountItems(); i++)
		delete static_cast<BMessageFilter*>(fList->ItemAt(i));
	delete fList;
	fList = NULL;
}
