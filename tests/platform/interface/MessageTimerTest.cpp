/*
 * Checks that timers post their messages to a looper when due, first on the system clock and then
 * on a clock the test moves by hand. The looper runs in its own thread and stores the tag of what
 * arrives under a mutex, so the test thread can poll the list while messages come in.
 */
#include <Looper.h>
#include <LooperTesting.h>
#include <Message.h>
#include <MessageTimer.h>
#include <Messenger.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

const bigtime_t kWait = 10000000;


// Keeps the "tag" of every message it is sent, in order.
class TagLooper : public BLooper {
public:
	TagLooper() :
		BLooper("timer target")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		// A message without a tag shows up as -1, which no test sends.
		fTags.push_back(message->GetInt32("tag", -1));
	}

	std::vector<int32> Tags()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fTags;
	}

private:
	std::mutex fLock;
	std::vector<int32> fTags;
};


BMessage
Tagged(int32 tag)
{
	BMessage message('tick');
	message.AddInt32("tag", tag);
	return message;
}


class MessageTimerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fLooper = new TagLooper;
		fLooper->Run();
	}

	void TearDown() override
	{
		// The manual clock is switched by a static call and would outlast the test, so it is
		// turned off here whichever test ran.
		MessageTimer::UseManualClock(false);
		fLooper->Lock();
		// Quit() must be called with the looper locked and deletes the looper itself, so no delete
		// follows.
		fLooper->Quit();
	}

	TagLooper* fLooper = NULL;
};


TEST_F(MessageTimerTest, OnTheSystemClockItPostsUntilCancelled)
{
	BMessenger target(fLooper);
	int32 once = MessageTimer::Start(target, Tagged(1), 0, 0);
	ASSERT_GT(once, 0);
	ASSERT_TRUE(WaitTesting::
			WaitUntil([&] { return fLooper->Tags() == std::vector<int32>{1}; },
				kWait));
	// A single shot is gone once it has posted.
	EXPECT_EQ(0, MessageTimer::CountTimers());

	int32 repeating = MessageTimer::Start(target, Tagged(2), 1000, 1000);
	ASSERT_GT(repeating, 0);
	// Four tags are the one from the single shot and three from the repeating timer, which proves
	// that it goes on after its first post.
	ASSERT_TRUE(
		WaitTesting::WaitUntil([&] { return fLooper->Tags().size() >= 4; },
			kWait));
	MessageTimer::Cancel(repeating);
	EXPECT_EQ(0, MessageTimer::CountTimers());

	// An invalid target and a negative delay are both refused, and the count below shows that
	// neither leaves a timer behind.
	EXPECT_EQ(B_BAD_VALUE, MessageTimer::Start(BMessenger(), Tagged(3), 0, 0));
	EXPECT_EQ(B_BAD_VALUE, MessageTimer::Start(target, Tagged(3), -1, 0));
	EXPECT_EQ(0, MessageTimer::CountTimers());
}


TEST_F(MessageTimerTest, AManualClockPostsWhatFallsDueInOrder)
{
	MessageTimer::UseManualClock(true);
	BMessenger target(fLooper);
	int32 late = MessageTimer::Start(target, Tagged(1), 100, 0);
	int32 steady = MessageTimer::Start(target, Tagged(2), 50, 30);
	ASSERT_GT(late, 0);
	ASSERT_GT(steady, 0);

	struct Step {
		bigtime_t advance;
		int32 posted;
	} steps[] = {
		{49, 0},
		// 50 and 80 for the steady one, 100 for the late one, 110 again.
		{61, 4},
		{29, 0},
		{1, 1},
	};
	// The clock stands at 49, 110, 139 and 140 after the steps, so the last two show the steady
	// timer silent just before 140 and posting exactly on it.
	for (const Step& step : steps) {
		SCOPED_TRACE(step.advance);
		EXPECT_EQ(step.posted, MessageTimer::Advance(step.advance));
	}
	// Advance counts what was posted, but the looper handles it in its own thread, so the tags are
	// complete only after this wait.
	ASSERT_EQ(B_OK, LooperTesting::WaitForLooper(fLooper, kWait));
	EXPECT_EQ((std::vector<int32>{2, 2, 1, 2, 2}), fLooper->Tags());
	EXPECT_EQ(1, MessageTimer::CountTimers());
	MessageTimer::Cancel(steady);
	EXPECT_EQ(0, MessageTimer::Advance(1000));
	EXPECT_EQ(0, MessageTimer::CountTimers());
}

}
