#ifndef RAYDRIFT_DEVICE_H
#define RAYDRIFT_DEVICE_H

#include "capture/Thread.h"

class Capture;

// Reads one frame per read from the capture's chosen device and posts each
// as a CAPTURE_PACKET message to the capture's looper, with the time the
// driver gives for it (or the clock at the read), until deleted.
class Device : public BThread {
public:
	Device(Capture* capture);
	~Device() override;

	bool Open();
	int32 Go() override;
	void Close();

	// The frames the driver lost below the reader since Open (request
	// 10008); false when the device is not open or its driver keeps no
	// count.
	bool GetDroppedFrames(uint64* count);

	Capture* fCapture;
	int fDescriptor;

private:
	bool fReading;
};

#endif
