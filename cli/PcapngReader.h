#ifndef RAYDRIFT_CLI_PCAPNG_READER_H
#define RAYDRIFT_CLI_PCAPNG_READER_H

#include "cli/RecordReader.h"

#include <vector>

class InputBuffer;

// pcapng files: sections of either byte order, their interfaces with link
// type, time stamp resolution, offset and FCS length, and the enhanced,
// simple and obsolete packet blocks. Every other block is skipped by its
// length; every length is checked before it is used.
class PcapngReader : public RecordReader {
public:
	explicit PcapngReader(InputBuffer* input);

	static bool Recognizes(const uint8* magic);

	virtual bool Start();
	virtual Result Next(CaptureRecord* record);

private:
	struct Interface {
		uint32 fLinkType;
		uint32 fSnapLength;
		uint32 fFcsLength;
		// Units per second as 10^n or 2^n.
		bool fBinaryResolution;
		uint8 fResolutionExponent;
		int64 fOffsetSeconds;
	};

	Result ReadSection(const uint8* block, uint32 length);
	Result ReadInterface(const uint8* block, uint32 length);
	Result ReadPacket(const uint8* block, uint32 type, uint32 length,
		CaptureRecord* record);
	Result SkipLargeBlock(uint32 type, uint32 length, CaptureRecord* record);
	bool Timestamp(const Interface& interface, uint64 units, int64* micros);
	Result BlockError(const char* format, ...)
		__attribute__((format(printf, 2, 3)));

	InputBuffer* fInput;
	bool fBigEndian;
	bool fInSection;
	std::vector<Interface> fInterfaces;
	uint64 fNumber;
	uint64 fOffset;
	uint32 fType;
	size_t fPending;
};

#endif
