/*
 * Checks BLocker for recursion, ownership, timeouts and mutual exclusion. In the timeout test the
 * threads are steered through Contender: LockAndHold() sets stage to 1 once it has the lock, waits
 * for the test to set 2, and sets 3 after unlocking. TryWithTimeout() publishes its task before it
 * tries the lock and stores its result afterwards. That result is not atomic, so it is read only
 * after wait_for_thread(). The shared objects live on the test's stack and must outlive the
 * threads.
 */
#include <Locker.h>
#include <OS.h>
#include <ThreadTesting.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <atomic>

using WaitTesting::WaitUntil;

namespace {

// In microseconds, so ten seconds: a limit for threads that get stuck, not a fixed delay.
const bigtime_t kWait = 10000000;

// locker and timeout must be set before Start(), as the thread reads them without further
// synchronisation. result begins as an error, so a thread that never tried the lock cannot pass
// for a success.
struct Contender {
	BLocker* locker;
	std::atomic<int32> stage{0};
	std::atomic<pid_t> task{0};
	status_t result = B_ERROR;
	bigtime_t timeout = 0;
};


int32
LockAndHold(void* data)
{
	Contender* contender = static_cast<Contender*>(data);
	contender->locker->Lock();
	contender->stage = 1;
	WaitUntil([contender] { return contender->stage.load() == 2; }, kWait);
	contender->locker->Unlock();
	contender->stage = 3;
	return 0;
}


int32
TryWithTimeout(void* data)
{
	Contender* contender = static_cast<Contender*>(data);
	// Has to come before the lock call, since the thread cannot report anything while it sleeps
	// there.
	contender->task = ThreadTesting::CurrentTask();
	contender->result = contender->locker->LockWithTimeout(contender->timeout);
	if (contender->result == B_OK)
		contender->locker->Unlock();
	return 0;
}


thread_id
Start(thread_func function, Contender* contender)
{
	// A spawned thread does not run until it is resumed. If spawning fails, the negative error
	// code is returned in place of an id.
	thread_id thread = spawn_thread(function, "contender", B_NORMAL_PRIORITY,
		contender);
	if (thread > 0)
		resume_thread(thread);
	return thread;
}

} // namespace


TEST(LockerTest, IsRecursiveAndCountsLocks)
{
	BLocker locker("recursive");
	EXPECT_EQ(locker.InitCheck(), B_OK);
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 0);
	EXPECT_LT(locker.LockingThread(), 0);

	for (int32 depth = 1; depth <= 3; depth++) {
		ASSERT_TRUE(locker.Lock());
		EXPECT_EQ(locker.CountLocks(), depth);
	}
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), find_thread(nullptr));
	// The owner gets the lock again even with no time to wait, which raises the count from 3 to 4.
	EXPECT_EQ(locker.LockWithTimeout(0), B_OK);
	EXPECT_EQ(locker.CountLocks(), 4);

	for (int32 depth = 3; depth >= 0; depth--) {
		locker.Unlock();
		EXPECT_EQ(locker.CountLocks(), depth);
	}
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_LT(locker.LockingThread(), 0);

	// Unlocking a free lock changes nothing.
	locker.Unlock();
	EXPECT_EQ(locker.CountLocks(), 0);
	ASSERT_TRUE(locker.Lock());
	EXPECT_EQ(locker.CountLocks(), 1);
	locker.Unlock();
}


TEST(LockerTest, ExcludesOtherThreadsAndTimesOut)
{
	BLocker locker;
	Contender holder;
	holder.locker = &locker;
	thread_id holderThread = Start(LockAndHold, &holder);
	ASSERT_TRUE(WaitUntil([&] { return holder.stage.load() == 1; }, kWait));

	// IsLocked() asks whether the calling thread holds the lock, so it is false here although the
	// holder has it and the count is 1.
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), holderThread);
	EXPECT_EQ(locker.CountLocks(), 1);

	// Unlock by a thread that does not hold it is harmless.
	locker.Unlock();
	EXPECT_EQ(locker.LockingThread(), holderThread);

	// Zero and negative timeouts must report B_TIMED_OUT as well. Only the 20 ms one is measured,
	// to show that it does not give up early.
	for (bigtime_t timeout : {bigtime_t(0), bigtime_t(-1), bigtime_t(20000)}) {
		bigtime_t start = system_time();
		EXPECT_EQ(locker.LockWithTimeout(timeout), B_TIMED_OUT) << timeout;
		if (timeout > 0) {
			EXPECT_GE(system_time() - start, timeout);
		}
	}

	Contender waiter;
	waiter.locker = &locker;
	waiter.timeout = B_INFINITE_TIMEOUT;
	thread_id waiterThread = Start(TryWithTimeout, &waiter);
	// The release must wake a waiter that sleeps, not one still on its way.
	EXPECT_TRUE(WaitUntil([&] { return waiter.task.load() != 0; }, kWait));
	EXPECT_TRUE(ThreadTesting::WaitUntilAsleep(waiter.task, kWait))
		<< "the waiter never blocked on the held lock";
	holder.stage = 2;

	status_t exitValue;
	// The waiter is joined first: it can finish only after the holder, told to go on by stage 2,
	// has let go.
	ASSERT_EQ(wait_for_thread(waiterThread, &exitValue), B_OK);
	EXPECT_EQ(waiter.result, B_OK);
	ASSERT_EQ(wait_for_thread(holderThread, &exitValue), B_OK);
	EXPECT_EQ(locker.CountLocks(), 0);
	EXPECT_EQ(locker.LockWithTimeout(0), B_OK);
	locker.Unlock();
}


TEST(LockerTest, KeepsCountersConsistentUnderContention)
{
	struct Shared {
		BLocker locker;
		int64 counter = 0;
		std::atomic<int32> inside{0};
		std::atomic<bool> overlapped{false};
	} shared;

	auto worker = [](void* data) -> int32 {
		Shared* shared = static_cast<Shared*>(data);
		for (int i = 0; i < 20000; i++) {
			if (!shared->locker.Lock())
				return B_ERROR;
			// The nested lock puts recursion under contention too: the first Unlock() below must
			// not let another thread in.
			shared->locker.Lock();
			// fetch_add() returns the earlier value, so anything but 0 means that another thread
			// is inside at the same time.
			if (shared->inside.fetch_add(1) != 0)
				shared->overlapped = true;
			// A plain integer, so only the lock keeps increments from getting lost. Four threads
			// with 20000 rounds each must arrive at 80000.
			shared->counter++;
			shared->inside.fetch_sub(1);
			shared->locker.Unlock();
			shared->locker.Unlock();
		}
		return B_OK;
	};

	thread_id threads[4];
	for (thread_id& thread : threads) {
		thread = spawn_thread(worker, "worker", B_NORMAL_PRIORITY, &shared);
		ASSERT_EQ(resume_thread(thread), B_OK);
	}
	for (thread_id thread : threads) {
		status_t exitValue = B_ERROR;
		ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
		EXPECT_EQ(exitValue, B_OK);
	}
	EXPECT_FALSE(shared.overlapped.load());
	EXPECT_EQ(shared.counter, 4 * 20000);
	EXPECT_EQ(shared.locker.CountLocks(), 0);
}
