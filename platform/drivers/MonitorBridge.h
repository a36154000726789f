#ifndef _MONITOR_BRIDGE_H
#define _MONITOR_BRIDGE_H

#include <DeviceDriver.h>

#include <string>

// wm3b2200bg, the bridge to Linux monitor-mode interfaces: one entry per
// network interface of link type 801 (802.11) or 803 (radiotap), read through
// an AF_PACKET raw socket. Each read delivers one bare MAC frame: radiotap
// headers and flagged FCSs are stripped, frames the interface sent are
// skipped, and a frame with a broken radiotap header is dropped. A read with
// a buffer smaller than the frame gets it truncated to the buffer.
class MonitorBridge : public DeviceDriver {
public:
	// netRoot is where the interfaces are listed, each a folder with a
	// "type" file; tests point it elsewhere.
	explicit MonitorBridge(const char* netRoot = "/sys/class/net");
	virtual ~MonitorBridge();

	virtual const char* Name() const;
	virtual std::vector<std::string> PublishDevices();

	// Fails with B_PERMISSION_DENIED without CAP_NET_RAW.
	virtual status_t Open(const char* device, void** cookie);
	virtual ssize_t Read(void* cookie, void* buffer, size_t size);
	// Request 10006 answers 1 only while the interface is up.
	virtual status_t Control(void* cookie, uint32 op, void* data);
	virtual status_t Close(void* cookie);
	virtual void Free(void* cookie);

private:
	int LinkType(const char* interface) const;
	// Waits for frames and takes a batch of them from the socket.
	status_t Receive(void* cookie);
	// One frame of the batch as the caller gets it; 0 when it is skipped.
	ssize_t Deliver(void* cookie, unsigned int index, void* buffer,
		size_t size);

	std::string fNetRoot;
};

#endif
