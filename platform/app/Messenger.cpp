/*
 * Addresses a handler or looper by pointer plus token and sends it copies of messages. The
 * pointers serve as identities together with the tokens; checking, locking and delivery are left
 * to BLooper, which receives the whole messenger.
 */
#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include <new>


BMessenger::BMessenger() :
	fLooper(NULL),
	fLooperToken(0),
	fHandler(NULL),
	fHandlerToken(0)
{
}


// A handler must already belong to a looper, and to the given one if there is one. On failure the
// fields keep the empty values set by the default constructor, so sending returns B_NO_INIT.
BMessenger::BMessenger(const BHandler* handler, const BLooper* looper,
	status_t* result) :
	BMessenger()
{
	status_t status = B_OK;
	if (handler != NULL) {
		BLooper* owner = handler->Looper();
		if (owner == NULL || (looper != NULL && looper != owner))
			status = B_MISMATCHED_VALUES;
		else {
			fLooper = owner;
			fLooperToken = owner->fLooperToken;
			fHandler = const_cast<BHandler*>(handler);
			fHandlerToken = handler->fToken;
		}
	} else if (looper != NULL) {
		fLooper = const_cast<BLooper*>(looper);
		fLooperToken = looper->fLooperToken;
	} else
		status = B_BAD_VALUE;

	if (result != NULL)
		*result = status;
}


BMessenger::~BMessenger()
{
}


bool
BMessenger::operator==(const BMessenger& other) const
{
	return fLooper == other.fLooper && fLooperToken == other.fLooperToken
		&& fHandler == other.fHandler && fHandlerToken == other.fHandlerToken;
}


bool
BMessenger::operator!=(const BMessenger& other) const
{
	return !(*this == other);
}


// Orders by looper token, then handler token. A messenger without a handler has token 0 there, so
// none for the same looper sorts before it.
bool
BMessenger::operator<(const BMessenger& other) const
{
	if (fLooperToken != other.fLooperToken)
		return fLooperToken < other.fLooperToken;
	return fHandlerToken < other.fHandlerToken;
}


bool
BMessenger::IsValid() const
{
	return fLooper != NULL && BLooper::IsLiveTarget(*this);
}


// Stays true after the target is gone, unlike IsValid.
bool
BMessenger::IsTargetLocal() const
{
	return fLooper != NULL;
}


BHandler*
BMessenger::Target(BLooper** looper) const
{
	return BLooper::TargetOf(*this, looper);
}


bool
BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (fLooper == NULL)
		return B_BAD_VALUE;
	return BLooper::LockTargetOf(*this, timeout);
}


// The message may live on the stack because the overload called here sends a copy.
status_t
BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}


status_t
BMessenger::SendMessage(BMessage* message, BHandler* replyTo) const
{
	if (replyTo == NULL)
		return SendMessage(message, BMessenger());
	return SendMessage(message, BMessenger(replyTo));
}


status_t
BMessenger::SendMessage(BMessage* message, const BMessenger& replyTo) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (fLooper == NULL)
		return B_NO_INIT;
	BMessage* copy = new (std::nothrow) BMessage(*message);
	if (copy == NULL)
		return B_NO_MEMORY;
	if (copy->InitCheck() != B_OK) {
		// The status is read before the copy that holds it is deleted.
		status_t status = copy->InitCheck();
		delete copy;
		return status;
	}
	return BLooper::SendTo(*this, copy, replyTo);
}
