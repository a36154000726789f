#ifndef RAYDRIFT_FRAME_COLLECTOR_H
#define RAYDRIFT_FRAME_COLLECTOR_H

#include <Looper.h>

#include <condition_variable>
#include <mutex>
#include <vector>

// A looper standing in for the main window: keeps the bytes of every packet
// message it receives, in order.
class FrameCollector : public BLooper {
public:
	FrameCollector();

	void MessageReceived(BMessage* message) override;

	// Waits until count frames arrived or the timeout (in microseconds)
	// passed; returns the frames received so far.
	std::vector<std::vector<uint8>> WaitFor(size_t count, bigtime_t timeout);

private:
	std::mutex fLock;
	std::condition_variable fArrived;
	std::vector<std::vector<uint8>> fFrames;
};

#endif
