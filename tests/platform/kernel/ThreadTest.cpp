/*
 * Checks the kernel kit's thread calls through a thread's whole life: spawned but held, running,
 * suspended, ended, and forgotten once its exit value has been collected. Small thread bodies
 * report through atomics that the test owns, so a test waits for its threads before those go out
 * of scope. Tests wait for an observed state, such as a round count or a sleeping task, where they
 * can; fixed snoozes serve only to show that nothing happened. A short test of the clock calls
 * closes the set.
 */
#include <OS.h>
#include <ThreadTesting.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using WaitTesting::WaitUntil;

namespace {

// Microseconds, so ten seconds: the limit for a state that should come soon, not a delay that a
// passing test pays.
const bigtime_t kWait = 10000000;


// Hands back the number packed into the data pointer. Going through intptr_t keeps the sign: -1
// widens to a pointer with all bits set and narrows to -1 again.
int32
ReturnData(void* data)
{
	return static_cast<int32>(reinterpret_cast<intptr_t>(data));
}


int32
CountRun(void* data)
{
	static_cast<std::atomic<int32>*>(data)->fetch_add(1);
	// A fixed value other than zero, so it cannot be mistaken for the 0 that a thread gets when it
	// ends without running.
	return 7;
}


// Runs until told to stop, counting its rounds.
struct Spinner {
	std::atomic<int32> rounds{0};
	std::atomic<bool> stop{false};

	static int32 Run(void* data)
	{
		Spinner* spinner = static_cast<Spinner*>(data);
		while (!spinner->stop.load()) {
			spinner->rounds.fetch_add(1);
			// The short sleep keeps the thread from taking a whole processor, while the count
			// still moves many times within the snoozes of the tests.
			snooze(200);
		}
		return 3;
	}
};


bool
WaitForRounds(const Spinner& spinner, int32 atLeast)
{
	return WaitUntil([&] { return spinner.rounds.load() >= atLeast; }, kWait);
}


// An ended thread that nobody waited for yet is known only to a wait:
// resume_thread calls it unknown, where a running one is in a bad state.
bool
WaitUntilEnded(thread_id thread)
{
	// The probe is a real resume_thread call: it would start a held thread and wake a suspended
	// one. Use it only on a thread that has already been resumed and is meant to end by itself.
	return WaitUntil(
		[thread] { return resume_thread(thread) == B_BAD_THREAD_ID; }, kWait);
}

} // namespace


TEST(ThreadTest, SpawnRejectsBadArguments)
{
	std::atomic<int32> runs{0};
	struct {
		thread_func function;
		int32 priority;
	} cases[] = {
		{nullptr, B_NORMAL_PRIORITY},
		{CountRun, B_IDLE_PRIORITY},
		{CountRun, -1},
		{CountRun, B_REAL_TIME_PRIORITY + 1},
	};
	for (const auto& c : cases)
		EXPECT_EQ(spawn_thread(c.function, "bad", c.priority, &runs),
			B_BAD_VALUE)
			<< "priority " << c.priority;

	// The two ends of the accepted range, next to the rejected values above. The null name is
	// accepted as well.
	for (int32 priority : {B_LOWEST_ACTIVE_PRIORITY, B_REAL_TIME_PRIORITY}) {
		thread_id thread = spawn_thread(CountRun, nullptr, priority, &runs);
		ASSERT_GT(thread, 0);
		ASSERT_EQ(resume_thread(thread), B_OK);
		status_t exitValue = -1;
		ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
		EXPECT_EQ(exitValue, 7);
	}
	// Only the two valid threads ran; the rejected spawns never called the function.
	EXPECT_EQ(runs.load(), 2);
}


TEST(ThreadTest, SpawnedThreadDoesNotRunUntilResumed)
{
	std::atomic<int32> runs{0};
	thread_id thread = spawn_thread(CountRun, "held", B_NORMAL_PRIORITY, &runs);
	ASSERT_GT(thread, 0);
	// Asleep at its gate, not through it.
	pid_t task = ThreadTesting::WaitForTask("held", kWait);
	ASSERT_NE(task, 0);
	// A count of 0 alone could mean that the thread had not been scheduled yet. Seeing its task
	// asleep first makes the check below mean that it is being held.
	EXPECT_TRUE(ThreadTesting::WaitUntilAsleep(task, kWait));
	EXPECT_EQ(runs.load(), 0);

	// Suspending an unstarted thread keeps it unstarted; resume starts it.
	EXPECT_EQ(suspend_thread(thread), B_OK);
	EXPECT_TRUE(ThreadTesting::WaitUntilAsleep(task, kWait));
	EXPECT_EQ(runs.load(), 0);

	ASSERT_EQ(resume_thread(thread), B_OK);
	status_t exitValue = -1;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 7);
	EXPECT_EQ(runs.load(), 1);
}


TEST(ThreadTest, WaitBeforeRunEndsWithZeroWithoutRunning)
{
	std::atomic<int32> runs{0};
	thread_id thread = spawn_thread(CountRun, "never", B_NORMAL_PRIORITY,
		&runs);
	ASSERT_GT(thread, 0);

	status_t exitValue = -1;
	bigtime_t start = system_time();
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	// Generous bound: only a wait that blocks on the unstarted thread fails.
	EXPECT_LT(system_time() - start, 2000000);
	// CountRun would have returned 7, so 0 shows that the thread ended without its function being
	// called.
	EXPECT_EQ(exitValue, 0);

	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
	// A while in which a body run by mistake would show; load only makes
	// the check weaker, never wrong.
	snooze(20000);
	EXPECT_EQ(runs.load(), 0);
}


TEST(ThreadTest, ExitValueIsTheFunctionsResult)
{
	for (int32 value :
		{0, 1, -1, 42, int32(B_ERROR), int32(B_BAD_VALUE), INT32_MAX}) {
		thread_id thread = spawn_thread(ReturnData, "value", B_NORMAL_PRIORITY,
			reinterpret_cast<void*>(static_cast<intptr_t>(value)));
		ASSERT_GT(thread, 0);
		ASSERT_EQ(resume_thread(thread), B_OK);
		// A value that is not in the list, so a wait that succeeds without storing a result is
		// noticed.
		status_t exitValue = 12345;
		ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
		EXPECT_EQ(exitValue, value);
	}
}


TEST(ThreadTest, WaitOnEndedThreadReturnsItsValueThenForgetsIt)
{
	std::atomic<int32> runs{0};
	thread_id thread = spawn_thread(CountRun, "ended", B_NORMAL_PRIORITY,
		&runs);
	ASSERT_EQ(resume_thread(thread), B_OK);
	// The thread has to be over before the wait begins; otherwise this would test an ordinary
	// blocking wait instead of a kept exit value.
	ASSERT_TRUE(WaitUntilEnded(thread));

	status_t exitValue = -1;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 7);

	// The successful wait used up the record, so from here on the id is as unknown as one never
	// given out.
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_BAD_THREAD_ID);
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
	EXPECT_EQ(suspend_thread(thread), B_BAD_THREAD_ID);
	EXPECT_EQ(rename_thread(thread, "gone"), B_BAD_THREAD_ID);
}


TEST(ThreadTest, OnlyTheMostRecentUnwaitedThreadsKeepTheirExitValue)
{
	// resume_thread tells a running thread (bad state) from an ended one.
	auto runToEnd = [](int32 value) {
		thread_id thread = spawn_thread(ReturnData, "unwaited",
			B_NORMAL_PRIORITY,
			reinterpret_cast<void*>(static_cast<intptr_t>(value)));
		// A thread that does not end in time becomes B_ERROR, which is negative and so fails the
		// callers' check for an id above 0.
		if (thread > 0 && resume_thread(thread) == B_OK
			&& !WaitUntilEnded(thread))
			return thread_id(B_ERROR);
		return thread;
	};

	const int32 kKept = 4096;
	thread_id oldest = runToEnd(-5);
	ASSERT_GT(oldest, 0);
	thread_id second = runToEnd(1);
	ASSERT_GT(second, 0);
	thread_id newest = 0;
	// With the two threads above, values 2 to 4095 bring the number of ended, unwaited threads to
	// 4096.
	for (int32 i = 2; i < kKept; i++)
		ASSERT_GT(newest = runToEnd(i), 0);

	// Exactly kKept are held: all of them still give their values.
	status_t exitValue = 0;
	// Collecting the newest leaves 4095 held. The next two threads make 4097, one over the limit,
	// so exactly one has to go: the oldest, with value -5. The second oldest must still give its
	// 1.
	EXPECT_EQ(wait_for_thread(newest, &exitValue), B_OK);
	EXPECT_EQ(exitValue, kKept - 1);
	ASSERT_GT(runToEnd(kKept), 0);
	ASSERT_GT(runToEnd(kKept + 1), 0);

	EXPECT_EQ(wait_for_thread(oldest, &exitValue), B_BAD_THREAD_ID);
	EXPECT_EQ(wait_for_thread(second, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 1);
}


TEST(ThreadTest, CallsOnUnknownIdsFail)
{
	for (thread_id id : {-1, 0, INT32_MAX}) {
		// A failed wait must leave the caller's variable alone, so it starts with a value to
		// recognise.
		status_t exitValue = 99;
		EXPECT_EQ(wait_for_thread(id, &exitValue), B_BAD_THREAD_ID) << id;
		EXPECT_EQ(exitValue, 99);
		EXPECT_EQ(resume_thread(id), B_BAD_THREAD_ID) << id;
		EXPECT_EQ(suspend_thread(id), B_BAD_THREAD_ID) << id;
		EXPECT_EQ(rename_thread(id, "x"), B_BAD_THREAD_ID) << id;
	}
}


TEST(ThreadTest, ResumingARunningThreadIsABadState)
{
	Spinner spinner;
	thread_id thread = spawn_thread(Spinner::Run, "spinner", B_NORMAL_PRIORITY,
		&spinner);
	ASSERT_EQ(resume_thread(thread), B_OK);
	// One counted round proves that the thread is past its start, so the resume below really meets
	// a running thread.
	ASSERT_TRUE(WaitForRounds(spinner, 1));
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);

	spinner.stop = true;
	status_t exitValue = -1;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 3);
}


TEST(ThreadTest, SuspendStopsARunningThreadUntilResumed)
{
	Spinner spinner;
	thread_id thread = spawn_thread(Spinner::Run, "spinner", B_NORMAL_PRIORITY,
		&spinner);
	ASSERT_EQ(resume_thread(thread), B_OK);
	ASSERT_TRUE(WaitForRounds(spinner, 5));

	for (int cycle = 0; cycle < 3; cycle++) {
		// The call returns once the thread has stopped.
		ASSERT_EQ(suspend_thread(thread), B_OK);
		// Suspending a stopped thread succeeds and does not add up: the single resume below is
		// enough to undo both calls.
		EXPECT_EQ(suspend_thread(thread), B_OK);
		int32 stoppedAt = spinner.rounds.load();
		// A while in which a thread that was not stopped would go on.
		snooze(30000);
		EXPECT_EQ(spinner.rounds.load(), stoppedAt);

		ASSERT_EQ(resume_thread(thread), B_OK);
		// Asks for more than one new round, so the thread must really be looping again. If it
		// stopped at 12 rounds, this waits for 15.
		EXPECT_TRUE(WaitForRounds(spinner, stoppedAt + 3))
			<< "resumed, it never ran on";
	}

	spinner.stop = true;
	status_t exitValue = -1;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 3);
}


TEST(ThreadTest, ThreadCanSuspendItself)
{
	// Stage 1 means about to suspend and stage 2 means running again, so a stage that stays at 1
	// shows that the thread is held inside suspend_thread.
	struct SelfSuspender {
		std::atomic<int32> stage{0};
		std::atomic<pid_t> task{0};

		static int32 Run(void* data)
		{
			SelfSuspender* self = static_cast<SelfSuspender*>(data);
			// Stored before the stage changes: the test reads the task as soon as it sees a stage
			// other than 0.
			self->task = ThreadTesting::CurrentTask();
			self->stage = 1;
			status_t result = suspend_thread(find_thread(nullptr));
			self->stage = 2;
			return result;
		}
	} suspender;

	thread_id thread = spawn_thread(SelfSuspender::Run, "self",
		B_NORMAL_PRIORITY, &suspender);
	ASSERT_EQ(resume_thread(thread), B_OK);
	ASSERT_TRUE(WaitUntil([&] { return suspender.stage.load() != 0; }, kWait));
	EXPECT_TRUE(ThreadTesting::WaitUntilAsleep(suspender.task, kWait))
		<< "the thread never stopped";
	EXPECT_EQ(suspender.stage.load(), 1);

	// It may be on its way into the stop; resuming before it stops is fine.
	ASSERT_TRUE(
		WaitUntil([&] { return resume_thread(thread) != B_BAD_THREAD_STATE; },
			kWait));
	// The thread returns the result of its own suspend_thread call, so the exit value also tells
	// whether that call succeeded.
	status_t exitValue = -1;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, B_OK);
	EXPECT_EQ(suspender.stage.load(), 2);
}


TEST(ThreadTest, SeveralWaitersAllGetTheExitValue)
{
	struct Shared {
		Spinner spinner;
		thread_id target;
		std::atomic<int32> results{0};
	} shared;

	shared.target = spawn_thread(Spinner::Run, "waited", B_NORMAL_PRIORITY,
		&shared.spinner);
	ASSERT_EQ(resume_thread(shared.target), B_OK);

	// Captures nothing, so it converts to the plain function pointer that spawn_thread takes; what
	// it needs comes through the data pointer.
	auto waiter = [](void* data) -> int32 {
		Shared* shared = static_cast<Shared*>(data);
		status_t exitValue = -1;
		if (wait_for_thread(shared->target, &exitValue) == B_OK
			&& exitValue == 3)
			shared->results.fetch_add(1);
		return 0;
	};
	std::vector<thread_id> waiters;
	for (int i = 0; i < 4; i++) {
		waiters.push_back(
			spawn_thread(waiter, "waiter", B_NORMAL_PRIORITY, &shared));
		ASSERT_EQ(resume_thread(waiters.back()), B_OK);
	}
	// The spinner may stop only when all four are waiting. A waiter that came after the value was
	// collected would find the id unknown and not be counted.
	EXPECT_TRUE(ThreadTesting::WaitForWaiters(shared.target, 4, kWait));
	shared.spinner.stop = true;
	// Joining the waiters makes the count final, and keeps the shared struct alive until none of
	// them can use it any more.
	for (thread_id thread : waiters) {
		status_t exitValue;
		ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	}
	// Each waiter got the value, or came after the last one had collected
	// the thread; with all four waiting before the end, all four got it.
	EXPECT_EQ(shared.results.load(), 4);
}


TEST(ThreadTest, WaitingOnOneselfFails)
{
	status_t exitValue = 99;
	EXPECT_EQ(wait_for_thread(find_thread(nullptr), &exitValue),
		B_BAD_THREAD_ID);

	// The same check on a spawned thread, since the call above ran on the thread that runs the
	// tests. The error comes back as the exit value.
	auto selfWaiter = [](void*) -> int32 {
		status_t exitValue;
		return wait_for_thread(find_thread(nullptr), &exitValue);
	};
	thread_id thread = spawn_thread(selfWaiter, "self", B_NORMAL_PRIORITY,
		nullptr);
	ASSERT_EQ(resume_thread(thread), B_OK);
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, B_BAD_THREAD_ID);
}


TEST(ThreadTest, ThousandSpawnResumeWaitCycles)
{
	std::atomic<int32> runs{0};
	thread_id previous = 0;
	for (int i = 0; i < 1000; i++) {
		thread_id thread = spawn_thread(CountRun, "cycle", B_NORMAL_PRIORITY,
			&runs);
		// Ids must rise strictly, which rules out reuse even though the thread before has been
		// fully collected.
		ASSERT_GT(thread, previous) << "ids are never reused";
		previous = thread;
		ASSERT_EQ(resume_thread(thread), B_OK);
		status_t exitValue = -1;
		ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
		ASSERT_EQ(exitValue, 7);
	}
	EXPECT_EQ(runs.load(), 1000);
	// Finds any thread of this name left behind by one of the thousand cycles.
	EXPECT_EQ(find_thread("cycle"), B_NAME_NOT_FOUND);
}


TEST(ThreadTest, FindThreadGivesEveryThreadAStableId)
{
	thread_id self = find_thread(nullptr);
	EXPECT_GT(self, 0);
	EXPECT_EQ(find_thread(nullptr), self);

	struct Probe {
		// Needs no atomic: the test reads it only after wait_for_thread has returned, when the
		// writer is done.
		thread_id seen = 0;

		static int32 Run(void* data)
		{
			static_cast<Probe*>(data)->seen = find_thread(nullptr);
			return 0;
		}
	} probe;
	thread_id thread = spawn_thread(Probe::Run, nullptr, B_NORMAL_PRIORITY,
		&probe);
	ASSERT_EQ(resume_thread(thread), B_OK);
	status_t exitValue;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(probe.seen, thread);
	EXPECT_NE(probe.seen, self);
}


TEST(ThreadTest, FindAndRenameByName)
{
	Spinner spinner;
	thread_id thread = spawn_thread(Spinner::Run, "finder target",
		B_NORMAL_PRIORITY, &spinner);
	ASSERT_GT(thread, 0);
	// The thread has not been resumed yet, so names can be looked up and changed while it is still
	// held.
	EXPECT_EQ(find_thread("finder target"), thread);
	// The whole name has to match; a leading part is not enough.
	EXPECT_EQ(find_thread("finder"), B_NAME_NOT_FOUND);

	EXPECT_EQ(rename_thread(thread, nullptr), B_BAD_VALUE);
	ASSERT_EQ(rename_thread(thread, "renamed target"), B_OK);
	EXPECT_EQ(find_thread("finder target"), B_NAME_NOT_FOUND);
	EXPECT_EQ(find_thread("renamed target"), thread);

	// Names longer than B_OS_NAME_LENGTH - 1 bytes are cut to fit.
	std::string longName(B_OS_NAME_LENGTH * 2, 'n');
	ASSERT_EQ(rename_thread(thread, longName.c_str()), B_OK);
	// Looks the thread up by the shortened name, which shows both that the rename cut it and
	// where.
	EXPECT_EQ(find_thread(longName.substr(0, B_OS_NAME_LENGTH - 1).c_str()),
		thread);

	// A held thread would end on a wait without running. Resuming it lets the spinner end through
	// its own loop, and the name has to disappear with it.
	ASSERT_EQ(resume_thread(thread), B_OK);
	spinner.stop = true;
	status_t exitValue;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(find_thread(longName.substr(0, B_OS_NAME_LENGTH - 1).c_str()),
		B_NAME_NOT_FOUND);
}


TEST(TimeTest, ClocksAgreeWithTheSystem)
{
	bigtime_t before = system_time();
	EXPECT_EQ(snooze(20000), B_OK);
	bigtime_t slept = system_time() - before;
	EXPECT_GE(slept, 20000);

	// A zero or negative time is no error.
	EXPECT_EQ(snooze(0), B_OK);
	EXPECT_EQ(snooze(-5), B_OK);

	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	bigtime_t usecs = real_time_clock_usecs();
	// Both sides are in microseconds, so 5e6 allows five seconds between the two readings on a
	// busy machine.
	EXPECT_NEAR(static_cast<double>(usecs),
		now.tv_sec * 1e6 + now.tv_nsec / 1e3, 5e6);
	EXPECT_NEAR(static_cast<double>(real_time_clock()), now.tv_sec, 5);
}
