#ifndef _INVOKER_H
#define _INVOKER_H

#include <Messenger.h>

class BHandler;
class BLooper;
class BMessage;

// Holds a message and the target it goes to. The invoker owns its message.
class BInvoker {
public:
	BInvoker();
	BInvoker(BMessage* message, const BHandler* handler,
		const BLooper* looper = NULL);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const;
	uint32 Command() const;

	// A NULL handler with a looper targets the looper's preferred handler.
	virtual status_t SetTarget(const BHandler* handler,
		const BLooper* looper = NULL);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper = NULL) const;
	BMessenger Messenger() const;

	// Sends a copy of message, or of the invoker's own message when NULL.
	virtual status_t Invoke(BMessage* message = NULL);

private:
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	BMessage* fMessage;
	BMessenger fMessenger;
	// A handler not yet in a looper (a view before it is attached); the
	// messenger is made from it when it is used.
	const BHandler* fPendingHandler;
};

#endif
