/*
 * Checks how message filters act between posting and dispatch: the looper's common filters run
 * first, then those of the target, and either kind may skip a message or change its target. The
 * fixture posts to a looper with two recording handlers, and the hooks write into a log reached
 * through sHookLog. Settle() waits until the queue is worked off and returns with the looper
 * locked, so a test reads the records first and unlocks afterwards. Later tests cover who owns
 * filters and their lists.
 */
#include "tests/platform/app/AppTestSupport.h"

#include <List.h>
#include <MessageFilter.h>

#include <gtest/gtest.h>

#include <functional>

using LooperTesting::WaitForLooper;

namespace {

// The hooks are plain functions and cannot carry a pointer to the fixture, so SetUp() points this
// at the log of the running test.
std::vector<std::string>* sHookLog = NULL;


filter_result
SkipHook(BMessage* message, BHandler**, BMessageFilter* filter)
{
	// A filter has no looper until it is attached. For a message 'skip' and an attached filter the
	// entry reads "skip skip in looper".
	sHookLog->push_back("skip " + RecordingHandler::Describe(message)
		+ (filter->Looper() != NULL ? " in looper" : " nowhere"));
	return B_SKIP_MESSAGE;
}


filter_result
LogHook(BMessage* message, BHandler** target, BMessageFilter*)
{
	// Reads the target as it stands when this filter runs, so the entry shows a redirection made
	// by an earlier filter.
	sHookLog->push_back(std::string("saw ")
		+ RecordingHandler::Describe(message) + " for "
		+ ((*target)->Name() != NULL ? (*target)->Name() : "?"));
	return B_DISPATCH_MESSAGE;
}


// Sends every message it applies to to another handler.
class RedirectFilter : public BMessageFilter {
public:
	RedirectFilter(uint32 what, BHandler* to) :
		BMessageFilter(what),
		fTo(to)
	{
	}

	filter_result Filter(BMessage*, BHandler** target) override
	{
		*target = fTo;
		// Dispatching goes on with the handler just stored, not with the one the message was
		// posted to.
		return B_DISPATCH_MESSAGE;
	}

private:
	// Not owned; the handler has to exist for as long as messages may be redirected to it.
	BHandler* fTo;
};


// Counts the filters of its kind alive, so tests see which ones a list
// deleted.
class CountedFilter : public BMessageFilter {
public:
	CountedFilter(uint32 what, std::atomic<int32>* alive) :
		BMessageFilter(what, LogHook),
		fAlive(alive)
	{
		// A kept filter can be told from a deleted one by this count, and it still logs through
		// LogHook.
		fAlive->fetch_add(1);
	}

	~CountedFilter() override
	{
		fAlive->fetch_sub(1);
	}

private:
	std::atomic<int32>* fAlive;
};


class FilterTest : public testing::Test {
protected:
	void SetUp() override
	{
		sHookLog = &fHookLog;
		fLooper = new RecordingLooper;
		fFirst = new RecordingHandler("first");
		fSecond = new RecordingHandler("second");
		fLooper->Lock();
		fLooper->AddHandler(fFirst);
		fLooper->AddHandler(fSecond);
		fLooper->Unlock();
	}

	void TearDown() override
	{
		fLooper->Lock();
		// The handlers belong to the fixture, so they leave the looper before it goes. Quit()
		// returns after the looper's thread has ended, and only then are the handlers deleted and
		// the log pointer cleared, since that thread uses both.
		fLooper->RemoveHandler(fFirst);
		fLooper->RemoveHandler(fSecond);
		fLooper->Quit();
		delete fFirst;
		delete fSecond;
		sHookLog = NULL;
	}

	void Post(uint32 what, BHandler* target)
	{
		fLooper->PostMessage(new BMessage(what), target);
	}

	void Settle()
	{
		// Thread() is negative until the looper runs. The first call therefore starts it with
		// everything posted so far already queued; later calls only wait.
		if (fLooper->Thread() < 0) {
			ASSERT_GE(fLooper->Run(), 0);
		}
		ASSERT_EQ(B_OK, WaitForLooper(fLooper, kWaitTimeout));
		// The lock stays held for the caller, who must unlock before settling again, or the looper
		// could not dispatch.
		fLooper->Lock();
	}

	RecordingLooper* fLooper;
	RecordingHandler* fFirst;
	RecordingHandler* fSecond;
	std::vector<std::string> fHookLog;
};


TEST_F(FilterTest, CommonFiltersRunBeforeHandlerFilters)
{
	fLooper->AddCommonFilter(
		new BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, LogHook));
	// The common filter logs all three messages, and this one logs again for 'only' to the first
	// handler. That makes four entries, with both entries for the first message ahead of the next
	// message.
	fFirst->AddFilter(new BMessageFilter('only', LogHook));
	Post('only', fFirst);
	Post('othr', fFirst);
	Post('only', fSecond);
	Settle();

	EXPECT_EQ((std::vector<std::string>{"saw only for first",
				  "saw only for first", "saw othr for first",
				  "saw only for second"}),
		fHookLog);
	EXPECT_EQ((std::vector<std::string>{"only", "othr"}), fFirst->fReceived);
	EXPECT_EQ((std::vector<std::string>{"only"}), fSecond->fReceived);
	fLooper->Unlock();
}


TEST_F(FilterTest, SkippedMessagesAreNotDispatched)
{
	BMessageFilter* skip = new BMessageFilter('skip', SkipHook);
	EXPECT_EQ(NULL, skip->Looper());
	fLooper->AddCommonFilter(skip);
	EXPECT_EQ(fLooper, skip->Looper());
	std::atomic<int32> alive(0);
	fLooper->PostMessage(new CountedMessage('skip', &alive), fFirst);
	Post('keep', fFirst);
	Settle();

	EXPECT_EQ((std::vector<std::string>{"skip skip in looper"}), fHookLog);
	EXPECT_EQ((std::vector<std::string>{"keep"}), fFirst->fReceived);
	EXPECT_EQ(0, alive.load()) << "a skipped message is deleted";
	// Skipping is a normal end for a message and is not counted as a drop.
	EXPECT_EQ(0, fLooper->CountDroppedMessages());

	// Once removed, the filter no longer applies; the caller owns it again.
	EXPECT_TRUE(fLooper->RemoveCommonFilter(skip));
	EXPECT_FALSE(fLooper->RemoveCommonFilter(skip));
	fLooper->Unlock();
	delete skip;
	Post('skip', fFirst);
	Settle();
	EXPECT_EQ((std::vector<std::string>{"keep", "skip"}), fFirst->fReceived);
	fLooper->Unlock();
}


TEST_F(FilterTest, FilterMayChangeTheTarget)
{
	// The new target's own filters run, then the new target receives it.
	fLooper->AddCommonFilter(new RedirectFilter('move', fSecond));
	// Must never run: the common filter has moved the message before the first handler's filters
	// get their turn. If it ran, the log would hold a "skip move" entry.
	fFirst->AddFilter(new BMessageFilter('move', SkipHook));
	fSecond->AddFilter(new BMessageFilter('move', LogHook));
	Post('move', fFirst);
	Post('stay', fFirst);
	Settle();

	EXPECT_EQ((std::vector<std::string>{"saw move for second"}), fHookLog);
	EXPECT_EQ((std::vector<std::string>{"stay"}), fFirst->fReceived);
	EXPECT_EQ((std::vector<std::string>{"move"}), fSecond->fReceived);
	fLooper->Unlock();
}


TEST_F(FilterTest, RedirectToAForeignHandlerDropsTheMessage)
{
	// Never added to the looper, so it is no valid target there. The message reaches neither this
	// handler nor the original one.
	RecordingHandler stranger("stranger");
	fLooper->AddCommonFilter(new RedirectFilter('away', &stranger));
	Post('away', fFirst);
	Settle();
	EXPECT_TRUE(fFirst->fReceived.empty());
	EXPECT_TRUE(stranger.fReceived.empty());
	fLooper->Unlock();
}


TEST_F(FilterTest, DeliveryAndSourceDecideWhetherAFilterApplies)
{
	// Every message here is a programmed delivery from a local source.
	struct {
		message_delivery delivery;
		message_source source;
		bool applies;
	} cases[] = {
		{B_ANY_DELIVERY, B_ANY_SOURCE, true},
		{B_PROGRAMMED_DELIVERY, B_LOCAL_SOURCE, true},
		{B_PROGRAMMED_DELIVERY, B_ANY_SOURCE, true},
		{B_DROPPED_DELIVERY, B_ANY_SOURCE, false},
		{B_ANY_DELIVERY, B_REMOTE_SOURCE, false},
	};
	for (const auto& entry : cases) {
		// Makes one number of both criteria, so a failure names its case.
		SCOPED_TRACE(int(entry.delivery) * 10 + int(entry.source));
		BMessageFilter* filter = new BMessageFilter(entry.delivery,
			entry.source, 'case', SkipHook);
		EXPECT_EQ(uint32('case'), filter->Command());
		EXPECT_FALSE(filter->FiltersAnyCommand());
		EXPECT_EQ(entry.delivery, filter->MessageDelivery());
		EXPECT_EQ(entry.source, filter->MessageSource());
		fFirst->AddFilter(filter);
		// The handler serves all the cases, so the old record goes first and the size below counts
		// this case alone.
		fFirst->fReceived.clear();
		Post('case', fFirst);
		Settle();
		// The hook skips, so a filter that applies leaves no message, and one that does not apply
		// lets the message through.
		EXPECT_EQ(entry.applies ? 0u : 1u, fFirst->fReceived.size());
		EXPECT_TRUE(fFirst->RemoveFilter(filter));
		fLooper->Unlock();
		// Removing the filter made the test its owner again.
		delete filter;
	}
}


TEST_F(FilterTest, CopiesAndFilterListsCarryTheCriteria)
{
	BMessageFilter original(B_PROGRAMMED_DELIVERY, B_LOCAL_SOURCE, SkipHook);
	BMessageFilter copy(original);
	// The constructor used for the original takes no command, which means every command, and the
	// copy must keep that.
	EXPECT_TRUE(copy.FiltersAnyCommand());
	EXPECT_EQ(B_PROGRAMMED_DELIVERY, copy.MessageDelivery());
	EXPECT_EQ(B_LOCAL_SOURCE, copy.MessageSource());
	EXPECT_EQ(&SkipHook, copy.FilterFunction());

	// A filter without a hook dispatches.
	BList* list = new BList;
	list->AddItem(new BMessageFilter('none'));
	fFirst->SetFilterList(list);
	EXPECT_EQ(list, fFirst->FilterList());
	Post('none', fFirst);
	Settle();
	EXPECT_EQ((std::vector<std::string>{"none"}), fFirst->fReceived);
	fLooper->Unlock();
}


TEST_F(FilterTest, SettingAFilterListAgainKeepsItsFilters)
{
	// The list a handler or looper holds, given to it again, and a new list
	// that keeps some of the old filters: the kept ones must survive.
	std::atomic<int32> alive(0);
	// Runs the same steps on a handler's list and on a looper's common list.
	struct Owner {
		const char* name;
		std::function<void(BList*)> set;
		std::function<BList*()> get;
	} owners[] = {
		{"handler", [this](BList* l) { fFirst->SetFilterList(l); },
			[this] { return fFirst->FilterList(); }},
		{"looper", [this](BList* l) { fLooper->SetCommonFilterList(l); },
			[this] { return fLooper->CommonFilterList(); }},
	};
	for (const Owner& owner : owners) {
		SCOPED_TRACE(owner.name);
		fHookLog.clear();
		CountedFilter* kept = new CountedFilter('kept', &alive);
		BList* list = new BList;
		list->AddItem(kept);
		list->AddItem(new CountedFilter('gone', &alive));
		owner.set(list);
		// Replacing a list deletes the old one with its filters, so giving the same list again
		// must be recognised, or the owner would delete what it is about to use.
		owner.set(list);
		EXPECT_EQ(list, owner.get());
		EXPECT_EQ(2, list->CountItems());
		EXPECT_EQ(2, alive.load());

		// Repeats and NULL items are left out; the old list goes.
		BList* next = new BList;
		next->AddItem(kept);
		next->AddItem(NULL);
		next->AddItem(kept);
		// From here on the old list is gone and must not be touched. 'gone' was in that list alone
		// and is deleted, so the count falls from 2 to 1, while 'kept' moves over.
		owner.set(next);
		EXPECT_EQ(next, owner.get());
		EXPECT_EQ(1, next->CountItems());
		EXPECT_EQ(1, alive.load());
		EXPECT_EQ(fLooper, kept->Looper());

		Post('kept', fFirst);
		Settle();
		EXPECT_EQ((std::vector<std::string>{"saw kept for first"}), fHookLog);
		// Setting NULL deletes the list and the filter left in it, so the next owner starts with a
		// count of 0.
		owner.set(NULL);
		EXPECT_EQ(0, alive.load());
		fLooper->Unlock();
	}
}

}
