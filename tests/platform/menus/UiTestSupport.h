#ifndef RAYDRIFT_UI_TEST_SUPPORT_H
#define RAYDRIFT_UI_TEST_SUPPORT_H

#include <AppDefs.h>
#include <Application.h>
#include <InterfaceTesting.h>
#include <Message.h>
#include <Messenger.h>
#include <WaitTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

const bigtime_t kUiTimeout = 10000000;

// What a window or the application was sent, as the test reads it back.
struct Received {
	uint32 what;
	int32 index;
	const void* source;
	bool hasWhen;
	int32 which;
};


class Recorder {
public:
	void Record(const BMessage* message)
	{
		Received received = {message->what, -1, NULL, message->HasInt64("when"),
			-1};
		message->FindInt32("index", &received.index);
		message->FindInt32("which", &received.which);
		void* source = NULL;
		if (message->FindPointer("source", &source) == B_OK)
			received.source = source;
		std::lock_guard<std::mutex> guard(fLock);
		fReceived.push_back(received);
	}

	std::vector<Received> Take()
	{
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<Received> taken;
		taken.swap(fReceived);
		return taken;
	}

	std::vector<uint32> TakeCodes()
	{
		std::vector<uint32> codes;
		for (const Received& received : Take())
			codes.push_back(received.what);
		return codes;
	}

private:
	std::mutex fLock;
	std::vector<Received> fReceived;
};


// A window that records every message that reaches it unhandled.
class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame, const char* title,
		window_type type = B_DOCUMENT_WINDOW, uint32 flags = 0) :
		BWindow(frame, title, type, flags)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		fRecorder.Record(message);
	}

	Recorder fRecorder;
};


class RecordingApplication : public BApplication {
public:
	RecordingApplication() :
		BApplication("application/x-vnd.Raydrift-UiTest")
	{
	}

	void AboutRequested() override
	{
		BMessage about(B_ABOUT_REQUESTED);
		fRecorder.Record(&about);
	}

	void MessageReceived(BMessage* message) override
	{
		fRecorder.Record(message);
	}

	Recorder fRecorder;
};


// Menu windows delete themselves when they close: a test keeps a messenger
// from the moment it finds one, and waits on that, never on the pointer.
class MenuWindows {
public:
	static BWindow* Track(BWindow* window)
	{
		if (window != NULL) {
			std::lock_guard<std::mutex> guard(sLock);
			sAlive[window] = BMessenger(window);
		}
		return window;
	}

	static void WaitClosed(BWindow* window)
	{
		BMessenger messenger;
		{
			std::lock_guard<std::mutex> guard(sLock);
			messenger = sAlive[window];
		}
		EXPECT_TRUE(WaitTesting::WaitUntil([&] { return !messenger.IsValid(); },
			kUiTimeout))
			<< "the window stays open";
	}

private:
	static inline std::mutex sLock;
	static inline std::map<BWindow*, BMessenger> sAlive;
};


// Each test runs its own application on the headless display.
class UiTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		InterfaceTesting::UseHeadlessDisplay();
	}

	void SetUp() override
	{
		fApp = new RecordingApplication;
		ASSERT_EQ(B_OK, InterfaceTesting::StartApplication(fApp));
	}

	void TearDown() override
	{
		EXPECT_EQ(B_OK, InterfaceTesting::StopApplication(fApp));
		delete fApp;
	}

	// Shows the window and waits until it has drawn.
	static void ShowAndWait(BWindow* window)
	{
		window->Show();
		ASSERT_EQ(B_OK, InterfaceTesting::WaitForIdle(window, kUiTimeout));
	}

	RecordingApplication* fApp = NULL;
};

#endif
