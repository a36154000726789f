/*
 * Pairs an owned message with a messenger that says where it goes. A target can be named before
 * its handler has a looper: it is then remembered, and Messenger resolves it at the time of use.
 * Invoke, Target and IsTargetLocal go through Messenger for that reason.
 */
#include <Invoker.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>


BInvoker::BInvoker() :
	fMessage(NULL),
	fPendingHandler(NULL)
{
}


BInvoker::BInvoker(BMessage* message, const BHandler* handler,
	const BLooper* looper) :
	fMessage(message),
	fPendingHandler(NULL)
{
	SetTarget(handler, looper);
}


BInvoker::BInvoker(BMessage* message, BMessenger target) :
	fMessage(message),
	fMessenger(target),
	fPendingHandler(NULL)
{
}


BInvoker::~BInvoker()
{
	delete fMessage;
}


status_t
BInvoker::SetMessage(BMessage* message)
{
	// Setting the message already held must not delete it.
	if (message != fMessage)
		delete fMessage;
	fMessage = message;
	return B_OK;
}


BMessage*
BInvoker::Message() const
{
	return fMessage;
}


uint32
BInvoker::Command() const
{
	return fMessage != NULL ? fMessage->what : 0;
}


status_t
BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	// The old target is dropped first, so a failed call does not leave messages going there.
	fMessenger = BMessenger();
	fPendingHandler = NULL;
	if (handler == NULL && looper == NULL)
		return B_OK;
	// A handler outside a looper cannot match a given looper. Without one it is remembered, and
	// must outlive its use here.
	if (handler != NULL && handler->Looper() == NULL) {
		if (looper != NULL)
			return B_MISMATCHED_VALUES;
		fPendingHandler = handler;
		return B_OK;
	}
	status_t status;
	fMessenger = BMessenger(handler, looper, &status);
	return status;
}


status_t
BInvoker::SetTarget(BMessenger messenger)
{
	fPendingHandler = NULL;
	fMessenger = messenger;
	return B_OK;
}


bool
BInvoker::IsTargetLocal() const
{
	return Messenger().IsTargetLocal();
}


BHandler*
BInvoker::Target(BLooper** looper) const
{
	BMessenger messenger = Messenger();
	if (!messenger.IsTargetLocal()) {
		if (looper != NULL)
			*looper = NULL;
		return NULL;
	}
	return messenger.Target(looper);
}


BMessenger
BInvoker::Messenger() const
{
	if (fPendingHandler != NULL && fPendingHandler->Looper() != NULL)
		return BMessenger(fPendingHandler);
	return fMessenger;
}


status_t
BInvoker::Invoke(BMessage* message)
{
	if (message == NULL)
		message = fMessage;
	if (message == NULL)
		return B_BAD_VALUE;
	return Messenger().SendMessage(message);
}
