#ifndef _MESSENGER_H
#define _MESSENGER_H

#include <OS.h>

class BHandler;
class BLooper;
class BMessage;

// Names a handler in a looper without holding a pointer that could dangle:
// the target is checked against the live loopers and their handlers each
// time it is used. A messenger without a handler targets the looper's
// preferred handler.
class BMessenger {
public:
	BMessenger();
	BMessenger(const BHandler* handler, const BLooper* looper = NULL,
		status_t* result = NULL);
	BMessenger(const BMessenger& other) = default;
	~BMessenger();

	BMessenger& operator=(const BMessenger& other) = default;
	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const;
	bool operator<(const BMessenger& other) const;

	bool IsValid() const;
	bool IsTargetLocal() const;

	// NULL for both when the target is gone; a NULL handler with a looper
	// means the preferred handler.
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Sends a copy: the caller keeps the message. B_NO_MEMORY when no
	// complete copy could be made; nothing is sent then.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, const BMessenger& replyTo) const;

private:
	friend class BLooper;

	BLooper* fLooper;
	uint32 fLooperToken;
	BHandler* fHandler;
	uint32 fHandlerToken;
};

#endif
