#ifndef _HANDLER_H
#define _HANDLER_H

#include <MessageFilterList.h>
#include <OS.h>

#include <atomic>

class BList;
class BLooper;
class BMessage;
class BMessageFilter;

// Receives messages in the thread of the looper it belongs to. A message it
// does not handle goes to the next handler; at the end of the chain it is
// not understood and dropped (a reply says so when the sender asked for
// one). The handler owns the filters added to it.
class BHandler {
public:
	BHandler(const char* name = NULL);
	virtual ~BHandler();

	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const;

	void SetName(const char* name);
	const char* Name() const;

	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const;

	virtual void AddFilter(BMessageFilter* filter);
	virtual bool RemoveFilter(BMessageFilter* filter);
	// Takes the list and its filters; the old ones are deleted.
	virtual void SetFilterList(BList* filters);
	BList* FilterList();

	// Locks the looper this handler belongs to, failing when it has none or
	// the handler left it while the lock was awaited.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

private:
	friend class BLooper;
	friend class BMessenger;

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	void SetLooper(BLooper* looper);

	char* fName;
	std::atomic<BLooper*> fLooper;
	BHandler* fNextHandler;
	MessageFilterList fFilters;
	const uint32 fToken;
};

#endif
