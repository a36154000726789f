/*
 * Copies each packet on the looper's thread and lets a test thread wait for them, with fLock
 * guarding the frames between the two.
 */
#include "tests/platform/drivers/FrameCollector.h"

#include "capture/CaptureMessages.h"

#include <Message.h>
#include <TypeConstants.h>

#include <chrono>


FrameCollector::FrameCollector() :
	BLooper("frame collector")
{
}


void
FrameCollector::MessageReceived(BMessage* message)
{
	if (message->what != CAPTURE_PACKET) {
		BLooper::MessageReceived(message);
		return;
	}
	const void* data = nullptr;
	ssize_t size = 0;
	if (message->FindData("packet", B_RAW_TYPE, &data, &size) != B_OK)
		return;
	const uint8* bytes = static_cast<const uint8*>(data);
	std::lock_guard<std::mutex> lock(fLock);
	// Copied because data points into the message, which does not outlive its handling.
	fFrames.emplace_back(bytes, bytes + size);
	fArrived.notify_all();
}


std::vector<std::vector<uint8>>
FrameCollector::WaitFor(size_t count, bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(fLock);
	// Checks the count before sleeping, so earlier arrivals are not missed.
	fArrived.wait_for(lock, std::chrono::microseconds(timeout),
		[&] { return fFrames.size() >= count; });
	return fFrames;
}
