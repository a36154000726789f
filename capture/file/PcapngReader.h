#ifndef RAYDRIFT_CAPTURE_FILE_PCAPNG_READER_H
#define RAYDRIFT_CAPTURE_FILE_PCAPNG_READER_H

#include "capture/file/RecordReader.h"

#include <deque>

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
	// What a packet needs of its interface, in 16 bytes: files may
	// describe millions of interfaces.
	struct Interface {
		int64 fOffsetSeconds;
		uint16 fLinkType;
		uint8 fFcsLength;
		// if_tsresol as written: units per second 10^n, or 2^n with the
		// top bit set.
		uint8 fResolution;

		bool operator==(const Interface& other) const = default;
	};

	// Interfaces from fFirst up to the next run's first are alike, so a
	// section of many like interfaces takes one entry.
	struct Run {
		uint64 fFirst;
		Interface fInterface;
	};

	Result ReadSection(const uint8* block, uint32 length);
	Result ReadInterface(const uint8* block, uint32 length);
	Result ReadPacket(const uint8* block, uint32 type, uint32 length,
		CaptureRecord* record);
	Result SkipLargeBlock(uint32 type, uint32 length, CaptureRecord* record);
	const Interface* FindInterface(uint64 index);
	bool Timestamp(const Interface& interface, uint64 units, int64* micros);
	Result BlockError(const char* format, ...)
		__attribute__((format(printf, 2, 3)));
	// The input ends inside this block; inside the first section header it
	// is no capture at all.
	Result BlockCutOff(const char* format, ...)
		__attribute__((format(printf, 2, 3)));
	Result BlockReport(Result result, const char* format, va_list arguments);

	InputBuffer* fInput;
	bool fBigEndian;
	bool fInSection;
	std::deque<Run> fRuns;
	uint64 fInterfaceCount;
	// Simple packet blocks belong to the first interface and are cut to
	// its snap length.
	uint32 fFirstSnapLength;
	size_t fLastRun;
	uint64 fNumber;
	uint64 fOffset;
	uint32 fType;
	size_t fPending;
};

#endif
