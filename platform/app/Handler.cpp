/*
 * Passes messages along a chain of handlers and ties each handler to at most one looper. BLooper
 * sets fLooper through SetLooper(), under the registry's lock; other threads may read it at any
 * moment, hence the atomic. Locking, filters and destruction all depend on that pointer.
 */
#include <Handler.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>

#include <cstdlib>
#include <cstring>

namespace {

// Tokens tell a live handler from a new one allocated at a deleted one's
// address.
std::atomic<uint32> sNextToken(1);

}


BHandler::BHandler(const char* name) :
	fName(name != NULL ? strdup(name) : NULL),
	fLooper(NULL),
	fNextHandler(NULL),
	fToken(sNextToken.fetch_add(1, std::memory_order_relaxed))
{
}


BHandler::~BHandler()
{
	BLooper* looper = fLooper.load(std::memory_order_acquire);
	// A looper is its own handler, but ~BLooper() has cleared fLooper by now, so only a handler
	// still attached to a looper takes itself out here.
	if (looper != NULL && looper != this)
		looper->RemoveHandler(this);
	free(fName);
}


void
BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != NULL) {
		fNextHandler->MessageReceived(message);
		return;
	}
	// The end of the chain: a sender waiting for an answer hears that the
	// message was not understood; otherwise it is dropped.
	if (message->what != B_MESSAGE_NOT_UNDERSTOOD
		&& message->ReturnAddress().IsValid())
		message->SendReply(B_MESSAGE_NOT_UNDERSTOOD);
}


BLooper*
BHandler::Looper() const
{
	return fLooper.load(std::memory_order_acquire);
}


void
BHandler::SetName(const char* name)
{
	// Copy first, free second: the new name may be the pointer Name() returned.
	char* copy = name != NULL ? strdup(name) : NULL;
	free(fName);
	fName = copy;
}


const char*
BHandler::Name() const
{
	return fName;
}


void
BHandler::SetNextHandler(BHandler* handler)
{
	// A handler that followed itself would make MessageReceived() recurse without end.
	if (handler == this)
		return;
	fNextHandler = handler;
}


BHandler*
BHandler::NextHandler() const
{
	return fNextHandler;
}


void
BHandler::AddFilter(BMessageFilter* filter)
{
	fFilters.Add(filter, Looper());
}


bool
BHandler::RemoveFilter(BMessageFilter* filter)
{
	return fFilters.Remove(filter);
}


void
BHandler::SetFilterList(BList* filters)
{
	fFilters.Set(filters, Looper());
}


BList*
BHandler::FilterList()
{
	return fFilters.List();
}


bool
BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = Looper();
	if (looper == NULL)
		return B_BAD_VALUE;
	status_t status = looper->LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	// The handler may have left for another looper during the wait. The lock just won would then
	// not cover it, so it is given back.
	if (Looper() != looper) {
		looper->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}


void
BHandler::UnlockLooper()
{
	BLooper* looper = Looper();
	if (looper != NULL)
		looper->Unlock();
}


void
BHandler::SetLooper(BLooper* looper)
{
	fLooper.store(looper, std::memory_order_release);
	fFilters.SetLooper(looper);
}
