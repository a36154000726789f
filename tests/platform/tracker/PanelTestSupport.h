#ifndef RAYDRIFT_PANEL_TEST_SUPPORT_H
#define RAYDRIFT_PANEL_TEST_SUPPORT_H

#include <Application.h>
#include <InterfaceTesting.h>
#include <Looper.h>
#include <LooperTesting.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

const bigtime_t kPanelTimeout = 10000000;

// One headless application for the whole test program.
class HeadlessApplicationEnvironment : public ::testing::Environment {
public:
	void SetUp() override
	{
		InterfaceTesting::UseHeadlessDisplay();
		fApplication = new BApplication(
			"application/x-vnd.Raydrift-panels-test");
		ASSERT_EQ(B_OK, InterfaceTesting::StartApplication(fApplication));
	}

	void TearDown() override
	{
		EXPECT_EQ(B_OK, InterfaceTesting::StopApplication(fApplication));
		delete fApplication;
	}

private:
	BApplication* fApplication = NULL;
};


// Keeps a copy of everything it is sent, for the test's thread to read.
class RecordingTarget : public BLooper {
public:
	RecordingTarget() :
		BLooper("recording target")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(std::make_shared<BMessage>(*message));
		fChanged.notify_all();
	}

	// The first message received since the last Take, or null once the
	// timeout passed.
	std::shared_ptr<BMessage> Take(bigtime_t timeout = kPanelTimeout)
	{
		std::unique_lock<std::mutex> lock(fLock);
		fChanged.wait_for(lock, std::chrono::microseconds(timeout),
			[this] { return !fMessages.empty(); });
		if (fMessages.empty())
			return NULL;
		std::shared_ptr<BMessage> message = fMessages.front();
		fMessages.erase(fMessages.begin());
		return message;
	}

	// What arrived so far, after everything posted before has been handled.
	std::vector<uint32> Codes()
	{
		LooperTesting::WaitForLooper(this, kPanelTimeout);
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<uint32> codes;
		for (const std::shared_ptr<BMessage>& message : fMessages)
			codes.push_back(message->what);
		return codes;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<std::shared_ptr<BMessage>> fMessages;
};


// A looper runs until it is quit; tests hold theirs in this.
struct TargetDeleter {
	void operator()(RecordingTarget* target) const
	{
		if (target->Lock())
			target->Quit();
	}
};
typedef std::unique_ptr<RecordingTarget, TargetDeleter> TargetPointer;


inline TargetPointer
StartTarget()
{
	RecordingTarget* target = new RecordingTarget;
	target->Run();
	return TargetPointer(target);
}

#endif
