#ifndef _DEVICE_SCRIPT_H
#define _DEVICE_SCRIPT_H

#include <SupportDefs.h>

#include <vector>

// What one scripted device does, for tests: the reads it answers in order
// (frames, 0-byte reads, errors), what it does once they are used up, its
// answer to the capture-ready request 10006 and to the dropped-frames
// request 10008.
class DeviceScript {
public:
	enum End {
		END_BLOCK, // later reads wait until the descriptor is closed
		END_FAIL,  // later reads fail with the end error
		END_REPEAT // the script starts again, unpaced
	};

	struct Step {
		std::vector<uint8> fBytes;
		status_t fError; // B_OK: deliver fBytes (none: a 0-byte read)
	};

	DeviceScript();

	DeviceScript& Frame(const void* data, size_t size);
	DeviceScript& Frame(const std::vector<uint8>& bytes);
	DeviceScript& EmptyRead();
	DeviceScript& ReadError(status_t error = B_IO_ERROR);

	DeviceScript& ThenBlock();
	DeviceScript& ThenFail(status_t error = B_IO_ERROR);
	DeviceScript& ThenRepeat();

	// Request 10006 writes the value and succeeds (1 unless told otherwise).
	DeviceScript& Answer(int32 value);
	// Request 10006 fails with error and leaves the integer untouched.
	DeviceScript& FailReadyRequest(status_t error = B_DEV_INVALID_IOCTL);
	DeviceScript& FailOpen(status_t error = B_PERMISSION_DENIED);
	// Request 10008 writes the count and succeeds (0 unless told otherwise).
	DeviceScript& Dropped(uint64 count);
	// Request 10008 fails with error, as from a driver that keeps no count.
	DeviceScript& FailDroppedRequest(status_t error = B_DEV_INVALID_IOCTL);

	const std::vector<Step>& Steps() const;
	End EndMode() const;
	status_t EndError() const;
	int32 ReadyAnswer() const;
	status_t ReadyError() const;
	status_t OpenError() const;
	uint64 DroppedAnswer() const;
	status_t DroppedError() const;

private:
	std::vector<Step> fSteps;
	End fEnd;
	status_t fEndError;
	int32 fReadyAnswer;
	status_t fReadyError;
	status_t fOpenError;
	uint64 fDroppedAnswer;
	status_t fDroppedError;
};

#endif
