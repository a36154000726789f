#include "SimulatedRadio.h"

#include "RadioScene.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

namespace {

const uint32 kCaptureReadyRequest = 10006;
const uint32 kSeeds[] = {0x2501, 0x2502};
const int kEntryCount = 2;

typedef std::chrono::steady_clock Clock;

// One open reader. Reads may come from several threads; the lock orders
// them and guards the scene.
struct Reader {
	Reader(uint32 seed)
		:
		fScene(seed),
		fStart(Clock::now()),
		fClosed(false)
	{
	}

	std::mutex				fLock;
	std::condition_variable	fCondition;
	RadioScene				fScene;
	Clock::time_point		fStart;
	bool					fClosed;
};

}


SimulatedRadio::SimulatedRadio(double speed)
	:
	fSpeed(speed > 0 ? speed : 1.0)
{
}


SimulatedRadio::~SimulatedRadio()
{
}


const char*
SimulatedRadio::Name() const
{
	return "rt25xx";
}


std::vector<std::string>
SimulatedRadio::PublishDevices()
{
	std::vector<std::string> entries;
	for (int i = 0; i < kEntryCount; i++)
		entries.push_back(std::to_string(i));
	return entries;
}


uint32
SimulatedRadio::SeedOf(int entry)
{
	if (entry < 0 || entry >= kEntryCount)
		return 0;
	return kSeeds[entry];
}


status_t
SimulatedRadio::Open(const char* device, void** cookie)
{
	if (device == nullptr || cookie == nullptr)
		return B_BAD_VALUE;
	int entry = -1;
	for (int i = 0; i < kEntryCount; i++) {
		if (std::to_string(i) == device)
			entry = i;
	}
	if (entry < 0)
		return B_ENTRY_NOT_FOUND;

	Reader* reader = new(std::nothrow) Reader(kSeeds[entry]);
	if (reader == nullptr)
		return B_NO_MEMORY;
	*cookie = reader;
	return B_OK;
}


ssize_t
SimulatedRadio::Read(void* cookie, void* buffer, size_t size)
{
	Reader* reader = static_cast<Reader*>(cookie);
	std::unique_lock<std::mutex> lock(reader->fLock);
	while (true) {
		if (reader->fClosed)
			return B_FILE_ERROR;
		if (size == 0)
			return 0;

		const RadioScene::Frame& frame = reader->fScene.Peek();
		Clock::time_point due = reader->fStart
			+ std::chrono::duration_cast<Clock::duration>(
				std::chrono::duration<double, std::micro>(frame.fTime / fSpeed));
		if (Clock::now() < due) {
			// Close() notifies under the lock, so no wake-up is missed.
			reader->fCondition.wait_until(lock, due);
			continue;
		}

		size_t count = frame.fData.size() < size ? frame.fData.size() : size;
		memcpy(buffer, frame.fData.data(), count);
		reader->fScene.Pop();
		return static_cast<ssize_t>(count);
	}
}


status_t
SimulatedRadio::Control(void* cookie, uint32 op, void* data)
{
	(void)cookie;
	if (op != kCaptureReadyRequest)
		return B_DEV_INVALID_IOCTL;
	if (data == nullptr)
		return B_BAD_ADDRESS;
	*static_cast<int32*>(data) = 1;
	return B_OK;
}


status_t
SimulatedRadio::Close(void* cookie)
{
	Reader* reader = static_cast<Reader*>(cookie);
	std::lock_guard<std::mutex> lock(reader->fLock);
	reader->fClosed = true;
	reader->fCondition.notify_all();
	return B_OK;
}


void
SimulatedRadio::Free(void* cookie)
{
	delete static_cast<Reader*>(cookie);
}
