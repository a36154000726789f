#ifndef _DEVICE_HANDLE_H
#define _DEVICE_HANDLE_H

#include <SupportDefs.h>

// One open of a device: what its driver keeps for that descriptor. Made by
// DeviceDriver::Open; the device manager deletes it once the descriptor is
// closed and no Read is in it any more, and keeps the driver alive until
// then.
//
// Read may be called from any number of threads at once, Control for
// ioctl(), Close once when the descriptor is closed: Close must make a Read
// in progress return an error promptly, and every later Read fail. Errors
// are status_t codes; a negated errno value (-EIO ...) is passed on as that
// errno (B_ERROR, which is -1, is not: it becomes EIO).
class DeviceHandle {
public:
	virtual ~DeviceHandle();

	// The size of one whole frame (at most size bytes), 0 when there was
	// nothing to deliver, or a negative status.
	virtual ssize_t Read(void* buffer, size_t size) = 0;
	virtual status_t Control(uint32 op, void* data) = 0;
	virtual status_t Close() = 0;
};

#endif
