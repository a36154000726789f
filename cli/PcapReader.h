#ifndef RAYDRIFT_CLI_PCAP_READER_H
#define RAYDRIFT_CLI_PCAP_READER_H

#include "cli/RecordReader.h"

class InputBuffer;

// Classic pcap files: either byte order, micro- or nanosecond stamps.
class PcapReader : public RecordReader {
public:
	// Records longer than maxLength fail the read when skipLong is false;
	// otherwise they are skipped and reported as too long. maxLength must
	// fit in the input's buffer with a record header.
	PcapReader(InputBuffer* input, uint32 maxLength, bool skipLong);

	// True when the four bytes are one of the format's magic numbers.
	static bool Recognizes(const uint8* magic);

	virtual bool Start();
	virtual Result Next(CaptureRecord* record);

	bool IsBigEndian() const;
	bool IsNanosecond() const;
	// The header's link type field as written, FCS bits included.
	uint32 Network() const;
	// Bytes of FCS the field announces after every frame; 0 for none.
	uint32 FcsLength() const;

private:
	// The record's data is not all there: a failed read, or the input
	// ends inside the record.
	Result DataMissing(uint64 offset, uint32 captured, uint64 present);

	InputBuffer* fInput;
	uint32 fMaxLength;
	bool fSkipLong;
	bool fBigEndian;
	bool fNanosecond;
	uint32 fNetwork;
	uint32 fFcsLength;
	uint64 fNumber;
	size_t fPending;
};

#endif
