#ifndef _LOCKER_H
#define _LOCKER_H

#include <OS.h>

#include <atomic>

// A recursive lock: the thread holding it may lock it again, and must unlock
// it as often as it locked it. Unlock by a thread that does not hold it does
// nothing. Taking and releasing it uncontended makes no system call.
class BLocker {
public:
	BLocker();
	BLocker(const char* name);
	virtual ~BLocker();

	status_t InitCheck() const;

	bool Lock();
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();

	thread_id LockingThread() const;
	bool IsLocked() const;
	int32 CountLocks() const;

private:
	BLocker(const BLocker&) = delete;
	BLocker& operator=(const BLocker&) = delete;

	bool Acquire(bigtime_t timeout);

	// 0 free, 1 held, 2 held with sleepers (who are woken on release).
	std::atomic<int32> fState;
	std::atomic<thread_id> fOwner;
	std::atomic<int32> fCount;
};

#endif
