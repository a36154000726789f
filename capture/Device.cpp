#include "capture/Device.h"

#include "capture/Capture.h"
#include "capture/CaptureMessages.h"

#include <Looper.h>
#include <Message.h>
#include <String.h>
#include <TypeConstants.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const unsigned long kCaptureReadyRequest = 10006;
const size_t kReadSize = 2048;
const size_t kPathSize = 256;

}


Device::Device(Capture* capture)
	:
	BThread(true),
	fCapture(capture),
	fDescriptor(-1)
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
	ioctl(fDescriptor, kCaptureReadyRequest, &ready);
	if (ready != 1)
		return false;

	Resume();
	return true;
}


int32
Device::Go()
{
	// Taken once: the destructor closes the descriptor and ends this
	// object's Device part while the last read may still be returning, so
	// the loop must not touch the members after it started.
	const int descriptor = fDescriptor;
	BLooper* const looper = fCapture->fLooper;
	uint8 buffer[kReadSize];
	while (true) {
		ssize_t count = read(descriptor, buffer, sizeof(buffer));
		if (count < 0)
			break;
		if (count == 0)
			continue;

		BMessage* message = new BMessage(CAPTURE_PACKET);
		message->AddData("packet", B_RAW_TYPE, buffer, count);
		looper->PostMessage(message);
	}
	return 0;
}


void
Device::Close()
{
	if (fDescriptor >= 0) {
		close(fDescriptor);
		fDescriptor = -1;
	}
}
