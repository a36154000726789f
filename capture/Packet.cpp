#include "capture/Packet.h"

#include <OS.h>

#include <cstdlib>
#include <cstring>

BPacket::BPacket(const void* data, size_t length) :
	fTimestamp(real_time_clock_usecs()),
	fLength(0),
	fData(nullptr)
{
	CopyBytes(data, length);
}


BPacket::BPacket(const void* data, size_t length, int64 timestamp) :
	fTimestamp(timestamp),
	fLength(0),
	fData(nullptr)
{
	CopyBytes(data, length);
}


BPacket::~BPacket()
{
	free(fData);
}


void
BPacket::CopyBytes(const void* data, size_t length)
{
	uint32 count = static_cast<uint32>(length);
	if (count == 0)
		return;

	// A block that cannot be had leaves an empty packet: no byte is copied
	// into memory that does not exist, and the length never claims bytes
	// that are not there.
	fData = static_cast<uint8*>(malloc(count));
	if (fData == nullptr)
		return;

	memcpy(fData, data, count);
	fLength = count;
}
