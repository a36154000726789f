#ifndef _LOCKER_H
#define _LOCKER_H

#include <OS.h>

#include <pthread.h>

// A recursive lock: the thread holding it may lock it again, and must unlock
// it as often as it locked it.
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

	pthread_mutex_t fMutex;
	pthread_cond_t fReleased;
	thread_id fOwner;
	int32 fCount;
};

#endif
