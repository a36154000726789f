#include <Locker.h>

#include <Futex.h>


BLocker::BLocker()
	:
	fState(0),
	fOwner(-1),
	fCount(0)
{
}


BLocker::BLocker(const char*)
	:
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
		fCount.fetch_add(1, std::memory_order_relaxed);
		return B_OK;
	}

	bigtime_t deadline = 0;
	if (timeout > 0) {
		bigtime_t now = system_time();
		deadline = timeout < B_INFINITE_TIMEOUT - now ? now + timeout : -1;
	}
	if (!Acquire(deadline))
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
	if (fCount.fetch_sub(1, std::memory_order_relaxed) > 1)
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
BLocker::Acquire(bigtime_t deadline)
{
	int32 expected = 0;
	if (fState.compare_exchange_strong(expected, 1, std::memory_order_acquire,
			std::memory_order_relaxed))
		return true;

	// Contended: mark the lock as having sleepers and sleep until it is
	// free. A deadline of 0 only tries once.
	if (deadline == 0)
		return false;
	while (fState.exchange(2, std::memory_order_acquire) != 0) {
		if (deadline >= 0 && system_time() >= deadline)
			return false;
		futex_wait(&fState, 2, deadline);
	}
	return true;
}
