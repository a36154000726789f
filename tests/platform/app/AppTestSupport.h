#ifndef RAYDRIFT_APP_TEST_SUPPORT_H
#define RAYDRIFT_APP_TEST_SUPPORT_H

#include <Handler.h>
#include <Looper.h>
#include <LooperTesting.h>
#include <Message.h>
#include <WaitTesting.h>

#include <atomic>
#include <string>
#include <vector>

const bigtime_t kWaitTimeout = 20000000;

// Counts how many messages of this kind exist, so tests see who deleted them.
class CountedMessage : public BMessage {
public:
	CountedMessage(uint32 what, std::atomic<int32>* alive) :
		BMessage(what),
		fAlive(alive)
	{
		fAlive->fetch_add(1);
	}

	~CountedMessage() override
	{
		fAlive->fetch_sub(1);
	}

private:
	std::atomic<int32>* fAlive;
};


// Records what it receives, as "name:what[:index]". Runs in the looper's
// thread with its lock held; read the record with the looper locked.
class RecordingHandler : public BHandler {
public:
	RecordingHandler(const char* name) :
		BHandler(name)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		fReceived.push_back(Describe(message));
	}

	static std::string Describe(BMessage* message)
	{
		std::string text;
		// Codes of fewer than four characters have leading zero bytes.
		for (int shift = 24; shift >= 0; shift -= 8) {
			char c = char((message->what >> shift) & 0xff);
			if (c != '\0' || !text.empty())
				text += c;
		}
		int32 index;
		if (message->FindInt32("index", &index) == B_OK)
			text += ":" + std::to_string(index);
		return text;
	}

	std::vector<std::string> fReceived;
};


// A looper that records like RecordingHandler and tells when it is deleted.
class RecordingLooper : public BLooper {
public:
	RecordingLooper(std::atomic<bool>* deleted = NULL,
		int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY) :
		BLooper("recording", B_NORMAL_PRIORITY, capacity),
		fDeleted(deleted)
	{
	}

	~RecordingLooper() override
	{
		if (fDeleted != NULL)
			fDeleted->store(true);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'quit') {
			fReceived.push_back("quit");
			Quit();
			return;
		}
		fReceived.push_back(RecordingHandler::Describe(message));
	}

	std::vector<std::string> Received()
	{
		Lock();
		std::vector<std::string> received = fReceived;
		Unlock();
		return received;
	}

	using BLooper::PostUrgentMessage;

	std::vector<std::string> fReceived;

private:
	std::atomic<bool>* fDeleted;
};


// Waits for a flag another thread sets; false when it never comes.
inline bool
WaitForFlag(const std::atomic<bool>& flag, bigtime_t timeout = kWaitTimeout)
{
	return WaitTesting::WaitUntil([&] { return flag.load(); }, timeout);
}

#endif
