#ifndef _LOOPER_TESTING_H
#define _LOOPER_TESTING_H

#include <Looper.h>
#include <Messenger.h>

// Test helpers for loopers; never used by the system itself.
namespace LooperTesting {

// Returns B_OK once the looper has handled every message posted to it before
// the call; B_TIMED_OUT when that takes longer than the timeout, B_CANCELED
// when the looper quit first (even before the call: the pointer is not
// followed then). Holds no lock while it waits.
status_t WaitForLooper(BLooper* looper, bigtime_t timeout);

// A messenger for the looper while it lives, an invalid one once it was
// deleted: the pointer is never followed after the looper is gone, so a
// test may ask about a window that may already have quit.
BMessenger MessengerIfLive(const BLooper* looper);

}

#endif
