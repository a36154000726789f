#ifndef RAYDRIFT_CLI_CAPTURE_LOOPER_H
#define RAYDRIFT_CLI_CAPTURE_LOOPER_H

#include <Looper.h>

#include <atomic>

class CaptureOutput;
class FrameFilter;

// Takes the device reader's packet messages as the window does: each
// becomes a BPacket with the capture time the reader gave, which goes to
// the capture's output and is let go, so memory stays flat however long the
// capture runs. With a filter, only the frames it matches are kept. Tells the waiting command through a descriptor when the
// count is reached, when the output failed, and when everything posted
// before a drain request was handled. Anyone else using the output takes
// the looper's lock.
class CaptureLooper : public BLooper {
public:
	enum {
		kDrain = 'drai'
	};

	// The bytes written to the wake descriptor.
	static const char kCountReached = 'c';
	static const char kOutputFailed = 'f';
	static const char kDrained = 'd';

	// limit 0: no count; it counts the frames kept. filter NULL: every
	// frame is kept.
	CaptureLooper(uint64 limit, const FrameFilter* filter,
		CaptureOutput* output, int wakeDescriptor);

	virtual void MessageReceived(BMessage* message);

	// Frames written so far, frames the filter did not match, frames lost
	// for want of memory, and frames that came after the output failed;
	// read from any thread.
	uint64 CountCaptured() const;
	uint64 CountUnmatched() const;
	uint64 CountLost() const;
	uint64 CountUnwritten() const;

private:
	void Wake(char reason);

	CaptureOutput* const fOutput;
	const FrameFilter* const fFilter;
	const uint64 fLimit;
	const int fWakeDescriptor;
	bool fOutputFailed;
	std::atomic<uint64> fCaptured;
	std::atomic<uint64> fUnmatched;
	std::atomic<uint64> fLost;
	std::atomic<uint64> fUnwritten;
};

#endif
