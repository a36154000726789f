/*
 * Exercises BApplication: the signatures it accepts, the rule of one application behind be_app,
 * the order of its hooks and the ways Run() ends. RecordingApplication writes the hooks it
 * overrides into one log that the tests compare as a whole. Run() occupies the test's own thread,
 * so messages are posted before it or come from a second thread that first waits for fReady. The
 * application outlives Run(), and the test deletes it.
 */
#include "tests/platform/app/AppTestSupport.h"

#include <AppDefs.h>
#include <Application.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

const char kSignature[] = "application/x-vnd.Tarn-Raydrift";


// Records the hooks in the order the loop calls them.
class RecordingApplication : public BApplication {
public:
	RecordingApplication(const char* signature = kSignature) :
		BApplication(signature)
	{
	}

	void ReadyToRun() override
	{
		fLog.push_back("ready");
		fReady.store(true);
	}

	void AboutRequested() override
	{
		fLog.push_back("about");
	}

	bool QuitRequested() override
	{
		// The log and the answer use the old value before fAgree goes back to true, so a refusal
		// holds for one request: with fAgree false, two requests log "quit no" and then "quit
		// yes".
		fLog.push_back(fAgree ? "quit yes" : "quit no");
		bool agree = fAgree;
		fAgree = true;
		return agree;
	}

	void MessageReceived(BMessage* message) override
	{
		fLog.push_back(RecordingHandler::Describe(message));
	}

	std::vector<std::string> fLog;
	// Atomic because other threads poll it without the looper's lock.
	std::atomic<bool> fReady{false};
	bool fAgree = true;
};


TEST(ApplicationTest, SignatureMustNameAnApplication)
{
	struct {
		const char* signature;
		status_t expected;
	} cases[] = {
		{kSignature, B_OK},
		{"application/x-a", B_OK},
		{"Application/X-vnd.Other", B_OK},
		{"application/x-", B_BAD_VALUE},
		{"application/vnd.Tarn-Raydrift", B_BAD_VALUE},
		{"text/x-vnd.Tarn-Raydrift", B_BAD_VALUE},
		{"application/x-has space", B_BAD_VALUE},
		{"application/x-two/slashes", B_BAD_VALUE},
		{"", B_BAD_VALUE},
		{NULL, B_BAD_VALUE},
	};
	for (const auto& entry : cases) {
		SCOPED_TRACE(entry.signature != NULL ? entry.signature : "NULL");
		// No case expects B_ERROR, so a constructor that leaves the status unset fails the
		// comparison.
		status_t error = B_ERROR;
		BApplication* app = new BApplication(entry.signature, &error);
		EXPECT_EQ(entry.expected, error);
		EXPECT_EQ(entry.expected, app->InitCheck());
		if (entry.expected == B_OK) {
			EXPECT_EQ(app, be_app);
			EXPECT_STREQ(entry.signature, app->Signature());
			EXPECT_TRUE(be_app_messenger.IsValid());
		} else
			EXPECT_EQ(NULL, be_app);
		// Each round has to end without an application, or the next one would be refused with
		// B_NOT_ALLOWED.
		delete app;
		EXPECT_EQ(NULL, be_app);
		EXPECT_FALSE(be_app_messenger.IsValid());
	}
}


TEST(ApplicationTest, OnlyOneAtATime)
{
	BApplication* first = new BApplication(kSignature);
	status_t error = B_OK;
	BApplication* second = new BApplication(kSignature, &error);
	EXPECT_EQ(B_NOT_ALLOWED, error);
	EXPECT_EQ(first, be_app);
	EXPECT_LT(second->Run(), 0);
	// Deleting the refused application must not clear be_app, which still belongs to the first.
	delete second;
	EXPECT_EQ(first, be_app);
	delete first;

	BApplication* third = new BApplication(kSignature);
	EXPECT_EQ(B_OK, third->InitCheck());
	delete third;
}


TEST(ApplicationTest, RunsHooksOnTheCallingThread)
{
	RecordingApplication* app = new RecordingApplication;
	// Posted before Run(): ReadyToRun still comes first.
	app->PostMessage(B_ABOUT_REQUESTED);
	app->PostMessage('cmd');
	app->PostMessage(B_QUIT_REQUESTED);
	// Nothing is dispatched before Run(), so this also applies to the quit request posted above.
	// The first request is refused, 'more' still arrives, and the second ends the loop before
	// 'gone'.
	app->fAgree = false;
	app->PostMessage('more');
	app->PostMessage(B_QUIT_REQUESTED);
	app->PostMessage('gone');

	thread_id self = find_thread(NULL);
	EXPECT_EQ(self, app->Run());
	EXPECT_EQ((std::vector<std::string>{"ready", "about", "cmd", "quit no",
				  "more", "quit yes"}),
		app->fLog);
	EXPECT_FALSE(app->IsLaunching());

	// The loop is over: posting now is refused, and counted.
	int64 dropped = app->CountDroppedMessages();
	EXPECT_NE(B_OK, app->PostMessage('late'));
	EXPECT_EQ(dropped + 1, app->CountDroppedMessages());
	delete app;
}


TEST(ApplicationTest, QuitFromAnotherThreadEndsRun)
{
	RecordingApplication* app = new RecordingApplication;
	thread_id self = find_thread(NULL);
	BLooper* duringRun = NULL;
	std::thread quitter([&] {
		ASSERT_TRUE(WaitForFlag(app->fReady));
		ASSERT_TRUE(app->Lock());
		// Looked up while Run() is active, when the test's thread must be registered as the
		// application's own.
		duringRun = BLooper::LooperForThread(self);
		// Unlike the plain loopers in these tests, the application still exists after Quit(), so
		// the lock is given back and the log can be read later.
		app->Quit();
		app->Unlock();
	});
	app->Run();
	quitter.join();
	EXPECT_EQ(app, duringRun);
	EXPECT_EQ((std::vector<std::string>{"ready"}), app->fLog);
	delete app;
}


TEST(ApplicationTest, QuitRequestThroughTheMessenger)
{
	RecordingApplication* app = new RecordingApplication;
	std::thread sender([&] {
		ASSERT_TRUE(WaitForFlag(app->fReady));
		be_app_messenger.SendMessage('ping');
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	app->Run();
	sender.join();
	EXPECT_EQ((std::vector<std::string>{"ready", "ping", "quit yes"}),
		app->fLog);
	delete app;
}

}
