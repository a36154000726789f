/*
 * Simulates a capture device that hands out template frames in rotation, each no earlier than its
 * due time. Open makes a Handle with its own clock and frame counter, while fDelivered is shared
 * and adds up the frames of all handles. A handle keeps a plain pointer to the driver, which must
 * outlive it. After its last frame, Read blocks until Close wakes it.
 */
#include "bench/app/PacedDriver.h"

#include <OS.h>
#include <WirelessDrivers.h>

#include <cstring>
#include <new>
#include <thread>
#include <utility>

// One open of the device: its own pace, and a flag Close raises.
class PacedDriver::Handle : public DeviceHandle {
public:
	Handle(PacedDriver* driver) :
		fDriver(driver)
	{
	}

	ssize_t Read(void* buffer, size_t size) override;
	status_t Control(uint32 op, void* data) override;
	status_t Close() override;

private:
	PacedDriver* fDriver;
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fClosed = false;
	bigtime_t fStart = 0;
	int64 fNext = 0;
};


// Only the name's pointer is kept, so the string must live as long as the driver. The interval is
// in microseconds: 200000 frames per second give 5.
PacedDriver::PacedDriver(const char* name, double framesPerSecond,
	int64 frames) :
	fName(name),
	fInterval(1000000.0 / framesPerSecond),
	fFrames(frames),
	fDelivered(0)
{
	// A beacon, an ACK and a small data frame, as a busy channel carries.
	std::vector<uint8> beacon(120, 0x11);
	beacon[0] = 0x80;
	memset(&beacon[4], 0xff, 6);
	std::vector<uint8> ack(10, 0x22);
	ack[0] = 0xd4;
	std::vector<uint8> data(200, 0x33);
	data[0] = 0x08;
	data[1] = 0x01;
	// The ACK is listed twice, so it makes up half the frames: frame 5 takes template 5 % 4 = 1.
	fTemplates = {beacon, ack, data, ack};
}


// Needs at least one template, since Read takes the frame number modulo their count.
PacedDriver::PacedDriver(const char* name, double framesPerSecond, int64 frames,
	std::vector<std::vector<uint8>> templates) :
	fName(name),
	fInterval(1000000.0 / framesPerSecond),
	fFrames(frames),
	fTemplates(std::move(templates)),
	fDelivered(0)
{
}


PacedDriver::~PacedDriver()
{
}


const char*
PacedDriver::Name() const
{
	return fName;
}


std::vector<std::string>
PacedDriver::PublishDevices()
{
	return {"0"};
}


status_t
PacedDriver::Open(const char* device, std::unique_ptr<DeviceHandle>* handle)
{
	if (strcmp(device, "0") != 0)
		return B_ENTRY_NOT_FOUND;
	handle->reset(new (std::nothrow) Handle(this));
	return *handle ? B_OK : B_NO_MEMORY;
}


ssize_t
PacedDriver::Handle::Read(void* buffer, size_t size)
{
	if (fNext >= fDriver->fFrames) {
		std::unique_lock<std::mutex> lock(fLock);
		fChanged.wait(lock, [this] { return fClosed; });
		return B_FILE_ERROR;
	}
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fClosed)
			return B_FILE_ERROR;
	}
	if (fStart == 0)
		fStart = system_time();
	// Due times count from the first Read, not from the previous frame, so delays do not add up:
	// at 5 µs, frame 1000 is due 5000 µs after the start.
	bigtime_t due = fStart + static_cast<bigtime_t>(fNext * fDriver->fInterval);
	// Short waits spin: a sleep overshoots a 5 µs interval many times over.
	while (system_time() < due) {
		if (due - system_time() > 200)
			std::this_thread::sleep_for(std::chrono::microseconds(100));
	}
	const std::vector<uint8>& frame
		= fDriver->fTemplates[fNext % fDriver->fTemplates.size()];
	size_t length = frame.size() < size ? frame.size() : size;
	memcpy(buffer, frame.data(), length);
	fNext++;
	fDriver->fDelivered++;
	return length;
}


status_t
PacedDriver::Handle::Control(uint32 op, void* data)
{
	if (op != B_CAPTURE_READY_REQUEST)
		return B_DEV_INVALID_IOCTL;
	*static_cast<int32*>(data) = 1;
	return B_OK;
}


status_t
PacedDriver::Handle::Close()
{
	std::lock_guard<std::mutex> lock(fLock);
	// Set under the lock, so a Read about to wait cannot miss both the flag and the wake-up.
	fClosed = true;
	fChanged.notify_all();
	return B_OK;
}
