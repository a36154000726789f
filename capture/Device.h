#ifndef RAYDRIFT_DEVICE_H
#define RAYDRIFT_DEVICE_H

#include "capture/Thread.h"

class Capture;

// Reads one frame per read from the capture's chosen device and posts each
// as a CAPTURE_PACKET message to the capture's looper, until deleted.
class Device : public BThread {
public:
	Device(Capture* capture);
	virtual ~Device();

	bool Open();
	virtual int32 Go();
	void Close();

	Capture* fCapture;
	int fDescriptor;

private:
	bool fReading;
};

#endif
