/*
 * Checks that a BMessenger delivers copies of messages to a handler or looper and reports failure
 * once its target is gone. The tests send from the test thread or from extra threads while the
 * looper handles messages on its own thread. They therefore wait for the looper to catch up before
 * looking at what it recorded. Loopers are locked around handler changes and before Quit(), which
 * ends and deletes them.
 */
#include "tests/platform/app/AppTestSupport.h"

#include <AllocatorTesting.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <thread>

using LooperTesting::WaitForLooper;
using WaitTesting::WaitUntil;

namespace {

TEST(MessengerTest, SendsCopiesToItsTarget)
{
	RecordingLooper* looper = new RecordingLooper;
	RecordingHandler* handler = new RecordingHandler("handler");
	looper->Lock();
	looper->AddHandler(handler);
	looper->Unlock();
	ASSERT_GE(looper->Run(), 0);

	status_t result = B_ERROR;
	// Given a handler and no looper, the messenger takes the looper the handler belongs to, which
	// is why the handler had to be added first.
	BMessenger toHandler(handler, NULL, &result);
	EXPECT_EQ(B_OK, result);
	BMessenger toLooper(looper);
	EXPECT_TRUE(toHandler.IsValid());
	EXPECT_TRUE(toLooper.IsValid());
	EXPECT_NE(toHandler, toLooper);
	EXPECT_EQ(toHandler, BMessenger(toHandler));

	// The value changes between the two sends, so the handler must see 1 and the looper 2. A
	// message passed on by reference could show 2 in both.
	BMessage message('copy');
	message.AddInt32("index", 1);
	ASSERT_EQ(B_OK, toHandler.SendMessage(&message));
	message.ReplaceInt32("index", 2);
	ASSERT_EQ(B_OK, toLooper.SendMessage(&message));
	ASSERT_EQ(B_OK, toLooper.SendMessage('cmd'));
	EXPECT_EQ(2, message.GetInt32("index", 0)) << "the caller keeps it";
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));

	// The records are filled on the looper's thread, so they are read under its lock.
	looper->Lock();
	EXPECT_EQ((std::vector<std::string>{"copy:1"}), handler->fReceived);
	EXPECT_EQ((std::vector<std::string>{"copy:2", "cmd"}), looper->fReceived);
	BLooper* targetLooper = NULL;
	EXPECT_EQ(handler, toHandler.Target(&targetLooper));
	EXPECT_EQ(looper, targetLooper);
	EXPECT_EQ(looper, toLooper.Target(&targetLooper));
	EXPECT_EQ(looper, targetLooper);
	looper->Unlock();

	// Without a handler it targets whatever the looper prefers.
	BMessenger toPreferred(NULL, looper);
	// The handler is NULL although the messenger is valid; the looper it reports separately is
	// what identifies the target.
	EXPECT_EQ(NULL, toPreferred.Target(&targetLooper));
	EXPECT_EQ(looper, targetLooper);
	looper->Lock();
	looper->SetPreferredHandler(handler);
	looper->Unlock();
	ASSERT_EQ(B_OK, toPreferred.SendMessage('pref'));
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));
	looper->Lock();
	EXPECT_EQ((std::vector<std::string>{"copy:1", "pref"}), handler->fReceived);
	looper->Unlock();

	// LockTarget() leaves the looper locked on success, so the caller has to unlock it.
	ASSERT_TRUE(toHandler.LockTarget());
	EXPECT_TRUE(looper->IsLocked());
	looper->Unlock();

	// A handler gone from the looper is no target any more.
	looper->Lock();
	looper->RemoveHandler(handler);
	looper->Unlock();
	// The looper still runs, so the failure comes from the handler alone, and Target() clears the
	// looper as well.
	EXPECT_EQ(B_BAD_HANDLER, toHandler.SendMessage('late'));
	EXPECT_EQ(NULL, toHandler.Target(&targetLooper));
	EXPECT_EQ(NULL, targetLooper);
	// Once removed, the handler no longer belongs to the looper and the test has to delete it.
	delete handler;

	looper->Lock();
	looper->Quit();
}


TEST(MessengerTest, BecomesInvalidWhenTheLooperIsGone)
{
	std::atomic<bool> deleted(false);
	RecordingLooper* looper = new RecordingLooper(&deleted);
	ASSERT_GE(looper->Run(), 0);
	BMessenger messenger(looper);
	ASSERT_TRUE(messenger.IsValid());
	looper->Lock();
	// Quit() from another thread returns after the looper has ended, so the flag can be checked
	// without waiting.
	looper->Quit();
	ASSERT_TRUE(deleted.load());

	// A new looper may reuse the memory; the messenger still knows better.
	RecordingLooper* other = new RecordingLooper;
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_NE(B_OK, messenger.SendMessage('dead'));
	EXPECT_FALSE(messenger.LockTarget());
	// Preset to a live looper, so the NULL below must have been written by Target().
	BLooper* targetLooper = other;
	EXPECT_EQ(NULL, messenger.Target(&targetLooper));
	EXPECT_EQ(NULL, targetLooper);
	other->Lock();
	other->Quit();
}


TEST(MessengerTest, ConstructionChecksItsArguments)
{
	RecordingLooper* looper = new RecordingLooper;
	RecordingLooper* other = new RecordingLooper;
	// This handler lives on the stack, so it is removed from the looper again before either goes
	// away.
	RecordingHandler handler("loose");
	status_t result = B_OK;

	BMessenger nothing(NULL, NULL, &result);
	EXPECT_EQ(B_BAD_VALUE, result);
	EXPECT_FALSE(nothing.IsValid());
	EXPECT_EQ(B_NO_INIT, BMessenger().SendMessage('none'));

	// A handler without a looper has no thread to receive its messages, so no valid messenger can
	// be made for it.
	BMessenger loose(&handler, NULL, &result);
	EXPECT_EQ(B_MISMATCHED_VALUES, result);
	EXPECT_FALSE(loose.IsValid());

	looper->Lock();
	looper->AddHandler(&handler);
	looper->Unlock();
	// Naming a looper has to match the handler's own; the messenger doesn't silently correct it.
	BMessenger wrongLooper(&handler, other, &result);
	EXPECT_EQ(B_MISMATCHED_VALUES, result);
	BMessenger rightLooper(&handler, looper, &result);
	EXPECT_EQ(B_OK, result);
	EXPECT_TRUE(rightLooper.IsValid());

	looper->Lock();
	looper->RemoveHandler(&handler);
	looper->Quit();
	other->Lock();
	other->Quit();
}

}

namespace {

TEST(MessengerTest, SendersRacingALooperThatQuitsItself)
{
	// Senders never touch a deleted looper: each send either lands before
	// the quit (and is deleted with the queue if not yet handled) or fails.
	std::atomic<bool> deleted(false);
	RecordingLooper* looper = new RecordingLooper(&deleted);
	BMessenger messenger(looper);
	ASSERT_GE(looper->Run(), 0);

	const int kSenders = 4;
	std::atomic<int32> started(0);
	std::atomic<int32> failures(0);
	std::vector<std::thread> senders;
	for (int i = 0; i < kSenders; i++) {
		senders.emplace_back([&] {
			BMessage message('data');
			message.AddData("packet", B_RAW_TYPE, "0123456789", 10);
			started.fetch_add(1);
			// Any status but B_OK ends the loop, a full queue included, so a sender adds exactly
			// one to failures.
			while (messenger.SendMessage(&message) == B_OK)
				;
			failures.fetch_add(1);
		});
	}
	// The quit races senders that are already sending.
	EXPECT_TRUE(
		WaitUntil([&] { return started.load() == kSenders; }, kWaitTimeout));
	// The senders may have filled the queue for a moment.
	if (!WaitUntil(
			[&] { return messenger.SendMessage('quit') != B_WOULD_BLOCK; },
			kWaitTimeout)) {
		ADD_FAILURE() << "the queue never took the quit";
		// Quit it from here, or the senders would never end.
		if (messenger.LockTarget())
			looper->Quit();
	}
	// The senders use local variables by reference and must have ended before this function
	// returns.
	for (std::thread& sender : senders)
		sender.join();
	EXPECT_EQ(kSenders, failures.load());
	// The looper quits on its own thread, so its deletion has to be waited for. The looper pointer
	// must not be used from here on.
	EXPECT_TRUE(WaitForFlag(deleted));
	// The flag is raised by the subclass, before the looper leaves the
	// registry.
	EXPECT_TRUE(WaitUntil([&] { return !messenger.IsValid(); }, kWaitTimeout));
}


TEST(MessengerTest, SendingFailsWhenNoWholeCopyCanBeMade)
{
	RecordingLooper* looper = new RecordingLooper;
	ASSERT_GE(looper->Run(), 0);
	BMessenger messenger(looper);

	// Larger than any block the allocator keeps: its copy needs memory
	// from the system.
	std::vector<uint8> frame(3 * 4096, 0x5a);
	BMessage message('big ');
	ASSERT_EQ(B_OK, message.AddInt32("index", 1));
	ASSERT_EQ(B_OK,
		message.AddData("frame", B_RAW_TYPE, frame.data(), frame.size()));

	// Covers the send alone: the message was built before, and the shortage is over before the
	// result is checked.
	AllocatorTesting::SetSystemMemoryExhausted(true);
	status_t sent = messenger.SendMessage(&message);
	AllocatorTesting::SetSystemMemoryExhausted(false);
	EXPECT_EQ(B_NO_MEMORY, sent);

	ASSERT_EQ(B_OK, messenger.SendMessage(&message));
	ASSERT_EQ(B_OK, WaitForLooper(looper, kWaitTimeout));
	// One entry shows that the failed send put nothing in the queue. The code 'big ' includes its
	// trailing space.
	EXPECT_EQ((std::vector<std::string>{"big :1"}), looper->Received());
	EXPECT_EQ(0, looper->CountDroppedMessages());
	looper->Lock();
	looper->Quit();
}

}
