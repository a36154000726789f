#ifndef _LOOPER_TESTING_H
#define _LOOPER_TESTING_H

#include <Looper.h>

// Test helpers for loopers; never used by the system itself.
namespace LooperTesting {

// Returns B_OK once the looper has handled every message posted to it before
// the call; B_TIMED_OUT when that takes longer than the timeout, B_CANCELED
// when the looper quit first. Holds no lock while it waits.
status_t WaitForLooper(BLooper* looper, bigtime_t timeout);

}

#endif
