#ifndef _SCRIPTED_DRIVER_H
#define _SCRIPTED_DRIVER_H

#include <DeviceDriver.h>
#include <DeviceScript.h>
#include <WirelessDrivers.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A driver for tests: each of its devices follows a DeviceScript, every
// open of a device from the beginning. It counts what is asked of it; a
// free is a handle deleted.
class ScriptedDriver : public DeviceDriver {
public:
	static const uint32 kReadyRequest = B_CAPTURE_READY_REQUEST;

	ScriptedDriver(const char* name);
	~ScriptedDriver() override;

	// Devices may be added while the driver is published; they show up the
	// next time /dev/net is listed.
	ScriptedDriver& AddDevice(const char* name,
		const DeviceScript& script = DeviceScript());

	const char* Name() const override;
	std::vector<std::string> PublishDevices() override;
	// The handle counts into this driver: it must not outlive it.
	status_t Open(const char* device,
		std::unique_ptr<DeviceHandle>* handle) override;

	int32 CountOpens() const;
	int32 CountControls() const;
	int32 CountCloses() const;
	int32 CountFrees() const;
	int64 CountReads() const;
	int64 CountFramesDelivered() const;
	int32 CountBlockedReads() const;

	// Waits until at least count reads are blocked at the end of their
	// script; false when that did not happen within timeout. A read counts
	// once it waits, so a Close after this call finds it blocked.
	bool WaitForBlockedReads(int32 count, bigtime_t timeout) const;

private:
	class Handle;

	void ReaderBlocked(int32 change);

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
	mutable std::mutex fBlockedLock;
	mutable std::condition_variable fBlockedChanged;
};

#endif
