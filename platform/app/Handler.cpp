#include <Handler.h>

#include <AppDefs.h>
#include <List.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>

#include <cstdlib>
#include <cstring>

namespace {

// Tokens tell a live handler from a new one allocated at a deleted one's
// address.
std::atomic<uint32> sNextToken(1);

}


BHandler::BHandler(const char* name)
	:
	fName(name != NULL ? strdup(name) : NULL),
	fLooper(NULL),
	fNextHandler(NULL),
	fFilters(NULL),
	fToken(sNextToken.fetch_add(1, std::memory_order_relaxed))
{
}


BHandler::~BHandler()
{
	BLooper* looper = fLooper.load(std::memory_order_acquire);
	if (looper != NULL && looper != this)
		looper->RemoveHandler(this);
	DeleteFilters();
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
	if (filter == NULL || filter->fOwned)
		return;
	if (fFilters == NULL)
		fFilters = new BList;
	if (!fFilters->AddItem(filter))
		return;
	filter->fOwned = true;
	filter->SetLooper(Looper());
}


bool
BHandler::RemoveFilter(BMessageFilter* filter)
{
	if (fFilters == NULL || !fFilters->RemoveItem(filter))
		return false;
	filter->fOwned = false;
	filter->SetLooper(NULL);
	return true;
}


void
BHandler::SetFilterList(BList* filters)
{
	DeleteFilters();
	fFilters = filters;
	if (fFilters == NULL)
		return;
	for (int32 i = 0; i < fFilters->CountItems(); i++) {
		BMessageFilter* filter
			= static_cast<BMessageFilter*>(fFilters->ItemAt(i));
		filter->fOwned = true;
		filter->SetLooper(Looper());
	}
}


BList*
BHandler::FilterList()
{
	return fFilters;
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
	if (fFilters == NULL)
		return;
	for (int32 i = 0; i < fFilters->CountItems(); i++)
		static_cast<BMessageFilter*>(fFilters->ItemAt(i))->SetLooper(looper);
}


void
BHandler::DeleteFilters()
{
	if (fFilters == NULL)
		return;
	for (int32 i = 0; i < fFilters->CountItems(); i++)
		delete static_cast<BMessageFilter*>(fFilters->ItemAt(i));
	delete fFilters;
	fFilters = NULL;
}
