#ifndef _RADIOTAP_HEADER_H
#define _RADIOTAP_HEADER_H

#include <SupportDefs.h>

// The radiotap header in front of a frame captured on a monitor-mode
// interface: where the MAC frame begins and whether an FCS trails it.
class RadiotapHeader {
public:
	RadiotapHeader();

	// False unless the capture begins with a version 0 header that fits in
	// it and, when an FCS is flagged, still has room for the FCS after it.
	bool Parse(const uint8* capture, size_t size);

	size_t Length() const;
	bool HasFCS() const;

	// The MAC frame of a parsed capture of the given size, FCS removed.
	size_t FrameLength(size_t size) const;

private:
	size_t fLength;
	bool fHasFCS;
};

#endif
