#ifndef RAYDRIFT_PACKET_H
#define RAYDRIFT_PACKET_H

#include <SupportDefs.h>

// One captured frame: when it was taken, its length and its own copy of the
// bytes. Handled through pointers only; never changed after construction.
class BPacket {
public:
	// Stamped with the real-time clock, read before the bytes are copied.
	BPacket(const void* data, size_t length);
	BPacket(const void* data, size_t length, int64 timestamp);
	virtual ~BPacket();

	int64 fTimestamp;
	uint32 fLength;
	uint8* fData;

private:
	BPacket(const BPacket&) = delete;
	BPacket& operator=(const BPacket&) = delete;

	void CopyBytes(const void* data, size_t length);
};

#endif
