/*
 * Assembles 16- and 32-bit integers from single bytes and takes them apart again by shifting, so
 * neither the host's byte order nor the pointer's alignment matters. Reading takes the order as an
 * argument; writing is little-endian.
 */
#ifndef RAYDRIFT_CAPTURE_FILE_BYTE_ORDER_H
#define RAYDRIFT_CAPTURE_FILE_BYTE_ORDER_H

#include <SupportDefs.h>

// Capture files come in either byte order; their fields are read through
// these, never cast in place.

inline uint16
ReadUint16(const uint8* bytes, bool bigEndian)
{
	if (bigEndian)
		return static_cast<uint16>(bytes[0] << 8 | bytes[1]);
	return static_cast<uint16>(bytes[1] << 8 | bytes[0]);
}


inline uint32
ReadUint32(const uint8* bytes, bool bigEndian)
{
	if (bigEndian) {
		// Widened before the shift: a byte promotes to int, and 0x80 << 24 would reach its sign
		// bit.
		return static_cast<uint32>(bytes[0]) << 24
			| static_cast<uint32>(bytes[1]) << 16
			| static_cast<uint32>(bytes[2]) << 8 | bytes[3];
	}
	return static_cast<uint32>(bytes[3]) << 24
		| static_cast<uint32>(bytes[2]) << 16
		| static_cast<uint32>(bytes[1]) << 8 | bytes[0];
}


inline void
WriteLittleUint16(uint8* bytes, uint16 value)
{
	bytes[0] = static_cast<uint8>(value);
	bytes[1] = static_cast<uint8>(value >> 8);
}


inline void
WriteLittleUint32(uint8* bytes, uint32 value)
{
	bytes[0] = static_cast<uint8>(value);
	bytes[1] = static_cast<uint8>(value >> 8);
	bytes[2] = static_cast<uint8>(value >> 16);
	bytes[3] = static_cast<uint8>(value >> 24);
}

#endif
