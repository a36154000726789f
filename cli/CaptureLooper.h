#ifndef RAYDRIFT_CLI_CAPTURE_LOOPER_H
#define RAYDRIFT_CLI_CAPTURE_LOOPER_H

#include <Looper.h>

#include <atomic>

class Capture;

// Takes the device reader's packet messages as the window does: each
// becomes a BPacket with the capture time the reader gave, and goes to
// the capture. Tells the waiting command through a descriptor when the
// count is reached and when everything posted before a drain request was
// handled.
class CaptureLooper : public BLooper {
public:
	enum {
		kDrain = 'drai'
	};

	// The bytes written to the wake descriptor.
	static const char kCountReached = 'c';
	static const char kDrained = 'd';

	// limit 0: no count.
	CaptureLooper(uint64 limit, int wakeDescriptor);

	// Before Run().
	void SetCapture(Capture* capture);

	virtual void MessageReceived(BMessage* message);

	// Frames kept so far, and frames lost for want of memory; read from
	// any thread.
	uint64 CountCaptured() const;
	uint64 CountLost() const;

private:
	void Wake(char reason);

	Capture* fCapture;
	const uint64 fLimit;
	const int fWakeDescriptor;
	std::atomic<uint64> fCaptured;
	std::atomic<uint64> fLost;
};

#endif
