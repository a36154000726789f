#include "SimulatedRadio.h"

#include "RadioScene.h"

#include <OS.h>
#include <WirelessDrivers.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

namespace {

const uint32 kSeeds[] = {0x2501, 0x2502};
const int kEntryCount = 2;

typedef std::chrono::steady_clock Clock;


// One open reader. Reads may come from several threads; the lock orders
// them and guards the scene and the time of the frame last delivered.
class Reader : public DeviceHandle {
public:
	Reader(uint32 seed, double speed) :
		fScene(seed),
		fStart(Clock::now()),
		fOpenTime(real_time_clock_usecs()),
		fSpeed(speed),
		fClosed(false),
		fDelivered(false),
		fFrameTime(0)
	{
	}

	ssize_t Read(void* buffer, size_t size) override;
	status_t Control(uint32 op, void* data) override;
	status_t Close() override;

private:
	std::mutex fLock;
	std::condition_variable fCondition;
	RadioScene fScene;
	const Clock::time_point fStart;
	const bigtime_t fOpenTime;
	const double fSpeed;
	bool fClosed;
	bool fDelivered;
	bigtime_t fFrameTime;
};


ssize_t
Reader::Read(void* buffer, size_t size)
{
	std::unique_lock<std::mutex> lock(fLock);
	while (true) {
		if (fClosed)
			return B_FILE_ERROR;
		if (size == 0)
			return 0;

		const RadioScene::Frame& frame = fScene.Peek();
		Clock::time_point due = fStart
			+ std::chrono::duration_cast<Clock::duration>(
				std::chrono::duration<double, std::micro>(
					frame.fTime / fSpeed));
		if (Clock::now() < due) {
			// Close() notifies under the lock, so no wake-up is missed.
			fCondition.wait_until(lock, due);
			continue;
		}

		size_t count = frame.fData.size() < size ? frame.fData.size() : size;
		memcpy(buffer, frame.fData.data(), count);
		// Scene time, unscaled: a radio sped up or slowed down for tests
		// keeps the scene's spacing, and a reader that is late still gets
		// the time the frame was on the air.
		fFrameTime = fOpenTime + frame.fTime;
		fDelivered = true;
		fScene.Pop();
		return static_cast<ssize_t>(count);
	}
}


status_t
Reader::Control(uint32 op, void* data)
{
	if (op != B_CAPTURE_READY_REQUEST && op != B_FRAME_TIME_REQUEST
		&& op != B_DROPPED_FRAMES_REQUEST)
		return B_DEV_INVALID_IOCTL;
	if (data == nullptr)
		return B_BAD_ADDRESS;
	if (op == B_CAPTURE_READY_REQUEST) {
		*static_cast<int32*>(data) = 1;
		return B_OK;
	}
	// Every frame waits in the scene until it is read: none is ever lost.
	if (op == B_DROPPED_FRAMES_REQUEST) {
		*static_cast<uint64*>(data) = 0;
		return B_OK;
	}

	// A read waiting for its frame lets the lock go, so this never waits
	// for the next frame.
	std::lock_guard<std::mutex> lock(fLock);
	if (!fDelivered)
		return B_NOT_ALLOWED;
	*static_cast<bigtime_t*>(data) = fFrameTime;
	return B_OK;
}


status_t
Reader::Close()
{
	std::lock_guard<std::mutex> lock(fLock);
	fClosed = true;
	fCondition.notify_all();
	return B_OK;
}

}


SimulatedRadio::SimulatedRadio(double speed) :
	fSpeed(speed > 0 ? speed : 1.0)
{
}


SimulatedRadio::~SimulatedRadio()
{
}


const char*
SimulatedRadio::Name() const
{
	return B_SIMULATED_RADIO_DRIVER_NAME;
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
SimulatedRadio::Open(const char* device, std::unique_ptr<DeviceHandle>* handle)
{
	if (device == nullptr || handle == nullptr)
		return B_BAD_VALUE;
	int entry = -1;
	for (int i = 0; i < kEntryCount; i++) {
		if (std::to_string(i) == device)
			entry = i;
	}
	if (entry < 0)
		return B_ENTRY_NOT_FOUND;

	handle->reset(new (std::nothrow) Reader(kSeeds[entry], fSpeed));
	return *handle ? B_OK : B_NO_MEMORY;
}
