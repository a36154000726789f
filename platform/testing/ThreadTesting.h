#ifndef _THREAD_TESTING_H
#define _THREAD_TESTING_H

#include <OS.h>

#include <sys/types.h>

// Test helpers that learn where a thread is from the kernel rather than
// from a pause; never used by the system itself.
namespace ThreadTesting {

// The calling thread's id in the Linux kernel, for the waits below.
pid_t CurrentTask();
// The thread of this process that the system knows by that name (the first
// 15 bytes of a spawned thread's name), or 0; waits until one is there.
pid_t WaitForTask(const char* name, bigtime_t timeout);

// Waits until the kernel reports the task (of this process) asleep in a
// blocking call: a lock, a futex, a read, poll or sigsuspend. False on time
// out, or at once when the task has ended.
bool WaitUntilAsleep(pid_t task, bigtime_t timeout);

// Waits until at least count threads are waiting in wait_for_thread for the
// thread; false on time out.
bool WaitForWaiters(thread_id thread, int32 count, bigtime_t timeout);

}

#endif
