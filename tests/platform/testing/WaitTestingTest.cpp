// The testing library's own waits: they see a condition as soon as it holds,
// give up once the time is out, tell a blocked thread from a running or
// ended one, and never follow a pointer to a looper that is gone.

#include <Looper.h>
#include <LooperTesting.h>
#include <OS.h>
#include <ThreadTesting.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using WaitTesting::WaitUntil;

namespace {

// Ten seconds in microseconds. It is an upper bound for waits expected to succeed, which return as
// soon as their condition holds.
const bigtime_t kWait = 10000000;
// The count of calls starts at 1 and rises, so it never equals -1.
const int kNever = -1;

}


TEST(WaitTestingTest, WaitUntilAsksUntilTheConditionHoldsOrTimeIsOut)
{
	const struct {
		// Number of the call that first answers true: with 5, the first four calls answer false.
		int trueAt;
		bigtime_t timeout;
		bool result;
	} cases[] = {
		{1, 0, true},
		{1, kWait, true},
		{5, kWait, true},
		{kNever, 0, false},
		{kNever, 20000, false},
		{kNever, -5, false},
	};
	for (const auto& c : cases) {
		int asked = 0;
		bool result = WaitUntil([&] { return ++asked == c.trueAt; }, c.timeout);
		EXPECT_EQ(result, c.result) << c.trueAt << ", " << c.timeout;
		// On success the count must be exact, since a later call would answer false again. On
		// timeout at least two calls are expected, even with a zero or negative timeout.
		if (c.result)
			EXPECT_EQ(asked, c.trueAt) << "asked on after it held";
		else
			EXPECT_GE(asked, 2) << "not asked again at the end";
	}
}


TEST(WaitTestingTest, WaitUntilSeesWhatAnotherThreadDid)
{
	std::atomic<bool> done(false);
	std::thread setter([&] { done = true; });
	EXPECT_TRUE(WaitUntil([&] { return done.load(); }, kWait));
	setter.join();
}


TEST(WaitTestingTest, AsleepMeansBlockedNotRunningNorEnded)
{
	std::mutex lock;
	std::condition_variable changed;
	// Guarded by lock, unlike the atomic ids, which the test reads without it.
	bool release = false;
	std::atomic<pid_t> blocked(0);
	std::thread sleeper([&] {
		std::unique_lock<std::mutex> guard(lock);
		// Set before the wait begins, so a nonzero id only shows that the thread has started;
		// WaitUntilAsleep() has to cover the rest.
		blocked = ThreadTesting::CurrentTask();
		changed.wait(guard, [&] { return release; });
	});

	std::atomic<bool> stop(false);
	std::atomic<pid_t> running(0);
	std::thread spinner([&] {
		running = ThreadTesting::CurrentTask();
		// Spins without sleeping or yielding, so the thread never blocks while it is being
		// watched.
		while (!stop.load())
			;
	});

	pid_t ended = 0;
	// Joined at once: the thread is over before its id is used, and a plain pid_t can be read
	// without a race.
	std::thread([&] { ended = ThreadTesting::CurrentTask(); }).join();

	ASSERT_TRUE(
		WaitUntil([&] { return blocked.load() != 0 && running.load() != 0; },
			kWait));
	EXPECT_TRUE(ThreadTesting::WaitUntilAsleep(blocked, kWait));
	// This wait is expected to run out, so it gets 50 ms instead of kWait.
	EXPECT_FALSE(ThreadTesting::WaitUntilAsleep(running, 50000));
	EXPECT_FALSE(ThreadTesting::WaitUntilAsleep(ended, kWait));

	stop = true;
	spinner.join();
	{
		// Changing release under the lock keeps the wakeup from falling between the sleeper's
		// check and its wait.
		std::lock_guard<std::mutex> guard(lock);
		release = true;
	}
	changed.notify_all();
	sleeper.join();
}


TEST(WaitTestingTest, WaitersOfAThreadAreCountedOnceTheyWait)
{
	struct Shared {
		std::atomic<bool> release{false};
		thread_id target;
	} shared;
	// A spawned thread stays suspended until resume_thread(), so target is stored before any
	// waiter can read it.
	shared.target = spawn_thread(
		[](void* data) -> int32 {
			Shared* shared = static_cast<Shared*>(data);
			WaitUntil([shared] { return shared->release.load(); }, kWait);
			return 0;
		},
		"wait target", B_NORMAL_PRIORITY, &shared);
	ASSERT_GT(shared.target, 0);
	ASSERT_EQ(resume_thread(shared.target), B_OK);
	EXPECT_NE(ThreadTesting::WaitForTask("wait target", kWait), 0);

	auto waiter = [](void* data) -> int32 {
		status_t exitValue;
		return wait_for_thread(static_cast<Shared*>(data)->target, &exitValue);
	};
	thread_id waiters[2];
	for (thread_id& thread : waiters) {
		thread = spawn_thread(waiter, "waiter", B_NORMAL_PRIORITY, &shared);
		ASSERT_EQ(resume_thread(thread), B_OK);
	}
	EXPECT_TRUE(ThreadTesting::WaitForWaiters(shared.target, 2, kWait));
	// No third waiter ever comes, so this runs its full 20 ms.
	EXPECT_FALSE(ThreadTesting::WaitForWaiters(shared.target, 3, 20000));

	// Only after both counts, because the target's end lets its waiters go.
	shared.release = true;
	for (thread_id thread : waiters) {
		status_t exitValue;
		// Each waiter returns only once the target has ended, so after this loop no thread uses
		// shared, which lives on this stack.
		ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	}
}


TEST(WaitTestingTest, ALooperThatQuitIsAskedAboutWithoutFollowingIt)
{
	// A window a test waits for may have quit before the wait began.
	BLooper* looper = new BLooper("gone");
	ASSERT_GE(looper->Run(), 0);
	EXPECT_TRUE(LooperTesting::MessengerIfLive(looper).IsValid());
	// Quit() must be called with the looper locked, and it deletes the looper. From then on the
	// pointer serves only as a value to look up.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();

	EXPECT_EQ(LooperTesting::WaitForLooper(looper, kWait), B_CANCELED);
	EXPECT_FALSE(LooperTesting::MessengerIfLive(looper).IsValid());
}
