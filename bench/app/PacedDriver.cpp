#include "bench/app/PacedDriver.h"

#include <OS.h>

#include <cstring>
#include <new>
#include <thread>

struct PacedDriver::Cookie {
	std::mutex lock;
	std::condition_variable changed;
	bool closed = false;
	bigtime_t start = 0;
	int64 next = 0;
};


PacedDriver::PacedDriver(const char* name, double framesPerSecond,
	int64 frames)
	:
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
	fTemplates = { beacon, ack, data, ack };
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
	return { "0" };
}


status_t
PacedDriver::Open(const char* device, void** cookie)
{
	if (strcmp(device, "0") != 0)
		return B_ENTRY_NOT_FOUND;
	Cookie* state = new(std::nothrow) Cookie;
	if (state == NULL)
		return B_NO_MEMORY;
	*cookie = state;
	return B_OK;
}


ssize_t
PacedDriver::Read(void* cookie, void* buffer, size_t size)
{
	Cookie* state = static_cast<Cookie*>(cookie);
	if (state->next >= fFrames) {
		std::unique_lock<std::mutex> lock(state->lock);
		state->changed.wait(lock, [state] { return state->closed; });
		return B_FILE_ERROR;
	}
	{
		std::lock_guard<std::mutex> lock(state->lock);
		if (state->closed)
			return B_FILE_ERROR;
	}
	if (state->start == 0)
		state->start = system_time();
	bigtime_t due = state->start
		+ static_cast<bigtime_t>(state->next * fInterval);
	// Short waits spin: a sleep overshoots a 5 µs interval many times over.
	while (system_time() < due) {
		if (due - system_time() > 200)
			std::this_thread::sleep_for(std::chrono::microseconds(100));
	}
	const std::vector<uint8>& frame
		= fTemplates[state->next % fTemplates.size()];
	size_t length = frame.size() < size ? frame.size() : size;
	memcpy(buffer, frame.data(), length);
	state->next++;
	fDelivered++;
	return length;
}


status_t
PacedDriver::Control(void* /*cookie*/, uint32 op, void* data)
{
	if (op != 10006)
		return B_DEV_INVALID_IOCTL;
	*static_cast<int32*>(data) = 1;
	return B_OK;
}


status_t
PacedDriver::Close(void* cookie)
{
	Cookie* state = static_cast<Cookie*>(cookie);
	std::lock_guard<std::mutex> lock(state->lock);
	state->closed = true;
	state->changed.notify_all();
	return B_OK;
}


void
PacedDriver::Free(void* cookie)
{
	delete static_cast<Cookie*>(cookie);
}
