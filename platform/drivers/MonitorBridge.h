#ifndef _MONITOR_BRIDGE_H
#define _MONITOR_BRIDGE_H

#include <DeviceDriver.h>

#include <string>

// wm3b2200bg, the bridge to Linux monitor-mode interfaces: one entry per
// network interface of link type 801 (802.11) or 803 (radiotap), read through
// an AF_PACKET raw socket. Each read delivers one bare MAC frame: radiotap
// headers and flagged FCSs are stripped, frames the interface sent are
// skipped, and a frame with a broken radiotap header is dropped. A read with
// a buffer smaller than the frame gets it truncated to the buffer. Request
// 10007 gives the time the kernel received the frame last read.
class MonitorBridge : public DeviceDriver {
public:
	// netRoot is where the interfaces are listed, each a folder with a
	// "type" file; tests point it elsewhere.
	explicit MonitorBridge(const char* netRoot = "/sys/class/net");
	~MonitorBridge() override;

	const char* Name() const override;
	std::vector<std::string> PublishDevices() override;
	// Fails with B_PERMISSION_DENIED without CAP_NET_RAW. The device's
	// request 10006 answers 1 only while the interface is up; its request
	// 10008 answers the frames the kernel dropped since the open because
	// the socket's buffer was full.
	status_t Open(const char* device,
		std::unique_ptr<DeviceHandle>* handle) override;

private:
	int LinkType(const char* interface) const;

	std::string fNetRoot;
};

#endif
