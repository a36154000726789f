#ifndef RAYDRIFT_BENCH_PACED_DRIVER_H
#define RAYDRIFT_BENCH_PACED_DRIVER_H

#include <DeviceDriver.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

// One device "0" that delivers a fixed number of frames at a steady rate,
// each whole and on time (catching up when behind), then blocks until the
// descriptor is closed.
class PacedDriver : public DeviceDriver {
public:
	PacedDriver(const char* name, double framesPerSecond, int64 frames);
	virtual ~PacedDriver();

	virtual const char* Name() const;
	virtual std::vector<std::string> PublishDevices();
	virtual status_t Open(const char* device, void** cookie);
	virtual ssize_t Read(void* cookie, void* buffer, size_t size);
	virtual status_t Control(void* cookie, uint32 op, void* data);
	virtual status_t Close(void* cookie);
	virtual void Free(void* cookie);

	int64 CountDelivered() const { return fDelivered; }
	bool Finished() const { return fDelivered >= fFrames; }

private:
	struct Cookie;

	const char* fName;
	double fInterval;
	int64 fFrames;
	std::vector<std::vector<uint8>> fTemplates;
	std::atomic<int64> fDelivered;
};

#endif
