#ifndef RAYDRIFT_CAPTURE_FILE_FRAME_EXTRACTOR_H
#define RAYDRIFT_CAPTURE_FILE_FRAME_EXTRACTOR_H

#include "capture/file/CaptureRecord.h"

#include <string>

// Finds the bare 802.11 frame, MAC header first, inside a record of link
// type 105 (the frame itself), 127 (behind a radiotap header) or 119
// (behind a prism or AVS header), without the FCS where the record says
// one trails it.
class FrameExtractor {
public:
	enum Result {
		kFrame,
		kOtherLinkType,
		kMalformed
	};

	struct Frame {
		const uint8* fData;
		uint32 fLength;
		uint32 fOriginalLength;
	};

	// On kMalformed, error says what is wrong with the record.
	static Result Extract(const CaptureRecord& record, Frame* frame,
		std::string* error);

	// A short name for a link type in counts, e.g. "Ethernet".
	static const char* LinkTypeName(uint32 linkType);
};

#endif
