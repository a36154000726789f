#include "cli/CaptureSession.h"

#include "capture/Capture.h"
#include "capture/Device.h"
#include "cli/CaptureLooper.h"
#include "cli/CaptureOutput.h"

#include <String.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const bigtime_t kDrainRetry = 1000;


void
WriteReason(int descriptor, char reason)
{
	ssize_t written;
	do {
		written = write(descriptor, &reason, 1);
	} while (written < 0 && errno == EINTR);
}

}


CaptureSession::CaptureSession(uint64 limit, const FrameFilter* filter,
	CaptureOutput* output) :
	fOutput(output),
	fWake{-1, -1},
	fLooper(nullptr),
	fLooperRunning(false),
	fCapture(nullptr),
	fReader(nullptr),
	fReaderThread(-1),
	fWatcher(-1)
{
	if (pipe2(fWake, O_CLOEXEC) != 0) {
		fWake[0] = fWake[1] = -1;
		return;
	}
	fLooper = new CaptureLooper(limit, filter, output, fWake[1]);
	fCapture = new Capture(fLooper);
}


CaptureSession::~CaptureSession()
{
	if (fReader != nullptr || fLooperRunning)
		End();
	delete fLooper;
	delete fCapture;
	for (int descriptor : fWake) {
		if (descriptor >= 0)
			close(descriptor);
	}
}


bool
CaptureSession::InitCheck() const
{
	return fCapture != nullptr;
}


const char*
CaptureSession::DeviceAt(int32 index) const
{
	BString* name = fCapture != nullptr ? fCapture->GetDevice(index) : nullptr;
	return name != nullptr ? name->String() : nullptr;
}


bool
CaptureSession::Start(int32 index)
{
	fCapture->fDeviceIndex = index;
	fLooper->Run();
	fLooperRunning = true;

	fReader = new Device(fCapture);
	if (!fReader->Open())
		return false;
	fReaderThread = fReader->fThread;
	fWatcher = spawn_thread(WatchReader, "capture watch", B_NORMAL_PRIORITY,
		this);
	if (fWatcher >= 0)
		resume_thread(fWatcher);
	return true;
}


int
CaptureSession::WakeDescriptor() const
{
	return fWake[0];
}


char
CaptureSession::ReadWake()
{
	char reason = 0;
	ssize_t count;
	do {
		count = read(fWake[0], &reason, 1);
	} while (count < 0 && errno == EINTR);
	return count == 1 ? reason : 0;
}


uint64
CaptureSession::CountCaptured() const
{
	return fLooper->CountCaptured();
}


bool
CaptureSession::Tick(bigtime_t now, bigtime_t* next)
{
	// The looper's lock is what keeps its own writes and this one apart.
	if (!fLooper->Lock())
		return true;
	bool result = fOutput->Tick(now);
	int descriptor = result ? fOutput->TakeSync() : -1;
	*next = fOutput->NextDue();
	fLooper->Unlock();
	if (descriptor < 0)
		return result;

	// Without the lock: a sync can take a while, and the looper goes on
	// taking frames meanwhile rather than letting its queue overflow.
	int error = fdatasync(descriptor) == 0 ? 0 : errno;
	close(descriptor);
	if (!fLooper->Lock())
		return true;
	result = fOutput->SyncDone(error);
	fLooper->Unlock();
	return result;
}


CaptureSession::Totals
CaptureSession::End()
{
	Totals totals = {};
	// Asked before the close: the count lives with the open device.
	if (fReader != nullptr && fReaderThread >= 0)
		totals.fDroppedKnown = fReader->GetDroppedFrames(&totals.fDropped);
	// No post after this: the reader is closed and has ended.
	delete fReader;
	fReader = nullptr;
	if (fWatcher >= 0) {
		status_t exitValue;
		wait_for_thread(fWatcher, &exitValue);
		fWatcher = -1;
	}
	if (!fLooperRunning)
		return totals;

	// Frames still queued were captured too: the looper takes them before
	// the output is the caller's again.
	int64 drainRefusals = 0;
	while (fLooper->PostMessage(CaptureLooper::kDrain) != B_OK) {
		drainRefusals++;
		snooze(kDrainRetry);
	}
	while (true) {
		char reason = ReadWake();
		if (reason == 0 || reason == CaptureLooper::kDrained)
			break;
	}
	totals.fCaptured = fLooper->CountCaptured();
	totals.fUnmatched = fLooper->CountUnmatched();
	totals.fLost = fLooper->CountLost();
	totals.fUnwritten = fLooper->CountUnwritten();
	totals.fRefused = fLooper->CountDroppedMessages() - drainRefusals;
	fLooper->Lock();
	fLooper->Quit();
	fLooper = nullptr;
	fLooperRunning = false;
	return totals;
}


int32
CaptureSession::WatchReader(void* data)
{
	// The window is never told when the reader ends on a failing read; a
	// command that waits for a count must be, or it would wait forever.
	CaptureSession* session = static_cast<CaptureSession*>(data);
	status_t exitValue;
	wait_for_thread(session->fReaderThread, &exitValue);
	WriteReason(session->fWake[1], kReaderEnded);
	return 0;
}
