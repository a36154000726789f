#ifndef RAYDRIFT_CAPTURE_H
#define RAYDRIFT_CAPTURE_H

#include <Directory.h>
#include <List.h>
#include <String.h>

class BLooper;
class BPacket;

// The supported driver directories under /dev/net, null-terminated.
extern const char* supported[];

// One capture: the devices found under /dev/net when it was made, the
// options chosen for it, its packets and the looper its reader posts to.
class Capture {
public:
	Capture(BLooper* looper);
	virtual ~Capture();

	bool IsSupportedDevice(const char* name);
	void GetDevices(BDirectory directory, const char* driver);

	void AddPacket(BPacket* packet);
	BPacket* GetPacketAt(int32 index);
	BString* GetDevice(int32 index)
	{
		return static_cast<BString*>(fDevices->ItemAt(index));
	}

	bool LoadPackets(const char* path);
	bool SavePackets(const char* path);

	BLooper* fLooper;
	int32 fDeviceIndex;
	int32 fScroll;
	int64 fFirstTimestamp;
	BList* fDevices;
	BList* fPackets;
};

#endif
