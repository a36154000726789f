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
	// Delivers the given frames in turn instead of the three built in.
	PacedDriver(const char* name, double framesPerSecond, int64 frames,
		std::vector<std::vector<uint8>> templates);
	virtual ~PacedDriver();

	const char* Name() const override;
	std::vector<std::string> PublishDevices() override;
	status_t Open(const char* device,
		std::unique_ptr<DeviceHandle>* handle) override;

	int64 CountDelivered() const
	{
		return fDelivered;
	}
	bool Finished() const
	{
		return fDelivered >= fFrames;
	}

private:
	class Handle;

	const char* fName;
	double fInterval;
	int64 fFrames;
	std::vector<std::vector<uint8>> fTemplates;
	std::atomic<int64> fDelivered;
};

#endif
