/*
 * Runs the receiving side of a live capture: each packet message passes the count limit, the
 * filter and the failure check before it is copied and handed to the output. A frame with data
 * that arrives before the limit raises exactly one of the four counters. Those are atomic so that
 * other threads can read them, while the waiting thread learns of events through single bytes on
 * the wake descriptor.
 */
#include "cli/CaptureLooper.h"

#include "capture/CaptureMessages.h"
#include "capture/Packet.h"
#include "capture/filter/FrameFilter.h"
#include "cli/CaptureOutput.h"

#include <Message.h>
#include <OS.h>
#include <TypeConstants.h>

#include <cerrno>
#include <new>
#include <unistd.h>

CaptureLooper::CaptureLooper(uint64 limit, const FrameFilter* filter,
	CaptureOutput* output, int wakeDescriptor) :
	BLooper("capture"),
	fOutput(output),
	fFilter(filter),
	fLimit(limit),
	fWakeDescriptor(wakeDescriptor),
	fOutputFailed(false),
	fCaptured(0),
	fUnmatched(0),
	fLost(0),
	fUnwritten(0)
{
}


void
CaptureLooper::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case CAPTURE_PACKET:
		{
			uint64 captured = fCaptured.load(std::memory_order_relaxed);
			// Frames still queued once the count is reached are not part
			// of the capture.
			if (fLimit != 0 && captured >= fLimit)
				return;
			const void* data = nullptr;
			ssize_t size = 0;
			if (message->FindData("packet", B_RAW_TYPE, &data, &size) != B_OK
				|| size <= 0)
				return;
			// Before the packet is made: a frame left out costs no copy.
			if (fFilter != nullptr
				&& !fFilter->Matches(static_cast<const uint8*>(data),
					static_cast<uint32>(size))) {
				fUnmatched.fetch_add(1, std::memory_order_relaxed);
				return;
			}
			// Tested after the filter, so that fUnwritten counts only frames that would have been
			// kept.
			if (fOutputFailed) {
				fUnwritten.fetch_add(1, std::memory_order_relaxed);
				return;
			}
			int64 time;
			BPacket* packet = message->FindInt64("time", &time) == B_OK
				? new (std::nothrow) BPacket(data, size, time)
				: new (std::nothrow) BPacket(data, size);
			if (packet == nullptr
				|| packet->fLength != static_cast<uint32>(size)) {
				delete packet;
				fLost.fetch_add(1, std::memory_order_relaxed);
				return;
			}
			// Write also returns false when it took the frame but a later flush or file switch
			// failed, so the count decides. Going from 7 to 8 with a false result means captured,
			// and the output failed.
			uint64 before = fOutput->CountFrames();
			bool written = fOutput->Write(packet->fTimestamp, packet->fData,
				packet->fLength, system_time());
			delete packet;
			// The output may take a frame and then fail to put it on the
			// disk; what that lost, it counts itself.
			if (fOutput->CountFrames() == before)
				fUnwritten.fetch_add(1, std::memory_order_relaxed);
			else {
				fCaptured.store(captured + 1, std::memory_order_relaxed);
				// With a limit of 0 this does not match, as the sum is at least 1.
				if (captured + 1 == fLimit)
					Wake(kCountReached);
			}
			if (!written) {
				// A failure that SyncDone recorded also arrives here, through the next Write.
				fOutputFailed = true;
				Wake(kOutputFailed);
			}
			return;
		}

		case kDrain:
			Wake(kDrained);
			return;

		default:
			BLooper::MessageReceived(message);
			return;
	}
}


uint64
CaptureLooper::CountCaptured() const
{
	return fCaptured.load(std::memory_order_relaxed);
}


uint64
CaptureLooper::CountUnmatched() const
{
	return fUnmatched.load(std::memory_order_relaxed);
}


uint64
CaptureLooper::CountLost() const
{
	return fLost.load(std::memory_order_relaxed);
}


uint64
CaptureLooper::CountUnwritten() const
{
	return fUnwritten.load(std::memory_order_relaxed);
}


void
CaptureLooper::Wake(char reason)
{
	ssize_t written;
	// A signal can interrupt the write before its byte is out; the waiting side would then miss
	// the event.
	do {
		written = write(fWakeDescriptor, &reason, 1);
	} while (written < 0 && errno == EINTR);
}
