#ifndef RAYDRIFT_MESSAGE_TIMER_H
#define RAYDRIFT_MESSAGE_TIMER_H

#include <Message.h>
#include <Messenger.h>
#include <SupportDefs.h>

// Posts a copy of a message to a target once a delay has passed, then again
// at a steady interval until cancelled: what a held scroll arrow repeats by.
// One thread of the platform's serves every timer. A message already on its
// way when the timer is cancelled still arrives, so receivers tell stale
// ones apart by a field of their own.
//
// The clock is the system's; tests may switch to a manual clock that moves
// only when told, before any timer starts.
class MessageTimer {
public:
	// A timer's id (> 0), or B_BAD_VALUE for an invalid target or a
	// negative time. An interval of 0 posts once.
	static int32 Start(const BMessenger& target, const BMessage& message,
		bigtime_t delay, bigtime_t interval);
	static void Cancel(int32 id);

	static void UseManualClock(bool manual);
	// Moves the manual clock on by delta, posting every message falling due
	// on the way in the order they fall due; returns how many were posted.
	static int32 Advance(bigtime_t delta);
	static int32 CountTimers();
};

#endif
