/*
 * Records the packet messages delivered to a looper so a test can inspect them from another
 * thread. MessageReceived() runs in the looper's thread and files each CAPTURE_PACKET message
 * either as a packet with its time or as malformed. The accessors return copies or counts taken
 * under the same mutex, so they don't need the looper's own lock. A test waits with
 * WaitForPackets() or Drain() before it reads, and ends with QuitAndDelete().
 */
#include "tests/capture/device/PacketLooper.h"

#include "capture/CaptureMessages.h"

#include <LooperTesting.h>
#include <Message.h>
#include <TypeConstants.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

namespace {

const bigtime_t kDrainTimeout = 30000000;
const size_t kMaxPacketSize = 2048;

}


PacketLooper::PacketLooper() :
	BLooper("packet looper"),
	fMalformed(0)
{
}


void
PacketLooper::MessageReceived(BMessage* message)
{
	if (message->what != CAPTURE_PACKET) {
		BLooper::MessageReceived(message);
		return;
	}

	type_code type = 0;
	int32 count = 0;
	const void* data = nullptr;
	ssize_t size = 0;
	type_code timeType = 0;
	int32 timeCount = 0;
	bigtime_t time = 0;
	// The order matters: GetInfo() proves a single item of the right type before FindData()
	// fetches it, and size is tested only once it is set.
	bool wellFormed = message->CountNames(B_ANY_TYPE) == 2
		&& message->GetInfo("packet", &type, &count) == B_OK
		&& type == B_RAW_TYPE && count == 1
		&& message->FindData("packet", B_RAW_TYPE, &data, &size) == B_OK
		&& size >= 1 && static_cast<size_t>(size) <= kMaxPacketSize
		&& message->GetInfo("time", &timeType, &timeCount) == B_OK
		&& timeType == B_INT64_TYPE && timeCount == 1
		&& message->FindInt64("time", &time) == B_OK;

	std::lock_guard<std::mutex> guard(fLock);
	if (!wellFormed) {
		fMalformed++;
		return;
	}
	const uint8* bytes = static_cast<const uint8*>(data);
	// Copies the bytes, since data points into the message. Both vectors grow under one lock, so
	// packet i belongs to time i.
	fPackets.emplace_back(bytes, bytes + size);
	fTimes.push_back(time);
}


std::vector<std::vector<uint8>>
PacketLooper::Packets() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fPackets;
}


std::vector<bigtime_t>
PacketLooper::Times() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fTimes;
}


size_t
PacketLooper::CountPackets() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fPackets.size();
}


int32
PacketLooper::CountMalformed() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fMalformed;
}


bool
PacketLooper::WaitForPackets(size_t count, bigtime_t timeout)
{
	return WaitTesting::WaitUntil([&] { return CountPackets() >= count; },
		timeout);
}


void
PacketLooper::Drain()
{
	EXPECT_EQ(B_OK, LooperTesting::WaitForLooper(this, kDrainTimeout));
}


void
PacketLooper::QuitAndDelete()
{
	if (Lock())
		Quit();
}
