#ifndef _SCRIPTED_DRIVER_H
#define _SCRIPTED_DRIVER_H

#include <DeviceDriver.h>
#include <DeviceScript.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A driver for tests: each of its devices follows a DeviceScript, every
// open of a device from the beginning. It counts what is asked of it.
class ScriptedDriver : public DeviceDriver {
public:
	static const uint32 kReadyRequest = 10006;

	ScriptedDriver(const char* name);
	virtual ~ScriptedDriver();

	// Devices may be added while the driver is published; they show up the
	// next time /dev/net is listed.
	ScriptedDriver& AddDevice(const char* name,
		const DeviceScript& script = DeviceScript());

	virtual const char* Name() const;
	virtual std::vector<std::string> PublishDevices();

	virtual status_t Open(const char* device, void** cookie);
	virtual ssize_t Read(void* cookie, void* buffer, size_t size);
	virtual status_t Control(void* cookie, uint32 op, void* data);
	virtual status_t Close(void* cookie);
	virtual void Free(void* cookie);

	int32 CountOpens() const;
	int32 CountControls() const;
	int32 CountCloses() const;
	int32 CountFrees() const;
	int64 CountReads() const;
	int64 CountFramesDelivered() const;
	int32 CountBlockedReads() const;

	// Waits until at least count reads are blocked at the end of their
	// script; false when that did not happen within timeout.
	bool WaitForBlockedReads(int32 count, bigtime_t timeout) const;

private:
	struct Cookie;

	std::string fName;
	mutable std::mutex fLock;
	std::vector<std::pair<std::string, DeviceScript>> fDevices;

	std::atomic<int32> fOpens;
	std::atomic<int32> fControls;
	std::atomic<int32> fCloses;
	std::atomic<int32> fFrees;
	std::atomic<int64> fReads;
	std::atomic<int64> fFrames;
	std::atomic<int32> fBlockedReads;
};

#endif
