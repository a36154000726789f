#include <Locker.h>

#include <Futex.h>


BLocker::BLocker() :
	fState(0),
	fOwner(-1),
	fCount(0)
{
}


BLocker::BLocker(const char*) :
	BLocker()
{
}


BLocker::~BLocker()
{
}


status_t
BLocker::InitCheck() const
{
	return B_OK;
}


bool
BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BLocker::LockWithTimeout(bigtime_t timeout)
{
	thread_id self = find_thread(nullptr);
	// Only this thread ever stores its own id here, so a relaxed read that
	// sees it is certain we hold the lock.
	if (fOwner.load(std::memory_order_relaxed) == self) {
		// Only the holder writes the count; atomic for CountLocks() readers.
		fCount.store(fCount.load(std::memory_order_relaxed) + 1,
			std::memory_order_relaxed);
		return B_OK;
	}

	if (!Acquire(timeout))
		return B_TIMED_OUT;

	fOwner.store(self, std::memory_order_relaxed);
	fCount.store(1, std::memory_order_relaxed);
	return B_OK;
}


void
BLocker::Unlock()
{
	if (fOwner.load(std::memory_order_relaxed) != find_thread(nullptr))
		return;
	int32 count = fCount.load(std::memory_order_relaxed) - 1;
	fCount.store(count, std::memory_order_relaxed);
	if (count > 0)
		return;

	fOwner.store(-1, std::memory_order_relaxed);
	if (fState.exchange(0, std::memory_order_release) == 2)
		futex_wake(&fState, 1);
}


thread_id
BLocker::LockingThread() const
{
	thread_id owner = fOwner.load(std::memory_order_relaxed);
	return owner >= 0 ? owner : B_ERROR;
}


bool
BLocker::IsLocked() const
{
	return fOwner.load(std::memory_order_relaxed) == find_thread(nullptr);
}


int32
BLocker::CountLocks() const
{
	return fCount.load(std::memory_order_relaxed);
}


bool
BLocker::Acquire(bigtime_t timeout)
{
	int32 expected = 0;
	if (fState.compare_exchange_strong(expected, 1, std::memory_order_acquire,
			std::memory_order_relaxed))
		return true;

	// Contended: mark the lock as having sleepers and sleep until it is
	// free. No time to wait means one try only.
	if (timeout <= 0)
		return false;
	bigtime_t deadline = -1;
	bigtime_t now = system_time();
	if (timeout < B_INFINITE_TIMEOUT - now)
		deadline = now + timeout;
	while (fState.exchange(2, std::memory_order_acquire) != 0) {
		if (deadline >= 0 && system_time() >= deadline)
			return false;
		futex_wait(&fState, 2, deadline);
	}
	return true;
}
