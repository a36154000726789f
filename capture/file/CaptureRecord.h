#ifndef RAYDRIFT_CAPTURE_FILE_CAPTURE_RECORD_H
#define RAYDRIFT_CAPTURE_FILE_CAPTURE_RECORD_H

#include <SupportDefs.h>

// One frame as a capture file holds it, before any radio header is removed.
// fData points into the reader's buffer and lasts until the reader's next
// call.
struct CaptureRecord {
	// Where the record stands, for messages: its number among the file's
	// records (pcap) or blocks (pcapng), and its byte offset.
	uint64 fNumber;
	uint64 fOffset;
	// pcapng: the block's type as messages name it ("enhanced packet
	// block"); NULL for a pcap record.
	const char* fBlockName;

	uint32 fLinkType;
	// Bytes of frame check sequence at the end of every frame of this
	// link, when the file says so (0: none or not known).
	uint32 fFcsLength;

	bool fHasTimestamp;
	int64 fTimestamp; // microseconds since 1970

	// Set when the record is larger than the reader's buffer: it was
	// skipped and fData is NULL.
	bool fTooLong;
	const uint8* fData;
	uint32 fCapturedLength;
	uint32 fOriginalLength;
};

#endif
