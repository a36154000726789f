#ifndef RAYDRIFT_FRAME_DETAILS_H
#define RAYDRIFT_FRAME_DETAILS_H

#include <SupportDefs.h>

// The decoder add-on's second entry point: one frame's fields as a tree.
// The add-on hands the fields to a sink the caller provides, one at a time
// and depth first, so nothing crosses the image boundary to be freed on the
// other side: the caller copies what it keeps, and the add-on keeps nothing.
// Everything here is plain C layout, so both sides agree on it whatever
// either was compiled with.

enum FrameValueKind {
	// A group of fields with no value of its own.
	kFrameValueNone = 0,
	kFrameValueNumber = 1,
	// fBytes and fByteCount: text as the frame holds it, not terminated
	// and not necessarily UTF-8 (an SSID is any 32 bytes).
	kFrameValueText = 2,
	// fBytes: the six bytes of a MAC address.
	kFrameValueAddress = 3,
	// fNumber is 0 or 1.
	kFrameValueFlag = 4,
	kFrameValueBytes = 5,
};

struct FrameField {
	// The display-filter name ("wlan.fc.retry"), never NULL.
	const char* fName;
	// What a person reads ("Retry: frame is being retransmitted"), UTF-8,
	// never NULL.
	const char* fLabel;
	uint32 fKind;
	uint64 fNumber;
	const uint8* fBytes;
	uint32 fByteCount;
	// Where the field's bytes lie in the frame; fOffset + fLength never
	// passes the frame's length.
	uint32 fOffset;
	uint32 fLength;
};

// Every pointer a FrameField holds lasts only until fOpen returns.
struct FrameFieldSink {
	// sizeof(FrameFieldSink) as the caller compiled it; an add-on hands
	// nothing to a sink smaller than the one it knows.
	uint32 fSize;
	void* fCookie;
	// Opens a field; each field opened before the matching fClose is one
	// of its children. Every fOpen is closed before the entry point
	// returns.
	void (*fOpen)(void* cookie, const FrameField* field);
	void (*fClose)(void* cookie);
};

// The details of the frame's length bytes. Reads no byte at or past length,
// keeps no pointer to bytes or sink, and may be called from any thread,
// also while Handle runs on another.
extern "C" void decode_frame_details(const uint8* bytes, uint32 length,
	const FrameFieldSink* sink);
typedef void (*decode_frame_details_func)(const uint8* bytes, uint32 length,
	const FrameFieldSink* sink);

#endif
