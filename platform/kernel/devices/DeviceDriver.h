#ifndef _DEVICE_DRIVER_H
#define _DEVICE_DRIVER_H

#include <DeviceHandle.h>

#include <memory>
#include <string>
#include <vector>

// A wireless driver as the device manager sees it: a directory under
// /dev/net named Name(), with one entry per published device. Each open()
// of a device is one Open, which hands back the handle that serves that
// descriptor.
//
// PublishDevices is asked again whenever /dev/net is listed or a device is
// opened, so a driver may publish devices that come and go.
class DeviceDriver {
public:
	virtual ~DeviceDriver();

	virtual const char* Name() const = 0;
	virtual std::vector<std::string> PublishDevices() = 0;

	// B_OK with *handle set, or why the device cannot be opened.
	virtual status_t Open(const char* device,
		std::unique_ptr<DeviceHandle>* handle)
		= 0;
};

#endif
