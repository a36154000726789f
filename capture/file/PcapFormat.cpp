/*
 * Decodes and builds the fixed parts of a pcap file: the file header, its packed link type field
 * and the split of a time stamp into two 32-bit counts. It works on bytes the caller supplies and
 * keeps no state; buffers must hold the whole header, except that Recognizes needs only four
 * bytes.
 */
#include "capture/file/PcapFormat.h"

namespace {

const uint32 kMicroMagicSwapped = 0xd4c3b2a1;
const uint32 kNanoMagicSwapped = 0x4d3cb2a1;

// The link type field's upper bits may announce an FCS on every frame, in
// 16-bit words.
const uint32 kFcsPresent = 0x04000000;

}


bool
PcapFormat::Recognizes(const uint8* magic)
{
	uint32 value = ReadUint32(magic, false);
	return value == kMicroMagic || value == kNanoMagic
		|| value == kMicroMagicSwapped || value == kNanoMagicSwapped;
}


bool
PcapFormat::ReadFileHeader(const uint8* bytes, FileHeader* header)
{
	// The magic is read as little-endian whatever the file is. Bytes a1 b2 c3 d4 therefore give
	// 0xd4c3b2a1, the swapped value, which marks a big-endian file.
	switch (ReadUint32(bytes, false)) {
		case kMicroMagic:
			*header = {false, false, 0};
			break;
		case kNanoMagic:
			*header = {false, true, 0};
			break;
		case kMicroMagicSwapped:
			*header = {true, false, 0};
			break;
		case kNanoMagicSwapped:
			*header = {true, true, 0};
			break;
		default:
			return false;
	}
	// Comes last because its byte order is known only from the magic.
	header->fNetwork = ReadUint32(bytes + 20, header->fBigEndian);
	return true;
}


void
PcapFormat::WriteFileHeader(uint8* bytes)
{
	WriteLittleUint32(bytes, kMicroMagic);
	WriteLittleUint16(bytes + 4, kVersionMajor);
	WriteLittleUint16(bytes + 6, kVersionMinor);
	WriteLittleUint32(bytes + 8, 0);
	WriteLittleUint32(bytes + 12, 0);
	WriteLittleUint32(bytes + 16, kSnapLength);
	WriteLittleUint32(bytes + 20, kLinkIeee80211);
}


uint32
PcapFormat::LinkType(uint32 network)
{
	return network & 0xffff;
}


uint32
PcapFormat::FcsLength(uint32 network)
{
	if ((network & kFcsPresent) == 0)
		return 0;
	// The top four bits count 16-bit words: 0x24000069 has the flag set and a count of 2, so 4
	// bytes, on link type 0x69, which is 105.
	return (network >> 28) * 2;
}


bool
PcapFormat::SplitTimestamp(int64 timestamp, uint32* seconds, uint32* micros)
{
	if (timestamp < 0)
		return false;
	int64 whole = timestamp / kMicrosPerSecond;
	if (whole <= UINT32_MAX) {
		*seconds = static_cast<uint32>(whole);
		*micros = static_cast<uint32>(timestamp % kMicrosPerSecond);
		return true;
	}
	// Readers add the microseconds unchanged, so the last second can carry
	// a larger count: what classic files with such stamps hold.
	int64 rest = timestamp - static_cast<int64>(UINT32_MAX) * kMicrosPerSecond;
	// A stamp of 4294967296000000 is one second too far; it is stored as second 4294967295 with
	// 1000000 microseconds. Only a rest beyond 32 bits is refused.
	if (rest > UINT32_MAX)
		return false;
	*seconds = UINT32_MAX;
	*micros = static_cast<uint32>(rest);
	return true;
}
