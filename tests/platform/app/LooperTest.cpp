/*
 * Tests BLooper: the order and limit of its queue, urgent messages, locking between threads, the
 * ways to quit, and the choice of a handler. The usual path is to create a looper, post, call
 * Run(), let WaitForLooper() wait until the queue is worked off, and compare the record. Loopers
 * come from new and are deleted through Quit(), which is called with the lock held, so nobody
 * unlocks or touches them afterwards. Flags and counters that are read after that live outside the
 * looper.
 */
#include "tests/platform/app/AppTestSupport.h"

#include <AllocatorTesting.h>
#include <AppDefs.h>
#include <Looper.h>
#include <LooperTesting.h>
#include <Message.h>
#include <Messenger.h>
#include <ThreadTesting.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using LooperTesting::WaitForLooper;
using WaitTesting::WaitUntil;

namespace {

// The index lets a test follow single messages: RecordingHandler::Describe() turns 'norm' with
// index 2 into "norm:2". PostMessage() takes over the message, so callers do not delete it.
BMessage*
Indexed(uint32 what, int32 index)
{
	BMessage* message = new BMessage(what);
	message->AddInt32("index", index);
	return message;
}


// Locks and quits a looper that is still running at the end of a test.
void
QuitLooper(BLooper* looper)
{
	// A failed assertion returns from here, so Quit() is never called without the lock.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}


TEST(LooperTest, DeliversInPostingOrderAndDeletesMessages)
{
	RecordingLooper* looper = new RecordingLooper;
	std::atomic<int32> alive(0);
	// Posted before Run() and after: one queue, one order.
	for (int32 i = 0; i < 500; i++) {
		BMessage* message = new CountedMessage('data', &alive);
		message->AddInt32("index", i);
		ASSERT_EQ(B_OK, looper->PostMessage(message));
	}
	// From here on the looper's thread takes messages out while the test still adds more, and the
	// order must hold across that change.
	ASSERT_GE(looper->Run(), 0);
	for (int32 i = 500; i < 1000; i++) {
		BMessage* message = new CountedMessage('data', &alive);
		message->AddInt32("index", i);
		ASSERT_EQ(B_OK, looper->PostMessage(message));
	}
	// Carries no index, so it is recorded as plain "last" and brings the total to 1001.
	ASSERT_EQ(B_OK, looper->PostMessage('last'));
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));

	std::vector<std::string> received = looper->Received();
	ASSERT_EQ(1001u, received.size());
	for (int32 i = 0; i < 1000; i++)
		ASSERT_EQ("data:" + std::to_string(i), received[i]);
	EXPECT_EQ("last", received[1000]);
	EXPECT_EQ(0, alive.load());
	EXPECT_EQ(0, looper->CountDroppedMessages());
	QuitLooper(looper);
}


TEST(LooperTest, PostersNeverWaitForALockedLooper)
{
	const int kPosters = 8;
	const int32 kPerPoster = 5000;
	// Nothing is dispatched while the lock is held, so the queue must have room for all 8 * 5000 =
	// 40000 messages, or some would be dropped.
	RecordingLooper* looper = new RecordingLooper(NULL, kPosters * kPerPoster);
	ASSERT_GE(looper->Run(), 0);

	// Another thread holds the lock while everyone posts.
	std::atomic<bool> locked(false);
	std::atomic<bool> release(false);
	std::thread holder([&] {
		looper->Lock();
		locked.store(true);
		WaitForFlag(release);
		looper->Unlock();
	});
	// Posting before the lock is taken would prove nothing about a locked looper.
	ASSERT_TRUE(WaitForFlag(locked));

	std::atomic<int32> finished(0);
	std::vector<std::thread> posters;
	for (int poster = 0; poster < kPosters; poster++) {
		posters.emplace_back([&, poster] {
			for (int32 i = 0; i < kPerPoster; i++) {
				// The high byte is 'p', the low byte the poster's number, and the two between are
				// zero. Describe() drops only leading zero bytes, so the code always fills four
				// characters.
				BMessage* message = new BMessage('p' << 24 | poster);
				message->AddInt32("index", i);
				looper->PostMessage(message);
			}
			finished.fetch_add(1);
		});
	}
	EXPECT_TRUE(
		WaitUntil([&] { return finished.load() == kPosters; }, kWaitTimeout))
		<< "a poster blocked on the held lock";
	// Confirms that the lock was still held when the last poster finished; otherwise the check
	// above would mean little.
	EXPECT_TRUE(looper->LockingThread() >= 0);

	release.store(true);
	holder.join();
	for (std::thread& poster : posters)
		poster.join();
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));

	std::vector<std::string> received = looper->Received();
	ASSERT_EQ(size_t(kPosters * kPerPoster), received.size());
	// The posters' messages may mix in any way, but those of one poster must keep their order.
	// This holds the index expected next from each of them.
	std::vector<int32> next(kPosters, 0);
	for (const std::string& entry : received) {
		// For poster 3 and index 42 the entry is 'p', two zero bytes, the byte 3 and ":42": the
		// number stands at position 3, the colon at 4 and the index from 5 on.
		int poster = entry[3];
		int32 index = std::stoi(entry.substr(5));
		ASSERT_EQ(next[poster], index) << "poster " << poster;
		next[poster]++;
	}
	EXPECT_EQ(0, looper->CountDroppedMessages());
	QuitLooper(looper);
}


TEST(LooperTest, FullQueueDropsAndCounts)
{
	const int32 kCapacity = 10;
	std::atomic<bool> deleted(false);
	RecordingLooper* looper = new RecordingLooper(&deleted, kCapacity);
	std::atomic<int32> alive(0);

	// The looper does not run yet, so nothing makes room: of 15 posts the first 10 are accepted
	// and 5 refused.
	for (int32 i = 0; i < kCapacity + 5; i++) {
		BMessage* message = new CountedMessage('data', &alive);
		message->AddInt32("index", i);
		status_t status = looper->PostMessage(message);
		if (i < kCapacity)
			EXPECT_EQ(B_OK, status);
		else
			EXPECT_NE(B_OK, status);
	}
	EXPECT_EQ(5, looper->CountDroppedMessages());
	EXPECT_EQ(kCapacity, alive.load()) << "refused messages are deleted";
	EXPECT_EQ(kCapacity, looper->CountQueuedMessages());

	ASSERT_GE(looper->Run(), 0);
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));
	std::vector<std::string> received = looper->Received();
	ASSERT_EQ(size_t(kCapacity), received.size());
	// The newest messages are the ones refused; those already queued stay.
	EXPECT_EQ("data:9", received.back());
	EXPECT_EQ(0, alive.load());

	// Room again once the queue drained.
	ASSERT_EQ(B_OK, looper->PostMessage('more'));
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));
	// The count is a running total that draining the queue does not reset.
	EXPECT_EQ(5, looper->CountDroppedMessages());
	QuitLooper(looper);
	EXPECT_TRUE(deleted.load());
}


TEST(LooperTest, QuitFromInsideDeletesLooperAndQueue)
{
	std::atomic<bool> deleted(false);
	RecordingLooper* looper = new RecordingLooper(&deleted);
	std::atomic<int32> alive(0);
	// Held so the whole batch is queued before the first dispatch.
	ASSERT_TRUE(looper->Lock());
	// The new thread cannot dispatch before the test unlocks below.
	thread_id thread = looper->Run();
	ASSERT_GE(thread, 0);
	EXPECT_EQ(looper, BLooper::LooperForThread(thread));
	looper->PostMessage('one');
	// RecordingLooper calls Quit() when this is dispatched, so the 20 messages behind it are still
	// queued when the looper goes.
	looper->PostMessage('quit');
	for (int i = 0; i < 20; i++)
		looper->PostMessage(new CountedMessage('late', &alive));
	looper->Unlock();

	ASSERT_TRUE(WaitForFlag(deleted));
	status_t exitValue;
	// The flag is set in RecordingLooper's destructor, which runs before that of BLooper, so the
	// queue may still exist at that moment. Only the end of the thread makes the count below
	// final.
	wait_for_thread(thread, &exitValue);
	EXPECT_EQ(0, alive.load()) << "queued messages are deleted with it";
	EXPECT_EQ(NULL, BLooper::LooperForThread(thread));
}


// Windows quit themselves from their own threads, one for every dialog and
// alert shown; nobody waits for those threads, so nothing of theirs may stay
// behind for the life of the program.
TEST(LooperTest, LoopersThatQuitThemselvesLeaveNothingBehind)
{
	auto runAndQuit = [](int count) {
		for (int i = 0; i < count; i++) {
			std::atomic<bool> deleted(false);
			RecordingLooper* looper = new RecordingLooper(&deleted);
			ASSERT_GE(looper->Run(), 0);
			looper->PostMessage('quit');
			ASSERT_TRUE(WaitForFlag(deleted));
		}
	};
	// A first batch lets memory that is allocated once and then reused settle, so it does not
	// count as growth.
	runAndQuit(100);
	long long before = AllocatorTesting::HeapInUse();
	runAndQuit(2000);
	long long grown = AllocatorTesting::HeapInUse() - before;
	// 65536 bytes over 2000 loopers is just under 33 bytes each. Small variations pass, while a
	// block of 33 bytes or more left by every looper fails.
	EXPECT_LT(grown, 64 * 1024) << "bytes kept by 2000 loopers";
}


TEST(LooperTest, QuitRequestedDecides)
{
	class Refusing : public RecordingLooper {
	public:
		Refusing(std::atomic<bool>* deleted) :
			RecordingLooper(deleted)
		{
		}

		bool QuitRequested() override
		{
			// Noted here because a quit request leads to this hook and leaves no entry of its own
			// in MessageReceived().
			fReceived.push_back("asked");
			return fAgree;
		}

		bool fAgree = false;
	};

	std::atomic<bool> deleted(false);
	Refusing* looper = new Refusing(&deleted);
	thread_id thread = looper->Run();
	ASSERT_GE(thread, 0);
	looper->PostMessage(B_QUIT_REQUESTED);
	looper->PostMessage('next');
	// The refused request must leave the loop running, which 'next' shows by arriving after it.
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));
	EXPECT_EQ((std::vector<std::string>{"asked", "next"}), looper->Received());
	EXPECT_FALSE(deleted.load());

	// The looper's thread reads fAgree in QuitRequested() with the lock held, so the change is
	// made under the same lock.
	looper->Lock();
	looper->fAgree = true;
	looper->Unlock();
	looper->PostMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(WaitForFlag(deleted));
	status_t exitValue;
	wait_for_thread(thread, &exitValue);
}


TEST(LooperTest, QuitFromOutsideWaitsAndDeletesQueue)
{
	std::atomic<bool> deleted(false);
	RecordingLooper* looper = new RecordingLooper(&deleted);
	thread_id thread = looper->Run();
	ASSERT_GE(thread, 0);

	std::atomic<int32> alive(0);
	// Keeps the 100 messages from being dispatched, so Quit() finds all of them in the queue.
	ASSERT_TRUE(looper->Lock());
	for (int i = 0; i < 100; i++)
		looper->PostMessage(new CountedMessage('late', &alive));
	looper->Quit();

	// Quit returned: the looper and its queue are gone, its thread ended.
	EXPECT_TRUE(deleted.load());
	EXPECT_EQ(0, alive.load());
	EXPECT_EQ(NULL, BLooper::LooperForThread(thread));
}


TEST(LooperTest, NeverRunLooperCanQuit)
{
	std::atomic<bool> deleted(false);
	RecordingLooper* looper = new RecordingLooper(&deleted);
	std::atomic<int32> alive(0);
	looper->PostMessage(new CountedMessage('data', &alive));
	// Run() was never called, so there is no thread that could delete the looper later. Quit()
	// must have done it by the time it returns.
	EXPECT_EQ(-1, looper->Thread());
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_TRUE(deleted.load());
	EXPECT_EQ(0, alive.load());
}


TEST(LooperTest, LockIsRecursiveAndUsableFromAnyThread)
{
	RecordingLooper* looper = new RecordingLooper;
	ASSERT_GE(looper->Run(), 0);
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(2, looper->CountLocks());
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(find_thread(NULL), looper->LockingThread());

	// Both variables start with the opposite of what is expected, so a thread that does not change
	// them fails the test.
	status_t other = B_OK;
	bool otherSeesLocked = true;
	std::thread([&] {
		// The test's thread holds the lock all the while, so these 20 milliseconds must run out.
		other = looper->LockWithTimeout(20000);
		otherSeesLocked = looper->IsLocked();
	}).join();
	EXPECT_EQ(B_TIMED_OUT, other);
	EXPECT_FALSE(otherSeesLocked) << "IsLocked is about the calling thread";

	// Two locks need two unlocks; after the first one the looper still belongs to this thread.
	looper->Unlock();
	looper->Unlock();
	std::thread([&] {
		other = looper->LockWithTimeout(kWaitTimeout);
		if (other == B_OK)
			looper->Unlock();
	}).join();
	EXPECT_EQ(B_OK, other);
	QuitLooper(looper);
}


TEST(LooperTest, LockTargetFailsWhenLooperIsDeleted)
{
	std::atomic<bool> deleted(false);
	RecordingLooper* looper = new RecordingLooper(&deleted);
	BMessenger messenger(looper);
	ASSERT_GE(looper->Run(), 0);
	ASSERT_TRUE(looper->Lock());

	// Blocked in LockTarget when the looper goes: it must fail, never lock
	// freed memory.
	bool locked = true;
	std::atomic<pid_t> task(0);
	std::thread waiter([&] {
		// Makes the waiter known before it blocks, so the test can watch this very thread fall
		// asleep.
		task = ThreadTesting::CurrentTask();
		locked = messenger.LockTarget();
	});
	EXPECT_TRUE(WaitUntil([&] { return task.load() != 0; }, kWaitTimeout));
	// Quitting earlier could let LockTarget() fail because the looper is already gone, without the
	// blocked case ever being tried.
	EXPECT_TRUE(ThreadTesting::WaitUntilAsleep(task, kWaitTimeout))
		<< "the waiter never blocked in LockTarget";
	looper->Quit();
	waiter.join();
	EXPECT_TRUE(deleted.load());
	EXPECT_FALSE(locked);
}


// Quits on 'quit' from inside the dispatch, tries its own lock again, and
// keeps the dispatch (and the lock) until the test opens the gate.
class GatedQuitLooper : public RecordingLooper {
public:
	using RecordingLooper::RecordingLooper;

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'quit') {
			RecordingLooper::MessageReceived(message);
			return;
		}
		// Called from within the dispatch, Quit() returns here and the looper exists until this
		// method is left, so its members can still be used below.
		Quit();
		// This thread already holds the lock, so an ordinary recursive Lock() would succeed. After
		// Quit() it must fail all the same.
		bool locked = Lock();
		if (locked)
			Unlock();
		fOwnLock.set_value(locked);
		// While this waits, the looper's thread keeps the lock, which gives the test time to have
		// another thread block on it.
		fGate.get_future().wait();
	}

	std::promise<bool> fOwnLock;
	std::promise<void> fGate;
};


// Once Quit() has begun, a thread waiting for the lock, or asking for it
// later, never gets it: the looper is on its way to being deleted.
TEST(LooperTest, LockFailsOnceQuitHasBegun)
{
	for (bool fromInside : {false, true}) {
		SCOPED_TRACE(fromInside ? "quit from inside" : "quit from outside");
		std::atomic<bool> deleted(false);
		GatedQuitLooper* looper = new GatedQuitLooper(&deleted);
		ASSERT_GE(looper->Run(), 0);
		// Fetched while the looper is known to exist; the future stays usable after the looper is
		// deleted.
		std::future<bool> ownLock = looper->fOwnLock.get_future();
		if (fromInside) {
			ASSERT_EQ(B_OK, looper->PostMessage('quit'));
			// A result here means that Quit() has been called inside the dispatch and the dispatch
			// is now held at the gate.
			ASSERT_EQ(std::future_status::ready,
				ownLock.wait_for(std::chrono::microseconds(kWaitTimeout)));
		} else
			ASSERT_TRUE(looper->Lock());

		bool locked = true;
		std::atomic<pid_t> task(0);
		std::thread waiter([&] {
			task = ThreadTesting::CurrentTask();
			locked = looper->Lock();
			// Wrongly locked: let Quit() go on, so the test fails rather
			// than hangs.
			if (locked)
				looper->Unlock();
		});
		EXPECT_TRUE(WaitUntil([&] { return task.load() != 0; }, kWaitTimeout));
		// The lock is held in both rounds, by the looper's thread at the gate or by this thread,
		// so the waiter has to block.
		EXPECT_TRUE(ThreadTesting::WaitUntilAsleep(task, kWaitTimeout))
			<< "the waiter never blocked in Lock";
		if (fromInside) {
			EXPECT_FALSE(ownLock.get()) << "the quitting thread locked again";
			looper->fGate.set_value();
		} else
			looper->Quit();
		waiter.join();
		EXPECT_FALSE(locked);
		// After a quit from inside, the looper's own thread deletes it some time after the gate
		// opens, so the flag has to be waited for.
		EXPECT_TRUE(WaitUntil([&] { return deleted.load(); }, kWaitTimeout));
	}
}


TEST(LooperTest, HandlersTargetsAndPreferredHandler)
{
	RecordingLooper* looper = new RecordingLooper;
	RecordingHandler* first = new RecordingHandler("first");
	RecordingHandler* second = new RecordingHandler("second");
	RecordingHandler* stranger = new RecordingHandler("stranger");
	looper->Lock();
	looper->AddHandler(first);
	looper->AddHandler(second);
	// The looper counts as its own first handler, so two added handlers make three and they start
	// at index 1.
	EXPECT_EQ(3, looper->CountHandlers());
	EXPECT_EQ(looper, looper->HandlerAt(0));
	EXPECT_EQ(second, looper->HandlerAt(2));
	EXPECT_EQ(1, looper->IndexOf(first));
	EXPECT_EQ(looper, first->Looper());
	EXPECT_EQ(NULL, stranger->Looper());
	looper->SetPreferredHandler(second);
	looper->Unlock();
	ASSERT_GE(looper->Run(), 0);

	EXPECT_EQ(B_OK, looper->PostMessage(Indexed('to1', 0), first));
	// A NULL target means the preferred handler, whereas the post below, without a target
	// argument, goes to the looper itself.
	EXPECT_EQ(B_OK, looper->PostMessage(Indexed('pref', 1), NULL));
	EXPECT_EQ(B_OK, looper->PostMessage(Indexed('self', 2)));
	EXPECT_EQ(B_MISMATCHED_VALUES,
		looper->PostMessage(Indexed('strg', 3), stranger));
	EXPECT_EQ(1, looper->CountDroppedMessages());

	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));

	// A handler that leaves before its messages are dispatched gets none.
	looper->Lock();
	// Posted under the lock, so it cannot be dispatched before its handler is removed. The post is
	// accepted and the message dropped later.
	EXPECT_EQ(B_OK, looper->PostMessage(Indexed('gone', 4), first));
	EXPECT_TRUE(looper->RemoveHandler(first));
	EXPECT_FALSE(looper->RemoveHandler(first));
	EXPECT_EQ(NULL, first->Looper());
	looper->Unlock();
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));

	looper->Lock();
	EXPECT_EQ((std::vector<std::string>{"to1:0"}), first->fReceived);
	EXPECT_EQ((std::vector<std::string>{"pref:1"}), second->fReceived);
	EXPECT_EQ((std::vector<std::string>{"self:2"}), looper->fReceived);
	// One message was refused when posted, to the stranger, and one was dropped at dispatch
	// because its handler had left.
	EXPECT_EQ(2, looper->CountDroppedMessages());
	// The test owns the handlers, so it takes out the remaining one before the looper quits and
	// deletes them itself.
	looper->RemoveHandler(second);
	looper->Unlock();
	QuitLooper(looper);
	delete first;
	delete second;
	delete stranger;
}


TEST(LooperTest, UnhandledMessagesFollowTheHandlerChain)
{
	// The end of the chain answers a sender that gave a reply address.
	RecordingLooper* looper = new RecordingLooper;
	BHandler* plain = new BHandler("plain");
	RecordingHandler* replies = new RecordingHandler("replies");
	looper->Lock();
	looper->AddHandler(plain);
	looper->AddHandler(replies);
	EXPECT_EQ(looper, plain->NextHandler());
	looper->Unlock();
	ASSERT_GE(looper->Run(), 0);

	// A plain BHandler does not know this message and passes it on to its next handler, the
	// looper, which records it.
	looper->PostMessage(Indexed('fwd', 0), plain);
	BLooper* bare = new BLooper("bare");
	ASSERT_GE(bare->Run(), 0);
	// Nothing in this looper handles 'drop', so the answer '_MNU' goes to the reply handler, which
	// lives in the other looper.
	bare->PostMessage('drop', NULL, replies);
	// The order of the two waits matters: when the first looper is done, its answer is already
	// queued in the second, ahead of the second wait's marker.
	ASSERT_EQ(B_OK, WaitForLooper(bare, kWaitTimeout));
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));

	looper->Lock();
	EXPECT_EQ((std::vector<std::string>{"fwd:0"}), looper->fReceived);
	EXPECT_EQ((std::vector<std::string>{"_MNU"}), replies->fReceived);
	looper->RemoveHandler(plain);
	looper->RemoveHandler(replies);
	looper->Unlock();
	delete plain;
	delete replies;
	QuitLooper(bare);
	QuitLooper(looper);
}


TEST(LooperTest, UrgentMessagesGoAheadInTheirOwnOrder)
{
	RecordingLooper* looper = new RecordingLooper;
	for (int32 i = 0; i < 3; i++)
		looper->PostMessage(Indexed('norm', i));
	// Urgent messages pass the three waiting ones but not each other, so index 0 still comes
	// before index 1.
	looper->PostUrgentMessage(Indexed('urgt', 0));
	looper->PostUrgentMessage(Indexed('urgt', 1));
	looper->PostMessage(Indexed('norm', 3));
	ASSERT_GE(looper->Run(), 0);
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));
	EXPECT_EQ((std::vector<std::string>{"urgt:0", "urgt:1", "norm:0", "norm:1",
				  "norm:2", "norm:3"}),
		looper->Received());
	QuitLooper(looper);
}


TEST(LooperTest, UrgentMessagesGetIntoAFullQueue)
{
	RecordingLooper* looper = new RecordingLooper(NULL, 2);
	for (int32 i = 0; i < 2; i++)
		ASSERT_EQ(B_OK, looper->PostMessage(Indexed('norm', i)));
	EXPECT_EQ(B_WOULD_BLOCK, looper->PostMessage(Indexed('norm', 2)));
	// The two earlier messages fill the queue, yet the urgent one becomes the third in it.
	// Ordinary posts are still refused afterwards, which gives two drops in all.
	EXPECT_EQ(B_OK, looper->PostUrgentMessage(Indexed('urgt', 0)));
	EXPECT_EQ(B_WOULD_BLOCK, looper->PostMessage(Indexed('norm', 3)));
	ASSERT_GE(looper->Run(), 0);
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));
	EXPECT_EQ((std::vector<std::string>{"urgt:0", "norm:0", "norm:1"}),
		looper->Received());
	EXPECT_EQ(2, looper->CountDroppedMessages());
	QuitLooper(looper);
}


TEST(LooperTest, DetachedCurrentMessageBelongsToTheHandler)
{
	class Detaching : public BLooper {
	public:
		void MessageReceived(BMessage* message) override
		{
			fWasCurrent = CurrentMessage() == message;
			// Detaching hands the message over: the looper must not delete it after the dispatch,
			// and no message is current any more.
			fKept = DetachCurrentMessage();
			fCleared = CurrentMessage() == NULL;
		}

		bool fWasCurrent = false;
		bool fCleared = false;
		BMessage* fKept = NULL;
	};

	Detaching* looper = new Detaching;
	std::atomic<int32> alive(0);
	ASSERT_GE(looper->Run(), 0);
	looper->PostMessage(new CountedMessage('keep', &alive));
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));
	looper->Lock();
	EXPECT_TRUE(looper->fWasCurrent);
	EXPECT_TRUE(looper->fCleared);
	// The dispatch is over, so a count of 1 shows that the looper left the message alone.
	EXPECT_EQ(1, alive.load());
	ASSERT_NE(nullptr, looper->fKept);
	EXPECT_EQ(uint32('keep'), looper->fKept->what);
	EXPECT_TRUE(looper->fKept->WasDelivered());
	delete looper->fKept;
	looper->Quit();
	EXPECT_EQ(0, alive.load());
}


TEST(LooperTest, WaitForLooperTimesOutOrIsCanceled)
{
	std::atomic<bool> deleted(false);
	RecordingLooper* looper = new RecordingLooper(&deleted);
	// The looper was not started, so nothing can work off the marker and the 10 milliseconds run
	// out.
	EXPECT_EQ(B_TIMED_OUT, WaitForLooper(looper, 10000));

	// Deleting the looper releases a waiter whose marker was still queued.
	status_t status = B_OK;
	std::thread waiter([&] { status = WaitForLooper(looper, kWaitTimeout); });
	// Its marker queues behind the first, timed-out one.
	if (!WaitUntil([&] { return looper->CountQueuedMessages() >= 2; },
			kWaitTimeout)) {
		// A std::thread must be joined before it is destroyed, so this comes before FAIL() leaves
		// the test.
		waiter.join();
		FAIL() << "the waiter's marker never arrived";
	}
	looper->Lock();
	// Deletes the queue together with the second marker, which wakes its waiter long before the
	// timeout.
	looper->Quit();
	// The waiter writes status, so it is read only after the join.
	waiter.join();
	EXPECT_TRUE(deleted.load());
	EXPECT_EQ(B_CANCELED, status);
}

}
