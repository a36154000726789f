#ifndef _DEVICE_DRIVER_H
#define _DEVICE_DRIVER_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// A wireless driver as the device manager sees it: a directory under
// /dev/net named Name(), with one entry per published device.
//
// The device manager calls Open once per open(), Read from any number of
// threads, Control for ioctl(), Close when the descriptor is closed (Close
// must make a Read in progress return an error promptly, and every later
// Read fail), and Free once no Read is in progress any more.
//
// PublishDevices is asked again whenever /dev/net is listed or a device is
// opened, so a driver may publish devices that come and go. Errors are
// status_t codes; a negated errno value (-EIO ...) is passed on as that errno
// (B_ERROR, which is -1, is not: it becomes EIO).
class DeviceDriver {
public:
	virtual ~DeviceDriver();

	virtual const char* Name() const = 0;
	virtual std::vector<std::string> PublishDevices() = 0;

	virtual status_t Open(const char* device, void** cookie) = 0;
	// Returns the size of one whole frame (at most size bytes), 0 when there
	// was nothing to deliver, or a negative status.
	virtual ssize_t Read(void* cookie, void* buffer, size_t size) = 0;
	virtual status_t Control(void* cookie, uint32 op, void* data) = 0;
	virtual status_t Close(void* cookie) = 0;
	virtual void Free(void* cookie) = 0;
};

#endif
