#ifndef _MESSAGE_FILTER_LIST_H
#define _MESSAGE_FILTER_LIST_H

class BList;
class BLooper;
class BMessageFilter;

// The filters a handler or a looper owns, in the BList their owner hands
// out. A filter belongs to one list at a time; the list deletes the filters
// it holds when they are replaced and when it is destroyed.
class MessageFilterList {
public:
	MessageFilterList();
	~MessageFilterList();

	// False when the filter is NULL, already owned, or there is no memory.
	bool Add(BMessageFilter* filter, BLooper* looper);
	bool Remove(BMessageFilter* filter);
	// Takes the list and its filters. Filters of the old list that the new
	// one keeps stay; the others are deleted with the old list. NULL items,
	// repeats and filters owned elsewhere are left out of the new list.
	// Setting the list already held changes nothing.
	void Set(BList* filters, BLooper* looper);
	void SetLooper(BLooper* looper);

	BList* List() const;

private:
	MessageFilterList(const MessageFilterList&) = delete;
	MessageFilterList& operator=(const MessageFilterList&) = delete;

	void DeleteAll();

	BList* fList;
};

#endif
