#ifndef RAYDRIFT_CAPTURE_FILE_PCAP_FORMAT_H
#define RAYDRIFT_CAPTURE_FILE_PCAP_FORMAT_H

#include "capture/file/ByteOrder.h"

#include <SupportDefs.h>

// The classic pcap layout: a 24-byte file header whose magic number tells
// the byte order and whether stamps count micro- or nanoseconds, then
// records of a 16-byte header and the captured bytes. Every reader and
// writer of the format goes through these; what a program accepts of it
// is that program's own rule.
class PcapFormat {
public:
	static const size_t kFileHeaderSize = 24;
	static const size_t kRecordHeaderSize = 16;

	static const uint32 kMicroMagic = 0xa1b2c3d4;
	static const uint32 kNanoMagic = 0xa1b23c4d;

	// 802.11 frames bare, behind a prism or AVS header, and behind a
	// radiotap header.
	static const uint32 kLinkIeee80211 = 105;
	static const uint32 kLinkPrism = 119;
	static const uint32 kLinkRadiotap = 127;

	// What files written here hold in the fields readers ignore.
	static const uint16 kVersionMajor = 2;
	static const uint16 kVersionMinor = 4;
	static const uint32 kSnapLength = 65535;

	static const int64 kMicrosPerSecond = 1000000;

	struct FileHeader {
		bool fBigEndian;
		bool fNanosecond;
		// The link type field as written, FCS bits included.
		uint32 fNetwork;
	};

	struct RecordHeader {
		uint32 fSeconds;
		// Micro- or nanoseconds as the file header says, never range
		// checked.
		uint32 fFraction;
		uint32 fCapturedLength;
		uint32 fOriginalLength;
	};

	// True when the four bytes are a magic number of the format, in either
	// byte order.
	static bool Recognizes(const uint8* magic);
	// False when the 24 bytes do not begin with such a magic number.
	static bool ReadFileHeader(const uint8* bytes, FileHeader* header);
	// Little-endian, microseconds, link type 105: what the window opens.
	static void WriteFileHeader(uint8* bytes);

	// The link type alone, without the bits that announce an FCS.
	static uint32 LinkType(uint32 network);
	// Bytes of FCS the field announces after every frame; 0 for none.
	static uint32 FcsLength(uint32 network);

	static void ReadRecordHeader(const uint8* bytes, bool bigEndian,
		RecordHeader* header)
	{
		header->fSeconds = ReadUint32(bytes, bigEndian);
		header->fFraction = ReadUint32(bytes + 4, bigEndian);
		header->fCapturedLength = ReadUint32(bytes + 8, bigEndian);
		header->fOriginalLength = ReadUint32(bytes + 12, bigEndian);
	}

	// Little-endian, as WriteFileHeader's files are.
	static void WriteRecordHeader(uint8* bytes, uint32 seconds, uint32 micros,
		uint32 capturedLength, uint32 originalLength)
	{
		WriteLittleUint32(bytes, seconds);
		WriteLittleUint32(bytes + 4, micros);
		WriteLittleUint32(bytes + 8, capturedLength);
		WriteLittleUint32(bytes + 12, originalLength);
	}

	// Microseconds since 1970, nanoseconds cut rather than rounded; the
	// fraction is added to the seconds unchanged.
	static int64 Timestamp(const RecordHeader& header, bool nanosecond)
	{
		return static_cast<int64>(header.fSeconds) * kMicrosPerSecond
			+ (nanosecond ? header.fFraction / 1000 : header.fFraction);
	}

	// The record fields for a stamp; false when a record cannot hold it
	// (before 1970, or past the last second 32 bits count).
	static bool SplitTimestamp(int64 timestamp, uint32* seconds,
		uint32* micros);
};

#endif
