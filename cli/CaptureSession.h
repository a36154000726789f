#ifndef RAYDRIFT_CLI_CAPTURE_SESSION_H
#define RAYDRIFT_CLI_CAPTURE_SESSION_H

#include <OS.h>

class Capture;
class CaptureLooper;
class CaptureOutput;
class Device;
class FrameFilter;

// The threads of one live capture, as the window runs them: a Capture for
// the device list and the chosen index, its looper, the Device that posts
// to it, and a watcher that notices when the device's reads fail. Whatever
// ends the capture, End stops them in the one safe order: the reader first
// (no more posts), then the looper once it took every queued message.
class CaptureSession {
public:
	// Written to the wake descriptor beside CaptureLooper's reasons.
	static const char kReaderEnded = 'e';

	struct Totals {
		uint64 fCaptured;
		// Left out by the filter.
		uint64 fUnmatched;
		// For want of memory, and after the output failed.
		uint64 fLost;
		uint64 fUnwritten;
		// Refused by the looper's full queue.
		int64 fRefused;
		// Lost below the reader, by the driver's count (request 10008).
		bool fDroppedKnown;
		uint64 fDropped;
	};

	// limit 0: no count of the frames kept; filter NULL: every frame is
	// kept. The filter outlives the session.
	CaptureSession(uint64 limit, const FrameFilter* filter,
		CaptureOutput* output);
	~CaptureSession();

	// False with errno set when the session's pipe cannot be made.
	bool InitCheck() const;
	// The devices as the window's start dialog lists them; NULL past the
	// end.
	const char* DeviceAt(int32 index) const;

	// Opens the device and starts reading; false when the device refused.
	bool Start(int32 index);
	// Readable when the count is reached, the output failed or the reader
	// ended; ReadWake then says which.
	int WakeDescriptor() const;
	char ReadWake();
	uint64 CountCaptured() const;
	// Lets the output do what is due while the looper does not hold it;
	// next is when it will have something to do again.
	bool Tick(bigtime_t now, bigtime_t* next);

	// Stops the reader and the looper; the output is then the caller's.
	Totals End();

private:
	CaptureSession(const CaptureSession&) = delete;
	CaptureSession& operator=(const CaptureSession&) = delete;

	static int32 WatchReader(void* data);

	CaptureOutput* const fOutput;
	int fWake[2];
	CaptureLooper* fLooper;
	bool fLooperRunning;
	Capture* fCapture;
	Device* fReader;
	thread_id fReaderThread;
	thread_id fWatcher;
};

#endif
