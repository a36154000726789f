#ifndef RAYDRIFT_CAPTURE_FILE_PCAP_READER_H
#define RAYDRIFT_CAPTURE_FILE_PCAP_READER_H

#include "capture/file/PcapFormat.h"
#include "capture/file/RecordReader.h"

class InputBuffer;

// Classic pcap files: either byte order, micro- or nanosecond stamps.
class PcapReader : public RecordReader {
public:
	// Records longer than maxLength fail the read when skipLong is false;
	// otherwise they are skipped and reported as too long. maxLength must
	// fit in the input's buffer with a record header.
	PcapReader(InputBuffer* input, uint32 maxLength, bool skipLong);

	virtual bool Start();
	virtual Result Next(CaptureRecord* record);

	// The file header Start read.
	const PcapFormat::FileHeader& Header() const;

private:
	// The record's data is not all there: a failed read, or the input
	// ends inside the record.
	Result DataMissing(uint64 offset, uint32 captured, uint64 present);

	InputBuffer* fInput;
	uint32 fMaxLength;
	bool fSkipLong;
	PcapFormat::FileHeader fHeader;
	uint32 fLinkType;
	uint32 fFcsLength;
	uint64 fNumber;
	size_t fPending;
};

#endif
