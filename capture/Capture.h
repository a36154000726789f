#ifndef RAYDRIFT_CAPTURE_H
#define RAYDRIFT_CAPTURE_H

#include <Directory.h>
#include <List.h>
#include <String.h>

class AtomicFile;
class BLooper;
class BPacket;
class CaptureProgress;

// Not a flag but the table of supported drivers: the names of the driver
// directories under /dev/net that hold capture devices, ending with NULL.
// Only a name equal to one of them, byte for byte, is a supported driver
// (IsSupportedDevice).
extern const char* supported[];

// One capture: the devices found under /dev/net when it was made, the
// options chosen for it, its packets and the looper its reader posts to.
//
// Threads. The constructor, the destructor, AddPacket, GetPacketAt,
// LoadPackets, SavePackets, the packet list, fFirstTimestamp and
// fHasFirstTimestamp belong to the thread that made the capture (the main
// window's; in raydrift-cli the command's), which also opens the chosen
// device. The start dialog's thread reads the devices and fDeviceIndex
// and writes fDeviceIndex and fScroll, all before it posts its result to
// fLooper; the window reads them only once it has that result. The device
// reader's thread reads fLooper alone. The device list and fLooper never
// change after the constructor. There is no lock: the posting of messages
// orders the writers before the readers.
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

	// Appends one packet per record of a pcap file (link type 105, little
	// endian, microseconds). Packets of records before a failure stay.
	bool LoadPackets(const char* path);
	// Writes the packets beside path and renames the new file over it only
	// once complete; on failure the previous file is left as it was, and
	// errno says why.
	bool SavePackets(const char* path);
	// The same, telling progress how far they got (bytes read of the file,
	// packets written); false from it ends the work as a failure would. A
	// NULL progress is told nothing.
	bool LoadPackets(const char* path, CaptureProgress* progress);
	bool SavePackets(const char* path, CaptureProgress* progress);

	BLooper* fLooper;
	int32 fDeviceIndex;
	int32 fScroll;
	int64 fFirstTimestamp;
	BList* fDevices;
	BList* fPackets;
	// Whether fFirstTimestamp was latched: a first frame stamped 0 is a
	// first frame all the same.
	bool fHasFirstTimestamp;

private:
	bool ReadRecords(int descriptor, int64 size, CaptureProgress* progress);
	bool WriteRecords(AtomicFile* file, CaptureProgress* progress);
};

#endif
