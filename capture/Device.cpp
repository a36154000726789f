#include "capture/Device.h"

#include "capture/Capture.h"
#include "capture/CaptureMessages.h"

#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <String.h>
#include <TypeConstants.h>
#include <WirelessDrivers.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const size_t kReadSize = 2048;
const size_t kPathSize = 256;

}


Device::Device(Capture* capture) :
	BThread(true),
	fCapture(capture),
	fDescriptor(-1),
	fReading(false)
{
}


Device::~Device()
{
	Close();
}


bool
Device::Open()
{
	BString* name = fCapture->GetDevice(fCapture->fDeviceIndex);
	if (name == nullptr)
		return false;

	char path[kPathSize];
	int length = snprintf(path, sizeof(path), "/dev/net/%s", name->String());
	if (length < 0 || static_cast<size_t>(length) >= sizeof(path))
		return false;

	fDescriptor = open(path, O_RDONLY);
	if (fDescriptor < 0)
		return false;

	// Preset to another value, so a driver failing the request without
	// writing the integer is never taken to have agreed.
	int32 ready = 0;
	ioctl(fDescriptor, B_CAPTURE_READY_REQUEST, &ready);
	if (ready != 1)
		return false;

	fReading = true;
	Resume();
	return true;
}


int32
Device::Go()
{
	const int descriptor = fDescriptor;
	BLooper* const looper = fCapture->fLooper;
	uint8 buffer[kReadSize];
	while (true) {
		ssize_t count = read(descriptor, buffer, sizeof(buffer));
		if (count < 0)
			break;
		if (count == 0)
			continue;

		// Asked at once, so the time is the frame's and not the window's
		// when it gets to the message. A driver that cannot tell, and one
		// closed between the read and the request, leave the clock.
		bigtime_t time;
		if (ioctl(descriptor, B_FRAME_TIME_REQUEST, &time) != 0)
			time = real_time_clock_usecs();

		// A frame whose message cannot be made is lost, and counted with
		// those the queue refuses.
		BMessage* message = new BMessage(CAPTURE_PACKET);
		if (message == NULL
			|| message->AddData("packet", B_RAW_TYPE, buffer, count) != B_OK
			|| message->AddInt64("time", time) != B_OK) {
			delete message;
			looper->RecordDroppedMessage();
			continue;
		}
		looper->PostMessage(message);
	}
	return 0;
}


bool
Device::GetDroppedFrames(uint64* count)
{
	if (fDescriptor < 0 || count == nullptr)
		return false;
	uint64 dropped = 0;
	if (ioctl(fDescriptor, B_DROPPED_FRAMES_REQUEST, &dropped) != 0)
		return false;
	*count = dropped;
	return true;
}


void
Device::Close()
{
	if (fDescriptor < 0)
		return;

	close(fDescriptor);
	// The reader may still be returning from its last read. Wait for it
	// while this object is still a Device: before the field changes under
	// it, and before the base destructor rewrites the object it runs on.
	if (fReading) {
		status_t exitValue;
		wait_for_thread(fThread, &exitValue);
		fReading = false;
	}
	fDescriptor = -1;
}
