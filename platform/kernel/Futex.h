#ifndef _FUTEX_H
#define _FUTEX_H

#include <SupportDefs.h>

#include <atomic>

// Waiting on a 32-bit word, for the kits' own locks and thread states.
// Both calls are async-signal-safe.

// Sleeps while *word equals expected, until woken or until the absolute
// system_time() deadline passes (a negative deadline waits forever).
// B_OK when woken or when the word no longer matched, B_TIMED_OUT,
// B_INTERRUPTED when a signal arrived; callers re-check their word.
status_t futex_wait(std::atomic<int32>* word, int32 expected,
	bigtime_t deadline = -1);
void futex_wake(std::atomic<int32>* word, int32 count);

#endif
