#ifndef RAYDRIFT_PCAP_BUILDER_H
#define RAYDRIFT_PCAP_BUILDER_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// Builds the bytes of a little-endian pcap file field by field, so a test
// can state exactly which header value or record is wrong; CaptureBytes
// lays the fields out.
class PcapBuilder {
public:
	PcapBuilder(uint32 magic = 0xa1b2c3d4, uint32 network = 105);

	PcapBuilder& Header(uint32 magic, uint16 major, uint16 minor, int32 zone,
		uint32 sigfigs, uint32 snaplen, uint32 network);
	PcapBuilder& Record(uint32 seconds, uint32 micros,
		const std::vector<uint8>& data);
	PcapBuilder& RecordHeader(uint32 seconds, uint32 micros,
		uint32 includedLength, uint32 originalLength);
	PcapBuilder& Bytes(const std::vector<uint8>& bytes);
	PcapBuilder& Little32(uint32 value);

	bool WriteTo(const std::string& path) const;

	std::vector<uint8> fBytes;
};

// Frame bytes that differ from one frame to the next.
std::vector<uint8> pattern_bytes(size_t length, uint32 seed);

#endif
