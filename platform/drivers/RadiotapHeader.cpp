#include "RadiotapHeader.h"

namespace {

const size_t kFixedLength = 8;
const size_t kFCSLength = 4;

const uint32 kPresentTSFT = 1 << 0;
const uint32 kPresentFlags = 1 << 1;
const uint32 kPresentExtended = 1u << 31;
const uint8 kFlagFCS = 0x10;

uint32
Le32(const uint8* bytes)
{
	return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)
		| (static_cast<uint32>(bytes[3]) << 24);
}

}


RadiotapHeader::RadiotapHeader() :
	fLength(0),
	fHasFCS(false)
{
}


bool
RadiotapHeader::Parse(const uint8* capture, size_t size)
{
	fLength = 0;
	fHasFCS = false;
	if (capture == nullptr || size < kFixedLength || capture[0] != 0)
		return false;
	size_t length = capture[2] | (capture[3] << 8);
	if (length < kFixedLength || length > size)
		return false;

	// Fields begin after the last word of the present bitmap chain; only
	// the first word's TSFT and Flags bits matter here.
	const uint32 present = Le32(capture + 4);
	size_t offset = 4;
	uint32 word = present;
	while ((word & kPresentExtended) != 0) {
		offset += 4;
		if (offset + 4 > length)
			return false;
		word = Le32(capture + offset);
	}
	offset += 4;

	bool hasFCS = false;
	if ((present & kPresentFlags) != 0) {
		// Fields are aligned to their natural size, counted from the start
		// of the header.
		if ((present & kPresentTSFT) != 0)
			offset = ((offset + 7) & ~size_t(7)) + 8;
		if (offset + 1 > length)
			return false;
		hasFCS = (capture[offset] & kFlagFCS) != 0;
	}
	if (hasFCS && size - length < kFCSLength)
		return false;

	fLength = length;
	fHasFCS = hasFCS;
	return true;
}


size_t
RadiotapHeader::Length() const
{
	return fLength;
}


bool
RadiotapHeader::HasFCS() const
{
	return fHasFCS;
}


size_t
RadiotapHeader::FrameLength(size_t size) const
{
	size_t trailer = fHasFCS ? kFCSLength : 0;
	if (size < fLength + trailer)
		return 0;
	return size - fLength - trailer;
}
