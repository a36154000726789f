#ifndef RAYDRIFT_TESTS_CAPTURE_FILE_CAPTURE_BYTES_H
#define RAYDRIFT_TESTS_CAPTURE_FILE_CAPTURE_BYTES_H

#include <SupportDefs.h>

#include <string>
#include <vector>

typedef std::vector<uint8> Bytes;

// Capture files as other tools write them, field by field in either byte
// order, so a test states exactly which value is off. The tests' one
// writer of the formats, apart from the code under test.
class CaptureBytes {
public:
	explicit CaptureBytes(bool bigEndian = false);

	CaptureBytes& U8(uint8 value);
	CaptureBytes& U16(uint16 value);
	CaptureBytes& U32(uint32 value);
	CaptureBytes& U64(uint64 value);
	CaptureBytes& Append(const Bytes& bytes);
	// Zeros up to a multiple of four.
	CaptureBytes& Pad();

	// Classic pcap: header, then records.
	CaptureBytes& PcapHeader(uint32 magic, uint32 network);
	CaptureBytes& PcapHeader(uint32 magic, uint16 major, uint16 minor,
		int32 zone, uint32 sigfigs, uint32 snapLength, uint32 network);
	CaptureBytes& PcapRecord(uint32 seconds, uint32 fraction, const Bytes& data,
		uint32 originalLength = 0);
	CaptureBytes& PcapRecordHeader(uint32 seconds, uint32 fraction,
		uint32 capturedLength, uint32 originalLength);

	// pcapng blocks; a block's body is padded and framed by its lengths.
	CaptureBytes& Block(uint32 type, const Bytes& body);
	CaptureBytes& Section(uint16 major = 1);
	// options: already encoded (Option()), without the end marker.
	CaptureBytes& Interface(uint16 linkType, const Bytes& options = {},
		uint32 snapLength = 262144);
	CaptureBytes& Enhanced(uint32 interface, uint64 units, const Bytes& data,
		uint32 originalLength = 0);

	// An encoded option in this byte order.
	Bytes Option(uint16 code, const Bytes& value) const;

	bool WriteTo(const std::string& path) const;

	bool fBigEndian;
	Bytes fBytes;
};

// The frame of an IEEE 802.11 beacon or data frame, marked with a byte of
// its own.
Bytes Beacon(uint8 mark);
Bytes DataFrame(uint8 mark, size_t bodyLength);
Bytes Concatenate(const Bytes& first, const Bytes& second);

// Radiotap header: Flags only, announcing an FCS or not.
Bytes RadiotapFlags(bool fcs);

#endif
