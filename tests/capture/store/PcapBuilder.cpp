/*
 * Assembles a pcap file in memory and writes it out for tests. The constructor lays down a file
 * header, and the chained calls append records or raw bytes to fBytes. Lengths and order are not
 * checked, so damaged files can be built as well as sound ones.
 */
#include "tests/capture/store/PcapBuilder.h"

#include "tests/capture/file/CaptureBytes.h"
#include "tests/capture/store/FileBytes.h"

PcapBuilder::PcapBuilder(uint32 magic, uint32 network)
{
	Header(magic, 2, 4, 0, 0, 65535, network);
}


PcapBuilder&
PcapBuilder::Header(uint32 magic, uint16 major, uint16 minor, int32 zone,
	uint32 sigfigs, uint32 snaplen, uint32 network)
{
	// Replaces all bytes gathered so far, so records belong after this call.
	fBytes = CaptureBytes()
				 .PcapHeader(magic, major, minor, zone, sigfigs, snaplen,
					 network)
				 .fBytes;
	return *this;
}


PcapBuilder&
PcapBuilder::Record(uint32 seconds, uint32 micros,
	const std::vector<uint8>& data)
{
	RecordHeader(seconds, micros, data.size(), data.size());
	return Bytes(data);
}


PcapBuilder&
PcapBuilder::RecordHeader(uint32 seconds, uint32 micros, uint32 includedLength,
	uint32 originalLength)
{
	return Bytes(
		CaptureBytes()
			.PcapRecordHeader(seconds, micros, includedLength, originalLength)
			.fBytes);
}


PcapBuilder&
PcapBuilder::Bytes(const std::vector<uint8>& bytes)
{
	fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
	return *this;
}


PcapBuilder&
PcapBuilder::Little32(uint32 value)
{
	return Bytes(CaptureBytes().U32(value).fBytes);
}


bool
PcapBuilder::WriteTo(const std::string& path) const
{
	return write_file(path, fBytes);
}


std::vector<uint8>
pattern_bytes(size_t length, uint32 seed)
{
	std::vector<uint8> bytes(length);
	// Seed 0 starts at state 1, whose first step gives 0x41c67ea6 and so the byte 0xc6.
	uint32 state = seed * 2654435761u + 1;
	for (size_t i = 0; i < length; i++) {
		state = state * 1103515245u + 12345u;
		bytes[i] = static_cast<uint8>(state >> 16);
	}
	return bytes;
}
